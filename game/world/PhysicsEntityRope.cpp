// The rope state of a physics entity: attaching to an anchor, leaving, and
// changing the rope's length along its chain of segments. The step swings
// the hanging entity (PhysicsManRope.cpp); these operations only change
// what it hangs from.
#include <cmath>
#include <cstdio>

#include "game/equipment/ExplosionDesc.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xmath/XTranscendental.h"

namespace PhysicsEntityRopeLocal {
// One point per whole 16-unit segment of the length, plus the anchor.
int32_t RopePointCount(float fLength) { return 1 - static_cast<int32_t>(fLength * -0.0625f); }
// Moves (x, y) the given length along the rope direction of the cumulative
// angle (turns): (sin a, -cos a), in double precision rounded to float.
void StepAlongRope(float fCumulative, float fLength, float& x, float& y) {
  const double a = static_cast<double>(fCumulative) * 2.0 * static_cast<double>(3.1415927410125732f);
  x += fLength * static_cast<float>(XMath::Sin(a));
  y -= fLength * static_cast<float>(XMath::Cos(a));
}
}  // namespace PhysicsEntityRopeLocal

bool PhysicsEntity::AttachToRope(float fAnchorX, float fAnchorY, float fLength, float fFirstAngle) {
  XTCriticalSectionLock lock(m_RopeLock);
  const int32_t iCount = PhysicsEntityRopeLocal::RopePointCount(fLength);
  if (iCount > kMaxRopePoints || iCount < 1) {
    QebAssertFailed("PhysicsEntity", __LINE__, "0");
    return false;
  }
  RopePoint* pRopeData = GetRopeData();
  if (pRopeData == nullptr) {
    // Only entities with rope points can hang on a rope.
    QebAssertFailed("PhysicsEntity", __LINE__, "pRopeData");
    return false;
  }
  if (iCount >= kMaxRopePoints) QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.rope_count<kMaxRopePoints");
  Data& d = m_PhysLd;
  d.m_RopeAnchor = {fAnchorX, fAnchorY};
  d.rope_length = fLength;
  d.rope_count = iCount;
  for (int32_t i = 0; i < kMaxRopePoints; ++i) pRopeData[i] = {0.0f, 0.0f};
  pRopeData[0].m_Angle = fFirstAngle;
  d.m_Angle = (fFirstAngle + 0.5f) - std::floor(fFirstAngle + 0.5f);
  d.m_bOnRope = 1;
  if (d.m_Landed == kLanded) d.m_Landed = kNotLanded;
  return true;
}

void PhysicsEntity::LeaveRope() {
  XTCriticalSectionLock lock(m_RopeLock);
  if (!m_PhysLd.m_bOnRope) QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.m_bOnRope");
  m_PhysLd.m_bOnRope = 0;
}

float PhysicsEntity::GetRopeLength() {
  if (!m_PhysLd.m_bOnRope) QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.m_bOnRope");
  return m_PhysLd.rope_length;
}

