// A job for the task thread pool.
//
// A task may wait for other tasks of the same batch (DependsOn); a finished
// task releases the tasks that wait for it. Dependencies hold for one run
// and must be declared again for the next batch.
#pragma once

#include <cstdint>

#include "qeb/xbase/XTCriticalSection.h"

inline constexpr uint32_t XT_TASK_MAX_DEPENDENTS = 100;

class XTThreadPoolLocal;

class XTTask {
 public:
  XTTask();
  virtual ~XTTask();
  XTTask(const XTTask&) = delete;
  XTTask& operator=(const XTTask&) = delete;

  virtual void Run() = 0;

  // Makes this task wait for pPrerequisite. Ignored for null, for this task
  // itself and when already declared. The 100th dependent of a task is
  // reported and still recorded; a further one is reported and refused.
  void DependsOn(XTTask* pPrerequisite);
  // This task still waits for a prerequisite.
  bool IsWaiting();
  // Runs the task, then releases every dependent, in the order declared.
  void ExecuteAndRelease();

  uint32_t GetDependentsIndex();
  uint32_t GetDependentCount();

 private:
  friend class XTThreadPoolLocal;

  XTCriticalSection m_Lock;
  XTTask* m_Dependents[XT_TASK_MAX_DEPENDENTS];
  uint32_t m_DependentsIndex = 0;  // entries used in m_Dependents
  uint32_t m_DependentCount = 0;   // prerequisites still to finish
  // Scratch of the batch check at Start: the pool and the index in its list.
  const XTThreadPoolLocal* m_pBatchPool = nullptr;
  uint32_t m_uBatchIndex = 0;
};
