// What the melee and hit-scan gadgets share when they look through the
// physics manager's entities: the owner test, an entity's collision
// rectangle in world coordinates, and the owner's physics manager.
#pragma once

#include <cstdint>

#include "game/world/CollisionMask.h"

class PhysicsEntity;
class PhysicsMan;

namespace GadgetEntityScan {

// The main game's physics manager (a simulation's own comes with the AI's
// simulations).
PhysicsMan* GetPhysicsMan(int32_t iSimulationID);
// Whether the entity is the owner's own creature (by its creature index,
// -1 excludes nothing). Vehicles have no entity class of their own in this
// build, so the vehicle index excludes nothing yet.
bool IsOwnEntity(PhysicsEntity* pEntity, int32_t iZarnIndex, int32_t iVehicleIndex, bool bAnyCreatureType);
// The entity's collision-mask rectangle at its position (world, y up); an
// entity without a mask answers false.
bool GetWorldRect(PhysicsEntity* pEntity, CollisionRect& rOut);
inline bool Overlaps(const CollisionRect& a, const CollisionRect& b) {
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}
inline bool Contains(const CollisionRect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

}  // namespace GadgetEntityScan
