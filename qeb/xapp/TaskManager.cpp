/*
 * Keeps the tasks in a tree of slots and drives them frame by frame. Update runs the graphical
 * passes, delivers the posted messages, moves the pool's fence and then runs as many logic ticks
 * as the clock allows. A task id holds a slot and a generation, so Lookup turns an outdated id
 * into null, and removed tasks may stay in the schedules until their turn comes. Sent messages are
 * handled at once, posted ones wait in one of two queues. m_uUpdateType tells which kind of work
 * is running, and the random functions check it.
 */
#include "qeb/xapp/TaskManager.h"

#include <algorithm>
#include <cmath>

#include "qeb/xapp/Entity.h"
#include "qeb/xapp/LogicEntity.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xapp/XJobRandomScope.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xbase/XTThreadPoolManager.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysThread.h"

// The checks of the logical random functions combine this with the current update type: a type
// with none of the low four bits set is reported.
const uint32_t g_uLogicalMask = 15;
const uint32_t g_uGraphicalMask = 15;

TaskManager* TaskManager::c_pInstance = nullptr;

static const QebClassInfo s_TaskManagerInfo = {
    "TaskManager", 0, sizeof(TaskManager), &CLSID_TaskManager, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
QebClass TaskManager::c_class(&s_TaskManagerInfo, &TaskManager::c_class, &QebCreateTracked<TaskManager>,
                              kCategoryObject, nullptr);

// Reports a check whose text is the original's, where the condition itself is
// written differently here.
#define TM_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, (text))

// 0 when the tree is at rest, -1 while RemoveTask relinks it. RemoveTask checks for 0 before it
// starts to relink.
int32_t TaskManager::c_nTaskTreeLockCounter = 0;

namespace {

XTThreadPoolLocal* Pool(uint32_t uId) { return XTThreadPoolManager::GetInstance()->GetPool(uId); }

void WaitPool(uint32_t uId) {
  if (XTThreadPoolLocal* pPool = Pool(uId)) pPool->Wait();
}

int32_t ReadSetting(const char* pszName, int32_t iDefault) {
  int iValue = iDefault;
  QebConfigGetInt(pszName, &iValue);
  return iValue;
}

// A class files its tasks when it is a task class: derived from BaseTask, or
// carrying one of the three task kinds.
bool IsTaskClass(const QebClass* pClass) {
  if (!pClass) return false;
  const uint32_t uKind = pClass->GetCategory();
  return pClass->IsKindOf(&BaseTask::c_class) || uKind == kCategoryService || uKind == kCategoryEntity ||
         uKind == kCategoryLogicEntity;
}

}  // namespace

// The logic tick, run as the "XT-Logical" pool's work while the frame waits
// for it (on the main thread itself: see Update).
class TaskManager::DoScheduledTasksTask : public XTTask {
 public:
  explicit DoScheduledTasksTask(TaskManager* pManager) : m_pManager(pManager) {}
  void Run() override {
    // Logic rounds to nearest on whichever thread runs it.
    sys::SetFloatRoundToNearest();
    // Update sets m_fTickTime before each run.
    m_pManager->RunLogicTick(m_pManager->m_fTickTime);
  }

 private:
  TaskManager* m_pManager;
};

// ---------------------------------------------------------------------------
// Logical lists
// ---------------------------------------------------------------------------

void TaskManager::LogicalList::PopFront() {
  // Popping only moves the head, which saves shifting the vector each time; entries before uHead
  // are dead. Compact removes them once they are at least 64 and half of the vector: with 100
  // entries at head 64, with 200 at head 100.
  ++uHead;
  if (uHead >= entries.size()) {
    entries.clear();
    uHead = 0;
  } else if (uHead >= 64 && uHead * 2 >= entries.size()) {
    Compact();
  }
}

void TaskManager::LogicalList::Compact() {
  entries.erase(entries.begin(), entries.begin() + uHead);
  uHead = 0;
}

void TaskManager::LogicalList::Insert(TaskId id, float fDue) {
  // The first entry whose due time is strictly greater: equal due times run
  // in the order they were scheduled.
  auto it = std::upper_bound(entries.begin() + uHead, entries.end(), fDue,
                             [](float f, const ScheduleEntry& e) { return f < e.fDue; });
  // With due times 1, 2, 2, 3 a new 2 goes in front of the 3. The insertion may move the vector's
  // storage, so no reference to an entry may be kept across it.
  entries.insert(it, ScheduleEntry{id, fDue});
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TaskManager::TaskManager() {
  QEB_ASSERT(c_pInstance == 0);
  c_pInstance = this;
  c_nTaskTreeLockCounter = 0;
  m_uUpdateType = kUpdateIdle;
  m_bSplitUpdates = false;
  // Kept for the whole life of the manager; Update runs it when the logical pool is not
  // initialised.
  m_pTickTask = new DoScheduledTasksTask(this);
  // The logic thread: one worker (affinity and priority have no meaning here).
  if (XTThreadPoolLocal* pPool = Pool(XTThreadPoolManager::kLogical)) pPool->Initialise(1, 16, 300);
  // The logical generator starts from a fixed seed (the game seeds it per
  // round); the graphical one may differ from run to run.
  m_LogicalRandom.Seed(0);
  m_GraphicalRandom.Seed(static_cast<uint32_t>(sys::ClockTicks()));
}

TaskManager::~TaskManager() {
  // Runs while c_pInstance is still set, so tasks can reach the manager when they get their death
  // message or are destroyed.
  Shutdown();
  if (c_pInstance == this) c_pInstance = nullptr;
  m_MessagePool.Free();
  m_pAudioManager.Release();
  delete m_pTickTask;
}

HRESULT TaskManager::Initialise() {
  // A second call removes the tasks of the first before the slots are laid out anew.
  if (!m_Blocks.empty()) Shutdown();

  int32_t iBufferSize = ReadSetting("Core.MessageBufferSize", static_cast<int32_t>(kDefaultMessageBufferSize));
  int32_t iMaxTasks = ReadSetting("Core.MaxTasks", static_cast<int32_t>(kDefaultMaxTasks));
  // Ids carry 12 bits of slot: no more than 4096 slots, and at least the
  // root and one usable slot per category (each keeps an end marker).
  QEB_ASSERT(iMaxTasks >= 7 && iMaxTasks <= static_cast<int32_t>(kMaxTaskSlots));
  iMaxTasks = std::clamp<int32_t>(iMaxTasks, 7, static_cast<int32_t>(kMaxTaskSlots));
  int32_t iMaxLogic = ReadSetting("Core.MaxLogicTasks", iMaxTasks / 2);
  int32_t iMaxServices = ReadSetting("Core.MaxServiceTasks", static_cast<int32_t>(kDefaultMaxServiceTasks));
  const int32_t iUsable = iMaxTasks - 1;
  QEB_ASSERT(iMaxServices >= 2 && iMaxLogic >= 2 && iMaxServices + iMaxLogic + 2 <= iUsable);
  // Services are limited first, leaving two slots for each of the other categories; logic entities
  // then leave two for entities. With the smallest setting, 7, slot 0 is the root, 1 and 2 are
  // services, 3 and 4 logic entities, 5 and 6 entities.
  iMaxServices = std::clamp<int32_t>(iMaxServices, 2, iUsable - 4);
  iMaxLogic = std::clamp<int32_t>(iMaxLogic, 2, iUsable - iMaxServices - 2);
  // The pool holds a frame's messages; keep it within sane bounds.
  QEB_ASSERT(iBufferSize >= 1024 && iBufferSize <= (64 << 20));
  iBufferSize = std::clamp<int32_t>(iBufferSize, 1024, 64 << 20);

  m_MessagePool.Free();
  m_MessagePool.Init(static_cast<uint32_t>(iBufferSize));

  m_uTaskControlBlockCapacity = static_cast<uint32_t>(iMaxTasks);
  m_Blocks.assign(m_uTaskControlBlockCapacity, TaskControlBlock());
  // The root takes slot 0. It is never a child or a sibling, so 0 can mean "none" in the child and
  // sibling links.
  m_Blocks[0].m_TaskId = kRootTaskId;
  m_uCategoryFirstSlot[kTaskCategoryService] = 1;
  m_uCategoryLastSlot[kTaskCategoryService] = static_cast<uint16_t>(iMaxServices);
  m_uCategoryFirstSlot[kTaskCategoryLogicEntity] = static_cast<uint16_t>(iMaxServices + 1);
  m_uCategoryLastSlot[kTaskCategoryLogicEntity] = static_cast<uint16_t>(iMaxServices + iMaxLogic);
  m_uCategoryFirstSlot[kTaskCategoryEntity] = static_cast<uint16_t>(iMaxServices + iMaxLogic + 1);
  m_uCategoryLastSlot[kTaskCategoryEntity] = static_cast<uint16_t>(iMaxTasks - 1);
  for (uint32_t c = 0; c < kTaskCategoryCount; ++c) {
    const uint16_t uFirst = m_uCategoryFirstSlot[c];
    const uint16_t uLast = m_uCategoryLastSlot[c];
    for (uint32_t i = uFirst; i <= uLast; ++i) {
      TaskControlBlock& rTcb = m_Blocks[i];
      // Free blocks are chained through their sibling link. The last one links to itself, which
      // marks the end of the list and is never handed out.
      rTcb.m_NextSiblingTaskSlotId = static_cast<uint16_t>(std::min<uint32_t>(i + 1, uLast));
      rTcb.m_uFree = 1;
      // In its first generation a block's id equals its slot number.
      rTcb.m_TaskId = i;
    }
    m_uFirstFreeTaskControlBlock[c] = uFirst;
    m_LogicalLists[c] = LogicalList();
    m_LogicalLists[c].entries.reserve(uLast - uFirst + 1u);
    m_FrameLists[c].clear();
    m_FrameLists[c].reserve(uLast - uFirst + 1u);
  }
  for (auto& rQueue : m_PostedQueues) {
    rQueue.clear();
    // Post refuses messages beyond this number, so the queue does not have to grow during a frame.
    rQueue.reserve(kMaxPostedMessages);
  }
  m_uCurrentQueue = 0;
  m_bPauseRequest = m_bResumeRequest = false;
  m_fGraphicalTime = m_fLogicalTime = m_fPreviousFrameTime = m_fLogicClock = m_fTickTime = 0.0f;
  m_fSavedLogicalTime = 0.0f;
  m_bPaused = false;
  m_bAudioUpdateDisabled = false;
  m_bAudioCreationFailed = false;
  m_uTickCount = 0;
  BaseTask::ResetCreationSerial();
  return 0;
}

HRESULT TaskManager::Shutdown() {
  // No pool may still be working on tasks when they are taken away.
  WaitPool(XTThreadPoolManager::kLogical);
  WaitPool(XTThreadPoolManager::kRender);
  WaitPool(XTThreadPoolManager::kGraphical);
  if (!m_Blocks.empty()) RemoveChildren(kRootTaskId);
  // Task destructors run here, before the blocks and the message pool go.
  ReleaseDeadTasks();
  for (auto& rQueue : m_PostedQueues) rQueue.clear();
  // Comes after the removals, because RemoveTask still makes a death message for each task.
  m_MessagePool.Free();
  // Without blocks Lookup finds nothing, and AddTask and Update refuse to work until Initialise
  // has run again.
  m_Blocks.clear();
  m_uTaskControlBlockCapacity = 0;
  for (uint32_t c = 0; c < kTaskCategoryCount; ++c) {
    m_LogicalLists[c] = LogicalList();
    m_FrameLists[c].clear();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The task tree
// ---------------------------------------------------------------------------

eTaskCategory TaskManager::GetCategory(const QebClass* pClass) {
  const uint32_t uKind = pClass ? pClass->GetCategory() : 0u;
  switch (uKind) {
    case kCategoryService:
      return kTaskCategoryService;
    case kCategoryLogicEntity:
      return kTaskCategoryLogicEntity;
    case kCategoryEntity:
      return kTaskCategoryEntity;
    default:
      // An unknown kind, or no class at all, is reported and then treated as an entity.
      QEB_ASSERT(false && "Unknown task type");
      return kTaskCategoryEntity;
  }
}

uint32_t TaskManager::GetCategorySlotCount(eTaskCategory eCategory) const {
  if (eCategory >= kTaskCategoryCount || m_Blocks.empty()) return 0;
  // Counts the end marker too: a category with 20 slots can hold 19 tasks.
  return m_uCategoryLastSlot[eCategory] - m_uCategoryFirstSlot[eCategory] + 1u;
}

TaskManager::TaskControlBlock* TaskManager::Lookup(TaskId id) const {
  if (id == kTaskIdInvalid || m_Blocks.empty()) return nullptr;
  const uint32_t uSlotId = TaskIdToSlotId(id);
  QEB_ASSERT(uSlotId < m_uTaskControlBlockCapacity);
  if (uSlotId >= m_uTaskControlBlockCapacity) return nullptr;
  const TaskControlBlock& rTcb = m_Blocks[uSlotId];
  // A different id means that the slot has moved on to another generation. The free flag is needed
  // as well: a free block already carries the id its next task will get, and that id must not be
  // found yet.
  if (rTcb.m_TaskId != id || rTcb.m_uFree) return nullptr;
  return const_cast<TaskControlBlock*>(&rTcb);
}

TaskId TaskManager::AddTask(BaseTask* pTask, TaskId parentId) {
  QEB_ASSERT(pTask != 0);
  QEB_ASSERT(!m_Blocks.empty() && "TaskManager::Initialise has not run");
  if (!pTask || m_Blocks.empty()) return kTaskIdInvalid;
  TaskControlBlock* pParentTcb = Lookup(parentId);
  QEB_ASSERT(pParentTcb != 0);
  if (!pParentTcb) return kTaskIdInvalid;
  // The block's position in the vector is its slot number.
  const uint16_t uParentSlot = static_cast<uint16_t>(pParentTcb - m_Blocks.data());

  const eTaskCategory eTaskCategory = GetCategory(pTask->GetClass());
  const uint32_t SlotID = m_uFirstFreeTaskControlBlock[eTaskCategory];
  QEB_ASSERT(SlotID < m_uTaskControlBlockCapacity);
  if (SlotID >= m_uTaskControlBlockCapacity) return kTaskIdInvalid;
  TaskControlBlock& rTcb = m_Blocks[SlotID];
  QEB_ASSERT(rTcb.m_NextSiblingTaskSlotId < m_uTaskControlBlockCapacity);
  // The list's last block links to itself: only that end marker is left.
  QEB_ASSERT(m_uFirstFreeTaskControlBlock[eTaskCategory] != rTcb.m_NextSiblingTaskSlotId);
  // A block that links to itself is the end marker: the category is full and the task is refused.
  if (rTcb.m_NextSiblingTaskSlotId >= m_uTaskControlBlockCapacity ||
      m_uFirstFreeTaskControlBlock[eTaskCategory] == rTcb.m_NextSiblingTaskSlotId)
    return kTaskIdInvalid;
  m_uFirstFreeTaskControlBlock[eTaskCategory] = rTcb.m_NextSiblingTaskSlotId;
  rTcb.m_uFirstChild = 0;
  rTcb.m_uFree = 0;
  rTcb.m_NextSiblingTaskSlotId = 0;
  rTcb.m_pTask = nullptr;
  rTcb.m_uParent = 0;
  QEB_ASSERT(TaskIdToSlotId(rTcb.m_TaskId) == SlotID);

  // At the front of the parent's children.
  rTcb.m_NextSiblingTaskSlotId = pParentTcb->m_uFirstChild;
  pParentTcb->m_uFirstChild = static_cast<uint16_t>(SlotID);
  rTcb.m_pTask = pTask;
  rTcb.m_uParent = uParentSlot;
  // Copied now, because the birth handler below may remove the task again and so change the id in
  // the block.
  const TaskId id = rTcb.m_TaskId;

  const uint32_t uFlags = pTask->GetUpdateFlags();
  // Due at the current logical time. During a tick that is the due time of the running task, so a
  // task added there still runs in the same tick, unless the tick is stopped by a pause.
  if (uFlags & BaseTask::kWantsLogicalUpdates) m_LogicalLists[eTaskCategory].Insert(id, m_fLogicalTime);
  // May happen during a graphical pass over the same list, which is why GraphicalPass walks it by
  // index.
  if (uFlags & BaseTask::kWantsGraphicalUpdates) m_FrameLists[eTaskCategory].push_back(id);

  // Sent last, when the task is linked and scheduled, so its handler can already look itself up
  // and add children.
  pTask->OnMessage(new TaskBirthMessage(id));
  return id;
}

void TaskManager::RemoveTask(TaskId id) {
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb) return;
  const uint16_t uSlot = static_cast<uint16_t>(pTcb - m_Blocks.data());
  QEB_ASSERT(uSlot != 0 && "the root task cannot be removed");
  // The root has no parent to unlink from and belongs to no category; RemoveChildren empties the
  // tree below it.
  if (uSlot == 0) return;

  // The whole subtree goes first, depth first.
  while (m_Blocks[uSlot].m_uFirstChild != 0) RemoveTask(m_Blocks[m_Blocks[uSlot].m_uFirstChild].m_TaskId);

  TaskControlBlock& rTcb = m_Blocks[uSlot];
  QebPtr<BaseTask> pTask = rTcb.m_pTask;
  // The task may be the one whose method is running now. This reference keeps the object until
  // ReleaseDeadTasks, which Update calls at its end.
  if (pTask) m_DeadTasks.push_back(pTask);
  rTcb.m_pTask = nullptr;

  QEB_ASSERT(c_nTaskTreeLockCounter == 0);
  c_nTaskTreeLockCounter = -1;
  TaskControlBlock& rParent = m_Blocks[rTcb.m_uParent];
  if (rParent.m_uFirstChild == uSlot) {
    rParent.m_uFirstChild = rTcb.m_NextSiblingTaskSlotId;
  } else {
    // Siblings are linked forwards only, so the one before this slot has to be searched for from
    // the first child.
    uint16_t PrevSlotId = rParent.m_uFirstChild;
    while (PrevSlotId != 0 && m_Blocks[PrevSlotId].m_NextSiblingTaskSlotId != uSlot)
      PrevSlotId = m_Blocks[PrevSlotId].m_NextSiblingTaskSlotId;
    QEB_ASSERT(PrevSlotId != 0);
    if (PrevSlotId != 0) m_Blocks[PrevSlotId].m_NextSiblingTaskSlotId = rTcb.m_NextSiblingTaskSlotId;
  }
  // Back onto its category's free list, with a new generation.
  eTaskCategory eCategory = kTaskCategoryEntity;
  for (uint32_t c = 0; c < kTaskCategoryCount; ++c)
    if (uSlot >= m_uCategoryFirstSlot[c] && uSlot <= m_uCategoryLastSlot[c]) eCategory = static_cast<eTaskCategory>(c);
  // The freed slot goes to the front and is the next one handed out in its category. This makes
  // the new generation below essential, as old ids would otherwise lead to the new task.
  rTcb.m_NextSiblingTaskSlotId = m_uFirstFreeTaskControlBlock[eCategory];
  m_uFirstFreeTaskControlBlock[eCategory] = uSlot;
  rTcb.m_uFree = 1;
  rTcb.m_uFirstChild = 0;
  rTcb.m_uParent = 0;
  // Adds one to the generation above the 12 slot bits: slot 5 has the ids 5, 4101, 8197 and so on.
  // The mask keeps the top bit clear, so the ids of a slot repeat after 2^19 = 524288 uses.
  rTcb.m_TaskId = (rTcb.m_TaskId + 4096u) & 0x7FFFFFFFu;
  c_nTaskTreeLockCounter = 0;

  // Sent after the unlinking: in the handler the task's old id is no longer found, and the slot
  // may already be used again.
  if (pTask) pTask->OnMessage(new TaskDeathMessage());
}

// Leaves the task itself in place, so it also works for the root. The first child is read anew
// each time round, because each removal changes it.
void TaskManager::RemoveChildren(TaskId id) {
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb) return;
  const size_t uSlot = static_cast<size_t>(pTcb - m_Blocks.data());
  while (m_Blocks[uSlot].m_uFirstChild != 0) RemoveTask(m_Blocks[m_Blocks[uSlot].m_uFirstChild].m_TaskId);
}

void TaskManager::RemoveAllTasks() {
  if (!c_pInstance) return;
  c_pInstance->RemoveChildren(kRootTaskId);
  c_pInstance->ReleaseDeadTasks();
}

void TaskManager::ReleaseDeadTasks() {
  // Releasing a task may remove further tasks (its destructor's business);
  // keep going until none is left.
  while (!m_DeadTasks.empty()) {
    std::vector<QebPtr<BaseTask>> dead;
    // The destructors run on the local vector. Tasks they remove are added to the empty member and
    // taken by the next round.
    dead.swap(m_DeadTasks);
    dead.clear();
  }
}

BaseTask* TaskManager::GetTask(TaskId id) const {
  TaskControlBlock* pTcb = Lookup(id);
  // The plain pointer carries no reference; a caller that goes on using it while tasks may be
  // released must take one.
  return pTcb ? pTcb->m_pTask.Get() : nullptr;
}

TaskId TaskManager::GetParentId(TaskId id) const {
  TaskControlBlock* pTcb = Lookup(id);
  // The root and an id that is not found both give 0.
  if (!pTcb || pTcb == m_Blocks.data()) return 0;
  return m_Blocks[pTcb->m_uParent].m_TaskId;
}

TaskId TaskManager::GetFirstChildId(TaskId id) const {
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb || pTcb->m_uFirstChild == 0) return 0;
  return m_Blocks[pTcb->m_uFirstChild].m_TaskId;
}

TaskId TaskManager::GetNextSiblingId(TaskId id) const {
  TaskControlBlock* pSiblingTcb = Lookup(id);
  // Unlike the parent and first child queries, this one reports an id that is not found.
  QEB_ASSERT(pSiblingTcb);
  if (!pSiblingTcb || pSiblingTcb->m_NextSiblingTaskSlotId == 0) return 0;
  return m_Blocks[pSiblingTcb->m_NextSiblingTaskSlotId].m_TaskId;
}

HRESULT TaskManager::GetChildCount(TaskId id, uint32_t* pCount) const {
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb) return E_FAIL;
  uint32_t uCount = 0;
  for (uint16_t s = pTcb->m_uFirstChild; s != 0; s = m_Blocks[s].m_NextSiblingTaskSlotId) ++uCount;
  if (pCount) *pCount = uCount;
  return 0;
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

HRESULT TaskManager::DeliverTo(TaskControlBlock& rTcb, Message* pMsg) {
  QebPtr<BaseTask> pTask = rTcb.m_pTask;  // alive for the whole call
  if (!pTask) return E_FAIL;
  return pTask->OnMessage(pMsg);
}

HRESULT TaskManager::SendMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren) {
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb || !pTcb->m_pTask) return E_FAIL;
  const QebClass* pClass = pTcb->m_pTask->GetClass();
  // The update type follows the receiver's class before its handler runs, so checks made in the
  // handler see what kind of task is at work.
  if (pClass && pClass->IsKindOf(&Service::c_class)) {
    m_uUpdateType = kUpdateMessageService;
  } else if (pClass && pClass->IsKindOf(&LogicEntity::c_class)) {
    m_uUpdateType = kUpdateMessageLogicEntity;
  } else if (pClass && pClass->IsKindOf(&Entity::c_class)) {
    m_uUpdateType = kUpdateMessageEntity;
  } else {
    QEB_ASSERT(false);
  }
  HRESULT hr = DeliverTo(*pTcb, pMsg);
  // A task that fails the message also keeps it from its children.
  if (hr < 0 || !bIncludeChildren) return hr;

  // The direct children, gathered first: delivery may change the tree.
  TaskId aChildren[kMaxTaskChildCount];
  uint32_t nTasks = 0;
  for (uint16_t s = pTcb->m_uFirstChild; s != 0; s = m_Blocks[s].m_NextSiblingTaskSlotId) {
    QEB_ASSERT(nTasks < kMaxTaskChildCount);
    if (nTasks >= kMaxTaskChildCount) break;
    aChildren[nTasks++] = m_Blocks[s].m_TaskId;
  }
  for (uint32_t i = 0; i < nTasks; ++i) {
    // Looked up again by id, because an earlier handler may have removed this child. The first
    // failure ends the round, and hr holds the last result.
    TaskControlBlock* pChild = Lookup(aChildren[i]);
    if (!pChild || !pChild->m_pTask) continue;
    hr = DeliverTo(*pChild, pMsg);
    if (hr < 0) break;
  }
  return hr;
}

