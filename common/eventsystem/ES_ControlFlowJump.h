// "Jump": moves its sequence to event NextIndex (default 0) and carries on
// with that event in the same step. A target at or beyond the event count
// leaves the sequence idle.
#pragma once

#include "common/eventsystem/ES_ControlFlowBase.h"

class ES_ControlFlowJump : public ES_ControlFlowBase {
 public:
  // Its place in the function registry: family ES_TYPE_FUNC_FLOW, index 1.
  static constexpr int32_t kRegistryIndex = 1;

  ES_ControlFlowJump();
  int32_t GetJumpIndex() const override { return m_NextIndex; }

 private:
  int32_t m_NextIndex = 0;
};
