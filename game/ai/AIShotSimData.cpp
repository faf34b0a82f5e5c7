/*
 * Gathers the outcome of one simulated shot so that a candidate can be judged by its damage, its
 * crater and the creature it blasts away. Reset must run first, since empty slots and the -1
 * indices are what the other methods test. RecordHit then finds or opens a slot for each struck
 * entity; the affected list and the hit histories share that slot number. MarkIfDestroyed later
 * compares a slot's summed damage with health, while RecordCrater keeps the land totals
 * separately. The blasted-creature getters turn stored indices back into a live creature or its
 * phantom.
 */
#include "game/ai/AIShotSimData.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_System.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/StaticGun.h"
#include "game/world/BaseCrate.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xbase/QebAssert.h"

namespace AIShotSimDataLocal {

// Creatures, vehicles and static guns: a lost hit on them is reported.
bool IsImportant(int32_t iType) {
  return iType == TaskType_Zarn || iType == TaskType_Vehicle || iType == TaskType_StaticGun;
}

bool IsProtectedAround(float x, float y, float fSide) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return false;
  // The side is rounded up and the centre to the nearest unit, so 12.3 gives a side of 13 and x =
  // 10.5 gives 11. With no world the caller is told that nothing is protected.
  const int32_t iSide = static_cast<int32_t>(std::ceil(fSide));
  return pWorld->GetCollisionManager().IsIndestructibleInRect(static_cast<int32_t>(std::floor(x + 0.5f)),
                                                              static_cast<int32_t>(std::floor(y + 0.5f)), iSide,
                                                              iSide);
}
}  // namespace AIShotSimDataLocal

int32_t AIShotSimData::TaskTypeOf(DestructibleEntity& entity) {
  // The order decides the answer: a class that matched both StaticGun and BaseVehicle would be
  // reported as a static gun.
  const auto* pClass = entity.GetClass();
  if (pClass->IsKindOf(&StaticGun::c_class)) return TaskType_StaticGun;
  if (pClass->IsKindOf(&BaseVehicle::c_class)) return TaskType_Vehicle;
  if (pClass->IsKindOf(&PhysicsEntity::c_class)) return static_cast<PhysicsEntity&>(entity).getTaskType();
  return TaskType_Invalid;
}

void AIShotSimData::Reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  // Zero is a usable index, so "none" has to be written as -1 after the memset. Likewise the
  // closest distances start at FLT_MAX, because zero would read as a direct hit.
  m_SimID = -1;
  m_ClosestToCurrent = FLT_MAX;
  m_ClosestToFriend = FLT_MAX;
  m_BlastedIndex = -1;
  m_BlastedPhantomIndex = -1;
  for (ExplosionHitHistory& h : m_HitHistory) h.Reset();
}

int32_t AIShotSimData::MarkIfDestroyed(uint32_t uSlot) {
  if (uSlot >= kMaxAffected || m_Affected[uSlot].m_pEntity == nullptr) return TaskType_Invalid;
  Affected& a = m_Affected[uSlot];
  const int32_t iType = TaskTypeOf(*a.m_pEntity);
  switch (iType) {
    case TaskType_Zarn:
    case TaskType_ZarnMoving:
    case TaskType_SentryGun:
    case TaskType_Electromagnet:
    case TaskType_Vehicle:
    case TaskType_StaticGun:
    case TaskType_Crate:
    case TaskType_OilDrum:
      // Damage equal to health already destroys: hits of 30 and 15 on an entity with 45 health set
      // the flag. Nothing here clears it again; only Reset does.
      if (a.m_Damage >= static_cast<float>(a.m_pEntity->GetHealth())) a.m_Destroyed = true;
      break;
    default:
      break;
  }
  // The type comes back whether or not the entity was destroyed, so callers must read m_Destroyed
  // for that.
  return iType;
}

