/*
 * Keeps the match's running score and end flags in one 36-byte block behind a singleton pointer.
 * BaseMatchEnder reads the wins and writes the winner here, while the block is restored and
 * checksummed as a whole, ahead of the base entity's data.
 */
#include "game/match/BaseMatchStats.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseMatchStats = {0x23650B37, 0x8EA1, 0x40E5, {0x81, 0xC0, 0xEC, 0xE5, 0x85, 0xAE, 0x2D, 0x3E}};

static const QebClassInfo s_BaseMatchStatsInfo = {"BaseMatchStats", 0, sizeof(BaseMatchStats), &CLSID_BaseMatchStats,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseMatchStats::c_class(&s_BaseMatchStatsInfo, &BaseEntity::c_class,
                                     &QebCreateTracked<BaseMatchStats>, kCategoryEntity, nullptr);

// The signed 64-bit parameters keep a negative index negative, so -1 fails the first test; with
// size 6, index 5 passes and 6 fails. Execution can continue after the report, so callers must act
// on the result.
bool StatsIndexOk(int64_t nIndex, int64_t size) {
  const bool bOk = (0 <= nIndex) && (nIndex < size);
  if (!bOk) QebAssertFailed("PropertyArray", __LINE__, "(0 <= nIndex) && (nIndex < size)");
  return bOk;
}

BaseMatchStats::BaseMatchStats() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseMatchStats.cpp", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  for (int32_t& i : m_Ld.m_AllianceRoundsWon) i = 0;
  // Alliance 0 is a valid winner, so -1 stands for none yet.
  m_Ld.m_WinningAlliance = -1;
  m_Ld.m_MatchTime = 0.0f;
  m_Ld.m_MatchOver = 0;
  m_Ld.m_RestartRefused = 0;
  m_Ld.m_RestartCheck = 0;
  // The checksum text covers the whole block, so this byte needs a defined value too.
  m_Ld.m_Reserved = 0;
}

BaseMatchStats::~BaseMatchStats() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

int32_t BaseMatchStats::GetAllianceRoundsWon(int32_t iAlliance) const {
  return StatsIndexOk(iAlliance, kMaxAlliances) ? m_Ld.m_AllianceRoundsWon[iAlliance] : 0;
}

void BaseMatchStats::CountAllianceRoundWon(int32_t iAlliance) {
  // The watch is taken before the increment so that it spans the write; MarksLogicalWrites
  // promises that each change to the block is marked.
  const auto watch = WatchLogical(m_Ld);
  if (StatsIndexOk(iAlliance, kMaxAlliances)) ++m_Ld.m_AllianceRoundsWon[iAlliance];
}

FLOW_DATA_DEFINE_CHAIN(BaseMatchStats, BaseEntity, m_Ld)

uint32_t BaseMatchStats::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseMatchStats", &m_Ld, pIn, kOwnDataSize);
  // The count returned for the own block tells where the base entity's bytes begin.
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string BaseMatchStats::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BaseMatchStats";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseMatchStats::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
