/*
 * Checks how a task object's flags, suspension state and saved byte move through creation,
 * suspension, resumption, snapshot restore and release. Objects are built directly and driven by
 * hand, without a task manager running them, so a deferred suspension advances only when a test
 * calls GraphicalUpdate. Flags are mostly read through masks, so unrelated bits do not matter. The
 * creation gate is shared by the whole process, so the test that closes it must open it again.
 */
#include "game/tasktree/TaskObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A task object with deferred suspension whose readiness the test controls.
class DeferredTask : public TaskObject {
 public:
  DeferredTask() { EnableDeferredSuspend(); }
  bool IsReadyToSuspend() override { return m_bReady; }
  bool m_bReady = false;
};

// A class with a logical block that its constructor leaves alone.
class RawBlockTask : public TaskObject {
 public:
  // Must stay without an initialiser: one would overwrite the allocation fill that the test reads
  // back.
  uint8_t m_Block[6];
};

TEST(TaskObjectTest, FreshObjectStateAndUpdateFlags) {
  QebPtr<TaskObject> pTask = new TaskObject;
  EXPECT_EQ(pTask->GetFlags(), 0x21);
  EXPECT_EQ(pTask->GetSuspensionFlags(), 0);
  EXPECT_EQ(pTask->GetChildCount(), 0);
  EXPECT_EQ(pTask->GetUpdateFlags(), 3u);
  EXPECT_EQ(pTask->GetDataSize(), TaskObject::kBaseSnapshotDataSize);
  EXPECT_EQ(pTask->GetSimulationID(), -1);
  QebPtr<TaskObject> pManager = new BaseManager;
  QebPtr<BaseEntity> pEntity = new BaseEntity;
  // A plain task reports both low bits (3), while a manager and an entity report just bit 1.
  EXPECT_EQ(pManager->GetUpdateFlags(), 1u);
  EXPECT_EQ(pEntity->GetUpdateFlags(), 1u);
  EXPECT_NE(pEntity->GetHandle(), Trackable::kInvalidIndex);
  EXPECT_EQ(pTask->GetClass(), &TaskObject::c_class);
}

TEST(TaskObjectTest, NewObjectsAreFilledWith0xCD) {
  // There are no parentheses after the class name for a reason. With them, the implicit
  // constructor would make this a value-initialisation, which zeroes the object and wipes the
  // fill.
  QebPtr<RawBlockTask> pTask = new RawBlockTask;
  for (uint8_t b : pTask->m_Block) EXPECT_EQ(b, 0xCD);
}

TEST(TaskObjectTest, CreationWhileGateClosedIsReportedButDone) {
  QebAssertCapture capture;
  TaskObject::SetCreationEnabled(false);
  QebPtr<TaskObject> pTask = new TaskObject;
  // Opened before the expectations, so that the closed gate cannot reach later code that creates
  // objects.
  TaskObject::SetCreationEnabled(true);
  EXPECT_TRUE(capture.HasExpression("g_CreationEnabled"));
  EXPECT_EQ(pTask->GetFlags(), 0x21);
}

TEST(TaskObjectTest, DeferredSuspendWaitsForReadiness) {
  QebPtr<DeferredTask> pTask = new DeferredTask;
  pTask->Suspend();
  EXPECT_FALSE(pTask->GetFlags() & TaskObject::kActive);
  EXPECT_TRUE(pTask->GetFlags() & TaskObject::kLogicSuspended);
  EXPECT_EQ(pTask->GetSuspensionFlags(), TaskObject::kSuspendPending);
  // While the suspension is pending the graphical update must keep running, because it is what
  // polls IsReadyToSuspend and completes the suspension.
  EXPECT_EQ(pTask->GetUpdateFlags(), TaskObject::kUpdateGraphical);
  // A return of 0 means still waiting and 1 means the suspension completed in this call.
  EXPECT_EQ(pTask->GraphicalUpdate(0.0f), 0.0f);
  EXPECT_EQ(pTask->GraphicalUpdate(0.1f), 0.0f);
  EXPECT_EQ(pTask->GetSuspensionFlags(), TaskObject::kSuspendPending);
  pTask->m_bReady = true;
  EXPECT_EQ(pTask->GraphicalUpdate(0.2f), 1.0f);
  EXPECT_EQ(pTask->GetSuspensionFlags(), 0);
  EXPECT_TRUE(pTask->GetFlags() & TaskObject::kSuspended);
}

TEST(TaskObjectTest, DeferredSuspendWithoutOverrideCompletesAtOnceAndReports) {
  QebAssertCapture capture;
  // The plain class has no IsReadyToSuspend of its own, so the base answer lets the first update
  // finish and raises the assertion.
  QebPtr<TaskObject> pTask = new TaskObject;
  pTask->EnableDeferredSuspend();
  pTask->Suspend();
  EXPECT_EQ(pTask->GraphicalUpdate(0.0f), 1.0f);
  EXPECT_TRUE(capture.HasExpression("kEnabledDeferredSuspend is set, so you must override this accordingly"));
  EXPECT_EQ(pTask->GetSuspensionFlags(), 0);
}

