/*
 * Takes a mine from its drop through arming, a lit fuse and either an explosion or a fizzle. Drop
 * resets the state, and LogicUpdate then drives each step: it arms a mine that has come to rest,
 * lights the fuse when FindTriggerEntity finds something in the arm radius, and ends in Explode or
 * Dud when the fuse has burnt down. Collide only marks impacts, whose sounds LogicUpdate plays
 * later. The phase flags and countdowns are held in m_Mine, while radii, delays and sound names
 * come from the tweak data.
 */
#include "game/equipment/MinePayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_MinePayload = {0x5B0E7A31, 0x93C4, 0x4D1E, {0x8F, 0x21, 0x6A, 0x0C, 0x4E, 0x77, 0x19, 0xD2}};

static const QebClassInfo s_MinePayloadInfo = {"MinePayload", 0, sizeof(MinePayload), &CLSID_MinePayload,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MinePayload::c_class(&s_MinePayloadInfo, &BasePayload::c_class, &QebCreateTracked<MinePayload>,
                                  kCategoryEntity, nullptr);

namespace MinePayloadLocal {

// The clip of a mine that is not burning, and the dud's fizzle effect mode.
constexpr const char* kOffAnim = "Off";
constexpr int32_t kDudEffectMode = 15;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
void Report(int iLine, const char* pszText) { QebAssertFailed("MinePayload", iLine, pszText); }
constexpr float kMovingThreshold = 10.0f;
bool IsVehicleType(int32_t iType) { return iType == TaskType_Vehicle || iType == TaskType_StaticGun; }
void PlayAt(const XString& strSound, const CollisionVec2& world) {
  const char* pszSound = strSound;
  if (pszSound[0] != '\0') SoundMan::PlaySoundAt(pszSound, XVector2f{world.x, world.y});
}
// An impact sound with the impact's strength as its "Velocity".
void PlayImpactAt(const XString& strSound, const CollisionVec2& world, float fStrength) {
  const char* pszSound = strSound;
  if (pszSound[0] != '\0')
    SoundMan::PlaySoundAtWithParameter(pszSound, XVector2f{world.x, world.y}, "Velocity", fStrength);
}
}  // namespace MinePayloadLocal

MinePayload::MinePayload() {
  SetTaskTypeAndMask(TaskType_Mine, 2);
  // Clears the whole block, so the defaults that are not zero have to follow it.
  std::memset(static_cast<void*>(&m_Mine), 0, sizeof(m_Mine));
  m_Mine.m_ImpactFullScale = 20.0f;
  m_Mine.m_ImpactMinSpeed = 0.1f;
  m_Mine.m_CurrentInterest = kNoInterestChosen;
}

MinePayload::~MinePayload() = default;

void MinePayload::Initialize() {
  BasePayload::Initialize();
  LoadPayloadTweaks();
  // Without tweak data the radii, delay and names keep the values they already have.
  if (GetTweakDatum() == nullptr) return;
  GetNumberParam("MineArmRadius", m_ArmRadius);
  GetNumberParam("MineDudRadius", m_DudRadius);
  GetNumberParam("MineSpinSpeed", m_SpinSpeed);
  GetNumberParam("MineUprightSpeed", m_UprightSpeed);
  GetNumberParam("MineArmDelaySecs", m_ArmDelay);
  XString strInterest;
  // Names are turned into interest levels once, so LogicUpdate can compare plain integers.
  if (GetTextParam("MineTickingInterest", strInterest)) m_TickingInterest = Interest::FromShortName(strInterest);
  if (GetTextParam("MineMovingInterest", strInterest)) m_MovingInterest = Interest::FromShortName(strInterest);
  if (GetTextParam("MineAboutExplodeInterest", strInterest))
    m_AboutExplodeInterest = Interest::FromShortName(strInterest);
  GetTextParam("TickSound", m_TickSound);
  GetTextParam("DudSound", m_DudSound);
  GetTextParam("ImpactSoundLandscape", m_ImpactSoundLandscape);
  GetTextParam("ImpactSoundVehicle", m_ImpactSoundVehicle);
  GetTextParam("TriggerSound", m_TriggerSound);
  GetTextParam("MineFuseAnim", m_FuseAnim);
  GetTextParam("DudParticleName", m_DudParticleName);
}

// New radii count from the next trigger check, but Drop alone reads the delay, so a mine already
// lying there keeps its running countdown.
void MinePayload::SetTuning(float fArmRadius, float fDudRadius, float fArmDelay) {
  m_ArmRadius = fArmRadius;
  m_DudRadius = fDudRadius;
  m_ArmDelay = fArmDelay;
}

void MinePayload::Drop(const PayloadDrop& drop) {
  m_Mine.m_DudShown = 0;
  BasePayload::Drop(drop);
  m_Mine.m_DropPosition[0] = drop.m_Position[0];
  m_Mine.m_DropPosition[1] = drop.m_Position[1];
  m_Mine.m_DropVelocity[0] = drop.m_Velocity[0];
  m_Mine.m_DropVelocity[1] = drop.m_Velocity[1];
  m_TriggerMask = kMineTriggerMask;
  m_Mine.m_Active = 1;
  m_Mine.m_EnteredSea = 0;
  m_Mine.m_Spare = 0;
  m_Mine.m_Dud = drop.m_Dud;
  m_Mine.m_CurrentInterest = kNoInterestChosen;

  SetPhysicsEnabled(true);
  if (!IsCollisionActive()) SetCollisionActive(true);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  // The drop position less the launch offset gives the point the mine came from: position (100,
  // 50) with offset (8, 0) gives (92, 50) before conversion.
  const CollisionVec2 previous = LegacyLandscape::LegacyToWorld(drop.m_Position[0] - drop.m_LaunchOffset[0],
                                                                drop.m_Position[1] - drop.m_LaunchOffset[1]);
  PlaceClearOfLand(world, kMineCollisionTypes, previous);
  SetVelocityXY(drop.m_Velocity[0], drop.m_Velocity[1]);
  SetCollisionTypeMask(static_cast<int32_t>(GetDropCollisionTypes()));
  // Mines sink at slightly different speeds, 0.80 to 0.85.
  const float e = (drop.m_Position[0] + drop.m_Position[1]) / 256.0f;
  // Taken from the drop position, not from a random number, so the same drop sinks alike in each
  // run. For x + y = 320, e is 1.25, its fraction 0.25 and the drag 0.8125. floor keeps the
  // fraction in 0 to 1 for negative sums too.
  SetSeaDrag(0.8f + (e - std::floor(e)) / 20.0f);
  SetBounceX(0.6f);
  SetBounceY(0.6f);
  bool bArmNow = m_ArmDelay <= 0.0f;
  // A mine placed on an object, or one whose word has 1 in its top byte, is armed within Drop
  // whatever the delay says.
  if (drop.m_PlacedObjectID != -1 || (drop.m_ArmAtOnceWord >> 24) == 1) {
    SetLandFriction(1.0f);
    bArmNow = true;
  } else {
    // No speed is kept along the surface on a hit until it is armed.
    SetLandDrag(0.0f);
  }
  SetMass(1.0f);
  SetClimbsSteps(false);
  SaveLastMotion();
  // Has to come before Arm, which sets the flag to 1.
  m_Mine.m_Armed = 0;
  if (bArmNow)
    Arm();
  else
    m_Mine.m_ArmCountdown = m_ArmDelay;
  // Dropping does not start the fuse, even for a mine armed at once; a later LogicUpdate has to
  // find a trigger first.
  m_Mine.m_FuseLit = 0;
  m_Mine.m_NextTickTime = 0.0f;
  m_Mine.m_FuseCountdown = 0.0f;
  SetRotation(0.0f);
  // An unlit mine shows its resting clip.
  StopPayloadAnim();
  PlayPayloadAnim(MinePayloadLocal::kOffAnim, true, false);
}

// Called by Drop for mines armed at once and by LogicUpdate for the rest. Zeroing the countdown
// also tells ApplyExplosion that the mine is no longer waiting.
void MinePayload::Arm() {
  SetLandFriction(1.0f);
  SetClimbsSteps(true);
  m_Mine.m_ArmCountdown = 0.0f;
  m_Mine.m_Armed = 1;
}

// Does only what is seen and heard, and nothing in simulation. The caller therefore makes the
// logical changes itself, and m_DudShown blocks a repeat until the next Drop.
void MinePayload::Dud() {
  if (m_Mine.m_DudShown || IsInSimulation()) return;
  const CollisionVec2 world = GetPosition();
  MinePayloadLocal::PlayAt(m_DudSound, world);
  if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_DudParticleName.IsEmpty()) {
    const float afAt[2] = {world.x, world.y};
    pEffects->SpawnTransientParticle(m_DudParticleName.c_str(), MinePayloadLocal::kDudEffectMode, afAt,
                                     MinePayloadLocal::kWhite);
  }
  m_Mine.m_DudShown = 1;
  StopPayloadAnim();
}