// The task itself does not get the message, and with no children the result is 0. Unlike
// SendMessageToTask, this leaves the update type as it is.
HRESULT TaskManager::SendMessageToChildren(Message* pMsg, TaskId id) {
  QEB_ASSERT(MessagePool::GetInstance()->Contains(pMsg));
  TaskControlBlock* pTcb = Lookup(id);
  if (!pTcb) return E_FAIL;
  TaskId aChildren[kMaxTaskChildCount];
  uint32_t nTasks = 0;
  for (uint16_t s = pTcb->m_uFirstChild; s != 0; s = m_Blocks[s].m_NextSiblingTaskSlotId) {
    QEB_ASSERT(nTasks < kMaxTaskChildCount);
    if (nTasks >= kMaxTaskChildCount) break;
    aChildren[nTasks++] = m_Blocks[s].m_TaskId;
  }
  HRESULT hr = 0;
  for (uint32_t i = 0; i < nTasks; ++i) {
    TaskControlBlock* pChild = Lookup(aChildren[i]);
    if (!pChild || !pChild->m_pTask) continue;
    hr = DeliverTo(*pChild, pMsg);
    if (hr < 0) break;
  }
  return hr;
}

HRESULT TaskManager::SendMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived) {
  QEB_ASSERT(pClass != 0);
  if (!pClass) return E_FAIL;
  // The classes concerned, this one first; the instances are gathered (with
  // a reference each) before any is called.
  std::vector<QebClass*> classes;
  classes.push_back(pClass);
  if (bIncludeDerived) {
    // A class may turn up in both lists; the search in classes keeps it from being served twice.
    for (QebClass* pList : {QebClassManager::GetFirstInitialisedClass(), QebClassManager::GetFirstRegisteredClass()})
      for (QebClass* p = pList; p; p = p->GetNextClass())
        if (p != pClass && p->IsKindOf(pClass) && std::find(classes.begin(), classes.end(), p) == classes.end())
          classes.push_back(p);
  }
  HRESULT hr = 0;
  for (QebClass* pEach : classes) {
    // The instances are cast to BaseTask below, which is valid for task classes only.
    if (!IsTaskClass(pEach)) continue;
    // The instances come from the class record and not from the tree. One created by a handler is
    // missed if its own class is being served, but reached if its class comes later.
    std::vector<QebPtr<BaseTask>> instances;
    for (IXUnknown* p = pEach->GetFirstInstance(); p; p = pEach->GetNextInstance(p))
      instances.emplace_back(static_cast<BaseTask*>(p));
    for (auto& pTask : instances) {
      hr = pTask->OnMessage(pMsg);
      // The first failure ends the whole send, including the classes still to come.
      if (hr < 0) return hr;
    }
  }
  return hr;
}