bool AIShotSimData::RecordHit(DestructibleEntity* pEntity, const ExplosionDesc& explosion, float fDamage,
                              float fPushX, float fPushY) {
  if (pEntity == nullptr) return false;
  const int32_t iType = TaskTypeOf(*pEntity);
  // An indestructible crate takes no damage: blasts only knock it about.
  if (const BaseCrate* pCrate = iType == TaskType_Crate ? dynamic_cast<const BaseCrate*>(pEntity) : nullptr;
      pCrate != nullptr && pCrate->GetCrateData().m_Indestructible != 0)
    fDamage = 0.0f;
  // The push is compared by its squared length, so anything under about 0.00003 counts as none.
  // Written as a negated "greater than", the test also rejects a NaN push that comes without
  // damage.
  if (fDamage == 0.0f && !(fPushX * fPushX + fPushY * fPushY > 1e-9f)) return false;
  uint32_t uSlot = 0;
  // Slots fill from the front without gaps, so the first empty one proves the entity has no entry
  // yet. CountAffected relies on the same packing.
  while (uSlot < kMaxAffected && m_Affected[uSlot].m_pEntity != nullptr && m_Affected[uSlot].m_pEntity != pEntity)
    ++uSlot;
  if (uSlot == kMaxAffected) {
    if (AIShotSimDataLocal::IsImportant(iType)) {
      const std::string strLine = std::string("AIShotSimData ran out of entities - LOSING recorded hit to '") +
                                  pEntity->GetClass()->GetName() + "'!";
      AIDebug::Print(strLine.c_str());
    }
    return false;
  }
  // The entity's own rules, kept per slot: a new turn forgets them, one
  // source hits again only after its timer, a limited source's damage
  // stops at its cap.
  ExplosionHitHistory& history = m_HitHistory[uSlot];
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // RegisterHit has to run before m_HitAccepted is read, as the flag is its verdict on this hit.
  // Without turn statistics the turn counts as 0.
  const float fScale =
      history.RegisterHit(explosion, pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : 0u,
                          m_ElapsedTime);
  // The slot's entity pointer is still unwritten here, so a refused first hit does not use up a
  // slot.
  if (!history.m_HitAccepted) return false;
  // A limited source deals what is left of its cap (in whole points, as the
  // entity itself counts it); any other hit keeps its scaled damage.
  ExplosionHitRecord& record = history.Lookup(explosion);
  // With a scale of 0.5, 40 damage becomes 20; if the limit leaves 12 of that, 12 goes both to the
  // source's running total and to the entity's entry.
  float fDealt = fScale * fDamage;
  if (record.m_LimitActive) {
    fDealt = history.LimitDamage(fDealt, explosion);
    record.m_DamageDealt += fDealt;
  }
  Affected& a = m_Affected[uSlot];
  a.m_Damage += fDealt;
  a.m_pEntity = pEntity;
  // The push is added in full; neither the scale nor the damage cap reduces it.
  a.m_Push[0] += fPushX;
  a.m_Push[1] += fPushY;
  if (iType == TaskType_Vehicle || iType == TaskType_StaticGun) {
    // A test that hits a vehicle counts as making no crater of its own.
    m_CraterAssessed = true;
    // Since the crater is now assessed, a later RecordCrater still adds land volume but leaves the
    // first-crater fields alone.
    m_CraterMade = false;
  }
  // An accepted hit on the creature whose turn it is ends the launch phase. The class check must
  // precede the cast to Zarn.
  if (pTurn != nullptr && pEntity->GetClass()->IsKindOf(&Zarn::c_class) &&
      static_cast<uint32_t>(static_cast<Zarn*>(pEntity)->GetZarnIndex()) == pTurn->GetCurrentZarnIndex())
    m_LaunchDone = true;
  return true;
}

