// The tally manager: the one place through which the running game reports
// what progression cares about. Reporters fill one of the event records below
// and hand it to a tally operation.
//
// A match manager and a singleton: the match logic creates it when the match
// starts and none exists, and it lives as long as its part of the task tree.
// It turns each record into a criterion event for the primary local user,
// adds to the match statistics and the profile where the event calls for it,
// sends analytics events and, at a level start, sets the online presence.
// Everything but level events is ignored while a replay plays back, so that
// a replayed turn is not counted twice, and changes nothing at all without
// the criteria manager. It does no work of its own per tick.
#pragma once

#include <array>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTCriticalSection.h"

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

// A weapon was crafted or dismantled, or the crafting began.
struct CraftEventInfo {
  enum : int32_t {
    kWeaponCrafted = 0,
    kWeaponDismantled = 1,
    kCraftingStarted = 2,
    kDismantlingStarted = 3,
    kNumCraftInfoTypes = 4
  };
  int32_t m_infoType = kNumCraftInfoTypes;
  uint32_t m_Equipment = 35;
  uint32_t m_CraftingTeam = 0;
  uint32_t m_CurrentTeam = 0;
};

// A vehicle took damage or was destroyed.
struct VehicleEventInfo {
  enum : int32_t { kDamaged = 0, kDestroyed = 1, kNumVehicleInfoTypes = 3 };
  int32_t m_infoType = kNumVehicleInfoTypes;
  uint32_t m_VehicleType = 0;
  uint32_t m_VehicleIndex = 0;
  uint32_t m_CurrentTeam = 0;
  uint32_t m_Damage = 0;
};

// Something happened in the front end: rank, objectives, rewards, teams.
struct UserEventInfo {
  enum : int32_t {
    kRankReached = 0,
    kObjectiveCompleted = 1,
    kRewardUnlocked = 2,
    kTeamSaved = 3,
    kTeamCreated = 4,
    kTeamSelected = 5,
    kNumUserInfoTypes = 6
  };
  int32_t m_infoType = kNumUserInfoTypes;
  uint32_t m_Value = 0;
};

class TallyMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(TallyMan, XEntityClass)

 public:
  // Answers whether a replay is being played back.
  using PlaybackQuery = bool (*)();
  // Receives an analytics event: label, category, third text (may be null),
  // value.
  using AnalyticsSink = void (*)(const char* pszLabel, const char* pszCategory, const char* pszThird,
                                 int32_t iValue);

  // Reports "c_pTheInstance == 0" when one exists already and then takes
  // its place.
  TallyMan();
  ~TallyMan() override;

  // The manager, or null; every reporter tests for it.
  static TallyMan* GetInstance() { return c_pTheInstance; }

  // Each replaces a source (null restores the default) and returns the
  // previous one: the replay manager's playback test and the analytics
  // manager.
  static PlaybackQuery SetPlaybackQuery(PlaybackQuery pfnQuery);
  static AnalyticsSink SetAnalyticsSink(AnalyticsSink pfnSink);

  // Each reports a record that still holds its family's "none" kind and
  // then carries on.
  void TallyLevelEvent(const LevelEventInfo& eventInfo);
  void TallyZarnEvent(const ZarnEventInfo& eventInfo);
  void TallyCrateEvent(const CrateEventInfo& eventInfo);
  void TallyCraftEvent(const CraftEventInfo& eventInfo);
  void TallyTurnEvent(const TurnEventInfo& eventInfo);
  void TallyVehicleEvent(const VehicleEventInfo& eventInfo);
  void TallyUserEvent(const UserEventInfo& eventInfo);

  // The match identity, set when a level starts: a match runs while both
  // differ from 0xFFFFFFFF.
  bool IsIDGenerated() const { return m_bIDGenerated; }
  uint32_t GetMissionId() const { return m_MissionId; }
  uint32_t GetMatchStartTime() const { return m_MatchStartTime; }
  uint32_t GetMatchRandom() const { return m_MatchRandom; }
  bool IsMatchRunning() const { return m_MatchStartTime != 0xFFFFFFFFu && m_MatchRandom != 0xFFFFFFFFu; }

  // The manager's own record of what reporters handed it, per family and
  // kind (events skipped during playback are not counted): the match flow
  // and its tests read what was reported whether or not criteria listen.
  uint32_t GetLevelEventCount(int32_t infoType) const;
  uint32_t GetZarnEventCount(int32_t infoType) const;
  uint32_t GetCrateEventCount(int32_t infoType) const;
  uint32_t GetTurnEventCount(int32_t infoType) const;
  // Crates of a kind collected or destroyed (kinds 0 to kNumCrateKinds - 1).
  uint32_t GetCrateKindCount(uint32_t uCrateKind) const;
  // The turn number of the last turn event, 0xFFFFFFFF before one.
  uint32_t GetLastTurnNumber() const { return m_LastTurnNumber; }
  static constexpr uint32_t kNumCrateKinds = 16;

 private:
  static bool IsPlayingBack();
  static bool ReplayManIsPlayingBack();
  static bool IsAnimalWeapon(uint32_t uEquipment);
  static void SendAnalytics(uint64_t uClientId, const char* pszLabel, const char* pszCategory,
                            const char* pszThird, int32_t iValue);
  static void SendCriterionEvent(uint32_t uEvent, const struct CriterionValue* pValues, uint32_t uCount);

  void SendLevelStarted();
  void SetLevelPresence();
  void ReportLevelAnalytics(bool bCompleted);
  void ReportTeamAnalytics(uint32_t uTeam, const char* pszLabel, const char* pszCategory);

  static inline TallyMan* c_pTheInstance = nullptr;
  static inline PlaybackQuery c_pfnPlaybackQuery = nullptr;
  static inline AnalyticsSink c_pfnAnalyticsSink = nullptr;

  uint32_t m_MatchStartTime = 0xFFFFFFFFu;
  uint32_t m_MatchRandom = 0xFFFFFFFFu;
  uint32_t m_MissionId = 0xFFFFFFFFu;
  bool m_bIDGenerated = false;
  XTCriticalSection m_Lock;
  std::array<uint32_t, LevelEventInfo::kNumLevelInfoTypes> m_LevelEvents{};
  std::array<uint32_t, ZarnEventInfo::kNumZarnInfoTypes> m_ZarnEvents{};
  std::array<uint32_t, CrateEventInfo::kNumCrateInfoTypes> m_CrateEvents{};
  std::array<uint32_t, TurnEventInfo::kNumTurnInfoTypes> m_TurnEvents{};
  std::array<uint32_t, kNumCrateKinds> m_CrateKinds{};
  uint32_t m_LastTurnNumber = 0xFFFFFFFFu;
};
