/*
 * Exercises the base task, its listener lists, the timer service and the class records of the task
 * kinds. A task is driven by messages: birth gives it an id, a check compares that id and death
 * clears it. Listeners hang on a publisher through records that the caller supplies, and a
 * notification walks those records. The fixture registers the classes and sets up the message pool
 * before a test creates its messages.
 */
#include "qeb/xapp/BaseTask.h"

#include <gtest/gtest.h>

#include <vector>

#include "TaskTestSupport.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/TimerService.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "sys/base/SysByteOrder.h"

using namespace tasktest;

namespace {

struct BaseTaskFixture : ::testing::Test {
  void SetUp() override {
    RegisterClassesOnce();
    m_Pool.Init(4096);
  }
  MessagePool m_Pool;
};

// A receiver whose callback records its calls and answers a set result.
struct Receiver {
  std::vector<uint16_t> calls;
  // Zero lets the walk go on to the next listener, and a negative value ends it.
  HRESULT hrAnswer = 0;
  static HRESULT Callback(void* pReceiver, Message* pMsg) {
    auto* p = static_cast<Receiver*>(pReceiver);
    p->calls.push_back(pMsg->GetId());
    return p->hrAnswer;
  }
};

}  // namespace

TEST_F(BaseTaskFixture, LifecycleMessagesSetCheckAndClearTheId) {
  QebPtr<BaseTask> pTask = new BaseTask;
  EXPECT_EQ(pTask->GetTaskId(), kTaskIdInvalid);
  EXPECT_EQ(pTask->GetUpdateFlags(), 1u);
  EXPECT_EQ(pTask->Update(0.0f), BaseTask::kUpdateNever);
  EXPECT_EQ(pTask->LogicalUpdate(0.0f), BaseTask::kUpdateNever);
  EXPECT_EQ(pTask->GraphicalUpdate(0.0f), BaseTask::kUpdateNever);
  EXPECT_EQ(pTask->SerialiseOut(nullptr), E_NOTIMPL);
  EXPECT_EQ(pTask->GetInterval(), 1.0f / 60.0f);

  // Bit 31 of a birth message is a flag, not part of the id.
  EXPECT_EQ(pTask->OnMessage(new TaskBirthMessage(0x80000021u)), 0);
  EXPECT_EQ(pTask->GetTaskId(), 0x21u);

  TaskCheckMessage* pCheck = new TaskCheckMessage(0x21u);
  EXPECT_EQ(pTask->OnMessage(pCheck), 0);
  EXPECT_TRUE(pCheck->IsAcknowledged());
  QebAssertCapture capture;
  // A check with another id shows up as a failed assertion, so the test looks at the captured
  // expression and not at the result.
  pTask->OnMessage(new TaskCheckMessage(0x22u));
  EXPECT_TRUE(capture.HasExpression("m_TaskId == pCheckMsg->GetTaskID()"));
  capture.Clear();

  EXPECT_EQ(pTask->OnMessage(new Message(kMsgAppWindowed)), 0);  // ignored
  EXPECT_EQ(pTask->GetTaskId(), 0x21u);

  // Destroying a task that still has an id is reported.
  BaseTask* pRaw = pTask.Detach();
  pRaw->Release();
  EXPECT_TRUE(capture.HasExpression("m_TaskId == (uint32)kTaskIdInvalid"));

  QebPtr<BaseTask> pDead = new BaseTask;
  pDead->OnMessage(new TaskBirthMessage(5));
  // Death puts the id back to invalid, which is the state the destructor's assertion asks for.
  pDead->OnMessage(new TaskDeathMessage);
  EXPECT_EQ(pDead->GetTaskId(), kTaskIdInvalid);
}

