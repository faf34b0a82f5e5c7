// The physics step of one entity and the unit-step sweep (PhysicsMan).
#include <cmath>

#include "game/equipment/ElectromagnetPayload.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

namespace physics_man_step {

// Both ends count, so the test relies on the creature types forming one unbroken run in the
// TaskType enum. A type inserted between the two ends would also get the sweep's pass-through on
// the way up.
bool IsCreatureType(int32_t iType) { return iType >= TaskType_Zarn && iType <= TaskType_ZarnBatting; }

float WaterLevelLegacy() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Without turn statistics there is no sea: the water line sits far below
  // anything the step moves.
  return pStats != nullptr ? pStats->GetWaterLevel(true) : 1.0e30f;
}

float Wind() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetWind(true) : 0.0f;
}

}  // namespace physics_man_step

// Runs one step in a fixed order: rest check, sea or forces, rope, movement, then the decision to
// rest. Gravity, wind and magnets change only the velocity, which the movement then turns into a
// position, so a force added after the sweep would first move the entity in the next step. y grows
// downwards: positive gravity raises it, and an entity is under water when its y exceeds the water
// level.
void PhysicsMan::LogicUpdateEntity(PhysicsEntity* pEntity) {
  if (pEntity == nullptr) {
    QebAssertFailed("PhysicsMan", __LINE__, "me");
    return;
  }
  if (!IsInSimulation() && pEntity->IsInSimulation()) return;
  if (!pEntity->IsPhysicsEnabled() || pEntity->IsPhysicsSuspended() || !pEntity->HasCollisionMask()) return;
  PhysicsEntity::Data& d = pEntity->m_PhysLd;

  if (d.m_Landed == PhysicsEntity::kLanded) {
    // A resting entity skips whole steps until its countdown runs out: with 3 left, three steps
    // return here and the fourth runs in full, which notices ground that has gone. Any movement
    // above kEpsilon wakes it at once.
    if (!pEntity->IsMoving(kEpsilon) && d.m_RestCountdown != 0) {
      --d.m_RestCountdown;
      return;
    }
    d.m_Landed = PhysicsEntity::kNotLanded;
  }

  if (m_Ld.m_ListsChanged) pEntity->InvalidateCollisionCache();
  pEntity->RefreshCollisionCache();

  // The old state is kept before the flag is cleared, because UpdateSea sets the flag afresh in
  // each submerged step. Comparing the two makes the entry events below fire on the change from
  // dry to wet, not in every step spent in the water.
  const bool bWasInSea = pEntity->IsInSea();
  pEntity->SetInSea(false);
  d.m_GravityApplied = 0;
  d.m_MagnetAttracted = 0;

  // A true result means that the sea has already set this step's velocity, so gravity, wind and
  // magnets are left out. An entity that skims off the surface gets false and is integrated as in
  // air.
  if (!UpdateSea(pEntity, bWasInSea)) {
    IntegrateAny(pEntity);
    if (pEntity->IsMagnetic()) ApplyElectromagnets(pEntity);
  }
  if (pEntity->IsInSea() && !bWasInSea) {
    pEntity->PreEnteredSea();
    pEntity->OnEnteredSea();
  }

  // The geometry is updated first, and the detachment test runs only when that update succeeds. An
  // entity that leaves the rope here goes on to the sweep below in the same step.
  if (pEntity->IsOnRope() && (!UpdateRopeGeometry(pEntity) || IsRopeDetached(pEntity))) {
    // The anchor or a wrap point has lost its land: the entity falls free.
    pEntity->LeaveRope();
    if (pEntity->IsOnRope()) QebAssertFailed("PhysicsMan", __LINE__, "!me->m_Ld.m_bOnRope");
  }

  if (!pEntity->IsOnRope()) {
    // The step's time starts as 1 and each hit leaves the unused part for another sweep, so an
    // entity can strike something and travel on within one step. A hit may use no time at all, so
    // time alone does not end the loop: two finished collisions or kMaxSweeps do as well.
    float fTimeLeft = 1.0f;
    int32_t iSweeps = 0;
    int32_t iFinished = 0;
    while (std::fabs(fTimeLeft) > 0.0f) {
      if (++iSweeps > kMaxSweeps) {
        QebAssertFailed(
            "PhysicsMan", __LINE__,
            "Had to bump PhysicsMan::LogicUpdateEntity out of an infinite projectile update loop (bugged "
            "collision code)!");
        break;
      }
      int32_t iDirection = 0;
      PhysicsEntity* pHit = SweepEntity(pEntity, iDirection, fTimeLeft);
      // The sweep writes only the legacy position, so the world position has to follow before
      // Collide runs on the contact point.
      pEntity->SetPosition(LegacyLandscape::LegacyToWorld(d.m_Position.x, d.m_Position.y));
      if (pHit == nullptr || pEntity->Collide(pHit, iDirection)) ++iFinished;
      if (iFinished >= 2) break;
    }

    if (d.m_RollingRadius != 0.0f) {
      const float vx = d.m_Velocity.x, vy = d.m_Velocity.y;
      float fSpin;
      // A mostly vertical flight would hardly turn if spin came from vx alone, so a third of the
      // vertical speed takes over when it is larger, with the sign of vx. With vx -1, vy 6 and
      // radius 2, 6 / 3 = 2 beats 1, and the spin is -(2 / 2) = -1 before scaling.
      if (std::fabs(vy) / 3.0f > std::fabs(vx)) {
        fSpin = (std::fabs(vy) / 3.0f) / d.m_RollingRadius;
        if (vx < 0.0f) fSpin = -fSpin;
      } else {
        fSpin = vx / d.m_RollingRadius;
      }
      fSpin *= m_Ld.ProjectileSpinSpeed;
      d.m_Spin = fSpin;
      d.m_Angle += fSpin;
    }
  } else {
    StepRope(pEntity);
    // The swing moved the legacy position: the world position follows it,
    // so that whatever reads the entity's world position sees it swing.
    pEntity->SetPosition(LegacyLandscape::LegacyToWorld(d.m_Position.x, d.m_Position.y));
  }

  // An entity that is still and has something one unit below it is supported, so the step is
  // recorded as one without gravity.
  if (std::fabs(d.m_Velocity.x) < kEpsilon && std::fabs(d.m_Velocity.y) < kEpsilon &&
      CheckEntityCollision(pEntity, d.m_Position.x, d.m_Position.y + 1.0f, false) != nullptr)
    d.m_GravityApplied = 0;

  if (!pEntity->IsMoving(kEpsilon)) {
    d.m_Landed = PhysicsEntity::kLanded;
    const int32_t iID = d.m_CollisionID;
    // The id spreads the wake-up steps, so that resting entities do not all run their full step
    // together. Id 125 gives the divisor 125 % 60 + 1 = 6; at tick 100 the countdown is 100 % 6 +
    // 1 = 5. Positive ids get 1 to 60, while other ids get 0 and run in full in every step.
    d.m_RestCountdown =
        iID > 0 ? static_cast<int32_t>(m_Ld.m_TickCounter % static_cast<uint32_t>(iID % 60 + 1)) + 1 : 0;
  }
}

