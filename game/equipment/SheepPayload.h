// SheepPayload: the sheep, a walking animal with a trigger. While it walks
// the creature that released it sets it off with its fire control (or the
// alternative fire control, when it was launched with that): at the press,
// or at the release when its data asks for "FireOnRelease". In a match of
// type 1 its jumps take the six "TrainingRands" in turn, so a training
// level plays the same every time. The barbecued and electric sheep and
// the sheep launcher's sheep derive from it.
//
// Its 60-byte logical block goes in front of the animal's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/AnimalPayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"

class SheepPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(SheepPayload, XEntityClass)

 public:
  static constexpr int32_t kFireInput = 0;
  static constexpr int32_t kAltFireInput = 1;
  static constexpr int32_t kTrainingRands = 6;
  static constexpr const char* kInputKey = "SheepPayload";

  struct SheepBlock {
    PropertyInput<2> m_Trigger;
    int32_t m_LinkID;
    int32_t m_TriggerInput;
    uint8_t m_FireOnRelease;
    uint8_t m_Pad0[3];
    int32_t m_TrainingIndex;
    float m_TrainingRands[kTrainingRands];
  };
  static constexpr uint32_t kOwnDataSize = 60;

  SheepPayload();
  ~SheepPayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  static bool IsValidChain(const uint8_t* pBlock);

  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;
  float GetNextRandom() override;
  int32_t GetEquipID() override { return 17; }

  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);
  const SheepBlock& GetSheepBlock() const { return m_Sheep; }
  const PayloadInputLink& GetInputLink() const { return m_Link; }

 protected:
  SheepBlock m_Sheep;
  PayloadInputLink m_Link;
};

static_assert(sizeof(SheepPayload::SheepBlock) == SheepPayload::kOwnDataSize);
static_assert(offsetof(SheepPayload::SheepBlock, m_LinkID) == 20);
static_assert(offsetof(SheepPayload::SheepBlock, m_TrainingIndex) == 32);
