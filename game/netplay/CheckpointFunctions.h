// A ring of three game-state checkpoints, each a snapshot of the task
// tree's logical data, from which a round can go back a given number of
// checkpoints. Captures and restores run at the end of the tick (the
// snapshots' queued work).
//
// Nothing in the game takes a checkpoint yet, so every entry stays invalid
// and a restore or restart answers false: the round logic then takes its
// ordinary path.
#pragma once

#include <cstdint>

class DataSnapshot;

namespace CheckpointFunctions {

inline constexpr uint32_t kMaxCheckpoints = 3;
// The capture flags of a checkpoint.
inline constexpr uint16_t kCheckpointFlags = 0xF81D;

// Every entry invalid; the next Take writes entry 0. Called when a round
// starts.
void Reset();
// The next entry in the ring becomes valid and queues a capture.
void Take();
// Queues the restore of the entry uNumBack checkpoints before the last one;
// false when uNumBack is not below kMaxCheckpoints (reported) or the entry
// is invalid.
bool Restore(uint32_t uNumBack);
// Goes back to the last checkpoint when one is held (the round's restart
// from a checkpoint); false when none is.
bool TryRestart();

// The entry written last (2 after Reset), an entry's valid flag and its
// snapshot, for the front end and tools.
uint32_t GetCurrentIndex();
bool IsEntryValid(uint32_t uEntry);
DataSnapshot* GetEntrySnapshot(uint32_t uEntry);

}  // namespace CheckpointFunctions
