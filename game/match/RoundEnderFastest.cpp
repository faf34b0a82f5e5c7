/*
 * Makes RoundEnderFastest creatable by its class ID and leaves the deciding of the round's end to
 * BaseRoundEnder. Its one-byte logical block precedes the base's data when a snapshot is restored,
 * an offset is named or the checksum text is built.
 */
#include "game/match/RoundEnderFastest.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"

inline constexpr GUID CLSID_RoundEnderFastest = {0x8B719BDB, 0x4E8D, 0x4119, {0x8C, 0xCD, 0xF5, 0x11, 0xB3, 0xD8, 0xE9, 0xDA}};

static const QebClassInfo s_RoundEnderFastestInfo = {"RoundEnderFastest",
                                                     0,
                                                     sizeof(RoundEnderFastest),
                                                     &CLSID_RoundEnderFastest,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass RoundEnderFastest::c_class(&s_RoundEnderFastestInfo, &BaseRoundEnder::c_class,
                                        &QebCreateTracked<RoundEnderFastest>, kCategoryEntity, nullptr);

float RoundEnderFastest::LogicUpdate(float fLogicalTime) {
  // The base's returned interval is ignored, so the next update is asked for after one logic step
  // whatever the base answers.
  BaseRoundEnder::LogicUpdate(fLogicalTime);
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(RoundEnderFastest, BaseRoundEnder, m_FastestLd)

uint32_t RoundEnderFastest::RestoreData(const uint8_t* pIn) {
  // The own block is read first and its size moves the pointer on for the base; the sum tells the
  // caller how far to advance.
  const uint32_t uOwn = FlowData::Restore(this, "RoundEnderFastest", &m_FastestLd, pIn, kOwnDataSize);
  return uOwn + BaseRoundEnder::RestoreData(pIn + uOwn);
}

std::string RoundEnderFastest::GetDataMemberName(uint32_t uOffset) {
  // Offset 0 is this class's byte; offset 3 becomes offset 2 in the base's data.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseRoundEnder::GetDataMemberName(uOffset - kOwnDataSize);
}

void RoundEnderFastest::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseRoundEnder::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_FastestLd, kOwnDataSize) + strBase;
}
