// What the melee and hit-scan gadgets share when they look through the
// physics manager's entities: the owner test, an entity's collision
// rectangle in world coordinates, and the owner's physics manager.
#pragma once

#include <cstdint>

#include "game/world/CollisionMask.h"

class DestructibleEntity;
class PhysicsEntity;
class PhysicsMan;
struct ExplosionDesc;

namespace GadgetEntityScan {

// The physics manager of the world the simulation id names: the main
// game's for -1, an AI simulation's own for any other id (none while the
// AI's simulation manager is not there to answer, or when it knows no such
// simulation: a simulated gadget never reaches the real match's entities).
PhysicsMan* GetPhysicsMan(int32_t iSimulationID);
// A hit of a simulation (its record carries the simulation's id) reached
// the entity: the AI notes it; the entity itself is never changed. Nothing
// for a hit of the main game.
void RecordSimulationHit(PhysicsEntity* pEntity, const ExplosionDesc& hit);
// Whether the entity is the owner's own creature (by its creature index,
// -1 excludes nothing) or a part of the owner's vehicle (by its pool index,
// once the vehicle pool has installed its hooks).
bool IsOwnEntity(PhysicsEntity* pEntity, int32_t iZarnIndex, int32_t iVehicleIndex, bool bAnyCreatureType);
// The types a melee sweep may hit: creatures standing or moving, mines,
// crates, sentry guns, magnets, oil drums, vehicles and static guns.
bool IsMeleeCandidate(int32_t iTaskType);
// A creature type that the fanfare watches.
bool IsCreatureType(int32_t iTaskType);

// What the vehicle pool and the crates answer about their entities. The
// gadgets cannot link the vehicle pool (it holds gadgets itself), so the
// pool installs these when it starts; without them no part is anyone's
// and no crate is collected by a sweep.
struct EntityHooks {
  // The pool index of the vehicle a part belongs to, -1 for none.
  int32_t (*pfnVehicleOfPart)(PhysicsEntity* pPart) = nullptr;
  // A static gun's part loses its occupant; true when it had one.
  bool (*pfnEmptyStaticGun)(PhysicsEntity* pPart) = nullptr;
  // A crate entity is offered to the creature (main game only).
  void (*pfnCollectCrate)(PhysicsEntity* pCrate, int32_t iZarnIndex) = nullptr;
  // The creature index of the occupant of the main game's vehicle with the
  // pool index, -1 for none.
  int32_t (*pfnVehicleOccupant)(int32_t iVehicleIndex) = nullptr;
  // The vehicle with the pool index, as the simulation with the id sees it
  // (-1 the main game), notes that its weapon fired this tick.
  void (*pfnSetVehicleFireFlag)(int32_t iVehicleIndex, int32_t iSimulationID) = nullptr;
  // The vehicle with the pool index as the simulation with the id sees it
  // (-1 the main game), or null.
  DestructibleEntity* (*pfnVehicle)(int32_t iVehicleIndex, int32_t iSimulationID) = nullptr;
};
void SetEntityHooks(const EntityHooks& hooks);
const EntityHooks& GetEntityHooks();

// What the AI's simulation manager answers for gadgets stamped with one of
// its simulation ids. The gadgets cannot link the AI (its simulations hold
// gadgets), so the manager installs these while it exists and takes them
// away when it goes.
struct SimulationHooks {
  // The simulation's own physics manager, or null for an id it does not know.
  PhysicsMan* (*pfnPhysicsMan)(int32_t iSimulationID) = nullptr;
  // The creature with the index as the simulation sees it (its phantom
  // copy where it has one), or null.
  DestructibleEntity* (*pfnZarn)(int32_t iSimulationID, int32_t iZarnIndex) = nullptr;
  // The note of an entity that a gadget's hit (a melee blow) reached inside
  // the simulation; the entity itself is never changed.
  void (*pfnRecordHit)(PhysicsEntity* pEntity, const ExplosionDesc& hit) = nullptr;
};
void SetSimulationHooks(const SimulationHooks& hooks);
const SimulationHooks& GetSimulationHooks();
// The owner entities a gadget names: the creature with the index (the main
// game's for simulation id -1) and the vehicle with the pool index, or null
// (no such entity, or nobody installed the answer yet).
DestructibleEntity* FindZarn(int32_t iZarnIndex, int32_t iSimulationID);
DestructibleEntity* FindVehicle(int32_t iVehicleIndex, int32_t iSimulationID);
// A sweep met a crate: it goes to the creature, never from inside an AI
// simulation (a thinking player must not change the real match).
void OfferCrate(PhysicsEntity* pCrate, int32_t iZarnIndex, int32_t iSimulationID);
// A punch empties a static gun: never from inside an AI simulation.
bool EmptyStaticGun(PhysicsEntity* pPart, int32_t iSimulationID);
// The creature in the main game's vehicle with the pool index; -1 for none,
// or before the vehicle pool installed its hooks.
int32_t VehicleOccupant(int32_t iVehicleIndex);
// The vehicle's weapon fired: its fired-this-tick flag is raised (nothing
// before the vehicle pool installed its hooks, nothing for index -1).
void SetVehicleFireFlag(int32_t iVehicleIndex, int32_t iSimulationID);

// The entity's collision-mask rectangle at its position (world, y up); an
// entity without a mask answers false.
bool GetWorldRect(PhysicsEntity* pEntity, CollisionRect& rOut);

// GetWorldRect over the entities of one scan: a mask's size and offset are
// read once for each run of entities with the same mask (the masks do not
// change during a scan). Answers exactly what GetWorldRect answers.
class WorldRectScan {
 public:
  bool Get(PhysicsEntity* pEntity, CollisionRect& rOut);
  // The mask width of the entity last answered true.
  float GetMaskWidth() const { return m_fWidth; }

 private:
  static constexpr int32_t kNoMaskRead = -0x7FFFFFFF;
  int32_t m_iMaskId = kNoMaskRead;
  bool m_bHasMask = false;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  CollisionVec2 m_Offset{0.0f, 0.0f};
};
inline bool Overlaps(const CollisionRect& a, const CollisionRect& b) {
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}
// A world coordinate truncated to a whole unit for the land grid's tests,
// held inside a range any grid covers (a bad restore may hold any float).
inline int32_t WholeUnit(float f) {
  constexpr float kLimit = 16777216.0f;
  if (!(f > -kLimit)) return -16777216;
  if (!(f < kLimit)) return 16777216;
  return static_cast<int32_t>(f);
}
inline bool Contains(const CollisionRect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

}  // namespace GadgetEntityScan
