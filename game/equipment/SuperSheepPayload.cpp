/*
 * Runs a sheep that walks, flies under player control and then falls. Input events reach
 * m_Super.m_Input through a link that is registered at Initialize, joined at the drop and left on
 * removal from play. LogicUpdate reads that input once a tick, changes the mode through Launch and
 * EndFlight, and lets UpdateFlight move the sheep itself while physics is suspended. Sounds,
 * splashes and water trails are kept out of simulations, but the mode, heading and movement are
 * not. The logical state sits in m_Super, which goes in front of the animal's data in a snapshot.
 */
#include "game/equipment/SuperSheepPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/WaterMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_SuperSheepPayload = {
    0x29BF48B6, 0xC6E8, 0xEDBE, {0xCC, 0x50, 0xF8, 0x25, 0x07, 0x72, 0xB0, 0x61}};

static const QebClassInfo s_SuperSheepPayloadInfo = {
    "SuperSheepPayload", 0, sizeof(SuperSheepPayload), &CLSID_SuperSheepPayload, &g_GameUnit, 0, 0, 0, nullptr,
    nullptr};
XEntityClass SuperSheepPayload::c_class(&s_SuperSheepPayloadInfo, &AnimalPayload::c_class,
                                        &QebCreateTracked<SuperSheepPayload>, kCategoryEntity, nullptr);

namespace SuperSheepPayloadLocal {
// The order gives the channel numbers, so it has to agree with the kInput_ indices used with
// GetState.
const char* const kInputNames[4] = {"ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight"};
GadgetChannelMap g_ChannelMap(kInputNames, 4);
// Headings and rotations are held in whole turns; this converts them to and from radians.
constexpr double kTwoPi = 2.0 * AnimalPayload::kPi;
constexpr int32_t kTrailLayer = 3;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace SuperSheepPayloadLocal

SuperSheepPayload::SuperSheepPayload() {
  std::memset(&m_Super, 0, sizeof(m_Super));
  m_Super.m_Input.Clear();
  m_Super.m_AquaTrail = m_Super.m_Bubbles = -1;
  // Remembers the animal's extra collision set as it stands at construction, for use in Launch and
  // Collide.
  m_FlightCollideSet = m_ExtraCollideSet;
}

SuperSheepPayload::~SuperSheepPayload() = default;

void SuperSheepPayload::Initialize() {
  AnimalPayload::Initialize();
  m_Link.Register(kInputKey, GetHandle(), &PayloadTriggerHandler<SuperSheepPayload>, this, IsInSimulation());
  // -1 means no effect has been created; zero is a valid handle.
  m_Super.m_AquaTrail = m_Super.m_Bubbles = -1;
  if (!IsInSimulation()) {
    // Sounds are created only where missing, so a second Initialize keeps the existing ones. A
    // simulation copy creates none, which is why every use tests for null.
    for (BaseSound** pp : {&m_pFlyingSound, &m_pEnterWaterSound, &m_pInWaterSound})
      if (*pp == nullptr) *pp = BaseSound::Create("", this).Get();
  }
}

// Unregisters the link before the base teardown, so no event arrives at a payload that is being
// taken apart.
void SuperSheepPayload::OnRemoved() {
  m_Link.Unregister();
  AnimalPayload::OnRemoved();
}

void SuperSheepPayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Super.m_Input.OnEvent(rEvent, SuperSheepPayloadLocal::g_ChannelMap, kInputKey, "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

void SuperSheepPayload::SetUp() {
  AnimalPayload::SetUp();
  const struct {
    BaseSound* p;
    const char* pszKey;
  } kSounds[] = {{m_pFlyingSound, "?FlyingSound"}, {m_pEnterWaterSound, "?EnterWaterSound"},
                 {m_pInWaterSound, "?InWaterSound"}};
  for (const auto& s : kSounds) {
    XString strID;
    // A failed lookup leaves the sound's current id alone.
    if (s.p != nullptr && QebScript::ToString(GetTweakDatum(), s.pszKey, strID) >= 0) s.p->SetSoundID(strID.c_str());
  }
}

// Puts the sheep back into walking mode with no turn pending, and picks the control that will
// launch it by the one it was fired with.
void SuperSheepPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  m_Link.Join(IsInSimulation());
  m_Super.m_Steering = 0.0f;
  m_Super.m_FlightMode = kMode_Walking;
  m_Super.m_Heading = 0.0f;
  m_Super.m_WasUnderWater = 0;
  m_Super.m_TriggerInput = drop.m_AltFire != 0 ? kInput_AltFire : kInput_Fire;
  // Left empty until a collision while falling fills it in Collide.
  m_M.m_ImpactSet = 0;
}

// Ends a running flight first, which lifts the physics suspension and stops the flying sound, so
// only the two water sounds remain to be stopped here. The base runs last.
void SuperSheepPayload::RemoveFromPlay() {
  m_Link.Leave(IsInSimulation());
  if (m_Super.m_FlightMode == kMode_Flying) EndFlight();
  StopWaterTrails();
  if (!IsInSimulation())
    for (BaseSound* p : {m_pEnterWaterSound, m_pInWaterSound})
      if (p != nullptr) p->Stop(1);
  AnimalPayload::RemoveFromPlay();
}

// Legacy y grows downwards, so a larger y lies deeper. Without turn stats the sheep counts as
// above water.
bool SuperSheepPayload::IsBelowWater() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && GetLegacyPosition().y > pStats->GetWaterLevel(true);
}

