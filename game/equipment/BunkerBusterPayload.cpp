/*
 * Runs a bomb that digs through land and goes off after a set distance or close to a target.
 * Initialize reads the tweak values and Drop copies them into m_Bunker, so Initialize has to come
 * first. Collide saves the velocity and switches boring on; LogicUpdate then looks for targets,
 * restores the velocity, checks for land ahead and adds up the distance bored. Particles and
 * sounds follow the boring state and are handled only outside a simulation. The mega and triple
 * kinds share all of this code.
 */
#include "game/equipment/BunkerBusterPayload.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BunkerBusterPayload = {
    0x5B1E7C42, 0xA93D, 0x4E07, {0x8F, 0x26, 0xC1, 0x4A, 0x90, 0x3B, 0x6D, 0xE5}};
inline constexpr GUID CLSID_MegaBunkerBusterPayload = {
    0x0D6F3A91, 0x2E84, 0x47B5, {0x9C, 0x71, 0x3A, 0xE2, 0x58, 0x0F, 0xB4, 0x1C}};
inline constexpr GUID CLSID_TripleBunkerBusterPayload = {
    0xE47C2B05, 0x61D9, 0x4F3A, {0xA8, 0x0E, 0x7D, 0x95, 0x2C, 0x46, 0x13, 0xF8}};

