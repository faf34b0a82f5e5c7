// What a physics entity does when the step reports a contact and when it
// meets the sea.
#include <cmath>

#include "game/effects/WaterMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

namespace physics_entity_responses {

// Compared with speeds, but in Transfer with a momentum difference, so there the limit is in mass
// times speed.
constexpr float kStopSpeed = 0.4f;

// Halves a transfer of 0.4 or more; smaller ones pass whole.
float Transfer(float c) { return std::fabs(c) >= kStopSpeed ? c * 0.5f : c; }

}  // namespace physics_entity_responses

void PhysicsEntity::StopIfSlow(Vec2& v) {
  if (std::fabs(v.x) + std::fabs(v.y) < physics_entity_responses::kStopSpeed) v = {0.0f, 0.0f};
}

// The entity struck decides first; a null one, one of another simulation or one that refuses
// leaves the mover to bounce at once.
bool PhysicsEntity::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  if (pOther != nullptr && pOther->GetSimulationID() == GetSimulationID() &&
      pOther->CollideWithEntity(this, iDirection, false))
    return true;
  Bounce(pOther, iDirection);
  return true;
}

bool PhysicsEntity::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  if (pMover == nullptr) return false;
  // An accepted collision or a push skips the drag and the speed test below and is queued straight
  // away.
  if (!AcceptsCollisionFrom(pMover, nullptr, 1) && !bPush) {
    Vec2& mv = pMover->m_PhysLd.m_Velocity;
    const Vec2& prev = m_PhysLd.m_PrevVelocity;
    const bool bVertical = iDirection == 1 || iDirection == 3;
    float& fAcross = bVertical ? mv.x : mv.y;
    // The struck entity's drag slows the mover along the surface now, before the queued contact is
    // resolved.
    fAcross *= m_PhysLd.land_drag;
    if (std::fabs(fAcross) < physics_entity_responses::kStopSpeed) fAcross = 0.0f;
    const float fMine = bVertical ? prev.y : prev.x;
    const float fTheirs = bVertical ? mv.y : mv.x;
    // With unit masses, 3 struck by 2 returns true with nothing queued, so Collide does not bounce
    // either; -3 struck by 2 differs in sign and is queued.
    const float a = m_PhysLd.m_Mass * fMine, b = pMover->m_PhysLd.m_Mass * fTheirs;
    // The hit entity moves away at least as fast: nothing to transfer.
    if ((a > 0.0f) == (b > 0.0f) && (a < 0.0f) == (b < 0.0f) && std::fabs(fMine) >= std::fabs(fTheirs)) return true;
  }
  pMover->AddPendingCollision(this, iDirection);
  return true;
}

void PhysicsEntity::ProcessPendingCollisions() {
  Data& d = m_PhysLd;
  // A count beyond the array is taken as 0, so the loop cannot read past its end.
  const uint32_t uCount = d.m_PendingCollisionCount <= kMaxPendingCollisions ? d.m_PendingCollisionCount : 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const PendingCollision pc = d.m_PendingCollisions[i];
    PhysicsEntity* pOther = (m_pPhysicsMan != nullptr && pc.m_CollisionID >= 0)
                                ? m_pPhysicsMan->GetEntity(static_cast<uint32_t>(pc.m_CollisionID))
                                : nullptr;
    if (pOther != nullptr && pOther->GetSimulationID() == GetSimulationID() &&
        pOther->TransferMomentum(this, pc.m_Direction))
      continue;
    // Also reached with a null pOther, when the id is negative or finds no entity.
    Bounce(pOther, pc.m_Direction);
  }
  // Zeroed only after the loop, whose length was fixed at its start, so a contact queued here
  // meanwhile is dropped too.
  d.m_PendingCollisionCount = 0;
}

// Moves half the difference of momenta along the contact axis. Mover of mass 2 at 3, this of mass
// 1 at rest: 6 halves to 3, giving speeds 1.5 and 3, total still 6. Both masses must be non-zero.
bool PhysicsEntity::TransferMomentum(PhysicsEntity* pMover, int32_t iDirection) {
  if (pMover == nullptr) return false;
  Vec2& mv = pMover->m_PhysLd.m_Velocity;
  Vec2& v = m_PhysLd.m_Velocity;
  const float mm = pMover->m_PhysLd.m_Mass, m = m_PhysLd.m_Mass;
  float c = 0.0f, dx = 0.0f;
  if (iDirection == 1 || iDirection == 3) {
    c = physics_entity_responses::Transfer(mm * mv.y - m * v.y);
  } else if (iDirection == 2 || iDirection == 4) {
    dx = physics_entity_responses::Transfer(mm * mv.x - m * v.x);
  } else {
    QebAssertFailed("PhysicsEntity", __LINE__, "0");
  }
  v.x += dx / m;
  v.y += c / m;
  mv.x -= dx / mm;
  mv.y -= c / mm;
  StopIfSlow(mv);
  StopIfSlow(v);
  return true;
}

