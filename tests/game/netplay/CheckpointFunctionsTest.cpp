/*
 * Tests the ring of three checkpoints that a game can be set back to. Take and Restore only queue
 * work on an entry's snapshot; DataSnapshot::ProcessToDos then carries it out, so it is called
 * between the steps. The ring is static state, which is why the tests reset it before and after
 * use.
 */
#include <gtest/gtest.h>

#include "game/netplay/CheckpointFunctions.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/NetBootServices.h"

namespace {

// The entry whose snapshot a call queued (-1: none).
int32_t CheckpointTestQueuedEntry() {
  int32_t iQueued = -1;
  for (uint32_t i = 0; i < CheckpointFunctions::kMaxCheckpoints; ++i)
    if (CheckpointFunctions::GetEntrySnapshot(i)->IsPending()) iQueued = static_cast<int32_t>(i);
  return iQueued;
}

TEST(CheckpointFunctionsTest, RestoresCountBackFromTheLastCheckpointRoundTheRing) {
  QebAssertCapture asserts;
  QebPtr<TaskMan> pTasks = new TaskMan;
  CheckpointFunctions::Reset();
  // After a reset the index rests on the last entry, so the first checkpoint moves on to entry 0.
  EXPECT_EQ(CheckpointFunctions::GetCurrentIndex(), 2u);
  EXPECT_FALSE(CheckpointFunctions::Restore(0));  // nothing taken
  EXPECT_FALSE(CheckpointFunctions::TryRestart());
  for (uint32_t i = 0; i < 3; ++i) {
    CheckpointFunctions::Take();
    // Checked before processing, because the entry is pending only until then.
    EXPECT_EQ(CheckpointTestQueuedEntry(), static_cast<int32_t>(i));
    DataSnapshot::ProcessToDos();
    EXPECT_TRUE(CheckpointFunctions::IsEntryValid(i));
  }
  // The newest checkpoint sits in entry 2, so going back 0, 1 or 2 steps leads to entries 2, 1 and
  // 0.
  const int32_t kEntries[3] = {2, 1, 0};
  for (uint32_t uBack = 0; uBack < 3; ++uBack) {
    EXPECT_TRUE(CheckpointFunctions::Restore(uBack));
    EXPECT_EQ(CheckpointTestQueuedEntry(), kEntries[uBack]) << uBack;
    DataSnapshot::ProcessToDos();
  }
  // A fourth checkpoint overwrites the oldest.
  CheckpointFunctions::Take();
  // The index wraps from 2 to 0, the entry of the oldest checkpoint.
  EXPECT_EQ(CheckpointFunctions::GetCurrentIndex(), 0u);
  EXPECT_EQ(CheckpointTestQueuedEntry(), 0);
  DataSnapshot::ProcessToDos();
  asserts.Clear();
  // Three steps back would exceed the ring, so the call is refused and queues nothing.
  EXPECT_FALSE(CheckpointFunctions::Restore(3));
  EXPECT_TRUE(asserts.HasExpression("uNumCheckpointsBack < kMaxCheckpoints"));
  EXPECT_EQ(CheckpointTestQueuedEntry(), -1);
  CheckpointFunctions::Reset();
  EXPECT_FALSE(CheckpointFunctions::IsEntryValid(0));
}

// Runs 4 logic steps, takes a checkpoint and runs 5 more to reach frame 9; the restart must bring
// the frame counter back to 4.
TEST(CheckpointFunctionsTest, ARestartGoesBackToTheLastCheckpointsState) {
  QebAssertCapture asserts;
  QebPtr<TaskManager> pEngine = new TaskManager;
  QebPtr<TaskMan> pTasks = new TaskMan;
  pTasks->OnTaskBirth();
  QebPtr<TaskObject> pRoot = new TaskObject;
  pTasks->SetRoot(pRoot.Get());
  netplay_support::InstallEmptySnapshotParts();
  CheckpointFunctions::Reset();
  for (int i = 0; i < 4; ++i) pTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
  CheckpointFunctions::Take();
  // Must run before the next updates, or the snapshot would not hold frame 4.
  DataSnapshot::ProcessToDos();
  ASSERT_TRUE(CheckpointFunctions::GetEntrySnapshot(0)->IsValid());
  for (int i = 4; i < 9; ++i) pTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
  EXPECT_EQ(pTasks->GetLogicalFrame(), 9u);
  EXPECT_TRUE(CheckpointFunctions::TryRestart());
  DataSnapshot::ProcessToDos();
  EXPECT_EQ(pTasks->GetLogicalFrame(), 4u);
  CheckpointFunctions::Reset();
  // Removes the hooks, so that later snapshots do not call the ones set up for this test.
  DataSnapshot::SetStateHooks(DataSnapshot::StateHooks());
  pTasks->RemoveRoot();
}

}  // namespace
