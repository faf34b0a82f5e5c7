/*
 * Flies a flame as a missile that burns what it touches instead of exploding. Drop draws its
 * lifetime and sets the timers; Collide only notes contacts in m_Fire, and LogicUpdate turns them
 * into burns, then ages the flame. m_Life runs from 1 down to 0 and sets the reach of area burns,
 * the size of land burns and the look. Random numbers come from the set stored in m_Fire, so it
 * must be filled by SetRandomSet or LoadRandomSet before Drop. In a simulation the flame makes no
 * sound and leaves the land alone.
 */
#include "game/equipment/FirePayload.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/netplay/NetGame.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/EntityBoxTable.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_FirePayload = {
    0x5B0D2E71, 0x8C43, 0x4A9E, {0xB1, 0x6F, 0x27, 0xD4, 0x90, 0x3C, 0x6A, 0x58}};

static const QebClassInfo s_FirePayloadInfo = {
    "FirePayload", 0, sizeof(FirePayload), &CLSID_FirePayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass FirePayload::c_class(&s_FirePayloadInfo, &MissilePayload::c_class,
                                  &QebCreateTracked<FirePayload>, kCategoryEntity, nullptr);

namespace FirePayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("FirePayload", iLine, pszText); }
// Tests a task type as a bit of the set: 0x12 holds types 1 and 4. The range check comes first
// because shifting by a negative count or by 32 and more is undefined.
bool InSet(uint32_t uSet, int32_t iType) { return iType >= 0 && iType < 32 && (uSet & (1u << iType)) != 0; }
// The clip a sinking flame plays before it goes out.
constexpr const char* kDieAnim = "Die";
// A timer that is running (above 0) counts down to 0; -1 and 0 stay.
void CountDown(float& t) {
  // Clamping makes the last step land on exactly 0, which the tests against 0.0f elsewhere depend
  // on.
  if (t > 0.0f) t = std::fmax(0.0f, t - TaskMan::kLogicStep);
}
// The burn period grows as 1 / life: no upper bound holds for every flame.
bool IsTimer(float f) { return std::isfinite(f) && f >= -1.0f; }
}  // namespace FirePayloadLocal

