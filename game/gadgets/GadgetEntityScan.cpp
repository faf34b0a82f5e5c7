/*
 * Answers questions about world entities for the melee and hit-scan gadgets without linking to the
 * modules that own the answers. Two static tables of function pointers carry those answers, one
 * about vehicles and crates, the other about AI simulations. A lookup checks its index and its
 * pointer first and falls back to null, false or -1. Simulation id -1 goes to the main game's
 * managers directly, while crate collection and static-gun emptying stop at any other id. The
 * rectangle readers turn a collision mask and a position into world bounds.
 */
#include "game/gadgets/GadgetEntityScan.h"

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"

namespace GadgetEntityScan {

namespace {
// Both tables start with null pointers and are copied whole by their setters, so installing a
// default-constructed table withdraws all its answers at once.
EntityHooks s_GadgetEntityScanHooks;
SimulationHooks s_GadgetSimulationHooks;
}  // namespace

PhysicsMan* GetPhysicsMan(int32_t iSimulationID) {
  if (iSimulationID == -1) return PhysicsMan::GetMainInstance();
  return s_GadgetSimulationHooks.pfnPhysicsMan != nullptr ? s_GadgetSimulationHooks.pfnPhysicsMan(iSimulationID)
                                                          : nullptr;
}

void RecordSimulationHit(PhysicsEntity* pEntity, const ExplosionDesc& hit) {
  if (pEntity == nullptr || hit.m_SimulationID == ExplosionDesc::kInvalidSimID ||
      s_GadgetSimulationHooks.pfnRecordHit == nullptr)
    return;
  s_GadgetSimulationHooks.pfnRecordHit(pEntity, hit);
}

void SetEntityHooks(const EntityHooks& hooks) { s_GadgetEntityScanHooks = hooks; }
const EntityHooks& GetEntityHooks() { return s_GadgetEntityScanHooks; }
void SetSimulationHooks(const SimulationHooks& hooks) { s_GadgetSimulationHooks = hooks; }
const SimulationHooks& GetSimulationHooks() { return s_GadgetSimulationHooks; }

// The main game's creature comes straight from ZarnMan, a simulation's only through the hook,
// which takes the simulation id before the index. A simulation without the hook gets null, not the
// real creature.
DestructibleEntity* FindZarn(int32_t iZarnIndex, int32_t iSimulationID) {
  if (iZarnIndex < 0) return nullptr;
  if (iSimulationID != -1)
    return s_GadgetSimulationHooks.pfnZarn != nullptr ? s_GadgetSimulationHooks.pfnZarn(iSimulationID, iZarnIndex)
                                                      : nullptr;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetZarnEntity(iZarnIndex) : nullptr;
}

DestructibleEntity* FindVehicle(int32_t iVehicleIndex, int32_t iSimulationID) {
  if (iVehicleIndex < 0 || s_GadgetEntityScanHooks.pfnVehicle == nullptr) return nullptr;
  return s_GadgetEntityScanHooks.pfnVehicle(iVehicleIndex, iSimulationID);
}

bool IsMeleeCandidate(int32_t t) {
  return t == TaskType_Zarn || t == TaskType_ZarnMoving || t == TaskType_Mine || t == TaskType_Crate ||
         t == TaskType_SentryGun || t == TaskType_Electromagnet || t == TaskType_OilDrum || t == TaskType_Vehicle ||
         t == TaskType_StaticGun;
}

bool IsCreatureType(int32_t t) {
  return t == TaskType_Zarn || t == TaskType_ZarnMoving || t == TaskType_ZarnJumping || t == TaskType_ZarnRoping;
}

void OfferCrate(PhysicsEntity* pCrate, int32_t iZarnIndex, int32_t iSimulationID) {
  if (iSimulationID != -1 || iZarnIndex < 0 || s_GadgetEntityScanHooks.pfnCollectCrate == nullptr) return;
  s_GadgetEntityScanHooks.pfnCollectCrate(pCrate, iZarnIndex);
}

bool EmptyStaticGun(PhysicsEntity* pPart, int32_t iSimulationID) {
  if (iSimulationID != -1 || s_GadgetEntityScanHooks.pfnEmptyStaticGun == nullptr) return false;
  return s_GadgetEntityScanHooks.pfnEmptyStaticGun(pPart);
}

int32_t VehicleOccupant(int32_t iVehicleIndex) {
  if (iVehicleIndex < 0 || s_GadgetEntityScanHooks.pfnVehicleOccupant == nullptr) return -1;
  return s_GadgetEntityScanHooks.pfnVehicleOccupant(iVehicleIndex);
}

void SetVehicleFireFlag(int32_t iVehicleIndex, int32_t iSimulationID) {
  if (iVehicleIndex < 0 || s_GadgetEntityScanHooks.pfnSetVehicleFireFlag == nullptr) return;
  s_GadgetEntityScanHooks.pfnSetVehicleFireFlag(iVehicleIndex, iSimulationID);
}

bool IsOwnEntity(PhysicsEntity* pEntity, int32_t iZarnIndex, int32_t iVehicleIndex, bool bAnyCreatureType) {
  const int32_t t = pEntity->getTaskType();
  // Vehicle parts are matched before the creature test, so a caller with iZarnIndex -1 still
  // excludes its own vehicle. With iVehicleIndex 2, a static gun part of vehicle 2 answers true;
  // one of vehicle 3 goes on to the creature test, which its type fails.
  if (iVehicleIndex != -1 && (t == TaskType_Vehicle || t == TaskType_StaticGun) &&
      s_GadgetEntityScanHooks.pfnVehicleOfPart != nullptr &&
      s_GadgetEntityScanHooks.pfnVehicleOfPart(pEntity) == iVehicleIndex)
    return true;
  if (iZarnIndex == -1) return false;
  const bool bCreatureType = t == TaskType_Zarn || t == TaskType_ZarnMoving || t == TaskType_ZarnJumping ||
                             t == TaskType_ZarnRoping || t == TaskType_ZarnInVehicle || t == TaskType_ZarnBatting ||
                             (bAnyCreatureType && t == TaskType_ZarnKamikazing);
  // The class test has to come before the cast: the task type alone does not prove that the object
  // is a Zarn.
  if (!bCreatureType || !pEntity->GetClass()->IsKindOf(&Zarn::c_class)) return false;
  return static_cast<Zarn*>(pEntity)->GetZarnIndex() == iZarnIndex;
}

bool WorldRectScan::Get(PhysicsEntity* pEntity, CollisionRect& rOut) {
  const int32_t iMaskId = pEntity->GetMaskId();
  if (iMaskId != m_iMaskId) {
    const CollisionMask* pMask = pEntity->GetCollisionMask();
    // The id is stored even when the mask is null, so the next entities with that id answer false
    // without another read. The old width and height then stay, which is what GetMaskWidth
    // promises.
    m_iMaskId = iMaskId;
    m_bHasMask = pMask != nullptr;
    if (pMask != nullptr) {
      m_fWidth = static_cast<float>(pMask->GetWidth());
      m_fHeight = static_cast<float>(pMask->GetHeight());
      m_Offset = pMask->GetOffsetToCentre();
    }
  }
  if (!m_bHasMask) return false;
  const CollisionVec2 p = pEntity->GetLegacyPosition();
  rOut = CollisionMask::GetWorldBounds(m_fWidth, m_fHeight, m_Offset, p.x, p.y);
  return true;
}

bool GetWorldRect(PhysicsEntity* pEntity, CollisionRect& rOut) {
  const CollisionMask* pMask = pEntity->GetCollisionMask();
  if (pMask == nullptr) return false;
  const CollisionVec2 p = pEntity->GetLegacyPosition();
  rOut = CollisionMask::GetMaskWorldBounds(*pMask, p.x, p.y);
  return true;
}

}  // namespace GadgetEntityScan
