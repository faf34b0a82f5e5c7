// Pumping the platform layer in the front-end tests until a condition
// holds.
#pragma once

#include <functional>

#include "tests/support/PlatformPump.h"

namespace uicbtest {

// Pumps 1 ms apart (the platform's own thread answers meanwhile).
inline bool PumpPlatformUntil(const std::function<bool()>& condition) {
  return test_support::PumpPlatformUntil(condition);
}

}  // namespace uicbtest