FirePayload::FirePayload() {
  SetTaskTypeAndMask(TaskType_Flames, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 2;
  m_M.m_ImpactSet = 0;  // a flame never goes off on contact
  m_CollisionOnlySet = kCollisionSet;
  // The whole block is cleared, padding included, before the fields whose idle value is -1 are
  // set; the other way round would wipe them.
  std::memset(static_cast<void*>(&m_Fire), 0, sizeof(m_Fire));
  m_Fire.m_BurnTimer = -1.0f;
  m_Fire.m_TimeSinceContact = -1.0f;
  m_Fire.m_BurnAnimId = m_Fire.m_FallAnimId = m_Fire.m_LifeTimeAnimId = -1;
  m_Fire.m_ContactEntity = -1;
}

FirePayload::~FirePayload() = default;

int32_t FirePayload::GetEquipID() {
  // Only the kinds are ever pooled.
  FirePayloadLocal::Report(__LINE__, "0");
  return kEquip_Nothing;
}

void FirePayload::Initialize() {
  MissilePayload::Initialize();
  m_Fire.m_RandomIndex = 0;
  m_Fire.m_LifeTimeAnimId = -1;
  m_Fire.m_Life = 0.0f;
  m_Fire.m_TimeSinceContact = -1.0f;
  // The missile's sea entry plays the hiss instead of a splash.
  m_SplashSound = MakesSeaSplash() ? m_SplashSound : XString(GetSeaEntrySound());
  // m_bTuned is tested first, so a flame given its values by SetTuning neither has them
  // overwritten nor asks GetEquipID, which reports when it is called on the plain class.
  if (m_bTuned || GetEquipID() == kEquip_Nothing || GetTweakDatum() == nullptr) return;
  GetNumberParam("FlameDriftVel_Min", m_DriftMin);
  GetNumberParam("FlameDriftVel_Max", m_DriftMax);
  // Written as a negation so that a NaN bound is caught too. With both bounds equal the span is 0
  // and each draw gives the minimum.
  if (!(m_DriftMin <= m_DriftMax)) {
    FirePayloadLocal::Report(__LINE__, "m_MinDriftVel <= m_MaxDriftVel");
    m_DriftMax = m_DriftMin;
  }
  GetNumberParam("FlameDmgDelaySecs_Min", m_DamageDelayMin);
  GetNumberParam("FlameDmgDelaySecs_Max", m_DamageDelayMax);
  if (!(m_DamageDelayMin <= m_DamageDelayMax)) {
    FirePayloadLocal::Report(__LINE__, "m_MinDmgDelay <= m_MaxDmgDelay");
    m_DamageDelayMax = m_DamageDelayMin;
  }
  GetNumberParam("FlameVelocityPushScale", m_VelocityPushScale);
  GetNumberParam("FlameBurnPeriodFactor", m_BurnPeriodFactor);
  static const char* const kRadiusKeys[4] = {"FlameBurnRadius1", "FlameBurnRadius2", "FlameBurnRadius3",
                                             "FlameBurnRadius4"};
  for (uint32_t i = 0; i < 4; ++i) GetUIntParam(kRadiusKeys[i], m_BurnRadius[i]);
  GetNumberParam("RandomAdditionLaunchForce", m_RandomAdditionLaunchForce);
}

// Stands in for the tweak datum: m_bTuned makes Initialize and ReadLifetimeKeys return before they
// read numbers, sounds or clip names. The caller must keep each drift and delay minimum at or
// below its maximum, as only the lifetimes are checked later, in Drop.
void FirePayload::SetTuning(const Tuning& tuning) {
  m_DriftMin = tuning.m_DriftMin;
  m_DriftMax = tuning.m_DriftMax;
  m_DamageDelayMin = tuning.m_DamageDelayMin;
  m_DamageDelayMax = tuning.m_DamageDelayMax;
  m_VelocityPushScale = tuning.m_VelocityPushScale;
  m_BurnPeriodFactor = tuning.m_BurnPeriodFactor;
  m_RandomAdditionLaunchForce = tuning.m_RandomAdditionLaunchForce;
  for (uint32_t i = 0; i < 4; ++i) m_BurnRadius[i] = tuning.m_BurnRadius[i];
  m_LifetimeMin = tuning.m_LifetimeMin;
  m_LifetimeMax = tuning.m_LifetimeMax;
  m_HarmlessPeriod = tuning.m_HarmlessPeriod;
  m_bTuned = true;
}

void FirePayload::SetRandomSet(const float (&afRandoms)[kNumRandoms]) {
  std::memcpy(m_Fire.m_Randoms, afRandoms, sizeof(m_Fire.m_Randoms));
}

// Sets lie one after another in the datum: set 0 starts at r0 and set 1 at r followed by
// kNumRandoms. Without a datum the numbers already held stay.
void FirePayload::LoadRandomSet(uint32_t uSet) {
  if (GetTweakDatum() == nullptr) return;
  for (uint32_t i = 0; i < kNumRandoms; ++i) {
    char szKey[40];
    std::snprintf(szKey, sizeof(szKey), "RandomNumbers.r%d", static_cast<int>(uSet * kNumRandoms + i));
    GetNumberParam(szKey, m_Fire.m_Randoms[i]);
  }
}

// Steps before it reads, so the first draw after Initialize is entry 1; entry 0 serves the launch
// force in Drop and returns when the index wraps. The index is part of m_Fire, so a restored flame
// continues the same sequence. An added or removed draw shifts each later one.
float FirePayload::GetNextRandom() {
  m_Fire.m_RandomIndex = (m_Fire.m_RandomIndex + 1) % static_cast<int32_t>(kNumRandoms);
  return m_Fire.m_Randoms[m_Fire.m_RandomIndex];
}

// A life of 0.6 picks the second radius. The limits are the ones LogicUpdate uses for m_BurnStage,
// so the two have to change together.
uint32_t FirePayload::GetBurnRadius(float fLife) const {
  if (fLife >= 0.75f) return m_BurnRadius[0];
  if (fLife >= 0.5f) return m_BurnRadius[1];
  if (fLife >= 0.25f) return m_BurnRadius[2];
  return m_BurnRadius[3];
}

void FirePayload::ReadLifetimeKeys() {
  if (m_bTuned || GetTweakDatum() == nullptr) return;
  GetNumberParam("FlameLifetimeSecs_Min", m_LifetimeMin);
  GetNumberParam("FlameLifetimeSecs_Max", m_LifetimeMax);
  GetNumberParam("FlameHarmlessPeriodSecs", m_HarmlessPeriod);
  GetTextParam("ExpireSound", m_ExpireSound);
  GetTextParam("BurnAnim", m_BurnAnim);
  GetTextParam("FallAnim", m_FallAnim);
  GetTextParam("LifeTimeAnim", m_LifeTimeAnim);
}

// Starts a new life for the flame. The base drop runs first and the flame's own state is set after
// it, so nothing from an earlier use remains.
void FirePayload::Drop(const PayloadDrop& drop) {
  const float fLaunchForce = m_LaunchForce;
  // The extra force holds for the base Drop alone: 100 with an addition of 20 and a number of 0.5
  // launches at 110 and is then put back to 100. Without that, repeated drops would add up.
  m_LaunchForce += m_RandomAdditionLaunchForce * m_Fire.m_Randoms[0];
  MissilePayload::Drop(drop);
  m_LaunchForce = fLaunchForce;
  // Marks a flame that has not had its first update; LogicUpdate then sets stages 0 to 3.
  m_Fire.m_BurnStage = 4;
  ReadLifetimeKeys();
  m_Fire.m_BurnAnimId = m_Fire.m_FallAnimId = m_Fire.m_LifeTimeAnimId = -1;
  // The looks of the payload mesh, where its descriptor has them.
  if (const BaseMesh* pMesh = GetPayloadMesh()) {
    m_Fire.m_BurnAnimId = pMesh->FindDescriptorAnimation(m_BurnAnim.c_str());
    m_Fire.m_FallAnimId = pMesh->FindDescriptorAnimation(m_FallAnim.c_str());
    m_Fire.m_LifeTimeAnimId = pMesh->FindDescriptorAnimation(m_LifeTimeAnim.c_str());
  }
  // A lifetime of 0 would make the life step infinite, and bounds the wrong
  // way round a negative span: both are reported and put right.
  float fMin = m_LifetimeMin;
  float fMax = m_LifetimeMax;
  if (!(fMin > kLifeEpsilon)) {
    FirePayloadLocal::Report(__LINE__, "FlameLifetimeSecs_Min > (1.0e-9f)");
    fMin = TaskMan::kLogicStep;
  }
  if (!(fMax >= fMin)) {
    FirePayloadLocal::Report(__LINE__, "FlameLifetimeSecs_Max >= FlameLifetimeSecs_Min");
    fMax = fMin;
  }
  m_Fire.m_Life = 1.0f;
  // Bounds of 2 and 4 seconds with a draw of 0.5 give 3 seconds, and each ageing tick takes
  // kLogicStep / 3 off the life. Time spent drifting does not count, so a flame may last longer
  // than that.
  const float fLifetime = fMin + GetNextRandom() * (fMax - fMin);
  m_Fire.m_LifeStep = TaskMan::kLogicStep / fLifetime;
  m_Fire.m_BurnTimer = -1.0f;
  // Starts at the limit, not at 0, so that the falling look is allowed straight after launch.
  m_Fire.m_TimeSinceContact = kFallLookContactTime;
  // Holds back AreaBurn only; a direct contact can burn during this period.
  m_Fire.m_DamageDelayTimer = m_HarmlessPeriod;
  // Set from the start, so the first touch of land scorches it without waiting for a burn period.
  m_Fire.m_Flags = kFlag_BurnPending;
  StartTrail();
  m_Fire.m_Contact = 0;
  m_Fire.m_Sinking = 0;
  m_Fire.m_ContactEntity = -1;
  m_FlameGroup = -1;
}

// Notes what was hit and leaves the burning to LogicUpdate. There is room for one entity, so a
// later contact in the same tick replaces an earlier one. It is kept by id, as the entity may be
// gone when the burn is made.
bool FirePayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  m_Fire.m_Contact = 1;
  // While a land burn is pending, land sets only the flag; without one, it is noted below like
  // another entity.
  if (pOther != nullptr && pOther->getTaskType() == TaskType_Land &&
      (m_Fire.m_Flags & kFlag_BurnPending) != 0) {
    m_Fire.m_Flags |= kFlag_LandContact;
    CheckStillLanded();
    return MissilePayload::Collide(pOther, iDirection);
  }
  if (pOther != nullptr) {
    m_Fire.m_ContactEntity = pOther->GetCollisionID(0);
    const CollisionVec2 self = GetLegacyPosition();
    const CollisionVec2 other = pOther->GetLegacyPosition();
    // The direction runs from the other entity to the flame at length 1: flame (13, 24) and entity
    // (10, 20) give (3, 4) / 5 = (0.6, 0.8).
    const float x = self.x - other.x;
    const float y = self.y - other.y;
    const float fLenSq = x * x + y * y;
    if (fLenSq != 0.0f) {
      const float fLen = std::sqrt(fLenSq);
      m_Fire.m_ContactDirection[0] = x / fLen;
      m_Fire.m_ContactDirection[1] = y / fLen;
    } else {
      // On top of each other: the burn is centred on the entity.
      FirePayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
      m_Fire.m_ContactDirection[0] = m_Fire.m_ContactDirection[1] = 0.0f;
    }
  }
  return MissilePayload::Collide(pOther, iDirection);
}

