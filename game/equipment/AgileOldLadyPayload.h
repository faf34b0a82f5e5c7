// AgileOldLadyPayload: an old lady who jumps, and releases her gas with the
// jump, when her owner presses the fire control while she stands on the
// ground; a press while she is in the air waits in her input record until
// she lands (or the input tree's per-tick clear drops it). Her 36-byte
// block goes in front of the animal's.
#pragma once

#include <cstddef>

#include "game/equipment/AnimalPayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"
#include "qeb/xbase/XString.h"

class AgileOldLadyPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(AgileOldLadyPayload, XEntityClass)

 public:
  static constexpr const char* kInputKey = "AgileOldLadyPayload";

  struct AgileBlock {
    PropertyInput<2> m_Trigger;
    int32_t m_LinkID;
    int32_t m_TriggerInput;
    int32_t m_UserJumpAngle;
    int32_t m_UserJumpSpeed;
  };
  static constexpr uint32_t kOwnDataSize = 36;

  AgileOldLadyPayload();
  ~AgileOldLadyPayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;
  int32_t GetEquipID() override { return 79; }

  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);
  const AgileBlock& GetAgileBlock() const { return m_Agile; }

 private:
  AgileBlock m_Agile;
  PayloadInputLink m_Link;
  XString m_GasSound;
};

static_assert(sizeof(AgileOldLadyPayload::AgileBlock) == AgileOldLadyPayload::kOwnDataSize);
static_assert(offsetof(AgileOldLadyPayload::AgileBlock, m_LinkID) == 20);