bool SuperSheepPayload::GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& position) {
  BasePayload::GetExplosionDesc(desc, position);
  // Goes by where the sheep is now, not by the position passed in.
  if (IsBelowWater()) {
    desc.SetParticleName("PFX_UnderwaterExplosion");
    desc.SetSoundName("Zarns/Weapons/WaterExplosion");
  }
  return true;
}

bool SuperSheepPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  // Must come before the base call, which then sees the filled impact set on the very first
  // contact of the fall.
  if (m_Super.m_FlightMode == kMode_Falling) m_M.m_ImpactSet = m_FlightCollideSet;
  return AnimalPayload::Collide(pOther, iDirection);
}

// In flight the left and right controls steer the sheep, so movement is withheld; in the other
// modes all three permissions are granted.
void SuperSheepPayload::HandleGadgetInput(PayloadInputQuery& rQuery) {
  if (m_Super.m_FlightMode == kMode_Flying)
    WithholdMovement(rQuery);
  else
    for (int32_t i = 0; i < 3; ++i) rQuery.m_Allow[i] = 1;
}

// A flying sheep is brought out of flight first, so that physics is not left suspended once the
// fuse is gone.
void SuperSheepPayload::ClearFuse() {
  if (m_Super.m_FlightMode == kMode_Flying) EndFlight();
  MissilePayload::ClearFuse();
}

float SuperSheepPayload::LogicUpdate(float fLogicalTime) {
  AnimalPayload::LogicUpdate(fLogicalTime);
  SuperSheepBlock& s = m_Super;
  // The sea shuts out a walking or falling sheep, but a flying one goes on steering and moving
  // under water.
  if (IsInPlay(false, false) && !(IsInSea() && s.m_FlightMode != kMode_Flying)) {
    if ((s.m_Input.GetState(s.m_TriggerInput) & 0xA0) != 0) {
      if (s.m_FlightMode == kMode_Walking)
        Launch();
      else if (s.m_FlightMode == kMode_Flying && !IsInSea())
        EndFlight();
    }
    // Tests the mode again after the trigger, so a sheep launched above makes its first move in
    // this same tick.
    if (s.m_FlightMode == kMode_Flying) {
      float fRate = 0.0f;
      if ((s.m_Input.GetState(kInput_Left) & 0x05) != 0)
        fRate = -kTurnRate;
      else if ((s.m_Input.GetState(kInput_Right) & 0x05) != 0)
        fRate = kTurnRate;
      // UpdateFlight zeroes the steering each tick, so a held control adds one kTurnRate per tick.
      // With both controls held, left wins.
      if (fRate != 0.0f) s.m_Steering = std::fmin(std::fmax(s.m_Steering + fRate, -kTurnRate), kTurnRate);
      UpdateFlight();
    }
  }
  if (!IsInSimulation()) {
    // The sounds do not follow the payload by themselves; those still playing are moved to it each
    // tick.
    const XVector2f at = GetSoundPoint();
    for (BaseSound* p : {m_pFlyingSound, m_pInWaterSound, m_pEnterWaterSound})
      if (p != nullptr && p->IsPlaying()) p->SetPosition(at);
  }
  return TaskMan::kLogicStep;
}

