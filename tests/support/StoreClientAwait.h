// Waiting for a store service's answer to a client's call in a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "sys/store/SysStoreClient.h"

namespace test_support {

// Polls the client until it has an event of the id for the call (5 s at
// most); false when none came.
inline bool AwaitStoreCall(sys::StoreClient& client, int32_t iId, uint64_t uCall, sys::StoreEvent& found) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<sys::StoreEvent> events;
  while (std::chrono::steady_clock::now() < deadline) {
    client.Poll(events);
    for (const sys::StoreEvent& event : events)
      if (event.iId == iId && event.uCall == uCall) {
        found = event;
        return true;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace test_support
