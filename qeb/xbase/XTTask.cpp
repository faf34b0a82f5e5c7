/*
 * Links tasks in both directions: a prerequisite lists its dependents, while a dependent only
 * counts the prerequisites it still waits for. DependsOn adds to both, and ExecuteAndRelease takes
 * both down after the run.
 */
#include "qeb/xbase/XTTask.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

XTTask::XTTask() {
  m_Lock.Initialise();
  std::memset(m_Dependents, 0, sizeof m_Dependents);
}

XTTask::~XTTask() = default;

void XTTask::DependsOn(XTTask* pPrerequisite) {
  if (!pPrerequisite || pPrerequisite == this) return;
  XTTask* pTask = pPrerequisite;
  XTCriticalSectionLock lock(m_Lock);
  for (uint32_t i = 0; i < pTask->m_DependentsIndex; ++i)
    if (pTask->m_Dependents[i] == this) return;
  // 99 dependents are silent; the 100th is reported and still recorded in
  // the last slot; beyond that there is no slot, and the dependency is
  // refused.
  QEB_ASSERT((pTask->m_DependentsIndex + 1) < XT_TASK_MAX_DEPENDENTS);
  // Refusing before the count goes up matters: an unlisted task would never be released.
  if (pTask->m_DependentsIndex >= XT_TASK_MAX_DEPENDENTS) return;
  pTask->m_Dependents[pTask->m_DependentsIndex++] = this;
  ++m_DependentCount;
}

bool XTTask::IsWaiting() {
  XTCriticalSectionLock lock(m_Lock);
  return m_DependentCount != 0;
}

uint32_t XTTask::GetDependentsIndex() {
  XTCriticalSectionLock lock(m_Lock);
  return m_DependentsIndex;
}

uint32_t XTTask::GetDependentCount() {
  XTCriticalSectionLock lock(m_Lock);
  return m_DependentCount;
}

void XTTask::ExecuteAndRelease() {
  Run();
  for (uint32_t i = 0; i < m_DependentsIndex; ++i) {
    XTTask* pDependent = m_Dependents[i];
    if (pDependent) {
      // The count belongs to the dependent, so its lock is taken. With two prerequisites it goes
      // from 2 to 1 to 0, and then IsWaiting turns false.
      XTCriticalSectionLock lock(pDependent->m_Lock);
      QEB_ASSERT(pDependent->m_DependentCount > 0);
      if (pDependent->m_DependentCount > 0) --pDependent->m_DependentCount;
    }
    m_Dependents[i] = nullptr;
  }
  m_DependentsIndex = 0;
}
