// The interface every progress tracker gives: whether a progress id is
// reached, completions, and the acknowledgement of completed quests. The
// reference count is atomic; the last Release destroys the tracker.
#pragma once

#include "game/progression/ProgressIds.h"
#include "qeb/xbase/QebObject.h"

namespace ProgressTracking {

class ProgressTracker : public QebAutoObject {
 public:
  ProgressTracker() = default;
  ~ProgressTracker() override = default;

  void AddRef();
  void Release();

  virtual bool IsComplete(const ProgressId& id) = 0;
  virtual void Acknowledge(const ProgressId& id) = 0;
  // A quest that is complete and not yet acknowledged.
  virtual bool IsSeekingAttention(const ProgressId& id) = 0;
  // Marks a progress id without requirements as reached.
  virtual void CompleteObjective(const ProgressId& id) = 0;
  // Reaches the id; a quest by reaching its requirements.
  virtual void ForceComplete(const ProgressId& id) = 0;
  virtual void CompleteAll() {}
};

}  // namespace ProgressTracking
