/*
 * Keeps one round's tallies in a single flat block and turns the turn numbers at which teams fell
 * into rankings. SetTeamHealth stamps the current turn count on a team, and perhaps on its
 * alliance, when its health reaches zero; CalculateRankings later sorts those stamps. Health
 * therefore has to be set before the rankings are computed, and both have to happen before
 * CountTurnPlayed moves the count, or teams wiped out this turn get no commentary line. Restoring
 * and checksum text take this class's block first and BaseEntity's data after it.
 */
#include "game/match/BaseRoundStats.h"

#include "game/audio/CommentaryMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseRoundStats = {0x8114A115, 0x2DCA, 0x44DE, {0x96, 0x17, 0x0A, 0xDC, 0x8E, 0xCB, 0x60, 0x2C}};

static const QebClassInfo s_BaseRoundStatsInfo = {"BaseRoundStats", 0, sizeof(BaseRoundStats), &CLSID_BaseRoundStats,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseRoundStats::c_class(&s_BaseRoundStatsInfo, &BaseEntity::c_class,
                                     &QebCreateTracked<BaseRoundStats>, kCategoryEntity, nullptr);

// A second instance is reported, yet it still takes over the pointer, so GetInstance answers the
// newest one.
BaseRoundStats::BaseRoundStats() : m_bResultsReported(false), m_LeadingTeam(-1) {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseRoundStats.cpp", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Members the construction does not set keep the allocation fill.
  m_Ld.m_RoundTime = 300.0f;
  m_Ld.m_TurnsPlayed = 0;
  m_Ld.m_RoundTimePlayed = 0.0f;
  m_Ld.m_RoundTimeCountingUp = 0;
  // One loop serves the team and the alliance arrays because both limits are 6; if they ever
  // differ, the alliance fields need a loop of their own.
  for (int32_t t = 0; t < kMaxTeamsPerRound; ++t) {
    m_Ld.m_TeamTurnsPlayed[t] = 0;
    // kStillAlive is the largest uint32_t. It means "no turn stamped yet" and also compares
    // greater than a real turn number, which CalculateRankings relies on.
    m_Ld.m_TeamEliminatedAt[t] = kStillAlive;
    m_Ld.m_AllianceEliminatedAt[t] = kStillAlive;
    m_Ld.m_TeamRanking[t] = -1;
    m_Ld.m_AllianceRanking[t] = -1;
    m_Ld.m_TeamHealth[t] = 0;
    m_Ld.m_TeamPeakHealth[t] = 0;
    m_Ld.m_TeamKills[t] = 0;
    m_Ld.m_TeamZarnsLost[t] = 0;
    m_Ld.m_TeamDamageDealt[t] = 0;
  }
  m_Ld.m_WinningAlliance = -1;
  // The wind settings are copied once, here. Without a match specification they stay 0.
  const bool bSpec = MatchSpec::IsAlive();
  m_Ld.m_WindPower = bSpec ? static_cast<int32_t>(MatchSpec::GetWindPower()) : 0;
  m_Ld.m_WindDirection = bSpec ? static_cast<int32_t>(MatchSpec::GetWindDirection()) : 0;
  m_Ld.m_Reserved1 = 0xFFFF;
  m_Ld.m_Reserved2 = 0;
  m_Ld.m_StatisticsHold = 0;
  m_Ld.m_TitleScreenCheck = 0;
  m_Ld.m_NoAllianceLeft = 0;
}

// The pointer is cleared only when it still names this object, so destroying a replaced instance
// leaves the newer one reachable.
BaseRoundStats::~BaseRoundStats() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

int32_t BaseRoundStats::GetNumTeamTurnsPlayed(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamTurnsPlayed[iTeam] : 0;
}
// The new count goes through SetLogical because MarksLogicalWrites answers true: a plain
// assignment would leave the hash kept for the checksums out of date.
void BaseRoundStats::CountTeamTurnPlayed(int32_t iTeam) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound))
    SetLogical(m_Ld.m_TeamTurnsPlayed[iTeam], m_Ld.m_TeamTurnsPlayed[iTeam] + 1);
}
int32_t BaseRoundStats::GetTeamRanking(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamRanking[iTeam] : -1;
}
int32_t BaseRoundStats::GetAllianceRanking(int32_t iAlliance) const {
  return StatsIndexOk(iAlliance, kMaxAlliances) ? m_Ld.m_AllianceRanking[iAlliance] : -1;
}
int32_t BaseRoundStats::GetTeamHealth(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamHealth[iTeam] : 0;
}

void BaseRoundStats::SetTeamRanking(int32_t iTeam, int32_t iRank) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound)) SetLogical(m_Ld.m_TeamRanking[iTeam], iRank);
}
void BaseRoundStats::SetAllianceRanking(int32_t iAlliance, int32_t iRank) {
  if (StatsIndexOk(iAlliance, kMaxAlliances)) SetLogical(m_Ld.m_AllianceRanking[iAlliance], iRank);
}