bool PhysicsEntity::SetRopeLength(float fLength) {
  if (!m_PhysLd.m_bOnRope) QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.m_bOnRope");
  QebLogPrintf(nullptr, 0, "set_rope_length(%d)\n", static_cast<int>(fLength));
  if (!m_PhysLd.m_bOnRope) {
    QebLogPrintf(nullptr, 0, "  ** not on rope **\n");
    return false;
  }
  if (fLength < 10.0f) {
    QebLogPrintf(nullptr, 0, "  ** length is too short **\n");
    return false;
  }
  Data& d = m_PhysLd;
  RopePoint* pRopeData = GetRopeData();
  if (pRopeData == nullptr || d.rope_count < 1 || d.rope_count > kMaxRopePoints) return false;
  // The new end lies along the chain: lengthening extends the last segment's
  // direction, shortening ends inside the segment that reaches the length.
  int32_t n = 0;
  int32_t iNewCount = 0;
  if (fLength >= d.rope_length) {
    n = d.rope_count - 1;
    iNewCount = PhysicsEntityRopeLocal::RopePointCount(fLength);
    if (iNewCount > kMaxRopePoints) return false;
  } else {
    n = static_cast<int32_t>(fLength / 16.0f);
    if (n > d.rope_count - 1) n = d.rope_count - 1;
    iNewCount = n + 1;
  }
  float fX = d.m_RopeAnchor.x, fY = d.m_RopeAnchor.y;
  float fCumulative = 0.0f;
  for (int32_t i = 0; i <= n; ++i) {
    fCumulative += pRopeData[i].m_Angle;
    if (i == n) break;
    PhysicsEntityRopeLocal::StepAlongRope(fCumulative, 16.0f, fX, fY);
  }
  float fEndX = fX, fEndY = fY;
  PhysicsEntityRopeLocal::StepAlongRope(fCumulative, fLength - 16.0f * static_cast<float>(n), fEndX, fEndY);
  if (m_pPhysicsMan != nullptr) {
    PhysicsEntity* pHit = m_pPhysicsMan->CheckEntityCollision(this, fEndX, fEndY, false);
    if (pHit != nullptr) AcceptsCollisionFrom(pHit, nullptr, 0);
  }
  if (!MoveIfFreeXY(fEndX, fEndY)) return false;
  const float fOld = d.rope_length;
  for (int32_t i = d.rope_count; i < iNewCount; ++i) pRopeData[i] = {0.0f, 0.0f};
  d.rope_count = iNewCount;
  if (fOld > 0.0f) {
    d.m_Velocity.x *= fOld / fLength;
    d.m_Velocity.y *= fOld / fLength;
  }
  d.rope_length = fLength;
  return true;
}

void PhysicsEntity::BuildRopePolyline() {
  const Data& d = m_PhysLd;
  const RopePoint* pRopeData = GetRopeDataConst();
  if (!d.m_bOnRope || pRopeData == nullptr || d.rope_count < 1 || d.rope_count > kMaxRopePoints) return;
  g_RopePoints.Clear();
  g_RopePoints.Add(d.m_RopeAnchor.x, d.m_RopeAnchor.y);
  float fX = d.m_RopeAnchor.x, fY = d.m_RopeAnchor.y;
  float fCumulative = 0.0f;
  for (int32_t i = 0; i < d.rope_count; ++i) {
    if (i == 0 || std::fabs(pRopeData[i].m_Angle) >= 1.0f / 65536.0f) g_RopePoints.Add(fX, fY);
    fCumulative += pRopeData[i].m_Angle;
    PhysicsEntityRopeLocal::StepAlongRope(fCumulative, 16.0f, fX, fY);
  }
  g_RopePoints.Add(d.m_Position.x, d.m_Position.y);
}

bool PhysicsEntity::RopeHitByExplosion(const ExplosionDesc& desc) {
  const Data& d = m_PhysLd;
  if (!d.m_bOnRope) return false;
  // The explosion's reach; a record whose range was never worked out
  // reaches as far as its shock or push does.
  float fRadius = desc.m_RangeSet ? desc.m_Range
                                  : (desc.m_ShockRangeMax >= desc.m_PushRangeMax ? desc.m_ShockRangeMax
                                                                                 : desc.m_PushRangeMax);
  if (!(fRadius > 0.0f)) return false;
  // Manhattan distances from the epicentre (legacy) to the anchor, each
  // point of the chain and the entity.
  auto within = [&desc, fRadius](float x, float y) {
    return std::fabs(x - desc.m_X) + std::fabs(y - desc.m_Y) < fRadius;
  };
  if (within(d.m_RopeAnchor.x, d.m_RopeAnchor.y)) return true;
  const RopePoint* pRopeData = GetRopeDataConst();
  if (pRopeData != nullptr && d.rope_count >= 1 && d.rope_count <= kMaxRopePoints) {
    float fX = d.m_RopeAnchor.x, fY = d.m_RopeAnchor.y;
    float fCumulative = 0.0f;
    // Point i lies 16 units past point i - 1 along the angles up to i - 1.
    for (int32_t i = 1; i < d.rope_count; ++i) {
      fCumulative += pRopeData[i - 1].m_Angle;
      PhysicsEntityRopeLocal::StepAlongRope(fCumulative, 16.0f, fX, fY);
      if (within(fX, fY)) return true;
    }
  }
  return within(d.m_Position.x, d.m_Position.y);
}
