// The rank service: the local player's rank points, points pending, and the
// ten point thresholds of the rank levels 1 (best) to 10.
//
// An engine service that the game flow creates at boot; the rank itself is
// per process, so the static functions answer with or without the service.
// No ranked points are read from the platform in this build.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"
#include "qeb/xbase/XChangeFlag.h"

inline constexpr GUID CLSID_NetRank = {
    0x8F1D3A60, 0x2C4B, 0x4E97, {0xA5, 0x0E, 0x31, 0x7C, 0x9B, 0x24, 0xD8, 0x6F}};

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
  // The local player's rank points, and its placement 1 to 10 (with or
  // without the pending points).
  static uint32_t GetPoints();
  static uint32_t GetPlacement(bool bWithPending) { return compute(bWithPending); }

  static void SetPoints(uint32_t uPoints, uint32_t uPendingPoints);
  // The points last shown as acknowledged (AcknowledgePoints makes them the
  // current points).
  static uint32_t GetAcknowledgedPoints();
  static void AcknowledgePoints();
  // The threshold of the level the player's points reach: 0 at the lowest
  // level, whose threshold is 0.
  static uint32_t GetLevelPoints();
  // The icon file name of a rank level 0 (unranked) to 10; a level above
  // 10 gives level 0's.
  static const char* GetRankIconName(uint32_t uLevel);
  static void SetThresholds(const uint32_t (&thresholds)[kNumLevels]);
  static void Reset();

  // The service's state word: 4 ready (the rank is known), 1 a refresh
  // requested, 3 a request running; 0 before any.
  static constexpr uint32_t kState_RefreshRequested = 1;
  static constexpr uint32_t kState_Requesting = 3;
  static constexpr uint32_t kState_Ready = 4;
  uint32_t GetState() const { return m_uState; }
  void SetState(uint32_t uState) { m_uState = uState; }
  bool IsReady() const { return m_uState == kState_Ready; }
  bool IsBusy() const { return m_uState == kState_RefreshRequested || m_uState == kState_Requesting; }
  // Sets the state to "refresh requested" unless a request runs.
  void RequestRefresh();
  // The rank changed: raised when new points arrive, acknowledged by the
  // UI's rank monitor, cleared by the next update.
  void MarkRankChanged() { m_RankChanged.Raise(); }
  bool AckRankChanged() { return m_RankChanged.Acknowledge(); }
  // Compares two rank levels (1 best): 0 equal, or while the rank is not
  // known; 1 when b is the better level, 2 when a is.
  int32_t CompareRankLevels(uint32_t uA, uint32_t uB) const;
  float LogicalUpdate(float fTime) override;

 private:
  uint32_t m_uState = 0;
  XChangeFlag m_RankChanged;
};
