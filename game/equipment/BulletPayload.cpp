/*
 * Moves a bullet that damages what it passes through and bounces off what it collides with. Drop
 * reads the tweak values and sets the start of the path. Each LogicUpdate runs the missile's step,
 * removes a bullet that is far outside the world, then lets TestPassThrough check the stretch
 * flown since the last test. Collide turns the velocity stored by the previous step into a
 * ricochet. The state they share lives in m_B, which is registered, checked and restored as one
 * block ahead of the missile's.
 */
#include "game/equipment/BulletPayload.h"

#include <cmath>
#include <cstring>

#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BulletPayload = {
    0x2D7A5E19, 0xC43B, 0x4E62, {0x91, 0x0A, 0x5B, 0xE7, 0x36, 0x8F, 0x0C, 0xD4}};

static const QebClassInfo s_BulletPayloadInfo = {
    "BulletPayload", 0, sizeof(BulletPayload), &CLSID_BulletPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BulletPayload::c_class(&s_BulletPayloadInfo, &MissilePayload::c_class,
                                    &QebCreateTracked<BulletPayload>, kCategoryEntity, nullptr);

namespace BulletPayloadLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("BulletPayload", iLine, pszText); }

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. Type 2 is in the set, type 5 is not.
bool InSet(int32_t iType) {
  return iType >= 0 && iType < 32 && ((BulletPayload::kPassThroughSet >> iType) & 1u) != 0;
}

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Whether the segments p-q and r-s meet (touching counts).
bool SegmentsMeet(const CollisionVec2& p, const CollisionVec2& q, const CollisionVec2& r,
                  const CollisionVec2& s) {
  // Solves p + t*d1 = r + u*d2. For p (0,0), q (4,0), r (1,-1), s (1,1) the denominator is 8, t is
  // 0.25 and u is 0.5; both lie in 0..1, so the segments meet.
  const float d1x = q.x - p.x, d1y = q.y - p.y, d2x = s.x - r.x, d2y = s.y - r.y;
  const float fDen = Cross(d1x, d1y, d2x, d2y);
  const float ex = r.x - p.x, ey = r.y - p.y;
  if (fDen == 0.0f) {
    // Parallel: they meet only when on one line and overlapping.
    if (Cross(ex, ey, d1x, d1y) != 0.0f) return false;
    const float fLenSq = d1x * d1x + d1y * d1y;
    if (fLenSq == 0.0f) return p.x == r.x && p.y == r.y;
    // Places r and s along p-q, where p is 0 and q is 1. With p (0,0), q (4,0), r (3,0), s (6,0)
    // this gives 0.75 and 1.5, and the ranges overlap.
    const float t0 = (ex * d1x + ey * d1y) / fLenSq;
    const float t1 = ((s.x - p.x) * d1x + (s.y - p.y) * d1y) / fLenSq;
    return std::fmax(t0, t1) >= 0.0f && std::fmin(t0, t1) <= 1.0f;
  }
  const float t = Cross(ex, ey, d2x, d2y) / fDen;
  const float u = Cross(ex, ey, d1x, d1y) / fDen;
  return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

}  // namespace BulletPayloadLocal

BulletPayload::BulletPayload() {
  // The whole block is registered as logical data, so every byte, m_Unused included, needs a
  // definite value. Zero is a valid collision id, which is why the history and the launcher are
  // then set to -1.
  std::memset(static_cast<void*>(&m_B), 0, sizeof(m_B));
  for (int32_t& i : m_B.m_HitHistory) i = -1;
  m_B.m_Launcher = -1;
  m_B.m_PassThroughHit.Reset();
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_M.m_RotationMode = 2;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_CollisionOnlySet = 1u << TaskType_Land;
  // With an empty impact set no task type sets the bullet off; creatures and objects are left to
  // TestPassThrough.
  m_M.m_ImpactSet = 0;
  m_ContactSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
}

BulletPayload::~BulletPayload() = default;

bool BulletPayload::SegmentIntersectsBox(const CollisionVec2& a, const CollisionVec2& b, float x0, float y0,
                                         float x1, float y1) {
  using BulletPayloadLocal::SegmentsMeet;
  const CollisionVec2 c00{x0, y0}, c10{x1, y0}, c11{x1, y1}, c01{x0, y1};
  return SegmentsMeet(a, b, c00, c10) || SegmentsMeet(a, b, c10, c11) || SegmentsMeet(a, b, c11, c01) ||
         SegmentsMeet(a, b, c01, c00);
}

void BulletPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  BulletBlock& b = m_B;
  // Cleared here as well as in the constructor, so ids from an earlier drop cannot shield anything
  // from this one.
  for (int32_t& i : b.m_HitHistory) i = -1;
  const QebScript::Datum* pDatum = GetTweakDatum();
  int32_t iDamage = 0;
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, "PassThroughDamage", iDamage)))
    BulletPayloadLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  b.m_PassThroughDamage = iDamage;
  const char* pszParticle = nullptr;
  if (pDatum != nullptr && SUCCEEDED(QebScript::AsText(pDatum, "ImpactParticleName", pszParticle)) &&
      pszParticle != nullptr)
    m_ImpactParticle = pszParticle;
  else
    m_ImpactParticle.clear();
  float fScale = 1.0f;
  // A missing or non-finite scale becomes 1, because IsValidBlock refuses a block whose scale is
  // not finite.
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, "PayloadMeshYScale", fScale)) ||
      !std::isfinite(fScale))
    fScale = 1.0f;
  b.m_MeshYScale = fScale;
  b.m_Launcher = GetLauncherCollisionID();
  // The path starts at the launcher (the bullet's own place without one).
  const CollisionVec2 own = GetLegacyPosition();
  b.m_PrevPosition[0] = own.x;
  b.m_PrevPosition[1] = own.y;
  // Starting at the launcher makes the first test cover the gap between it and the bullet. The
  // sign check must precede the cast, since -1 would turn into a huge index.
  if (PhysicsMan* pPhysics = GetPhysicsMan(); pPhysics != nullptr && b.m_Launcher >= 0) {
    if (PhysicsEntity* pLauncher = pPhysics->PeekEntity(static_cast<uint32_t>(b.m_Launcher));
        pLauncher != nullptr) {
      const CollisionVec2 at = pLauncher->GetLegacyPosition();
      b.m_PrevPosition[0] = at.x;
      b.m_PrevPosition[1] = at.y;
    }
  }
  // Without a PassThroughHit entry the description stays as Reset leaves it, and the lack is
  // reported.
  b.m_PassThroughHit.Reset();
  const QebScript::Datum* pHit = pDatum != nullptr ? pDatum->FindChild("PassThroughHit") : nullptr;
  if (pHit != nullptr)
    b.m_PassThroughHit.ConstructFromDatum(pHit, 0.0f, 0.0f);
  else
    BulletPayloadLocal::Report(__LINE__, "PassThroughHit");
  if (!IsInSimulation())
    if (PostProcessor* pPost = PostProcessor::PeekInstance(); pPost != nullptr && GetPostProcessDatum() != nullptr)
      pPost->LoadEffectList(GetPostProcessDatum(), "ShotEffect", 5);
  // Collide works from m_LastVelocity, so it needs a value even when contact comes before the
  // first LogicUpdate.
  const CollisionVec2 v = GetVelocity();
  b.m_LastVelocity[0] = v.x;
  b.m_LastVelocity[1] = v.y;
}

float BulletPayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  if (const LandscapeMan* pLand = LandscapeMan::GetInstance(); pLand != nullptr && IsInPlay(false, false)) {
    float afBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
    pLand->GetWorldBounds(afBounds);
    const CollisionVec2 at = GetPosition();
    // Halving the position doubles the limits: with a right bound of 1000 the bullet goes once x
    // passes 2000. World y grows upwards, so bottom is the lower limit.
    const float hx = at.x * 0.5f, hy = at.y * 0.5f;
    if (hx < afBounds[0] || hx > afBounds[2] || hy < afBounds[3] || hy > afBounds[1]) {
      RemoveFromPlay();
      return TaskMan::kLogicStep;
    }
  }
  // Play is tested again because the missile's own step may have ended the flight.
  if (IsInPlay(false, false)) TestPassThrough();
  const CollisionVec2 v = GetVelocity();
  m_B.m_LastVelocity[0] = v.x;
  m_B.m_LastVelocity[1] = v.y;
  return TaskMan::kLogicStep;
}

bool BulletPayload::IsInHistory(PhysicsEntity* pEntity) {
  for (int32_t id : m_B.m_HitHistory)
    if (id != -1 && pEntity->OwnsCollisionID(id)) return true;
  return false;
}

