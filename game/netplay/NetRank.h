// The rank service: the local player's rank points, points pending, and the
// ten point thresholds of the rank levels 1 (best) to 10.
#pragma once

#include <cstdint>

class NetRank {
 public:
  static constexpr uint32_t kNumLevels = 10;

  // The ranked level 1 to 10: the number of the first threshold (in table
  // order) that the points reach, or 10; with bWithPending the pending
  // points are added first.
  static uint32_t compute(bool bWithPending);
  // The local player's rank level (without pending points).
  static uint32_t GetRank();

  static void SetPoints(uint32_t uPoints, uint32_t uPendingPoints);
  static void SetThresholds(const uint32_t (&thresholds)[kNumLevels]);
  static void Reset();
};
