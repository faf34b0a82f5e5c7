#include "game/progression/StatsMan.h"

#include "game/match/BaseTurnStats.h"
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

// Each match makes its own: the newest one is the one reporters reach.
StatsMan::StatsMan() { c_pTheInstance = this; }

StatsMan::~StatsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void StatsMan::Initialize() {
  BaseManager::Initialize();
  m_Turn = TeamStats{};
  m_aTeams = {};
  m_RankingsCount = 0;
  m_Counter = 0;
}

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
  TimerRecord& timer = m_aTimers[eTimer];
  if (timer.m_bRunning) return;
  timer.m_bRunning = true;
  timer.m_fStart = Now();
}

void StatsMan::StopTimer(Timer eTimer) {
  static constexpr uint32_t kTimerStat[kNumTimers] = {TeamStats::kJetPackSeconds, TeamStats::kHelicopterSeconds,
                                                      TeamStats::kHideSeconds,    TeamStats::kVehicleSeconds,
                                                      TeamStats::kDigSeconds,     TeamStats::kLongestFlightSeconds};
  TimerRecord& timer = m_aTimers[eTimer];
  if (!timer.m_bRunning) return;
  timer.m_bRunning = false;
  const float fElapsed = Now() - timer.m_fStart;
  // A clock that went backwards or a span beyond 32 bits must not reach an
  // out-of-range conversion.
  const uint32_t uSeconds =
      !(fElapsed > 0.0f) ? 0u : (fElapsed >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(fElapsed));
  uint32_t& uStat = m_Turn.m_auStats[kTimerStat[eTimer]];
  if (eTimer == kTimer_Flight) {
    if (fElapsed > static_cast<float>(uStat)) uStat = uSeconds;
  } else {
    uStat += uSeconds;
  }
}

void StatsMan::ResetTurnStats() { m_Turn = TeamStats{}; }

void StatsMan::EndTurn() {
  StopJetPackTimer();
  StopHelicopterTimer();
  StopVehicleTimer();
  StopHideTimer();
  StopDigTimer();
  const BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance();
  if (pTurnStats == nullptr) return;
  const TeamStats turn = m_Turn;
  AddTurnToTeam(pTurnStats->GetCurrentTeamIndex(), turn);
}

void StatsMan::AddTurnToTeam(uint32_t uTeam, const TeamStats& turn) {
  if (uTeam >= kNumTeams) return;
  m_aTeams[uTeam].Accumulate(turn);
}

const TeamStats& StatsMan::GetTeamStats(uint32_t uTeam) const {
  static const TeamStats s_StatsManNoTeam;
  return uTeam < kNumTeams ? m_aTeams[uTeam] : s_StatsManNoTeam;
}

void StatsMan::SetTurnTimeUsed(int32_t iSeconds) {
  // The turn record starts at zero each turn, so the turn's seconds are the
  // last report rather than a sum of reports.
  m_Turn.m_auStats[TeamStats::kTurnSeconds] = iSeconds > 0 ? static_cast<uint32_t>(iSeconds) : 0u;
}

void StatsMan::OnRankings() { ++m_RankingsCount; }

void StatsMan::AddToCounter(uint32_t uValue) { m_Counter += uValue; }
