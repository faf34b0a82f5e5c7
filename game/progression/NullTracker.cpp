/*
 * Compares the id with a single constant and consults no saved progress.
 */
#include "game/progression/NullTracker.h"

bool ProgressTracking::NullTracker::IsComplete(const ProgressId& id) { return id == kProgressId_NoLock; }