void FirePayload::UpdateTimers() {
  FirePayloadLocal::CountDown(m_Fire.m_BurnTimer);
  FirePayloadLocal::CountDown(m_Fire.m_DamageDelayTimer);
  IncrementTimer(m_Fire.m_TimeSinceContact);
}

// True means the sea has taken over this tick, and LogicUpdate then skips drift, burns and ageing.
bool FirePayload::UpdateSea() {
  if (!IsInPlay(false, false) || !IsInSea()) return false;
  // A sinking flame plays "Die" once and goes out when it ends (at once
  // without the clip, and always in a simulation). The missile's sea entry
  // has already hissed.
  BaseMesh* pMesh = GetPayloadMesh();
  // An id of 0 or more implies that there is a mesh, so the tests below may use pMesh once iDie
  // has been checked.
  const int32_t iDie = pMesh != nullptr ? pMesh->FindDescriptorAnimation(FirePayloadLocal::kDieAnim) : -1;
  // m_Sinking lets the clip start once; without it each tick would restart the clip and the flame
  // would not go out.
  if (!m_Fire.m_Sinking) {
    if (!IsInSimulation() && iDie >= 0) {
      pMesh->PlayAnimation(iDie, 1.0f, false, false, 0.0f, kAnimMode_Once, 0);
      pMesh->RestartAnimation(iDie);
    }
    m_Fire.m_Sinking = 1;
  }
  if (IsInSimulation() || iDie < 0 || !pMesh->IsAnimationPlaying(iDie) ||
      !(pMesh->GetAnimationTimeRemaining(iDie) > 0.0f))
    RemoveFromPlay();
  return true;
}