HRESULT TaskManager::Post(Message* pMsg, uintptr_t uTarget, uintptr_t uFlags) {
  MessagePool* pPool = MessagePool::GetInstance();
  QEB_ASSERT(MessagePool::GetInstance()->Contains(pMsg));
  // A message from elsewhere may not live until the next frame.
  if (!pMsg || !pPool || !pPool->Contains(pMsg)) return E_FAIL;
  const uintptr_t intPtr = reinterpret_cast<uintptr_t>(pMsg);
  // The entry stores its flags in the low bits of the message address, which alignment leaves at
  // zero. An address with one of these bits set could not be told from a flag, so it is refused
  // below.
  QEB_ASSERT((intPtr & kPtrFlagMask) == 0);
  std::vector<PostedEntry>& rQueue = m_PostedQueues[m_uCurrentQueue];
  if (rQueue.size() >= kMaxPostedMessages) {
    TM_REPORT("m_pNext != m_pEnd");  // the queue is full: refused
    return E_FAIL;
  }
  if ((intPtr & kPtrFlagMask) != 0) return E_FAIL;
  // uTarget is either a task id or a class pointer; kPtrFlagClass tells DeliverPostedMessages
  // which.
  rQueue.push_back(PostedEntry{intPtr | uFlags, uTarget});
  return 0;
}

