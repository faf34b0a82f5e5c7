// Ranked points: the primary player's points in ranked online matches,
// kept on the online service's "Ranked" leaderboard. They are loaded once
// (and again when asked), a stake is charged when a ranked match starts
// and given back with the award by finishing position at its end, and the
// points give a placement, 1 (the best) to 10, with an icon name.
//
// Awards, placement thresholds and icon names come from
// "scripts:/scripts/RankAwards.txt": one block holding "Ranked2Player" and
// "Ranked4Player" ("Position1" ... points per finishing position, game
// types 0 and 1), "PlacementTable" (exactly ten "RankPlacement1" ...
// "RankPlacement10", highest first) and "PlacementIconTable" (exactly
// eleven "RankPlacementIcon0" ... "RankPlacementIcon10").
//
// An engine service that the game flow creates at boot; one instance at a
// time. The points are the process's: the static functions answer with or
// without the service, and are held masked in memory. Logic thread only.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"

inline constexpr GUID CLSID_NetRank = {
    0x8F1D3A60, 0x2C4B, 0x4E97, {0xA5, 0x0E, 0x31, 0x7C, 0x9B, 0x24, 0xD8, 0x6F}};

class NetRank : public Service {
  QEB_DECLARE_CLASS_RECORD(NetRank, XServiceClass)

 public:
  static constexpr int32_t NETRANK_MAX_POSITIONS = 6;
  static constexpr int32_t NETRANK_MAX_PLACEMENTS = 10;
  static constexpr int32_t NETRANK_MAX_ICON_NAME_LEN = 64;
  static constexpr int32_t eGameTypeMax = 2;
  static constexpr uint32_t kNumLevels = NETRANK_MAX_PLACEMENTS;
  // Load states.
  static constexpr uint32_t kState_NotLoaded = 0;
  static constexpr uint32_t kState_RefreshRequested = 1;
  static constexpr uint32_t kState_Retry = 2;
  static constexpr uint32_t kState_Requesting = 3;
  static constexpr uint32_t kState_Ready = 4;
  static constexpr const char* kAwardsPath = "scripts:/scripts/RankAwards.txt";

  NetRank();
  ~NetRank() override;
  static NetRank* GetInstance() { return c_pTheInstance; }

  // Task birth runs Initialise; the task's death message returns it to
  // not loaded.
  HRESULT OnMessage(Message* pMsg) override;
  // Loads the points (see the .cpp); the delay to its next call.
  float LogicalUpdate(float fTime) override;
  // Draws the mask, clears the points and the tables and reads the awards.
  void Initialise();
  void End() { SetState(kState_NotLoaded); }

  // Reads the awards file; false (with the report) when it is missing.
  static bool LoadAwards(const char* pszPath = kAwardsPath);
  // Reads the tables from the file's root block (also the fuzz target's
  // entry); the tables are cleared first.
  static void ReadAwards(const QebScript::Datum* pRoot);
  static void ClearTables();
  static int32_t GetAward(int32_t iGameType, int32_t iPosition);
  static int32_t GetThreshold(int32_t iPlacement);

  static void RequestLoad();
  static bool IsLoaded() { return GetState() == kState_Ready; }
  static bool IsLoading() { return GetState() == kState_RefreshRequested || GetState() == kState_Requesting; }
  static uint32_t GetState();
  static void SetState(uint32_t uState);

  static int32_t GetPoints();
  static void SetPoints(int32_t iPoints);
  static int32_t GetAcknowledgedPoints();
  static void SetAcknowledgedPoints(int32_t iPoints);
  static void AcknowledgePoints();
  static int32_t GetPendingStake();
  static bool MarkPointsSeen();
  static bool HasChanged();

  // The placement 1 to 10 of the points (plus the pending stake).
  static uint32_t GetPlacement(bool bIncludePending);
  static uint32_t PlacementOf(int32_t iPoints);
  // The threshold of the next better placement; 0 at placement 1.
  static int32_t GetNextPlacementThreshold();
  // Loaded: 1 when the points place better than the acknowledged points, 2
  // when worse; else 0.
  static int32_t ComparePlacement();
  // The icon of placements 0 to 10; a larger one gives placement 0's.
  static const char* GetPlacementIcon(uint32_t uPlacement);

  static void ApplyEntryStake(int32_t iGameType);
  // The match's award (with the stake given back) to the points, uploaded;
  // with the player's profile there, the new placement is reported to the
  // tallies and, when better than the profile's best, kept as its best.
  static void AwardPoints(int32_t iGameType, int32_t iPosition, bool bNoAward);
  static void UploadPoints();

  // The front end's names: the icon of a placement, the threshold of the
  // points' placement, loaded and loading, a load asked for, the change
  // seen, and two placements compared (0 equal or not loaded, 1 when b is
  // the better, 2 when a is).
  static const char* GetRankIconName(uint32_t uPlacement) { return GetPlacementIcon(uPlacement); }
  static uint32_t GetLevelPoints();
  bool IsReady() const { return IsLoaded(); }
  bool IsBusy() const { return IsLoading(); }
  void RequestRefresh() { RequestLoad(); }
  bool AckRankChanged() { return MarkPointsSeen(); }
  void MarkRankChanged() { MarkChanged(); }
  static void MarkChanged();
  int32_t CompareRankLevels(uint32_t uA, uint32_t uB) const;

  // Tests: the thresholds, the points with a pending stake, and everything
  // back to not loaded with no points.
  static void SetThresholds(const uint32_t (&thresholds)[kNumLevels]);
  static void SetPoints(uint32_t uPoints, uint32_t uPendingStake);
  static void Reset();

 private:
  static inline NetRank* c_pTheInstance = nullptr;
};
