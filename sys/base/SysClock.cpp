/*
 * Reduces the standard steady and system clocks to plain 64-bit counts, and puts the calling
 * thread to sleep.
 */
#include "sys/base/SysClock.h"

#include <chrono>
#include <thread>

namespace sys {

int64_t ClockTicks() noexcept {
  using namespace std::chrono;
  // The unit must agree with kClockFrequency, by which ClockSeconds divides: 1500000 ticks read as
  // 1.5 seconds.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double ClockSeconds() noexcept { return static_cast<double>(ClockTicks()) / static_cast<double>(kClockFrequency); }

int64_t WallClockMillis() noexcept {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SleepMillis(uint32_t uMillis) noexcept {
  if (uMillis == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(uMillis));
}

}  // namespace sys
