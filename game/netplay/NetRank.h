// The rank service: the local player's rank points, points pending, and the
// ten point thresholds of the rank levels 1 (best) to 10.
//
// An engine service that the game flow creates at boot; the rank itself is
// per process, so the static functions answer with or without the service.
// No ranked points are read from the platform in this build.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_NetRank = {0x8F1D3A60, 0x2C4B, 0x4E97, {0xA5, 0x0E, 0x31, 0x7C, 0x9B, 0x24, 0xD8, 0x6F}};

class NetRank : public NetSingleService<NetRank> {
  QEB_DECLARE_CLASS_RECORD(NetRank, XServiceClass)

 public:
  NetRank();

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