HRESULT TaskManager::PostMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren) {
  // An id that is unknown now is refused here. SendMessageToTask looks it up again at delivery, as
  // the task may be gone by then.
  if (!Lookup(id)) {
    QEB_ASSERT(MessagePool::GetInstance()->Contains(pMsg));
    return E_FAIL;
  }
  return Post(pMsg, id, bIncludeChildren ? kPtrFlagRecursive : 0);
}

HRESULT TaskManager::PostMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived) {
  QEB_ASSERT(pClass != 0);
  if (!pClass) return E_FAIL;
  return Post(pMsg, reinterpret_cast<uintptr_t>(pClass), kPtrFlagClass | (bIncludeDerived ? kPtrFlagRecursive : 0));
}

void TaskManager::DeliverPostedMessages() {
  // Posts made during delivery land in the other queue: next frame.
  const uint32_t uDeliver = m_uCurrentQueue;
  // Switches between 0 and 1: while queue 0 is delivered, new posts go to queue 1. A handler that
  // posts on each delivery thus gets one message per frame and cannot keep this loop going for
  // ever.
  m_uCurrentQueue ^= 1u;
  m_PostedQueues[m_uCurrentQueue].clear();
  std::vector<PostedEntry>& rQueue = m_PostedQueues[uDeliver];
  for (size_t i = 0; i < rQueue.size(); ++i) {
    const PostedEntry entry = rQueue[i];
    // Clears the flag bits to get the address of the message back.
    Message* pMsg = reinterpret_cast<Message*>(entry.uMsgAndFlags & ~kPtrFlagMask);
    const bool bRecursive = (entry.uMsgAndFlags & kPtrFlagRecursive) != 0;
    if (entry.uMsgAndFlags & kPtrFlagClass)
      SendMessageToClass(pMsg, reinterpret_cast<QebClass*>(entry.uTarget), bRecursive);
    else
      SendMessageToTask(pMsg, static_cast<TaskId>(entry.uTarget), bRecursive);
  }
  rQueue.clear();
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void TaskManager::GraphicalPass(eTaskCategory eCategory, float fTime) {
  m_uUpdateType = kUpdateGraphical;
  std::vector<TaskId>& rList = m_FrameLists[eCategory];
  // The size is read anew each round, so tasks added during the pass are updated in it too.
  for (size_t i = 0; i < rList.size();) {
    TaskControlBlock* pTcb = Lookup(rList[i]);
    // An entry stays only if its task still exists and asks for the next frame, so the ids of
    // removed tasks are dropped here.
    bool bRemove = true;
    if (pTcb && pTcb->m_pTask) {
      QebPtr<BaseTask> pTask = pTcb->m_pTask;
      const float fReturnValue = pTask->GraphicalUpdate(fTime);
      if (fReturnValue == BaseTask::kUpdateNextFrame) {
        bRemove = false;
      } else if (fReturnValue != BaseTask::kUpdateNever) {
        QEB_ASSERT((fReturnValue == BaseTask::kUpdateNever) &&
                   "Graphical Updates should not return anything BUT BaseTask::kUpdateNextFrame");
      }
    }
    if (bRemove) {
      // The last entry takes this place; the walk goes on at the same place.
      rList[i] = rList.back();
      // The order is not kept: dropping B from A, B, C, D gives A, D, C, and D is looked at next.
      rList.pop_back();
    } else {
      ++i;
    }
  }
  m_uUpdateType = kUpdateIdle;
}

void TaskManager::RunLogicTick(float fTickTime) {
  // 1. Audio.
  if (!m_bAudioUpdateDisabled) {
    // Created in the first tick that finds a hook for it; after a failure it is not tried again
    // until Initialise resets the flag.
    if (!m_pAudioManager && !m_bAudioCreationFailed && m_Hooks.pfnCreateAudioManager) {
      IXUnknown* pArm = m_Hooks.pfnCreateAudioManager(m_Hooks.pContext);
      QEB_ASSERT(pArm);
      if (pArm)
        m_pAudioManager.Attach(pArm);
      else
        m_bAudioCreationFailed = true;  // reported once; the run goes on without audio
    }
    if (m_pAudioManager && m_Hooks.pfnUpdateAudioManager)
      m_Hooks.pfnUpdateAudioManager(m_Hooks.pContext, m_pAudioManager.Get(), fTickTime);
  }

  // 2.
  WaitPool(XTThreadPoolManager::kGraphical);
  m_uUpdateType = kUpdateLogical;

  // 3. Every task whose time has come, earliest first.
  while (!m_bPaused) {
    // Each list is sorted by due time, so comparing the three front entries finds the earliest
    // task. At equal times the strict comparison keeps the category with the lower index.
    int32_t iBest = -1;
    float fBest = 0.0f;
    for (uint32_t c = 0; c < kTaskCategoryCount; ++c) {
      const LogicalList& rList = m_LogicalLists[c];
      if (rList.IsEmpty()) continue;
      const float fDue = rList.Front().fDue;
      if (fDue <= fTickTime && (iBest < 0 || fDue < fBest)) {
        iBest = static_cast<int32_t>(c);
        fBest = fDue;
      }
    }
    if (iBest < 0) break;
    LogicalList& rList = m_LogicalLists[iBest];
    // Copied, because popping and later inserts may move or clear the list's storage.
    const ScheduleEntry entry = rList.Front();
    rList.PopFront();
    TaskControlBlock* pTcb = Lookup(entry.id);
    if (!pTcb || !pTcb->m_pTask) continue;  // removed: dropped from the schedule
    // The task sees the time it was due and not the time of the tick, so its steps stay even when
    // it runs late.
    m_fLogicalTime = entry.fDue;
    QebPtr<BaseTask> pTask = pTcb->m_pTask;
    const float fReturnValue = pTask->LogicalUpdate(entry.fDue);
    if (fReturnValue == BaseTask::kUpdateNever) continue;
    if (fReturnValue == BaseTask::kUpdateNextFrame) {
      QEB_ASSERT(false && "Logical update cannot return BaseTask::kUpdateNextFrame");
      continue;
    }
    if (!(fReturnValue > 0.0f)) {
      // A negative (or NaN) delay would make the task due again at once,
      // for ever: it leaves the schedule like a task that returned 0.
      QEB_ASSERT(fReturnValue > 0.0f && "Logical update must return a positive delay");
      continue;
    }
    // Counts from the due time: a task due at 10.0 with a delay of 0.5 that runs in the tick at
    // 10.2 is next due at 10.5. A delay shorter than the tick step makes it run several times: due
    // at 1.0 with a delay of 0.25, it runs five times in a tick at 2.0.
    float fNext = entry.fDue + fReturnValue;
    // A delay too small to move the time still moves it by one step.
    if (!(fNext > entry.fDue)) fNext = std::nextafter(entry.fDue, BaseTask::kUpdateNever);
    // The task may have been removed during its update.
    if (Lookup(entry.id)) rList.Insert(entry.id, fNext);
  }

  // 4.
  m_uUpdateType = kUpdateIdle;

  // 5. Requests take effect at the end of a tick.
  if (m_bPauseRequest) {
    // If both requests are set the pause is carried out and the resume stays pending for a later
    // tick or for Update.
    m_bPauseRequest = false;
    SetPaused(true);
  } else if (m_bResumeRequest) {
    m_bResumeRequest = false;
    SetPaused(false);
  }

  // 6.
  if (m_LogicalLists[kTaskCategoryService].IsEmpty() && m_LogicalLists[kTaskCategoryLogicEntity].IsEmpty())
    m_fLogicalTime = fTickTime;
  ++m_uTickCount;
}

HRESULT TaskManager::Update(float* pTime) {
  QEB_ASSERT(pTime != 0);
  if (!pTime || m_Blocks.empty()) return E_FAIL;
  const float t = *pTime;
  // The graphical passes work with the time of the previous frame, while logic below catches up to
  // t.
  const float p = m_fPreviousFrameTime;

  // Logical and render work must have ended before the graphical pass touches the tasks.
  WaitPool(XTThreadPoolManager::kLogical);
  WaitPool(XTThreadPoolManager::kRender);

  if (m_Hooks.pfnLockResources) m_Hooks.pfnLockResources(m_Hooks.pContext);
  m_fGraphicalTime = p;
  GraphicalPass(kTaskCategoryService, p);
  // Set again, because SetTime would have changed it if a service called it in its pass.
  m_fGraphicalTime = p;
  GraphicalPass(kTaskCategoryEntity, p);
  if (!m_FrameLists[kTaskCategoryLogicEntity].empty()) {
    // Logic entities have no graphical updates: such entries are dropped.
    TM_REPORT("m_pUpdateOnceList->IsEmpty()");
    m_FrameLists[kTaskCategoryLogicEntity].clear();
  }

  if (m_pfnInputPoll) m_pfnInputPoll(m_pInputContext, t);
  if (m_Hooks.pfnUpdateGraphicalResources) m_Hooks.pfnUpdateGraphicalResources(m_Hooks.pContext, (t - p) * 0.001f);
  if (m_Hooks.pfnUnlockResources) m_Hooks.pfnUnlockResources(m_Hooks.pContext);

  DeliverPostedMessages();
  // Must follow the delivery, since last frame's messages have to be intact while they are
  // handled. Messages posted by the handlers lie before the new fence, but the pool keeps them
  // through the next frame, in which they are delivered.
  m_MessagePool.ResetFrame();
  WaitPool(XTThreadPoolManager::kGraphical);

  // Logic ticks: as many whole steps as the clock has advanced.
  uint32_t uTicks = 0;
  // The clock starts at the time of the first frame, so that frame has no tick to catch up with.
  if (m_fLogicClock <= 0.0f) m_fLogicClock = t;
  // The rest is carried over to later frames. With a step of 1/60, a clock at 1.0 and t at 1.04,
  // ticks run at 1.0 and 1.0167; the clock then stands at 1.0333, and the next tick has to wait
  // until t reaches 1.05.
  while (m_fLogicClock + BaseTask::kLogicUpdateDelay <= t) {
    m_fTickTime = m_fLogicClock;
    XTThreadPoolLocal* pPool = Pool(XTThreadPoolManager::kLogical);
    if (pPool && pPool->isInitialised()) {
      // The main thread would only wait for the tick: it runs it itself, as
      // the logical pool's work.
      DoScheduledTasksTask tick(this);
      pPool->RunOnCaller(&tick);
    } else {
      m_pTickTask->Run();
    }
    if (m_Hooks.pfnLogicalDisplayTick) m_Hooks.pfnLogicalDisplayTick(m_Hooks.pContext, m_fLogicClock);
    m_fLogicClock += BaseTask::kLogicUpdateDelay;
    ++uTicks;
  }
  // While paused the application's clock stands still, so no tick would
  // ever come to carry out a resume request: carry it out here.
  if (uTicks == 0 && m_bPaused && m_bResumeRequest && !m_bPauseRequest) {
    m_bResumeRequest = false;
    SetPaused(false);
  }
  m_fPreviousFrameTime = t;
  // The last step of the frame, when the passes and ticks above are done with the removed tasks.
  ReleaseDeadTasks();
  return 0;
}

HRESULT TaskManager::SetTime(float fTime) {
  // The tasks get one common due time, so they keep their order in the list without a new sort and
  // run in the next tick that reaches fTime.
  for (LogicalList& rList : m_LogicalLists) {
    for (size_t i = rList.uHead; i < rList.entries.size(); ++i)
      if (rList.entries[i].fDue != BaseTask::kUpdateNever) rList.entries[i].fDue = fTime;
  }
  m_fGraphicalTime = fTime;
  m_fLogicalTime = fTime;
  return 0;
}

HRESULT TaskManager::RequestPause() {
  // Saved at the request and not when the pause begins: tasks still to run in this tick move the
  // logical time on, and SetPaused goes back to the value saved here.
  m_fSavedLogicalTime = m_fLogicalTime;
  m_bPauseRequest = true;
  return 0;
}

HRESULT TaskManager::RequestResume() {
  // Carried out at the end of a tick, or by Update when the manager is paused and no tick ran.
  m_bResumeRequest = true;
  return 0;
}

HRESULT TaskManager::SetPaused(bool bPaused) {
  if (bPaused == m_bPaused) return 0;
  if (bPaused) {
    m_bPaused = true;
  } else {
    m_bPaused = false;
    // Logic goes on from the moment of the request: if that was at 12.0, the scheduled tasks
    // become due at 12.0, however long the pause was.
    SetTime(m_fSavedLogicalTime);
    m_fSavedLogicalTime = 0.0f;
  }
  return 0;
}

HRESULT TaskManager::SetAudioUpdateDisabled(bool bDisabled) {
  m_bAudioUpdateDisabled = bDisabled;
  return 0;
}

uint32_t TaskManager::GetUpdateType() { return c_pInstance ? c_pInstance->m_uUpdateType : kUpdateIdle; }

TaskManager::LogicalUpdateScope::LogicalUpdateScope() {
  // Takes effect only from the idle state. Inside another update it changes nothing, and
  // m_bEntered keeps the destructor from ending that update.
  if (c_pInstance == nullptr || c_pInstance->m_uUpdateType != kUpdateIdle) return;
  c_pInstance->m_uUpdateType = kUpdateLogical;
  m_bEntered = true;
}

TaskManager::LogicalUpdateScope::~LogicalUpdateScope() {
  if (m_bEntered && c_pInstance != nullptr) c_pInstance->m_uUpdateType = kUpdateIdle;
}

TaskManager::UpdateTypeScope::UpdateTypeScope(uint32_t uType) {
  if (c_pInstance == nullptr) return;
  // Replaces the type in any state and remembers the old one, so these scopes may be nested as
  // long as they end in reverse order.
  m_uPrevious = c_pInstance->m_uUpdateType;
  c_pInstance->m_uUpdateType = uType;
  m_bEntered = true;
}

TaskManager::UpdateTypeScope::~UpdateTypeScope() {
  if (m_bEntered && c_pInstance != nullptr) c_pInstance->m_uUpdateType = m_uPrevious;
}

void TaskManager::SetInputPoll(TaskManagerInputPoll pfnPoll, void* pContext) {
  // A null function turns the polling off, as Update tests it before the call.
  m_pfnInputPoll = pfnPoll;
  m_pInputContext = pContext;
}

void TaskManager::DumpSchedule(XString& strOut) const {
  // Lists the first two categories only.
  for (uint32_t c = 0; c < 2; ++c) {
    strOut.AppendFormat("Category = %d\n", static_cast<int>(c));
    const LogicalList& rList = m_LogicalLists[c];
    for (size_t i = rList.uHead; i < rList.entries.size(); ++i) {
      const ScheduleEntry& e = rList.entries[i];
      BaseTask* pTask = GetTask(e.id);
      // Stays when the task has been removed but its entry has not yet come up in the schedule.
      const char* pszName = "?";
      if (pTask && pTask->GetClass() && pTask->GetClass()->GetName()) pszName = pTask->GetClass()->GetName();
      // Due times are printed in thousandths, rounded to the nearest: 1.5 appears as 1500.
      strOut.AppendFormat("\t%d\t%s\n", static_cast<int>(std::lround(static_cast<double>(e.fDue) * 1000.0)), pszName);
    }
  }
}

// ---------------------------------------------------------------------------
// Random generators
// ---------------------------------------------------------------------------

void TaskManager::GetLogicalRandomState(XRandom* pState) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  // Copies the whole generator, so setting this state again repeats the same draws.
  if (pState) *pState = m_LogicalRandom;
}

