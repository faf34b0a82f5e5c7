// SentryGunPayload: a placed gun. Once set down it boots, then sweeps its
// barrel 30 degrees either side of its facing, looks for moving enemy
// creatures within its sight range and cone, turns toward the one nearest
// its barrel, and fires hit-scan bullets (each an explosion where the ray
// hits) while the target stays in sight. Its ammunition is refilled at the
// start of every turn; it can be shot to pieces, and it switches itself off
// for good in the sea. A sweep tests at most MaxRayTracesPerFrame rays a
// tick and resumes at the next creature on the following tick.
//
// The AI asks it whether a point is covered (CanShootPoint) and, without a
// gun, whether a gun set down at a point would hit a creature (CanHitFrom).
//
// Its look: the activation, idle, firing, barrel-aim, alert, team-colour
// and foot-angle clips of its mesh, eleven sounds, the damage and shell
// effects, bullet tracers, a camera interest that follows its state and,
// with "LandscapeObjectDebug", a debug view of its sight. None of it runs in
// an AI simulation.
//
// Its 128-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/BulletTracers.h"
#include "game/equipment/BasePayload.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class SentryGunPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(SentryGunPayload, XEntityClass)

 public:
  enum SentryState : int32_t {
    kSentryState_Booting = 0,
    kSentryState_Scanning = 1,
    kSentryState_Locking = 2,
    kSentryState_LostTarget = 3,
    kSentryState_Firing = 4,
    kSentryState_Disabled = 5,
    kSentryState_OutOfAmmo = 6,
  };
  static constexpr uint32_t kCollisionTypes = 0x00361406u;
  static constexpr uint32_t kOceanOnly = 0x00040000u;
  // What hides a target from the gun: crates, magnets and barrels.
  static constexpr uint32_t kSightBlockers = 0x00021400u;
  // What a bullet stops at: creatures (not in vehicles), mines, crates,
  // magnets, barrels, the sea, vehicles, static guns and drones.
  static constexpr uint32_t kBulletTargets = 0x0136173Cu;
  // What blocks a gun's shot in the AI's placement test: creatures, crates,
  // magnets, barrels, vehicles and static guns.
  static constexpr uint32_t kPlacementBlockers = 0x0032157Cu;
  static constexpr float kPlacementRange = 750.0f;
  static constexpr float kNoAngle = 360.0f;
  static constexpr uint8_t kFlag_TargetingEnabled = 1u << 0;
  static constexpr uint8_t kFlag_Spare = 1u << 1;
  static constexpr uint8_t kFlag_DamageEffect = 1u << 2;
  // Clip limits of the feet: 50 degrees either way.
  static constexpr float kMaxFootAngle = 0.87266463f;
  // The gun's own impact sound starts above this speed and is full at the
  // second.
  static constexpr float kImpactMinSpeed = 0.1f;
  static constexpr float kImpactFullSpeed = 20.0f;
  static constexpr int32_t kDebugCircleSegments = 32;

  enum Sound : int32_t {
    kSound_TrackingLoop = 0,
    kSound_StartFiring,
    kSound_StopFiring,
    kSound_ServoLoop,
    kSound_ServoRelease,
    kSound_GunImpact,
    kSound_Fire,
    kSound_FireEmpty,
    kSound_ImpactLandscape,
    kSound_ImpactVehicle,
    kSound_ImpactWater,
    kNumSounds
  };
  // The tweak keys of the sounds, in Sound order.
  static const char* const kSoundKeys[kNumSounds];
  enum Anim : int32_t { kAnim_Activate = 0, kAnim_Idle, kAnim_Aim, kAnim_Firing, kAnim_Alert, kAnim_FootAngle, kNumAnims };

  struct SentryBlock {
    uint32_t m_Reserved[4];
    uint8_t m_Flags;
    uint8_t m_Pad0[3];
    int32_t m_State;
    float m_TimeInState;
    float m_BarrelAngle;   // degrees, 0 right, 180 left
    float m_DesiredAngle;  // kept within -90..270
    float m_AimDir[2];
    float m_DebugLength;
    uint8_t m_Initialised;
    uint8_t m_Pad1[3];
    float m_AimAnimPhase;
    float m_TurnSpeed;  // degrees a second
    int32_t m_StateAnim;
    int32_t m_Team;
    int32_t m_Ammo;
    int32_t m_RaysThisTick;
    int32_t m_SweepCursor;
    float m_BestAngle;
    int32_t m_TargetZarn;
    float m_ShotTimer;  // -1 not running
    int32_t m_DamageEffect;
    int32_t m_ShellEffect;
    float m_SweepLimits[2];
    int32_t m_SweepUp;  // 1 increasing angle, 0 decreasing
    float m_FootAngle;  // radians
    int32_t m_EmptyClicks;
    int32_t m_TargetDrone;
    uint8_t m_Settled;
    uint8_t m_Pad2[3];
  };
  static constexpr uint32_t kOwnDataSize = 128;

  SentryGunPayload();
  ~SentryGunPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void Suspend() override;
  void OnRemoved() override;
  // The pools' sentries are written while they wait, put in play or not
  // (the per-tick checksums' check found it): read every tick.
  bool KeepsDataWhileResting() const override { return false; }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A block from outside: a known state, flags and bytes in range, the
  // sweep direction 0 or 1, finite angles.
  static bool IsValidBlock(const uint8_t* pBlock);

  float GetDeathDelay() override { return m_ExplodeDelay; }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  void RemoveFromPlay() override;
  void AddPendingDamage(int32_t iDamage, int32_t iType) override;
  int32_t GetEquipID() override { return 9; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return kCollisionTypes; }
  float GetPlacementAvoidRadius() override { return m_ArmedRadius; }
  void OnRoundStart() override { m_Sentry.m_Flags |= kFlag_TargetingEnabled; }
  void OnTurnStart() override { m_Sentry.m_Ammo = static_cast<int32_t>(m_NumBullets); }

  virtual void SetState(float fTime, int32_t iState);
  void LookForTarget(float fTime);
  bool CanTargetPoint(const CollisionVec2& point);
  bool CheckCreatureTarget(int32_t iZarn, bool bMustHaveMoved);
  bool CheckDroneTarget(int32_t iIndex, bool bMustMove);
  CollisionVec2 GetCreatureAimPoint(int32_t iZarn) const;
  // The drone's world position with half its collision height added.
  CollisionVec2 GetDroneAimPoint(int32_t iIndex);
  void FireBullet();
  void ClearTarget();
  void SnapSweepRange();
  // Stores the team and, for a team with a mesh, plays its colour clip
  // ("Team1" .. "Team6" by the team's colour index).
  void SetTeam(int32_t iTeam);
  float GetArmedRadius() const { return m_ArmedRadius; }

  // --- presentation (nothing in an AI simulation) ---
  virtual void UpdateAnimations(float fLogicalTime);
  virtual void UpdateAimAnim();
  virtual void UpdateAlertAnim();
  virtual void UpdateStateAnim();
  // Stops the old clip and starts the new one (looping or once, at time 0
  // for a negative time) when they differ; else only the speed and, for a
  // time of 0 or more, the time.
  void SwitchAnim(int32_t iOld, int32_t iNew, float fSpeed, bool bLoop, float fTime);
  // The mesh's clip of that name, -1 when it has none; asked of a mesh that
  // is not ready it reports and answers -1.
  int32_t GetAnimID(const char* pszName);
  // The aim clip's time for a barrel angle: the angle wrapped into 0..360,
  // over 360, times 2.
  static float AimPhase(float fBarrelDegrees);
  // The foot clip's time for a foot angle in radians (clamped to 50
  // degrees either way).
  static float FootAnimTime(float fFootAngle);
  // The foot angle of the slope probe's normal (rise, steps): its arc
  // tangent; a zero normal (no direction) is reported and keeps the
  // previous angle.
  static float FootAngleOnSlope(const CollisionVec2& normal, float fPrevious);
  // Measures the ground slope under the gun into the foot angle.
  void SettleOnLand();
  // A measured foot angle poses the foot clip (then settled is cleared).
  void ApplyFootAngle();
  void PlaySound(int32_t iSound);
  void StopSound(int32_t iSound);
  void StopAllSounds();
  bool IsSoundPlaying(int32_t iSound) const;
  BaseSound* GetSound(int32_t iSound) const { return iSound >= 0 && iSound < kNumSounds ? m_apSounds[iSound] : nullptr; }
  // Creates the named effect into the handle when it has none; with a
  // point and rotation starts it there turned, else at the gun, following.
  void StartEffect(const char* pszName, int32_t& rHandle, const float* pPoint, const float* pRotation);
  void ReleaseParticleEffect(int32_t& rHandle);
  void EmitShell();
  virtual void DrawDebug();
  void UpdateInterest();
  void DropActivity();
  int32_t GetAnimIDOf(int32_t iAnim) const { return iAnim >= 0 && iAnim < kNumAnims ? m_aiAnims[iAnim] : -1; }
  const BulletTracers& GetTracers() const { return m_Tracers; }
  bool IsDebugView() const { return m_bDebug; }
  void SetDebugView(bool bOn) { m_bDebug = bOn; }
  // Debug lines drawn by the last DrawDebug (for tests).
  int32_t GetDebugLineCount() const { return m_iDebugLines; }

  // For the AI: whether this gun would shoot at a creature of the alliance
  // standing at the world point (a crate with the given collision id does
  // not hide it).
  bool CanShootPoint(const CollisionVec2& point, int32_t iAlliance, int32_t iCollisionID);
  // For the AI, without a gun: whether a gun at the sentry point would hit
  // the creature of that match-wide index at the target point (world
  // points, the main physics world): nearer than kPlacementRange, no land
  // between, and the first object on the line the creature or none. The
  // creature of index iIgnoredZarn (the one setting the gun down stands
  // where it goes) never blocks; -1 ignores none.
  static bool CanHitFrom(int32_t iZarn, const CollisionVec2& target, const CollisionVec2& sentry,
                         int32_t iIgnoredZarn = -1);

  const SentryBlock& GetSentryBlock() const { return m_Sentry; }
  CollisionVec2 GetMuzzle();
  // For kinds and tests that tune the gun without equipment data.
  struct Tuning {
    float m_ArmedRadius, m_ConeOfSight, m_BootTime, m_LostTargetResetTime, m_ScanSpeed, m_TargetLockSpeed;
    uint32_t m_NumBullets;
    float m_DelayBetweenBullets, m_ScatterAngle;
    uint32_t m_MaxRays;
    float m_DegreesOfFire, m_BulletOffsetY;
    uint32_t m_NumEmptyShots;
  };
  void SetTuning(const Tuning& t);

 protected:
  // The gun's alliance: its team's, -1 without a team.
  int32_t GetSentryAlliance() const;
  // The target (creature or drone) checked again, without the movement
  // condition; no target at all counts as valid.
  bool IsTargetStillValid();
  static float Wrap(float fDegrees);

  float m_ExplodeDelay = 0.0f;
  float m_Mass = 1.0f;
  float m_BounceLevel = 0.0f;
  float m_BounceFriction = 0.0f;
  float m_LaunchForce = 1.0f;
  float m_AirFriction = 0.0f;
  float m_WindResponse = 0.0f;
  uint32_t m_MaxHealth = 0;
  float m_ArmedRadius = 0.0f;
  float m_ConeOfSight = 360.0f;
  float m_BootTime = 0.0f;
  float m_LostTargetResetTime = 0.0f;
  float m_ScanSpeed = 0.0f;
  float m_TargetLockSpeed = 0.0f;
  uint32_t m_NumBullets = 0;
  float m_DelayBetweenBullets = 0.0f;
  float m_ScatterAngle = 0.0f;
  float m_VehiclePushScalar = 1.0f;
  uint32_t m_MaxRays = 1;
  float m_DegreesOfFire = 0.0f;
  float m_BulletOffset[2] = {0.0f, 0.0f};
  uint32_t m_NumEmptyShots = 0;
  const QebScript::Datum* m_pBulletExplosion = nullptr;  // owned by the equipment data
  float m_DamageHealthFactor = 0.0f;
  XString m_DamageParticle, m_ShellEffectName;
  XString m_AnimNames[kNumAnims];
  int32_t m_aiAnims[kNumAnims] = {-1, -1, -1, -1, -1, -1};
  BaseSound* m_apSounds[kNumSounds] = {};  // children of the gun
  BulletTracers m_Tracers;
  bool m_bDebug = false;
  int32_t m_iDebugLines = 0;
  // Whether the log has named this burst's first shot (not logical).
  bool m_bBurstSaid = false;
  SentryBlock m_Sentry;

  // The sound of a bullet's impact for what it hit (-1 none).
  static int32_t ImpactSoundFor(bool bLand, const PhysicsEntity* pHit);
  void LookUpAnims();
  void DrawDebugLine(const float afFrom[3], const float afTo[3], float fWidth, const float afColour[4]);
  void GetDebugColour(float afOut[4]) const;
};

