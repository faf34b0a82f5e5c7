// StickyGrenadePayload: a grenade that sticks where it first touches
// something: to the land at the point of contact, or to an entity (a
// creature, a crate, a vehicle...) that it then rides until its fuse sets it
// off. An explosion that blows away the land it clings to frees it, and it
// falls and bounces like a plain grenade again.
//
// Its 24-byte logical block goes into the snapshot in front of the
// missile's (its logical ranges are the missile's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/GrenadePayload.h"

class StickyGrenadePayload : public GrenadePayload {
  QEB_DECLARE_CLASS_RECORD(StickyGrenadePayload, XEntityClass)

 public:
  struct StickyBlock {
    uint8_t m_StuckToLand;
    uint8_t m_Pad0[3];
    float m_StuckPosition[2];  // legacy; zero when not stuck to land
    float m_Offset[2];         // carrier minus grenade at the moment it stuck
    int32_t m_StuckTo;         // collision id of the carrier, -1 none
  };
  static constexpr uint32_t kOwnDataSize = 24;
  // The longest march onto land, in unit steps.
  static constexpr uint32_t kMaxMarchSteps = 16384;

  StickyGrenadePayload();
  ~StickyGrenadePayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  int32_t GetEquipID() override { return 83; }
  void Drop(const PayloadDrop& drop) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  // Never pushed; frees a grenade whose anchoring land is gone.
  bool ApplyExplosion(const ExplosionDesc& desc) override;

  const StickyBlock& GetStickyBlock() const { return m_Sticky; }

 private:
  void StickToLand();

  StickyBlock m_Sticky;
};

static_assert(sizeof(StickyGrenadePayload::StickyBlock) == StickyGrenadePayload::kOwnDataSize);
static_assert(offsetof(StickyGrenadePayload::StickyBlock, m_StuckTo) == 20);
