/*
 * Collects the statistics of each turn, adds them up per team and turns the totals into awards.
 * Timers write to the turn record in m_Ld, EndTurn passes that record to the current team, and
 * ComputeAwards picks a candidate team for each award before RankAwards weights and sorts them.
 * The display methods start that computation themselves through GetBestAwardForTeam. Methods that
 * change m_Ld call MarkLogicalDataWritten first. Candidates and results lie outside m_Ld and are
 * worked out again after a snapshot is restored.
 */
#include "game/progression/StatsMan.h"

#include <cmath>
#include <utility>

#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/LogicalData.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"

static const QebClassInfo s_StatsManInfo = {"StatsMan", 0, sizeof(StatsMan), &CLSID_StatsMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass StatsMan::c_class(&s_StatsManInfo, &BaseManager::c_class, &QebCreateTracked<StatsMan>,
                               kCategoryEntity, nullptr);

void TeamStats::Accumulate(const TeamStats& other) {
  for (uint32_t u = 0; u < kNumStats; ++u)
    m_auStats[u] = (u == kLongestFlightSeconds) ? other.m_auStats[u] : m_auStats[u] + other.m_auStats[u];
}

// One per match: a second one is reported and becomes the one reporters
// reach.
StatsMan::StatsMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
}

StatsMan::~StatsMan() {
  QEB_ASSERT(c_pTheInstance != 0);
  // A later instance may have taken the pointer over, and then it has to stay.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

namespace StatsManAwards {
struct AwardInfo {
  const char* pszName;
  const char* pszTextKey;
  uint16_t uImageId;
};
// Row k belongs to award k, the same index used by the biases, the candidates and the value table
// in ComputeAwards, so a new award needs its row at the same place in each. The name is also the
// key looked up in the awards file.
constexpr AwardInfo kAwards[StatsMan::kNumTeamStats] = {
    {"kTeamOfTheMatch", "Stat.Award.ZarnOfMatch", 452},      {"kTeamBoring", "Stat.Award.Boring", 257},
    {"kTeamAccurate", "Stat.Award.Accurate", 174},           {"kTeamCoward", "Stat.Award.Coward", 258},
    {"kTeamLiability", "Stat.Award.Liability", 263},         {"kTeamDarkside", "Stat.Award.Darksider", 260},
    {"kTeamGreedy", "Stat.Award.Greedy", 261},               {"kTeamVehicleHogger", "Stat.Award.VehicleHogger", 451},
    {"kTeamHideAndSeek", "Stat.Award.Hider", 262},           {"kTeamProRoper", "Stat.Award.ProRoper", 274},
    {"kTeamCrafter", "Stat.Award.Crafter", 259},             {"kTeamQuick", "Stat.Award.Quick", 449},
    {"kTeamAirborne", "Stat.Award.Airborne", 229},           {"kTeamShowman", "Stat.Award.Showman", 450},
    {"kTeamPartyAnimal", "Stat.Award.PartyAnimal", 266},     {"kTeamLongestShot", "Stat.Award.LongestShot", 264},
    {"kTeamMedic", "Stat.Award.Medic", 265},
};

// Reports an award outside 0 to 16; true when it names one.
bool CheckAward(int32_t iAward) {
  // The two marker values are reported, while another number out of range gives false without a
  // report.
  if (iAward == StatsMan::kNumTeamStats) QebAssertFailed("StatsMan", __LINE__, "Award != kNumTeamStats");
  if (iAward == StatsMan::kTeamInvalid) QebAssertFailed("StatsMan", __LINE__, "Award != kTeamInvalid");
  return iAward >= 0 && iAward < StatsMan::kNumTeamStats;
}
}  // namespace StatsManAwards

void StatsMan::Initialize() {
  MarkLogicalDataWritten();
  BaseManager::Initialize();
  ResetAwardCandidates();
  m_aResults = {};
  m_uResultCount = 0;
  m_Ld.m_Turn = TeamStats{};
  m_Ld.m_aTeams = {};
  // If the file cannot be loaded, the failure is reported and the biases keep the values they had.
  QebPtr<QebScript::Datum> pBiasData = QebScript::Datum::Load("bootScripts:/Scripts/Awards.txt");
  if (!pBiasData)
    QebAssertFailed("StatsMan", __LINE__, "pBiasData != NULL && \"Failed to load /Scripts/Awards.txt!\"");
  else
    LoadAwardBiases(pBiasData.Get());
  m_RankingsCount = 0;
  m_TurnStarts = 0;
  m_Counter = 0;
}

// Returns the previous source so that a caller can put it back later. Null goes back to the
// logical time of TaskMan.
StatsMan::ClockSource StatsMan::SetClockSource(ClockSource pfnClock) {
  ClockSource pfnPrevious = c_pfnClock;
  c_pfnClock = pfnClock;
  return pfnPrevious;
}

float StatsMan::Now() {
  if (c_pfnClock != nullptr) return c_pfnClock();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

void StatsMan::StartTimer(Timer eTimer) {
  TimerRecord& timer = m_Ld.m_aTimers[eTimer];
  // Starting a running timer changes nothing, so the span is measured from the first start.
  if (timer.m_bRunning) return;
  MarkLogicalDataWritten();
  timer.m_bRunning = 1;
  timer.m_fStart = Now();
}

void StatsMan::StopTimer(Timer eTimer) {
  // Indexed by Timer, so the order has to follow that enum.
  static constexpr uint32_t kTimerStat[kNumTimers] = {TeamStats::kJetPackSeconds, TeamStats::kHelicopterSeconds,
                                                      TeamStats::kHideSeconds,    TeamStats::kVehicleSeconds,
                                                      TeamStats::kDigSeconds,     TeamStats::kLongestFlightSeconds};
  TimerRecord& timer = m_Ld.m_aTimers[eTimer];
  // A timer that is not running is left alone, which lets EndTurn stop timers without asking
  // whether they run.
  if (!timer.m_bRunning) return;
  MarkLogicalDataWritten();
  timer.m_bRunning = 0;
  const float fElapsed = Now() - timer.m_fStart;
  // A clock that went backwards or a span beyond 32 bits must not reach an
  // out-of-range conversion.
  const uint32_t uSeconds =
      !(fElapsed > 0.0f) ? 0u : (fElapsed >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(fElapsed));
  // Whole seconds are added at each stop and the fraction is lost: two spans of 1.9 seconds add 1
  // + 1 = 2, not 3.
  uint32_t& uStat = m_Ld.m_Turn.m_auStats[kTimerStat[eTimer]];
  // A flight replaces the value instead of adding to it, and only when it is longer. With 4
  // stored, a flight of 6.5 seconds stores 6 and one of 3 seconds changes nothing.
  if (eTimer == kTimer_Flight) {
    if (fElapsed > static_cast<float>(uStat)) uStat = uSeconds;
  } else {
    uStat += uSeconds;
  }
}

void StatsMan::ResetTurnStats() {
  MarkLogicalDataWritten();
  m_Ld.m_Turn = TeamStats{};
  ++m_TurnStarts;
}

// The timers are stopped first because stopping is what puts a running span into the turn record.
// The record is not cleared here, so ResetTurnStats has to run before the next turn ends, or the
// same figures would be added twice.
void StatsMan::EndTurn() {
  MarkLogicalDataWritten();
  StopJetPackTimer();
  StopHelicopterTimer();
  StopVehicleTimer();
  StopHideTimer();
  StopDigTimer();
  const BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance();
  // Without turn statistics there is no current team, so the timers are stopped but no total
  // changes.
  if (pTurnStats == nullptr) return;
  const TeamStats turn = m_Ld.m_Turn;
  AddTurnToTeam(pTurnStats->GetCurrentTeamIndex(), turn);
}

void StatsMan::AddTurnToTeam(uint32_t uTeam, const TeamStats& turn) {
  MarkLogicalDataWritten();
  // A team index past the table is ignored.
  if (uTeam >= kNumTeams) return;
  m_Ld.m_aTeams[uTeam].Accumulate(turn);
}

const TeamStats& StatsMan::GetTeamStats(uint32_t uTeam) const {
  // Static, so the reference returned for an index out of range stays valid after the call.
  static const TeamStats s_StatsManNoTeam;
  return uTeam < kNumTeams ? m_Ld.m_aTeams[uTeam] : s_StatsManNoTeam;
}

void StatsMan::OnRankings() { ++m_RankingsCount; }

void StatsMan::AddToCounter(uint32_t uValue) { m_Counter += uValue; }

// Returns how many biases were read. An award missing from the file is reported and keeps its
// present bias, and the remaining awards are still read.
uint32_t StatsMan::LoadAwardBiases(const QebScript::Datum* pBiasData) {
  if (pBiasData == nullptr) return 0;
  uint32_t uRead = 0;
  for (int32_t k = 0; k < kNumTeamStats; ++k) {
    const QebScript::Datum* pAwardData = pBiasData->FindChild(GetAwardName(k));
    if (pAwardData == nullptr) {
      QebAssertFailed("StatsMan", __LINE__, "pAwardData != NULL && \"Failed to find award data!\"");
      continue;
    }
    // Read into a local first, so a bias changes only after a successful read.
    float fBias = c_afAwardBias[k];
    if (QebScript::ToNumber(pAwardData, "bias", fBias) >= 0) {
      c_afAwardBias[k] = fBias;
      ++uRead;
    }
  }
  return uRead;
}

// Gives text for any number, so the result can be printed without a null test.
const char* StatsMan::GetAwardName(int32_t iAward) {
  return (iAward >= 0 && iAward < kNumTeamStats) ? StatsManAwards::kAwards[iAward].pszName : "Unknown Award";
}

uint16_t StatsMan::GetAwardImageId(int32_t iAward) {
  return StatsManAwards::CheckAward(iAward) ? StatsManAwards::kAwards[iAward].uImageId : kNoAwardImageId;
}

void StatsMan::GetAwardTextKey(int32_t iAward, XString& text) {
  text = StatsManAwards::CheckAward(iAward) ? StatsManAwards::kAwards[iAward].pszTextKey : "";
}

void StatsMan::GetTeamAwardDisplay(uint32_t uTeam, uint16_t& uImageId, XString& textKey) {
  const int32_t iAward = GetBestAwardForTeam(uTeam);
  // Having no award is an ordinary outcome, handled here because CheckAward would report
  // kTeamInvalid.
  if (iAward == kTeamInvalid) {
    uImageId = kNoAwardImageId;
    textKey = "";
    return;
  }
  uImageId = GetAwardImageId(iAward);
  GetAwardTextKey(iAward, textKey);
}

void StatsMan::ResetAwardCandidates() { m_aCandidates.fill(AwardResult{}); }

const AwardResult& StatsMan::GetAwardResult(uint32_t uIndex) const {
  static const AwardResult s_StatsManNoResult;
  return uIndex < m_uResultCount ? m_aResults[uIndex] : s_StatsManNoResult;
}

const AwardResult& StatsMan::GetAwardCandidate(uint32_t uAward) const {
  static const AwardResult s_StatsManNoCandidate;
  return uAward < kNumTeamStats ? m_aCandidates[uAward] : s_StatsManNoCandidate;
}

// The product is cut to a whole number and its low 32 bits are kept: 10 with bias 1.25 gives 12. A
// negative product wraps, so 3 with bias -1 gives 4294967293. The value 0xFFFFFFFE passes through
// unweighted.
uint32_t StatsMan::WeightValue(uint32_t uValue, float fBias) {
  if (uValue == 0xFFFFFFFEu) return uValue;
  const float fProduct = static_cast<float>(uValue) * fBias;
  // A NaN or a product past the 64-bit range has no defined conversion:
  // NaN weighs nothing, the rest saturate at the range's ends.
  if (std::isnan(fProduct)) return 0;
  int64_t iWeighted;
  if (fProduct >= 9223372036854775807.0f)
    iWeighted = INT64_MAX;
  else if (fProduct <= -9223372036854775808.0f)
    iWeighted = INT64_MIN;
  else
    iWeighted = static_cast<int64_t>(fProduct);
  return static_cast<uint32_t>(static_cast<uint64_t>(iWeighted));
}

void StatsMan::ComputeAwards() {
  MarkLogicalDataWritten();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  // Without team logic or a match set-up the count is 0, so the loop that uses pTeams does not
  // run. Ranking still goes over the candidates held so far.
  uint32_t uNumTeams = (pTeams != nullptr && MatchSpec::IsAlive()) ? MatchSpec::GetNumTeams() : 0u;
  if (uNumTeams > kNumTeams) {
    QebAssertFailed("StatsMan", __LINE__, "(0 <= nIndex) && (nIndex < size)");
    uNumTeams = kNumTeams;
  }
  for (uint32_t n = 0; n < uNumTeams; ++n) {
    const auto& R = m_Ld.m_aTeams[n].m_auStats;
    // The test keeps the division away from zero. The result is a whole number, so 7 / 2 counts as
    // 3.
    const uint32_t uQuotient = (R[0] != 0 && R[20] != 0) ? R[0] / R[20] : 0u;
    struct Value {
      bool bHolds;
      uint32_t uValue;
    };
    // One row per award, in award order. A row whose bHolds is false keeps the team out of that
    // award altogether.
    const Value aValues[kNumTeamStats] = {
        {pTeams->IsTeamInPlay(n), (R[2] - R[16]) * (R[0] - R[1])},
        {true, R[3] - R[4] * R[0]},
        {R[0] != 0 && R[20] != 0, uQuotient},
        {R[0] != 0 && R[20] != 0, uQuotient},
        {true, R[16]},
        {true, R[7] * R[6]},
        {true, R[5]},
        {true, R[8]},
        {true, R[9]},
        {true, R[10]},
        {true, R[12] * R[11]},
        {true, R[3]},
        {true, R[14] + R[13]},
        {true, R[15]},
        {true, R[17]},
        {true, R[18]},
        {true, R[19]},
    };
    for (int32_t k = 0; k < kNumTeamStats; ++k) {
      if (!aValues[k].bHolds) continue;
      AwardResult& candidate = m_aCandidates[k];
      // Strictly larger values win, so the team already holding an award keeps it on a tie: if
      // teams 0 and 1 both reach 12 on fresh candidates, team 0 stays. A value of 0 cannot take an
      // award.
      if (candidate.m_Value < aValues[k].uValue)
        candidate = {k, static_cast<int32_t>(n), aValues[k].uValue, 0u};
    }
  }
  RankAwards();
}

// Weights are taken from m_Value each time, so repeated calls do not apply the bias twice.
// Candidates without a team are left out, and the rest end up with the heaviest first: 5, 9, 7
// becomes 9, 7, 5.
void StatsMan::RankAwards() {
  for (int32_t k = 0; k < kNumTeamStats; ++k)
    m_aCandidates[k].m_Weighted = WeightValue(m_aCandidates[k].m_Value, c_afAwardBias[k]);
  m_uResultCount = 0;
  for (const AwardResult& candidate : m_aCandidates)
    if (candidate.m_Team != -1) m_aResults[m_uResultCount++] = candidate;
  // The exchange sort as the results have always been ranked: its order
  // among equal weights is part of which award a team is shown.
  for (uint32_t i = 0; i < m_uResultCount; ++i)
    for (uint32_t j = 0; j < m_uResultCount; ++j)
      if (m_aResults[j].m_Weighted < m_aResults[i].m_Weighted) std::swap(m_aResults[i], m_aResults[j]);
}

// Recomputes everything on each call, so the answer follows the current totals. A weight of 0
// earns no award, and among equal weights the one ranked first is kept.
int32_t StatsMan::GetBestAwardForTeam(uint32_t uTeam) {
  ComputeAwards();
  uint32_t uBest = 0;
  int32_t iAward = kTeamInvalid;
  for (uint32_t i = 0; i < m_uResultCount; ++i) {
    const AwardResult& result = m_aResults[i];
    if (result.m_Team == static_cast<int32_t>(uTeam) && result.m_Weighted > uBest) {
      uBest = result.m_Weighted;
      iAward = result.m_Award;
    }
  }
  return iAward;
}

FLOW_DATA_DEFINE_CHAIN(StatsMan, BaseManager, m_Ld)

uint32_t StatsMan::RestoreData(const uint8_t* pIn) {
  // This class's block comes first and the base class reads from where it ended. The sum tells the
  // caller how many bytes were used, so both counts have to be right for whatever follows.
  const uint32_t uOwn = FlowData::Restore(this, "StatsMan", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

void StatsMan::PostRestoreSnapshot() {
  BaseManager::PostRestoreSnapshot();
  // The restored totals may differ from those the results were made from, so ranking waits until
  // the base class has finished its own step.
  ComputeAwards();
}

std::string StatsMan::GetDataMemberName(uint32_t uOffset) {
  // Offsets follow the order of RestoreData: this class first, then the base. An offset of
  // kOwnDataSize + 4 is passed on as 4.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void StatsMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // Keeps the same order, with this class's text ahead of the base's.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