// Stores the health and, on the first exact zero, the turn of the fall. A team at 0 on turn 7 is
// stamped 7; another 0 on turn 9 returns early and keeps 7. Health above zero afterwards does not
// remove the stamp.
void BaseRoundStats::SetTeamHealth(int32_t iTeam, int32_t iHealth) {
  if (!StatsIndexOk(iTeam, kMaxTeamsPerRound)) return;
  SetLogical(m_Ld.m_TeamHealth[iTeam], iHealth);
  if (iHealth != 0 || m_Ld.m_TeamEliminatedAt[iTeam] != kStillAlive) return;
  SetLogical(m_Ld.m_TeamEliminatedAt[iTeam], m_Ld.m_TurnsPlayed);
  if (!MatchSpec::IsAlive()) return;
  // This point is reached only by the call that stamps the team, so TeamLogic must already count
  // the team as out by then. If the alliance still seems in play, later zeros for the same team
  // return early and do not stamp it.
  const int32_t iAlliance = MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam));
  if (iAlliance < 0 || iAlliance >= kMaxAlliances) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams != nullptr && !pTeams->IsAllianceInPlay(static_cast<uint32_t>(iAlliance)) &&
      m_Ld.m_AllianceEliminatedAt[iAlliance] == kStillAlive)
    SetLogical(m_Ld.m_AllianceEliminatedAt[iAlliance], m_Ld.m_TurnsPlayed);
}

int32_t BaseRoundStats::GetTeamPeakHealth(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamPeakHealth[iTeam] : 0;
}
void BaseRoundStats::SetTeamPeakHealth(int32_t iTeam, int32_t iHealth) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound)) SetLogical(m_Ld.m_TeamPeakHealth[iTeam], iHealth);
}
void BaseRoundStats::SetZarnHealth(int32_t iTeam, int32_t iUnit, int32_t iHealth) {
  // Each team owns 48 consecutive slots. The unit is checked on its own because a wrong one can
  // still give a valid slot: team 1, unit 50 is slot 98, which belongs to team 2, unit 2. The
  // 64-bit product keeps an extreme team index from overflowing before the range check.
  const int64_t n = int64_t{iTeam} * kMaxZarnsPerTeam + iUnit;
  if (StatsIndexOk(iUnit, kMaxZarnsPerTeam) && StatsIndexOk(n, kMaxZarnSlots))
    SetLogical(m_Ld.m_ZarnHealth[n], iHealth);
}
int32_t BaseRoundStats::GetZarnHealth(int32_t iTeam, int32_t iUnit) const {
  const int64_t n = int64_t{iTeam} * kMaxZarnsPerTeam + iUnit;
  return StatsIndexOk(iUnit, kMaxZarnsPerTeam) && StatsIndexOk(n, kMaxZarnSlots) ? m_Ld.m_ZarnHealth[n] : 0;
}
void BaseRoundStats::SetZarnStatusFlag(int32_t iTeam, int32_t iUnit, bool bFlag) {
  const int64_t n = int64_t{iTeam} * kMaxZarnsPerTeam + iUnit;
  if (StatsIndexOk(iUnit, kMaxZarnsPerTeam) && StatsIndexOk(n, kMaxZarnSlots))
    SetLogical(m_Ld.m_ZarnStatus[n], bFlag ? 1 : 0);
}
uint32_t BaseRoundStats::GetTeamEliminatedAt(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamEliminatedAt[iTeam] : kStillAlive;
}
uint32_t BaseRoundStats::GetAllianceEliminatedAt(int32_t iAlliance) const {
  return StatsIndexOk(iAlliance, kMaxAlliances) ? m_Ld.m_AllianceEliminatedAt[iAlliance] : kStillAlive;
}
void BaseRoundStats::AddTeamKills(int32_t iTeam, int32_t iKills) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound))
    SetLogical(m_Ld.m_TeamKills[iTeam], m_Ld.m_TeamKills[iTeam] + iKills);
}
int32_t BaseRoundStats::GetTeamKills(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamKills[iTeam] : 0;
}
void BaseRoundStats::AddTeamZarnsLost(int32_t iTeam, int32_t iLost) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound))
    SetLogical(m_Ld.m_TeamZarnsLost[iTeam], m_Ld.m_TeamZarnsLost[iTeam] + iLost);
}
int32_t BaseRoundStats::GetTeamZarnsLost(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamZarnsLost[iTeam] : 0;
}
void BaseRoundStats::IncrementTeamDamageDealt(int32_t iTeam, int32_t iDamage) {
  if (StatsIndexOk(iTeam, kMaxTeamsPerRound))
    SetLogical(m_Ld.m_TeamDamageDealt[iTeam], m_Ld.m_TeamDamageDealt[iTeam] + iDamage);
}
int32_t BaseRoundStats::GetTeamDamageDealt(int32_t iTeam) const {
  return StatsIndexOk(iTeam, kMaxTeamsPerRound) ? m_Ld.m_TeamDamageDealt[iTeam] : 0;
}

namespace {
// The comment kind of a team wiped out.
constexpr uint32_t kCommentTeamDeath = 3;
}  // namespace

