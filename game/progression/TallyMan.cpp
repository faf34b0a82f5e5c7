#include "game/progression/TallyMan.h"

#include "game/netplay/ReplayMan.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_TallyManInfo = {"TallyMan", 0, sizeof(TallyMan), &CLSID_TallyMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass TallyMan::c_class(&s_TallyManInfo, &BaseManager::c_class, &QebCreateTracked<TallyMan>,
                               kCategoryEntity, nullptr);

namespace {
// Adds one to the kind's counter when the kind lies in the family; counters
// saturate instead of wrapping round.
template <size_t N>
void CountKind(std::array<uint32_t, N>& counts, int32_t infoType) {
  if (infoType < 0 || static_cast<size_t>(infoType) >= N) return;
  uint32_t& u = counts[static_cast<size_t>(infoType)];
  if (u != UINT32_MAX) ++u;
}

template <size_t N>
uint32_t CountOf(const std::array<uint32_t, N>& counts, int32_t infoType) {
  if (infoType < 0 || static_cast<size_t>(infoType) >= N) return 0;
  return counts[static_cast<size_t>(infoType)];
}
}  // namespace

TallyMan::TallyMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = this;  // a second one never takes the first's place
}

TallyMan::~TallyMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

TallyMan::PlaybackQuery TallyMan::SetPlaybackQuery(PlaybackQuery pfnQuery) {
  PlaybackQuery pfnPrevious = c_pfnPlaybackQuery;
  c_pfnPlaybackQuery = pfnQuery;
  return pfnPrevious;
}

bool TallyMan::ReplayManIsPlayingBack() {
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  return pReplay != nullptr && pReplay->IsPlayingBack();
}

bool TallyMan::IsPlayingBack() {
  return c_pfnPlaybackQuery != nullptr ? c_pfnPlaybackQuery() : ReplayManIsPlayingBack();
}

void TallyMan::TallyLevelEvent(const LevelEventInfo& eventInfo) {
  if (eventInfo.m_infoType == LevelEventInfo::kNumLevelInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != LevelEventInfo::kNumLevelInfoTypes && \"Invalid event!\"");
  if (eventInfo.m_infoType == LevelEventInfo::kLevelStarted) {
    if (m_bIDGenerated)
      QebAssertFailed("TallyMan", __LINE__, "!m_bIDGenerated && \"Non matching being and end calls.\"");
    m_MissionId = eventInfo.m_MissionId;
    m_bIDGenerated = true;
  }
  CountKind(m_LevelEvents, eventInfo.m_infoType);
}

void TallyMan::TallyZarnEvent(const ZarnEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == ZarnEventInfo::kNumZarnInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != ZarnEventInfo::kNumZarnInfoTypes && \"Invalid event!\"");
  CountKind(m_ZarnEvents, eventInfo.m_infoType);
}

void TallyMan::TallyCrateEvent(const CrateEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == CrateEventInfo::kNumCrateInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != CrateEventInfo::kNumCrateInfoTypes && \"Invalid event!\"");
  if (eventInfo.m_infoType < 0 || eventInfo.m_infoType >= CrateEventInfo::kNumCrateInfoTypes) return;
  CountKind(m_CrateEvents, eventInfo.m_infoType);
  if (eventInfo.m_CrateKind < kNumCrateKinds && m_CrateKinds[eventInfo.m_CrateKind] != UINT32_MAX)
    ++m_CrateKinds[eventInfo.m_CrateKind];
}

void TallyMan::TallyTurnEvent(const TurnEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == TurnEventInfo::kNumTurnInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != TurnEventInfo::kNumTurnInfoTypes && \"Invalid event!\"");
  if (eventInfo.m_infoType < 0 || eventInfo.m_infoType >= TurnEventInfo::kNumTurnInfoTypes) return;
  CountKind(m_TurnEvents, eventInfo.m_infoType);
  m_LastTurnNumber = eventInfo.m_TurnNumber;
}

uint32_t TallyMan::GetLevelEventCount(int32_t infoType) const { return CountOf(m_LevelEvents, infoType); }
uint32_t TallyMan::GetZarnEventCount(int32_t infoType) const { return CountOf(m_ZarnEvents, infoType); }
uint32_t TallyMan::GetCrateEventCount(int32_t infoType) const { return CountOf(m_CrateEvents, infoType); }
uint32_t TallyMan::GetTurnEventCount(int32_t infoType) const { return CountOf(m_TurnEvents, infoType); }

uint32_t TallyMan::GetCrateKindCount(uint32_t uCrateKind) const {
  return uCrateKind < kNumCrateKinds ? m_CrateKinds[uCrateKind] : 0;
}
