// Criteria: one measurable goal of a milestone (collect five weapon crates in
// a level, finish a mission without losing health). This header holds what
// every criterion shares: the typed event values, the criterion events, the
// table of criterion types with the names milestone data uses for them, and
// the base class of every kind.
//
// A criterion keeps a small state node in its gamer's save data, at
// "<section>.<owner>.<Type><n>" (section "Milestones", owner the milestone's
// name, n its position in the milestone's criteria from 1).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}
class RGCampaign;
struct CampaignStruct;

// One typed value of a criterion event: a view of the sender's (or a queued
// record's) storage; it owns nothing.
struct CriterionValue {
  enum : int32_t { kCVT_bool = 0, kCVT_uint32 = 1, kCVT_float32 = 2, kCVT_xstringP = 3, kCVT_Unset = 4 };
  int32_t m_eType = kCVT_Unset;
  const void* m_pValue = nullptr;

  // Typed reads: the value, or null (reported) when the value holds another
  // type. An unset value reads null without a report only through At.
  const bool* GetBool() const;
  const uint32_t* GetUint32() const;
  const float* GetFloat() const;
  const XString* GetString() const;
};

// The values of one event, as a criterion receives them.
using CriterionValues = std::span<const CriterionValue>;

// The entry at a position, or an unset value past the end: an event always
// reads as long as a criterion asks.
inline const CriterionValue& CriterionValueAt(CriterionValues values, uint32_t uIndex) {
  static constexpr CriterionValue kUnset{};
  return uIndex < values.size() ? values[uIndex] : kUnset;
}
// The uint32 at a position; null, silently, for an unset or missing entry,
// and null with the type report for another type.
inline const uint32_t* CriterionUint32At(CriterionValues values, uint32_t uIndex) {
  const CriterionValue& value = CriterionValueAt(values, uIndex);
  if (value.m_eType == CriterionValue::kCVT_uint32) return static_cast<const uint32_t*>(value.m_pValue);
  return value.m_eType == CriterionValue::kCVT_Unset ? nullptr : value.GetUint32();
}

// Criterion event ids, as the event tallies send them.
enum CriterionEvent : uint32_t {
  kCE_CrateCollected = 0,
  kCE_CrateDestroyed,
  kCE_LevelStarted,
  kCE_LevelEnded,
  kCE_LevelFailed,
  kCE_LevelCompleted,
  kCE_LevelRestarted,
  kCE_ZarnKilled,
  kCE_ZarnDrowned,
  kCE_ZarnDamaged,
  kCE_ZarnHealed,
  kCE_WeaponFired,
  kCE_VehicleEntered,
  kCE_VehicleExited,
  kCE_ZarnPoisoned,
  kCE_BuildingEntered,
  kCE_BuildingLeft,
  kCE_TurnStarted,
  kCE_TurnEnded,
  kCE_SuddenDeathStarted,
  kCE_WeaponCrafted,
  kCE_WeaponDismantled,
  kCE_VehicleDamaged,
  kCE_VehicleDestroyed,
  kCE_RankReached,
  kCE_ObjectiveCompleted,
  kCE_RewardUnlocked,
  kCE_TeamSaved,
  kCE_TeamCreated,
  kCE_TeamSelected,
  kCE_CraftingStarted,
  kCE_DismantlingStarted,
  kNumCriterionEvents = 32
};

// The criterion kinds, in the order of the type table.
enum CriterionType : int32_t {
  kCT_CrateCollected = 0,
  kCT_CurrentMission,
  kCT_MissionComplete,
  kCT_KillZarnLast,
  kCT_KillZarnFirst,
  kCT_KillZarnWithVehicle,
  kCT_KillLastZarnWithWeapon,
  kCT_FinishLevelWithAllBuildings,
  kCT_NoFriendlyZarnsDie,
  kCT_KillAllEnemyZarns,
  kCT_DestroyAllVehicles,
  kCT_KillVitalZarnLast,
  kCT_GetKillsWithWeapon,
  kCT_GetKillsWithWeaponType,
  kCT_ControlAllVehiclesOnce,
  kCT_CraftWeapons,
  kCT_CraftOnEnemyTurn,
  kCT_WinByCraftedWeaponsOnly,
  kCT_PoisonEnemies,
  kCT_EndMissionWithMoreHealth,
  kCT_SuddenDeathAtWin,
  kCT_DontUseWeapon,
  kCT_DontLoseHealth,
  kCT_NeverLeaveVehicle,
  kCT_CompleteLevelWithTimeLeft,
  kCT_KeepZarnAlive,
  kCT_DontDamageVehicles,
  kCT_ControlAllBuildingsOnce,
  kCT_KillZarnsWithCraftedWeapon,
  kCT_KillZarnWithOilDrum,
  kCT_FinishWithZarnHealth,
  kCT_KillZarnsInATurn,
  kCT_DrownZarns,
  kCT_FinishLevelWithAllVehicles,
  kCT_GetGoldOnAllTrainingLevels,
  kCT_KillTotalNumZarns,
  kCT_CraftSelectedWeapons,
  kCT_GetRank,
  kCT_CompleteNumMissions,
  kCT_PlayGameType,
  kCT_WinWithAllZarnsInBuilding,
  kCT_CompleteObjective,
  kCT_CompleteNumSubgoals,
  kCT_UnlockAllCustomisations,
  kCT_FullyCustomiseZarns,
  kCT_DontEnterVehicle,
  kCT_UseWeapon,
  kCT_EnterAllVehiclesOfType,
  kCT_Invalid = 48
};

