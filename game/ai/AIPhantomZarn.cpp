/*
 * Makes a creature usable inside an AI simulation by changing what it collides with and gathering
 * crate types as bits. The collision test reads three pieces of shared state: the vehicle to pass,
 * the crate stood on, and a flag raised during the probe below the creature. A snapshot restore
 * and a new placement both clear the two ids and the bits, so these have to be set afterwards.
 */
#include "game/ai/AIPhantomZarn.h"

#include "game/tasktree/GameUnit.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/PhysicsMan.h"

static const QebClassInfo s_AIPhantomZarnInfo = {"AIPhantomZarn", 0, sizeof(AIPhantomZarn), &CLSID_AIPhantomZarn,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AIPhantomZarn::c_class(&s_AIPhantomZarnInfo, &Zarn::c_class, &QebCreateTracked<AIPhantomZarn>,
                                    kCategoryEntity, nullptr);

void AIPhantomZarn::PostRestoreSnapshot() {
  Zarn::PostRestoreSnapshot();
  // The copy stands in its simulation's lists under the live creature's id
  // without being listed itself: it never takes itself out of them.
  SetFlag(kFlag_CollisionActive, false);
  m_Events = 0;
  m_PassVehicleIndex = -1;
  m_StandingCrateID = -1;
}

// An unlisted type yields 0, so adding its event leaves the gathered bits unchanged; types 1 and 3
// together give 0x3.
uint32_t AIPhantomZarn::CrateEventBit(int32_t iCrateType) {
  switch (iCrateType) {
    case 1: return 0x2;
    case 2: return 0x4;
    case 3: return 0x1;
    case 4: return 0x800;
    case 5: return 0x4000;
    default: return 0;
  }
}

bool AIPhantomZarn::IgnoresCollisionWith(PhysicsEntity* pOther) {
  if (pOther == nullptr) return false;
  const int32_t iType = pOther->getTaskType();
  if (m_PassVehicleIndex != -1 && (iType == TaskType_Vehicle || iType == TaskType_StaticGun)) {
    // A vehicle or static gun collides through its parts.
    if (pOther->GetClass()->IsKindOf(&VehiclePart::c_class) &&
        static_cast<VehiclePart*>(pOther)->GetVehicleIndex() == m_PassVehicleIndex)
      return true;
  }
  if (iType == TaskType_Crate && IsCurrent()) {
    if (m_bSeekingCrate || (m_StandingCrateID != -1 && pOther->GetCollisionID(0) == m_StandingCrateID)) return false;
    const int32_t iAlliance = pOther->GetAlliance();
    return iAlliance == -1 || iAlliance == GetAlliance();
  }
  return false;
}

void AIPhantomZarn::RequestSpeech(int32_t iCrateType) {
  Zarn::RequestSpeech(iCrateType);
  AddCrateEvent(iCrateType);
}

void AIPhantomZarn::StandOnCrateBelow() {
  // Cleared before the early return, so without a physics manager no old crate id survives.
  m_StandingCrateID = -1;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return;
  // Every crate counts while it looks: the first entity a unit below.
  m_bSeekingCrate = true;
  const CollisionVec2 at = GetLegacyPosition();
  PhysicsEntity* pBelow = pPhysics->CheckEntityCollision(this, at.x, at.y + 1.0f, false);
  // Lowered straight after the probe; left raised, it would make every crate solid to the turn's
  // creature, even those it may collect.
  m_bSeekingCrate = false;
  if (pBelow != nullptr && pBelow->getTaskType() == TaskType_Crate) m_StandingCrateID = pBelow->GetCollisionID(0);
}

void AIPhantomZarn::OnVehicleChanged() {
  m_Events = 0;
  m_PassVehicleIndex = -1;
  m_StandingCrateID = -1;
  if (!IsInVehicle() && !IsUsingStaticGun()) ResetGroundTestTimer();
}
