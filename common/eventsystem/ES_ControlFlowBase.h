// Control-flow functions: they complete at once and name where their
// sequence goes next ("Jump" to an event, "Restart" from the first).
#pragma once

#include "common/eventsystem/ES_BaseFunction.h"

class ES_ControlFlowBase : public ES_BaseFunction {
 public:
  bool Execute() override { return true; }
  int32_t GetJumpIndex() const override = 0;
  void AcquireIDs() override {}
};
