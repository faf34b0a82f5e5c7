/*
 * Flies a payload by player input, lets it carry one object and collect crates, and takes it out
 * of play on fire, turn end or lost health. Input events only update the state in m_Drone;
 * LogicUpdate reads that state, steers, moves the load, then handles sounds, banking, crates and
 * health. These endings all go through RemoveFromPlay, which releases the input link and the load.
 * In a simulation the same flight runs without sounds, effects, crates or changes to the turn.
 */
#include "game/equipment/DronePayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_DronePayload = {
    0x5E1B93A4, 0x0C7D, 0x4F62, {0xA8, 0x13, 0x6D, 0x2E, 0x97, 0xB0, 0x45, 0xF8}};

static const QebClassInfo s_DronePayloadInfo = {
    "DronePayload", 0, sizeof(DronePayload), &CLSID_DronePayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass DronePayload::c_class(&s_DronePayloadInfo, &MissilePayload::c_class,
                                   &QebCreateTracked<DronePayload>, kCategoryEntity, nullptr);

namespace DronePayloadLocal {
const char* const kInputNames[DronePayload::kNumInputs] = {
    "ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown"};
GadgetChannelMap g_ChannelMap(kInputNames, DronePayload::kNumInputs);
constexpr const char* kTuningPath = "scripts:/scripts/Drone.txt";
constexpr int32_t kEffectLayer = 4;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Serves as the tolerance of the speed limit and as the smallest top speed the banking may divide
// by.
constexpr float kSpeedEpsilon = 1e-9f;
void Report(int iLine, const char* pszText) { QebAssertFailed("DronePayload", iLine, pszText); }
float Clamp(float f, float fLow, float fHigh) { return f < fLow ? fLow : (f > fHigh ? fHigh : f); }
// A finite value, else 0 (the tuning comes from a data file).
float Finite(float f) { return std::isfinite(f) ? f : 0.0f; }
}  // namespace DronePayloadLocal

DronePayload::DronePayload() {
  SetTaskTypeAndMask(TaskType_Drone, kCollisionMask);
  m_M.m_RotationMode = 1;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_ImpactSet = 0;
  m_CollisionOnlySet = kCollisionOnlySet;
  SetPushedByExplosions(true);
  // The block is zeroed first, then corrected: 0 would count as a carried entity, since Carry
  // takes any id of 0 or more as a load, so "none" has to be -1.
  std::memset(static_cast<void*>(&m_Drone), 0, sizeof(m_Drone));
  m_Drone.m_Input.Clear();
  m_Drone.m_Carried = -1;
}

// Covers a drone destroyed without OnRemoved; the flag keeps the link from being unregistered
// twice.
DronePayload::~DronePayload() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(kLinkName, m_uInputOwner);
}

int32_t DronePayload::GetEquipID() {
  DronePayloadLocal::Report(__LINE__, "0");
  return kEquip_Nothing;
}

void DronePayload::Initialize() {
  MissilePayload::Initialize();
  // Registration answers 0 on success. The flag makes a repeated Initialize harmless to the link,
  // and the owner id must be the same one in every later add, remove and unregister.
  if (!m_bLinkRegistered) {
    m_uInputOwner = LogicalGuiInput::NextOwnerId();
    m_bLinkRegistered =
        LogicalGuiInput::RegisterLink(kLinkName, m_uInputOwner, &DronePayload::OnDroneGuiInput, this) == 0;
  }
  // A simulated drone has no sounds, so both pointers stay null there and every use has to check
  // them.
  if (!IsInSimulation()) {
    if (m_pTrailSound == nullptr) m_pTrailSound = BaseSound::Create("", this).Get();
    if (m_pIdleSound == nullptr) m_pIdleSound = BaseSound::Create("", this).Get();
  }
  // Comes after the sounds are created, because it also gives them their ids.
  ReadTuning();
}

void DronePayload::OnRemoved() {
  // The link leaves the payload node before it is unregistered, and the cleared flag tells the
  // destructor that nothing is left to do.
  if (m_bLinkRegistered) {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Payload, kLinkName, m_uInputOwner);
    LogicalGuiInput::UnregisterLink(kLinkName, m_uInputOwner);
  }
  m_bLinkRegistered = false;
  MissilePayload::OnRemoved();
}

// Takes effect at once, even in flight; null goes back to the tuning file.
void DronePayload::SetTuningDatum(const QebScript::Datum* pDatum) {
  m_pTuningDatum = pDatum;
  ReadTuning();
}

