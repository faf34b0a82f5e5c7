/*
 * Gives a task its id through lifecycle messages, links subscribers into its listener list and
 * forwards message requests to the task manager. The id arrives with the birth message and goes
 * with the death message; in between, RemoveTask and the parent and children methods use it to
 * tell the manager which task is meant. Listener records belong to their subscribers and the list
 * holds only links, so either side may be destroyed first: both destructors unlink.
 */
#include "qeb/xapp/BaseTask.h"

#include <atomic>

#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseTask = {0xE649A864, 0x5DDF, 0x4238, {0x94, 0x3D, 0x90, 0x79, 0xB2, 0x7E, 0x2A, 0xA6}};

static const QebClassInfo s_BaseTaskInfo = {
    "BaseTask", 0, sizeof(BaseTask), &CLSID_BaseTask, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
QebClass BaseTask::c_class(&s_BaseTaskInfo, &BaseTask::c_class, &QebCreateTracked<BaseTask>, kCategoryObject,
                           nullptr);

using uint32 = uint32_t;  // the width of a task id, as the checks spell it

namespace {

// The engine-wide creation counter (restarted by the task manager).
std::atomic<uint32_t> s_uCreationSerial{0};

// The callback of a listener without one: the receiver task's OnMessage.
HRESULT CallOnMessage(void* pReceiver, Message* pMsg) { return static_cast<BaseTask*>(pReceiver)->OnMessage(pMsg); }

// Callers test the result again after the assertion, so without a manager the send and post
// methods return E_FAIL and RemoveTask does nothing.
TaskManager* Manager() {
  TaskManager* pManager = TaskManager::GetInstance();
  QEB_ASSERT(pManager != 0);
  return pManager;
}

}  // namespace

TaskListener::~TaskListener() {
  if (m_pPublisher) BaseTask::RemoveListener(this);
}

// fetch_add returns the old count, so the first task after a reset gets serial 0. Relaxed order is
// enough because the counter only hands out numbers and guards no other data.
BaseTask::BaseTask() : m_uCreationSerial(s_uCreationSerial.fetch_add(1, std::memory_order_relaxed)) {}

// RemoveListener moves the head on to the next record, which ends the loop. Each record is left
// with a null publisher, so its own destructor will not reach back into this dead task.
BaseTask::~BaseTask() {
  while (m_pListeners) RemoveListener(m_pListeners);
  QEB_ASSERT(m_TaskId == (uint32)kTaskIdInvalid);
}

void BaseTask::ResetCreationSerial() { s_uCreationSerial.store(0, std::memory_order_relaxed); }

HRESULT BaseTask::SerialiseOut(IXObjectOutputStream*) { return E_NOTIMPL; }
HRESULT BaseTask::SerialiseIn(IXObjectInputStream*) { return E_NOTIMPL; }

float BaseTask::Update(float) { return kUpdateNever; }
float BaseTask::LogicalUpdate(float) { return kUpdateNever; }
float BaseTask::GraphicalUpdate(float) { return kUpdateNever; }
// A plain task asks for logical updates, but its LogicalUpdate answers kUpdateNever; a derived
// class overrides that method to keep being called.
uint32_t BaseTask::GetUpdateFlags() { return kWantsLogicalUpdates; }

HRESULT BaseTask::OnMessage(Message* pMsg) {
  if (!pMsg) return 0;
  switch (pMsg->GetId()) {
    case kMsgTaskBirth:
      // Clearing bit 31 keeps a live id from ever equalling kTaskIdInvalid, which has all bits
      // set.
      m_TaskId = static_cast<TaskBirthMessage*>(pMsg)->GetTaskID() & 0x7FFFFFFFu;
      break;
    case kMsgTaskCheck: {
      TaskCheckMessage* pCheckMsg = static_cast<TaskCheckMessage*>(pMsg);
      QEB_ASSERT(m_TaskId == pCheckMsg->GetTaskID());
      pCheckMsg->Acknowledge();
      break;
    }
    case kMsgTaskDeath:
      m_TaskId = kTaskIdInvalid;
      break;
    default:
      break;
  }
  return 0;
}

void BaseTask::AddListener(void* pReceiver, TaskListener* pRecord, uint32_t uValue,
                           TaskListenerCallback pfnCallback, intptr_t iAdjustment) {
  QEB_ASSERT(pRecord != 0);
  if (!pRecord) return;
  QEB_ASSERT(pRecord->m_pNext == 0 && pRecord->m_pPrev == 0);
  // A record that is still linked somewhere is taken out first, so that no
  // list is left pointing at it.
  if (pRecord->m_pPublisher) RemoveListener(pRecord);
  pRecord->m_pPrev = nullptr;
  // New records go in front, so the latest subscriber is called first: adding A and then B gives
  // the order B, A.
  pRecord->m_pNext = m_pListeners;
  if (m_pListeners) m_pListeners->m_pPrev = pRecord;
  m_pListeners = pRecord;
  pRecord->m_pPublisher = this;
  pRecord->m_pReceiver = pReceiver;
  pRecord->m_uValue = uValue;
  if (pfnCallback) {
    pRecord->m_pfnCallback = pfnCallback;
    pRecord->m_iReceiverAdjustment = iAdjustment;
  } else {
    // The default callback casts the receiver straight back to BaseTask, so a receiver added
    // without a callback must have been passed as a BaseTask pointer, and it gets no adjustment.
    pRecord->m_pfnCallback = &CallOnMessage;
    pRecord->m_iReceiverAdjustment = 0;
  }
}

void BaseTask::RemoveListener(TaskListener* pRecord) {
  // A null or unconnected record is ignored, so removing a record twice does no harm.
  if (!pRecord || !pRecord->m_pPublisher) return;
  BaseTask* pPublisher = pRecord->m_pPublisher;
  if (pPublisher->m_pListeners == pRecord) {
    QEB_ASSERT(pRecord->m_pPrev == 0);
    pPublisher->m_pListeners = pRecord->m_pNext;
  } else {
    QEB_ASSERT(pRecord->m_pPrev != 0);
    if (pRecord->m_pPrev) pRecord->m_pPrev->m_pNext = pRecord->m_pNext;
  }
  // When the head was removed, its previous link is null, so the new head correctly gets a null
  // one too.
  if (pRecord->m_pNext) pRecord->m_pNext->m_pPrev = pRecord->m_pPrev;
  // Both links go, so that the record can be added again.
  pRecord->m_pNext = nullptr;
  pRecord->m_pPrev = nullptr;
  pRecord->m_pPublisher = nullptr;
  pRecord->m_pReceiver = nullptr;
}

HRESULT BaseTask::NotifyListeners(Message* pMsg) {
  HRESULT hr = 0;
  TaskListener* pRecord = m_pListeners;
  while (pRecord) {
    // The next record is read before the call because the callback may unlink or destroy its own
    // record.
    TaskListener* pNext = pRecord->m_pNext;
    // The cast to char makes the adjustment count bytes: a receiver at 0x1000 with adjustment 16
    // is called as 0x1010.
    void* pReceiver = static_cast<char*>(pRecord->m_pReceiver) + pRecord->m_iReceiverAdjustment;
    hr = pRecord->m_pfnCallback(pReceiver, pMsg);
    // Only negative results stop the walk. Results of 1 and then 0 reach the end of the list and
    // return 0.
    if (hr < 0) break;
    pRecord = pNext;
  }
  return hr;
}

void BaseTask::RemoveTask() {
  if (TaskManager* pManager = Manager()) pManager->RemoveTask(m_TaskId);
}

HRESULT BaseTask::SendMessageToParent(Message* pMsg) {
  TaskManager* pManager = Manager();
  return pManager ? pManager->SendMessageToTask(pMsg, pManager->GetParentId(m_TaskId), false) : E_FAIL;
}

HRESULT BaseTask::SendMessageToChildren(Message* pMsg) {
  TaskManager* pManager = Manager();
  return pManager ? pManager->SendMessageToChildren(pMsg, m_TaskId) : E_FAIL;
}

HRESULT BaseTask::SendMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren) {
  TaskManager* pManager = Manager();
  return pManager ? pManager->SendMessageToTask(pMsg, id, bIncludeChildren) : E_FAIL;
}

HRESULT BaseTask::SendMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived) {
  TaskManager* pManager = Manager();
  return pManager ? pManager->SendMessageToClass(pMsg, pClass, bIncludeDerived) : E_FAIL;
}

HRESULT BaseTask::PostMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived) {
  QEB_ASSERT(0);
  TaskManager* pManager = Manager();
  return pManager ? pManager->PostMessageToClass(pMsg, pClass, bIncludeDerived) : E_FAIL;
}

HRESULT BaseTask::PostMessageToParent(Message* pMsg) {
  QEB_ASSERT(0);
  TaskManager* pManager = Manager();
  return pManager ? pManager->PostMessageToTask(pMsg, pManager->GetParentId(m_TaskId), false) : E_FAIL;
}

HRESULT BaseTask::PostMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren) {
  QEB_ASSERT(0);
  TaskManager* pManager = Manager();
  return pManager ? pManager->PostMessageToTask(pMsg, id, bIncludeChildren) : E_FAIL;
}
