// The engine's high-resolution clock, counting from its first use.
//
// Based on the one monotonic clock of the program (sys/base/SysClock.h, one
// tick per microsecond). The first reading must be taken on one thread
// before other threads read the clock.
#pragma once

#include <cstdint>

// Reads the frequency and the start count; later readings count from now.
void QebTimerInitialise();
// The raw counter.
uint64_t QebGetTicks();
// Counter ticks per second.
uint64_t QebGetTickFrequency();
// Milliseconds since the first call (which starts the clock and returns 0).
uint64_t QebGetTimeMs();
// Seconds since the first call, in single precision (the first call returns 0).
float QebGetTimeSeconds();
// A tick count in microseconds (32 bits). A product that overflows reports
// "n >= nTime", a result beyond 32 bits "n <= 0xFFFFFFFF"; the low 32 bits
// are returned all the same.
uint32_t QebTicksToMicroseconds(uint64_t uTicks);
void QebSleep(uint32_t uMilliseconds);
