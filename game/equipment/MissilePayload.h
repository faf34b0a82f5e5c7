// MissilePayload: the base of everything thrown or fired that then flies
// under physics until it goes off (grenades, shells, bombs and their
// fragments). It launches the payload with its launch force, sets up the
// flight physics from the equipment data, turns it along its flight, counts
// its fuse, goes off on contact with the task types of its impact set,
// counts bounces (with an optional bounce explosion), and sinks in the sea.
// The kinds set the modes and sets in their constructors.
//
// Its 316-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class MissilePayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(MissilePayload, XEntityClass)

 public:
  // Flags of the logical block.
  static constexpr uint8_t kFlag_InSea = 1u << 0;
  static constexpr uint8_t kFlag_FuseExpired = 1u << 1;
  static constexpr uint8_t kFlag_IgnoreResting = 1u << 2;
  static constexpr uint8_t kFlag_Armed = 1u << 3;
  static constexpr uint8_t kFlag_VehicleImpact = 1u << 4;
  static constexpr uint8_t kFlag_OtherImpact = 1u << 5;
  static constexpr uint32_t kOceanOnly = 1u << TaskType_Ocean;
  // The task-type sets the kinds bounce off or go off on. A: land, creatures
  // on foot (not on a rope), crates, sentry guns, magnets, barrels, the sea,
  // vehicles and static guns. B: as A with creatures on a rope and without
  // the sea; B1 without batting creatures; B2 without sentry guns too.
  static constexpr uint32_t kSetA = 0x361D1Eu;
  static constexpr uint32_t kSetB = 0x321D3Eu;
  static constexpr uint32_t kSetB1 = 0x321C3Eu;
  static constexpr uint32_t kSetB2 = 0x32143Eu;
  static constexpr float kMovingThreshold = 1.5258789e-05f;

  struct MissileBlock {
    uint8_t m_Flags;
    uint8_t m_Pad0[3];
    float m_InitialFuse;
    float m_Fuse;  // -1 no fuse
    float m_FuseExpire;
    float m_AbsoluteFuse;
    float m_DrownActivityTimer;
    int32_t m_RotationMode;
    uint32_t m_RemainingBounces;
    float m_ImpactDirection[2];
    float m_ImpactNormaliser;
    float m_MinImpactSpeed;
    float m_ImpactAirTime;
    float m_ImpactSoundTimer;
    float m_LaunchPosition[2];
    float m_LaunchVelocity[2];
    float m_LastCollisionPosition[2];
    float m_BounceExplosionOffset[2];
    ExplosionDesc m_BounceExplosion;
    uint8_t m_Bounced;
    uint8_t m_UnlimitedBounces;
    uint8_t m_BounceExplosionLoaded;
    uint8_t m_PostEffectOnBounce;
    uint32_t m_ImpactSet;
  };
  static constexpr uint32_t kOwnDataSize = 316;

  MissilePayload();
  ~MissilePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A missile block from outside: flags, modes, timers and the bytes in
  // range; a bad block is refused whole.
  static bool IsValidBlock(const uint8_t* pBlock);

  void RemoveFromPlay() override;
  void Explode(const CollisionVec2& point) override;
  bool IsDrowning() override { return (m_M.m_Flags & kFlag_InSea) != 0; }
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  // Explosions never push or hurt a missile in flight.
  bool ApplyExplosion(const ExplosionDesc&) override { return false; }
  int32_t GetEquipID() override;
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return m_CollisionOnlySet | m_M.m_ImpactSet; }
  float GetFuseTimeRemaining() override { return m_M.m_Fuse; }
  CollisionVec2 GetImpactDirection() override { return {m_M.m_ImpactDirection[0], m_M.m_ImpactDirection[1]}; }

  // --- new operations ---
  // Called when the fuse has run out: no fuse any more, and the missile
  // goes off at its next explosion check (a kind may do otherwise).
  virtual void ClearFuse();
  // Below 0 the missile has no fuse.
  void SetFuse(float fSeconds);
  void LoadBounceExplosion();
  ExplosionDesc GetBounceExplosionDesc() const { return m_M.m_BounceExplosion; }
  CollisionVec2 GetBounceExplosionOffset() const {
    return {m_M.m_BounceExplosionOffset[0], m_M.m_BounceExplosionOffset[1]};
  }
  const XString& GetBounceChainedPayloadName() const { return m_BounceChainedName; }
  // Creatures in the explosion's range play their "a payload landed
  // nearby" act next.
  void AlarmZarns(const CollisionVec2& world);
  // The kind's impact effect at the world position.
  void StartImpactEffect(const CollisionVec2& world);
  void PlayImpactSound(const XString& strSound);
  void HandleBounce();
  void PlaySplashSound();
  // A bomb's looping flight sound (a child of the payload; none in an AI
  // simulation): started at the drop with the sound id, stopped when the
  // payload sinks or leaves play, and following it while it plays.
  void StartFlightSound(BaseSound* pSound, const XString& strSoundID);
  void FollowWithFlightSound(BaseSound* pSound);
  void StopFlightSound(BaseSound* pSound);

  uint32_t GetRemainingBounces() const { return m_M.m_RemainingBounces; }
  uint32_t GetImpactSet() const { return m_M.m_ImpactSet; }
  void SetImpactSet(uint32_t uSet) { m_M.m_ImpactSet = uSet; }
  void SetRotationMode(int32_t iMode) { m_M.m_RotationMode = iMode; }
  void SetBounced(bool b) { m_M.m_Bounced = b ? 1 : 0; }
  const MissileBlock& GetMissileBlock() const { return m_M; }
  bool IsArmed() const { return (m_M.m_Flags & kFlag_Armed) != 0; }

 protected:
  // The settings of the straight-flying shells (the bazooka's and the
  // vehicle guns'): turned along the flight, going off on the set given,
  // colliding only with the sea besides.
  void UseShellSettings(uint32_t uImpactSet) {
    SetTaskTypeAndMask(TaskType_Missile, 2);
    m_M.m_RotationMode = 2;
    m_BounceMode = 2;
    m_ExplodeMode = 0;
    m_M.m_ImpactSet = uImpactSet;
    m_CollisionOnlySet = kOceanOnly;
  }

  // Set by the kinds' constructors (not in the snapshot).
  int32_t m_BounceMode = 0;
  int32_t m_ExplodeMode = 0;
  uint32_t m_CollisionOnlySet = 0;
  uint32_t m_ContactSet = 1u << 3;
  float m_LaunchForce = 0.0f;

  // Tweak values.
  float m_FuseTimeSecs = 0.0f;
  float m_FuseExpireDelaySecs = 0.0f;
  bool m_FuseExpireWhenResting = false;
  float m_AbsoluteFuseTime = 0.0f;
  bool m_AlarmsZarns = false;
  float m_SplashImpact = 1.0f;
  float m_DrownActivityTimeout = 0.0f;
  float m_MinDetonateDist = 0.0f;
  bool m_IgnoreResting = false;
  float m_BeyondSeaBottomOffset = 0.0f;
  float m_BounceLevelX = 0.0f;
  float m_BounceLevelY = 0.0f;
  uint32_t m_BounceCount = 0;
  float m_BounceFriction = 0.0f;
  float m_Mass = 1.0f;
  float m_AirFriction = 0.0f;
  float m_WindResponse = 0.0f;
  float m_GravityResponse = 1.0f;
  XString m_ImpactEffect;
  XString m_SplashSound;
  float m_ImpactAirTimeTweak = 0.0f;
  bool m_PlaysPostEffectOnBounce = false;
  XString m_ImpactSoundLandscape;
  XString m_ImpactSoundVehicle;
  float m_ImpactNormalizer = 0.0f;
  bool m_EscapeFromOwnerPos = false;
  XString m_BounceChainedName;
  int32_t m_PayloadInterest = 5;  // "PayloadInterest", kept while the missile sinks

  MissileBlock m_M;

 private:
  void Arm(const CollisionVec2& legacy, const CollisionVec2& velocity);
  void UpdateSea(const CollisionVec2& legacy);
};

static_assert(sizeof(MissilePayload::MissileBlock) == MissilePayload::kOwnDataSize);
static_assert(offsetof(MissilePayload::MissileBlock, m_BounceExplosion) == 88);
static_assert(offsetof(MissilePayload::MissileBlock, m_ImpactSet) == 312);
