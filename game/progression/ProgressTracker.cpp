/*
 * Counts references atomically; the Release that takes the count from one to zero destroys the
 * tracker.
 */
#include "game/progression/ProgressTracker.h"

#include <atomic>

void ProgressTracking::ProgressTracker::AddRef() {
  std::atomic_ref<uint32_t>(m_Refs).fetch_add(1, std::memory_order_relaxed);
}

void ProgressTracking::ProgressTracker::Release() {
  if (std::atomic_ref<uint32_t>(m_Refs).fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
}