// Serves both radii: the arm radius to light the fuse and the dud radius when a marked dud burns
// down. It judges the first entity the physics reports and returns that one or null.
PhysicsEntity* MinePayload::FindTriggerEntity(float fRadius) {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return nullptr;
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  int32_t iList = 0;
  uint32_t uSlot = 0;
  PhysicsEntity* pEntity = pPhysics->GetFirstEntityInRange(world, fRadius, m_TriggerMask, &iList, &uSlot);
  if (pEntity == nullptr) return nullptr;
  const int32_t iType = pEntity->getTaskType();
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (MinePayloadLocal::IsVehicleType(iType)) {
    // An empty vehicle sets no mine off.
    const int32_t iVehicle = pVehicles != nullptr ? pVehicles->GetVehicleOfPart(pEntity->GetCollisionID(0)) : -1;
    // iVehicle stays -1 when there is no vehicle manager, so this test also keeps the null pointer
    // from being used.
    if (iVehicle != -1 && !pVehicles->HasOccupantZarn(iVehicle)) return nullptr;
    return pEntity;
  }
  if (iType == TaskType_ZarnInVehicle) {
    // The class is checked before the cast, because the task type is just a number and does not
    // prove the object is a Zarn.
    const int32_t iVehicle = pEntity->GetClass()->IsKindOf(&Zarn::c_class)
                                 ? static_cast<Zarn*>(pEntity)->GetVehicleIndex()
                                 : -1;
    if (iVehicle < 0 || pVehicles == nullptr) return nullptr;
    // Every part of the vehicle must be of a type that sets this mine off.
    const uint32_t uParts = pVehicles->GetPartCount(iVehicle);
    for (uint32_t i = 0; i < uParts; ++i) {
      PhysicsEntity* pPart = pPhysics->GetEntity(static_cast<uint32_t>(pVehicles->GetPartCollisionID(iVehicle, i)));
      // The mask has one bit per task type, and & 31 keeps the shift within 32 bits. One part that
      // is gone or of another type is enough to refuse the vehicle.
      if (pPart == nullptr || (m_TriggerMask & (1u << (pPart->getTaskType() & 31))) == 0) return nullptr;
    }
    return pEntity;
  }
  return pEntity;
}

