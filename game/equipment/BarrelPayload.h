// BarrelPayload: an oil barrel laid on the landscape. One point of damage
// destroys it; it then explodes where the blast reached it, at once or
// after its explosion delay (always after the delay when another barrel's
// blast destroyed it, so that rows of barrels go up one after another), and
// releases its chained payloads (the burning oil). Explosions and entities
// never push it; in the sea it sinks straight down.
//
// Its 12-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"

class BarrelPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(BarrelPayload, XEntityClass)

 public:
  static constexpr uint32_t kBarrelCollisionTypes = 0x01340F3Eu;
  static constexpr uint32_t kOceanOnly = 0x00040000u;

  struct BarrelBlock {
    float m_ExplodeDelay;
    int32_t m_AboutToExplodeInterest;
    uint8_t m_IgnoreExplosionDelay;
    uint8_t m_Pad[3];
  };
  static constexpr uint32_t kOwnDataSize = 12;

  BarrelPayload();
  ~BarrelPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A barrel block from outside: a flag 0 or 1, an interest 0..11, a delay
  // that is a number of 0 or more.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "OilDrum"; }
  bool TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) override;
  float GetDeathDelay() override { return m_Barrel.m_ExplodeDelay; }
  void Explode(const CollisionVec2& point) override;
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  int32_t GetEquipID() override { return 46; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return kBarrelCollisionTypes; }

  const BarrelBlock& GetBarrelBlock() const { return m_Barrel; }
  // For tests and kinds that tune the barrel without equipment data.
  void SetTuning(float fExplodeDelay, bool bIgnoreExplosionDelay);

 private:
  // The about-to-explode interest, and the camera centred on the barrel.
  void ShowAboutToExplode();
  bool IsUnderWater();

  BarrelBlock m_Barrel;
};

static_assert(sizeof(BarrelPayload::BarrelBlock) == BarrelPayload::kOwnDataSize);
static_assert(offsetof(BarrelPayload::BarrelBlock, m_AboutToExplodeInterest) == 4);
static_assert(offsetof(BarrelPayload::BarrelBlock, m_IgnoreExplosionDelay) == 8);
