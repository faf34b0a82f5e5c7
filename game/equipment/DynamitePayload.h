// DynamitePayload: a stick of dynamite. It falls, bounces and lies where it
// lands while its fuse burns, the fuse sound playing at the spot where it was
// dropped, until the missile's fuse sets it off. Its mesh never turns.
// Poisoned dynamite and the Ming vase are the same stick whose explosion
// also releases chained payloads.
//
// Its 12-byte logical block goes into the snapshot in front of the
// missile's (its logical ranges are the missile's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"

class DynamitePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(DynamitePayload, XEntityClass)

 public:
  struct DynamiteBlock {
    uint8_t m_StartFuseSound;
    uint8_t m_StopFuseSound;
    uint8_t m_Pad0[2];
    float m_SoundPosition[2];  // world
  };
  static constexpr uint32_t kOwnDataSize = 12;

  DynamitePayload();
  ~DynamitePayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  int32_t GetEquipID() override { return 15; }
  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;

  const DynamiteBlock& GetDynamiteBlock() const { return m_Dynamite; }

 private:
  DynamiteBlock m_Dynamite;
};

static_assert(sizeof(DynamitePayload::DynamiteBlock) == DynamitePayload::kOwnDataSize);
static_assert(offsetof(DynamitePayload::DynamiteBlock, m_SoundPosition) == 4);
