/*
 * Runs a small state machine for sleeping, waking and focus. Requests such as GoToSleep and WakeUp
 * only enter a transitional state; LogicalUpdate later completes it, polling the observers before
 * sleep. EnterState is the one place that changes the state and tells the observers. The requests
 * and the update share a spin lock that is held during those callbacks, so an observer must not
 * call a locking method from inside one.
 */
#include "game/app/SleepService.h"

#include <algorithm>

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

static const QebClassInfo s_SleepServiceInfo = {
    "SleepService", 0, sizeof(SleepService), &CLSID_SleepService, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass SleepService::c_class(&s_SleepServiceInfo, &Service::c_class, &QebCreateTracked<SleepService>,
                                    kCategoryService, nullptr);

namespace {
SleepService::Clock g_pfnClock = &QebGetTimeSeconds;
}

// Null brings back the default clock. The sleep deadline is an absolute time of the current clock,
// so changing clocks while going to sleep alters when it expires.
void SleepService::SetClock(Clock pfnClock) { g_pfnClock = pfnClock != nullptr ? pfnClock : &QebGetTimeSeconds; }

SleepService::SleepService() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
}

SleepService::~SleepService() {
  QEB_ASSERT(c_pTheInstance);
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  m_Observers.clear();
}

void SleepService::Lock() {
  // Acquire here pairs with the release in Unlock, so the next holder sees the previous one's
  // writes. The lock is not recursive: a second Lock on the same thread spins forever.
  while (m_LockWord.exchange(1, std::memory_order_acquire) != 0) {
  }
}

void SleepService::Unlock() { m_LockWord.exchange(0, std::memory_order_release); }

void SleepService::EnterState(int32_t iState) {
  // Re-entering the current state is silent, so observers hear only real changes. The new state is
  // stored before they are told.
  if (iState == m_State) return;
  m_State = iState;
  // A copy: the list may change under a callback without harm.
  const std::vector<QebPtr<SleepServiceObserver>> observers = m_Observers;
  for (const QebPtr<SleepServiceObserver>& pObserver : observers) pObserver->OnSleepStateChanged(iState);
}

void SleepService::Reset() {
  m_bWakeIntoLostFocus = true;
  m_LockWord.store(0, std::memory_order_release);
}

HRESULT SleepService::AddObserver(SleepServiceObserver* observer) {
  SleepServiceObserver* const pObserver = observer;
  if (pObserver == nullptr) {
    QEB_ASSERT(observer != NULL);
    return E_FAIL;
  }
  for (const QebPtr<SleepServiceObserver>& pEntry : m_Observers) {
    if (pEntry.Get() == pObserver) {
      QEB_ASSERT(0 && "Sleep service observer already added");
      return E_FAIL;
    }
  }
  // Held while it is told, so an observer passed in with no reference of
  // its own survives a failing callback.
  QebPtr<SleepServiceObserver> pHold = pObserver;
  // Passing the current state lets a late observer catch up at once, as it is not told of earlier
  // changes.
  pObserver->OnObserverAdded(m_State);
  m_Observers.push_back(pHold);
  return S_OK;
}

HRESULT SleepService::RemoveObserver(SleepServiceObserver* pObserver) {
  auto it = std::find_if(m_Observers.begin(), m_Observers.end(),
                         [pObserver](const QebPtr<SleepServiceObserver>& p) { return p.Get() == pObserver; });
  if (it == m_Observers.end()) return E_FAIL;
  m_Observers.erase(it);
  return S_OK;
}

HRESULT SleepService::GoToSleep(float fTimeout) {
  Lock();
  if (m_State != kAwake && m_State != kLostFocus) {
    QEB_ASSERT(m_State == kAwake || m_State == kLostFocus);
    Unlock();
    return E_FAIL;
  }
  // Set before the state is entered, so the deadline is already valid when observers are told.
  m_SleepDeadline = g_pfnClock() + fTimeout;
  EnterState(kGoingToSleep);
  Unlock();
  return S_OK;
}

HRESULT SleepService::WakeUp(bool bIntoLostFocus) {
  Lock();
  QEB_ASSERT(m_State == kSleeping);
  EnterState(kWaking);
  // Kept for FinishWaking, which reads it on a later update to choose between lost focus and
  // awake.
  m_bWakeIntoLostFocus = bIntoLostFocus;
  Unlock();
  return S_OK;
}

HRESULT SleepService::LoseFocus() {
  Lock();
  if (m_State == kWaking) m_bWakeIntoLostFocus = false;
  EnterState(kLostFocus);
  Unlock();
  return S_OK;
}

HRESULT SleepService::GainFocus() {
  Lock();
  // Gaining focus while waking goes straight to awake, and the next update then has nothing to
  // finish. In the sleeping states it changes nothing.
  if (m_State == kLostFocus || m_State == kWaking) EnterState(kAwake);
  Unlock();
  return S_OK;
}

HRESULT SleepService::ForceSleep() {
  // Goes to sleep from any state, without polling observers or waiting for the deadline.
  EnterState(kSleeping);
  return S_OK;
}

void SleepService::CheckSleep() {
  const float tTime = g_pfnClock();
  // Rebuilt on each poll, so it names the observers that held up the latest one, also after a
  // timeout.
  m_NotReady.clear();
  const std::vector<QebPtr<SleepServiceObserver>> observers = m_Observers;
  for (const QebPtr<SleepServiceObserver>& pObserver : observers) {
    if (!pObserver->IsReadyToSleep()) {
      const char* pszName = pObserver->GetName();
      m_NotReady.emplace_back(pszName != nullptr ? pszName : "");
    }
  }
  if (!m_NotReady.empty()) {
    // With the clock at 100 and a timeout of 5 the deadline is 105: an unready observer delays
    // sleep at 103, but at 105 it is reported and sleep follows anyway. If all are ready, the
    // deadline plays no part.
    if (tTime < m_SleepDeadline) return;
    QEB_ASSERT(tTime < m_SleepDeadline && "SleepService timed out while going to sleep");
  }
  EnterState(kSleeping);
}

void SleepService::FinishWaking() { EnterState(m_bWakeIntoLostFocus ? kLostFocus : kAwake); }

float SleepService::LogicalUpdate(float /*fTime*/) {
  Lock();
  // Each update completes at most one transition.
  if (m_State == kGoingToSleep) {
    CheckSleep();
  } else if (m_State == kWaking) {
    FinishWaking();
  }
  Unlock();
  return kLogicUpdateDelay;
}