static const QebClassInfo s_BunkerBusterPayloadInfo = {"BunkerBusterPayload",
                                                       0,
                                                       sizeof(BunkerBusterPayload),
                                                       &CLSID_BunkerBusterPayload,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
XEntityClass BunkerBusterPayload::c_class(&s_BunkerBusterPayloadInfo, &MissilePayload::c_class,
                                          &QebCreateTracked<BunkerBusterPayload>, kCategoryEntity, nullptr);
static const QebClassInfo s_MegaBunkerBusterPayloadInfo = {"MegaBunkerBusterPayload",
                                                           0,
                                                           sizeof(MegaBunkerBusterPayload),
                                                           &CLSID_MegaBunkerBusterPayload,
                                                           &g_GameUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
// The parent record is the bunker buster's, not the missile's, matching the C++ base; the triple
// kind does the same.
XEntityClass MegaBunkerBusterPayload::c_class(&s_MegaBunkerBusterPayloadInfo, &BunkerBusterPayload::c_class,
                                              &QebCreateTracked<MegaBunkerBusterPayload>, kCategoryEntity,
                                              nullptr);
static const QebClassInfo s_TripleBunkerBusterPayloadInfo = {"TripleBunkerBusterPayload",
                                                             0,
                                                             sizeof(TripleBunkerBusterPayload),
                                                             &CLSID_TripleBunkerBusterPayload,
                                                             &g_GameUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XEntityClass TripleBunkerBusterPayload::c_class(&s_TripleBunkerBusterPayloadInfo,
                                                &BunkerBusterPayload::c_class,
                                                &QebCreateTracked<TripleBunkerBusterPayload>, kCategoryEntity,
                                                nullptr);

namespace BunkerBusterPayloadLocal {
constexpr float kPi = 3.14159265358979323846f;
constexpr int32_t kDigEffectLayer = 16;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const char* const kActiveHandleText =
    "m_Ld.m_DigFXHandle==INVALID_PARTICLE_HANDLE && \"ERROR: There is an active handle to a particle, this "
    "should "
    "never happen\"";
void Report(int iLine, const char* pszText) { QebAssertFailed("BunkerBusterPayload", iLine, pszText); }
// Gives a zero vector for zero, infinite or non-number input, so callers never divide by zero. The
// negated comparison is what catches a length that is not a number. (3,4) becomes (0.6,0.8).
CollisionVec2 Unit(const CollisionVec2& v) {
  const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(fLength > 0.0f) || !std::isfinite(fLength)) return {0.0f, 0.0f};
  return {v.x / fLength, v.y / fLength};
}
}  // namespace BunkerBusterPayloadLocal

BunkerBusterPayload::BunkerBusterPayload() {
  SetTaskTypeAndMask(TaskType_Missile, kMaskId);
  m_M.m_RotationMode = 3;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  // The two sets have different work: entities in the impact set are what CheckProximity looks
  // for, while contact with a type in m_CollisionOnlySet makes Collide start boring.
  m_M.m_ImpactSet = kImpactSet;
  m_CollisionOnlySet = kLandOnly;
  m_ContactSet = kAllContacts;
  std::memset(static_cast<void*>(&m_Bunker), 0, sizeof(m_Bunker));
  // Here -1 means no effect. The zero left by memset would count as a held handle and trip the
  // check in Initialize.
  m_Bunker.m_DigEffect = -1;
}

BunkerBusterPayload::~BunkerBusterPayload() = default;

void BunkerBusterPayload::Initialize() {
  MissilePayload::Initialize();
  // Reported before the reset, since the next assignment loses the handle and with it the means to
  // stop that effect.
  if (m_Bunker.m_DigEffect != -1)
    BunkerBusterPayloadLocal::Report(__LINE__, BunkerBusterPayloadLocal::kActiveHandleText);
  m_Bunker.m_DigEffect = -1;
  // The sound object is made before its name has been read; Drop hands it the id.
  if (!IsInSimulation() && m_pBurrowSound == nullptr) m_pBurrowSound = BaseSound::Create("", this).Get();
  m_Bunker.m_FireSoundPending = 0;
  m_Bunker.m_DropPosition[0] = m_Bunker.m_DropPosition[1] = 0.0f;
  // Without tweak data the tweak members keep the values they had.
  if (GetTweakDatum() == nullptr) return;
  GetTextParam("BurrowSound", m_BurrowSound);
  GetTextParam("DigPFX", m_DigPFX);
  GetNumberParam("BoreSpeed", m_BoreSpeedTweak);
  GetNumberParam("BoreDist", m_BoreDistTweak);
  GetNumberParam("DigParticleOffset.x", m_DigOffsetTweak[0]);
  GetNumberParam("DigParticleOffset.y", m_DigOffsetTweak[1]);
  LoadBounceExplosion();
}

void BunkerBusterPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  if (m_Bunker.m_DigEffect != -1)
    BunkerBusterPayloadLocal::Report(__LINE__, BunkerBusterPayloadLocal::kActiveHandleText);
  if (!IsInSimulation() && m_pBurrowSound != nullptr && !m_BurrowSound.IsEmpty())
    m_pBurrowSound->SetSoundID(m_BurrowSound.c_str());
  // Boring state is cleared for each drop, so distance from an earlier flight does not count
  // towards this one.
  m_Bunker.m_Boring = 0;
  m_Bunker.m_DigStarted = 0;
  StartTrail();
  m_Bunker.m_BoreSpeed = m_BoreSpeedTweak;
  m_Bunker.m_BoreDist = m_BoreDistTweak;
  m_Bunker.m_Bored = 0.0f;
  m_Bunker.m_DigOffset[0] = m_DigOffsetTweak[0];
  m_Bunker.m_DigOffset[1] = m_DigOffsetTweak[1];
  m_Bunker.m_FireSoundPending = 1;
  const CollisionVec2 world = GetPosition();
  // Kept because the fire sound is played later, from LogicUpdate, when the bomb may already have
  // moved away.
  m_Bunker.m_DropPosition[0] = world.x;
  m_Bunker.m_DropPosition[1] = world.y;
  const ExplosionDesc bounce = GetBounceExplosionDesc();
  m_Bunker.m_GougeRadius = bounce.m_LandGougeRadius;
  // Squared once here because CheckProximity compares squared distances: a radius of 20 is stored
  // as 400.
  m_Bunker.m_GougeRadiusSq = bounce.m_LandGougeRadius * bounce.m_LandGougeRadius;
  m_Bunker.m_ShockMinSq = bounce.m_ShockRangeMin * bounce.m_ShockRangeMin;
  const CollisionVec2 size = GetCollisionSize();
  // IsLandAhead uses the half sizes for its reach and for the spacing of its points.
  m_Bunker.m_HalfWidth = 0.5f * size.x;
  m_Bunker.m_HalfHeight = 0.5f * size.y;
}

bool BunkerBusterPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  // Must be read before the missile's Collide, which may change the velocity. LogicUpdate puts the
  // saved value back when it finds the bomb standing still.
  const CollisionVec2 v = GetVelocity();
  // The bore speed is a factor applied on entering the land only. At speed 10 and factor 0.5 the
  // bomb bores at 5; further contacts while boring use 1, or the speed would fall to 2.5, 1.25 and
  // so on.
  const float fScale = m_Bunker.m_Boring ? 1.0f : m_Bunker.m_BoreSpeed;
  m_Bunker.m_SavedVelocity[0] = v.x * fScale;
  m_Bunker.m_SavedVelocity[1] = v.y * fScale;
  const bool bAnswer = MissilePayload::Collide(pOther, iDirection);
  const int32_t iType = pOther != nullptr ? pOther->getTaskType() : TaskType_Invalid;
  // Contact with anything outside the collision-only set ends here and starts no boring. The range
  // test keeps the shift defined.
  if (iType <= 0 || iType >= 32 || (m_CollisionOnlySet & (1u << iType)) == 0) return bAnswer;
  // Land that cannot be dug gives nothing to bore through, so the bomb is asked to explode at
  // once.
  if (MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible()) {
    RequestExplode();
    return bAnswer;
  }
  // Something of the world system's that cannot be dug just under the bomb.
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    const CollisionVec2 world = GetPosition();
    const CollisionVec2 size = GetCollisionSize();
    // Coordinates are cut to whole units. A 10 by 10 bomb at world (100,50) passes 100, 40, 15 and
    // 4; world y grows upwards, so 40 is below the bomb.
    if (pWorld->GetCollisionManager().IsIndestructibleInRect(static_cast<int32_t>(world.x),
                                                             static_cast<int32_t>(world.y - size.y),
                                                             static_cast<int32_t>(1.5f * size.x), 4)) {
      RequestExplode();
      return bAnswer;
    }
  }
  // Set only on the change into boring. LogicUpdate moves this point along each step, and
  // resetting it at every contact would lose distance not yet added.
  if (!m_Bunker.m_Boring) {
    const CollisionVec2 at = GetLegacyPosition();
    m_Bunker.m_EntryPoint[0] = at.x;
    m_Bunker.m_EntryPoint[1] = at.y;
    // A bomb that leaves the land and enters again has m_Bored above zero, so the entry is logged
    // once a flight unless no distance had been added yet.
    if (!IsInSimulation() && m_Bunker.m_Bored == 0.0f)
      MatchFlowLog("BunkerBusterPayload: team %d's %s bores into the land at (%.0f, %.0f), to go off after %.0f units",
                   GetOwnerTeam(), GetName().c_str(), static_cast<double>(at.x), static_cast<double>(at.y),
                   static_cast<double>(m_Bunker.m_BoreDist));
  }
  m_Bunker.m_Boring = 1;
  if (!IsInSimulation() && m_pBurrowSound != nullptr && !m_BurrowSound.IsEmpty() &&
      !m_pBurrowSound->IsPlaying()) {
    const CollisionVec2 world = GetPosition();
    m_pBurrowSound->PlayAt(XVector2f{world.x, world.y}, 0);
  }
  return bAnswer;
}