TEST(TaskObjectTest, ResumeKeepsFinishedAndPropagates) {
  QebPtr<TaskObject> pParent = new TaskObject;
  QebPtr<TaskObject> pChild = new TaskObject;
  pParent->AddChild(pChild);
  pParent->SetSuspendPropagates();
  pParent->Finish();
  pParent->Suspend();
  // Comparing against both bits proves that the child gained kSuspended and also lost kActive.
  EXPECT_EQ(pChild->GetFlags() & (TaskObject::kSuspended | TaskObject::kActive), TaskObject::kSuspended);
  pParent->Resume();
  EXPECT_EQ(pParent->GetFlags() & (TaskObject::kFinished | TaskObject::kActive | TaskObject::kSuspended),
            TaskObject::kFinished | TaskObject::kActive);
  EXPECT_TRUE(pChild->GetFlags() & TaskObject::kActive);
}

TEST(TaskObjectTest, AddChildUnderInactiveParent) {
  // With propagation: the new child is suspended at once.
  QebPtr<TaskObject> pParent = new TaskObject;
  pParent->SetSuspendPropagates();
  pParent->Suspend();
  QebPtr<TaskObject> pChild = new TaskObject;
  pParent->AddChild(pChild);
  EXPECT_TRUE(pChild->GetFlags() & TaskObject::kSuspended);
  EXPECT_FALSE(pChild->GetFlags() & TaskObject::kSuspendChildren);  // marked only at the call
  // Without propagation: the child stays active.
  QebPtr<TaskObject> pPlain = new TaskObject;
  pPlain->Suspend();
  QebPtr<TaskObject> pChild2 = new TaskObject;
  pPlain->AddChild(pChild2);
  EXPECT_TRUE(pChild2->GetFlags() & TaskObject::kActive);
  EXPECT_EQ(pPlain->GetChildCount(), 1);
  EXPECT_EQ(pPlain->GetFirstChild(), pChild2.Get());
}

TEST(TaskObjectTest, RestoreDataHonoursRestoreFlags) {
  QebPtr<TaskObject> pTask = new TaskObject;
  uint8_t saved = 0;
  ASSERT_EQ(pTask->SaveData(&saved), 1u);
  EXPECT_EQ(saved, 0x21);
  const uint8_t incoming = 0x0A;
  pTask->SetRestoreFlags(false);
  EXPECT_EQ(pTask->RestoreData(&incoming), 1u);
  // Turning restore flags off cleared 0x20 from 0x21, and the incoming 0x0A was then consumed (one
  // byte returned) but not applied, which leaves 0x01.
  EXPECT_EQ(pTask->GetFlags(), 0x01);
  pTask->SetRestoreFlags(true);
  EXPECT_EQ(pTask->RestoreData(&incoming), 1u);
  // The whole byte is replaced. As 0x0A lacks 0x20, the restore also switches restore flags off
  // for the next one.
  EXPECT_EQ(pTask->GetFlags(), 0x0A);
}

TEST(TaskObjectTest, RestoredPendingSuspensionIsPendingAgain) {
  QebPtr<DeferredTask> pTask = new DeferredTask;
  pTask->Suspend();
  uint8_t saved = 0;
  pTask->SaveData(&saved);
  pTask->m_bReady = true;
  pTask->GraphicalUpdate(0.0f);  // completes
  // Brings the object back to active, so the pending state seen at the end can only come from the
  // restore.
  pTask->Resume();
  pTask->m_bReady = false;
  pTask->RestoreData(&saved);
  // The saved byte holds the flags alone, not the suspension flags, so the pending state has to be
  // rebuilt from them during the restore.
  pTask->PostRestoreSnapshot();
  EXPECT_EQ(pTask->GetSuspensionFlags(), TaskObject::kSuspendPending);
  EXPECT_FALSE(pTask->GetFlags() & TaskObject::kActive);
}

TEST(TaskObjectTest, MemberNameOfPlainObject) {
  QebPtr<TaskObject> pTask = new TaskObject;
  EXPECT_EQ(pTask->GetDataMemberName(0), "");
  QebAssertCapture capture;
  pTask->GetDataMemberName(3);
  EXPECT_TRUE(capture.HasExpression("offset==0") || capture.HasExpression("offset == 0"));
}

TEST(TaskObjectTest, LongSiblingListIsReleasedWithoutDeepRecursion) {
  QebPtr<TaskObject> pParent = new TaskObject;
  // No QebPtr is kept for a child, so the parent's list is what holds it and dropping the parent
  // releases the whole chain.
  for (int i = 0; i < 5000; ++i) pParent->AddChild(new TaskObject);
  EXPECT_EQ(pParent->GetChildCount(), 5000);
  pParent = nullptr;  // would overflow the stack with a recursive release
}

}  // namespace
