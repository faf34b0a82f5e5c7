// OldLadyPayload: the old lady, a walking animal that releases her gas (her
// chained payloads) where she stands, first "GasDelay" seconds after her
// drop and again after the same, then at intervals of a fresh random share
// of GasDelay; she has no trigger and ends by her fuse. Her 8-byte block
// goes in front of the animal's.
#pragma once

#include "game/equipment/AnimalPayload.h"
#include "qeb/xbase/XString.h"

class OldLadyPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(OldLadyPayload, XEntityClass)

 public:
  struct OldLadyBlock {
    float m_NextInterval;
    float m_GasTimer;
  };
  static constexpr uint32_t kOwnDataSize = 8;

  OldLadyPayload();
  ~OldLadyPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  int32_t GetEquipID() override { return 19; }
  const OldLadyBlock& GetOldLadyBlock() const { return m_Lady; }

 private:
  OldLadyBlock m_Lady;
  XString m_GasSound;
  float m_GasDelay = 0.0f;
};

static_assert(sizeof(OldLadyPayload::OldLadyBlock) == OldLadyPayload::kOwnDataSize);
