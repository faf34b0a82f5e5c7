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
// Its 128-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"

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
  void FireBullet();
  void ClearTarget();
  void SnapSweepRange();
  void SetTeam(int32_t iTeam) { m_Sentry.m_Team = iTeam; }
  float GetArmedRadius() const { return m_ArmedRadius; }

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
  SentryBlock m_Sentry;
};

// The light sentry gun: the same gun with the data of its own equipment.
class SentryGunLitePayload : public SentryGunPayload {
  QEB_DECLARE_CLASS_RECORD(SentryGunLitePayload, XEntityClass)

 public:
  int32_t GetEquipID() override { return 91; }
};

static_assert(sizeof(SentryGunPayload::SentryBlock) == SentryGunPayload::kOwnDataSize);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_State) == 20);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_Team) == 64);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_SweepLimits) == 100);
static_assert(offsetof(SentryGunPayload::SentryBlock, m_Settled) == 124);