// Fills a fresh Tuning and assigns it whole, so no value of an earlier datum lingers. The file is
// loaded on first need and then kept for later calls.
void DronePayload::ReadTuning() {
  using DronePayloadLocal::Finite;
  const QebScript::Datum* pDatum = m_pTuningDatum;
  if (pDatum == nullptr) {
    if (!m_pFileTuning) m_pFileTuning = QebScript::Datum::Load(DronePayloadLocal::kTuningPath);
    pDatum = m_pFileTuning.Get();
  }
  Tuning t;
  if (pDatum == nullptr) {
    // Without tuning it neither thrusts nor lives: the first update ends it.
    DronePayloadLocal::Report(__LINE__, "pTuning != 0 (scripts:/scripts/Drone.txt)");
    m_Tuning = t;
    return;
  }
  float fBankDegs = 0.0f;
  QebScript::ToNumber(pDatum, "MaxFlightSpeed", t.m_MaxFlightSpeed);
  QebScript::ToNumber(pDatum, "GravityScale", t.m_GravityScale);
  QebScript::ToNumber(pDatum, "BankMaxAngleDegs", fBankDegs);
  QebScript::ToString(pDatum, "ExplosionParticleName", t.m_ExplosionParticle);
  QebScript::ToString(pDatum, "ExplosionSoundName", t.m_ExplosionSound);
  QebScript::ToString(pDatum, "TrailSound", t.m_TrailSound);
  QebScript::ToString(pDatum, "IdleSound", t.m_IdleSound);
  QebScript::ToNumber(pDatum, "DroneHealth", t.m_Health);
  QebScript::ToBool(pDatum, "CanPickUpEntities", t.m_CanPickUp);
  QebScript::ToNumber(pDatum, "CrateCollectSize.x", t.m_CrateCollect[0]);
  QebScript::ToNumber(pDatum, "CrateCollectSize.y", t.m_CrateCollect[1]);
  // A negative limit would turn the clamp's bounds around in Steer, so speed and crate box stop at
  // 0. Banking is kept in turns: 45 degrees become 0.125.
  t.m_MaxFlightSpeed = std::fmax(Finite(t.m_MaxFlightSpeed), 0.0f);
  t.m_GravityScale = Finite(t.m_GravityScale);
  t.m_BankMaxTurns = Finite(fBankDegs) / 360.0f;
  t.m_CrateCollect[0] = std::fmax(Finite(t.m_CrateCollect[0]), 0.0f);
  t.m_CrateCollect[1] = std::fmax(Finite(t.m_CrateCollect[1]), 0.0f);
  m_Tuning = t;
  if (m_pTrailSound != nullptr) m_pTrailSound->SetSoundID(m_Tuning.m_TrailSound.c_str());
  if (m_pIdleSound != nullptr) m_pIdleSound->SetSoundID(m_Tuning.m_IdleSound.c_str());
}

void DronePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  StartTrail();
  DroneBlock& d = m_Drone;
  m_M.m_RotationMode = 1;
  d.m_MovingLeft = d.m_MovingRight = d.m_MovingUp = d.m_MovingDown = 0;
  d.m_SideStrength = d.m_LiftStrength = 0.0f;
  d.m_Lift = 0;
  // Parked lasts until the first steering input; until then neither the speed limit nor the
  // banking applies.
  d.m_Parked = 1;
  d.m_Carried = -1;
  d.m_CarryOffset[0] = d.m_CarryOffset[1] = 0.0f;
  // A press held from before the drop is not the drone's.
  d.m_Input.Reset();
  // The tuned health is capped before the cast: 3000000000 becomes 2147483647 instead of a
  // negative number.
  const int32_t iHealth =
      static_cast<int32_t>(m_Tuning.m_Health > 0x7FFFFFFFu ? 0x7FFFFFFFu : m_Tuning.m_Health);
  SetMaxHealth(iHealth);
  SetHealth(iHealth);
  // Only a real drone listens, and only from its drop until RemoveFromPlay takes the link off the
  // node again.
  if (!IsInSimulation() && m_bLinkRegistered)
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Payload, kLinkName, m_uInputOwner);
}

