#include "qeb/xbase/XTThreadPoolLocal.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTTaskThread.h"
#include "qeb/xbase/XTempString.h"

// Lets idle workers sleep while every remaining task waits for one that is
// running elsewhere, instead of polling the task list.
struct XTThreadPoolWaitState {
  std::mutex lock;
  std::condition_variable wake;
  std::atomic<uint64_t> uProgress{0};  // finished tasks that released dependents
  std::atomic<uint32_t> uSleepers{0};
};

namespace {

constexpr uint32_t kBad = 0x80000000u;      // waits for a task outside the batch
constexpr uint32_t kVisited = 0x40000000u;  // reachable from runnable tasks
constexpr uint32_t kWaitCountMask = 0x3FFFFFFFu;
constexpr uint32_t kPollRounds = 64;

// The pool whose work this thread runs (see GetRunningPool).
thread_local const XTThreadPoolLocal* t_pRunningPool = nullptr;

}  // namespace

XTThreadPoolLocal::RunningScope::RunningScope(const XTThreadPoolLocal* pPool) : m_pBefore(t_pRunningPool) {
  t_pRunningPool = pPool;
}

XTThreadPoolLocal::RunningScope::~RunningScope() { t_pRunningPool = m_pBefore; }

const XTThreadPoolLocal* XTThreadPoolLocal::GetRunningPool() { return t_pRunningPool; }

void XTThreadPoolLocal::RunOnCaller(XTTask* pTask) {
  if (!pTask) return;
  QEB_ASSERT(!isStarted());
  if (m_bStarted) return;
  const bool bWaits = pTask->IsWaiting();
  QEB_ASSERT(!bWaits && "a task run on its caller waits for others");
  if (bWaits) return;
  RunningScope running(this);
  pTask->ExecuteAndRelease();
}

XTThreadPoolLocal::XTThreadPoolLocal() : m_pWait(new XTThreadPoolWaitState) {
  m_ExitSemaphore.Create(0);
  m_DoneSemaphore.Create(0);
  m_StartSemaphore.Create(0);
  std::memset(m_TaskList, 0, sizeof m_TaskList);
  std::memset(m_szName, 0, sizeof m_szName);
  SetName("XTT - Gen");
}

XTThreadPoolLocal::~XTThreadPoolLocal() {
  Shutdown();
  delete m_pWait;
}

void XTThreadPoolLocal::SetName(const char* pszName) {
  if (!pszName) {
    m_szName[0] = '\0';
    return;
  }
  std::strncpy(m_szName, pszName, sizeof m_szName - 1);
  m_szName[sizeof m_szName - 1] = '\0';
}

bool XTThreadPoolLocal::isDestroying() {
  if (!m_Section.isInitialised()) return m_bDestroying;
  XTCriticalSectionLock lock(m_Section);
  return m_bDestroying;
}

XTTaskThread* XTThreadPoolLocal::GetWorker(uint32_t uIndex) const {
  return uIndex < m_uWorkerCount ? m_ThreadList[uIndex] : nullptr;
}

int32_t XTThreadPoolLocal::Initialise(uint32_t uCount, int32_t iAffinity, int32_t iPriority) {
  if (m_bInitialised) return 0;
  if (uCount == 0) return 2;
  m_Section.Initialise();
  m_bDestroying = false;
  m_ThreadList = new (std::nothrow) XTTaskThread*[uCount];
  QEB_ASSERT(m_ThreadList);
  if (!m_ThreadList) return E_OUTOFMEMORY;
  m_uWorkerCount = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    XTTaskThread* pThread = new (std::nothrow) XTTaskThread("XTThread_Generic");
    QEB_ASSERT(pThread);
    if (!pThread) break;
    XTempString<128> name("%s->%d\n", m_szName, static_cast<int>(i));
    pThread->SetName(name);
    int32_t iWorkerAffinity = iAffinity;
    if (iAffinity == -1) iWorkerAffinity = i < 31 ? static_cast<int32_t>(1u << i) : -1;
    pThread->SetAffinity(iWorkerAffinity);
    pThread->SetPriority(iPriority);
    m_ThreadList[m_uWorkerCount++] = pThread;
    pThread->Start(this);
  }
  m_bInitialised = true;
  return 0;
}