float AIShotSimData::RecordCrater(const ExplosionDesc& explosion) {
  const float r = explosion.m_LandGougeRadius;
  const XVector2f at = explosion.GetWorldPosition();
  float fRadius = 0.0f;
  const bool bIndestructible = MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible();
  if (!bIndestructible && r > 0.0f && !AIShotSimDataLocal::IsProtectedAround(at.x, at.y, r)) {
    // Along the explosion's direction (the exploding entity's way in world
    // terms; straight down without one): to the first land within the
    // gouge radius, then through the land for what is left of it.
    float dx = explosion.m_DirX, dy = explosion.m_DirY;
    // A unit direction makes the probe end exactly r away and lets the returned distances be
    // compared with r. The threshold avoids dividing by a length near zero.
    const float fLength = std::sqrt(dx * dx + dy * dy);
    if (fLength > 1e-6f) {
      dx /= fLength;
      dy /= fLength;
    } else {
      dx = 0.0f;
      dy = -1.0f;
    }
    float a = LandscapeCollisionMask::GetDistanceToLand({at.x, at.y}, {at.x + dx * r, at.y + dy * r});
    if (a >= 0.0f) {
      if (a > r) a = r;
      // The second probe starts one unit past the contact so that it begins inside the land. With
      // r = 50 and land at 20, it starts at 21 and may run 30: air after 12 gives a radius of 12,
      // no air gives 30.
      const CollisionVec2 q{at.x + dx * (a + 1.0f), at.y + dy * (a + 1.0f)};
      const float fRest = r - a;
      float b = LandscapeCollisionMask::GetDistanceToAir(q, {q.x + dx * fRest, q.y + dy * fRest});
      if (b < 0.0f || b > fRest) b = fRest;
      fRadius = b;
    }
  }
  // Three quarters of the circle's area is counted, about 942 for a radius of 20. Every call adds
  // its share, not just the first.
  m_LandVolume += fRadius * 3.1415927f * fRadius * 0.75f;
  if (!m_CraterAssessed) {
    m_CraterAssessed = true;
    m_FirstCraterRadius = fRadius;
    m_CraterMade = fRadius > 0.0f;
  }
  return fRadius;
}

uint32_t AIShotSimData::CountAffected() const {
  uint32_t n = 0;
  while (n < kMaxAffected && m_Affected[n].m_pEntity != nullptr) ++n;
  return n;
}

Zarn* AIShotSimData::GetBlastedZarn() const {
  DestructibleEntity* p = m_BlastedIndex >= 0 && static_cast<uint32_t>(m_BlastedIndex) < kMaxAffected
                              ? m_Affected[m_BlastedIndex].m_pEntity
                              : nullptr;
  // An unset index arrives here as null and is reported like a slot holding something other than a
  // creature, so call this only once a blasted creature is known.
  if (p == nullptr || !p->GetClass()->IsKindOf(&Zarn::c_class)) {
    QebAssertFailed("AIShotSimData", __LINE__, "pBlastedZarn != nullptr");
    return nullptr;
  }
  Zarn* pZarn = static_cast<Zarn*>(p);
  // A hit recorded on a phantom stands for its live creature.
  if (pZarn->IsSimulationCopy()) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    return pZarns != nullptr ? pZarns->GetZarnEntity(pZarn->GetZarnIndex()) : nullptr;
  }
  return pZarn;
}

Zarn* AIShotSimData::GetBlastedSimZarn() {
  // Having no phantom is a normal state, so this returns null without a report.
  if (m_BlastedPhantomIndex == -1) return nullptr;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr) return nullptr;
  Zarn* p = pSims->GetPhantomZarn(m_SimID, m_BlastedPhantomIndex);
  if (p == nullptr) {
    // The simulation was reset since: the creature gets a phantom again.
    if (m_BlastedIndex == -1)
      QebAssertFailed("AIShotSimData", __LINE__, "m_uBlastedZarnIndex != kInvalidObjIndex");
    // The new index is stored so that the next call finds the phantom directly.
    m_BlastedPhantomIndex = pSims->AddPhantomZarn(GetBlastedZarn(), m_SimID);
    p = m_BlastedPhantomIndex != -1 ? pSims->GetPhantomZarn(m_SimID, m_BlastedPhantomIndex) : nullptr;
  }
  // This checks both paths, the phantom found at once and the one just made, so callers get a
  // simulation copy or null, not the live creature.
  if (p == nullptr || !p->IsSimulationCopy()) {
    QebAssertFailed("AIShotSimData", __LINE__,
                    "pBlastedSimZarn != nullptr && pBlastedSimZarn->IsPhantomEntity() == true");
    return nullptr;
  }
  return p;
}
