// The tracker where there is no usable gamer: only NO_LOCK is complete and
// every completion is ignored.
#pragma once

#include "game/progression/ProgressTracker.h"

namespace ProgressTracking {

class NullTracker : public ProgressTracker {
 public:
  bool IsComplete(const ProgressId& id) override;
  void Acknowledge(const ProgressId&) override {}
  bool IsSeekingAttention(const ProgressId&) override { return false; }
  void CompleteObjective(const ProgressId&) override {}
  void ForceComplete(const ProgressId&) override {}
};

}  // namespace ProgressTracking
