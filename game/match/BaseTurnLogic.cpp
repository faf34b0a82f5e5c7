/*
 * Creates the turn statistics when it is initialised and drives the computer players on each
 * logical update. Its own logical data is a single padding block, placed before BaseFlowLogic's
 * data in restores and checksum text.
 */
#include "game/match/BaseTurnLogic.h"

#include "game/ai/AIMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/Qebmo.h"

inline constexpr GUID CLSID_BaseTurnLogic = {0x9D995382, 0xC2F3, 0x4A25, {0x98, 0x86, 0xCC, 0x5F, 0xDD, 0x3E, 0x15, 0xDF}};

static const QebClassInfo s_BaseTurnLogicInfo = {
    "BaseTurnLogic", 0, sizeof(BaseTurnLogic), &CLSID_BaseTurnLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseTurnLogic::c_class(&s_BaseTurnLogicInfo, &BaseFlowLogic::c_class,
                                    &QebCreateTracked<BaseTurnLogic>, kCategoryEntity, nullptr);

void BaseTurnLogic::Initialize() {
  BaseFlowLogic::Initialize();
  // The turn statistics live exactly as long as the turn logic.
  QebPtr<TaskObject> pStats = FlowCreateTaskObject(*BaseTurnStats::c_class.GetClassId(), "BaseTurnLogic: turn statistics");
  // If creation fails, the turn logic carries on without a statistics child, so users of the
  // statistics cannot take the instance for granted.
  if (!pStats) return;
  // The statistics are initialised before they are linked, so they are set up by the time they
  // join the tree.
  pStats->Initialize();
  TaskMan::LinkChild(this, pStats.Get());
}

float BaseTurnLogic::LogicUpdate(float) {
  // A subclass that overrides LogicUpdate has to call this version or update the AI manager
  // itself, or the computer players get no update from here.
  if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->RealtimeUpdate();
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(BaseTurnLogic, BaseFlowLogic, m_BaseTurnLogicLd)

uint32_t BaseTurnLogic::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseTurnLogic", &m_BaseTurnLogicLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowLogic::RestoreData(pIn + uOwn);
}

std::string BaseTurnLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseTurnLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowLogic::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_BaseTurnLogicLd, kOwnDataSize) + strBase;
}
