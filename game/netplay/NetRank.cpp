#include "game/netplay/NetRank.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetRankInfo = {"NetRank", 0, sizeof(NetRank), &CLSID_NetRank, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NetRank::c_class(&s_NetRankInfo, &Service::c_class, &QebCreateTracked<NetRank>,
                               kCategoryService, nullptr);

NetRank::NetRank()
    : NetSingleService("NetRank", "NetRank: least form, no ranked points are read from the platform") {}

namespace NetRankState {
struct RankState {
  uint32_t uPoints = 0;
  uint32_t uPending = 0;
  uint32_t uAcknowledged = 0;
  // Until the service has its table, no level is reached but the last.
  uint32_t thresholds[NetRank::kNumLevels] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u};
};
RankState& State() {
  static RankState s;
  return s;
}
}  // namespace NetRankState

using namespace NetRankState;

uint32_t NetRank::compute(bool bWithPending) {
  const RankState& s = NetRankState::State();
  uint64_t uPoints = s.uPoints;
  if (bWithPending) uPoints += s.uPending;
  for (uint32_t i = 0; i < kNumLevels; ++i)
    if (uPoints >= s.thresholds[i]) return i + 1;
  return kNumLevels;
}

uint32_t NetRank::GetRank() { return compute(false); }

uint32_t NetRank::GetPoints() { return NetRankState::State().uPoints; }

void NetRank::SetPoints(uint32_t uPoints, uint32_t uPendingPoints) {
  NetRankState::State().uPoints = uPoints;
  NetRankState::State().uPending = uPendingPoints;
}

uint32_t NetRank::GetAcknowledgedPoints() { return NetRankState::State().uAcknowledged; }

void NetRank::AcknowledgePoints() { NetRankState::State().uAcknowledged = NetRankState::State().uPoints; }

uint32_t NetRank::GetLevelPoints() {
  const uint32_t uThreshold = NetRankState::State().thresholds[compute(false) - 1];
  // A level no points reach (the table not yet known) has no figure.
  return uThreshold == 0xFFFFFFFFu ? 0 : uThreshold;
}

const char* NetRank::GetRankIconName(uint32_t uLevel) {
  static const char* const kIcons[kNumLevels + 1] = {
      "RankIcon00.tga", "RankIcon01.tga", "RankIcon02.tga", "RankIcon03.tga", "RankIcon04.tga", "RankIcon05.tga",
      "RankIcon06.tga", "RankIcon07.tga", "RankIcon08.tga", "RankIcon09.tga", "RankIcon10.tga"};
  return kIcons[uLevel <= kNumLevels ? uLevel : 0];
}

void NetRank::SetThresholds(const uint32_t (&thresholds)[kNumLevels]) {
  for (uint32_t i = 0; i < kNumLevels; ++i) NetRankState::State().thresholds[i] = thresholds[i];
}

void NetRank::Reset() { NetRankState::State() = RankState(); }

void NetRank::RequestRefresh() {
  if (!IsBusy()) m_uState = kState_RefreshRequested;
}

int32_t NetRank::CompareRankLevels(uint32_t uA, uint32_t uB) const {
  if (!IsReady() || uA == uB) return 0;
  return uB < uA ? 1 : 2;
}

float NetRank::LogicalUpdate(float fTime) {
  m_RankChanged.Update();
  return NetIdleService::LogicalUpdate(fTime);
}
