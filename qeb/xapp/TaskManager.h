// The engine task manager: scheduler and owner of the task tree.
//
// Every live task sits in a fixed table of task control blocks linked as a
// tree under a root (id kRootTaskId). Ids carry the slot in their low 12
// bits and a generation above it that grows each time the slot is freed, so
// an id taken before a task was removed never finds the slot's next task.
//
// Once per frame Update runs the graphical updates of the tasks that want
// them, polls input, advances the graphical resources, delivers the messages
// posted during the previous frame, moves the message pool's fence and then
// runs as many fixed 1/60 s logic ticks as the application clock has
// advanced (none on the first frame). A tick runs on the single "XT-Logical"
// worker while the main thread waits: every task whose due time has come is
// called in order of due time (ties: services, then logic entities, then
// entities, then order of scheduling), and its result schedules its next
// call. Logic never reads the wall clock: it sees only due times.
//
// Categories and their slots (with the default settings):
//   0 services        (class kind 10)  slots 1 .. 32
//   1 logic entities  (class kind 11)  slots 33 .. 160
//   2 entities        (class kind 9, and any other kind after a report)
//                                      slots 161 .. 255
// Each category holds one task fewer than its slot count.
//
// Limits that the manager only reported in the past are refused here: a full
// category, an unknown parent, a full posted-message queue, a child beyond
// kMaxTaskChildCount in one delivery, and a "Core.MaxTasks" larger than the
// 12-bit slot of an id can hold (it is clamped to 4096).
//
// The manager reaches the subsystems above it (resources, displays, audio,
// input) only through hooks that those layers install.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XRandom.h"

class XString;
class Message;

inline constexpr GUID CLSID_TaskManager = {
    0x5A6E6562, 0x6D68, 0x4001, {0xBB, 0x0A, 0xD8, 0x0E, 0x48, 0x0A, 0xE8, 0xE2}};
inline constexpr GUID IID_ITaskManager = {
    0x9E0F5A43, 0x2C61, 0x4D8B, {0x9A, 0x7E, 0x51, 0x3B, 0x0C, 0x6D, 0x84, 0x27}};

// Task categories.
enum eTaskCategory : uint32_t {
  kTaskCategoryService = 0,
  kTaskCategoryLogicEntity = 1,
  kTaskCategoryEntity = 2,
  kTaskCategoryCount = 3,
};

// Services of the layers above the task manager, installed by the
// application (all optional; a missing hook skips its step).
struct TaskManagerHooks {
  void* pContext = nullptr;
  // Take and release the resource manager's lock around the graphical part
  // of a frame.
  void (*pfnLockResources)(void* pContext) = nullptr;
  void (*pfnUnlockResources)(void* pContext) = nullptr;
  // Advance the graphical resources by the frame's step (seconds x 0.001, as
  // the resource manager counts) and run their per-frame step.
  void (*pfnUpdateGraphicalResources)(void* pContext, float fStep) = nullptr;
  // After each logic tick: the tick's time for every logical display.
  void (*pfnLogicalDisplayTick)(void* pContext, float fLogicClock) = nullptr;
  // On the first logic tick: create and initialise the audio manager;
  // returns it with one reference for the task manager, or null.
  IXUnknown* (*pfnCreateAudioManager)(void* pContext) = nullptr;
  // Every logic tick: the audio manager's update with the tick's time.
  void (*pfnUpdateAudioManager)(void* pContext, IXUnknown* pAudioManager, float fTime) = nullptr;
};

// The input service's per-frame poll (installed by the input service).
using TaskManagerInputPoll = void (*)(void* pContext, float fTime);

class ITaskManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise() = 0;
  virtual HRESULT Shutdown() = 0;
  // One frame; *pTime is the application clock in seconds.
  virtual HRESULT Update(float* pTime) = 0;
  virtual HRESULT SetTime(float fTime) = 0;
  virtual HRESULT RequestPause() = 0;
  virtual HRESULT RequestResume() = 0;
  virtual HRESULT SetPaused(bool bPaused) = 0;
  virtual HRESULT SetAudioUpdateDisabled(bool bDisabled) = 0;
};