// Answers for an entity as if it stood at worldPosition. Squares are compared to spare a root: a
// radius of 30 accepts up to 900, the limit included. Arming state and vehicle occupants are not
// looked at.
bool MinePayload::WouldTrigger(PhysicsEntity* pEntity, const CollisionVec2& worldPosition) {
  if (pEntity == nullptr || (m_TriggerMask & pEntity->GetTrackableBit()) == 0) return false;
  const CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(worldPosition.x, worldPosition.y);
  const Vec2& prev = GetPrevPositionRef();
  return m_ArmRadius * m_ArmRadius >= pEntity->GetDistanceSqBetween({prev.x, prev.y}, legacy);
}

float MinePayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  constexpr float s = TaskMan::kLogicStep;
  IsOnGround(false);
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 v = GetVelocity();
  const bool bMoving = IsMoving(MinePayloadLocal::kMovingThreshold);
  // With no match spec the length is 0, so a fuse lit in this update burns down in the next one.
  const float fFuseLength = MatchSpec::IsAlive() ? static_cast<float>(MatchSpec::GetMineFuseSecs()) : 0.0f;

  bool bArmNow = false;
  if (!m_Mine.m_Armed && m_Mine.m_Active) {
    if (m_Mine.m_ArmCountdown > 0.0f) m_Mine.m_ArmCountdown -= s;
    // The countdown alone does not arm. A mine still rolling when it ends is armed on the first
    // update that finds it at rest.
    bArmNow = !bMoving && m_Mine.m_ArmCountdown <= 0.0f;
  }
  bool bBurntDown = false;
  if (m_Mine.m_FuseLit) {
    if (m_Mine.m_FuseCountdown > 0.0f) m_Mine.m_FuseCountdown -= s;
    // In the sea the countdown goes on, but the mine does not go off.
    bBurntDown = !IsInSea() && m_Mine.m_FuseCountdown <= 0.0f;
  }
  if (bArmNow) {
    Arm();
  } else if (bBurntDown) {
    const bool bDuds = MatchSpec::IsAlive() && MatchSpec::GetAreDudMinesEnabled();
    // Three things make a fizzle: duds enabled in the match, a mine marked as a dud, and a trigger
    // within the dud radius at this moment. Otherwise even a marked dud explodes.
    if (bDuds && m_Mine.m_Dud == 1 && FindTriggerEntity(m_DudRadius) != nullptr) {
      Dud();
      // With the timers at kNever and m_Active at 0 the mine can neither arm nor light again until
      // its next Drop.
      m_Mine.m_FuseCountdown = m_Mine.m_ArmCountdown = kNever;
      m_Mine.m_FuseLit = m_Mine.m_Armed = m_Mine.m_Active = 0;
      RemoveActivity();
      StopPayloadAnim();
      PlayPayloadAnim(MinePayloadLocal::kOffAnim, true, false);
    } else {
      Explode(legacy);
      // The mine is out of play by now, so the rest of the update must not run.
      return TaskMan::kLogicStep;
    }
  }
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  // Checked after the burn-down, so a new fuse keeps its full length until the next update. A mine
  // armed just above can be lit in this same one.
  if (m_Mine.m_Armed && !m_Mine.m_FuseLit && m_Mine.m_Active && IsInPlay(false, false) && !IsInSea() &&
      FindTriggerEntity(m_ArmRadius) != nullptr) {
    m_Mine.m_NextTickTime = fLogicalTime;
    m_Mine.m_FuseLit = 1;
    m_Mine.m_FuseCountdown = fFuseLength;
    if (!IsInSimulation()) {
      StopPayloadAnim();
      PlayPayloadAnim(m_FuseAnim.c_str(), true, false);
      MinePayloadLocal::PlayAt(m_TriggerSound, world);
    }
  }
  if (IsBelowWorld(legacy.y)) {
    if (IsInPlay(false, false)) RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  if (IsInSea() && !m_Mine.m_EnteredSea) {
    // From here on the mine collides with the kOceanOnly types alone; the flag makes the switch a
    // single one.
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
    m_Mine.m_EnteredSea = 1;
  }
  if (!IsInSimulation()) {
    // The next tick time equals the lighting time at first, so the first tick sounds on the update
    // after lighting, and later ones follow at intervals of at least 0.25.
    if (m_Mine.m_FuseLit && fLogicalTime > m_Mine.m_NextTickTime) {
      m_Mine.m_NextTickTime = fLogicalTime + 0.25f;
      MinePayloadLocal::PlayAt(m_TickSound, world);
    }
    // Several hits between two updates give one sound, with the strength of the last one.
    if (m_Mine.m_LandImpactPending) {
      MinePayloadLocal::PlayImpactAt(m_ImpactSoundLandscape, world, m_Mine.m_ImpactStrength);
      m_Mine.m_LandImpactPending = 0;
    }
    if (m_Mine.m_VehicleImpactPending) {
      MinePayloadLocal::PlayImpactAt(m_ImpactSoundVehicle, world, m_Mine.m_ImpactStrength);
      m_Mine.m_VehicleImpactPending = 0;
    }
  }
  SetPositionXY(world.x, world.y);

  float r = GetRotation();
  if (bMoving) {
    r -= m_SpinSpeed * v.x;
  } else {
    // A whole turn is 1. A rotation of 1.75 drops to 0.75 and then to -0.25, so the mine rights
    // itself the shorter way round.
    if (std::fabs(r) > 1.0f) r -= std::trunc(r);
    if (r > 0.5f) r -= 1.0f;
    if (r < -0.5f) r += 1.0f;
    float k = 1.0f - m_UprightSpeed * s;
    // With a product of 0.1 the tilt loses a tenth per update. A product above 1 is cut to k = 0,
    // which stands the mine upright at once instead of swinging it past.
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    r *= k;
  }
  SetRotation(r);

  // An armed mine lying still is no activity; it has to be moving or burning.
  const bool bWanted = IsInPlay(false, false) && !IsInSea() && m_Mine.m_Active &&
                       (bMoving || (m_Mine.m_Armed && m_Mine.m_FuseLit));
  int32_t iLevel = m_TickingInterest;
  // The last second of the fuse outranks movement, and movement outranks ticking.
  if (m_Mine.m_FuseLit && m_Mine.m_FuseCountdown < 1.0f)
    iLevel = m_AboutExplodeInterest;
  else if (bMoving)
    iLevel = m_MovingInterest;
  if (bWanted != HasActivity()) {
    if (bWanted) {
      AddActivity();
      SetActivityFlag(true);
    } else {
      SetActivityFlag(false);
      SetActivityInterest(Interest::kInterest_None);
      RemoveActivity();
      // Remembered as none, so a later activity has its level sent afresh by the comparison below.
      m_Mine.m_CurrentInterest = Interest::kInterest_None;
      return TaskMan::kLogicStep;
    }
  }
  if (bWanted && iLevel != m_Mine.m_CurrentInterest) {
    m_Mine.m_CurrentInterest = iLevel;
    SetActivityInterest(iLevel);
  }
  return TaskMan::kLogicStep;
}