// Contacts burn before the area does, so a contact burn that starts a new damage delay holds back
// the area burn in the same tick. Ageing follows the burns, which therefore use the life the tick
// began with.
float FirePayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  UpdateTimers();
  if (UpdateSea() || !IsInPlay(false, false)) return TaskMan::kLogicStep;
  const float fLife = m_Fire.m_Life;
  m_Fire.m_BurnStage = fLife >= 0.75f ? 0 : (fLife >= 0.5f ? 1 : (fLife >= 0.25f ? 2 : 3));
  bool bDrifted = false;
  if (!IsOnGround(false)) {
    // Two numbers are drawn on each airborne tick, the sideways one first. With drift bounds 1 and
    // 3 and both draws 0.5, x gains 1 + 0.5 x 2 = 2 and y loses 1 + 0.3 x 0.5 x 2 = 1.3.
    const float r1 = GetNextRandom();
    const float r2 = GetNextRandom();
    const CollisionVec2 v = GetVelocity();
    const float fSpan = m_DriftMax - m_DriftMin;
    // Legacy y points down: the flame rises as it drifts.
    SetVelocityXY(v.x + (m_DriftMin + r1 * fSpan), v.y - (m_DriftMin + 0.3f * r2 * fSpan));
    bDrifted = true;
  }
  ContactBurn();
  // Both values mean that no delay is running: 0 is one that has run out, -1 one that is not set.
  if (m_Fire.m_DamageDelayTimer == 0.0f || m_Fire.m_DamageDelayTimer == -1.0f) AreaBurn();
  // A drifting flame does not age, so its lifetime is spent on the ground.
  if (!bDrifted) m_Fire.m_Life -= m_Fire.m_LifeStep;
  if (m_Fire.m_Life <= kLifeEpsilon) {
    RemoveFromPlay();
  } else {
    // Land burns need a touch in this tick and a pending burn. Clearing the pending flag first
    // lets IsBurnDue, just below, start the next period in the same tick.
    if ((m_Fire.m_Flags & kFlag_LandContact) != 0 && (m_Fire.m_Flags & kFlag_BurnPending) != 0) {
      m_Fire.m_Flags &= static_cast<uint8_t>(~kFlag_BurnPending);
      BurnLand();
    }
    if ((m_Fire.m_Flags & kFlag_BurnPending) == 0 && IsBurnDue()) m_Fire.m_Flags |= kFlag_BurnPending;
  }
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  SetPositionXY(world.x, world.y);
  // Done before UpdateLook, so a flame touched in this tick is judged with no time since contact.
  if (m_Fire.m_Contact != 0) {
    m_Fire.m_Contact = 0;
    m_Fire.m_TimeSinceContact = 0.0f;
  }
  if (!IsInSimulation()) UpdateLook();
  // A touch of land counts for one update; left set, it would let a burn that falls due later go
  // off in mid-air.
  m_Fire.m_Flags &= static_cast<uint8_t>(~kFlag_LandContact);
  return TaskMan::kLogicStep;
}

