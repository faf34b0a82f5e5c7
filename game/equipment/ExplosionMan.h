// The explosion manager.
//
// Anyone that explodes fills an ExplosionDesc and hands it to AddExplosion.
// The manager keeps up to kExplosionListSize recent explosions; each gets a
// camera activity while it lasts (one second), its shake, effect and sound
// at once, and is applied to the physics entities in range on the third
// logic update after it was added (through the physics manager's hook,
// which start-up routes to the main PhysicsMan). Its land damage leaves as
// an ordered LandDamageEvent through the network game, which inserts it
// back here (AddLandDamageEvent) in the order every machine agrees on; each
// update drains that queue into the world's destruction manager.
//
// An explosion of an AI shot simulation skips all of that and goes straight
// to that simulation's physics (the simulation hook).
//
// The explosion list is logical data (snapshots, checksums); the land queue
// is empty at the end of every update and is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/equipment/ExplosionDesc.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xapp/XEntityClass.h"

// One cut of the landscape, as it travels between machines.
struct LandDamageEvent {
  uint16_t m_Order;  // 15 bits; 0 offline
  int16_t m_X;       // world epicentre, truncated
  int16_t m_Y;
  uint16_t m_Radius;
  uint16_t m_Strength;  // [0, 1] x 65535
  uint8_t m_OverrideIndestructible;
  uint8_t m_Pad;
};
static_assert(sizeof(LandDamageEvent) == 12);

struct ExplosionEntry {
  int32_t m_Activity;    // -1 none
  float m_ExpiryTime;    // 0 never
  int32_t m_ApplyDelay;  // ticks before the explosion reaches entities
  ExplosionDesc m_Desc;
  uint8_t m_Applied;
  uint8_t m_Pad[3];
};
static_assert(sizeof(ExplosionEntry) == 236);
static_assert(offsetof(ExplosionEntry, m_Desc) == 12);

class ExplosionMan : public BaseManager, public Trackable {
  QEB_DECLARE_CLASS_RECORD(ExplosionMan, XEntityClass)

 public:
  static constexpr uint32_t kExplosionListSize = 99;
  // Kept for callers of the earlier queue: the list's capacity.
  static constexpr uint32_t kMaxQueued = kExplosionListSize;
  static constexpr int32_t kApplyDelay = 2;
  static constexpr float kLifetime = 1.0f;
  // The effect mode (layer) of an explosion's particle effect.
  static constexpr int32_t kEffectMode = 3;

  struct ExplosionData {
    ExplosionEntry m_List[kExplosionListSize];
    uint32_t m_Count;
    uint32_t m_Reserved0;
    uint32_t m_Serial;
    uint32_t m_Reserved1;
  };
  static_assert(sizeof(ExplosionData) == 99 * 236 + 16);
  static constexpr uint32_t kOwnDataSize = sizeof(ExplosionData);

  // The physics manager's hook: applies one explosion to the main world
  // and answers the damage it added to creatures.
  using ApplyHook = int32_t (*)(const ExplosionDesc& desc);
  static void SetApplyHook(ApplyHook pfnApply);
  // An AI simulation's physics: applies the explosion to simulation
  // iSimID's entities; false when no such simulation runs.
  using SimulationHook = bool (*)(int32_t iSimID, const ExplosionDesc& desc);
  static void SetSimulationHook(SimulationHook pfnApply);
  static SimulationHook GetSimulationHook() { return c_pfnSimulation; }
  // Told the world position of every land cut of the real world (the AI's
  // influence map turns them into heat); null: none.
  using HeatHook = void (*)(float fX, float fY);
  static void SetHeatHook(HeatHook pfnHeat) { c_pfnHeat = pfnHeat; }
  // Start-up: land events of the network game come back to this manager.
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  ExplosionMan();
  ~ExplosionMan() override;
  static ExplosionMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Every write to the explosion list is one of this class's functions, and
  // each marks it: the per-tick checksums keep the list's hash while no
  // explosion is queued.
  bool MarksLogicalWrites() const override { return true; }
  float GraphicalUpdate(float fFrameTime) override;
  // Logs the round's explosions and their particle effects.
  void OnRemoved() override;

