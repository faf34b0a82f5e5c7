// The game's platform layer in tests: pumping it until a condition holds,
// waiting for its pump thread's next whole pass, and bringing it back to
// idle, all on logical progress with a wall-clock ceiling.
#pragma once

#include <chrono>
#include <cstdint>

#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"
#include "tests/support/PumpUntil.h"

namespace test_support {

// Pumps the layer (without the network game) until the condition holds.
template <class Condition>
bool PumpPlatformUntil(Condition&& condition, std::chrono::milliseconds ceiling = kPumpCeiling) {
  return PumpUntil(
      condition, [] { Platform::Pump(false); }, ceiling);
}

// The running matron's pump thread; null without one.
inline QebPlatform::SwitchMsWin* PlatformPumpThread() {
  const QebPlatform::Matron matron = Platform::GetMatron();
  QebPlatform::MatronImpl* pMatron = matron.IsValid() ? matron.GetImpl() : nullptr;
  return pMatron ? dynamic_cast<QebPlatform::SwitchMsWin*>(pMatron->GetSwitch()) : nullptr;
}

// Wakes the pump thread and waits until it has run a whole pass begun
// after the call, so that every page posted before it has been handled:
// a step of a test's own clock then never outruns the thread, however
// starved it is. True at once without a thread.
inline bool AwaitPlatformPass(std::chrono::milliseconds ceiling = kPumpCeiling) {
  QebPlatform::SwitchMsWin* pSwitch = PlatformPumpThread();
  if (pSwitch == nullptr) return true;
  const uint32_t uBefore = pSwitch->GetPassCount();
  pSwitch->Signal();
  // The pass under way when the count was read may have begun before. The
  // thread is woken again while it is waited for, so that the next pass
  // starts as soon as one ends rather than at the thread's own wait.
  return PumpUntil([pSwitch, uBefore] { return pSwitch->GetPassCount() - uBefore >= 2u; },
                   [pSwitch] { pSwitch->Signal(); }, ceiling);
}

// Shuts the layer down and pumps until it is idle (nothing when it is).
inline bool ShutDownPlatform(std::chrono::milliseconds ceiling = kPumpCeiling) {
  if (Platform::IsPumpIdle()) return true;
  Platform::Shutdown();
  return PumpPlatformUntil([] { return Platform::IsPumpIdle(); }, ceiling);
}

}  // namespace test_support
