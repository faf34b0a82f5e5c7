// The process-wide render gate: the renders in progress are counted, and
// the engine's shut-down closes the gate and waits until none is in
// progress, so that nothing a frame draws with is torn down under it. Once
// closed the gate stays closed for the engine's life: every later Enter
// fails. Starting the engine again (QebInitialise) opens it.
//
// Enter counts the render first and then looks at the flag, Close sets the
// flag first and then looks at the count (both sequentially consistent), so
// a render either sees the gate closed or is seen by the closer's wait.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class QebRenderGate {
 public:
  // E_FAIL when closed; else one more render is in progress and S_OK.
  static HRESULT Enter();
  // One render fewer (after a successful Enter only).
  static void Leave();
  // Closed, and no render in progress.
  static bool IsIdle();
  static bool IsClosed();
  static uint32_t GetRendersInProgress();
  // Closes the gate (for good, see above).
  static void Close();
  // Closes the gate and waits (sleeping in short steps) until no render is
  // in progress or the time is up: true when idle.
  static bool CloseAndWait(uint32_t uTimeoutMs);
  // Opens the gate again, when the engine starts.
  static void Open();
};

// The engine's use guard is this gate: work that must not run into the
// final shutdown (a frame, the audio update) enters it and leaves it.
inline HRESULT QebEnterUseGuard() { return QebRenderGate::Enter(); }
inline void QebLeaveUseGuard() { QebRenderGate::Leave(); }

// Enter on construction, Leave on destruction when it entered.
class QebRenderGateScope {
 public:
  QebRenderGateScope() : m_bEntered(SUCCEEDED(QebRenderGate::Enter())) {}
  ~QebRenderGateScope() {
    if (m_bEntered) QebRenderGate::Leave();
  }
  QebRenderGateScope(const QebRenderGateScope&) = delete;
  QebRenderGateScope& operator=(const QebRenderGateScope&) = delete;
  bool IsEntered() const { return m_bEntered; }

 private:
  bool m_bEntered;
};