  // Queues and starts the explosion. Reports (and goes on with) a record
  // without source or range. Always true; kept as bool for older callers.
  bool AddExplosion(const ExplosionDesc& desc);
  // Real explosions started this round (each AddExplosion outside a
  // simulation counts one).
  uint32_t GetStartedCount() const { return m_uStarted; }
  // The explosion started last came from a payload of that team and
  // equipment (bChained: one that another payload let loose, such as a
  // cluster's fragment): when it reaches the creatures, the log says so with
  // the damage it did ("ExplosionMan: team 1's launcher payload (Grenade)
  // landed and exploded: 35 damage to creatures"; the kind is the equipment's
  // gadget kind, or "chained"). For the log only: nothing of the match
  // reads it.
  void NoteLastExplosionSource(int32_t iTeam, int32_t iEquip, bool bChained);
  // Cuts land without an explosion (drills, torches).
  void DamageLand(const ExplosionDesc& desc, bool bOverrideIndestructible);
  // The pads rumble with the explosion's strengths, felt from its
  // epicentre (nothing without the pad manager).
  static void RumbleForExplosion(const ExplosionDesc& desc);
  void RemoveExplosion(uint32_t uIndex);
  // A new handle for an explosion of the real world: (the manager's
  // trackable handle, the next serial).
  ExplosionHandle NewExplosionHandle();
  // Inserted after every event of lower or equal order.
  void AddLandDamageEvent(const LandDamageEvent& event);

  // The cut-out strength of the explosion's land damage, in [0, 1].
  float GetCutOutStrength(const ExplosionDesc& desc) const;

  uint32_t GetCount() const { return m_Ld.m_Count; }
  uint32_t GetQueuedCount() const { return m_Ld.m_Count; }
  const ExplosionEntry& GetEntry(uint32_t uIndex) const { return m_Ld.m_List[uIndex]; }
  const std::vector<LandDamageEvent>& GetLandDamageQueue() const { return m_LandQueue; }
  bool IsAllLandIndestructible() const { return m_bAllIndestructible; }
  static bool UseLegacyExplosionYOffsetMode() { return c_bLegacyYOffsetMode; }

  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;

  TASK_DECLARE_LOGICAL_DATA()

  // A restored block is used only when this holds: count, flags, delays.
  static bool IsValidBlock(const uint8_t* pBlock);

 private:
  static void ResetEntry(ExplosionEntry& entry);
  void MakeLandDamage(const ExplosionDesc& desc, bool bOverrideIndestructible);
  void StartParticleEffect(const ExplosionDesc& desc, const XVector2f& world);

  // Which fired payload an entry of the list came from, beside the list
  // (presentation only, outside the snapshot). An entry is matched by its
  // cause and epicentre too, so that a restored list is not misnamed.
  struct ShotSource {
    bool bSet = false;
    int32_t iTeam = -1;
    int32_t iEquip = -1;
    bool bChained = false;
    int32_t iCause = -1;
    float fX = 0.0f;
    float fY = 0.0f;
    bool Matches(const ExplosionDesc& desc) const;
  };
  static void LogShot(const ShotSource& source, int32_t iDamage);

  ExplosionData m_Ld;
  ShotSource m_ShotSources[kExplosionListSize];
  float m_SoilCutOutDamage = 0.0f;
  bool m_bAllIndestructible = false;
  std::vector<LandDamageEvent> m_LandQueue;
  // The round's tallies (presentation only, outside the snapshot).
  uint32_t m_uStarted = 0;
  uint32_t m_uEffectsQueued = 0;
  uint32_t m_uEffectsFound = 0;
  static inline bool c_bLegacyYOffsetMode = false;
  static inline ExplosionMan* c_pTheInstance = nullptr;
  static inline ApplyHook c_pfnApply = nullptr;
  static inline SimulationHook c_pfnSimulation = nullptr;
  static inline HeatHook c_pfnHeat = nullptr;
};
