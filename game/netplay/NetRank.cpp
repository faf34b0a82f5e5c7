#include "game/netplay/NetRank.h"

namespace {
struct RankState {
  uint32_t uPoints = 0;
  uint32_t uPending = 0;
  // Until the service has its table, no level is reached but the last.
  uint32_t thresholds[NetRank::kNumLevels] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u};
};
RankState& State() {
  static RankState s;
  return s;
}
}  // namespace

uint32_t NetRank::compute(bool bWithPending) {
  const RankState& s = State();
  uint64_t uPoints = s.uPoints;
  if (bWithPending) uPoints += s.uPending;
  for (uint32_t i = 0; i < kNumLevels; ++i)
    if (uPoints >= s.thresholds[i]) return i + 1;
  return kNumLevels;
}

uint32_t NetRank::GetRank() { return compute(false); }

void NetRank::SetPoints(uint32_t uPoints, uint32_t uPendingPoints) {
  State().uPoints = uPoints;
  State().uPending = uPendingPoints;
}

void NetRank::SetThresholds(const uint32_t (&thresholds)[kNumLevels]) {
  for (uint32_t i = 0; i < kNumLevels; ++i) State().thresholds[i] = thresholds[i];
}

void NetRank::Reset() { State() = RankState(); }