TEST_F(BaseTaskFixture, ListenersAreCalledFromTheHeadUntilOneFails) {
  QebPtr<BaseTask> pPublisher = new BaseTask;
  EXPECT_EQ(pPublisher->NotifyListeners(new Message(kMsgWindowShown)), 0);  // none

  Receiver first, second, third;
  // The records are linked into the publisher's list and stay the caller's property. They are
  // declared after the publisher, so they are destroyed, and thereby unlinked, before it.
  TaskListener recFirst, recSecond, recThird;
  pPublisher->AddListener(&first, &recFirst, 1, &Receiver::Callback, 0);
  pPublisher->AddListener(&second, &recSecond, 2, &Receiver::Callback, 0);
  pPublisher->AddListener(&third, &recThird, 3, &Receiver::Callback, 0);
  EXPECT_EQ(recThird.m_uValue, 3u);
  EXPECT_EQ(recThird.m_pPublisher, pPublisher.Get());

  // Newest first; -1 from the second one stops the walk.
  second.hrAnswer = -1;
  // The failing result of the second receiver is also what the caller of NotifyListeners gets
  // back.
  EXPECT_EQ(pPublisher->NotifyListeners(new Message(kMsgWindowShown)), -1);
  EXPECT_EQ(third.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 1u);
  EXPECT_TRUE(first.calls.empty());

  // Removed from the middle, then added again: the record is clean.
  BaseTask::RemoveListener(&recSecond);
  EXPECT_FALSE(recSecond.IsConnected());
  EXPECT_EQ(recSecond.m_pNext, nullptr);
  EXPECT_EQ(recSecond.m_pPrev, nullptr);
  QebAssertCapture capture;
  pPublisher->AddListener(&second, &recSecond, 2, &Receiver::Callback, 0);
  // Adding a record that still had old links would raise an assertion, so a count of zero shows
  // that the removal cleared it.
  EXPECT_EQ(capture.Count(), 0u);
  second.hrAnswer = 0;
  // The second receiver is now at the head. With its answer at 0 the walk runs second, third,
  // first, so the first one is reached this time.
  EXPECT_EQ(pPublisher->NotifyListeners(new Message(kMsgWindowHidden)), 0);
  EXPECT_EQ(first.calls.back(), kMsgWindowHidden);

  // Without a callback the receiver is a task and gets OnMessage; the
  // adjustment is added to the receiver pointer.
  QebPtr<ProbeEntity> pReceiverTask = new ProbeEntity;
  TaskListener recTask;
  pPublisher->AddListener(pReceiverTask.Get(), &recTask, 0);
  struct Shifted {
    int iPad = 0;
    Receiver receiver;
  } shifted;
  TaskListener recShifted;
  // The pointer handed in is that of the outer struct. The callback gets this address plus the
  // offset of the member, which is the Receiver it casts to.
  pPublisher->AddListener(&shifted, &recShifted, 0, &Receiver::Callback, offsetof(Shifted, receiver));
  pPublisher->NotifyListeners(new Message(kMsgWindowActivated));
  EXPECT_EQ(pReceiverTask->m_Messages.back(), kMsgWindowActivated);
  EXPECT_EQ(shifted.receiver.calls.back(), kMsgWindowActivated);

  // A record still linked when its owner goes leaves the list by itself.
  {
    TaskListener recScoped;
    pPublisher->AddListener(&first, &recScoped, 0, &Receiver::Callback, 0);
  }
  first.calls.clear();
  pPublisher->NotifyListeners(new Message(kMsgWindowHidden));
  // One call comes from recFirst. If recScoped were still in the list, the same receiver would
  // have been called twice.
  EXPECT_EQ(first.calls.size(), 1u);
}

TEST_F(BaseTaskFixture, TimerServiceKeepsTheCurrentTime) {
  QebPtr<TimerService> pTimer = new TimerService;
  EXPECT_EQ(TimerService::GetCurrentTime(), 0.0f);
  EXPECT_EQ(pTimer->GetUpdateFlags(), 3u);
  // The argument is the new time, and the result is the delay until the next update, a sixtieth of
  // a second.
  EXPECT_EQ(pTimer->LogicalUpdate(4.5f), 1.0f / 60.0f);
  EXPECT_EQ(TimerService::GetCurrentTime(), 4.5f);
  EXPECT_EQ(pTimer->Update(7.0f), 1.0f / 60.0f);
  EXPECT_EQ(TimerService::GetCurrentTime(), 7.0f);
  EXPECT_EQ(pTimer->GraphicalUpdate(8.0f), BaseTask::kUpdateNever);
  // The delay is compared by its bits, so a constant that is off by a single rounding step is
  // noticed; 0x3C888889 is the float nearest to 1/60.
  EXPECT_EQ(sys::FloatBits(BaseTask::kLogicUpdateDelay), 0x3C888889u);
}

TEST_F(BaseTaskFixture, RecordsCarryTheTaskKinds) {
  struct Case {
    QebClass* pClass;
    uint32_t uKind;
    const char* pszName;
  };
  const Case cases[] = {{&BaseTask::c_class, kCategoryObject, "BaseTask"},
                        {&Service::c_class, kCategoryService, "Service"},
                        {&LogicEntity::c_class, kCategoryLogicEntity, "LogicEntity"},
                        {&Entity::c_class, kCategoryEntity, "Entity"},
                        {&TimerService::c_class, kCategoryService, "TimerService"},
                        {&XServiceClass::c_class, kCategoryClass, "XServiceClass"},
                        {&XEntityClass::c_class, kCategoryClass, "XEntityClass"},
                        {&XLogicEntityClass::c_class, kCategoryClass, "XLogicEntityClass"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.pClass->GetCategory(), c.uKind) << c.pszName;
    EXPECT_STREQ(c.pClass->GetName(), c.pszName);
  }
  // The record of a record type describes it; task records answer theirs.
  EXPECT_EQ(Service::c_class.GetClass(), &XServiceClass::c_class);
  EXPECT_EQ(Entity::c_class.GetClass(), &XEntityClass::c_class);
  EXPECT_EQ(LogicEntity::c_class.GetClass(), &XLogicEntityClass::c_class);
  // Class records are static objects, so AddRef answers 1 and does not count up.
  EXPECT_EQ(Service::c_class.AddRef(), 1u);
  EXPECT_TRUE(TimerService::c_class.IsKindOf(&BaseTask::c_class));

  // Tasks are made by class id.
  IXUnknown* pObject = QebCreateObject(CLSID_TimerService);
  ASSERT_NE(pObject, nullptr);
  // The smart pointer releases the new object when the test ends.
  QebPtr<IXUnknown> pKeep = pObject;
}