void XTThreadPoolLocal::AddTask(XTTask* pTask) {
  QEB_ASSERT(!isStarted());
  if (!pTask) return;
  if (m_bStarted) return;  // the running batch has been checked; it takes no more
  if (isDestroying()) {
    QEB_ASSERT(!isDestroying());
    return;
  }
  m_TaskMutex.Lock();
  // 4,999 tasks are silent, the 5,000th is reported and kept in the last
  // slot; beyond that there is no slot, and the task is refused.
  QEB_ASSERT(m_TaskListCount < (XT_THREADPOOL_MAX_TASKS - 1));
  if (m_TaskListCount < XT_THREADPOOL_MAX_TASKS) m_TaskList[m_TaskListCount++] = pTask;
  m_TaskMutex.Unlock();
}

void XTThreadPoolLocal::CheckBatch() {
  m_uRefused = 0;
  const uint32_t uCount = m_TaskListCount;
  auto IndexOf = [this, uCount](const XTTask* pTask) -> int64_t {
    if (!pTask || pTask->m_pBatchPool != this) return -1;
    const uint32_t i = pTask->m_uBatchIndex;
    return (i < uCount && m_TaskList[i] == pTask) ? static_cast<int64_t>(i) : -1;
  };

  // Index every task; a task added twice keeps its first entry.
  bool bDuplicate = false;
  for (uint32_t i = 0; i < uCount; ++i) {
    XTTask* pTask = m_TaskList[i];
    if (!pTask) continue;
    // A task's batch index may be left over from an earlier batch; only an
    // entry already indexed in this pass (an earlier slot) is a duplicate.
    const int64_t j = IndexOf(pTask);
    if (j >= 0 && j < static_cast<int64_t>(i)) {
      m_TaskList[i] = nullptr;
      bDuplicate = true;
      continue;
    }
    pTask->m_pBatchPool = this;
    pTask->m_uBatchIndex = i;
    m_uInBatch[i] = 0;
  }
  QEB_ASSERT(!bDuplicate && "a task was added twice to one batch");

  // Count each task's prerequisites within the batch.
  for (uint32_t i = 0; i < uCount; ++i) {
    XTTask* pTask = m_TaskList[i];
    if (!pTask) continue;
    for (uint32_t d = 0; d < pTask->m_DependentsIndex; ++d) {
      int64_t j = IndexOf(pTask->m_Dependents[d]);
      if (j >= 0) ++m_uInBatch[j];
    }
  }

  // Walk from the tasks that can run at once; a task is reachable when all
  // its prerequisites are in the batch and reachable themselves.
  uint32_t uHead = 0, uTail = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    XTTask* pTask = m_TaskList[i];
    if (!pTask) continue;
    if (pTask->m_DependentCount != m_uInBatch[i]) m_uInBatch[i] |= kBad;
    if (m_uInBatch[i] == 0) {
      m_uInBatch[i] |= kVisited;
      m_uQueue[uTail++] = i;
    }
  }
  while (uHead < uTail) {
    XTTask* pTask = m_TaskList[m_uQueue[uHead++]];
    for (uint32_t d = 0; d < pTask->m_DependentsIndex; ++d) {
      int64_t j = IndexOf(pTask->m_Dependents[d]);
      if (j < 0) continue;
      uint32_t& uState = m_uInBatch[j];
      if ((uState & kWaitCountMask) > 0) --uState;
      if (uState == 0) {  // neither bad nor visited, and nothing left to wait for
        uState |= kVisited;
        m_uQueue[uTail++] = static_cast<uint32_t>(j);
      }
    }
  }

  // What was not reached would wait for ever: refuse it.
  for (uint32_t i = 0; i < uCount; ++i) {
    if (m_TaskList[i] && !(m_uInBatch[i] & kVisited)) {
      m_TaskList[i] = nullptr;
      ++m_uRefused;
    }
  }
  QEB_ASSERT(m_uRefused == 0 && "a task waits for a task that is not in its batch");
}

