/*
 * Makes a grenade cling to the first thing it touches. Collide records an anchor in m_Sticky,
 * either a point on the land or a carrier's collision id with an offset, and LogicUpdate puts the
 * grenade back on that anchor after each missile update. ApplyExplosion drops a land anchor once
 * nothing is left at its point, and Drop clears both kinds. A carrier takes precedence over a land
 * anchor when both are set.
 */
#include "game/equipment/StickyGrenadePayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadKindData.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_StickyGrenadePayload = {
    0xB6E2049D, 0x71A3, 0x4C58, {0x9F, 0x14, 0x5D, 0xC0, 0x2A, 0x87, 0xE3, 0x61}};

static const QebClassInfo s_StickyGrenadePayloadInfo = {"StickyGrenadePayload",
                                                        0,
                                                        sizeof(StickyGrenadePayload),
                                                        &CLSID_StickyGrenadePayload,
                                                        &g_GameUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XEntityClass StickyGrenadePayload::c_class(&s_StickyGrenadePayloadInfo, &GrenadePayload::c_class,
                                           &QebCreateTracked<StickyGrenadePayload>, kCategoryEntity, nullptr);

StickyGrenadePayload::StickyGrenadePayload() {
  // Clearing the whole block also zeroes its padding, so the raw bytes of two fresh grenades
  // agree.
  std::memset(static_cast<void*>(&m_Sticky), 0, sizeof(m_Sticky));
  // Zero counts as a usable collision id in LogicUpdate, so "no carrier" needs -1.
  m_Sticky.m_StuckTo = -1;
}

StickyGrenadePayload::~StickyGrenadePayload() = default;

// Clears both anchors, so a payload that is dropped again does not snap back to where it stuck
// before.
void StickyGrenadePayload::Drop(const PayloadDrop& drop) {
  GrenadePayload::Drop(drop);
  m_Sticky.m_StuckToLand = 0;
  m_Sticky.m_StuckPosition[0] = m_Sticky.m_StuckPosition[1] = 0.0f;
  m_Sticky.m_StuckTo = -1;
  m_Sticky.m_Offset[0] = m_Sticky.m_Offset[1] = 0.0f;
}

// Finds the contact point by marching from the previous position along the previous velocity in
// steps of one unit. With velocity (3, 4) the squared speed is 25, the speed 5 and the step (0.6,
// 0.8), so the search covers about 5 units.
void StickyGrenadePayload::StickToLand() {
  const Vec2 p0 = m_PhysLd.m_PrevPosition;
  const Vec2 v = m_PhysLd.m_PrevVelocity;
  const float fSpeedSq = v.x * v.x + v.y * v.y;
  Vec2 p = p0;
  if (fSpeedSq == 0.0f) {
    // No direction to march in: the grenade sticks where the step began.
    QebAssertFailed("StickyGrenadePayload", __LINE__, "x * x + y * y != 0.0f");
  } else if (!std::isfinite(fSpeedSq)) {
    // A march along a NaN or endless direction would never end: the
    // grenade sticks where the step began.
    QebAssertFailed("StickyGrenadePayload", __LINE__, "std::isfinite(x * x + y * y)");
  } else {
    const float fSpeed = std::sqrt(fSpeedSq);
    const Vec2 d{v.x / fSpeed, v.y / fSpeed};
    // At most one step's travel: the march stops on the first occupied
    // point of the path, or at its end (and, for an absurd speed, after as
    // many unit steps as any world is wide).
    for (uint32_t uSteps = 0; uSteps < kMaxMarchSteps; ++uSteps) {
      // Tested before the first step, so a grenade that starts inside something stays where it is.
      if (QueryCollisionAt(p.x, p.y) != nullptr) break;
      const float dx = p.x - p0.x;
      const float dy = p.y - p0.y;
      // Compares squared distances to spare a root; the test follows the step, so a march that
      // meets nothing can end up to about a unit beyond the travel.
      if (dx * dx + dy * dy > fSpeedSq) break;
      p.x += d.x;
      p.y += d.y;
    }
  }
  m_Sticky.m_StuckToLand = 1;
  m_Sticky.m_StuckPosition[0] = p.x;
  m_Sticky.m_StuckPosition[1] = p.y;
  SetLegacyPositionXY(p.x, p.y);
}

// Goes to the missile's Collide directly, passing over the grenade's. The velocity is zeroed on
// every contact, even with a null other, which sets no anchor.
bool StickyGrenadePayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  MissilePayload::Collide(pOther, iDirection);
  if (m_Sticky.m_StuckTo == -1 && pOther != nullptr) {
    if (pOther->getTaskType() != TaskType_Land) {
      const Vec2& other = pOther->GetPrevPositionRef();
      const Vec2& self = m_PhysLd.m_PrevPosition;
      // Carrier minus grenade: a carrier at (100, 50) and a grenade at (90, 45) give (10, 5), and
      // when the carrier reaches (120, 50) LogicUpdate places the grenade at (110, 45).
      m_Sticky.m_Offset[0] = other.x - self.x;
      m_Sticky.m_Offset[1] = other.y - self.y;
      m_Sticky.m_StuckTo = pOther->GetCollisionID(0);
      SetLegacyPositionXY(other.x - m_Sticky.m_Offset[0], other.y - m_Sticky.m_Offset[1]);
    } else if (m_Sticky.m_StuckToLand == 0) {
      StickToLand();
    }
  }
  SetVelocityXY(0.0f, 0.0f);
  return true;
}

