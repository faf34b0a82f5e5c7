// "Restart": moves its sequence back to its first event and ends the step.
#pragma once

#include "common/eventsystem/ES_ControlFlowBase.h"

class ES_ControlFlowRestart : public ES_ControlFlowBase {
 public:
  // Its place in the function registry: family ES_TYPE_FUNC_FLOW, index 2.
  static constexpr int32_t kRegistryIndex = 2;

  ES_ControlFlowRestart();
  int32_t GetJumpIndex() const override { return 0; }
};