// The light sentry gun: the same gun with the data of its own equipment.
class SentryGunLitePayload : public SentryGunPayload {
  QEB_DECLARE_CLASS_RECORD(SentryGunLitePayload, XEntityClass)

 public:
  int32_t GetEquipID() override { return 91; }
};

// The mini gun: a sentry gun with a class record of its own and no payload
// kind of its own; behaviour and data as the sentry gun's.
class SentryMiniGunPayload : public SentryGunPayload {
  QEB_DECLARE_CLASS_RECORD(SentryMiniGunPayload, XEntityClass)
};

// The KX7 sentry gun: while it fires it also launches an alternate payload
// ("AlternatePayload") every "AlternatePayloadRateOfFire" seconds from
// beside the barrel. Its 4-byte block (the alternate timer) goes into the
// snapshot in front of the sentry's.
class KX7SentryGunPayload : public SentryGunPayload {
  QEB_DECLARE_CLASS_RECORD(KX7SentryGunPayload, XEntityClass)

 public:
  static constexpr float kDebugRadius = 5.0f;
  struct KX7Block {
    float m_AlternateTimer;
  };
  static constexpr uint32_t kOwnDataSize = 4;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void SetState(float fTime, int32_t iState) override;
  void DrawDebug() override;
  int32_t GetEquipID() override { return 99; }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A finite timer.
  static bool IsValidBlock(const uint8_t* pBlock);

  // Where the alternate payload leaves: beside the barrel on its upper side
  // (world coordinates).
  virtual CollisionVec2 GetAlternateLaunchPoint();

  struct AlternateTuning {
    int32_t m_Kind = -1;
    float m_Period = 999.0f;
    float m_Power = 0.0f;
    float m_DropOffsetY = 0.0f;
    float m_AlternateOffset[2] = {0.0f, 0.0f};
  };
  void SetAlternateTuning(const AlternateTuning& t) { m_Alt = t; }
  const AlternateTuning& GetAlternateTuning() const { return m_Alt; }
  const KX7Block& GetKX7Block() const { return m_KX7; }
  uint32_t GetAlternateLaunches() const { return m_uLaunches; }

 private:
  AlternateTuning m_Alt;
  KX7Block m_KX7{0.0f};
  uint32_t m_uLaunches = 0;  // not logical: for the log and tests
};

static_assert(sizeof(SentryGunPayload::SentryBlock) == SentryGunPayload::kOwnDataSize);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_State) == 20);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_Team) == 64);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_SweepLimits) == 100);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_Settled) == 124);
