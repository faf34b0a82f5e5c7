// The statistics manager: 21 statistics per team, fed during the match by
// the event tallies, the turn logic, gadgets, creatures and payloads.
//
// Reporters add to the current turn's record; at the end of each turn that
// record is added to the record of the team whose turn it was. A match
// manager with one instance that reporters reach through GetInstance.
#pragma once

#include <array>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_StatsMan = {
    0x21231F5F, 0x013C, 0x438C, {0x9F, 0xDA, 0x76, 0xA3, 0x57, 0xC7, 0xB5, 0xAE}};

// One team's (or one turn's) statistics, in their fixed order.
struct TeamStats {
  enum : uint32_t {
    kDamage = 0,
    kFriendlyDamage = 1,
    kKills = 2,
    kTurnSeconds = 3,
    kTurnsSkipped = 4,
    kCratesCollected = 5,
    kDigSeconds = 6,
    kGirdersPlaced = 7,
    kVehicleSeconds = 8,
    kHideSeconds = 9,
    kRopesFired = 10,
    kWeaponsCrafted = 11,
    kCraftFactor = 12,
    kJetPackSeconds = 13,
    kHelicopterSeconds = 14,
    kReplaysRequested = 15,
    kFriendlyKills = 16,
    kFlaggedDamage = 17,
    kLongestFlightSeconds = 18,
    kHealthCratesCollected = 19,
    kShotsFired = 20,
    kNumStats = 21
  };
  std::array<uint32_t, kNumStats> m_auStats{};

  uint32_t Get(uint32_t uStat) const { return uStat < kNumStats ? m_auStats[uStat] : 0; }
  // record += other: sums wrap round at 32 bits; the longest flight is
  // copied, so a team keeps the one of its latest turn.
  void Accumulate(const TeamStats& other);
};
static_assert(sizeof(TeamStats) == 84);

namespace QebScript {
class Datum;
}

// One award taken by a team, or a candidate for it.
struct AwardResult {
  int32_t m_Award = -1;
  int32_t m_Team = -1;
  uint32_t m_Value = 0;
  uint32_t m_Weighted = 0;
};

class StatsMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(StatsMan, XEntityClass)

 public:
  static constexpr uint32_t kNumTeams = 6;

  // The six timers, in the order of their records.
  enum Timer : uint32_t { kTimer_JetPack, kTimer_Helicopter, kTimer_Hide, kTimer_Vehicle, kTimer_Dig, kTimer_Flight, kNumTimers };

  // One per match: a second one reports "c_pTheInstance == 0" and takes the
  // place of the first.
  StatsMan();
  ~StatsMan() override;

  // The turn record, the team records and the timers, saved, restored and
  // compared with the match's snapshots; a restore recomputes the awards.
  static constexpr uint32_t kOwnDataSize = 636;
  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()
  void PostRestoreSnapshot() override;

  // The manager, or null; reporters test for it.
  static StatsMan* GetInstance() { return c_pTheInstance; }

  // Zeroes the turn and team records (the timers keep their state).
  void Initialize() override;

  // Adders of the current turn's record (32-bit wrap-around).
  void AddDamage(uint32_t uAmount) { Add(TeamStats::kDamage, uAmount); }
  void AddFriendlyDamage(uint32_t uAmount) { Add(TeamStats::kFriendlyDamage, uAmount); }
  void AddKill(uint32_t uAmount) { Add(TeamStats::kKills, uAmount); }
  void AddTurnSeconds(uint32_t uSeconds) { Add(TeamStats::kTurnSeconds, uSeconds); }
  void AddTurnSkipped(uint32_t uAmount) { Add(TeamStats::kTurnsSkipped, uAmount); }
  void AddCrateCollected(uint32_t uAmount) { Add(TeamStats::kCratesCollected, uAmount); }
  void AddGirderPlaced(uint32_t uAmount) { Add(TeamStats::kGirdersPlaced, uAmount); }
  void AddRopeFired(uint32_t uAmount) { Add(TeamStats::kRopesFired, uAmount); }
  void AddWeaponsCrafted(uint32_t uAmount) { Add(TeamStats::kWeaponsCrafted, uAmount); }
  void AddReplayRequested(uint32_t uAmount) { Add(TeamStats::kReplaysRequested, uAmount); }
  void AddFriendlyKill(uint32_t uAmount) { Add(TeamStats::kFriendlyKills, uAmount); }
  void AddFlaggedDamage(uint32_t uAmount) { Add(TeamStats::kFlaggedDamage, uAmount); }
  void AddHealthCrateCollected(uint32_t uAmount) { Add(TeamStats::kHealthCratesCollected, uAmount); }
  void AddShotFired(uint32_t uAmount) { Add(TeamStats::kShotsFired, uAmount); }

  // Timers run on the logical clock; a start keeps the first start time, a
  // stop of a stopped timer adds nothing.
  void StartJetPackTimer() { StartTimer(kTimer_JetPack); }
  void StopJetPackTimer() { StopTimer(kTimer_JetPack); }
  void StartHelicopterTimer() { StartTimer(kTimer_Helicopter); }
  void StopHelicopterTimer() { StopTimer(kTimer_Helicopter); }
  void StartHideTimer() { StartTimer(kTimer_Hide); }
  void StopHideTimer() { StopTimer(kTimer_Hide); }
  void StartVehicleTimer() { StartTimer(kTimer_Vehicle); }
  void StopVehicleTimer() { StopTimer(kTimer_Vehicle); }
  void StartDigTimer() { StartTimer(kTimer_Dig); }
  void StopDigTimer() { StopTimer(kTimer_Dig); }
  void StartFlightTimer() { StartTimer(kTimer_Flight); }
  void StopFlightTimer() { StopTimer(kTimer_Flight); }
  bool IsTimerRunning(Timer eTimer) const { return eTimer < kNumTimers && m_Ld.m_aTimers[eTimer].m_bRunning != 0; }

  // A turn starts: its record starts at zero.
  void ResetTurnStats();
  // The turn enters its end: stops every timer but the flight timer and
  // adds the turn to the team whose turn it is.
  void EndTurn();
  // Adds a turn's record to the team's; an index past the six teams adds
  // nothing.
  void AddTurnToTeam(uint32_t uTeam, const TeamStats& turn);

  const TeamStats& GetTurnStats() const { return m_Ld.m_Turn; }
  // The team's record; an index past the six teams gives an empty record.
  const TeamStats& GetTeamStats(uint32_t uTeam) const;

  // The seventeen awards.
  enum Award : int32_t {
    kTeamInvalid = -1,
    kTeamOfTheMatch = 0,
    kTeamBoring,
    kTeamAccurate,
    kTeamCoward,
    kTeamLiability,
    kTeamDarkside,
    kTeamGreedy,
    kTeamVehicleHogger,
    kTeamHideAndSeek,
    kTeamProRoper,
    kTeamCrafter,
    kTeamQuick,
    kTeamAirborne,
    kTeamShowman,
    kTeamPartyAnimal,
    kTeamLongestShot,
    kTeamMedic,
    kNumTeamStats = 17
  };
  // The image shown for a team without an award.
  static constexpr uint16_t kNoAwardImageId = 141;

  // Works out the candidates from the team records (a candidate keeps the
  // highest value of the match) and ranks the taken awards by their
  // weighted values.
  void ComputeAwards();
  // The team's award with the largest weighted value; kTeamInvalid when none.
  int32_t GetBestAwardForTeam(uint32_t uTeam);
  uint32_t GetAwardResultCount() const { return m_uResultCount; }
  const AwardResult& GetAwardResult(uint32_t uIndex) const;
  const AwardResult& GetAwardCandidate(uint32_t uAward) const;
  // Image id and text key of an award 0 to 16; other values are reported
  // and give the no-award image and a blank key.
  static uint16_t GetAwardImageId(int32_t iAward);
  static void GetAwardTextKey(int32_t iAward, XString& text);
  // "kTeamOfTheMatch" and so on; "Unknown Award" outside 0 to 16.
  static const char* GetAwardName(int32_t iAward);
  // What the results screen shows for a team: the image and text key of its
  // best award, or the no-award image and a blank key (no report) when it
  // took none.
  void GetTeamAwardDisplay(uint32_t uTeam, uint16_t& uImageId, XString& textKey);

  // Reads the bias of each award from its block ("bias") in the tree; a
  // missing block or value keeps the award's bias. Returns the biases read.
  static uint32_t LoadAwardBiases(const QebScript::Datum* pBiasData);
  static float GetAwardBias(uint32_t uAward) { return uAward < kNumTeamStats ? c_afAwardBias[uAward] : 0.0f; }
  static void SetAwardBias(uint32_t uAward, float fBias) {
    if (uAward < kNumTeamStats) c_afAwardBias[uAward] = fBias;
  }
  // The weight of a value: unweighted for 0xFFFFFFFE, else value x bias cut
  // to its low 32 bits; NaN and products past 64 bits are clamped first.
  static uint32_t WeightValue(uint32_t uValue, float fBias);

  // The round's rankings were worked out.
  void OnRankings();
  // Adds to the general counter that reporters without a statistic use.
  void AddToCounter(uint32_t uValue);
  uint32_t GetRankingsCount() const { return m_RankingsCount; }
  // Turns started (turn records reset) since the match began.
  uint32_t GetTurnStarts() const { return m_TurnStarts; }
  uint32_t GetCounter() const { return m_Counter; }

  // The time the timers read, in seconds: the task manager's logical time by
  // default. Null restores the default; returns the previous source.
  using ClockSource = float (*)();
  static ClockSource SetClockSource(ClockSource pfnClock);

 private:
  // Part of the logical block: every byte is set, padding included, so
  // that checksums and comparisons see only the timer's state.
  struct TimerRecord {
    uint8_t m_bRunning = 0;
    uint8_t m_auPad[3] = {0, 0, 0};
    float m_fStart = 0.0f;
  };
  static_assert(sizeof(TimerRecord) == 8);

  // The logical block that snapshots save, restore and compare.
  struct StatsData {
    TeamStats m_Turn;
    std::array<TeamStats, kNumTeams> m_aTeams{};
    std::array<TimerRecord, kNumTimers> m_aTimers{};
  };
  static_assert(sizeof(StatsData) == kOwnDataSize);

  void Add(uint32_t uStat, uint32_t uAmount) {
    if (uAmount == 0) return;  // nothing to count: no mark
    m_Ld.m_Turn.m_auStats[uStat] += uAmount;
    MarkLogicalDataWritten();
  }
  void StartTimer(Timer eTimer);
  void StopTimer(Timer eTimer);
  static float Now();

  void ResetAwardCandidates();
  void RankAwards();

  static inline StatsMan* c_pTheInstance = nullptr;
  static inline ClockSource c_pfnClock = nullptr;
  static inline float c_afAwardBias[kNumTeamStats] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

  StatsData m_Ld;
  std::array<AwardResult, kNumTeamStats> m_aResults{};
  std::array<AwardResult, kNumTeamStats> m_aCandidates{};
  uint32_t m_uResultCount = 0;
  uint32_t m_RankingsCount = 0;
  uint32_t m_TurnStarts = 0;
  uint32_t m_Counter = 0;
};