class Criterion {
 public:
  static constexpr uint32_t kNumTypes = kCT_Invalid;
  // The tables event values index: creatures of a match, the vehicle pool,
  // the equipment table and the vehicle types; and the most names a kind
  // keeps from a list in its block.
  static constexpr uint32_t kMaxZarns = 48;
  static constexpr uint32_t kMaxVehicles = 54;
  static constexpr uint32_t kMaxEquip = 126;
  static constexpr uint32_t kNumVehicleTypes = 10;
  static constexpr uint32_t kMaxListedNames = 10;

  Criterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter);
  virtual ~Criterion();
  Criterion(const Criterion&) = delete;
  Criterion& operator=(const Criterion&) = delete;

  // Reads the kind's parameters from its block of milestone data and its
  // saved state, when the gamer's save holds one (ReadSavedState).
  virtual void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) = 0;
  // Called just before the criteria manager deletes the criterion.
  virtual void OnRemove() {}
  virtual void Update(float /*fTime*/) {}
  // Stores the criterion's state node (BuildState) in the save data.
  virtual void WriteState();
  virtual void OnEvent(uint32_t uEvent, CriterionValues values) = 0;
  // The events a kind acts on, one bit per event id (EventBit): the
  // criteria manager hands a criterion only those, and every level start
  // (where the match's teams are read), so that a burst of events a kind
  // ignores costs it nothing. A kind that acts on every event, or on ids
  // beyond the table, keeps kAllEvents.
  static constexpr uint32_t kAllEvents = 0xFFFFFFFFu;
  static constexpr uint32_t EventBit(uint32_t uEvent) { return uEvent < kNumCriterionEvents ? 1u << uEvent : 0u; }
  virtual uint32_t GetEventMask() const { return kAllEvents; }
  // The level ends of IsLevelEnd (the start is every criterion's anyway).
  static constexpr uint32_t kLevelEndEvents = (1u << kCE_LevelEnded) | (1u << kCE_LevelFailed) | (1u << kCE_LevelRestarted);
  // Whether a criterion of the mask takes the event: an id beyond the
  // table goes only to a kind that takes every event.
  static constexpr bool TakesEvent(uint32_t uMask, uint32_t uEvent) {
    return uEvent < kNumCriterionEvents ? (uMask & (1u << uEvent)) != 0 : uMask == kAllEvents;
  }
  virtual CriterionType GetType() const = 0;
  virtual bool IsImmediate() const { return false; }
  // The most scalar and text values the kind reads from one event.
  virtual uint32_t GetMaxScalarValues() const = 0;
  virtual uint32_t GetMaxStringValues() const { return 0; }
  // Current and maximum; flags by default (m_bComplete, m_bProgressMax).
  virtual void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const;
  // The completed flag; with bNewlyOnly, only a completion made by an event
  // in this run counts.
  virtual bool IsComplete(bool bNewlyOnly) const;
  virtual void RefreshProgress() {}

  // Delivers an event to the kind (OnEvent); at a level's start the
  // match's teams are read first (TeamFacts).
  void Receive(uint32_t uEvent, CriterionValues values) {
    if (uEvent == kCE_LevelStarted) ReadTeams();
    OnEvent(uEvent, values);
  }

  // Stores the flag; a change marks the state for the next save.
  void SetComplete(bool bComplete);
  bool GetComplete() const { return m_bComplete; }
  bool IsChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }
  int32_t GetMissionFilter() const { return m_iMissionFilter; }
  uint32_t GetIndex() const { return m_uIndex; }
  const QebPlatform::Gamer& GetGamer() const { return m_Gamer; }
  const XString& GetSection() const { return m_strSection; }
  const XString& GetOwner() const { return m_strOwner; }
  // "<Type><index>", e.g. "CrateCollected3".
  XString GetName() const;

  // The type of a name of the table (exact, case-sensitive); kCT_Invalid,
  // reported, when none matches.
  static CriterionType GetTypeFromName(const char* pszName);
  // The table's name of a type; null for kCT_Invalid and beyond.
  static const char* GetTypeName(int32_t iType);

 protected:
  // The common part of ReadParams: stores section and owner and gives the
  // saved node (null when the save holds none), whose "+Completed" it has
  // applied. Kinds read their own saved keys from the node it returns.
  const QebScript::Datum* ReadSavedState(const XString& strSection, const XString& strOwner);
  // The same without reading "+Completed", for a kind whose node does not
  // hold it.
  const QebScript::Datum* FindSavedState(const XString& strSection, const XString& strOwner);
  // Stores a state node (named by GetName) where the criterion's state lives.
  void StoreState(const QebScript::Datum* pNode) const;
  // Adds the kind's own saved keys to the state node; "Completed" is
  // already in it.
  virtual void BuildState(QebScript::Datum* /*pNode*/) const {}
  // Adds one saved key to a state node.
  static void AddStateNumber(QebScript::Datum* pNode, const char* pszKey, uint32_t uValue);
  static void AddStateBool(QebScript::Datum* pNode, const char* pszKey, bool bValue);
  // An event value used as an index is checked against its table; one out
  // of range is ignored, with one report per criterion.
  bool CheckIndex(uint32_t uValue, uint32_t uLimit) { return uValue < uLimit || ReportIndex(); }
  // The criterion's gamer controls the team (its sibling is the team's).
  bool IsGamersTeam(uint32_t uTeam) const {
    return m_Teams.bRead && uTeam < m_Teams.uNumTeams ? m_Teams.abGamers[uTeam] : LiveIsGamersTeam(uTeam);
  }
  // The team's controlling sibling holds a valid gamer of the criterion's
  // gamer code.
  bool IsGamerCodesTeam(uint32_t uTeam) const {
    return m_Teams.bRead && uTeam < m_Teams.uNumTeams ? m_Teams.abGamerCodes[uTeam] : LiveIsGamerCodesTeam(uTeam);
  }
  // A team of the match that no computer character plays; a team index
  // beyond the match's is ignored with the index report.
  bool IsHumanTeam(uint32_t uTeam) {
    if (m_Teams.bRead) return CheckIndex(uTeam, m_Teams.uNumTeams) && !m_Teams.abAI[uTeam];
    return LiveIsHumanTeam(uTeam);
  }
  // An alliance none of whose teams a computer character plays; false for
  // an alliance the match does not have.
  static bool IsHumanAlliance(int32_t iAlliance);
  // The gamer's own team: the first of the match whose controlling sibling
  // is the gamer's; -1 when none.
  int32_t FindLocalTeam() const;
  // "?Type" of the crafting kinds: 1 for "Dismantle" (exactly), else 0
  // (craft).
  static uint32_t ReadCraftMode(const QebScript::Datum* pDatum);
  // The level resets: started, ended, failed and restarted; the ends are
  // the last three.
  // Inline: nearly every kind asks at every event.
  static constexpr bool IsLevelEnd(uint32_t uEvent) {
    return uEvent == kCE_LevelEnded || uEvent == kCE_LevelFailed || uEvent == kCE_LevelRestarted;
  }
  static constexpr bool IsLevelReset(uint32_t uEvent) { return uEvent == kCE_LevelStarted || IsLevelEnd(uEvent); }
  // The uint32 at a position as an index below uLimit: false when it is
  // missing, and false with the index report when it is out of range.
  bool ReadIndexAt(CriterionValues values, uint32_t uAt, uint32_t uLimit, uint32_t& uOut) {
    const uint32_t* pValue = CriterionUint32At(values, uAt);
    if (pValue == nullptr || !CheckIndex(*pValue, uLimit)) return false;
    uOut = *pValue;
    return true;
  }
  // The two teams of a creature event at [uAt] and [uAt + 1] (the creature's
  // and the responsible one), both teams of the match.
  bool ReadEventTeams(CriterionValues values, uint32_t uAt, uint32_t& uTeam, uint32_t& uActing) {
    const uint32_t uTeams = NumTeams();  // 0 without a match: nothing to report
    return uTeams != 0 && ReadIndexAt(values, uAt, uTeams, uTeam) && ReadIndexAt(values, uAt + 1, uTeams, uActing);
  }
  // Teams of different alliances; both must be teams of the match.
  bool IsEnemyKill(uint32_t uTeam, uint32_t uActing) const { return TeamAlliance(uTeam) != TeamAlliance(uActing); }
  // The match's teams as the kinds ask about them: their number, which a
  // computer character plays, their alliances and which the gamer
  // controls, read at each level's start. A burst of events into hundreds
  // of criteria would otherwise ask the match the same, each read checked,
  // over and over. Before a level's start they are read from the match.
  uint32_t NumTeams() const { return m_Teams.bRead ? m_Teams.uNumTeams : LiveNumTeams(); }
  // For a team of the match (NumTeams).
  bool TeamIsAI(uint32_t uTeam) const {
    return m_Teams.bRead && uTeam < m_Teams.uNumTeams ? m_Teams.abAI[uTeam] : LiveTeamIsAI(uTeam);
  }
  int32_t TeamAlliance(uint32_t uTeam) const {
    return m_Teams.bRead && uTeam < m_Teams.uNumTeams ? m_Teams.aiAlliance[uTeam] : LiveTeamAlliance(uTeam);
  }
  // A flag key of a kind's block: true when its number is not 0; bDefault
  // when the key is missing.
  static bool ReadFlagKey(const QebScript::Datum* pDatum, const char* pszKey, bool bDefault);
  // The player's team of a match: the first team, in team order, of the
  // first alliance that no computer character plays in; 0xFFFFFFFF when
  // there is none.
  static uint32_t FindFirstHumanTeam();
  // The creatures that computer characters field, over every alliance.
  static uint32_t CountAIZarns();
  // Adds the value text of every child named pszChild (with bFoldCase, the
  // child's name lower-cased first: pszChild is lower case) to a list of kMaxListedNames names; the names beyond
  // are reported once and dropped. Gives the number of names.
  static uint32_t ReadNameList(const QebScript::Datum* pDatum, const char* pszChild, bool bFoldCase, XString* pNames);
  // The equipment ids whose names equal one of the listed names (exact
  // case; empty names skipped), found once when the list is read.
  using EquipSet = std::bitset<kMaxEquip>;
  static EquipSet ListedEquip(const XString* pNames, uint32_t uCount);
  // Every creature's "Health" from the match, by creature number (creatures
  // count over the teams in team order), for the teams of the mask (one bit
  // per team); the others' entries are left as they are.
  static void ReadZarnHealths(std::array<uint32_t, kMaxZarns>& auHealth, uint64_t uTeamMask);
  // One bit per team of the match that no computer character plays.
  uint64_t HumanTeamMask() const;
  // The missions controller; null, reported ("pRGController != NULL"), when
  // there is none.
  static RGCampaign* FetchMissions();
  // The mission record of a mission index (the low 16 bits of a mission's
  // object id: its 1-based position in the missions table); null for 0 and
  // for one beyond the table.
  static const CampaignStruct* FindMission(RGCampaign* pMissions, uint32_t uMissionIndex);
  // uValue + uAdd, held at uMax rather than wrapping round (uValue <= uMax).
  static uint32_t AddSaturated(uint32_t uValue, uint32_t uAdd, uint32_t uMax = 0xFFFFFFFFu) {
    return uAdd > uMax - uValue ? uMax : uValue + uAdd;
  }
  // Completion through an event. A criterion that is complete already (from
  // the save, or earlier in this run) is not completed anew: a later run
  // that meets it again must not pass for a new completion.
  void CompleteNow() {
    if (m_bComplete) return;
    SetComplete(true);
    m_bNewlyCompleted = true;
  }

  XString m_strSection;
  XString m_strOwner;
  QebPlatform::Gamer m_Gamer;
  uint32_t m_uIndex = 0;
  bool m_bNewlyCompleted = false;
  bool m_bProgressMax = true;
  bool m_bChanged = true;
  bool m_bComplete = false;
  int32_t m_iMissionFilter = -1;
  bool m_bRangeReported = false;

 private:
  static constexpr uint32_t kMaxTeams = 6;
  struct TeamFacts {
    bool bRead = false;
    uint32_t uNumTeams = 0;
    int32_t aiAlliance[kMaxTeams] = {};
    bool abAI[kMaxTeams] = {};
    bool abGamers[kMaxTeams] = {};
    bool abGamerCodes[kMaxTeams] = {};
  };
  void ReadTeams();
  // The index report, once per criterion; false.
  bool ReportIndex();
  // The same asked of the match and the users (before a level's start).
  bool LiveIsGamersTeam(uint32_t uTeam) const;
  bool LiveIsGamerCodesTeam(uint32_t uTeam) const;
  bool LiveIsHumanTeam(uint32_t uTeam);
  static uint32_t LiveNumTeams();
  static bool LiveTeamIsAI(uint32_t uTeam);
  static int32_t LiveTeamAlliance(uint32_t uTeam);
  TeamFacts m_Teams;
};