void FirePayload::UpdateLook() {
  // Falling fast, the flame turns along its flight and shows its falling
  // clip; otherwise it stands and burns.
  const CollisionVec2 v = GetVelocity();
  // The time since contact keeps a flame that bounces from flickering between the two looks.
  const bool bFalling = !IsOnGround(false) && std::sqrt(v.x * v.x + v.y * v.y) > kFallLookSpeed &&
                        m_Fire.m_TimeSinceContact >= kFallLookContactTime;
  SetRotationMode(bFalling ? 2 : 0);
  BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr) return;
  const int32_t iShow = bFalling ? m_Fire.m_FallAnimId : m_Fire.m_BurnAnimId;
  const int32_t iHide = bFalling ? m_Fire.m_BurnAnimId : m_Fire.m_FallAnimId;
  // Returns while the wanted clip runs, so clips are switched only when the look changes.
  if (iShow < 0 || pMesh->IsAnimationPlaying(iShow)) return;
  if (iHide >= 0) pMesh->StopAnimation(iHide);
  pMesh->PlayAnimation(iShow, 1.0f, true, false, 0.0f, kAnimMode_Loop, 0);
  pMesh->RestartAnimation(iShow);
}

float FirePayload::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = MissilePayload::GraphicalUpdate(fGraphicalTime);
  // The flame's look follows its age.
  BaseMesh* pMesh = GetPayloadMesh();
  // The clip is placed by age: a life of 0.25 passes 0.75.
  if (m_Fire.m_LifeTimeAnimId >= 0 && pMesh != nullptr)
    pMesh->PlayInstanceAnimation(m_Fire.m_LifeTimeAnimId, 1.0f - m_Fire.m_Life, 1.0f);
  return fStep;
}

// Sets the pause before the next area burn: bounds 0.5 and 1.5 with a draw of 0.5 give 1 second. A
// simulated flame draws no number here.
void FirePayload::OnBurned(PhysicsEntity* pEntity, const ExplosionDesc& desc) {
  if (IsInSimulation())
    m_Fire.m_Life = 0.0f;  // a simulated flame dies after its first burn
  else
    m_Fire.m_DamageDelayTimer = m_DamageDelayMin + GetNextRandom() * (m_DamageDelayMax - m_DamageDelayMin);
  pEntity->ApplyFireExplosion(desc);
}

// Makes two forms of one burn, with and without push. The second is a copy, so whatever both need,
// such as the simulation id, must be set on full beforehand. Its range is worked out again because
// the copied one still covers the push.
void FirePayload::PrepareBurns(ExplosionDesc& full, ExplosionDesc& still) {
  full.CalculateRange();
  still = full;
  still.m_PushRangeMin = still.m_PushRangeMax = still.m_PushForceMin = still.m_PushForceMax = 0.0f;
  still.CalculateRange();
}