// Looks for a target within the gouge radius and, if there is one, explodes near it and returns
// true. The caller must then end its step.
bool BunkerBusterPayload::CheckProximity() {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr || !IsInPlay(false, false)) return false;
  const CollisionVec2 at = GetLegacyPosition();
  const uint32_t uImpactSet = GetImpactSet();
  // Walked in id order, the last entity near enough wins: the nearby one
  // with the greatest id. Entities that can be met are in the physics
  // manager's lists of their types while their collision is on (types
  // without a list are in its main list), so only those lists are walked,
  // not the thousands of others in the table; an entity whose collision is
  // off (removed from play, an inert crate) is not there to be bored into.
  PhysicsEntity* pNear = nullptr;
  uint32_t uNearID = 0;
  const auto consider = [&](uint32_t uID) {
    // Comparing ids makes the outcome independent of the order in which the lists hold them, and
    // saves looking up an entity that could not win.
    if (uID == PhysicsMan::kInvalidObjIndex || (pNear != nullptr && uID < uNearID)) return;
    PhysicsEntity* pEntity = pPhysics->PeekEntity(uID);
    if (pEntity == nullptr || pEntity == this) return;
    const int32_t iType = pEntity->getTaskType();
    if (iType <= 0 || iType >= 32 || (uImpactSet & (1u << iType)) == 0) return;
    if (!(pEntity->GetDistanceSqTo(at) < m_Bunker.m_GougeRadiusSq)) return;
    pNear = pEntity;
    uNearID = uID;
  };
  // One bit for each type that has a list of its own. A single impact type beyond these bits sends
  // the search through the main list instead.
  const uint32_t uListed = (1u << PhysicsMan::kNumTypeLists) - 1u;
  if ((uImpactSet & ~uListed) != 0) {
    const PhysicsMan::MainList& main = pPhysics->GetMainList();
    for (uint32_t s = 0; s < main.m_TailIndex && s < PhysicsMan::kMaxEntities; ++s) consider(main.m_ColEntIDs[s]);
  } else {
    // Starts at 1 because consider refuses type 0 anyway.
    for (int32_t iList = 1; iList < PhysicsMan::kNumTypeLists; ++iList) {
      if ((uImpactSet & (1u << iList)) == 0) continue;
      const PhysicsMan::TypeList* pList = pPhysics->GetTypeList(iList);
      if (pList == nullptr) continue;
      for (uint32_t s = 0; s < pList->m_TailIndex && s < PhysicsMan::kTypeListCapacity; ++s)
        consider(pList->m_ColEntIDs[s]);
    }
  }
  CollisionVec2 towards = {0.0f, 0.0f};
  if (pNear != nullptr) {
    const CollisionVec2 other = pNear->GetLegacyPosition();
    // The direction is worked out once; if both positions coincide it is zero and the point below
    // stays in place.
    towards = BunkerBusterPayloadLocal::Unit({other.x - at.x, other.y - at.y});
  }
  if (pNear == nullptr) return false;
  CollisionVec2 point = at;
  // Walks the blast one unit at a time towards the target until the distance is no more than the
  // minimum shock range. If it starts at 30, shrinks by 1 a step and the minimum is 10, that takes
  // 20 steps. The step limit ends the loop when the point cannot get closer.
  for (int32_t i = 0; i < kMaxApproachSteps && pNear->GetDistanceSqTo(point) > m_Bunker.m_ShockMinSq; ++i) {
    point.x += towards.x;
    point.y += towards.y;
  }
  Explode(point);
  return true;
}

