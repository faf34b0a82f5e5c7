/*
 * Moves one ring index through the checkpoint slots and hands the capture or restore work to the
 * chosen slot's snapshot. Take advances the index before it writes, so the index names the newest
 * entry, and Restore counts back from it without moving it. Reset clears the valid flags and
 * leaves the snapshots alone.
 */
#include "game/netplay/CheckpointFunctions.h"

#include "game/tasktree/DataSnapshot.h"
#include "qeb/xbase/QebAssert.h"

namespace {

struct CheckpointEntry {
  bool bValid = false;
  DataSnapshot snapshot;
};

CheckpointEntry g_aCheckpoints[CheckpointFunctions::kMaxCheckpoints];
uint32_t g_uCheckpointIndex = CheckpointFunctions::kMaxCheckpoints - 1;

}  // namespace

void CheckpointFunctions::Reset() {
  g_uCheckpointIndex = kMaxCheckpoints - 1;
  for (CheckpointEntry& entry : g_aCheckpoints) entry.bValid = false;
}

void CheckpointFunctions::Take() {
  g_uCheckpointIndex = (g_uCheckpointIndex + 1) % kMaxCheckpoints;
  CheckpointEntry& entry = g_aCheckpoints[g_uCheckpointIndex];
  entry.bValid = true;
  entry.snapshot.QueueTake(kCheckpointFlags);
}

bool CheckpointFunctions::Restore(uint32_t uNumCheckpointsBack) {
  QEB_ASSERT(uNumCheckpointsBack < kMaxCheckpoints);
  if (uNumCheckpointsBack >= kMaxCheckpoints) return false;
  // kMaxCheckpoints is added before the subtraction so that the unsigned value can't wrap below
  // zero: index 0 with 2 back gives (0 + 3 - 2) % 3 = 1.
  const uint32_t uEntry = (g_uCheckpointIndex + kMaxCheckpoints - uNumCheckpointsBack) % kMaxCheckpoints;
  CheckpointEntry& entry = g_aCheckpoints[uEntry];
  if (!entry.bValid) return false;
  entry.snapshot.QueueRestore();
  return true;
}

bool CheckpointFunctions::TryRestart() { return Restore(0); }

uint32_t CheckpointFunctions::GetCurrentIndex() { return g_uCheckpointIndex; }

bool CheckpointFunctions::IsEntryValid(uint32_t uEntry) {
  return uEntry < kMaxCheckpoints && g_aCheckpoints[uEntry].bValid;
}

DataSnapshot* CheckpointFunctions::GetEntrySnapshot(uint32_t uEntry) {
  return uEntry < kMaxCheckpoints ? &g_aCheckpoints[uEntry].snapshot : nullptr;
}
