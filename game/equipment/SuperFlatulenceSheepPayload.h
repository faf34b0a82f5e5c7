// SuperFlatulenceSheepPayload: a super sheep that, while it flies, releases
// its chained payloads (gas) at its first flight tick and then at intervals
// of "FartSpeed" plus a random share of "FartSpeedVariation". Its 24-byte
// block goes in front of the super sheep's.
#pragma once

#include "game/equipment/SuperSheepPayload.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xbase/XString.h"

class SuperFlatulenceSheepPayload : public SuperSheepPayload {
  QEB_DECLARE_CLASS_RECORD(SuperFlatulenceSheepPayload, XEntityClass)

 public:
  struct FlatulenceBlock {
    float m_GasTimer;
    float m_FartSpeed;
    float m_FartSpeedVariation;
    float m_LatestStep;
    XRandomLatch m_Latch;
  };
  static constexpr uint32_t kOwnDataSize = 24;

  SuperFlatulenceSheepPayload();
  ~SuperFlatulenceSheepPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  void UpdateFlight() override;
  int32_t GetEquipID() override { return 67; }
  const FlatulenceBlock& GetFlatulenceBlock() const { return m_Gas; }

 private:
  FlatulenceBlock m_Gas;
  XString m_GasSound;
};

static_assert(sizeof(SuperFlatulenceSheepPayload::FlatulenceBlock) == SuperFlatulenceSheepPayload::kOwnDataSize);