// Tells LogicUpdate whether boring goes on. It samples points from ahead of the bomb back towards
// it and stops at the first hit; pQueries, if given, receives the number of points tried.
bool BunkerBusterPayload::IsLandAhead(uint32_t* pQueries) {
  const CollisionVec2 at = GetLegacyPosition();
  const CollisionVec2 n = BunkerBusterPayloadLocal::Unit(GetVelocity());
  // Reaches past the crater radius by half the bomb's size. A bomb with half sizes of 5 and a
  // gouge radius of 20, flying right, looks 25 units ahead.
  const CollisionVec2 ahead = {at.x + n.x * (m_Bunker.m_GougeRadius + m_Bunker.m_HalfWidth),
                               at.y + n.y * (m_Bunker.m_GougeRadius + m_Bunker.m_HalfHeight)};
  // The smaller half size is the largest spacing allowed. For a distance of 25 and r = 5 there are
  // 6 points, about 4.2 units apart.
  const float r = std::fmin(m_Bunker.m_HalfWidth, m_Bunker.m_HalfHeight);
  const float dx = at.x - ahead.x;
  const float dy = at.y - ahead.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A mask without size (r = 0) or a distance that is no number makes one
  // point query; the walk never takes more points than it has room for.
  uint32_t uSteps = 1;
  if (r > 0.0f && std::isfinite(d) && d > r)
    uSteps = static_cast<uint32_t>(std::fmin(std::floor(d / r), 4096.0f)) + 1;
  if (pQueries != nullptr) *pQueries = 0;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return false;
  // Every point lies on the segment from the point ahead to the bomb: one
  // broad phase over that segment's box (grown by two units, as the step's
  // sweep grows its own) serves all of them, and answers what a query of
  // the whole lists at each point would. A segment that is not finite
  // keeps every id.
  thread_local PhysicsMan::SweepCandidates t_Candidates;
  const uint32_t uTypes = static_cast<uint32_t>(GetCollisionTypeMask());
  // fmin and fmax ignore a single operand that is not a number and would return an ordinary bound.
  // Adding the value to all four bounds makes sure none of them looks usable.
  const float fNoBox = std::isfinite(at.x + at.y + ahead.x + ahead.y) ? 0.0f : std::nanf("");
  pPhysics->GatherSweepCandidates(this, std::fmin(at.x, ahead.x) - 2.0f + fNoBox,
                                  std::fmin(at.y, ahead.y) - 2.0f + fNoBox,
                                  std::fmax(at.x, ahead.x) + 2.0f + fNoBox,
                                  std::fmax(at.y, ahead.y) + 2.0f + fNoBox, uTypes, t_Candidates);
  for (uint32_t i = 0; i < uSteps; ++i) {
    // Runs from 0 to just under 1, so the first point is the farthest and the bomb's own position
    // is not queried unless the two coincide.
    const float f = static_cast<float>(i) / static_cast<float>(uSteps);
    if (pQueries != nullptr) ++*pQueries;
    if (pPhysics->CheckSweepCandidates(this, ahead.x + dx * f, ahead.y + dy * f, uTypes, t_Candidates) !=
        nullptr)
      return true;
  }
  return false;
}

float BunkerBusterPayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  // The bomb has exploded, so the steering and boring below must not run for it.
  if (CheckProximity()) return TaskMan::kLogicStep;
  const CollisionVec2 v = GetVelocity();
  // Has to come before IsLandAhead, which takes its direction from the velocity and would see only
  // the bomb's own place without one.
  if (v.x == 0.0f && v.y == 0.0f) SetVelocityXY(m_Bunker.m_SavedVelocity[0], m_Bunker.m_SavedVelocity[1]);
  // Coming out into the open ends the boring but keeps m_Bored, so separate stretches of land add
  // up to one total.
  if (m_Bunker.m_Boring && IsInPlay(false, false) && !IsLandAhead()) m_Bunker.m_Boring = 0;
  // Pointing along the flight.
  const CollisionVec2 n = BunkerBusterPayloadLocal::Unit(GetVelocity());
  // The clamp keeps rounding from pushing the argument outside -1..1, where acos gives no number.
  // Flying down gives angle 0, right a quarter turn (0.25), left -0.25 and up -0.5. SetRotation
  // takes turns, the mesh radians.
  float fAngle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -n.x)));
  if (n.y < 0.0f) fAngle = -fAngle;
  fAngle -= 0.5f * BunkerBusterPayloadLocal::kPi;
  SetRotation(fAngle / (2.0f * BunkerBusterPayloadLocal::kPi));
  if (BaseMesh* pMesh = GetPayloadMesh()) pMesh->SetRotation(0.0f, 0.0f, fAngle);
  const CollisionVec2 at = GetLegacyPosition();
  if (m_Bunker.m_Boring) {
    const float dx = at.x - m_Bunker.m_EntryPoint[0];
    const float dy = at.y - m_Bunker.m_EntryPoint[1];
    // Adds the path piece by piece, so a bend counts in full: 3 across and then 4 down makes 7,
    // not the direct 5. The bomb goes off once the total exceeds m_BoreDist.
    m_Bunker.m_Bored += std::sqrt(dx * dx + dy * dy);
    m_Bunker.m_EntryPoint[0] = at.x;
    m_Bunker.m_EntryPoint[1] = at.y;
    if (IsInPlay(false, false) && m_Bunker.m_Bored > m_Bunker.m_BoreDist) Explode(at);
  }
  if (!IsInSimulation()) {
    const CollisionVec2 world = GetPosition();
    if (m_Bunker.m_Boring) {
      if (m_pBurrowSound != nullptr && !m_BurrowSound.IsEmpty()) {
        // A sound that has ended while the bomb still bores is started again; otherwise it only
        // follows.
        if (m_pBurrowSound->IsPlaying())
          m_pBurrowSound->SetPosition(XVector2f{world.x, world.y});
        else
          m_pBurrowSound->PlayAt(XVector2f{world.x, world.y}, 0);
      }
      StartDigEffect();
      if (EffectsMan* pEffects = EffectsMan::GetInstance();
          pEffects != nullptr && m_Bunker.m_DigEffect != -1) {
        const float afAt[2] = {world.x + m_Bunker.m_DigOffset[0], world.y + m_Bunker.m_DigOffset[1]};
        pEffects->SetPosition2D(m_Bunker.m_DigEffect, afAt);
      }
    } else {
      StopDigEffect();
      StopBurrowSound();
    }
    // Placed after the branch above, which may have just started the effect or the sound for a
    // bomb that has exploded in this step or lies in the sea.
    if (!IsInPlay(false, false) || IsInSea()) {
      StopTrail();
      StopDigEffect();
      StopBurrowSound();
    }
    // Played once for each drop, at the place of the drop. In a simulation the flag simply stays
    // set.
    if (m_Bunker.m_FireSoundPending) {
      SoundMan::PlaySoundAt(kFireSound, XVector2f{m_Bunker.m_DropPosition[0], m_Bunker.m_DropPosition[1]});
      m_Bunker.m_FireSoundPending = 0;
    }
  }
  return TaskMan::kLogicStep;
}