void DronePayload::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_Drone.m_Input.OnEvent(rEvent, DronePayloadLocal::g_ChannelMap, "DronePayload",
                          "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

// The handler data is the drone given as "this" to RegisterLink; without it the event is ignored.
bool DronePayload::OnDroneGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  const LogicalGuiInput::Event event(pEvent);
  if (void* pData = LogicalGuiInput::GetHandlerData(pItem))
    static_cast<DronePayload*>(pData)->OnGuiInput(event);
  return false;
}

// A channel counts only while its mask bit is set; otherwise it reads as 0, whatever value is
// still stored.
float DronePayload::GetInputValue(int32_t i) const {
  const PropertyInput<kNumInputs>& in = m_Drone.m_Input;
  return ((in.m_Mask >> i) & 1u) != 0 ? in.GetValue(i) : 0.0f;
}

// Turns the inputs into movement flags, then lift-off, impulse and speed limit. Opposite
// directions cancel: left and right both above the threshold set neither flag and a side strength
// of 0. Side strength has no sign, the flags give the direction; lift strength is negative for
// down.
void DronePayload::Steer() {
  DroneBlock& d = m_Drone;
  const float fLeft = GetInputValue(kInput_Left), fRight = GetInputValue(kInput_Right);
  const float fUp = GetInputValue(kInput_Up), fDown = GetInputValue(kInput_Down);
  const bool bLeft = fLeft > kSteerThreshold, bRight = fRight > kSteerThreshold;
  const bool bUp = fUp > kSteerThreshold, bDown = fDown > kSteerThreshold;
  d.m_MovingLeft = bLeft && !bRight ? 1 : 0;
  d.m_MovingRight = bRight && !bLeft ? 1 : 0;
  d.m_SideStrength = d.m_MovingLeft ? fLeft : (d.m_MovingRight ? fRight : 0.0f);
  d.m_MovingUp = bUp && !bDown ? 1 : 0;
  d.m_MovingDown = bDown && !bUp ? 1 : 0;
  d.m_LiftStrength = d.m_MovingUp ? fUp : (d.m_MovingDown ? -fDown : 0.0f);
  const bool bMoving = d.m_MovingLeft || d.m_MovingRight || d.m_MovingUp || d.m_MovingDown;
  if (bMoving) d.m_Parked = 0;
  if (!d.m_Parked) m_M.m_RotationMode = 0;
  // Take-off: on the ground any steering lifts it, a unit more each update.
  const bool bOnGround = IsOnGround(true);
  // Sideways input alone cannot leave the ground, so it is turned into a full upward push as well.
  if (bOnGround && (d.m_MovingLeft || d.m_MovingRight)) {
    d.m_MovingUp = 1;
    d.m_MovingDown = 0;
    d.m_LiftStrength = 1.0f;
  }
  if (bOnGround && d.m_MovingUp) {
    // The step grows by one up to kMaxLift, so the first three updates on the ground try 1, 2 and
    // 3 units. Once it is off the ground or not rising, the count starts over.
    if (d.m_Lift < kMaxLift) ++d.m_Lift;
    const CollisionVec2 at = GetLegacyPosition();
    MoveIfFreeXY(at.x, at.y - static_cast<float>(d.m_Lift));
  } else {
    d.m_Lift = 0;
  }
  if (bMoving && !IsInSimulation())
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetPlayerActed(true);
  // Thrust against gravity; up is negative y.
  PhysicsMan* pPhysics = GetPhysicsMan();
  const float a = m_Tuning.m_GravityScale * (pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f);
  float fx = 0.0f, fy = 0.0f;
  // Sideways thrust is half as strong as lift: with a = 0.4, full left gives fx = -0.2 and full up
  // gives fy = -0.4.
  if (d.m_MovingLeft) fx = -0.5f * a * d.m_SideStrength;
  if (d.m_MovingRight) fx = 0.5f * a * d.m_SideStrength;
  if (d.m_MovingUp || d.m_MovingDown) fy = -a * d.m_LiftStrength;
  if (fx != 0.0f || fy != 0.0f) ApplyImpulse(fx, fy, 0.0f);
  // Per axis: a diagonal flight reaches the limit on both.
  const float fMax = m_Tuning.m_MaxFlightSpeed;
  if (!d.m_Parked) {
    const CollisionVec2 v = GetVelocity();
    // With a limit of 5, a velocity of (7, -3) becomes (5, -3); the slower axis is untouched.
    if (std::fmax(std::fabs(v.x), std::fabs(v.y)) >= fMax - DronePayloadLocal::kSpeedEpsilon)
      SetVelocityXY(DronePayloadLocal::Clamp(v.x, -fMax, fMax), DronePayloadLocal::Clamp(v.y, -fMax, fMax));
  }
}

