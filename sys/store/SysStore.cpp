#include "sys/store/SysStore.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "sys/base/SysProcess.h"

namespace sys {

namespace {

struct SysStoreRegistration {
  uint32_t uHandle;
  int32_t iId;
  void* pContext;
  StoreCallbackFn fn;
};

struct SysStoreState {
  std::recursive_mutex lock;  // callbacks may register or raise from inside a run
  StoreSettings settings;
  bool bStarted = false;
  uint32_t uLastHandle = 0;
  std::vector<SysStoreRegistration> registrations;
  std::deque<int32_t> queue;
};

SysStoreState& SysStoreGlobal() {
  static SysStoreState s_State;
  return s_State;
}

}  // namespace

void SetStoreSettings(const StoreSettings& settings) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.settings = settings;
}

StoreSettings GetStoreSettings() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.settings;
}

bool StoreInit() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.bStarted = s.settings.bRunning;
  return s.bStarted;
}

void StoreShutdown() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.bStarted = false;
  s.queue.clear();
}

bool IsStoreStarted() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.bStarted;
}

uint32_t RegisterStoreCallback(int32_t iId, void* pContext, StoreCallbackFn fn) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (++s.uLastHandle == 0) ++s.uLastHandle;
  s.registrations.push_back({s.uLastHandle, iId, pContext, fn});
  return s.uLastHandle;
}

void UnregisterStoreCallback(uint32_t uHandle) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::erase_if(s.registrations, [uHandle](const SysStoreRegistration& r) { return r.uHandle == uHandle; });
}

void RaiseStoreCallback(int32_t iId) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.bStarted) s.queue.push_back(iId);
}

void RunStoreCallbacks() {
  SysStoreState& s = SysStoreGlobal();
  // The lock is held while a callback runs, so an unregistration on another
  // thread waits until no callback of that registration can be running.
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  size_t uLeft = s.queue.size();  // callbacks raised while running wait for the next run
  while (s.bStarted && uLeft-- != 0 && !s.queue.empty()) {
    const int32_t iId = s.queue.front();
    s.queue.pop_front();
    const std::vector<SysStoreRegistration> registrations = s.registrations;
    for (const SysStoreRegistration& r : registrations) {
      const bool bStillRegistered =
          std::any_of(s.registrations.begin(), s.registrations.end(),
                      [&r](const SysStoreRegistration& live) { return live.uHandle == r.uHandle; });
      if (r.iId == iId && r.fn != nullptr && bStillRegistered) r.fn(r.pContext, iId, nullptr);
    }
  }
}

uint32_t GetQueuedStoreCallbackCount() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return static_cast<uint32_t>(s.queue.size());
}

uint64_t GetStoreUserId() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.bStarted ? s.settings.uUserId : 0;
}

std::string GetStorePersonaName() {
  if (!IsStoreStarted()) return std::string();
  std::string strName;
  if (!GetUserName(strName)) strName = "Player";
  return strName;
}

bool IsStoreUserLoggedOn() { return false; }

void SetStoreOverlayPosition(int32_t) {}

bool RequestStoreUserStats() { return false; }

}  // namespace sys