// Starts the flight from rest with heading 0, which is straight up.
void SuperSheepPayload::Launch() {
  SuperSheepBlock& s = m_Super;
  SetVelocityXY(0.0f, 0.0f);
  s.m_FlightMode = kMode_Flying;
  s.m_Heading = 0.0f;
  SetRotation(0.0f);
  // Gravity and pushes no longer move it: the flight moves it.
  SetPhysicsSuspended(true);
  // In flight the sheep collides with the remembered flight set; EndFlight switches back to the
  // current extra set.
  SetCollisionTypeMask(static_cast<int32_t>(m_M.m_ImpactSet | m_FlightCollideSet));
  StartTrail();
  SetAnimState(kAnim_FlySuper);
  if (!IsInSimulation()) {
    XString strFanfare;
    if (QebScript::ToString(GetTweakDatum(), "?FanfareSound", strFanfare) >= 0 && !strFanfare.IsEmpty())
      SoundMan::PlaySoundAt(strFanfare.c_str(), GetSoundPoint());
    for (BaseSound* p : {m_pRunSoundLandscape, m_pRunSoundVehicle})
      if (p != nullptr && p->IsPlaying()) p->Stop(1);
  }
}

// Does one tick of flight: picks the speed and effects for air or water, turns the heading into a
// velocity, moves, and only then applies the steering, so a turn shows in the next tick's
// movement.
void SuperSheepPayload::UpdateFlight() {
  SuperSheepBlock& s = m_Super;
  const bool bReal = !IsInSimulation();
  const bool bUnder = IsInSea() || IsBelowWater();
  float fSpeed;
  if (bUnder) {
    fSpeed = kWaterSpeed;
    SetAnimState(kAnim_FlyAqua);
    StopTrail();
    UpdateWaterTrails();
    if (bReal && m_pInWaterSound != nullptr && !m_pInWaterSound->IsPlaying()) m_pInWaterSound->PlayAt(GetSoundPoint(), 0);
  } else {
    fSpeed = kAirSpeed;
    StopWaterTrails();
    StartTrail();
    SetAnimState(kAnim_FlySuper);
    if (bReal && m_pFlyingSound != nullptr && !m_pFlyingSound->IsPlaying()) m_pFlyingSound->PlayAt(GetSoundPoint(), 0);
  }
  // Only a crossing of the surface gets here. The velocity used for the splash is still the last
  // tick's, since the new one is set further down.
  if ((s.m_WasUnderWater != 0) != bUnder && bReal) {
    const CollisionVec2 world = LegacyLandscape::LegacyToWorld(GetLegacyPosition().x, GetLegacyPosition().y);
    const CollisionVec2 wv = GetWorldVelocity();
    const CollisionMask* pMask = GetCollisionMask();
    if (WaterMan* pWater = WaterMan::GetInstance())
      pWater->SplashAt(world.x, world.y, wv.x, wv.y, pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f);
    if (m_pFlyingSound != nullptr && m_pFlyingSound->IsPlaying()) m_pFlyingSound->Stop(1);
    for (BaseSound* p : {m_pInWaterSound, m_pEnterWaterSound})
      if (p != nullptr && !p->IsPlaying()) p->PlayAt(GetSoundPoint(), 0);
  }
  // Updated in simulations as well, because it is part of the snapshot.
  s.m_WasUnderWater = bUnder ? 1 : 0;
  const double a = static_cast<double>(s.m_Heading) * SuperSheepPayloadLocal::kTwoPi;
  // The sine gives x and the negated cosine gives y: heading 0 is (0, -speed), upwards, and 0.25
  // is (speed, 0), to the right.
  const CollisionVec2 v = {static_cast<float>(XMath::Sin(a)) * fSpeed, -static_cast<float>(XMath::Cos(a)) * fSpeed};
  SetVelocityXY(v.x, v.y);
  const CollisionVec2 at = GetLegacyPosition();
  const CollisionVec2 target = {at.x + v.x, at.y + v.y};
  // A refused move is looked into at the target point: a crate is collected for the owner,
  // anything else found there asks for an explosion, and an empty point does nothing.
  if (!MoveIfFreeXY(target.x, target.y)) {
    PhysicsEntity* pHit = QueryCollisionAt(target.x, target.y);
    if (pHit != nullptr && pHit->getTaskType() == TaskType_Crate) {
      if (CrateMan* pCrates = CrateMan::GetInstance()) pCrates->TryCollectCrate(GetOwnerCreature(), pHit, true);
    } else if (pHit != nullptr) {
      RequestExplode();
    }
  }
  // Atan2 has no useful angle for a zero vector. Flying left gives 0; flying right gives half a
  // turn, which the added 0.5 for facing 1 makes a whole one, so the sprite stays level.
  if (v.x != 0.0f || v.y != 0.0f)
    SetRotation(static_cast<float>(XMath::Atan2(v.y, -v.x) / SuperSheepPayloadLocal::kTwoPi) +
                (GetFacing() == 1 ? 0.5f : 0.0f));
  s.m_Heading += s.m_Steering;
  s.m_Steering = 0.0f;
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(target.x, target.y);
  // Takes the target even after a refused move, so the sheep carries on through a crate it has
  // met.
  SetPositionXY(world.x, world.y);
  XString strInterest;
  if (QebScript::ToString(GetTweakDatum(), "?PayloadInterest", strInterest) >= 0) {
    const int32_t iInterest = Interest::FromShortName(strInterest.c_str());
    if (iInterest != Interest::kInterest_None && HasActivity()) {
      // Repeated on each flight tick; EndFlight clears the flag again.
      SetActivityInterest(iInterest);
      SetActivityFlag(true);
    }
  }
}

