#include "game/frontend/PadInteractionMan.h"

#include "game/app/InGameTime.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_PadInteractionManInfo = {"PadInteractionMan",
                                                     0,
                                                     sizeof(PadInteractionMan),
                                                     &CLSID_PadInteractionMan,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass PadInteractionMan::c_class(&s_PadInteractionManInfo, &BaseManager::c_class,
                                        &QebCreateTracked<PadInteractionMan>, kCategoryEntity, nullptr);

PadInteractionMan::PadInteractionMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = this;  // a second one never takes the first's place
}

PadInteractionMan::~PadInteractionMan() {
  QEB_ASSERT(c_pTheInstance != 0);
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void PadInteractionMan::ClockPadHook(bool bPaused) {
  if (c_pTheInstance != nullptr) c_pTheInstance->OnClockPaused(bPaused);
}

void PadInteractionMan::Initialize() {
  BaseManager::Initialize();
  m_bInitialised = true;
  m_ViewScale = 1.0f;
  m_bHasLogicalData = !(MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame());
  InGameTime::Hooks hooks = InGameTime::GetHooks();
  hooks.pfnSetPadPaused = &PadInteractionMan::ClockPadHook;
  InGameTime::SetHooks(hooks);
}

float PadInteractionMan::LogicUpdate(float fTime) {
  const float fNext = BaseManager::LogicUpdate(fTime);
  m_LastUpdateArg = fTime;
  return fNext;
}

// One byte ahead of the base's data; nothing without logical data.
uint32_t PadInteractionMan::GetDataSize() { return HasLogicalData() ? 1 + BaseManager::GetDataSize() : 0; }

uint32_t PadInteractionMan::SaveData(uint8_t* pOut) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Save("PadInteractionMan", pOut, &m_LogicalState, 1);
  return uOwn + BaseManager::SaveData(pOut + uOwn);
}

uint32_t PadInteractionMan::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Restore(this, "PadInteractionMan", &m_LogicalState, pIn, 1);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

uint32_t PadInteractionMan::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                                        uint32_t uFrame) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Compare(this, "PadInteractionMan", pThis, pOther, 1, pDifferences, uFrame);
  return uOwn + BaseManager::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

std::string PadInteractionMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset == 0) return "m_LogicalState";
  return BaseManager::GetDataMemberName(uOffset - 1);
}

uint32_t PadInteractionMan::GetDataChecksum() { return LogicalData::Checksum(&m_LogicalState, 1); }

void PadInteractionMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_LogicalState, 1) + strBase;
}

uint64_t PadInteractionMan::GetTeamPlatformHandle(uint32_t uTeamIndex) {
  constexpr uint32_t MAX_TEAMS = 6;
  if (!(uTeamIndex < MAX_TEAMS)) {
    QebAssertFailed("PadInteractionMan", __LINE__, "uTeamIndex < MAX_TEAMS");
    return ~0ull;
  }
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeamIndex);
  return UserMan::IsPeepActive(uPeep) ? UserMan::GetPeepPlatformHandle(uPeep) : ~0ull;
}
