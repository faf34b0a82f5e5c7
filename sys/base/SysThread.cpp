#include "sys/base/SysThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cfenv>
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
  std::fesetround(FE_TONEAREST);
  return IsFloatRoundToNearest();
}

bool IsFloatRoundToNearest() noexcept { return std::fegetround() == FE_TONEAREST; }

uint32_t HardwareThreadCount() noexcept {
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1u;
}

}  // namespace sys
