#include "sys/base/SysThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cfenv>
#include <cstdint>
#include <thread>

namespace sys {

std::string SetCurrentThreadName(const std::string& name) {
  std::string cut = name.substr(0, kMaxThreadNameLength);
  pthread_setname_np(pthread_self(), cut.c_str());
  return cut;
}

std::string GetCurrentThreadName() {
  char buf[kMaxThreadNameLength + 1] = {};
  if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return std::string();
  return buf;
}

uint32_t CurrentThreadId() noexcept { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

bool SetFloatRoundToNearest() noexcept {
#if defined(__x86_64__)
  // Every logic job sets the mode as it starts, and it is nearly always in
  // force already: both control words are read (cheap) and written only
  // when either rounds otherwise (a write of the SSE one stalls the pipe).
  uint16_t uX87 = 0;
  __asm__ volatile("fnstcw %0" : "=m"(uX87));
  const uint32_t uSse = static_cast<uint32_t>(_mm_getcsr());
  if ((uX87 & 0x0C00u) == 0 && (uSse & 0x6000u) == 0) return true;
#endif
  std::fesetround(FE_TONEAREST);
  return IsFloatRoundToNearest();
}

bool IsFloatRoundToNearest() noexcept { return std::fegetround() == FE_TONEAREST; }

uint32_t HardwareThreadCount() noexcept {
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1u;
}

}  // namespace sys