bool PhysicsMan::ApplyElectromagnets(PhysicsEntity* pEntity) {
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  const CollisionVec2 at = pEntity->GetPosition();
  const CollisionVec2 before = pEntity->GetWorldVelocity();
  // Read once before the loop, so that each magnet found in this step acts on the same strength,
  // and the decay below is charged once however many magnets pull.
  const float m = pEntity->GetMagnetStrength();
  bool bActed = false;
  int32_t iList = 1;
  uint32_t uSlot = 0;
  // Magnets are found by their positions at the start of the step and
  // answer from those, so the order of the entities' jobs changes nothing.
  while (PhysicsEntity* pFound =
             GetNextEntityInRange(at, kMagnetReach, 1u << TaskType_Electromagnet, &iList, &uSlot)) {
    // The class test must precede the static_cast, since the search selects by task type only.
    if (!pFound->GetClass()->IsKindOf(&ElectromagnetPayload::c_class)) continue;
    const CollisionVec2 pull = static_cast<const ElectromagnetPayload*>(pFound)->GetPullAt(at);
    if (pull.x == 0.0f && pull.y == 0.0f) continue;
    if (m > 0.0f) {
      const float k = m * pEntity->GetMagnetFactor() * pEntity->GetMass();
      pEntity->ApplyWorldImpulse({pull.x * k, pull.y * k}, 0.0f);
      d.m_MagnetAttracted = 1;
    }
    bActed = true;
  }
  if (bActed && m > 0.0f) {
    const float fDecay = pEntity->GetMagnetDecayTime();
    // A decay time of 0 or less wears the pull off at once.
    const float fLeft = fDecay > 0.0f ? m - TaskMan::kLogicStep / fDecay : 0.0f;
    pEntity->SetMagnetStrength(fLeft > 0.0f ? fLeft : 0.0f);
  }
  const CollisionVec2 after = pEntity->GetWorldVelocity();
  // The push is the change in velocity over the whole call, so it sums all magnets and becomes
  // zero when none of them acted.
  d.m_MagnetPush = {after.x - before.x, after.y - before.y};
  return bActed;
}

