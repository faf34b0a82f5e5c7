/*
 * Runs batches: a worker sleeps on the start semaphore, takes and runs tasks until the list is
 * empty, then releases the done semaphore once.
 */
#include "qeb/xbase/XTTaskThread.h"

#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPoolLocal.h"

void XTTaskThread::Run(void* pData) {
  XTThreadPoolLocal* pPool = static_cast<XTThreadPoolLocal*>(pData);
  if (!pPool) return;
  for (;;) {
    if (pPool->isDestroying()) return;
    pPool->m_StartSemaphore.Wait();
    // Shutdown wakes workers through this same semaphore, so the flag is checked again.
    if (pPool->isDestroying()) return;

    const XTThreadPoolLocal::RunningScope running(pPool);
    for (;;) {
      // Up to five runnable tasks per hold of the mutex, run outside it.
      XTTask* pSlots[XT_THREADPOOL_TASKS_PER_TAKE] = {};
      // Read before the search, so that a task finishing meanwhile changes the number and
      // WaitForProgress returns instead of sleeping through it.
      const uint64_t uSeen = pPool->GetProgress();
      bool bMore = false;
      pPool->m_TaskMutex.Lock();
      for (XTTask*& pSlot : pSlots) bMore = pPool->TakeNextTask(&pSlot);
      pPool->m_TaskMutex.Unlock();

      bool bRan = false;
      for (XTTask* pTask : pSlots) {
        if (!pTask) continue;
        // Read first, because ExecuteAndRelease resets this index to 0.
        const bool bReleases = pTask->GetDependentsIndex() != 0;
        pTask->ExecuteAndRelease();
        bRan = true;
        if (bReleases) pPool->NoteProgress();
      }
      if (!bMore) break;
      // Only tasks that wait for others remain: wait until one finishes.
      if (!bRan) pPool->WaitForProgress(uSeen);
    }
    pPool->m_DoneSemaphore.Release();
  }
}

void XTTaskThread::OnExit() {
  XTThreadPoolLocal* pPool = static_cast<XTThreadPoolLocal*>(GetData());
  if (pPool) pPool->m_ExitSemaphore.Release();
}
