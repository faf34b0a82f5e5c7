/*
 * Ends the turn when the game is no longer asked to be in a match, and gives other code one shared
 * instance through which to signal an end. The check runs at each logical update and goes through
 * the signals inherited from BaseFlowEnder.
 */
#include "game/match/BaseTurnEnder.h"

#include "game/app/GameState.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseTurnEnder = {0x6F983133, 0x7A70, 0x4EDD, {0x8F, 0x2A, 0x55, 0x2D, 0xB2, 0x54, 0xEA, 0x19}};

static const QebClassInfo s_BaseTurnEnderInfo = {
    "BaseTurnEnder", 0, sizeof(BaseTurnEnder), &CLSID_BaseTurnEnder, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseTurnEnder::c_class(&s_BaseTurnEnderInfo, &BaseFlowEnder::c_class,
                                    &QebCreateTracked<BaseTurnEnder>, kCategoryEntity, nullptr);

BaseTurnEnder::BaseTurnEnder() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseTurnEnder", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

// Only the current instance clears the pointer, so a replaced one can go without hiding its
// successor.
BaseTurnEnder::~BaseTurnEnder() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float BaseTurnEnder::LogicUpdate(float) {
  // Leaving the match ends the turn for good.
  GameState* pState = GameState::GetInstance();
  // A turn already signalled as ended is left alone. A missing GameState counts as having left the
  // match.
  if (!IsSignalled(kEnd_Ended) && (pState == nullptr || !pState->IsRequestedState(kGameState_InMatch)))
    Signal(kEnd_Final);
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(BaseTurnEnder, BaseFlowEnder, m_TurnEnderLd)

uint32_t BaseTurnEnder::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseTurnEnder", &m_TurnEnderLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowEnder::RestoreData(pIn + uOwn);
}

std::string BaseTurnEnder::GetDataMemberName(uint32_t uOffset) {
  // The range covers this class's single byte and BaseFlowEnder's own block, so both are reported
  // under this object's class name; later offsets go to the base, less that one byte.
  if (uOffset < kOwnDataSize + BaseFlowEnder::kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowEnder::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseTurnEnder::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowEnder::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_TurnEnderLd, kOwnDataSize) + strBase;
}
