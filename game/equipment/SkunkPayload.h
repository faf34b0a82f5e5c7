// SkunkPayload: the skunk, a walking animal. The first press of its owner's
// fire control starts it releasing its gas (its chained payloads) behind
// it every 0.1 s and shortens its fuse to "PoisonTriggerFuseTimeSecs"; a
// second press sets it off. Each skunk listens under "SkunkPayload" with
// its own handle as owner number, so several skunks in play each hear
// their owner. Its 16-byte block goes in front of the animal's. The
// payload manager keeps no pool for its kind.
#pragma once

#include "game/equipment/AnimalPayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"

class SkunkPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(SkunkPayload, XEntityClass)

 public:
  static constexpr const char* kInputKey = "SkunkPayload";
  static constexpr float kReleaseInterval = 0.1f;

  struct SkunkBlock {
    PropertyInput<1> m_Trigger;
    float m_GasTimer;  // -1 until the first press
  };
  static constexpr uint32_t kOwnDataSize = 16;

  SkunkPayload();
  ~SkunkPayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;
  int32_t GetEquipID() override { return 38; }

  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);
  const SkunkBlock& GetSkunkBlock() const { return m_Skunk; }
  const PayloadInputLink& GetInputLink() const { return m_Link; }

 private:
  void GasStep(float fStep);

  SkunkBlock m_Skunk;
  PayloadInputLink m_Link;
};

static_assert(sizeof(SkunkPayload::SkunkBlock) == SkunkPayload::kOwnDataSize);
