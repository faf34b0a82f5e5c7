// The creature manager: the creatures of the round with their health,
// pending damage and death sequences, the current creature, the kills of the
// current turn and the creature tracker (its child).
//
// Damage is never applied at once: AddPendingDamage collects it (and tells
// the turn statistics), and the turn logic calls ApplyAllPendingDamage when
// it chooses. A creature whose health reaches 0 stays in play until its death
// is played (ScheduleZarnDeath), which holds an activity for kDeathTicks
// logic ticks; then it is out of play.
//
// A match of more than 48 creatures is refused whole: no creature is made.
//
// With the round's physics manager each record has its creature entity,
// which the turn's moments (turn start and end, retreat, quiescence) reach;
// without one the creatures stay records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebPtr.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class Zarn;
class ZarnTracker;

class ZarnMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ZarnMan, XEntityClass)

 public:
  static constexpr int32_t kMaxZarns = 48;
  static constexpr int32_t kDeathTicks = 30;
  static constexpr int32_t kDefaultHealth = 100;

  enum ZarnState : uint8_t { kState_Alive = 0, kState_Dying = 1, kState_Dead = 2 };

  struct ZarnRecord {
    int32_t m_Team;
    int32_t m_Unit;
    int32_t m_Health;
    int32_t m_PendingDamage;
    int32_t m_DeathTicks;
    int32_t m_Activity;  // activity handle while the death plays, or -1
    uint8_t m_State;
    uint8_t m_Current;  // 1 while it plays the current turn
    uint8_t m_Pad[2];
  };
  static_assert(sizeof(ZarnRecord) == 28);
  // The first three fields are the manager's own; the death count and the
  // records serve the rounds without creature entities.
  struct ZarnData {
    uint32_t m_Count;
    int32_t m_CurrentIndex;  // -1 none
    uint32_t m_KillsThisTurn;
    uint32_t m_DeathCount;
    ZarnRecord m_Zarns[kMaxZarns];
  };
  static_assert(sizeof(ZarnData) == 16 + 48 * 28);
  static_assert(offsetof(ZarnData, m_CurrentIndex) == 4 && offsetof(ZarnData, m_KillsThisTurn) == 8);
  static constexpr uint32_t kOwnDataSize = sizeof(ZarnData);

  ZarnMan();
  ~ZarnMan() override;
  static ZarnMan* GetInstance() { return c_pTheInstance; }

  // Builds the creatures from the MatchSpec's teams.
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // The input links are not logical data: after a restore only the current
  // creature may keep its link.
  void PostRestoreSnapshot() override;

  int32_t GetNumZarns() const { return static_cast<int32_t>(m_Ld.m_Count); }
  // Whether the MatchSpec was refused (too many creatures).
  bool WasRefused() const { return m_bRefused; }
  ZarnTracker* GetTracker() const { return m_pTracker.Get(); }
  // The creature of a team's unit, or -1.
  int32_t FindZarn(int32_t iTeam, int32_t iUnit) const;
  const ZarnRecord* GetZarn(int32_t iIndex) const;
  bool IsInPlay(int32_t iIndex) const;
  // The creature sinks (drowning, or about to start drowning at its next
  // update): its record stays alive until the drowning damage is applied.
  bool IsSinking(int32_t iIndex) const;
  // The creature's entity, or null (no physics manager: records only).
  Zarn* GetZarnEntity(int32_t iIndex) const;
  // The creature an object id's index names (the creature's index + 1; 0
  // names none).
  Zarn* GetZarnEntityOfIdIndex(uint32_t uIdIndex) const {
    return uIdIndex != 0 ? GetZarnEntity(static_cast<int32_t>(uIdIndex) - 1) : nullptr;
  }
  // Start position (legacy, y down) until the placer chooses: creatures
  // spread evenly across the world, each on the first land below the top
  // (at the top when there is none).
  static void FindStartPosition(Zarn& rZarn, int32_t iIndex, int32_t iCount, float& x, float& y);

  // Every creature but the excepted one (-1: none) starts dancing (its
  // reaction pose) or goes back to pose 0.
  void SetDubstepDanceAll(bool bOn, int32_t iExcept);

  // Damage: collected, then applied when the turn logic chooses.
  void AddPendingDamage(int32_t iIndex, int32_t iDamage);
  void ApplyAllPendingDamage();
  // The first creature in play at health 0 that is neither dying, drowning
  // nor out of play, or -1; one of another alliance than the team whose turn
  // it is counts as a kill of this turn.
  int32_t FindNextDeadZarn();
  void ScheduleZarnDeath(int32_t iIndex);
  bool HasAnyPendingDamage() const;
  bool IsAnyZarnDying(bool bIgnoreDrowning) const;
  // Deaths since the manager was made (every alliance).
  uint32_t GetDeathCount() const { return m_Ld.m_DeathCount; }
  uint32_t GetKillsThisTurn() const { return m_Ld.m_KillsThisTurn; }
  // The creature of another team that last hurt the creature, or -1.
  int32_t GetLastAttacker(int32_t iIndex) const;
  // Per-team health and liveness into the round statistics; the creatures
  // of a team that is out surrender. Also run by every logic update.
  void UpdateTeamHealth();

  // Per-team counts (out-of-play creatures excluded).
  int32_t CountInPlay(int32_t iTeam) const;
  int32_t CountActive(int32_t iTeam) const;

  // The current creature: BeginZarnTurn makes the creature the one that
  // plays the turn (no other is current); EndCurrentZarnTurn ends its turn.
  void BeginZarnTurn(int32_t iIndex);
  // Makes the turn statistics' creature current (reports an index beyond
  // the creatures and changes nothing).
  void SetCurrentFromTurnStats();
  // The turn statistics' creature begins its turn (as BeginZarnTurn), every
  // creature's interest goes to none, and the first weapon that becomes
  // available to its team on this turn is announced.
  void StartTurn();
  void EndCurrentTurn();
  int32_t GetCurrentZarnIndex() const;
  // The creature playing the current turn, or -1 (AI simulations' phantom
  // copies join with the AI simulations: another id answers -1).
  int32_t GetCurrentZarn(int32_t iSimID = -1) const;
  Zarn* GetCurrentZarnEntity(int32_t iSimID = -1) const;
  // Whether this machine's viewer must not see the creature (-1: the
  // current one): in matches of type 2, 3 or 4 and network matches, a
  // creature not shown (its visible flag clear) whose team is played by an
  // active peep other than the primary local one, or by the computer.
  bool IsHiddenZarn(int32_t iIndex) const;
  // Adds the creature's input link (link = its index, under kInputKey) to
  // the logical input tree's creature node, or takes it out. The creature
  // whose turn begins takes the input; the turn logic takes it away when
  // the turn ends. A creature entity links its own handler (its input
  // block); a record without an entity only counts what reaches it.
  void SetInputEnabled(int32_t iIndex, bool bEnabled);
  bool IsInputEnabled(int32_t iIndex) const;
  // The input events that reached the creature's link since the manager was
  // made (not logical data).
  uint32_t GetInputCount(int32_t iIndex) const;
  static constexpr const char* kInputKey = "Zarn";
  // The second word of a dying creature's activity owner (the creature's own
  // activity has 0).
  static constexpr uint32_t kDeathActivityWord = 0x5A41524Eu;
  bool IsCurrent(int32_t iIndex) const { return IsInPlay(iIndex) && m_Ld.m_Zarns[iIndex].m_Current != 0; }

  // Operations on the creatures' entities (posing, movement, rope, vehicle
  // use), which join with the creature entities: a creature record has no
  // movement to stop, no pose to prepare and no graphics to release, and is
  // never in a vehicle (vehicle state 0).
  void PrepareAll() {}
  void StopCurrentZarn() {}
  uint32_t GetCurrentVehicleState() const { return 0; }
  // The turn's moments for the current creature: the retreat starts and
  // ends, and at quiescence the creature drops its turn interest.
  void BeginCurrentRetreat();
  void EndCurrentRetreat();
  void OnCurrentWaitQuiescence();
  // Every creature's interest to none; every creature's logical ranges.
  void SetAllActivityInterest();
  void RegisterAllLogicalRanges();
  // The round's end: every creature's attachment meshes come off, then every
  // creature's attachments are unloaded.
  void ReleaseAllAttachments();

  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  static void DeathJob(void* pContext, uint32_t uIndex);
  static bool OnZarnInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  bool IndexOk(int32_t iIndex) const;

  void CreateEntities();
  void CreateTracker();
  // Takes the entities' pending damage into the records.
  void SyncFromEntities();

  ZarnData m_Ld;
  QebPtr<Zarn> m_apEntities[kMaxZarns];
  QebPtr<ZarnTracker> m_pTracker;
  bool m_bRefused = false;
  // Each creature's input link carries its counter as its data.
  uint32_t m_aInputCounts[kMaxZarns] = {};
  static inline ZarnMan* c_pTheInstance = nullptr;
};