void TaskManager::SetLogicalRandomState(const XRandom* pState) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  if (pState) m_LogicalRandom = *pState;
}

void TaskManager::GetGraphicalRandomState(XRandom* pState) {
  if (pState) *pState = m_GraphicalRandom;
}

void TaskManager::SetGraphicalRandomState(const XRandom* pState) {
  if (pState) m_GraphicalRandom = *pState;
}

// Goes through the logical generator lookup, so inside a job it seeds the job's own stream and not
// the manager's generator.
void TaskManager::SeedRandom(uint32_t uSeed) { QebLogicalRandomSeed(uSeed); }

namespace {

// Without a task manager the draws still work, from generators of their own.
XRandom& LogicalGenerator() {
  // A job's draws come from its own stream (see XJobRandomScope).
  if (XJobRandomScope* pJob = XJobRandomScope::Current()) return pJob->DrawStream();
  // Built on the first call that gets here and then kept, so its sequence goes on from call to
  // call, starting from seed 0.
  static XRandom s_Fallback = [] {
    XRandom r;
    r.Seed(0);
    return r;
  }();
  return TaskManager::c_pInstance ? TaskManager::c_pInstance->GetLogicalRandom() : s_Fallback;
}

// Has no stream per job, unlike the logical generator: jobs that call this share the manager's
// one.
XRandom& GraphicalGenerator() {
  static XRandom s_Fallback = [] {
    XRandom r;
    r.Seed(0);
    return r;
  }();
  return TaskManager::c_pInstance ? TaskManager::c_pInstance->GetGraphicalRandom() : s_Fallback;
}

}  // namespace

