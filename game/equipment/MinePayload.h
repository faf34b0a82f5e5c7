// MinePayload: a placed mine. It lies on the landscape, arms after its arm
// delay once it rests, lights its fuse when an entity of its trigger types
// comes within its arm radius, and explodes when the fuse has burnt down,
// unless it is a dud with someone standing near it. While it rolls or
// ticks it holds a camera activity.
//
// Its 64-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"
#include "qeb/xbase/XString.h"

class MinePayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(MinePayload, XEntityClass)

 public:
  static constexpr uint32_t kMineTriggerMask = 0x0130013Cu;
  static constexpr uint32_t kMineCollisionTypes = 0x00361406u;
  static constexpr uint32_t kOceanOnly = 0x00040000u;
  static constexpr int32_t kNoInterestChosen = 12;
  static constexpr float kNever = 3.4028235e38f;

  struct MineBlock {
    float m_DropPosition[2];
    float m_DropVelocity[2];
    uint8_t m_Active;
    uint8_t m_EnteredSea;
    uint8_t m_Spare;
    uint8_t m_Dud;
    float m_ArmCountdown;
    uint8_t m_Armed;
    uint8_t m_Pad0[3];
    float m_FuseCountdown;
    uint8_t m_FuseLit;
    uint8_t m_Pad1[3];
    float m_NextTickTime;
    uint8_t m_DudShown;
    uint8_t m_Pad2[3];
    float m_ImpactFullScale;
    float m_ImpactMinSpeed;
    uint8_t m_LandImpactPending;
    uint8_t m_VehicleImpactPending;
    uint8_t m_Pad3[2];
    float m_ImpactStrength;
    int32_t m_CurrentInterest;
  };
  static constexpr uint32_t kOwnDataSize = 64;

  MinePayload();
  ~MinePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A mine block from outside: flags 0 or 1, an interest level 0..12.
  static bool IsValidBlock(const uint8_t* pBlock);

  void Explode(const CollisionVec2& point) override;
  bool IsDrowning() override { return m_Mine.m_EnteredSea != 0; }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  int32_t GetEquipID() override { return 16; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return kMineCollisionTypes; }
  float GetPlacementAvoidRadius() override { return m_ArmRadius; }

  float GetArmRadius() const { return m_ArmRadius; }
  // For the AI: whether the entity at that world position would light it.
  bool WouldTrigger(PhysicsEntity* pEntity, const CollisionVec2& worldPosition);
  // The entity within the radius that sets the mine off, or null.
  PhysicsEntity* FindTriggerEntity(float fRadius);
  void Arm();
  void Dud();

  const MineBlock& GetMineBlock() const { return m_Mine; }
  uint32_t GetTriggerMask() const { return m_TriggerMask; }
  // For kinds and tests that tune the mine without equipment data.
  void SetTuning(float fArmRadius, float fDudRadius, float fArmDelay);

 protected:
  uint32_t m_TriggerMask = kMineTriggerMask;
  float m_ArmRadius = 0.0f;
  float m_DudRadius = 0.0f;
  float m_SpinSpeed = 0.0f;
  float m_UprightSpeed = 0.0f;
  float m_ArmDelay = 0.0f;
  int32_t m_TickingInterest = 11;
  int32_t m_MovingInterest = 11;
  int32_t m_AboutExplodeInterest = 11;
  MineBlock m_Mine;
  XString m_TickSound, m_DudSound, m_ImpactSoundLandscape, m_ImpactSoundVehicle, m_TriggerSound, m_FuseAnim,
      m_DudParticleName;
};

static_assert(sizeof(MinePayload::MineBlock) == MinePayload::kOwnDataSize);
static_assert(offsetof(MinePayload::MineBlock, m_ArmCountdown) == 20);
static_assert(offsetof(MinePayload::MineBlock, m_FuseCountdown) == 28);
static_assert(offsetof(MinePayload::MineBlock, m_NextTickTime) == 36);
static_assert(offsetof(MinePayload::MineBlock, m_ImpactFullScale) == 44);
static_assert(offsetof(MinePayload::MineBlock, m_ImpactStrength) == 56);
static_assert(offsetof(MinePayload::MineBlock, m_CurrentInterest) == 60);