class TaskManager : public QebObject<ITaskManager, QEB::OnHeap> {
  QEB_DECLARE_CLASS(TaskManager)
  QEB_BEGIN_INTERFACE_MAP(TaskManager)
  QEB_INTERFACE_ENTRY(IID_ITaskManager, ITaskManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, ITaskManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kDefaultMessageBufferSize = 32768;
  static constexpr uint32_t kDefaultMaxTasks = 256;
  static constexpr uint32_t kDefaultMaxServiceTasks = 32;
  static constexpr uint32_t kMaxTaskSlots = 4096;  // 12 bits of slot in an id
  static constexpr uint32_t kMaxPostedMessages = 256;
  static constexpr uint32_t kMaxTaskChildCount = 256;

  // Update types (GetUpdateType).
  enum UpdateType : uint32_t {
    kUpdateIdle = 0,
    kUpdateLogical = 1,
    kUpdateGraphical = 2,
    kUpdateMessageLogicEntity = 6,
    kUpdateMessageEntity = 7,
    kUpdateMessageService = 8,
  };

  // Reports "c_pInstance == 0" when a manager exists already; initialises
  // the "XT-Logical" pool with one worker.
  TaskManager();
  // Shuts down and clears the instance.
  ~TaskManager() override;

  static TaskManager* c_pInstance;
  static TaskManager* GetInstance() { return c_pInstance; }

  // -- Slots -----------------------------------------------------------------
  // Reads the settings, sizes the message pool and builds the task table.
  HRESULT Initialise() override;
  // Waits for the pools, removes every task and frees the tables and pool.
  HRESULT Shutdown() override;
  HRESULT Update(float* pTime) override;
  // Every scheduled task becomes due at fTime; both clocks become fTime.
  HRESULT SetTime(float fTime) override;
  // Takes effect at the end of the next logic tick.
  HRESULT RequestPause() override;
  HRESULT RequestResume() override;
  // Immediate. Resuming makes every paused task due at the time the pause
  // was requested.
  HRESULT SetPaused(bool bPaused) override;
  HRESULT SetAudioUpdateDisabled(bool bDisabled) override;

  // -- The task tree -----------------------------------------------------------
  // Adds the task under the parent; returns its new id, or kTaskIdInvalid
  // when refused (unknown parent, full category). Sends TaskBirthMessage.
  TaskId AddTask(BaseTask* pTask, TaskId parentId);
  // Removes the task and its subtree (children first, depth first), sending
  // TaskDeathMessage to each; the objects live until the end of the frame.
  // A stale or invalid id (or the root) does nothing.
  void RemoveTask(TaskId id);
  // Removes every child subtree of the task.
  void RemoveChildren(TaskId id);
  // Removes every task and releases the dead tasks at once.
  static void RemoveAllTasks();

  BaseTask* GetTask(TaskId id) const;
  // 0 when there is none.
  TaskId GetParentId(TaskId id) const;
  TaskId GetFirstChildId(TaskId id) const;
  TaskId GetNextSiblingId(TaskId id) const;
  // 0 or E_FAIL (invalid or stale id).
  HRESULT GetChildCount(TaskId id, uint32_t* pCount) const;
  // Slot of an id.
  static uint32_t TaskIdToSlotId(TaskId id) { return id & 0xFFFu; }
  // The category a class files its tasks into.
  static eTaskCategory GetCategory(const QebClass* pClass);

  // -- Messages ----------------------------------------------------------------
  // Immediate delivery to a task (and, when asked, its direct children).
  // E_FAIL for an invalid or stale id; otherwise the last result.
  HRESULT SendMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren);
  // Immediate delivery to the direct children of a task.
  HRESULT SendMessageToChildren(Message* pMsg, TaskId id);
  // Immediate delivery to every live instance of a class (and of the
  // classes derived from it, when asked).
  HRESULT SendMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived);
  // Queued for the next frame's delivery step. The message must come from
  // the message pool. E_FAIL for a bad id or a full queue.
  HRESULT PostMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren);
  HRESULT PostMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived);

  // -- Clocks and state --------------------------------------------------------
  float GetLogicalTime() const { return m_fLogicalTime; }
  float GetGraphicalTime() const { return m_fGraphicalTime; }
  bool IsPaused() const { return m_bPaused; }
  bool IsSplitUpdates() const { return m_bSplitUpdates; }
  void SetSplitUpdates(bool bSplit) { m_bSplitUpdates = bSplit; }
  bool IsAudioUpdateDisabled() const { return m_bAudioUpdateDisabled; }
  // The update type of the running manager (0 without one).
  static uint32_t GetUpdateType();
  // Marks the running manager as inside a logical update for the scope's
  // life, when it is idle: for harnesses that step the game's logic without
  // the tick loop (benchmarks, tools), so that logical work runs as it does
  // in a tick. Does nothing without a manager or inside another update.
  class LogicalUpdateScope {
   public:
    LogicalUpdateScope();
    ~LogicalUpdateScope();
    LogicalUpdateScope(const LogicalUpdateScope&) = delete;
    LogicalUpdateScope& operator=(const LogicalUpdateScope&) = delete;

   private:
    bool m_bEntered = false;
  };
  // Sets the running manager's update type for the scope's life, whatever
  // it was, and puts the previous one back at its end: for a draw that
  // belongs to another kind of update than the one it is made in (a world
  // seed drawn from the logical generator during a graphical update).
  // Does nothing without a manager.
  class UpdateTypeScope {
   public:
    explicit UpdateTypeScope(uint32_t uType);
    ~UpdateTypeScope();
    UpdateTypeScope(const UpdateTypeScope&) = delete;
    UpdateTypeScope& operator=(const UpdateTypeScope&) = delete;

   private:
    uint32_t m_uPrevious = kUpdateIdle;
    bool m_bEntered = false;
  };
  MessagePool& GetMessagePool() { return m_MessagePool; }
  uint32_t GetCapacity() const { return m_uTaskControlBlockCapacity; }
  // Slots of a category and the tasks it can hold (one fewer).
  uint32_t GetCategorySlotCount(eTaskCategory eCategory) const;
  // The frame's logic ticks so far (since Initialise).
  uint32_t GetTickCount() const { return m_uTickCount; }

  // -- Random generators -------------------------------------------------------
  XRandom& GetLogicalRandom() { return m_LogicalRandom; }
  XRandom& GetGraphicalRandom() { return m_GraphicalRandom; }
  // Whole-state copies for snapshots and replays. The logical ones report
  // outside a logical update.
  void GetLogicalRandomState(XRandom* pState);
  void SetLogicalRandomState(const XRandom* pState);
  void GetGraphicalRandomState(XRandom* pState);
  void SetGraphicalRandomState(const XRandom* pState);
  // Seeds the logical generator (reported outside a logical update).
  static void SeedRandom(uint32_t uSeed);

  // -- Hooks -------------------------------------------------------------------
  void SetHooks(const TaskManagerHooks& rHooks) { m_Hooks = rHooks; }
  const TaskManagerHooks& GetHooks() const { return m_Hooks; }
  void SetInputPoll(TaskManagerInputPoll pfnPoll, void* pContext);
  IXUnknown* GetAudioManager() const { return m_pAudioManager.Get(); }

  // Appends "Category = %d\n" and "\t%d\t%s\n" (due time in milliseconds,
  // class name) per scheduled task, for categories 0 and 1.
  void DumpSchedule(XString& strOut) const;

 private:
  struct TaskControlBlock {
    uint16_t m_uFirstChild = 0;  // 0 = none
    uint16_t m_uFree = 0;        // 1 while on a free list
    uint16_t m_NextSiblingTaskSlotId = 0;  // next sibling (0 = last); next free block while free
    QebPtr<BaseTask> m_pTask;
    uint16_t m_uParent = 0;
    TaskId m_TaskId = 0;
  };
  struct ScheduleEntry {
    TaskId id;
    float fDue;
  };
  // Sorted by due time; entries before m_uHead have been taken.
  struct LogicalList {
    std::vector<ScheduleEntry> entries;
    uint32_t uHead = 0;
    bool IsEmpty() const { return uHead >= entries.size(); }
    const ScheduleEntry& Front() const { return entries[uHead]; }
    void PopFront();
    void Insert(TaskId id, float fDue);
    void Compact();
  };
  struct PostedEntry {
    uintptr_t uMsgAndFlags;  // message pointer | kPtrFlagClass | kPtrFlagRecursive
    uintptr_t uTarget;       // class record pointer or task id
  };
  static constexpr uintptr_t kPtrFlagMask = 3;
  static constexpr uintptr_t kPtrFlagClass = 1;
  static constexpr uintptr_t kPtrFlagRecursive = 2;

  class DoScheduledTasksTask;

  TaskControlBlock* Lookup(TaskId id) const;
  HRESULT Post(Message* pMsg, uintptr_t uTarget, uintptr_t uFlags);
  void DeliverPostedMessages();
  void GraphicalPass(eTaskCategory eCategory, float fTime);
  void RunLogicTick(float fTickTime);
  HRESULT DeliverTo(TaskControlBlock& rTcb, Message* pMsg);
  void ReleaseDeadTasks();
  void DestroyTable();

  // The table (the original kept a second one that had no role).
  std::vector<TaskControlBlock> m_Blocks;
  uint32_t m_uTaskControlBlockCapacity = 0;
  uint16_t m_uFirstFreeTaskControlBlock[kTaskCategoryCount] = {0, 0, 0};
  uint16_t m_uCategoryFirstSlot[kTaskCategoryCount] = {0, 0, 0};
  uint16_t m_uCategoryLastSlot[kTaskCategoryCount] = {0, 0, 0};
  bool m_bPauseRequest = false;
  bool m_bResumeRequest = false;
  DoScheduledTasksTask* m_pTickTask = nullptr;
  float m_fTickTime = 0.0f;
  std::vector<PostedEntry> m_PostedQueues[2];  // [m_uCurrentQueue] receives posts
  uint32_t m_uCurrentQueue = 0;
  float m_fPreviousFrameTime = 0.0f;
  float m_fLogicClock = 0.0f;
  LogicalList m_LogicalLists[kTaskCategoryCount];
  std::vector<TaskId> m_FrameLists[kTaskCategoryCount];
  std::vector<QebPtr<BaseTask>> m_DeadTasks;

  QebPtr<IXUnknown> m_pAudioManager;
  MessagePool m_MessagePool;
  float m_fGraphicalTime = 0.0f;
  float m_fLogicalTime = 0.0f;
  float m_fSavedLogicalTime = 0.0f;
  bool m_bPaused = false;
  bool m_bSplitUpdates = false;
  bool m_bAudioUpdateDisabled = false;
  uint32_t m_uUpdateType = kUpdateIdle;
  uint32_t m_uTickCount = 0;
  bool m_bAudioCreationFailed = false;
  // The task-tree lock: a plain counter (-1 while a block is being unlinked).
  static int32_t c_nTaskTreeLockCounter;
  XRandom m_LogicalRandom;
  XRandom m_GraphicalRandom;
  TaskManagerHooks m_Hooks;
  TaskManagerInputPoll m_pfnInputPoll = nullptr;
  void* m_pInputContext = nullptr;
};

// Random draws of the task manager's generators. The logical ones belong to
// logical updates and report "TaskManager::GetUpdateType() & g_uLogicalMask"
// elsewhere; the graphical ones report "TaskManager::GetUpdateType() &
// g_uGraphicalMask". Floats are (v & 0xFFFFFE) / 16777215 in [0, 1); indices
// are n times the float, truncated.
extern const uint32_t g_uLogicalMask;
extern const uint32_t g_uGraphicalMask;
uint32_t QebLogicalRandom();
float QebLogicalRandomFloat();
uint32_t QebLogicalRandomIndex(uint32_t n);
uint32_t QebGraphicalRandom();
float QebGraphicalRandomFloat();
uint32_t QebGraphicalRandomIndex(uint32_t n);
// The graphical generator without the check.
uint32_t QebUncheckedRandom();
float QebUncheckedRandomFloat();
uint32_t QebUncheckedRandomIndex(uint32_t n);
void QebLogicalRandomSeed(uint32_t uSeed);
void QebGraphicalRandomSeed(uint32_t uSeed);
