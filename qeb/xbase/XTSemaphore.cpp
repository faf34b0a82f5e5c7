#include "qeb/xbase/XTSemaphore.h"

#include <atomic>
#include <climits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// One 32-bit word holds the count (the low 20 bits: the maximum count fits)
// and the number of waiters asleep on it (the bits above), and the waiters
// sleep on that word itself (a futex on Linux). A release adds to the word
// and, only when the word it changed had sleepers, wakes as many as it gave
// counts: once each, with no lock to wake into. A lock around a condition
// variable, woken under the lock, woke each sleeper into the lock its
// releaser still held, to sleep and be woken a second time, and a release
// of n workers woke them all into one lock.
//
// Nothing of the semaphore is read or written after the word's change: a
// waiter that has taken its count may destroy the semaphore while its
// releaser is still in the wake, which passes only the word's address.
struct XTSemaphoreImpl {
  std::atomic<uint32_t> uWord{0};
};

namespace {

constexpr uint32_t kCountBits = 20;
constexpr uint32_t kCountMask = (1u << kCountBits) - 1u;
constexpr uint32_t kSleeper = 1u << kCountBits;
static_assert(XTSemaphore::kMaxCount <= kCountMask);
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// Sleeps while the word holds the value seen (back at once when it no
// longer does); may come back for no reason.
void SleepWhileUnchanged(std::atomic<uint32_t>& rWord, uint32_t uSeen) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&rWord), FUTEX_WAIT_PRIVATE, uSeen, nullptr, nullptr, 0);
#else
  rWord.wait(uSeen, std::memory_order_relaxed);
#endif
}

void WakeSleepers(std::atomic<uint32_t>& rWord, uint32_t uCount) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&rWord), FUTEX_WAKE_PRIVATE,
          static_cast<int>(uCount < INT_MAX ? uCount : INT_MAX), nullptr, nullptr, 0);
#else
  (void)uCount;
  rWord.notify_all();
#endif
}

}  // namespace

XTSemaphore::XTSemaphore() = default;

XTSemaphore::XTSemaphore(uint32_t uInitialCount) { Create(uInitialCount); }

XTSemaphore::~XTSemaphore() { Close(); }

bool XTSemaphore::Create(uint32_t uInitialCount) {
  if (uInitialCount > kMaxCount) return false;
  Close();
  m_pImpl = new XTSemaphoreImpl;
  m_pImpl->uWord.store(uInitialCount, std::memory_order_relaxed);
  return true;
}

bool XTSemaphore::Release() { return Release(1); }

bool XTSemaphore::Release(uint32_t uCount) {
  if (!m_pImpl) return false;
  std::atomic<uint32_t>& rWord = m_pImpl->uWord;
  uint32_t uNow = rWord.load(std::memory_order_relaxed);
  do {
    if (uCount > kMaxCount - (uNow & kCountMask)) return false;
  } while (!rWord.compare_exchange_weak(uNow, uNow + uCount, std::memory_order_release,
                                        std::memory_order_relaxed));
  if (uCount != 0 && (uNow & ~kCountMask) != 0) WakeSleepers(rWord, uCount);
  return true;
}

void XTSemaphore::Wait() {
  if (!m_pImpl) return;
  std::atomic<uint32_t>& rWord = m_pImpl->uWord;
  uint32_t uNow = rWord.load(std::memory_order_relaxed);
  bool bAsleep = false;  // counted among the sleepers
  for (;;) {
    if ((uNow & kCountMask) != 0) {
      const uint32_t uNext = uNow - 1u - (bAsleep ? kSleeper : 0u);
      if (rWord.compare_exchange_weak(uNow, uNext, std::memory_order_acquire, std::memory_order_relaxed))
        return;
      continue;
    }
    if (!bAsleep) {
      if (!rWord.compare_exchange_weak(uNow, uNow + kSleeper, std::memory_order_relaxed,
                                       std::memory_order_relaxed))
        continue;
      uNow += kSleeper;
      bAsleep = true;
    }
    SleepWhileUnchanged(rWord, uNow);
    uNow = rWord.load(std::memory_order_relaxed);
  }
}

bool XTSemaphore::TryWait() {
  if (!m_pImpl) return false;
  std::atomic<uint32_t>& rWord = m_pImpl->uWord;
  uint32_t uNow = rWord.load(std::memory_order_relaxed);
  while ((uNow & kCountMask) != 0)
    if (rWord.compare_exchange_weak(uNow, uNow - 1u, std::memory_order_acquire, std::memory_order_relaxed))
      return true;
  return false;
}

void XTSemaphore::Close() {
  delete m_pImpl;
  m_pImpl = nullptr;
}
