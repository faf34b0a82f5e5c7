// ElectricSheepPayload: a sheep that shocks the nearest creature, sentry
// gun, barrel, vehicle or static gun within the bolt's "ShockRange" every
// "ShockDelay" seconds (the first half a second later), by releasing its
// chained payloads (the shock bolt) at the target; with nothing in range
// it looks again every tick. Its 16-byte block goes in front of the sheep's.
#pragma once

#include "game/equipment/SheepPayload.h"

class ElectricSheepPayload : public SheepPayload {
  QEB_DECLARE_CLASS_RECORD(ElectricSheepPayload, XEntityClass)

 public:
  static constexpr uint32_t kTargetSet = 0x32093Cu;
  static constexpr int32_t kBoltEquip = 96;

  struct ElectricBlock {
    float m_ShockDelay;
    float m_ShockTimer;
    float m_ShockRange;
    int32_t m_LauncherID;
  };
  static constexpr uint32_t kOwnDataSize = 16;

  ElectricSheepPayload();
  ~ElectricSheepPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  int32_t GetEquipID() override { return 95; }
  const ElectricBlock& GetElectricBlock() const { return m_Electric; }
  // The nearest entity of the target set in range, or null.
  PhysicsEntity* FindTarget();

 private:
  ElectricBlock m_Electric;
};

static_assert(sizeof(ElectricSheepPayload::ElectricBlock) == ElectricSheepPayload::kOwnDataSize);