void XTThreadPoolLocal::Start() { Start(m_uWorkerCount); }

void XTThreadPoolLocal::Start(uint32_t uMaxWorkers) {
  QEB_ASSERT(isInitialised());
  QEB_ASSERT(!isStarted());
  if (!m_bInitialised || m_bStarted) return;
  m_TaskMutex.Lock();
  CheckBatch();
  m_uFirstPending = 0;
  m_TaskMutex.Unlock();
  uint32_t uWake = m_TaskListCount < m_uWorkerCount ? m_TaskListCount : m_uWorkerCount;
  if (uMaxWorkers == 0) uMaxWorkers = 1;
  if (uWake > uMaxWorkers) uWake = uMaxWorkers;
  m_uStartedWorkers = uWake;
  m_bStarted = true;
  if (uWake) m_StartSemaphore.Release(uWake);
}

void XTThreadPoolLocal::Wait() {
  if (!m_bInitialised || !m_bStarted) return;
  for (uint32_t i = 0; i < m_uStartedWorkers; ++i) m_DoneSemaphore.Wait();
  m_TaskMutex.Lock();
  std::memset(m_TaskList, 0, sizeof(XTTask*) * m_TaskListCount);
  m_TaskListCount = 0;
  m_uFirstPending = 0;
  m_TaskMutex.Unlock();
  m_uStartedWorkers = 0;
  m_bStarted = false;
}

bool XTThreadPoolLocal::TakeNextTask(XTTask** ppTask) {
  if (m_uFirstPending >= m_TaskListCount) return false;
  *ppTask = nullptr;
  bool bPassedWaiting = false;
  for (uint32_t i = m_uFirstPending; i < m_TaskListCount; ++i) {
    XTTask* pTask = m_TaskList[i];
    if (!pTask) continue;
    if (pTask->IsWaiting()) {
      bPassedWaiting = true;
      continue;
    }
    *ppTask = pTask;
    m_TaskList[i] = nullptr;
    if (!bPassedWaiting) m_uFirstPending = i + 1;
    return true;
  }
  return bPassedWaiting;
}

uint64_t XTThreadPoolLocal::GetProgress() const { return m_pWait->uProgress.load(); }

void XTThreadPoolLocal::NoteProgress() {
  m_pWait->uProgress.fetch_add(1);
  if (m_pWait->uSleepers.load() != 0) {
    std::lock_guard<std::mutex> guard(m_pWait->lock);
    m_pWait->wake.notify_all();
  }
}

void XTThreadPoolLocal::WaitForProgress(uint64_t uSeen) {
  // A short poll first: the task waited for is usually about to finish.
  for (uint32_t i = 0; i < kPollRounds; ++i) {
    if (m_pWait->uProgress.load() != uSeen) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> guard(m_pWait->lock);
  m_pWait->uSleepers.fetch_add(1);
  m_pWait->wake.wait(guard, [this, uSeen] { return m_pWait->uProgress.load() != uSeen; });
  m_pWait->uSleepers.fetch_sub(1);
}

void XTThreadPoolLocal::Shutdown() {
  if (m_bInitialised) {
    if (m_bStarted) Wait();
    {
      XTCriticalSectionLock lock(m_Section);
      m_bDestroying = true;
    }
    // Wake each worker once and wait until it has counted itself out.
    for (uint32_t i = 0; i < m_uWorkerCount; ++i) {
      m_StartSemaphore.Release();
      m_ExitSemaphore.Wait();
    }
  }
  for (uint32_t i = 0; i < m_uWorkerCount; ++i) delete m_ThreadList[i];
  delete[] m_ThreadList;
  m_ThreadList = nullptr;
  m_uWorkerCount = 0;
  std::memset(m_TaskList, 0, sizeof m_TaskList);
  m_TaskListCount = 0;
  m_uFirstPending = 0;
  m_uStartedWorkers = 0;
  m_bStarted = false;
  if (m_Section.isInitialised()) m_Section.Shutdown();
  m_bInitialised = false;
}
