// The rope swing of the physics step (PhysicsMan): the geometry of a hanging
// entity's rope, whether its anchor or a wrap point has been blown away, and
// the swing of its free part about the last wrap point, wrapping round land
// and unwrapping as it goes.
//
// Angles are in turns; a cumulative angle a points along (sin 2πa, -cos 2πa)
// in legacy coordinates (0 straight up, 0.5 straight down). Sines and
// cosines are taken in double precision from the single-precision π and
// rounded to single, so that every machine swings the same way.
#include <cmath>

#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

namespace physics_man_rope {

constexpr float kSegment = 16.0f;
constexpr float kTwoPiSingle = 6.2831855f;

double Radians(float fTurns) { return static_cast<double>(fTurns) * 2.0 * static_cast<double>(3.1415927410125732f); }
float SinTurns(float fTurns) { return static_cast<float>(XMath::Sin(Radians(fTurns))); }
float CosTurns(float fTurns) { return static_cast<float>(XMath::Cos(Radians(fTurns))); }

// The landscape's point test at a legacy point, in whole units.
bool IsLegacyLandAt(float x, float y) {
  return LandscapeMan::IsLegacyLandAt(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)));
}

void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("PhysicsMan", iLine, pszExpr); }

}  // namespace physics_man_rope

bool PhysicsMan::UpdateRopeGeometry(PhysicsEntity* pEntity) {
  using namespace physics_man_rope;
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  const PhysicsEntity::RopePoint* pRopeData = pEntity->GetRopeData();
  if (pRopeData == nullptr) {
    Report(__LINE__, "pRopeData");
    return false;
  }
  if (d.rope_count < 1 || d.rope_count > PhysicsEntity::kMaxRopePoints) {
    Report(__LINE__, "me->m_Ld.rope_count<=kMaxRopePoints");
    return false;
  }
  if (!pEntity->m_pRopeScratch) pEntity->m_pRopeScratch = std::make_unique<PhysicsEntity::RopeScratch>();
  PhysicsEntity::RopeScratch& r = *pEntity->m_pRopeScratch;
  r.m_Point[0] = d.m_RopeAnchor;
  float fCumulative = 0.0f;
  for (int32_t i = 0; i < d.rope_count; ++i) {
    fCumulative += pRopeData[i].m_Angle;
    r.m_Cumulative[i] = fCumulative;
    r.m_Point[i + 1] = {r.m_Point[i].x + kSegment * SinTurns(fCumulative),
                        r.m_Point[i].y - kSegment * CosTurns(fCumulative)};
  }
  r.m_Theta = r.m_Cumulative[d.rope_count - 1];
  if (!(d.rope_length >= 0.0f)) Report(__LINE__, "me->m_Ld.rope_length >= 0.0f");
  float fFree = std::fmod(d.rope_length >= 0.0f ? d.rope_length : 0.0f, kSegment);
  int32_t s = d.rope_count - 1;
  while (s > 0 && std::fabs(pRopeData[s - 1].m_Bend) < kEpsilon) {
    fFree += kSegment;
    --s;
  }
  r.m_FreeLength = fFree;
  r.m_Pivot = s;
  return true;
}

bool PhysicsMan::IsRopeDetached(PhysicsEntity* pEntity) {
  using namespace physics_man_rope;
  const PhysicsEntity::Data& d = pEntity->m_PhysLd;
  if (!d.m_bOnRope) Report(__LINE__, "me->m_Ld.m_bOnRope");
  const PhysicsEntity::RopePoint* pRopeData = pEntity->GetRopeData();
  if (pRopeData == nullptr || !pEntity->m_pRopeScratch) {
    Report(__LINE__, "pRopeData");
    return true;
  }
  const PhysicsEntity::RopeScratch& r = *pEntity->m_pRopeScratch;
  if (!IsLegacyLandAt(d.m_RopeAnchor.x, d.m_RopeAnchor.y)) return true;
  // Each wrap point must still have land where the rope bends round it.
  float fSum = 0.0f;
  int32_t j = 0;
  for (int32_t i = 0; i < r.m_Pivot; ++i) {
    fSum += pRopeData[i].m_Angle;
    if (pRopeData[i].m_Bend == 0.0f) continue;
    const float n = static_cast<float>(i - j + 1);
    const float a = pRopeData[i].m_Bend + fSum;
    if (!IsLegacyLandAt(r.m_Point[j].x + kSegment * n * SinTurns(a), r.m_Point[j].y - kSegment * n * CosTurns(a)))
      return true;
    j = i + 1;
  }
  return false;
}