// One alt-fire press grabs what the drone touches, the next lets go. The load is kept by collision
// id and looked up every update, so one that has left the world is noticed as null and dropped.
void DronePayload::Carry() {
  DroneBlock& d = m_Drone;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (!m_Tuning.m_CanPickUp || pPhysics == nullptr) return;
  const CollisionVec2 at = GetLegacyPosition();
  if ((d.m_Input.GetState(kInput_AltFire) & kEdgeBits) != 0) {
    if (d.m_Carried >= 0) {
      d.m_Carried = -1;
    } else if (PhysicsEntity* pFound =
                   pPhysics->CheckEntityCollisionTypes(this, at.x, at.y, kPickUpTypes, false)) {
      const CollisionVec2 from = pFound->GetLegacyPosition();
      d.m_Carried = pFound->GetPhysicsData().m_CollisionID;
      // The offset is drone minus load: a drone at (100, 50) and a load at (98, 60) give (2, -10).
      // With a velocity of (3, 0) the load then goes to (101, 60), where the drone's coming move
      // will need it.
      d.m_CarryOffset[0] = at.x - from.x;
      d.m_CarryOffset[1] = at.y - from.y;
    }
  }
  if (d.m_Carried < 0) return;
  PhysicsEntity* pLoad = pPhysics->PeekEntity(static_cast<uint32_t>(d.m_Carried));
  const CollisionVec2 v = GetVelocity();
  // A load that cannot move to its place is let go, so the drone never drags it through an
  // obstacle.
  if (pLoad == nullptr || pLoad == this ||
      !pLoad->MoveIfFreeXY(at.x + v.x - d.m_CarryOffset[0], at.y + v.y - d.m_CarryOffset[1])) {
    d.m_Carried = -1;
    return;
  }
  // The load is placed by hand each update, so speed of its own must not build up.
  pLoad->SetVelocityXY(0.0f, 0.0f);
}

void DronePayload::CollectCrates() {
  // The crate manager is the match's: a simulated drone takes nothing.
  if (IsInSimulation()) return;
  PhysicsMan* pPhysics = GetPhysicsMan();
  CrateMan* pCrates = CrateMan::GetInstance();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pPhysics == nullptr || pCrates == nullptr) return;
  DestructibleEntity* pOwner = pZarns != nullptr ? pZarns->GetZarnEntity(GetOwnerZarnIndex()) : nullptr;
  if (pOwner == nullptr) return;
  const CollisionVec2 at = GetLegacyPosition();
  const uint32_t uCount = pPhysics->GetTypeListCount(TaskType_Crate);
  for (uint32_t i = 0; i < uCount; ++i) {
    PhysicsEntity* pCrate = pPhysics->GetTypeListEntity(TaskType_Crate, i);
    if (pCrate == nullptr || pCrate == this) continue;
    const CollisionVec2 c = pCrate->GetLegacyPosition();
    // The tuned sizes are half extents around the drone, edge included: with 20 a crate 20 units
    // away is taken, one at 21 is not. The drone's owner is the collector.
    if (std::fabs(c.x - at.x) <= m_Tuning.m_CrateCollect[0] &&
        std::fabs(c.y - at.y) <= m_Tuning.m_CrateCollect[1])
      pCrates->TryCollectCrate(pOwner, pCrate, true);
  }
}

float DronePayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  // The missile's update may already have ended the flight, so this is checked before any input is
  // read.
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  DroneBlock& d = m_Drone;
  const bool bReal = !IsInSimulation();
  if ((d.m_Input.GetState(kInput_Fire) & kEdgeBits) != 0) {
    RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  if (bReal) {
    const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    // In a match of type 1 the turn time does not end the flight.
    const bool bTimed = !MatchSpec::IsAlive() || MatchSpec::GetType() != 1;
    if (pTurn != nullptr && bTimed && pTurn->GetTurnTimeRemaining() <= 0.01f) {
      RemoveFromPlay();
      return TaskMan::kLogicStep;
    }
  }
  // Steer comes first because Carry places the load using the velocity Steer leaves behind.
  Steer();
  Carry();
  if (d.m_MovingLeft || d.m_MovingRight || d.m_MovingUp || d.m_MovingDown)
    StartTrail();
  else
    StopTrail();
  const CollisionVec2 world = GetPosition();
  if (bReal)
    for (BaseSound* pSound : {m_pTrailSound, m_pIdleSound})
      if (pSound != nullptr && pSound->IsPlaying()) pSound->SetPosition(XVector2f{world.x, world.y});
  if (!d.m_Parked && m_Tuning.m_MaxFlightSpeed > DronePayloadLocal::kSpeedEpsilon) {
    // Banking follows sideways speed: with 0.1 turns at most, half the top speed to the right
    // gives -0.05. The clamp holds the angle within its maximum even if the speed is above the
    // limit.
    const float s = DronePayloadLocal::Clamp(GetVelocity().x / m_Tuning.m_MaxFlightSpeed, -1.0f, 1.0f);
    SetRotation(-m_Tuning.m_BankMaxTurns * s);
  }
  if (BaseMesh* pMesh = GetPayloadMesh()) pMesh->SetScale(0.3f, 0.3f, 1.0f);
  CollectCrates();
  if (GetHealth() != 0) {
    // Damage is applied after the health test, so its result is tested in the next update.
    ApplyPendingDamage();
    return TaskMan::kLogicStep;
  }
  RemoveFromPlay();
  return TaskMan::kLogicStep;
}

// Has no guard of its own against a second call, which would repeat the effects, so callers check
// IsInPlay first. A simulated drone returns after the state changes, before anything is seen or
// heard.
void DronePayload::RemoveFromPlay() {
  const bool bReal = !IsInSimulation();
  if (bReal && m_bLinkRegistered)
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Payload, kLinkName, m_uInputOwner);
  m_Drone.m_Carried = -1;
  MissilePayload::RemoveFromPlay();
  if (!bReal) return;
  const CollisionVec2 world = GetPosition();
  if (!m_Tuning.m_ExplosionParticle.IsEmpty())
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      const float afAt[2] = {world.x, world.y};
      pEffects->SpawnTransientParticle(m_Tuning.m_ExplosionParticle.c_str(), DronePayloadLocal::kEffectLayer,
                                       afAt, DronePayloadLocal::kWhite);
    }
  if (!m_Tuning.m_ExplosionSound.IsEmpty()) SoundMan::PlaySound(m_Tuning.m_ExplosionSound.c_str());
  for (BaseSound* pSound : {m_pTrailSound, m_pIdleSound})
    if (pSound != nullptr) pSound->Stop(1);
  if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
    // Whatever ended the flight, the turn is told that the gadget is free and the weapon spent.
    pTurn->SetGadgetBusy(false);
    pTurn->SetWeaponUsed(true);
  }
}

// Makes no blast of the missile's kind: physics goes off and the drone takes the common way out,
// once.
void DronePayload::Explode(const CollisionVec2& /*point*/) {
  SetPhysicsEnabled(false);
  if (IsInPlay(false, false)) RemoveFromPlay();
}

// Calls PhysicsEntity directly, so no version in MissilePayload takes part.
bool DronePayload::ApplyExplosion(const ExplosionDesc& desc) { return PhysicsEntity::ApplyExplosion(desc); }

// All three inputs are refused while the drone is in play and allowed once it is gone.
void DronePayload::HandleGadgetInput(PayloadInputQuery& rQuery) {
  const bool bGone = !IsInPlay(false, false);
  for (int i = 0; i < 3; ++i) rQuery.m_Allow[i] = bGone ? 1 : 0;
}

bool DronePayload::IsValidBlock(const uint8_t* pBlock) {
  DroneBlock d;
  // The bytes are copied into a real block, since the pointer need not be aligned for one.
  std::memcpy(static_cast<void*>(&d), pBlock, sizeof(d));
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  if (d.m_Parked > 1 || d.m_Lift > kMaxLift || d.m_Carried < -1) return false;
  for (const int32_t iFlag : {d.m_MovingLeft, d.m_MovingRight, d.m_MovingUp, d.m_MovingDown})
    if (iFlag != 0 && iFlag != 1) return false;
  // Steer never sets both sides at once, so a block that has both did not come from it.
  if (d.m_MovingLeft && d.m_MovingRight) return false;
  for (const float f : {d.m_CarryOffset[0], d.m_CarryOffset[1], d.m_SideStrength, d.m_LiftStrength})
    if (!std::isfinite(f)) return false;
  return true;
}

PAYLOAD_KIND_DATA_DEFINE_ON(DronePayload, MissilePayload, m_Drone)
