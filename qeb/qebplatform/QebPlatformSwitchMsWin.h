// The switch's operating-system part: the pump thread, its wake-up, its end
// and the choice of target.
//
// The pump thread runs a pass at once when woken (PostWork does) and at
// least every 10 ms. Stop asks it to end; IsStopped polls. There is no safe
// way to kill a thread: one still running 10 s after the stop (a store call
// that never returns) is logged and left behind, holding its own reference
// to the switch, and IsStopped answers true. Store calls are non-blocking,
// so this is a last resort.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "qeb/qebplatform/QebPlatformSwitchImpl.h"

namespace QebPlatform {

class SwitchMsWin : public SwitchImpl {
 public:
  static constexpr float kStopSeconds = 10.0f;
  static constexpr uint32_t kWaitMs = 10;

  // A switch whose pump thread runs; the caller gets the only reference
  // besides the thread's own.
  static ImplPtr<SwitchMsWin> Create(QebScript::Datum* pConfig, DataDictImpl* pDict);
  ~SwitchMsWin() override;

  // Sets the stop flag, wakes the thread and sets the deadline (engine clock
  // + 10 s); nothing when already stopping or without a thread.
  void Stop() override;
  void Stop(float fNow);
  // True once the thread ended, or after the deadline (the thread is then
  // left behind).
  bool IsStopped() override;
  bool IsStopped(float fNow);
  // Only "Steam" names a target (an empty name and "Dadur" are accepted and
  // make none); this build has no store target to create.
  void SelectTarget(const char* pszName, QebScript::Datum* pConfig) override;
  Result Signal() override;

  uint32_t GetPassCount() const { return m_uPasses.load(); }

 private:
  SwitchMsWin(QebScript::Datum* pConfig, DataDictImpl* pDict) : SwitchImpl(pConfig, pDict) {}
  void ThreadMain();

  std::thread m_Thread;
  std::mutex m_SignalLock;
  std::condition_variable m_SignalWake;
  bool m_bSignalled = false;  // under m_SignalLock; cleared by the wait that sees it
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bEnded{false};
  std::atomic<uint32_t> m_uPasses{0};
  float m_fStopDeadline = 0.0f;
  bool m_bLeftBehind = false;
};

}  // namespace QebPlatform