// The base update runs first and may move the grenade; the anchor then overrides its position and
// velocity.
float StickyGrenadePayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  if (m_Sticky.m_StuckTo != -1) {
    PhysicsMan* pPhysics = GetPhysicsMan();
    PhysicsEntity* pCarrier = pPhysics != nullptr && m_Sticky.m_StuckTo >= 0
                                  ? pPhysics->PeekEntity(static_cast<uint32_t>(m_Sticky.m_StuckTo))
                                  : nullptr;
    // A carrier that has gone leaves the grenade where it was last placed.
    if (pCarrier != nullptr) {
      const CollisionVec2 at = pCarrier->GetLegacyPosition();
      SetLegacyPositionXY(at.x - m_Sticky.m_Offset[0], at.y - m_Sticky.m_Offset[1]);
      SetVelocityXY(0.0f, 0.0f);
    }
  } else if (m_Sticky.m_StuckToLand != 0) {
    SetLegacyPositionXY(m_Sticky.m_StuckPosition[0], m_Sticky.m_StuckPosition[1]);
    SetVelocityXY(0.0f, 0.0f);
  }
  return TaskMan::kLogicStep;
}

// Only the land anchor is tested here; once it is cleared, LogicUpdate stops pinning the grenade
// and the missile's motion takes over. The base's answer is passed on unchanged.
bool StickyGrenadePayload::ApplyExplosion(const ExplosionDesc& desc) {
  const bool bAnswer = MissilePayload::ApplyExplosion(desc);
  if (m_Sticky.m_StuckToLand != 0 &&
      QueryCollisionAt(m_Sticky.m_StuckPosition[0], m_Sticky.m_StuckPosition[1]) == nullptr) {
    m_Sticky.m_StuckToLand = 0;
    m_Sticky.m_StuckPosition[0] = m_Sticky.m_StuckPosition[1] = 0.0f;
  }
  return bAnswer;
}

bool StickyGrenadePayload::IsValidBlock(const uint8_t* pBlock) {
  StickyBlock b;
  // Copied out because the snapshot bytes need not be aligned for a StickyBlock.
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  if (b.m_StuckToLand > 1 || b.m_StuckTo < -1) return false;
  for (const float f : {b.m_StuckPosition[0], b.m_StuckPosition[1], b.m_Offset[0], b.m_Offset[1]})
    if (!std::isfinite(f)) return false;
  return true;
}

PAYLOAD_KIND_SNAPSHOT_DEFINE(StickyGrenadePayload, GrenadePayload, m_Sticky)