void BunkerBusterPayload::StartDigEffect() {
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  // Created only while in play and only when no handle is held, so calling this every step makes
  // one effect.
  if (m_Bunker.m_DigEffect == -1 && IsInPlay(false, false) && !m_DigPFX.IsEmpty())
    m_Bunker.m_DigEffect = pEffects->CreateParticleEffect(
        m_DigPFX.c_str(), BunkerBusterPayloadLocal::kDigEffectLayer, BunkerBusterPayloadLocal::kWhite);
  // m_DigStarted keeps later steps from starting the same effect over; LogicUpdate then only moves
  // it.
  if (m_Bunker.m_DigEffect != -1 && !m_Bunker.m_DigStarted) {
    m_Bunker.m_DigStarted = 1;
    const CollisionVec2 world = GetPosition();
    const float afAt[2] = {world.x, world.y};
    pEffects->StartParticleEffectAt(m_Bunker.m_DigEffect, afAt, true);
  }
}

// May be called repeatedly, as LogicUpdate does. The handle is forgotten even when the effects
// manager is gone, so Drop will not report it as still held.
void BunkerBusterPayload::StopDigEffect() {
  if (m_Bunker.m_DigEffect != -1)
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      pEffects->StopParticleEffect(m_Bunker.m_DigEffect, true);
      pEffects->DestroyParticleEffect(m_Bunker.m_DigEffect);
    }
  m_Bunker.m_DigEffect = -1;
  m_Bunker.m_DigStarted = 0;
}

void BunkerBusterPayload::StopBurrowSound() {
  if (m_pBurrowSound != nullptr && m_pBurrowSound->IsPlaying()) m_pBurrowSound->Stop(1);
}

// Stops trail, effect and sound while the payload is still in play, then lets the missile remove
// it. This covers an explosion in CheckProximity, after which LogicUpdate returns before its own
// clean-up.
void BunkerBusterPayload::RemoveFromPlay() {
  if (!IsInSimulation()) {
    StopTrail();
    StopDigEffect();
    StopBurrowSound();
  }
  MissilePayload::RemoveFromPlay();
}

bool BunkerBusterPayload::IsValidBlock(const uint8_t* pBlock) {
  BunkerBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  // The flags are stored as numbers and only 0 and 1 are accepted; a handle may be -1 but nothing
  // lower.
  if (b.m_Boring > 1 || b.m_DigStarted > 1 || b.m_FireSoundPending > 1 || b.m_DigEffect < -1) return false;
  for (const float f : {b.m_BoreDist, b.m_Bored, b.m_BoreSpeed, b.m_DigOffset[0], b.m_DigOffset[1],
                        b.m_EntryPoint[0], b.m_EntryPoint[1], b.m_SavedVelocity[0], b.m_SavedVelocity[1],
                        b.m_DropPosition[0], b.m_DropPosition[1]})
    if (!std::isfinite(f)) return false;
  // Radii, their squares and half sizes cannot be negative, unlike the positions, velocities and
  // offsets above, which need only be finite.
  for (const float f : {b.m_GougeRadius, b.m_GougeRadiusSq, b.m_ShockMinSq, b.m_HalfWidth, b.m_HalfHeight})
    if (!std::isfinite(f) || f < 0.0f) return false;
  return true;
}

PAYLOAD_KIND_DATA_DEFINE_ON(BunkerBusterPayload, MissilePayload, m_Bunker)

MegaBunkerBusterPayload::MegaBunkerBusterPayload() = default;
// Both variants are built by the BunkerBusterPayload constructor and add no set-up of their own
// here.
MegaBunkerBusterPayload::~MegaBunkerBusterPayload() = default;
TripleBunkerBusterPayload::TripleBunkerBusterPayload() = default;
TripleBunkerBusterPayload::~TripleBunkerBusterPayload() = default;