void MinePayload::Explode(const CollisionVec2& point) {
  BasePayload::Explode(point);
  m_Mine.m_FuseCountdown = 0.0f;
  m_Mine.m_FuseLit = 0;
  m_Mine.m_NextTickTime = 0.0f;
  m_Mine.m_Armed = 0;
  // Tested because the base explosion may already have taken the mine out of play.
  if (IsInPlay(false, false)) RemoveFromPlay();
}

bool MinePayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const bool bAnswer = BasePayload::Collide(pOther, iDirection);
  // Impact marks serve the sounds only, so simulation leaves them unset.
  if (IsInSimulation()) return bAnswer;
  const CollisionVec2 v = GetVelocity();
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  if (fSpeed > m_Mine.m_ImpactMinSpeed) {
    if (pOther != nullptr && MinePayloadLocal::IsVehicleType(pOther->getTaskType()))
      m_Mine.m_VehicleImpactPending = 1;
    else
      m_Mine.m_LandImpactPending = 1;
    // With the constructor's full scale of 20, a speed of 5 gives 0.25 and a speed of 30 is cut to
    // 1.
    float f = fSpeed / m_Mine.m_ImpactFullScale;
    m_Mine.m_ImpactStrength = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  }
  return bAnswer;
}

bool MinePayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  // Pushing is not supported here: the request is reported, and the base call gets false.
  if (bPush) {
    MinePayloadLocal::Report(__LINE__, "!bOverriddenPush");
    bPush = false;
  }
  if (pMover == nullptr) return false;
  const int32_t iType = pMover->getTaskType();
  // A tank mine neither pushes nor is pushed by creatures on foot: the
  // creature makes its own collision response.
  if (GetEquipID() == 76 && iType >= TaskType_Zarn && iType <= TaskType_ZarnRoping) return false;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // The pointer comparison comes first, as it is what shows that the mover is a Zarn and may be
  // cast.
  if (pZarns != nullptr && pMover == pZarns->GetCurrentZarnEntity() && static_cast<Zarn*>(pMover)->IsJetpackBoosting())
    return false;
  return BasePayload::CollideWithEntity(pMover, iDirection, bPush);
}

bool MinePayload::ApplyExplosion(const ExplosionDesc& desc) {
  const bool bApplied = BasePayload::ApplyExplosion(desc);
  // A blast gives a mine that is still counting down the land friction of an armed one; arming
  // itself still waits for the countdown.
  if (bApplied && m_Mine.m_ArmCountdown > 0.0f) SetLandFriction(1.0f);
  return bApplied;
}

bool MinePayload::IsValidBlock(const uint8_t* pBlock) {
  MineBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  for (const uint8_t u : {b.m_Active, b.m_EnteredSea, b.m_Spare, b.m_Dud, b.m_Armed, b.m_FuseLit, b.m_DudShown,
                          b.m_LandImpactPending, b.m_VehicleImpactPending})
    if (u > 1) return false;
  // kNoInterestChosen is a legal value, stored by the constructor and by Drop, so the upper bound
  // is inclusive.
  return b.m_CurrentInterest >= 0 && b.m_CurrentInterest <= kNoInterestChosen;
}

PAYLOAD_KIND_DATA_DEFINE(MinePayload, m_Mine)