uint32_t QebLogicalRandom() {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  // The check above only reports; the number is drawn in any case and moves the sequence on by
  // one.
  return LogicalGenerator().Draw();
}

float QebLogicalRandomFloat() {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  return XRandom::ToUnitFloat(LogicalGenerator().Draw());
}

uint32_t QebLogicalRandomIndex(uint32_t n) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  // Uses exactly one draw, whatever n is, so the sequence moves on by the same amount for each
  // call.
  return XRandom::ToIndex(LogicalGenerator().Draw(), n);
}

uint32_t QebGraphicalRandom() {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uGraphicalMask);
  return GraphicalGenerator().Draw();
}

float QebGraphicalRandomFloat() {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uGraphicalMask);
  return XRandom::ToUnitFloat(GraphicalGenerator().Draw());
}

uint32_t QebGraphicalRandomIndex(uint32_t n) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uGraphicalMask);
  return XRandom::ToIndex(GraphicalGenerator().Draw(), n);
}

// The unchecked draws may be made during any update type. They use the graphical generator, so
// they leave the logical sequence untouched.
uint32_t QebUncheckedRandom() { return GraphicalGenerator().Draw(); }
float QebUncheckedRandomFloat() { return XRandom::ToUnitFloat(GraphicalGenerator().Draw()); }
uint32_t QebUncheckedRandomIndex(uint32_t n) { return XRandom::ToIndex(GraphicalGenerator().Draw(), n); }

void QebLogicalRandomSeed(uint32_t uSeed) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uLogicalMask);
  // Restarts the sequence of the generator that is current for the caller: the job's stream, the
  // manager's, or the fallback.
  LogicalGenerator().Seed(uSeed);
}

void QebGraphicalRandomSeed(uint32_t uSeed) {
  QEB_ASSERT(TaskManager::GetUpdateType() & g_uGraphicalMask);
  GraphicalGenerator().Seed(uSeed);
}
