/*
 * Pairs a mutex with a condition variable, so that each predicate runs under one lock. Only an
 * answer of 1 notifies, and a woken waiter runs its own predicate again.
 */
#include "qeb/xbase/XTCondition.h"

#include <condition_variable>
#include <mutex>

struct XTConditionImpl {
  std::mutex lock;
  std::condition_variable wake;
};

XTCondition::XTCondition() : m_pImpl(new XTConditionImpl) {}

XTCondition::~XTCondition() { delete m_pImpl; }

int32_t XTCondition::NotifyIf(Predicate pfnPredicate, void* pContext) {
  std::lock_guard<std::mutex> guard(m_pImpl->lock);
  int32_t r = pfnPredicate(pContext);
  if (r == kSuccess) m_pImpl->wake.notify_all();
  return r;
}

int32_t XTCondition::NotifyOneIf(Predicate pfnPredicate, void* pContext) {
  std::lock_guard<std::mutex> guard(m_pImpl->lock);
  int32_t r = pfnPredicate(pContext);
  if (r == kSuccess) m_pImpl->wake.notify_one();
  return r;
}

int32_t XTCondition::WaitUntil(Predicate pfnPredicate, void* pContext) {
  std::unique_lock<std::mutex> guard(m_pImpl->lock);
  for (;;) {
    int32_t r = pfnPredicate(pContext);
    if (r != kKeepWaiting) return r;
    // Sleeping gives up the lock and retakes it before returning; a spurious wake just repeats the
    // check.
    m_pImpl->wake.wait(guard);
  }
}
