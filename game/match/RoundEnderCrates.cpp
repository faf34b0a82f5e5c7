/*
 * Makes RoundEnderCrates creatable by its class ID and hands its update, restore and checksum work
 * to BaseRoundEnder. The class adds a one-byte logical block of its own, which stands in front of
 * the base's data wherever the methods here handle both.
 */
#include "game/match/RoundEnderCrates.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"

inline constexpr GUID CLSID_RoundEnderCrates = {0x98678F0B, 0x974A, 0x40CB, {0x86, 0x8B, 0x5E, 0x9C, 0x29, 0x5A, 0x5D, 0x54}};

static const QebClassInfo s_RoundEnderCratesInfo = {"RoundEnderCrates",
                                                    0,
                                                    sizeof(RoundEnderCrates),
                                                    &CLSID_RoundEnderCrates,
                                                    &g_GameUnit,
                                                    0,
                                                    0,
                                                    0,
                                                    nullptr,
                                                    nullptr};
XEntityClass RoundEnderCrates::c_class(&s_RoundEnderCratesInfo, &BaseRoundEnder::c_class,
                                       &QebCreateTracked<RoundEnderCrates>, kCategoryEntity, nullptr);

float RoundEnderCrates::LogicUpdate(float fLogicalTime) {
  // The base makes the decision; the interval it returns is dropped, and the fixed logic step is
  // returned instead.
  BaseRoundEnder::LogicUpdate(fLogicalTime);
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(RoundEnderCrates, BaseRoundEnder, m_CratesLd)

uint32_t RoundEnderCrates::RestoreData(const uint8_t* pIn) {
  // The base reads on from where the own block ended, so the returned sum is the number of bytes
  // used by both.
  const uint32_t uOwn = FlowData::Restore(this, "RoundEnderCrates", &m_CratesLd, pIn, kOwnDataSize);
  return uOwn + BaseRoundEnder::RestoreData(pIn + uOwn);
}

std::string RoundEnderCrates::GetDataMemberName(uint32_t uOffset) {
  // With one own byte, offset 0 belongs to this class and offset 5 is asked of the base as 4.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseRoundEnder::GetDataMemberName(uOffset - kOwnDataSize);
}

void RoundEnderCrates::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseRoundEnder::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_CratesLd, kOwnDataSize) + strBase;
}
