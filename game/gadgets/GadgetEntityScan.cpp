#include "game/gadgets/GadgetEntityScan.h"

#include "game/creatures/Zarn.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"

namespace GadgetEntityScan {

PhysicsMan* GetPhysicsMan(int32_t iSimulationID) {
  return iSimulationID == -1 ? PhysicsMan::GetMainInstance() : nullptr;
}

bool IsOwnEntity(PhysicsEntity* pEntity, int32_t iZarnIndex, int32_t /*iVehicleIndex*/, bool bAnyCreatureType) {
  if (iZarnIndex == -1) return false;
  const int32_t t = pEntity->getTaskType();
  const bool bCreatureType = t == TaskType_Zarn || t == TaskType_ZarnMoving || t == TaskType_ZarnJumping ||
                             t == TaskType_ZarnRoping || t == TaskType_ZarnInVehicle || t == TaskType_ZarnBatting ||
                             (bAnyCreatureType && t == TaskType_ZarnKamikazing);
  if (!bCreatureType || !pEntity->GetClass()->IsKindOf(&Zarn::c_class)) return false;
  return static_cast<Zarn*>(pEntity)->GetZarnIndex() == iZarnIndex;
}

bool GetWorldRect(PhysicsEntity* pEntity, CollisionRect& rOut) {
  const CollisionMask* pMask = pEntity->GetCollisionMask();
  if (pMask == nullptr) return false;
  const CollisionVec2 p = pEntity->GetLegacyPosition();
  rOut = CollisionMask::GetMaskWorldBounds(*pMask, p.x, p.y);
  return true;
}

}  // namespace GadgetEntityScan