// Shifts from the back so that no id is overwritten before it is copied; the oldest drops out.
// Pushing 9 onto 7, 3, -1, -1, -1 gives 9, 7, 3, -1, -1.
void BulletPayload::PushHistory(int32_t iID) {
  for (int32_t i = kHistorySize - 1; i > 0; --i) m_B.m_HitHistory[i] = m_B.m_HitHistory[i - 1];
  m_B.m_HitHistory[0] = iID;
}

void BulletPayload::TestPassThrough() {
  PhysicsMan* pPhysics = GetPhysicsMan();
  const CollisionVec2 a{m_B.m_PrevPosition[0], m_B.m_PrevPosition[1]};
  const CollisionVec2 b = GetLegacyPosition();
  if (pPhysics == nullptr) return;
  const float mx = (a.x + b.x) * 0.5f, my = (a.y + b.y) * 0.5f;
  const float L = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  float fBest = -1.0f;
  PhysicsEntity* apCandidates[kHistorySize] = {};
  const uint32_t n = pPhysics->GetNumEntities();
  for (uint32_t i = 0; i < n; ++i) {
    PhysicsEntity* p = pPhysics->PeekEntity(i);
    if (p == nullptr || p == this || !p->IsCollisionActive()) continue;
    // The launcher is left out because the path begins at its position.
    if (!BulletPayloadLocal::InSet(p->getTaskType()) || p->OwnsCollisionID(m_B.m_Launcher)) continue;
    const CollisionVec2 e = p->GetLegacyPosition();
    // A cheap test before the edge tests: the centre must lie within one path length of the path's
    // midpoint. A bullet that has not moved has L = 0 and finds nothing, and a distance that is
    // not a number is refused too.
    if (!(std::sqrt((e.x - mx) * (e.x - mx) + (e.y - my) * (e.y - my)) < L)) continue;
    const CollisionVec2 size = p->GetCollisionSize();
    const CollisionVec2 off = p->GetCollisionOffset();
    if (!SegmentIntersectsBox(a, b, e.x - size.x * 0.5f + off.x, e.y + size.y * 0.5f + off.y,
                              e.x + size.x * 0.5f + off.x, e.y - size.y * 0.5f + off.y))
      continue;
    const float dd = (e.x - a.x) * (e.x - a.x) + (e.y - a.y) * (e.y - a.y);
    if (fBest < 0.0f || dd < fBest) {
      fBest = dd;
      // Takes the first free slot, or the last one when all five are in use.
      int32_t iSlot = kHistorySize - 1;
      for (int32_t k = 0; k < kHistorySize; ++k)
        if (apCandidates[k] == nullptr) {
          iSlot = k;
          break;
        }
      apCandidates[iSlot] = p;
    }
  }
  for (PhysicsEntity* p : apCandidates) {
    // The history keeps a target that the path still crosses in later steps from being hit again.
    if (p == nullptr || IsInHistory(p) || !BulletPayloadLocal::InSet(p->getTaskType())) continue;
    const CollisionVec2 e = p->GetLegacyPosition();
    if (!IsInSimulation() && !m_ImpactParticle.empty()) {
      if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr) {
        // Legacy y grows downwards and world y upwards, hence the changed sign.
        const float afAt[2] = {a.x, -a.y};
        const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        pEffects->SpawnTransientParticle(m_ImpactParticle.c_str(), 3, afAt, afColour);
      }
    }
    // Works on a copy, so the description in m_B keeps no position or simulation id from a single
    // hit.
    ExplosionDesc hit = m_B.m_PassThroughHit;
    hit.SetSimulationID(GetSimulationID());
    hit.m_DamageGroup = GetLauncherCollisionID();
    hit.SetPosition(e.x, e.y);
    hit.CalculateRange();
    p->ApplyExplosion(hit);
    PushHistory(p->GetCollisionID(0));
  }
  // Moved on even when nothing was hit, so consecutive tests join without a gap. The early return
  // for a missing physics manager skips this, and the next test then covers both stretches.
  m_B.m_PrevPosition[0] = b.x;
  m_B.m_PrevPosition[1] = b.y;
}

