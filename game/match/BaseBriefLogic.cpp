/*
 * Runs a stage that has no play in it: each logic tick moves the signal on by at most one step
 * until it is dead. Two steps come from outside, Init and Open of the base class, so after
 * kSignal_Init the logic idles until its parent opens it. Its one-byte block is chained in front
 * of the base's data for snapshots and checksums.
 */
#include "game/match/BaseBriefLogic.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"

inline constexpr GUID CLSID_BaseBriefLogic = {0xE6CA6DB0, 0x3975, 0x4072, {0xB8, 0xE4, 0x1D, 0xEA, 0x65, 0x9E, 0x6E, 0xB5}};

static const QebClassInfo s_BaseBriefLogicInfo = {"BaseBriefLogic", 0, sizeof(BaseBriefLogic), &CLSID_BaseBriefLogic,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseBriefLogic::c_class(&s_BaseBriefLogicInfo, &BaseFlowLogic::c_class,
                                     &QebCreateTracked<BaseBriefLogic>, kCategoryEntity, nullptr);

void BaseBriefLogic::Initialize() {}

// The else chain matters: Signal takes effect at once, so separate ifs would run from Opening (4)
// to Dead (7) in a single update.
float BaseBriefLogic::LogicUpdate(float) {
  // One change per tick.
  if (IsSignalled(kSignal_Initialising))
    Signal(kSignal_Init);
  else if (IsSignalled(kSignal_Opening))
    Signal(kSignal_Opened);
  else if (IsSignalled(kSignal_Opened))
    Signal(kSignal_Ending);
  else if (IsSignalled(kSignal_Ending))
    Signal(kSignal_Dead);
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(BaseBriefLogic, BaseFlowLogic, m_BaseBriefLogicLd)

uint32_t BaseBriefLogic::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseBriefLogic", &m_BaseBriefLogicLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowLogic::RestoreData(pIn + uOwn);
}

std::string BaseBriefLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseBriefLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowLogic::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_BaseBriefLogicLd, kOwnDataSize) + strBase;
}
