// Waiting in a test for work another thread or process does (the
// platform's pump thread, a store service): the caller's pump runs between
// looks at the condition, 1 ms apart, until the condition holds or a
// wall-clock ceiling passes. The ceiling is generous on purpose: a loaded
// machine only takes longer, and a count of turns is what load exhausts.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

inline constexpr std::chrono::seconds kPumpCeiling{120};

// True once the condition holds (looked at before each pump and once
// after the ceiling); the pump is any callable.
template <class Condition, class Pump>
bool PumpUntil(Condition&& condition, Pump&& pump, std::chrono::milliseconds ceiling = kPumpCeiling) {
  const auto deadline = std::chrono::steady_clock::now() + ceiling;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace test_support
