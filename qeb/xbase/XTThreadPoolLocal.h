// The task thread pool.
//
// A caller fills the pool with tasks, optionally makes tasks wait for other
// tasks of the batch, starts the pool and waits until every task has run.
// Workers take runnable tasks in list order, up to five per hold of the
// task mutex, and run them outside it. The task list is a fixed array, so a
// batch allocates nothing.
//
// Start checks the batch: a task that waits for a task outside the batch
// (or for itself through a cycle), and every task that waits for such a
// one, is reported and refused (taken out of the batch, never run), so that
// workers never wait for work that cannot come. A task added twice runs
// once.
#pragma once

#include <cstdint>

#include "qeb/xbase/XTCriticalSection.h"
#include "qeb/xbase/XTMutex.h"
#include "qeb/xbase/XTSemaphore.h"

inline constexpr uint32_t XT_THREADPOOL_MAX_TASKS = 5000;
// A worker takes up to this many runnable tasks per hold of the pool's
// mutex and runs them one after another: a batch meant to spread over the
// workers gives each worker's part as this many consecutive tasks.
inline constexpr uint32_t XT_THREADPOOL_TASKS_PER_TAKE = 5;

class XTTask;
class XTTaskThread;
struct XTThreadPoolWaitState;

class XTThreadPoolLocal {
 public:
  XTThreadPoolLocal();
  virtual ~XTThreadPoolLocal();
  XTThreadPoolLocal(const XTThreadPoolLocal&) = delete;
  XTThreadPoolLocal& operator=(const XTThreadPoolLocal&) = delete;

  virtual const char* GetTypeName() const { return "XTThreadPoolLocal"; }
  // Called by workers under the task mutex: takes the next runnable task
  // (out null when none is runnable). True while work remains.
  virtual bool TakeNextTask(XTTask** ppTask);

  // Copies at most 127 characters; null gives an empty name.
  void SetName(const char* pszName);
  const char* GetName() const { return m_szName; }
  // Creates count workers. 0 when done (or already initialised), 2 for a
  // count of 0. An affinity of -1 gives worker i the value 1 << i.
  int32_t Initialise(uint32_t uCount, int32_t iAffinity, int32_t iPriority);
  // Queues a task for the next batch (only before Start). At most 5000 per
  // batch: the 5000th is reported and kept, a further one reported and
  // dropped.
  void AddTask(XTTask* pTask);
  // Checks the batch and wakes min(tasks, workers) workers.
  void Start();
  // The same waking at most uMaxWorkers (at least one while tasks are
  // queued): a batch cut into one share per worker, each share as
  // XT_THREADPOOL_TASKS_PER_TAKE consecutive tasks, wakes one worker per
  // share rather than one per task. Fewer workers than tasks still run
  // every task: a worker goes on taking while tasks remain.
  void Start(uint32_t uMaxWorkers);
  // Waits until every started worker has reported done, then empties the
  // task list.
  void Wait();
  // Runs one task at once on the calling thread as this pool's work, in
  // place of a batch of that task alone that the caller would start and
  // wait for: the worker stays asleep, which saves its wake-up and the
  // caller's sleep (two thread switches, for a logic tick as long as the
  // tick itself). Only between batches; a task that waits for others is
  // reported and not run.
  void RunOnCaller(XTTask* pTask);
  // The pool whose work the calling thread is running (on one of its
  // workers, or through RunOnCaller); null outside any pool's work.
  static const XTThreadPoolLocal* GetRunningPool();
  // Stops and deletes the workers (run by the destructor).
  void Shutdown();

  bool isInitialised() const { return m_bInitialised; }
  bool isStarted() const { return m_bStarted; }
  bool isDestroying();
  uint32_t GetWorkerCount() const { return m_uWorkerCount; }
  XTTaskThread* GetWorker(uint32_t uIndex) const;
  uint32_t GetTaskCount() const { return m_TaskListCount; }
  uint32_t GetStartedWorkers() const { return m_uStartedWorkers; }
  // Tasks refused by the last Start.
  uint32_t GetRefusedCount() const { return m_uRefused; }

 private:
  friend class XTTaskThread;
  // Marks the calling thread as running this pool's work while it lives.
  class RunningScope {
   public:
    explicit RunningScope(const XTThreadPoolLocal* pPool);
    ~RunningScope();
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

   private:
    const XTThreadPoolLocal* m_pBefore;
  };

  void CheckBatch();
  // Worker side: waits for a task to finish when every remaining task waits.
  void WaitForProgress(uint64_t uSeen);
  void NoteProgress();
  uint64_t GetProgress() const;

  bool m_bInitialised = false;
  bool m_bStarted = false;
  bool m_bDestroying = false;
  XTCriticalSection m_Section;
  uint32_t m_uStartedWorkers = 0;
  XTSemaphore m_ExitSemaphore;
  XTSemaphore m_DoneSemaphore;
  XTSemaphore m_StartSemaphore;
  XTMutex m_TaskMutex;
  XTTaskThread** m_ThreadList = nullptr;
  uint32_t m_uWorkerCount = 0;
  XTTask* m_TaskList[XT_THREADPOOL_MAX_TASKS];
  uint32_t m_TaskListCount = 0;
  uint32_t m_uFirstPending = 0;
  char m_szName[128];
  uint32_t m_uRefused = 0;
  XTThreadPoolWaitState* m_pWait;
  // Scratch of the batch check (prerequisites in the batch, a work queue).
  uint32_t m_uInBatch[XT_THREADPOOL_MAX_TASKS];
  uint32_t m_uQueue[XT_THREADPOOL_MAX_TASKS];
};
