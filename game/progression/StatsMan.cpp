#include "game/progression/StatsMan.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_StatsManInfo = {"StatsMan", 0, sizeof(StatsMan), &CLSID_StatsMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass StatsMan::c_class(&s_StatsManInfo, &BaseManager::c_class, &QebCreateTracked<StatsMan>,
                               kCategoryEntity, nullptr);

namespace {
// Counters saturate instead of wrapping round.
void AddSaturating(uint32_t& uCounter, uint32_t uValue) {
  uCounter = (UINT32_MAX - uCounter < uValue) ? UINT32_MAX : uCounter + uValue;
}
}  // namespace

// Each round makes its own: the newest one is the one reporters reach.
StatsMan::StatsMan() { c_pTheInstance = this; }

StatsMan::~StatsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void StatsMan::Initialize() {
  BaseManager::Initialize();
  m_TurnStarts = 0;
  m_TurnTimeUsed = 0;
  m_RankingsCount = 0;
  m_ReplayRequests = 0;
  m_Counter = 0;
}

void StatsMan::OnTurnStart() { AddSaturating(m_TurnStarts, 1); }

void StatsMan::SetTurnTimeUsed(int32_t seconds) {
  m_TurnTimeUsed = seconds > 0 ? static_cast<uint32_t>(seconds) : 0;
}

void StatsMan::OnRankings() { AddSaturating(m_RankingsCount, 1); }

void StatsMan::CountReplayRequest() { AddSaturating(m_ReplayRequests, 1); }

void StatsMan::AddToCounter(uint32_t value) { AddSaturating(m_Counter, value); }
