// The sleep service: coordinates suspending and resuming the application.
//
// A small state machine (awake, going to sleep, sleeping, waking, lost
// focus) with a list of observers told of every change. Asked to go to
// sleep, it waits until every observer reports that it is ready or until a
// deadline passes, whichever comes first. It is an engine service (a task of
// the engine's task manager, updated on every logic tick) and a singleton.
//
// The spin lock guards the state, the deadline and the wake flag against
// concurrent callers. The observer list is not guarded: add and remove
// observers on the thread that runs the service's logical update. Observer
// callbacks run with the lock held, so an observer must not call GoToSleep,
// WakeUp, LoseFocus or GainFocus from within a callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_SleepService = {
    0x1124E1BC, 0xF4CA, 0x4367, {0x97, 0x34, 0x28, 0xE0, 0x83, 0x21, 0xF0, 0x31}};

// Implemented by the parts that need to know when the application sleeps.
// Counted: the service holds a reference to each observer it keeps.
class SleepServiceObserver {
 public:
  SleepServiceObserver() = default;
  SleepServiceObserver(const SleepServiceObserver&) = delete;
  SleepServiceObserver& operator=(const SleepServiceObserver&) = delete;

  uint32_t AddRef() { return ++m_RefCount; }
  uint32_t Release() {
    const uint32_t uCount = --m_RefCount;
    if (uCount == 0) delete this;
    return uCount;
  }

  // Told the service's state when the observer is added.
  virtual void OnObserverAdded(int32_t iState) = 0;
  // Told each new state.
  virtual void OnSleepStateChanged(int32_t iState) = 0;
  // For diagnostics only.
  virtual const char* GetName() = 0;
  virtual bool IsReadyToSleep() = 0;

 protected:
  virtual ~SleepServiceObserver() = default;

 private:
  std::atomic<uint32_t> m_RefCount{0};
};

class SleepService : public Service {
  QEB_DECLARE_CLASS_RECORD(SleepService, XServiceClass)

 public:
  enum State : int32_t {
    kAwake = 0,
    kGoingToSleep = 1,
    kSleeping = 2,
    kWaking = 3,
    kLostFocus = 4,
  };
  // Seconds on the engine clock (QebGetTimeSeconds unless replaced).
  using Clock = float (*)();

  SleepService();
  ~SleepService() override;

  static SleepService* GetInstance() { return c_pTheInstance; }
  // Replaces the clock the deadline is measured on; null restores the
  // engine clock.
  static void SetClock(Clock pfnClock);

  // In kGoingToSleep runs the sleep check, in kWaking finishes waking;
  // asks to be called again after one logic tick.
  float LogicalUpdate(float fTime) override;

  virtual void Reset();
  // E_FAIL (after a report) for null or an observer already in the list;
  // otherwise tells it the current state, keeps a reference and S_OK.
  virtual HRESULT AddObserver(SleepServiceObserver* pObserver);
  // S_OK, or E_FAIL when it is not in the list.
  virtual HRESULT RemoveObserver(SleepServiceObserver* pObserver);
  // From kAwake or kLostFocus only (else E_FAIL after a report): the
  // deadline is now + fTimeout and the state kGoingToSleep.
  virtual HRESULT GoToSleep(float fTimeout);
  virtual HRESULT WakeUp(bool bIntoLostFocus);
  virtual HRESULT LoseFocus();
  virtual HRESULT GainFocus();
  virtual HRESULT ForceSleep();

  int32_t GetState() const { return m_State; }
  float GetSleepDeadline() const { return m_SleepDeadline; }
  bool GetWakeIntoLostFocus() const { return m_bWakeIntoLostFocus; }
  uint32_t GetObserverCount() const { return static_cast<uint32_t>(m_Observers.size()); }
  // The names of the observers that held up the last sleep check.
  const std::vector<std::string>& GetNotReadyNames() const { return m_NotReady; }

 private:
  void Lock();
  void Unlock();
  void EnterState(int32_t iState);
  void CheckSleep();
  void FinishWaking();

  static inline SleepService* c_pTheInstance = nullptr;

  std::vector<QebPtr<SleepServiceObserver>> m_Observers;
  int32_t m_State = kAwake;
  float m_SleepDeadline = 0.0f;
  bool m_bWakeIntoLostFocus = true;
  std::atomic<uint32_t> m_LockWord{0};
  std::vector<std::string> m_NotReady;
};