bool PhysicsMan::UpdateSea(PhysicsEntity* pEntity, bool bWasInSea) {
  if (pEntity->IsAmphibious()) return false;
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  const float h = physics_man_step::WaterLevelLegacy();
  if (h >= d.m_Position.y) return false;
  pEntity->SetUnderwater(true);
  const float vx = d.m_Velocity.x, vy = d.m_Velocity.y;
  // A flat, fast entry bounces off the surface, but not for an entity that was already in the sea.
  // With vx 10, vy 3 and a skim factor of 1, 9 < 10, 3 < 8 and 10 > 6 hold, so a free spot at the
  // water line turns the velocity into (8, -3), upwards.
  if (!bWasInSea && std::fabs(vy) * 3.0f < std::fabs(pEntity->m_SkimFactor * vx) && std::fabs(vy) < 8.0f &&
      std::fabs(vx) > 6.0f && CheckEntityCollision(pEntity, d.m_Position.x, h, false) == nullptr) {
    pEntity->MoveIfFreeXY(d.m_Position.x, h);
    d.m_Velocity = {0.8f * vx, -vy};
    pEntity->OnSkimmed();
    return false;
  }
  // The constant 0.3 makes the entity sink while the drag limits its speed: with a drag of 0.9, vy
  // settles at 0.3 / (1 - 0.9) = 3.
  d.m_Velocity = {vx * d.m_SeaDrag, vy * d.m_SeaDrag + 0.3f};
  pEntity->SetInSea(true);
  return true;
}

void PhysicsMan::IntegrateAny(PhysicsEntity* pEntity) {
  if (pEntity->IsOnRope())
    IntegrateRopedEntity(pEntity);
  else
    IntegrateEntity(pEntity);
}

