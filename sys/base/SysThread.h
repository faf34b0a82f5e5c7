// Threads, locks and the floating-point environment.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace sys {

// Critical sections and mutexes of the original are recursive locks.
using RecursiveLock = std::recursive_mutex;

// The operating system allows 15 characters in a thread name; longer names
// are cut. Returns the name as it was set.
constexpr uint32_t kMaxThreadNameLength = 15;
std::string SetCurrentThreadName(const std::string& name);
std::string GetCurrentThreadName();

// A small number that tells threads apart in logs.
uint32_t CurrentThreadId() noexcept;

// Every thread that runs logic sets round-to-nearest. (The x87 precision
// modes of the original have no meaning with SSE arithmetic.) Returns true
// when the mode is in force afterwards.
bool SetFloatRoundToNearest() noexcept;
bool IsFloatRoundToNearest() noexcept;

// Number of hardware threads, at least 1.
uint32_t HardwareThreadCount() noexcept;

}  // namespace sys