void PhysicsEntity::Bounce(PhysicsEntity*, int32_t iDirection) {
  Data& d = m_PhysLd;
  // Written as a negated comparison so that a NaN drag is reported too.
  if (!(d.land_drag <= 1.0f)) QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.land_drag <= 1.0f");
  Vec2& v = d.m_Velocity;
  if (iDirection == 1 || iDirection == 3) {
    v.x *= d.land_drag;
    // With a bounce of 0.4, a fall at 0.9 becomes -0.36, which StopIfSlow ends if there is no
    // sideways speed.
    v.y = -(d.m_BounceY * v.y);
  } else if (iDirection == 2 || iDirection == 4) {
    bool bStepped = false;
    if (GetClimbsSteps()) {
      const float fDir = v.x >= 0.0f ? 1.0f : -1.0f;
      // Legacy y points down, so the step up is tried before the step down; a successful try has
      // already moved the entity.
      bStepped = MoveIfFreeXY(d.m_Position.x + fDir, d.m_Position.y - 1.0f) ||
                 MoveIfFreeXY(d.m_Position.x + fDir, d.m_Position.y + 1.0f);
      // A step keeps the direction and v.y: with drag 0.8, a speed of 4 becomes 3.
      if (bStepped) v.x *= d.land_drag * 0.9375f;
    }
    if (!bStepped) {
      if (GetNinjaRopeRebound() && GetParachuteRebound())
        QebAssertFailed("PhysicsEntity", __LINE__,
                        "(GetNinjaRopeRebound() && GetParachuteRebound()) == false: WARNING: These should not be "
                        "enabled simultaniously!");
      if (!GetNinjaRopeRebound() || m_bRopeReboundFix) {
        if (!GetParachuteRebound()) {
          v.x = -(d.m_BounceX * v.x);
          v.y *= d.m_UseVerticalBounceFriction != 0 ? d.m_VerticalBounceFriction : d.land_drag;
        } else {
          // Full reversal without loss; v.y is left alone.
          v.x = -v.x;
        }
      } else {
        // The sign is kept here: the speed is scaled but not turned back.
        v.x *= d.m_BounceX;
      }
    }
  } else {
    QebAssertFailed("PhysicsEntity", __LINE__, "0");
  }
  StopIfSlow(v);
}

// No StopIfSlow here, so even a very slow swing keeps its reversed speed.
void PhysicsEntity::Rebound(PhysicsEntity* /*pOther*/) {
  m_PhysLd.m_Velocity.x = -m_PhysLd.m_Velocity.x * m_RopeBounce;
  m_PhysLd.m_Velocity.y = -m_PhysLd.m_Velocity.y * m_RopeBounce;
}

void PhysicsEntity::SetInSea(bool bInSea) {
  if (bInSea && IsAmphibious())
    QebAssertFailed("PhysicsEntity", __LINE__, "(!inSea || !IsAmphibious()): SetInSea (drowning) an amphibious entity!");
  if (bInSea)
    SetFlag(kFlag_InSea, true);
  else
    m_PhysLd.m_Flags = static_cast<uint16_t>(m_PhysLd.m_Flags & ~(kFlag_InSea | kFlag_SinkSoundPending));
}

void PhysicsEntity::OnEnteredSea() {
  // Simulation copies leave here, so they neither splash nor mark a sink effect.
  if (IsInSimulation() || !CanSink()) return;
  WaterMan* pWater = WaterMan::GetInstance();
  if (pWater != nullptr) {
    const CollisionVec2 pos = GetPosition();
    const CollisionVec2 vel = GetWorldVelocity();
    const CollisionMask* pMask = GetCollisionMask();
    pWater->SplashAt(pos.x, pos.y, vel.x, vel.y, pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f);
  }
  // Set even when there is no water manager to show the splash.
  m_PhysLd.m_SinkEffectPending = 1;
}

// Unlike entering the sea, a skim does not ask CanSink and changes nothing in the entity.
void PhysicsEntity::OnSkimmed() {
  if (IsInSimulation()) return;
  WaterMan* pWater = WaterMan::GetInstance();
  if (pWater == nullptr) return;
  const CollisionVec2 pos = GetPosition();
  const CollisionVec2 vel = GetWorldVelocity();
  pWater->AddWaterBounce(pos.x, pos.y, vel.x, vel.y);
}