bool BulletPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const float vx = m_B.m_LastVelocity[0], vy = m_B.m_LastVelocity[1];
  const float s = std::sqrt(vx * vx + vy * vy);
  // A bullet without speed has no direction to reflect, so only the missile's handling runs.
  if (!(s > 0.0f)) {
    BulletPayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    return MissilePayload::Collide(pOther, iDirection);
  }
  const float ux = vx / s, uy = vy / s;
  // A ricochet starts a new path on which earlier targets may be hit again; only the thing just
  // struck stays in the history.
  for (int32_t& i : m_B.m_HitHistory) i = -1;
  m_B.m_HitHistory[0] = pOther != nullptr ? pOther->GetCollisionID(0) : -1;
  const CollisionVec2 p = GetLegacyPosition();
  // Four probes, one unit away on each side, give the surface normal. Legacy y grows downwards, so
  // y - 1 is above.
  const bool bAbove = QueryCollisionAt(p.x, p.y - 1.0f) != nullptr;
  const bool bBelow = QueryCollisionAt(p.x, p.y + 1.0f) != nullptr;
  const bool bLeft = QueryCollisionAt(p.x - 1.0f, p.y) != nullptr;
  const bool bRight = QueryCollisionAt(p.x + 1.0f, p.y) != nullptr;
  // Occupied on both sides of an axis counts as free on it.
  const float nx = bLeft == bRight ? 0.0f : (bLeft ? 1.0f : -1.0f);
  const float ny = bAbove == bBelow ? 0.0f : (bAbove ? 1.0f : -1.0f);
  // Mirrors the direction about the normal. Velocity (3,4) has speed 5 and direction (0.6,0.8);
  // with land only below, the normal is (0,-1), the dot product -0.8 and the result (0.6,-0.8),
  // that is (3,-4). With no normal the direction is unchanged.
  const float fDot = ux * nx + uy * ny;
  float rx = ux - 2.0f * fDot * nx, ry = uy - 2.0f * fDot * ny;
  // In a corner the normal has two components and is longer than 1, so the result must be scaled
  // back to length 1 or the speed would change.
  const float fLen = std::sqrt(rx * rx + ry * ry);
  if (fLen > 0.0f) {
    rx /= fLen;
    ry /= fLen;
  } else {
    rx = ux;
    ry = uy;
  }
  // Runs before the new velocity is set, so whatever the missile does to the velocity, the
  // ricochet is what remains. The stored copy is updated too, for a second contact before the next
  // LogicUpdate.
  const bool bAnswer = MissilePayload::Collide(pOther, iDirection);
  SetVelocityXY(s * rx, s * ry);
  m_B.m_LastVelocity[0] = s * rx;
  m_B.m_LastVelocity[1] = s * ry;
  return bAnswer;
}

void BulletPayload::RegisterLogicalRanges() {
  MissilePayload::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_B, reinterpret_cast<const uint8_t*>(&m_B) + sizeof(m_B));
}

bool BulletPayload::IsValidBlock(const uint8_t* pBlock) {
  BulletBlock b;
  // Copied out because the incoming bytes need not be aligned for BulletBlock.
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  for (int32_t id : b.m_HitHistory)
    if (id < -1 || id >= static_cast<int32_t>(PhysicsMan::kMaxEntities)) return false;
  if (b.m_Launcher < -1 || b.m_Launcher >= static_cast<int32_t>(PhysicsMan::kMaxEntities)) return false;
  for (float f :
       {b.m_PrevPosition[0], b.m_PrevPosition[1], b.m_LastVelocity[0], b.m_LastVelocity[1], b.m_MeshYScale})
    if (!std::isfinite(f)) return false;
  // The missile's block begins right after this one's 272 bytes.
  return MissilePayload::IsValidBlock(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(BulletPayload, MissilePayload, m_B)
FLOW_DATA_DEFINE_NAMES(BulletPayload, MissilePayload, m_B)

uint32_t BulletPayload::RestoreData(const uint8_t* pIn) {
  // The check covers the whole chain before anything is written, so a refused block leaves the
  // bullet as it was.
  if (!IsValidBlock(pIn)) {
    BulletPayloadLocal::Report(__LINE__, "0 && \"restored BulletPayload block refused\"");
    return GetDataSize();
  }
  FlowData::Restore(this, "BulletPayload", &m_B, pIn, kOwnDataSize);
  return kOwnDataSize + MissilePayload::RestoreData(pIn + kOwnDataSize);
}