// Ranks start at 0 for the best, and equal stamps share a rank. Say teams 0 and 1 form alliance 0,
// team 1 fell on turn 3, and team 2, alone in alliance 1, fell on turn 5. The order is 0, 1, 2
// with team ranks 0, 1, 2 and alliance ranks 0 and 1. Nothing changes without TeamLogic or a match
// specification.
void BaseRoundStats::CalculateRankings() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive()) return;
  struct Entry {
    int32_t iTeam;
    int32_t iAlliance;
    uint32_t uTeamValue;
    uint32_t uAllianceValue;
  };
  Entry aEntries[kMaxTeamsPerRound];
  uint32_t uCount = MatchSpec::GetNumTeams();
  if (uCount > static_cast<uint32_t>(kMaxTeamsPerRound)) uCount = kMaxTeamsPerRound;
  for (uint32_t t = 0; t < uCount; ++t) {
    int32_t iAlliance = MatchSpec::GetTeamAlliance(t);
    // A team without a valid alliance gets kStillAlive as its alliance value, so it sorts among
    // the alliances still standing and no array is read out of bounds.
    const bool bAllianceOk = iAlliance >= 0 && iAlliance < kMaxAlliances;
    aEntries[t] = {static_cast<int32_t>(t), iAlliance, m_Ld.m_TeamEliminatedAt[t],
                   bAllianceOk ? m_Ld.m_AllianceEliminatedAt[iAlliance] : kStillAlive};
  }
  // Bubble sort, later falls first; still alive (0xFFFFFFFF) sorts first. Equal
  // entries keep their order.
  for (bool bSwapped = true; bSwapped;) {
    bSwapped = false;
    // Written as k + 1 < uCount because uCount - 1 would wrap round to a huge number when there
    // are no teams.
    for (uint32_t k = 0; k + 1 < uCount; ++k) {
      const Entry& a = aEntries[k];
      const Entry& b = aEntries[k + 1];
      // The alliance's fall is compared first and the team's own only on a tie, so a team lost
      // early stays ahead of every team whose alliance fell, as long as its own alliance stands.
      if (a.uAllianceValue < b.uAllianceValue ||
          (a.uAllianceValue == b.uAllianceValue && a.uTeamValue < b.uTeamValue)) {
        // a and b refer to the array slots themselves, so a whole entry has to be copied out
        // before the first slot is overwritten.
        const Entry tmp = aEntries[k];
        aEntries[k] = aEntries[k + 1];
        aEntries[k + 1] = tmp;
        bSwapped = true;
      }
    }
  }
  // On a full tie this is the lowest team index, since the entries were filled in index order. It
  // lives outside the logical block, so a restore does not bring it back.
  m_LeadingTeam = uCount > 0 ? aEntries[0].iTeam : -1;
  int32_t iTeamRank = 0;
  int32_t iAllianceRank = 0;
  for (uint32_t k = 0; k < uCount; ++k) {
    const Entry& e = aEntries[k];
    if (k > 0) {
      const Entry& p = aEntries[k - 1];
      if (e.uTeamValue != p.uTeamValue) ++iTeamRank;
      // Both tests are needed: teams of one alliance share its rank, and so do different alliances
      // that fell on the same turn.
      if (e.iAlliance != p.iAlliance && e.uAllianceValue != p.uAllianceValue) ++iAllianceRank;
    }
    // An alliance's rank is written once for each of its teams. The value is the same each time,
    // because its teams carry the same alliance stamp and the rank rises only when that stamp
    // changes.
    SetLogical(m_Ld.m_TeamRanking[e.iTeam], iTeamRank);
    if (e.iAlliance >= 0 && e.iAlliance < kMaxAlliances)
      SetLogical(m_Ld.m_AllianceRanking[e.iAlliance], iAllianceRank);
  }
  // A line for each team wiped out in this turn. (The "TeamName" marker is
  // filled in by the GUI text when it joins.)
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
    for (uint32_t k = 0; k < uCount; ++k)
      if (aEntries[k].uTeamValue == m_Ld.m_TurnsPlayed)
        pCommentary->AddMessage(pCommentary->GetRandomComment(kCommentTeamDeath), false);
  // The flag is only raised here, not lowered, so it stays up until a restore brings back a block
  // without it.
  if (pTeams->CountAlliancesInPlay() == 0) SetLogical(m_Ld.m_NoAllianceLeft, 1);
}

FLOW_DATA_DEFINE_CHAIN(BaseRoundStats, BaseEntity, m_Ld)

uint32_t BaseRoundStats::RestoreData(const uint8_t* pIn) {
  // The base's data starts right after this block, so the base reads from pIn + uOwn, and the sum
  // tells the caller how far to advance.
  const uint32_t uOwn = FlowData::Restore(this, "BaseRoundStats", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string BaseRoundStats::GetDataMemberName(uint32_t uOffset) {
  // Offsets 0 to 1731 belong to this class; 1732 becomes offset 0 of BaseEntity.
  if (uOffset < kOwnDataSize) return "BaseRoundStats";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseRoundStats::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  // The own block comes before the base text, the same order in which RestoreData reads them.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
