// The creature manager: the creatures of the round with their health,
// pending damage and death sequences.
//
// Damage is never applied at once: AddPendingDamage collects it (and tells
// the turn statistics), and the turn logic calls ApplyPendingDamage when it
// chooses. A creature whose health reaches 0 stays in play until its death
// is played (StartZarnDeath), which holds an activity for kDeathTicks logic
// ticks; then it is out of play.
//
// This build has no creature entities, animation or physics yet: creatures
// are records, they do not move, and the per-creature operations that need
// an entity (begin turn, retreat, quiescence) have nothing to forward to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebPtr.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class Zarn;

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
  struct ZarnData {
    int32_t m_Count;
    uint32_t m_DeathCount;
    ZarnRecord m_Zarns[kMaxZarns];
  };
  static_assert(sizeof(ZarnData) == 8 + 48 * 28);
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

  int32_t GetNumZarns() const { return m_Ld.m_Count; }
  // The creature of a team's unit, or -1.
  int32_t FindZarn(int32_t iTeam, int32_t iUnit) const;
  const ZarnRecord* GetZarn(int32_t iIndex) const;
  bool IsInPlay(int32_t iIndex) const;
  // The creature's entity, or null (no physics manager: records only).
  Zarn* GetZarnEntity(int32_t iIndex) const;
  // Start position (legacy, y down) until the placer chooses: creatures
  // spread evenly across the world, each on the first land below the top
  // (at the top when there is none).
  static void FindStartPosition(Zarn& rZarn, int32_t iIndex, int32_t iCount, float& x, float& y);

  // Damage: collected, then applied when the turn logic chooses.
  void AddPendingDamage(int32_t iIndex, int32_t iDamage);
  void ApplyPendingDamage();
  int32_t FindDyingZarn() const;
  void StartZarnDeath(int32_t iIndex);
  bool IsAnyZarnBusy() const;
  bool IsAnyZarnDying(bool bIgnoreDrowning) const;
  uint32_t GetDeathCount() const { return m_Ld.m_DeathCount; }

  // Per-team counts (out-of-play creatures excluded).
  int32_t CountInPlay(int32_t iTeam) const;
  int32_t CountActive(int32_t iTeam) const;

  // The current creature: BeginZarnTurn makes the creature the one that
  // plays the turn (no other is current); EndCurrentZarnTurn ends its turn.
  void BeginZarnTurn(int32_t iIndex);
  void EndCurrentZarnTurn();
  // The creature playing the current turn, or -1 (AI simulations' phantom
  // copies join with the AI simulations: another id answers -1).
  int32_t GetCurrentZarn(int32_t iSimID = -1) const;
  // Adds the creature's input link (link = its index, under kInputKey) to
  // the logical input tree's creature node, or takes it out. The creature
  // whose turn begins takes the input; the turn logic takes it away when
  // the turn ends. (What a creature does with its input joins with the
  // creature entities: the link answers that it did not use it.)
  void SetInputEnabled(int32_t iIndex, bool bEnabled);
  bool IsInputEnabled(int32_t iIndex) const;
  // The input events that reached the creature's link since the manager was
  // made (not logical data).
  uint32_t GetInputCount(int32_t iIndex) const;
  static constexpr const char* kInputKey = "ZarnMan";
  bool IsCurrent(int32_t iIndex) const { return IsInPlay(iIndex) && m_Ld.m_Zarns[iIndex].m_Current != 0; }

  // Operations on the creatures' entities (posing, movement, rope, vehicle
  // use), which join with the creature entities: a creature record has no
  // movement to stop, no pose to prepare and no graphics to release, and is
  // never in a vehicle (vehicle state 0).
  void PrepareAll() {}
  void BeginRetreat() {}
  void BeginQuiescence() {}
  void StopCurrentZarn() {}
  void ReleaseGraphics() {}
  uint32_t GetCurrentVehicleState() const { return 0; }

  TASK_DECLARE_LOGICAL_DATA()

 private:
  static void DeathJob(void* pContext, uint32_t uIndex);
  static bool OnZarnInput(const LogicalGuiInput::Event& rEvent, void* pData);
  bool IndexOk(int32_t iIndex) const;
  void ReportTeamHealth(int32_t iTeam) const;

  void CreateEntities();
  // Takes the entities' pending damage into the records.
  void SyncFromEntities();

  ZarnData m_Ld;
  QebPtr<Zarn> m_apEntities[kMaxZarns];
  // Each creature's input link carries its counter as its data.
  uint32_t m_aInputCounts[kMaxZarns] = {};
  static inline ZarnMan* c_pTheInstance = nullptr;
};