PhysicsEntity* PhysicsMan::SwingRope(PhysicsEntity* pEntity, float& fTimeLeft) {
  using namespace physics_man_rope;
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  PhysicsEntity::RopePoint* pRopeData = pEntity->GetRopeData();
  if (pRopeData == nullptr || !pEntity->m_pRopeScratch) {
    Report(__LINE__, "pRopeData");
    fTimeLeft = 0.0f;
    return nullptr;
  }
  const PhysicsEntity::RopeScratch& r = *pEntity->m_pRopeScratch;
  const float L = r.m_FreeLength;
  const float theta = r.m_Theta;
  const int32_t s = r.m_Pivot;
  if (L <= 1.0f) {
    fTimeLeft = 0.0f;
    return nullptr;
  }
  float w = d.m_Velocity.x * CosTurns(theta) + d.m_Velocity.y * SinTurns(theta);
  if (std::fabs(w) < kEpsilon) {
    d.m_Velocity = {0.0f, 0.0f};
    fTimeLeft = 0.0f;
    return nullptr;
  }
  const float fMaxSpeed = m_Ld.MaxRopeSpeed;
  w = w > fMaxSpeed ? fMaxSpeed : (w < -fMaxSpeed ? -fMaxSpeed : w);
  const float fSign = w >= 0.0f ? 1.0f : -1.0f;
  float dTheta = w / (L * kTwoPiSingle);
  dTheta = dTheta > 0.1f ? 0.1f : (dTheta < -0.1f ? -0.1f : dTheta);
  // A non-finite speed (a clamp against a non-finite limit) never loops.
  if (!std::isfinite(w) || !std::isfinite(dTheta)) {
    d.m_Velocity = {0.0f, 0.0f};
    fTimeLeft = 0.0f;
    return nullptr;
  }
  const int32_t n = static_cast<int32_t>(std::fabs(w)) + 1;
  // The cumulative angle arriving at the pivot (0 at the anchor).
  const float fArriving = s > 0 ? r.m_Cumulative[s - 1] : 0.0f;
  const PhysicsEntity::Vec2 pivot = r.m_Point[s];

  XTCriticalSectionLock lock(pEntity->m_RopeLock);
  float fPrevF = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(n);
    const float thetaK = theta + f * dTheta;
    // Unwrap: swinging back past the segment that arrives at the pivot frees
    // the last wrap point when the rope would be clear there.
    if (s > 0 && (pRopeData[s - 1].m_Bend >= 0.0f ? 1.0f : -1.0f) != fSign) {
      const float a = fArriving;
      if ((theta <= a && a < thetaK) || (a <= theta && thetaK < a)) {
        const float ex = pivot.x + L * SinTurns(a), ey = pivot.y - L * CosTurns(a);
        if (CheckEntityCollision(pEntity, ex, ey, false) == nullptr) {
          pRopeData[s].m_Angle = 0.0f;
          pRopeData[s - 1].m_Bend = 0.0f;
          return nullptr;
        }
      }
    }
    // Wrap: the free part meets land along its length.
    if (s < d.rope_count - 1) {
      const float sx = SinTurns(thetaK), cy = CosTurns(thetaK);
      float px = pivot.x, py = pivot.y;
      for (int32_t u = s; u < d.rope_count - 1; ++u) {
        px += kSegment * sx;
        py -= kSegment * cy;
        if (!IsLegacyLandAt(px, py)) continue;
        float fBend = thetaK - (pRopeData[s].m_Angle + fArriving);
        if (std::fabs(fBend) < kEpsilon) fBend = fSign;
        pRopeData[u].m_Bend = fBend;
        fTimeLeft -= fTimeLeft * fPrevF;
        return nullptr;
      }
    }
    const float ex = pivot.x + L * SinTurns(thetaK), ey = pivot.y - L * CosTurns(thetaK);
    if (PhysicsEntity* pHit = CheckEntityCollision(pEntity, ex, ey, false)) {
      fTimeLeft -= fTimeLeft * fPrevF;
      return pHit;
    }
    if (s >= PhysicsEntity::kMaxRopePoints) Report(__LINE__, "static_rope_idx < kMaxRopePoints");
    pRopeData[s].m_Angle = s == 0 ? thetaK : thetaK - fArriving;
    d.m_Velocity = {CosTurns(thetaK) * w, SinTurns(thetaK) * w};
    d.m_Position = {ex, ey};
    fPrevF = f;
  }
  fTimeLeft = 0.0f;
  return nullptr;
}

void PhysicsMan::StepRope(PhysicsEntity* pEntity) {
  using namespace physics_man_rope;
  PhysicsEntity::Data& d = pEntity->m_PhysLd;
  d.m_Velocity = {d.m_Velocity.x * pEntity->m_RopeDrag, d.m_Velocity.y * pEntity->m_RopeDrag};
  float fTimeLeft = 1.0f;
  for (int32_t iSwing = 0; iSwing < kMaxRopeSwings; ++iSwing) {
    if (PhysicsEntity* pHit = SwingRope(pEntity, fTimeLeft)) pEntity->Rebound(pHit);
    if (iSwing + 1 >= kMaxRopeSwings || std::fabs(fTimeLeft) < kEpsilon) break;
    if (!UpdateRopeGeometry(pEntity)) break;
  }
  const PhysicsEntity::RopePoint* pRopeData = pEntity->GetRopeData();
  float fSum = 0.0f;
  for (int32_t i = 0; pRopeData != nullptr && i < d.rope_count; ++i) fSum += pRopeData[i].m_Angle;
  d.m_Angle = (fSum + 0.5f) - std::floor(fSum + 0.5f);
  float f = fSum - std::floor(fSum);
  float w = d.m_Velocity.y * SinTurns(f) + d.m_Velocity.x * CosTurns(f);
  if (f > 0.5f) {
    f = 1.0f - f;
    w = -w;
  }
  // Near the top and still climbing: the swing loses speed.
  if (f < d.m_RopeTopLimit && w < 0.0f) d.m_Velocity = {d.m_Velocity.x * 0.95f, d.m_Velocity.y * 0.95f};
  d.m_Spin = 0.0f;
}