// Picks the form an entity gets, or null for none. With a full range of 40 and a still range of
// 25, an entity at 30 gets the full burn if its type is in kPushSet and nothing otherwise. The
// result points at one of the two arguments, so both must outlive its use.
const ExplosionDesc* FirePayload::ChooseBurn(PhysicsEntity* pEntity, const ExplosionDesc& full,
                                             const ExplosionDesc& still) {
  const int32_t iType = pEntity->getTaskType();
  if (!FirePayloadLocal::InSet(kAffectedSet, iType)) return nullptr;
  const float fDistSq = pEntity->GetDistanceSqTo(CollisionVec2{full.m_X, full.m_Y});
  if (!full.IsInRange(fDistSq)) return nullptr;
  if (FirePayloadLocal::InSet(kPushSet, iType)) return &full;
  return still.IsInRange(fDistSq) ? &still : nullptr;
}

void FirePayload::ContactBurn() {
  if (m_Fire.m_ContactEntity == -1) return;
  PhysicsMan* pPhysics = GetPhysicsMan();
  PhysicsEntity* pEntity = pPhysics != nullptr && m_Fire.m_ContactEntity >= 0
                               ? pPhysics->PeekEntity(static_cast<uint32_t>(m_Fire.m_ContactEntity))
                               : nullptr;
  // Cleared before the early returns, so one contact is handled once even if its entity has gone.
  m_Fire.m_ContactEntity = -1;
  if (pEntity == nullptr || pEntity == this) return;
  const CollisionVec2 centre = pEntity->GetLegacyPosition();
  // Takes the unit direction off the entity's position: with the entity at (10, 20) and direction
  // (0.6, 0.8) the burn is centred on (9.4, 19.2).
  const CollisionVec2 at{centre.x - m_Fire.m_ContactDirection[0], centre.y - m_Fire.m_ContactDirection[1]};
  ExplosionDesc desc;
  if (!GetExplosionDesc(desc, at)) return;
  desc.SetSimulationID(GetSimulationID());
  ExplosionDesc still;
  PrepareBurns(desc, still);
  if (const ExplosionDesc* pBurn = ChooseBurn(pEntity, desc, still)) OnBurned(pEntity, *pBurn);
}

void FirePayload::AreaBurn() {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (!IsInPlay(false, false) || pPhysics == nullptr) return;
  ExplosionDesc base;
  if (!GetExplosionDesc(base, GetLegacyPosition())) return;
  const float fLife = m_Fire.m_Life;
  // Reach shrinks with age while force does not: at life 0.5 a range of 40 becomes 20. Contact
  // burns are not scaled.
  base.m_ShockRangeMin *= fLife;
  base.m_ShockRangeMax *= fLife;
  base.m_PushRangeMin *= fLife;
  base.m_PushRangeMax *= fLife;
  if (m_VelocityPushScale > kLifeEpsilon) {
    const CollisionVec2 v = GetWorldVelocity();
    // The larger velocity component counts: (3, -5) with a scale of 2 adds 10 to both push forces.
    const float fExtra = std::fmax(std::fabs(v.x), std::fabs(v.y)) * m_VelocityPushScale;
    base.m_PushForceMin += fExtra;
    base.m_PushForceMax += fExtra;
  }
  base.SetSimulationID(GetSimulationID());
  // (A simulated flame on the ground would report its burn to the AI's shot
  // manager; the AI's shot planning is not built yet.)
  // Both blasts are made once a scan. The first entity in id order that a
  // blast reaches is burned, alone.
  ExplosionDesc still;
  PrepareBurns(base, still);
  const ExplosionDesc* pBurn = nullptr;
  // Each call overwrites pBurn, so the search has to stop at the first entity accepted; then pBurn
  // still belongs to pTaken.
  const auto take = [&](PhysicsEntity* pEntity) {
    if (pEntity == this) return false;
    pBurn = ChooseBurn(pEntity, base, still);
    return pBurn != nullptr;
  };
  PhysicsEntity* pTaken = nullptr;
  if (IsInSimulation()) {
    // (A simulation's table holds copies that come and go with it.)
    const uint32_t uCount = pPhysics->GetNumEntities();
    for (uint32_t i = 0; i < uCount && pTaken == nullptr; ++i) {
      PhysicsEntity* pEntity = pPhysics->PeekEntity(i);
      if (pEntity != nullptr && take(pEntity)) pTaken = pEntity;
    }
  } else {
    // Every flame asks this of the whole table each tick: the flames share
    // the manager's copy of the affected entities' boxes, which offers
    // every entity the blast can reach, in id order.
    EntityBoxTable& table = pPhysics->GetBoxTable(kAffectedSet);
    table.Refresh(*pPhysics, kAffectedSet);
    pTaken = table.FindFirst(CollisionVec2{base.m_X, base.m_Y}, base.GetRange(), take);
  }
  if (pTaken != nullptr) OnBurned(pTaken, *pBurn);
}

