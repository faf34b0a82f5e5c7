// The tracker of every valid gamer while the game option "?IgnoreLocks" is
// set: everything but NEVER_UNLOCKED is complete, completions are ignored
// and nothing is saved.
#pragma once

#include "game/progression/NullTracker.h"

namespace ProgressTracking {

class YesTracker : public NullTracker {
 public:
  bool IsComplete(const ProgressId& id) override;
};

}  // namespace ProgressTracking
