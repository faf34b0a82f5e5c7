// The rope state of a physics entity: attaching to an anchor, leaving, and
// changing the rope's length. The step swings the hanging entity; these
// operations only change what it hangs from.
#include <cmath>
#include <cstdio>

#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xmath/XTranscendental.h"

namespace PhysicsEntityRopeLocal {
// One point per whole 16-unit segment of the length, plus the anchor.
int32_t RopePointCount(float fLength) { return 1 - static_cast<int32_t>(fLength * -0.0625f); }
}  // namespace PhysicsEntityRopeLocal

bool PhysicsEntity::AttachToRope(float fAnchorX, float fAnchorY, float fLength, float fFirstAngle) {
  XTCriticalSectionLock lock(m_RopeLock);
  const int32_t iCount = PhysicsEntityRopeLocal::RopePointCount(fLength);
  if (iCount > kMaxRopePoints || iCount < 1) {
    QebAssertFailed("PhysicsEntity", __LINE__, "0");
    return false;
  }
  Data& d = m_PhysLd;
  d.m_RopeAnchor = {fAnchorX, fAnchorY};
  d.rope_length = fLength;
  d.rope_count = iCount;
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
  const int32_t iNewCount = PhysicsEntityRopeLocal::RopePointCount(fLength);
  if (iNewCount > kMaxRopePoints) return false;
  // The rope runs straight from its anchor to the entity (the step keeps
  // no bends), so the new end lies on that line at the new length.
  float fDirX = d.m_Position.x - d.m_RopeAnchor.x, fDirY = d.m_Position.y - d.m_RopeAnchor.y;
  const float fDist = static_cast<float>(XMath::Sqrt(static_cast<double>(fDirX * fDirX + fDirY * fDirY)));
  if (fDist > 0.0f) {
    fDirX /= fDist;
    fDirY /= fDist;
  } else {
    // On the anchor: hang straight down from it.
    fDirX = 0.0f;
    fDirY = 1.0f;
  }
  const float fEndX = d.m_RopeAnchor.x + fLength * fDirX, fEndY = d.m_RopeAnchor.y + fLength * fDirY;
  if (m_pPhysicsMan != nullptr) {
    PhysicsEntity* pHit = m_pPhysicsMan->CheckEntityCollision(this, fEndX, fEndY, false);
    if (pHit != nullptr) AcceptsCollisionFrom(pHit, nullptr, 0);
  }
  if (!MoveIfFreeXY(fEndX, fEndY)) return false;
  const float fOld = d.rope_length;
  d.rope_count = iNewCount;
  if (fOld > 0.0f) {
    d.m_Velocity.x *= fOld / fLength;
    d.m_Velocity.y *= fOld / fLength;
  }
  d.rope_length = fLength;
  return true;
}