void PhysicsMan::IntegrateEntity(PhysicsEntity* pEntity) {
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  if (!(d.wind_val >= 0.0f && d.wind_val <= 1.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "me->m_Ld.wind_val>=0.0f && me->m_Ld.wind_val<=1.0f");
  if (!(d.grav_val >= 0.0f && d.grav_val <= 2.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "me->m_Ld.grav_val>=0.0f && me->m_Ld.grav_val<=2.0f");
  const float g = d.grav_val * m_Ld.WorldGravity;
  // Leaving here also skips wind and air friction, so an entity without gravity keeps its velocity
  // unchanged.
  if (std::fabs(g) < kEpsilon) return;
  const float x = d.m_Position.x, y = d.m_Position.y;
  // A still entity that rests against something on the side gravity pulls towards gets no force,
  // or it would gain speed into its support in each step. Negative gravity looks for that support
  // above. kNeverRests opts out of this test.
  if (std::fabs(d.m_Velocity.x) < kEpsilon && std::fabs(d.m_Velocity.y) < kEpsilon &&
      d.m_Landed != PhysicsEntity::kNeverRests &&
      CheckEntityCollision(pEntity, x, g > 0.0f ? y + 1.0f : y - 1.0f, false) != nullptr)
    return;
  float vx = d.m_Velocity.x;
  float vy = d.m_Velocity.y + g;
  const float w = physics_man_step::Wind() * d.wind_val;
  // Wind is dropped when something stands one unit away on the side it blows towards, so it does
  // not press an entity into a wall.
  if (CheckEntityCollision(pEntity, w > 0.0f ? x + 1.0f : x - 1.0f, y, false) == nullptr) vx += w;
  // Friction is the share of velocity kept, and it applies after the forces. BacktrackFall repeats
  // this order and has to change along with it.
  d.m_Velocity = {vx * d.m_AirFriction, vy * d.m_AirFriction};
  d.m_GravityApplied = 1;
}

// On a rope only gravity acts: wind, air friction and the support test are left out.
void PhysicsMan::IntegrateRopedEntity(PhysicsEntity* pEntity) {
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  if (!(d.wind_val >= 0.0f && d.wind_val <= 1.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "me->m_Ld.wind_val >= 0.0f && me->m_Ld.wind_val <= 1.0f");
  if (!(d.grav_val >= 0.0f && d.grav_val <= 1.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "me->m_Ld.grav_val >= 0.0f && me->m_Ld.grav_val <= 1.0f");
  const float g = m_Ld.WorldGravity * d.grav_val;
  if (std::fabs(g) < kEpsilon) return;
  d.m_Velocity.y += g;
  d.m_GravityApplied = 1;
}

// Walks the path for the time left and stops before the first obstacle. Returns that obstacle with
// the side in iDirection (1 up, 2 right, 3 down, 4 left), or null with the time used up.
PhysicsEntity* PhysicsMan::SweepEntity(PhysicsEntity* pEntity, int32_t& iDirection, float& fTimeLeft) {
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  const float x0 = d.m_Position.x, y0 = d.m_Position.y;
  const float x1 = x0 + fTimeLeft * d.m_Velocity.x;
  const float y1 = y0 + fTimeLeft * d.m_Velocity.y;
  // A path that stays within one unit cell is accepted without a collision test.
  if (std::floor(x0) == std::floor(x1) && std::floor(y0) == std::floor(y1)) {
    d.m_Position = {x1, y1};
    fTimeLeft = 0.0f;
    return nullptr;
  }
  const bool bSubPixel = m_bUseNewRopePrawnReboundFix && pEntity->GetNinjaRopeRebound();
  uint32_t uMask = static_cast<uint32_t>(d.m_CollisionTypeMask);
  const float dx = x1 - x0, dy = y1 - y0;
  float done = 0.0f;
  float cx = x0, cy = y0;
  // Every point tested below lies within one unit of the box of the path:
  // the broad phase keeps what lies within reach of the box grown by two.
  // (A path that is not finite gives no box: every id is kept.)
  thread_local SweepCandidates t_Candidates;
  const float fNoBox = std::isfinite(x0 + x1 + y0 + y1) ? 0.0f : std::nanf("");
  GatherSweepCandidates(pEntity, std::fmin(x0, x1) - 2.0f + fNoBox, std::fmin(y0, y1) - 2.0f + fNoBox,
                        std::fmax(x0, x1) + 2.0f + fNoBox, std::fmax(y0, y1) + 2.0f + fNoBox, uMask,
                        t_Candidates);
  // The mask is captured by reference, so bits cleared during the walk apply to the later tests of
  // this sweep; the next sweep starts from the entity's full mask.
  auto hitAt = [&](float tx, float ty) { return CheckSweepCandidates(pEntity, tx, ty, uMask, t_Candidates); };
  // The longer axis advances by units and the other is interpolated, so neither coordinate skips a
  // cell. Equal lengths take the horizontal branch.
  if (std::fabs(dx) < std::fabs(dy)) {
    const float step = y1 > y0 ? 1.0f : -1.0f;
    const bool bCreatureUp = step < 0.0f && physics_man_step::IsCreatureType(d.m_TaskType);
    while (std::fabs(cy - y1) > kEpsilon) {
      float ny;
      if (std::fabs(y1 - cy) >= 1.0f) {
        // Rounding down lines the tests up with cell edges: from 10.7 to 13.2 the walk tests 11,
        // 12, 13 and then 13.2.
        ny = cy + step;
        if (!bSubPixel) ny = std::floor(ny);
      } else {
        ny = y1;
      }
      // Far out a float has no room for the step: the path cannot be walked
      // unit by unit, so the entity goes to its end untested.
      if (ny == cy) {
        cx = x1;
        cy = y1;
        break;
      }
      PhysicsEntity* pHit = hitAt(cx, ny);
      // A creature jumping up passes through vehicles and static guns (and
      // can land on them on the way down).
      while (pHit != nullptr && bCreatureUp &&
             (pHit->getTaskType() == TaskType_Vehicle || pHit->getTaskType() == TaskType_StaticGun)) {
        uMask &= ~(1u << static_cast<uint32_t>(pHit->getTaskType()));
        pHit = hitAt(cx, ny);
      }
      if (pHit != nullptr) {
        iDirection = step > 0.0f ? 3 : 1;
        // The entity stops inside its last free cell, at the edge facing the obstacle. Moving down
        // from 11.0 it ends at 11.999, because 12.0 would already lie in the blocked cell.
        d.m_Position = {cx, step > 0.0f ? std::floor(cy) + 1.0f - 0.001f : std::floor(cy)};
        // done still holds the progress of the last free point. On a path from 10 to 14 blocked at
        // 13, it is (4 - 2) / 4 = 0.5, so half of the time remains.
        fTimeLeft -= fTimeLeft * done;
        return pHit;
      }
      done = (std::fabs(dy) - std::fabs(y1 - ny)) / std::fabs(dy);
      const float nx = dx * done + x0;
      // Entering a new column needs a second test, made after the vertical one, so that the walk
      // does not cut corners and a side hit gets its own direction.
      if (std::floor(nx) != std::floor(cx)) {
        pHit = hitAt(nx, ny);
        if (pHit != nullptr) {
          iDirection = x1 >= x0 ? 2 : 4;
          d.m_Position = {x1 >= x0 ? std::floor(cx) + 1.0f - 0.001f : std::floor(cx), ny};
          fTimeLeft -= fTimeLeft * done;
          return pHit;
        }
      }
      cx = nx;
      cy = ny;
    }
  } else {
    const float step = x1 > x0 ? 1.0f : -1.0f;
    // An exact comparison can end this loop, because the last step assigns x1 itself.
    while (std::fabs(cx - x1) > 0.0f) {
      float nx;
      if (std::fabs(x1 - cx) >= 1.0f) {
        nx = cx + step;
        if (!bSubPixel) nx = std::floor(nx);
      } else {
        nx = x1;
      }
      if (nx == cx) break;  // no room for the step (see above): to the end
      PhysicsEntity* pHit = hitAt(nx, cy);
      if (pHit != nullptr) {
        iDirection = step > 0.0f ? 2 : 4;
        d.m_Position = {step > 0.0f ? std::floor(cx) + 1.0f - 0.001f : std::floor(cx), cy};
        fTimeLeft -= fTimeLeft * done;
        return pHit;
      }
      done = (std::fabs(dx) - std::fabs(x1 - nx)) / std::fabs(dx);
      const float ny = dy * done + y0;
      if (std::floor(ny) != std::floor(cy)) {
        pHit = hitAt(nx, ny);
        if (pHit != nullptr) {
          iDirection = y1 >= y0 ? 3 : 1;
          d.m_Position = {nx, y1 >= y0 ? std::floor(cy) + 1.0f - 0.001f : std::floor(cy)};
          fTimeLeft -= fTimeLeft * done;
          return pHit;
        }
      }
      cx = nx;
      cy = ny;
    }
    cx = x1;
    cy = y1;
  }
  d.m_Position = {cx, cy};
  fTimeLeft = 0.0f;
  return nullptr;
}

// Finds where a fall must begin to end at the given position. The velocity passed in is the one at
// release: it evolves forwards while each step's movement is subtracted, which works because the
// sum of the movements does not depend on their order. With g 1, no wind, friction 1, velocity (2,
// 0) and a release height of 4, y goes 10, 9, 7, 4 and x ends 6 lower. The last step may end above
// the release height.
void PhysicsMan::BacktrackFall(float fWind, float fGravity, float fFriction, float fReleaseY, float vx,
                               float vy, CollisionVec2& position) {
  if (!(fWind >= 0.0f && fWind <= 1.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "fWind_IN>=0.0f && fWind_IN<=1.0f");
  if (!(fGravity >= 0.0f && fGravity <= 2.0f))
    QebAssertFailed("PhysicsMan", __LINE__, "fGravity_IN>=0.0f && fGravity_IN<=2.0f");
  PhysicsMan* pMan = c_pMainInstance;
  if (pMan == nullptr) {
    QebAssertFailed("PhysicsMan", __LINE__,
                    "pPhysicsMan && \"Function is being called before PhysicsMan is being created\"");
    return;
  }
  const float g = pMan->m_Ld.WorldGravity * fGravity;
  if (std::fabs(g) < kEpsilon) return;
  const float w = physics_man_step::Wind();
  // A fall that makes no progress upwards would run for ever: bound it.
  for (int32_t i = 0; i < kMaxBacktrackSteps && position.y > fReleaseY; ++i) {
    vx = (vx + w * fWind) * fFriction;
    vy = (vy + g) * fFriction;
    position.x -= vx;
    position.y -= vy;
  }
}
