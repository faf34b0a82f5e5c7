// Pumping the platform layer in the front-end tests until a condition
// holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "game/netplay/Platform.h"

namespace uicbtest {

// Pumps 1 ms apart (the platform's own thread answers meanwhile); false
// after 10 s.
inline bool PumpPlatformUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 10000; ++i) {
    if (condition()) return true;
    Platform::Pump(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace uicbtest