// Hands the sheep back to physics with a third of its speed, so (9, -3) becomes (3, -1).
void SuperSheepPayload::EndFlight() {
  SuperSheepBlock& s = m_Super;
  const CollisionVec2 v = GetVelocity();
  SetVelocityXY(v.x / 3.0f, v.y / 3.0f);
  s.m_FlightMode = kMode_Falling;
  SetPhysicsSuspended(false);
  // Subtracting the floor leaves the fraction of a turn, for negative headings too: -0.25 becomes
  // 0.75, the left half, and gives facing 0.
  SetFacing(s.m_Heading - std::floor(s.m_Heading) >= 0.5f ? 0 : 1);
  SetCollisionTypeMask(static_cast<int32_t>(m_M.m_ImpactSet | m_ExtraCollideSet));
  if (HasActivity()) SetActivityFlag(false);
  SetAnimState(kAnim_FallSuper);
  if (!IsInSimulation() && m_pFlyingSound != nullptr) m_pFlyingSound->Stop(1);
}

// Creates each effect once, when its handle is -1 and the data names one, then starts whichever
// exist. An effect with no name is skipped without holding back the other.
void SuperSheepPayload::UpdateWaterTrails() {
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  const struct {
    int32_t* pHandle;
    const char* pszKey;
  } kTrails[] = {{&m_Super.m_AquaTrail, "?AquaTrailEffect"}, {&m_Super.m_Bubbles, "?BubbleEffect"}};
  bool bAny = false;
  for (const auto& t : kTrails) {
    XString strName;
    if (*t.pHandle == -1 && QebScript::ToString(GetTweakDatum(), t.pszKey, strName) >= 0 && !strName.IsEmpty())
      *t.pHandle = pEffects->CreateParticleEffect(strName.c_str(), SuperSheepPayloadLocal::kTrailLayer,
                                                  SuperSheepPayloadLocal::kWhite);
    bAny = bAny || *t.pHandle != -1;
  }
  if (!bAny) return;
  const CollisionVec2 legacy = GetLegacyPosition();
  // Effects take y upwards, so the legacy y is negated.
  const float afAt[2] = {legacy.x, -legacy.y};
  for (const auto& t : kTrails) {
    if (*t.pHandle == -1) continue;
    pEffects->StartParticleEffectAt(*t.pHandle, afAt, true);
    // Followed by its payload handle, the same in every run.
    pEffects->FollowLogical(*t.pHandle, EffectsMan::kFollowSource_Payload, static_cast<int32_t>(GetHandle()), 0, false);
  }
}

