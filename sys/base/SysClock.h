// The one monotonic clock of the program.
//
// Every timer (performance counter, frame timing, timeouts) reads this
// clock. Its frequency is fixed at one tick per microsecond, so converting
// ticks to microseconds or seconds never overflows 64-bit arithmetic in any
// realistic run time (tick * 10^6 overflows only after about 213 days).
// Game logic never reads it: logic runs on fixed 1/60 s steps.
#pragma once

#include <cstdint>

namespace sys {

constexpr int64_t kClockFrequency = 1000000;  // ticks per second

// Ticks since an arbitrary fixed origin; never goes backwards.
int64_t ClockTicks() noexcept;

// Time since the origin in seconds.
double ClockSeconds() noexcept;

// Wall-clock time in milliseconds since the Unix epoch (logs, file names).
int64_t WallClockMillis() noexcept;

// Sleeps the calling thread for at least the given milliseconds (0 yields).
void SleepMillis(uint32_t uMillis) noexcept;

}  // namespace sys
