/*
 * Runs a TaskManager frame by frame on chosen application times and checks which probe tasks are
 * updated or sent messages, when and in what order. A test calls Start, adds probes under the root
 * or under each other, advances time with Frame, and reads what the probes recorded in their own
 * vectors and in the shared EventLog. Settings are read during Initialise, so a ScopedConfigTable
 * has to exist before Start. The log is shared between tests, so SetUp clears it, and tests clear
 * it again before a step they measure. A QebAssertCapture must likewise be alive before the call
 * whose report it should catch.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <thread>
#include <vector>

#include "TaskTestSupport.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTThreadPoolManager.h"
#include "sys/base/SysThread.h"

using namespace tasktest;

namespace {

// A task manager for one test, initialised with the table in force.
struct ManagerFixture : ::testing::Test {
  // The manager is not created here, so that a test can first put its own config table in force
  // and then call Start.
  void SetUp() override {
    RegisterClassesOnce();
    EventLog().clear();
  }
  // ASSERT_EQ can only be used in a function returning void, so a failed Initialise is recorded
  // with the test framework and not returned.
  void Start() {
    m_pManager = new TaskManager;
    ASSERT_EQ(m_pManager->Initialise(), 0);
  }
  // The check allows for a test that never called Start and for one that calls TearDown itself:
  // Release leaves the pointer empty, so a later Start can fill it again.
  void TearDown() override {
    if (m_pManager) {
      m_pManager->Shutdown();
      m_pManager.Release();
    }
  }
  // One frame at application time t.
  void Frame(float t) { m_pManager->Update(&t); }

  QebPtr<TaskManager> m_pManager;
};

// The built-in defaults: no table.
struct DefaultsFixture : ManagerFixture {
  // Built with the fixture, before the test body calls Start, so Initialise finds no table and
  // falls back to its own values.
  ScopedConfigTable m_NoTable{nullptr};
};

}  // namespace

TEST_F(DefaultsFixture, DefaultCapacitiesAndTheRootId) {
  Start();
  // The 256 slots are the root's slot 0 plus the three categories: 1 + 32 + 128 + 95 = 256.
  EXPECT_EQ(m_pManager->GetCapacity(), 256u);
  EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryService), 32u);
  EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryLogicEntity), 128u);
  EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryEntity), 95u);
  EXPECT_EQ(m_pManager->GetMessagePool().GetCapacity(), 32768u);

  // Each category holds one task fewer than its slots: 31, 127 and 94.
  struct Case {
    std::function<BaseTask*()> make;
    uint32_t uHolds;
  };
  // Holds a reference to every task added, in the order services, logic entities, entities. The
  // slot checks after the loop index into it by that order: 0, 31 and 31 + 127.
  std::vector<QebPtr<BaseTask>> keep;
  const Case cases[] = {{[] { return new ProbeService; }, 31},
                        {[] { return new ProbeLogicEntity; }, 127},
                        {[] { return new ProbeEntity; }, 94}};
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < c.uHolds; ++i) {
      keep.emplace_back(c.make());
      ASSERT_NE(m_pManager->AddTask(keep.back(), kRootTaskId), kTaskIdInvalid);
    }
    // A new capture for each category, so that a report from one full category cannot satisfy the
    // check for the next.
    QebAssertCapture capture;
    QebPtr<BaseTask> pOneTooMany = c.make();
    EXPECT_EQ(m_pManager->AddTask(pOneTooMany, kRootTaskId), kTaskIdInvalid);
    EXPECT_TRUE(capture.HasExpression("m_uFirstFreeTaskControlBlock[eTaskCategory] != rTcb.m_NextSiblingTaskSlotId"));
    EXPECT_EQ(pOneTooMany->GetTaskId(), kTaskIdInvalid);  // never born
  }
  // Services take slots 1.., logic entities 33.., entities 161...
  EXPECT_EQ(TaskManager::TaskIdToSlotId(keep[0]->GetTaskId()), 1u);
  EXPECT_EQ(TaskManager::TaskIdToSlotId(keep[31]->GetTaskId()), 33u);
  EXPECT_EQ(TaskManager::TaskIdToSlotId(keep[31 + 127]->GetTaskId()), 161u);
  EXPECT_EQ(m_pManager->GetParentId(keep[0]->GetTaskId()), kRootTaskId);
  EXPECT_EQ(kRootTaskId, 0xBABE000u);
}

TEST_F(ManagerFixture, SettingsSizeTheTableAndMaxTasksIsClamped) {
  {
    // The program's own table: 129 tasks, 34 services, 64 logic entities.
    // Every engine service the program starts has a slot, the overlay
    // notices' among them.
    Start();
    // Again the root's slot and the categories add up: 1 + 34 + 64 + 30 = 129.
    EXPECT_EQ(m_pManager->GetCapacity(), 129u);
    EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryService), 34u);
    EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryLogicEntity), 64u);
    EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryEntity), 30u);
    EXPECT_EQ(m_pManager->GetMessagePool().GetCapacity(), 16384u);
    // Ends the first manager by hand, because sizes are fixed in Initialise and the next table
    // needs a new one.
    TearDown();
  }
  // More slots than a 12-bit id can address: reported and clamped.
  static const QebConfigEntry kHuge[] = {{"Core.MaxTasks", "10000"}, {nullptr, nullptr}};
  // Has to come before Start. The 10000 asked for is cut to 4096, the number of slots 12 bits can
  // tell apart.
  ScopedConfigTable table(kHuge);
  QebAssertCapture capture;
  Start();
  EXPECT_GE(capture.Count(), 1u);
  EXPECT_EQ(m_pManager->GetCapacity(), 4096u);
  EXPECT_EQ(m_pManager->GetCategorySlotCount(kTaskCategoryLogicEntity), 2048u);
  QebPtr<BaseTask> pLast;
  std::vector<QebPtr<BaseTask>> keep;
  // One entity slot stays unused, so this many additions fill the category exactly.
  const uint32_t uEntities = m_pManager->GetCategorySlotCount(kTaskCategoryEntity) - 1;
  for (uint32_t i = 0; i < uEntities; ++i) {
    keep.emplace_back(new ProbeEntity);
    ASSERT_NE(m_pManager->AddTask(keep.back(), kRootTaskId), kTaskIdInvalid);
  }
  // The highest slot's id still names it.
  EXPECT_EQ(TaskManager::TaskIdToSlotId(keep.back()->GetTaskId()), 4094u);
  // Slots run from 0 to 4095 and the last one is the unused slot, so the last entity sits in 4094.
  // Its number fills nearly all 12 slot bits and must not spill into the generation above them.
  EXPECT_EQ(m_pManager->GetTask(keep.back()->GetTaskId()), keep.back().Get());
}

TEST_F(ManagerFixture, IdsOfRemovedTasksGoStale) {
  Start();
  QebPtr<ProbeEntity> pFirst = new ProbeEntity;
  const TaskId first = m_pManager->AddTask(pFirst, kRootTaskId);
  EXPECT_EQ(pFirst->GetTaskId(), first);
  // The test's own pointer keeps the object alive, so its cleared id can still be read after the
  // removal.
  m_pManager->RemoveTask(first);
  EXPECT_EQ(pFirst->GetTaskId(), kTaskIdInvalid);
  EXPECT_EQ(m_pManager->GetTask(first), nullptr);

  // The slot is reused with the next generation: the old id fails.
  QebPtr<ProbeEntity> pSecond = new ProbeEntity;
  const TaskId second = m_pManager->AddTask(pSecond, kRootTaskId);
  // The slot is the low 12 bits and the generation sits above them, so reusing a slot adds 4096.
  // With the program's table the first entity slot is 1 + 34 + 64 = 99: the ids are g * 4096 + 99
  // and then (g + 1) * 4096 + 99.
  EXPECT_EQ(second, first + 4096);
  EXPECT_EQ(m_pManager->GetTask(first), nullptr);
  EXPECT_EQ(m_pManager->GetTask(second), pSecond.Get());
  EXPECT_EQ(m_pManager->SendMessageToTask(new TaskDeathMessage, first, false), E_FAIL);
  EXPECT_EQ(m_pManager->PostMessageToTask(new TaskDeathMessage, first, false), E_FAIL);
  uint32_t uCount = 0;
  EXPECT_EQ(m_pManager->GetChildCount(first, &uCount), E_FAIL);
  m_pManager->RemoveTask(first);  // stale: nothing happens
  EXPECT_EQ(m_pManager->GetTask(second), pSecond.Get());
  // Only the birth message arrived, so neither the send nor the post to the old id reached the
  // slot's new owner.
  EXPECT_EQ(pSecond->m_Messages, std::vector<uint16_t>{kMsgTaskBirth});

  // A removed task lives until the end of the frame's update.
  const TaskId third = pSecond->GetTaskId();
  // The count is read through a raw pointer with its own reference. Once pSecond lets go, the only
  // other reference is the manager's, so the numbers below show exactly when that one is dropped.
  ProbeEntity* pRaw = pSecond.Get();
  pRaw->AddRef();
  pSecond.Release();
  m_pManager->RemoveTask(third);
  EXPECT_EQ(pRaw->GetRefCount(), 2u);  // ours and the dead-task array's
  Frame(1.0f);
  EXPECT_EQ(pRaw->GetRefCount(), 1u);
  pRaw->Release();

  // An unknown parent is refused.
  QebAssertCapture capture;
  QebPtr<ProbeEntity> pOrphan = new ProbeEntity;
  // The parent id is the stale one from above: its slot number is valid but its generation is not,
  // so no parent is found.
  EXPECT_EQ(m_pManager->AddTask(pOrphan, first), kTaskIdInvalid);
  EXPECT_TRUE(capture.HasExpression("pParentTcb != 0"));
}

TEST_F(ManagerFixture, RemovalKillsChildrenBeforeTheirParent) {
  Start();
  QebPtr<ProbeService> pParent = new ProbeService("parent");
  QebPtr<ProbeEntity> pChildA = new ProbeEntity("a");
  QebPtr<ProbeEntity> pChildB = new ProbeEntity("b");
  QebPtr<ProbeLogicEntity> pGrandchild = new ProbeLogicEntity("grandchild");
  const TaskId parent = m_pManager->AddTask(pParent, kRootTaskId);
  const TaskId a = m_pManager->AddTask(pChildA, parent);
  m_pManager->AddTask(pChildB, parent);
  m_pManager->AddTask(pGrandchild, a);

  // Children are kept newest first.
  EXPECT_EQ(m_pManager->GetFirstChildId(parent), pChildB->GetTaskId());
  EXPECT_EQ(m_pManager->GetNextSiblingId(pChildB->GetTaskId()), a);
  EXPECT_EQ(m_pManager->GetNextSiblingId(a), 0u);
  uint32_t uCount = 0;
  EXPECT_EQ(m_pManager->GetChildCount(parent, &uCount), 0);
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(m_pManager->GetParentId(pGrandchild->GetTaskId()), a);

  EventLog().clear();
  m_pManager->RemoveTask(parent);
  // Removal follows the child list depth first and kills a task after its children: b has none, a
  // waits for its grandchild, and the parent goes last.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"b@death", "grandchild@death", "a@death", "parent@death"}));
  EXPECT_EQ(m_pManager->GetFirstChildId(kRootTaskId), 0u);
}

TEST_F(ManagerFixture, TheFirstFrameRunsNoTickAndLaterFramesRunWholeSteps) {
  Start();
  QebPtr<ProbeService> pTask = new ProbeService("svc", BaseTask::kWantsLogicalUpdates | BaseTask::kWantsGraphicalUpdates);
  m_pManager->AddTask(pTask, kRootTaskId);
  Frame(1.0f);
  EXPECT_EQ(m_pManager->GetTickCount(), 0u);
  ASSERT_EQ(pTask->m_GraphicalTimes.size(), 1u);
  EXPECT_EQ(pTask->m_GraphicalTimes[0], 0.0f);  // the previous frame's time
  Frame(1.06f);
  // A tick runs once its whole 1/60 s step has passed: 0.06 * 60 = 3.6, so three ticks run and the
  // remaining 0.01 s waits for a later frame.
  EXPECT_EQ(m_pManager->GetTickCount(), 3u);
  EXPECT_EQ(pTask->m_GraphicalTimes.back(), 1.0f);
  Frame(1.06f);  // no time passed: no tick
  EXPECT_EQ(m_pManager->GetTickCount(), 3u);
}

TEST_F(ManagerFixture, LogicalUpdatesRunAtTheirOwnDueTimes) {
  Start();
  // Sets the clock before the task is added, so that its first due time is 10.0.
  m_pManager->SetTime(10.0f);
  QebPtr<ProbeLogicEntity> pTask = new ProbeLogicEntity;
  pTask->m_fLogicalResult = 0.5f;
  m_pManager->AddTask(pTask, kRootTaskId);
  float t = 10.0f;
  Frame(t);
  // The frames add up to 60 * 0.013 = 0.78 s. That passes the second due time, 10.0 + 0.5, and
  // stops short of a third at 11.0.
  for (int i = 0; i < 60; ++i) Frame(t += 0.013f);  // ticks at uneven frame times
  ASSERT_GE(pTask->m_LogicalTimes.size(), 2u);
  EXPECT_EQ(pTask->m_LogicalTimes[0], 10.0f);
  EXPECT_EQ(pTask->m_LogicalTimes[1], 10.5f);  // its due time, not a tick time
  // Logic runs as the logical pool's work, on the frame's own thread (which
  // would only wait for it).
  EXPECT_EQ(pTask->m_LogicalThreads[0], std::this_thread::get_id());
  EXPECT_EQ(pTask->m_LogicalPools[0], XTThreadPoolManager::GetInstance()->GetPool(XTThreadPoolManager::kLogical));
  EXPECT_EQ(XTThreadPoolLocal::GetRunningPool(), nullptr);  // only during the tick

  // A task that returns kUpdateNever stays in the tree, unscheduled.
  QebPtr<ProbeLogicEntity> pOnce = new ProbeLogicEntity;
  pOnce->m_fLogicalResult = BaseTask::kUpdateNever;
  const TaskId once = m_pManager->AddTask(pOnce, kRootTaskId);
  // 0.2 s is about twelve ticks, enough to show a second call if the task were still scheduled.
  for (int i = 0; i < 10; ++i) Frame(t += 0.02f);
  EXPECT_EQ(pOnce->m_LogicalTimes.size(), 1u);
  EXPECT_EQ(m_pManager->GetTask(once), pOnce.Get());
}

TEST_F(ManagerFixture, EqualDueTimesRunByCategoryThenInOrderOfScheduling) {
  Start();
  m_pManager->SetTime(5.0f);
  QebPtr<ProbeEntity> pEntity1 = new ProbeEntity("entity1");
  QebPtr<ProbeEntity> pEntity2 = new ProbeEntity("entity2");
  QebPtr<ProbeLogicEntity> pLogic = new ProbeLogicEntity("logic");
  QebPtr<ProbeService> pService = new ProbeService("service");
  // The entities are added first, so the service can only lead the log through its category. All
  // four are added at time 5.0 and share that due time, and the two entities keep the order in
  // which they were added.
  for (BaseTask* p : std::vector<BaseTask*>{pEntity1, pEntity2, pLogic, pService}) m_pManager->AddTask(p, kRootTaskId);
  for (auto* p : {&pEntity1->m_fLogicalResult, &pEntity2->m_fLogicalResult, &pLogic->m_fLogicalResult,
                  &pService->m_fLogicalResult})
    *p = BaseTask::kUpdateNever;
  Frame(5.0f);
  EventLog().clear();
  // 0.02 s holds one whole step, so exactly one tick runs and each task logs once.
  Frame(5.02f);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"service@L", "logic@L", "entity1@L", "entity2@L"}));
}

TEST_F(ManagerFixture, BadDelaysNeitherHangNorRepeatForEver) {
  Start();
  m_pManager->SetTime(1000.0f);
  QebPtr<ProbeLogicEntity> pZero = new ProbeLogicEntity;
  pZero->m_fLogicalResult = 0.0f;
  QebPtr<ProbeLogicEntity> pNegative = new ProbeLogicEntity;
  pNegative->m_fLogicalResult = -1.0f;
  QebPtr<ProbeLogicEntity> pTiny = new ProbeLogicEntity;
  pTiny->m_fLogicalResult = 1e-30f;  // too small to move the time
  for (BaseTask* p : std::vector<BaseTask*>{pZero, pNegative, pTiny}) m_pManager->AddTask(p, kRootTaskId);
  QebAssertCapture capture;
  Frame(1000.0f);
  Frame(1000.02f);  // one tick at 1000.0
  Frame(1000.04f);  // one tick at 1000.0167
  EXPECT_TRUE(capture.HasExpression("Logical update cannot return BaseTask::kUpdateNextFrame"));
  EXPECT_TRUE(capture.HasExpression("fReturnValue > 0.0f"));
  // Both were due in the first tick. A result that is not above zero takes the task off the
  // schedule, so the second tick does not call it again.
  EXPECT_EQ(pZero->m_LogicalTimes.size(), 1u);
  EXPECT_EQ(pNegative->m_LogicalTimes.size(), 1u);
  // The tiny delay moves the due time one representable step at a time:
  // many calls within the second tick, but a bounded number, strictly
  // increasing and never past the tick.
  ASSERT_GT(pTiny->m_LogicalTimes.size(), 100u);
  // Near 1000 neighbouring floats lie 2^-14, about 0.000061, apart. One tick of 0.016667 s
  // therefore holds about 273 steps, well inside the two bounds.
  ASSERT_LT(pTiny->m_LogicalTimes.size(), 1000u);
  for (size_t i = 1; i < pTiny->m_LogicalTimes.size(); ++i)
    ASSERT_GT(pTiny->m_LogicalTimes[i], pTiny->m_LogicalTimes[i - 1]);
  EXPECT_LE(pTiny->m_LogicalTimes.back(), 1000.0167f);
}

TEST_F(ManagerFixture, GraphicalPassesDropFinishedTasksAndReorder) {
  Start();
  const uint32_t kGraphical = BaseTask::kWantsGraphicalUpdates;
  QebPtr<ProbeEntity> pA = new ProbeEntity("a", kGraphical);
  QebPtr<ProbeEntity> pB = new ProbeEntity("b", kGraphical);
  QebPtr<ProbeEntity> pC = new ProbeEntity("c", kGraphical);
  for (BaseTask* p : std::vector<BaseTask*>{pA, pB, pC}) m_pManager->AddTask(p, kRootTaskId);
  // Set after the task is added but before the first frame, so a's first graphical update is also
  // its last.
  pA->m_fGraphicalResult = BaseTask::kUpdateNever;
  Frame(1.0f);
  // The last entry takes the finished one's place and runs next.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"a@G", "c@G", "b@G"}));
  EventLog().clear();
  Frame(1.01f);
  // The order left by the swap stays: c took the place of a at the front, and b kept its own.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"c@G", "b@G"}));

  // Any other result is reported and also ends the updates.
  QebAssertCapture capture;
  // A delay has a meaning for logical updates only. Here b still runs in the frame that returns
  // 0.25 and is gone from the next one.
  pB->m_fGraphicalResult = 0.25f;
  Frame(1.02f);
  EXPECT_TRUE(capture.HasExpression("Graphical Updates should not return anything BUT BaseTask::kUpdateNextFrame"));
  EventLog().clear();
  Frame(1.03f);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"c@G"}));

  // A task with no update flags is never updated but gets its messages.
  QebPtr<ProbeEntity> pQuiet = new ProbeEntity("quiet", 0);
  const TaskId quiet = m_pManager->AddTask(pQuiet, kRootTaskId);
  EventLog().clear();
  Frame(1.1f);
  EXPECT_EQ(pQuiet->m_LogicalTimes.size() + pQuiet->m_GraphicalTimes.size(), 0u);
  // A send calls the task at once, so no frame is needed before the check.
  EXPECT_EQ(m_pManager->SendMessageToTask(new TaskCheckMessage(quiet), quiet, false), 0);
  EXPECT_EQ(pQuiet->m_Messages.back(), kMsgTaskCheck);
}

TEST_F(ManagerFixture, PostedMessagesArriveNextFrameAndPostsDuringDeliveryWaitAnotherFrame) {
  Start();
  QebPtr<ProbeService> pTask = new ProbeService;
  const TaskId id = m_pManager->AddTask(pTask, kRootTaskId);
  EXPECT_EQ(m_pManager->PostMessageToTask(new Message(kMsgAppWindowed), id, false), 0);
  EXPECT_EQ(pTask->m_Messages.size(), 1u);  // only the birth so far
  // The receiver posts again while the first post is delivered.
  int iReposts = 0;
  // Posts a second message from inside the delivery of the first. The counter limits it to one
  // repost, and the id is tested first so that other messages, such as the birth, leave the
  // counter alone.
  struct Reposter : ProbeService {
    TaskManager* pManager = nullptr;
    int* pCount = nullptr;
    HRESULT OnMessage(Message* pMsg) override {
      if (pMsg->GetId() == kMsgAppWindowed && (*pCount)++ == 0)
        pManager->PostMessageToTask(new Message(kMsgAppFullScreen), GetTaskId(), false);
      return ProbeService::OnMessage(pMsg);
    }
  };
  QebPtr<Reposter> pReposter = new Reposter;
  // Both pointers are set before any kMsgAppWindowed can reach the task, because OnMessage uses
  // them without a check.
  pReposter->pManager = m_pManager;
  pReposter->pCount = &iReposts;
  const TaskId reposter = m_pManager->AddTask(pReposter, kRootTaskId);
  m_pManager->PostMessageToTask(new Message(kMsgAppWindowed), reposter, false);
  Frame(1.0f);
  EXPECT_EQ(pTask->m_Messages.back(), kMsgAppWindowed);
  // The probe records a message after the repost is made, so a repost delivered in the same frame
  // would show up here as the last entry.
  EXPECT_EQ(pReposter->m_Messages.back(), kMsgAppWindowed);
  Frame(1.01f);
  EXPECT_EQ(pReposter->m_Messages.back(), kMsgAppFullScreen);

  // A message from outside the pool is refused; so is a post into a full
  // queue.
  QebAssertCapture capture;
  // Posts are delivered in a later frame, when an object on the caller's stack may be gone, so
  // only messages from the pool are accepted.
  Message onStack(kMsgAppWindowed);
  EXPECT_EQ(m_pManager->PostMessageToTask(&onStack, id, false), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("MessagePool::GetInstance()->Contains(pMsg)"));
  // The last frame emptied the queue and the refused post took no place in it, so exactly
  // kMaxPostedMessages fit. No frame runs in between, and the next post finds the queue full.
  for (uint32_t i = 0; i < TaskManager::kMaxPostedMessages; ++i)
    ASSERT_EQ(m_pManager->PostMessageToClass(new Message(kMsgAppWindowed), &Service::c_class, false), 0);
  EXPECT_EQ(m_pManager->PostMessageToTask(new Message(kMsgAppWindowed), id, false), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("m_pNext != m_pEnd"));
}

namespace {

// Test classes with records of their own, for deliveries by class.
class ClassProbe : public ProbeEntity {
  QEB_DECLARE_CLASS_RECORD(ClassProbe, XEntityClass)
};
class DerivedClassProbe : public ClassProbe {
  QEB_DECLARE_CLASS_RECORD(DerivedClassProbe, XEntityClass)
};
// A service-type record that carries the entity kind.
class ServiceRecordOfEntityKind : public ProbeService {
  QEB_DECLARE_CLASS_RECORD(ServiceRecordOfEntityKind, XServiceClass)
};

// The two ids differ in the last byte only, which is enough to keep the registered classes apart.
const GUID kClassProbeId = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kDerivedProbeId = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
const QebClassInfo kClassProbeInfo = {"ClassProbe", 0, sizeof(ClassProbe), &kClassProbeId, nullptr, 0, 0, 0,
                                      nullptr, nullptr};
const QebClassInfo kDerivedProbeInfo = {"DerivedClassProbe", 0, sizeof(DerivedClassProbe), &kDerivedProbeId,
                                        nullptr, 0, 0, 0, nullptr, nullptr};
const QebClassInfo kServiceRecordInfo = {"ServiceRecordOfEntityKind", 0, sizeof(ServiceRecordOfEntityKind), nullptr,
                                         nullptr, 0, 0, 0, nullptr, nullptr};

}  // namespace

// The second argument links a record to its base: DerivedClassProbe to ClassProbe to Entity.
// Deliveries that include derived classes depend on this chain.
XEntityClass ClassProbe::c_class(&kClassProbeInfo, &Entity::c_class, &QebCreateTracked<ClassProbe>);
XEntityClass DerivedClassProbe::c_class(&kDerivedProbeInfo, &ClassProbe::c_class, &QebCreateTracked<DerivedClassProbe>);
// The last argument gives this service record the entity kind, which is what sets it apart from an
// ordinary service's.
XServiceClass ServiceRecordOfEntityKind::c_class(&kServiceRecordInfo, &Service::c_class,
                                                 &QebCreateTracked<ServiceRecordOfEntityKind>, kCategoryEntity);

TEST_F(ManagerFixture, MessagesToChildrenAndToClasses) {
  Start();
  // Both records are registered before Start and before the first CreateInstance.
  QebClassManager::RegisterClass(&ClassProbe::c_class);
  QebClassManager::RegisterClass(&DerivedClassProbe::c_class);
  QebClassManager::Start();

  QebPtr<ClassProbe> pBase =
      static_cast<ClassProbe*>(static_cast<IXSerializable*>(ClassProbe::c_class.CreateInstance()));
  QebPtr<DerivedClassProbe> pDerived =
      static_cast<DerivedClassProbe*>(static_cast<IXSerializable*>(DerivedClassProbe::c_class.CreateInstance()));
  const TaskId base = m_pManager->AddTask(pBase, kRootTaskId);
  m_pManager->AddTask(pDerived, base);

  // The last argument chooses between the class alone (false) and the class with those derived
  // from it (true). That is why pDerived misses this message and gets the next one.
  EXPECT_EQ(m_pManager->SendMessageToClass(new Message(kMsgAppWindowed), &ClassProbe::c_class, false), 0);
  EXPECT_EQ(pBase->m_Messages.back(), kMsgAppWindowed);
  EXPECT_NE(pDerived->m_Messages.back(), kMsgAppWindowed);
  EXPECT_EQ(m_pManager->SendMessageToClass(new Message(kMsgAppFullScreen), &ClassProbe::c_class, true), 0);
  EXPECT_EQ(pDerived->m_Messages.back(), kMsgAppFullScreen);

  EXPECT_EQ(m_pManager->SendMessageToChildren(new Message(kMsgWindowShown), base), 0);
  EXPECT_EQ(pDerived->m_Messages.back(), kMsgWindowShown);
  EXPECT_NE(pBase->m_Messages.back(), kMsgWindowShown);

  // A negative answer stops a delivery to children.
  pBase->m_hrMessageResult = E_FAIL;
  // The parent is asked first. Its E_FAIL becomes the result of the whole send, and the child is
  // never called.
  EXPECT_EQ(m_pManager->SendMessageToTask(new Message(kMsgWindowHidden), base, true), E_FAIL);
  EXPECT_NE(pDerived->m_Messages.back(), kMsgWindowHidden);
  pBase->m_hrMessageResult = 0;

  // The kind of the record decides the category, not its type.
  QebPtr<ServiceRecordOfEntityKind> pOdd = new ServiceRecordOfEntityKind;
  const TaskId odd = m_pManager->AddTask(pOdd, kRootTaskId);
  EXPECT_EQ(TaskManager::GetCategory(&ServiceRecordOfEntityKind::c_class), kTaskCategoryEntity);
  // Entity slots begin behind the root, the services and the logic entities: 1 + 34 + 64 = 99 with
  // the program's table.
  EXPECT_GE(TaskManager::TaskIdToSlotId(odd), 1u + m_pManager->GetCategorySlotCount(kTaskCategoryService) +
                                                   m_pManager->GetCategorySlotCount(kTaskCategoryLogicEntity));
  m_pManager->RemoveTask(base);
  m_pManager->RemoveTask(odd);
}

TEST_F(ManagerFixture, DeliveryToChildrenStopsAtTheChildLimit) {
  static const QebConfigEntry kBig[] = {{"Core.MaxTasks", "600"}, {nullptr, nullptr}};
  // The program's table has only 30 entity slots, too few for the 260 children this test needs.
  ScopedConfigTable table(kBig);
  Start();
  QebPtr<ProbeService> pParent = new ProbeService;
  const TaskId parent = m_pManager->AddTask(pParent, kRootTaskId);
  std::vector<QebPtr<ProbeEntity>> children;
  for (int i = 0; i < 260; ++i) {
    children.emplace_back(new ProbeEntity);
    ASSERT_NE(m_pManager->AddTask(children.back(), parent), kTaskIdInvalid);
  }
  QebAssertCapture capture;
  m_pManager->SendMessageToTask(new Message(kMsgWindowShown), parent, true);
  EXPECT_TRUE(capture.HasExpression("nTasks < kMaxTaskChildCount"));
  uint32_t uReached = 0;
  // A child that was not reached still has its birth message as the last entry, so the sum counts
  // exactly those that were served.
  for (auto& p : children) uReached += p->m_Messages.back() == kMsgWindowShown ? 1u : 0u;
  EXPECT_EQ(uReached, TaskManager::kMaxTaskChildCount);
}

TEST_F(ManagerFixture, PauseTakesEffectAfterTheNextTickAndResumeMakesTasksDue) {
  Start();
  m_pManager->SetTime(2.0f);
  QebPtr<ProbeLogicEntity> pTask = new ProbeLogicEntity;
  pTask->m_fLogicalResult = 1.0f;
  m_pManager->AddTask(pTask, kRootTaskId);
  float t = 2.0f;
  Frame(t);
  Frame(t += 0.02f);  // tick at 2.0: the task runs and asks for 3.0
  ASSERT_EQ(pTask->m_LogicalTimes.size(), 1u);

  // The last tick ran at 2.0, so that is the logical time of this request. It takes the place of
  // the 3.0 the task had asked for, as the check after the resume shows.
  m_pManager->RequestPause();
  EXPECT_FALSE(m_pManager->IsPaused());
  // This frame still runs the tick from 2.0167, and the pause begins only after it.
  Frame(t += 0.02f);
  EXPECT_TRUE(m_pManager->IsPaused());
  for (int i = 0; i < 100; ++i) Frame(t += 0.02f);  // beyond 3.0: nothing runs
  EXPECT_EQ(pTask->m_LogicalTimes.size(), 1u);

  m_pManager->RequestResume();
  EXPECT_TRUE(m_pManager->IsPaused());
  // This frame only ends the pause. Ticks run again from the next one, so two frames pass before
  // the task is called.
  Frame(t += 0.02f);
  EXPECT_FALSE(m_pManager->IsPaused());
  Frame(t += 0.02f);
  // Due at the logical time of the pause request: at once.
  ASSERT_GE(pTask->m_LogicalTimes.size(), 2u);
  EXPECT_EQ(pTask->m_LogicalTimes[1], 2.0f);

  // While the clock stands still (a paused application passes no time) a
  // resume request is still carried out.
  m_pManager->SetPaused(true);
  m_pManager->RequestResume();
  // t is unchanged, so no tick runs. A resume that waited for a tick would never happen here.
  Frame(t);
  EXPECT_FALSE(m_pManager->IsPaused());
}

TEST_F(ManagerFixture, LogicalRandomsBelongToLogicalUpdates) {
  Start();
  QebAssertCapture capture;
  // Called with no update running, so the draw is reported.
  QebLogicalRandom();
  EXPECT_TRUE(capture.HasExpression("TaskManager::GetUpdateType() & g_uLogicalMask"));
  capture.Clear();
  // A harness stepping logic outside the tick loop marks its scope logical;
  // the scope ends with the manager idle again.
  {
    const TaskManager::LogicalUpdateScope scope;
    EXPECT_EQ(TaskManager::GetUpdateType(), static_cast<uint32_t>(TaskManager::kUpdateLogical));
    QebLogicalRandom();
    EXPECT_EQ(capture.Count(), 0u);
  }
  EXPECT_EQ(TaskManager::GetUpdateType(), static_cast<uint32_t>(TaskManager::kUpdateIdle));

  // The same seed gives the same draws, on the logic thread.
  std::vector<uint32_t> draws;
  XRandomLatch latch;
  uint32_t uLatchIndex = 0;
  QebPtr<ProbeLogicEntity> pTask = new ProbeLogicEntity;
  // Captures the test's locals by reference. It returns kUpdateNever, so it runs once, inside the
  // second frame, while they are all still alive.
  pTask->m_fnLogical = [&](float) {
    TaskManager::SeedRandom(7);
    for (int i = 0; i < 5; ++i) draws.push_back(QebLogicalRandom());
    const float f = QebLogicalRandomFloat();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    EXPECT_LT(QebLogicalRandomIndex(3), 3u);
    // The first Update loads the latch and the second is refused while that value is unused.
    // TakeIndex consumes it, which is why the Take at the end of the test is reported.
    EXPECT_TRUE(latch.Update());
    EXPECT_FALSE(latch.Update());
    uLatchIndex = latch.TakeIndex(10);
    TaskManager::SeedRandom(7);
    return BaseTask::kUpdateNever;
  };
  m_pManager->AddTask(pTask, kRootTaskId);
  Frame(1.0f);
  // The first frame runs no tick, so the task's only call happens here, and the capture stays
  // empty because the draws are made inside a logical update.
  Frame(1.02f);
  EXPECT_EQ(capture.Count(), 0u);
  ASSERT_EQ(draws.size(), 5u);
  // A separate generator with the same seed must give the same five numbers, so the draws depend
  // on nothing but the seed.
  XRandom reference;
  reference.Seed(7);
  for (uint32_t uDraw : draws) EXPECT_EQ(uDraw, reference.Draw());
  EXPECT_LT(uLatchIndex, 10u);
  EXPECT_FALSE(latch.IsReady());
  latch.Take();
  EXPECT_TRUE(capture.HasExpression("bReady && \"Update not been called, or already used\""));
}

TEST_F(ManagerFixture, HooksFollowTheFrameAndTheTicks) {
  Start();
  struct Trace {
    std::vector<std::string> events;
    std::vector<float> resourceSteps;
    std::vector<float> displayClocks;
    std::vector<float> audioTimes;
    int iAudioCreated = 0;
  } trace;
  struct FakeAudio : QebObject<IXTypedObject, QEB::OnHeap> {
    QEB_BEGIN_INTERFACE_MAP(FakeAudio)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
    QEB_END_INTERFACE_MAP()
    QebClass* GetClass() override { return nullptr; }
  };
  TaskManagerHooks hooks;
  // The hooks capture nothing and reach the trace through this pointer, which is passed to each of
  // them as the first argument.
  hooks.pContext = &trace;
  hooks.pfnLockResources = [](void* p) { static_cast<Trace*>(p)->events.push_back("lock"); };
  hooks.pfnUnlockResources = [](void* p) { static_cast<Trace*>(p)->events.push_back("unlock"); };
  hooks.pfnUpdateGraphicalResources = [](void* p, float f) { static_cast<Trace*>(p)->resourceSteps.push_back(f); };
  hooks.pfnLogicalDisplayTick = [](void* p, float f) { static_cast<Trace*>(p)->displayClocks.push_back(f); };
  hooks.pfnCreateAudioManager = [](void* p) -> IXUnknown* {
    ++static_cast<Trace*>(p)->iAudioCreated;
    auto* pAudio = new FakeAudio;
    // The reference is taken before the return, so the manager receives an object that already
    // carries one.
    pAudio->AddRef();
    return pAudio;
  };
  hooks.pfnUpdateAudioManager = [](void* p, IXUnknown*, float f) { static_cast<Trace*>(p)->audioTimes.push_back(f); };
  m_pManager->SetHooks(hooks);

  Frame(1.0f);
  Frame(1.04f);
  // The resource lock is taken once per frame and not once per tick: the first frame runs no tick
  // and the second runs two, yet each logs one pair.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock", "unlock", "lock", "unlock"}));
  ASSERT_EQ(trace.resourceSteps.size(), 2u);
  EXPECT_FLOAT_EQ(trace.resourceSteps[0], 0.001f);  // (1.0 - 0) x 0.001
  EXPECT_NEAR(trace.resourceSteps[1], 0.04f * 0.001f, 1e-9f);
  // Created once and then used by both ticks.
  EXPECT_EQ(trace.iAudioCreated, 1);
  // 0.04 * 60 = 2.4, so two ticks ran, at 1.0 and 1.0167, each with one audio and one display call
  // at the same time.
  ASSERT_EQ(trace.audioTimes.size(), 2u);
  EXPECT_EQ(trace.audioTimes[0], 1.0f);
  EXPECT_EQ(trace.displayClocks, trace.audioTimes);

  // With audio updates disabled the ticks go on without it.
  m_pManager->SetAudioUpdateDisabled(true);
  Frame(1.08f);
  EXPECT_EQ(trace.audioTimes.size(), 2u);
  // By 1.08 the clock has covered 0.08 * 60 = 4.8 steps, so four ticks have run in all. The two
  // new ones reach the display hook only.
  EXPECT_EQ(trace.displayClocks.size(), 4u);
}

TEST_F(ManagerFixture, DumpScheduleListsServicesAndLogicEntities) {
  Start();
  m_pManager->SetTime(1.5f);
  QebPtr<ProbeService> pService = new ProbeService;
  QebPtr<ProbeEntity> pEntity = new ProbeEntity;
  m_pManager->AddTask(pService, kRootTaskId);
  m_pManager->AddTask(pEntity, kRootTaskId);
  XString strOut;
  m_pManager->DumpSchedule(strOut);
  // Due times are printed in milliseconds, 1.5 s as 1500, next to the class name. The empty logic
  // category still gets its heading, and the entity does not appear.
  EXPECT_STREQ(strOut.c_str(), "Category = 0\n\t1500\tService\nCategory = 1\n");
}
