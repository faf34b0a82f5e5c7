// BarbecuedSheepPayload: a sheep that lays a burning payload (the kind its
// data names as "ChainedPayloadID") at each jump, at most one per half
// second and none in its first second; its explosion releases its chained
// payloads as well. Its 12-byte block goes in front of the sheep's.
#pragma once

#include "game/equipment/SheepPayload.h"

class BarbecuedSheepPayload : public SheepPayload {
  QEB_DECLARE_CLASS_RECORD(BarbecuedSheepPayload, XEntityClass)

 public:
  struct BarbecueBlock {
    float m_SpawnTime;
    float m_DropInterval;
    float m_DropTimer;
  };
  static constexpr uint32_t kOwnDataSize = 12;

  BarbecuedSheepPayload();
  ~BarbecuedSheepPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  void Jump(int32_t iAngleDegrees, int32_t iSpeed) override;
  int32_t GetEquipID() override { return 64; }
  const BarbecueBlock& GetBarbecueBlock() const { return m_Barbecue; }

 private:
  BarbecueBlock m_Barbecue;
  uint8_t m_AltFireDrop = 0;
};

static_assert(sizeof(BarbecuedSheepPayload::BarbecueBlock) == BarbecuedSheepPayload::kOwnDataSize);