// The timer has three states: -1 is idle, above 0 is running and 0 is run out. An idle one starts
// at factor / life, so with a factor of 1 it waits 2 seconds at life 0.5 and 4 at 0.25. When it
// runs out, a flame on the ground burns at once and answers false; one in the air answers true,
// and LogicUpdate keeps the burn pending.
bool FirePayload::IsBurnDue() {
  if (m_Fire.m_Life <= kLifeEpsilon) return false;
  if (m_Fire.m_BurnTimer == -1.0f) {
    const float fFactor = m_BurnPeriodFactor > kLifeEpsilon ? m_BurnPeriodFactor : 1.0f;
    m_Fire.m_BurnTimer = (1.0f / m_Fire.m_Life) * fFactor;
    return false;
  }
  if (m_Fire.m_BurnTimer != 0.0f) return false;
  m_Fire.m_BurnTimer = -1.0f;
  if (IsOnGround(false)) {
    BurnLand();
    return false;
  }
  return true;  // waits for the next landscape contact
}

void FirePayload::BurnLand() {
  if (IsInSimulation() || !IsInPlay(false, false)) return;
  const CollisionVec2 at = GetPosition();
  // The event gets twice the burn radius, so a radius of 5 is sent as 10, and a cut-out strength
  // of 0.
  NetGame::MakeLandDamageEvent(at.x, at.y, 2.0f * static_cast<float>(GetBurnRadius(m_Fire.m_Life)), 0.0f,
                               false);
}

// The position is read for the sound before the base class takes the flame out of play.
void FirePayload::RemoveFromPlay() {
  if (!IsInSimulation() && !m_ExpireSound.IsEmpty()) {
    const CollisionVec2 at = GetPosition();
    SoundMan::PlaySoundAt(m_ExpireSound.c_str(), XVector2f{at.x, at.y});
  }
  MissilePayload::RemoveFromPlay();
}

bool FirePayload::IsValidBlock(const uint8_t* pBlock) {
  FireBlock b;
  // Copied into a local block first, since pBlock need not be aligned for its floats and integers.
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  using FirePayloadLocal::IsTimer;
  if (b.m_Flags > 3 || b.m_Contact > 1 || b.m_Sinking > 1) return false;
  for (const float f : b.m_Randoms)
    if (!std::isfinite(f)) return false;
  // A life just above 0 may lose a step of up to 1 in one tick, hence the lower bound of -1. The
  // negated form also refuses NaN.
  if (!(b.m_Life >= -1.0f && b.m_Life <= 1.0f) || !(b.m_LifeStep >= 0.0f && b.m_LifeStep <= 1.0f))
    return false;
  if (!IsTimer(b.m_BurnTimer) || !IsTimer(b.m_DamageDelayTimer) || !IsTimer(b.m_TimeSinceContact))
    return false;
  // Stage 4 is the state between Drop and the first update. The index must stay below 16 because
  // GetNextRandom continues from it.
  if (b.m_BurnStage < 0 || b.m_BurnStage > 4 || b.m_RandomIndex < 0 || b.m_RandomIndex >= 16) return false;
  if (b.m_BurnAnimId < -1 || b.m_FallAnimId < -1 || b.m_LifeTimeAnimId < -1 || b.m_ContactEntity < -1)
    return false;
  return std::isfinite(b.m_ContactDirection[0]) && std::isfinite(b.m_ContactDirection[1]);
}

PAYLOAD_KIND_DATA_DEFINE_ON(FirePayload, MissilePayload, m_Fire)
