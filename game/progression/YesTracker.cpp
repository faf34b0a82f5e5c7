/*
 * Answers from the id alone, without consulting any recorded progress.
 */
#include "game/progression/YesTracker.h"

bool ProgressTracking::YesTracker::IsComplete(const ProgressId& id) {
  return id != kProgressId_NeverUnlocked;
}
