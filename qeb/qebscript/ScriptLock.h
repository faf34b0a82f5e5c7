// The lock of the script layer: a recursive lock with explicit
// Initialise/Delete steps. The error spool keeps one; the data tree keeps
// another for every node of every tree.
#pragma once

#include <cstdint>

#include "sys/base/SysThread.h"

namespace QebScript {

class ScriptLock {
 public:
  ScriptLock() noexcept = default;
  ScriptLock(const ScriptLock&) = delete;
  ScriptLock& operator=(const ScriptLock&) = delete;

  // Marks the lock as made. The underlying lock lives as long as this
  // object, so a thread that enters while another deletes never touches
  // freed memory.
  void Initialise() noexcept { m_uInitialised = 1; }
  void Enter() noexcept { m_Lock.lock(); }
  int Leave() noexcept {
    m_Lock.unlock();
    return 0;
  }
  void Delete() noexcept { m_uInitialised = 0; }
  bool IsInitialised() const noexcept { return m_uInitialised != 0; }

 private:
  uint32_t m_uInitialised = 0;
  sys::RecursiveLock m_Lock;
};

// Enters a lock for the life of the guard.
class ScriptLockGuard {
 public:
  explicit ScriptLockGuard(ScriptLock* pAsync) noexcept;
  ~ScriptLockGuard();
  ScriptLockGuard(const ScriptLockGuard&) = delete;
  ScriptLockGuard& operator=(const ScriptLockGuard&) = delete;

 private:
  ScriptLock* m_pAsync;
};

}  // namespace QebScript
