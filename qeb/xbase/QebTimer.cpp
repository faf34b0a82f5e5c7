/*
 * Turns the raw tick counter into elapsed time from a stored start. The first millisecond or
 * seconds reading stores the frequency and start and returns 0; later ones subtract that start.
 * The microsecond conversion works before that too.
 */
#include "qeb/xbase/QebTimer.h"

#include <atomic>

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysClock.h"

namespace {

// Atomic so that a reading on another thread is never a data race; the first
// reading still belongs on one thread before the others read the clock.
std::atomic<uint64_t> s_uFrequency{0};
std::atomic<uint64_t> s_uStart{0};
std::atomic<bool> s_bInitialised{false};

}  // namespace

void QebTimerInitialise() {
  s_uFrequency.store(static_cast<uint64_t>(sys::kClockFrequency), std::memory_order_relaxed);
  s_uStart.store(QebGetTicks(), std::memory_order_relaxed);
  // Stored last, with release order, so that a thread whose acquire load sees true also sees the
  // frequency and start stored above.
  s_bInitialised.store(true, std::memory_order_release);
}

uint64_t QebGetTicks() { return static_cast<uint64_t>(sys::ClockTicks()); }

uint64_t QebGetTickFrequency() { return static_cast<uint64_t>(sys::kClockFrequency); }

uint64_t QebGetTimeMs() {
  if (!s_bInitialised.load(std::memory_order_acquire)) {
    QebTimerInitialise();
    return 0;
  }
  // Multiplying first keeps the precision: at 1000000 ticks a second, 2500 ticks give 2500000 /
  // 1000000 = 2 ms.
  return (QebGetTicks() - s_uStart.load(std::memory_order_relaxed)) * 1000u /
         s_uFrequency.load(std::memory_order_relaxed);
}

float QebGetTimeSeconds() {
  if (!s_bInitialised.load(std::memory_order_acquire)) {
    QebTimerInitialise();
    return 0.0f;
  }
  return static_cast<float>(QebGetTicks() - s_uStart.load(std::memory_order_relaxed)) /
         static_cast<float>(s_uFrequency.load(std::memory_order_relaxed));
}

uint32_t QebTicksToMicroseconds(uint64_t nTime) {
  const uint64_t uStored = s_uFrequency.load(std::memory_order_relaxed);
  // Until a first reading the stored frequency is 0; the constant then keeps the division defined.
  const uint64_t uFrequency = uStored != 0 ? uStored : QebGetTickFrequency();
  uint64_t n = nTime * 1000000u;
  QEB_ASSERT(n >= nTime);
  n /= uFrequency;
  QEB_ASSERT(n <= 0xFFFFFFFF);
  return static_cast<uint32_t>(n);
}

void QebSleep(uint32_t uMilliseconds) { sys::SleepMillis(uMilliseconds); }
