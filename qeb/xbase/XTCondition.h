// A generic condition: a lock and a waitable driven by a predicate.
//
// The predicate runs under the condition's lock and answers 0 (failure),
// 1 (success) or 2 (keep waiting). It may change the caller's shared state.
#pragma once

#include <cstdint>

struct XTConditionImpl;

class XTCondition {
 public:
  enum Result : int32_t { kFailure = 0, kSuccess = 1, kKeepWaiting = 2 };
  using Predicate = int32_t (*)(void* pContext);

  XTCondition();
  ~XTCondition();
  XTCondition(const XTCondition&) = delete;
  XTCondition& operator=(const XTCondition&) = delete;

  // Runs the predicate under the lock; on success wakes every waiter.
  // Returns the predicate's answer.
  int32_t NotifyIf(Predicate pfnPredicate, void* pContext);
  // The same, waking one waiter.
  int32_t NotifyOneIf(Predicate pfnPredicate, void* pContext);
  // Runs the predicate under the lock until it answers 0 or 1, waiting for
  // a notification while it answers 2. Returns that answer.
  int32_t WaitUntil(Predicate pfnPredicate, void* pContext);

 private:
  XTConditionImpl* m_pImpl;
};
