// The tally manager: the one place through which the running game reports
// what progression cares about. Reporters fill one of the event records below
// and hand it to a tally operation.
//
// A match manager and a singleton: the match logic creates it when the match
// starts and none exists, and it lives as long as its part of the task tree.
// So far it counts the events it is given, per family and kind, and keeps the
// level's identity (the mission id of the level that started); criteria,
// statistics, profile and analytics reporting join later. Events other than
// level events are ignored while a replay plays back, so that a replayed turn
// is not counted twice. It does no work of its own per tick.
#pragma once

#include <array>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_TallyMan = {
    0xB2D302E2, 0x5A57, 0x44B2, {0xBD, 0x41, 0xC2, 0xA6, 0x4C, 0xDC, 0x2A, 0x45}};

// A level started, restarted or ended.
struct LevelEventInfo {
  enum : int32_t {
    kLevelStarted = 0,
    kLevelRestarted = 1,
    kLevelFailed = 2,
    kLevelCompleted = 3,
    kLevelNoLocalResult = 4,
    kNumLevelInfoTypes = 5
  };
  XString m_Name;
  uint32_t m_MissionId = 0xFFFFFFFFu;  // low 16 bits of the UI's current mission, or none
  uint32_t m_WinningAlliance = 0;
  int32_t m_infoType = kNumLevelInfoTypes;
  uint32_t m_TurnsPlayed = 0;
  uint32_t m_AIZarnsStanding = 0xFFFFFFFFu;
  bool m_bEveryBuildingHeld = false;
  bool m_bEveryZarnInBuilding = false;
  float m_RoundTime = 0.0f;  // seconds
};

// Something happened to a creature.
struct ZarnEventInfo {
  enum : int32_t {
    kKilled = 1,
    kDrowned = 2,
    kDamaged = 3,
    kHealed = 4,
    kWeaponFired = 5,
    kEnteredVehicle = 6,
    kLeftVehicle = 7,
    kPoisoned = 8,
    kEnteredBuilding = 9,
    kLeftBuilding = 10,
    kNumZarnInfoTypes = 11
  };
  XString m_Name;
  uint32_t m_Zarn = 0xFFFFFFFFu;
  uint32_t m_Team = 0;
  uint32_t m_ActingZarn = 0xFFFFFFFFu;
  uint32_t m_ActingTeam = 0xFFFFFFFFu;
  uint32_t m_Amount = 0;
  uint32_t m_TurnNumber = 0;
  int32_t m_infoType = kNumZarnInfoTypes;
  uint32_t m_Equipment = 35;  // "Nothing"
  uint32_t m_ExplosionKind = 0;
  uint32_t m_Vehicle = 0xFFFFFFFFu;
  uint32_t m_VehicleType = 0;
  uint32_t m_Building = 0;  // 0 when the creature left one
  uint32_t m_NumBuildings = 0;
};

// A crate was collected or destroyed.
struct CrateEventInfo {
  enum : int32_t { kCollected = 0, kDestroyed = 1, kNumCrateInfoTypes = 2 };
  uint32_t m_CrateKind = 0;
  int32_t m_infoType = kNumCrateInfoTypes;
  uint32_t m_Team = 0xFFFFFFFFu;
};

// A turn started or ended, or sudden death began.
struct TurnEventInfo {
  enum : int32_t { kTurnStarted = 0, kTurnEnded = 1, kSuddenDeath = 2, kNumTurnInfoTypes = 3 };
  int32_t m_infoType = kNumTurnInfoTypes;
  uint32_t m_TurnNumber = 0xFFFFFFFFu;
};

class TallyMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(TallyMan, XEntityClass)

 public:
  // Answers whether a replay is being played back.
  using PlaybackQuery = bool (*)();

  // Reports "c_pTheInstance == 0" when one exists already.
  TallyMan();
  ~TallyMan() override;

  // The manager, or null; every reporter tests for it.
  static TallyMan* GetInstance() { return c_pTheInstance; }

  // Replaces the playback test (the replay manager's by default); null
  // restores the default. Returns the previous one.
  static PlaybackQuery SetPlaybackQuery(PlaybackQuery pfnQuery);

  // Each reports a record that still holds its family's "none" kind and
  // then carries on; kinds outside the family are not counted.
  // Level events are counted during playback too.
  void TallyLevelEvent(const LevelEventInfo& eventInfo);
  void TallyZarnEvent(const ZarnEventInfo& eventInfo);
  void TallyCrateEvent(const CrateEventInfo& eventInfo);
  void TallyTurnEvent(const TurnEventInfo& eventInfo);

  uint32_t GetLevelEventCount(int32_t infoType) const;
  uint32_t GetZarnEventCount(int32_t infoType) const;
  uint32_t GetCrateEventCount(int32_t infoType) const;
  uint32_t GetTurnEventCount(int32_t infoType) const;
  // Crates of a kind collected or destroyed (kinds 0 to kNumCrateKinds - 1).
  uint32_t GetCrateKindCount(uint32_t uCrateKind) const;

  // The level's identity, set when a level starts.
  bool IsIDGenerated() const { return m_bIDGenerated; }
  uint32_t GetMissionId() const { return m_MissionId; }
  // The turn number of the last turn event counted, 0xFFFFFFFF before one.
  uint32_t GetLastTurnNumber() const { return m_LastTurnNumber; }

  static constexpr uint32_t kNumCrateKinds = 16;

 private:
  static bool IsPlayingBack();
  static bool ReplayManIsPlayingBack();

  static inline TallyMan* c_pTheInstance = nullptr;
  static inline PlaybackQuery c_pfnPlaybackQuery = nullptr;

  std::array<uint32_t, LevelEventInfo::kNumLevelInfoTypes> m_LevelEvents{};
  std::array<uint32_t, ZarnEventInfo::kNumZarnInfoTypes> m_ZarnEvents{};
  std::array<uint32_t, CrateEventInfo::kNumCrateInfoTypes> m_CrateEvents{};
  std::array<uint32_t, TurnEventInfo::kNumTurnInfoTypes> m_TurnEvents{};
  std::array<uint32_t, kNumCrateKinds> m_CrateKinds{};
  uint32_t m_MissionId = 0xFFFFFFFFu;
  uint32_t m_LastTurnNumber = 0xFFFFFFFFu;
  bool m_bIDGenerated = false;
};