// A handle survives the stop unless the trail is to be destroyed, so UpdateWaterTrails can start
// the same effect again at the next dive.
void SuperSheepPayload::StopWaterTrails() {
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  for (int32_t* pHandle : {&m_Super.m_AquaTrail, &m_Super.m_Bubbles}) {
    if (*pHandle == -1 || pEffects == nullptr) continue;
    pEffects->StopParticleEffect(*pHandle, true);
    if (GetDestroyTrailOnRemove()) {
      pEffects->DestroyParticleEffect(*pHandle);
      *pHandle = -1;
    }
  }
}

bool SuperSheepPayload::IsValidBlock(const uint8_t* pBlock) {
  SuperSheepBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  // NaN passes no ordinary range test reliably, so the input values are checked for being finite
  // one by one.
  for (int32_t i = 0; i < 4; ++i)
    if (!std::isfinite(b.m_Input.m_Values[i]) || !std::isfinite(b.m_Input.m_RestValues[i])) return false;
  // The trigger input is used as an index and must be one of the two fire controls. The heading is
  // never wrapped during flight, so its bound is wide rather than one turn.
  return (b.m_TriggerInput == kInput_Fire || b.m_TriggerInput == kInput_AltFire) && std::isfinite(b.m_Steering) &&
         std::fabs(b.m_Steering) <= kTurnRate && b.m_FlightMode >= kMode_Walking && b.m_FlightMode <= kMode_Falling &&
         std::isfinite(b.m_Heading) && std::fabs(b.m_Heading) < 1.0e6f && b.m_WasUnderWater <= 1 &&
         b.m_AquaTrail >= -1 && b.m_AquaTrail < 4096 && b.m_Bubbles >= -1 && b.m_Bubbles < 4096;
}

// Tests this block and all those behind it, so RestoreData can refuse the whole before it writes
// any part.
bool SuperSheepPayload::IsValidChain(const uint8_t* pBlock) {
  return IsValidBlock(pBlock) && AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(SuperSheepPayload, AnimalPayload, m_Super)
FLOW_DATA_DEFINE_NAMES(SuperSheepPayload, AnimalPayload, m_Super)

uint32_t SuperSheepPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidChain(pIn)) {
    QebAssertFailed("SuperSheepPayload", __LINE__, "0 && \"restored SuperSheepPayload block refused\"");
    // The qualified call gives the size from this class down to its bases. A virtual call from a
    // derived sheep's restore could count the derived block too and take the reader too far.
    return SuperSheepPayload::GetDataSize();
  }
  FlowData::Restore(this, "SuperSheepPayload", &m_Super, pIn, kOwnDataSize);
  // Each class takes its own bytes and passes the rest on, so the order must match the one in
  // which the chain was written.
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
