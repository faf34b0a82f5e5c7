/*
 * Runs the offline store through its free functions: first its start, user and peer packet calls,
 * then its callback queue. The functions share one store state and no handle is passed, so the
 * fixture shuts the store down and restores default settings after each test. Settings go in
 * before StoreInit, which reads whether a store runs at all. A raised callback waits in the queue
 * until RunStoreCallbacks hands its id to the recorder, which appends it to the list given at
 * registration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sys/store/SysStore.h"

namespace {

struct SysStoreTestCalls {
  std::vector<int32_t> ids;
};

// The context is the pointer given at registration, so two registrations of this one function
// still record into separate lists.
void SysStoreTestRecord(void* pContext, int32_t iId, const void* pData) {
  EXPECT_EQ(pData, nullptr);
  static_cast<SysStoreTestCalls*>(pContext)->ids.push_back(iId);
}

class SysStoreTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so a store left started does not reach the next
  // test.
  void TearDown() override {
    sys::StoreShutdown();
    sys::SetStoreSettings(sys::StoreSettings());
  }
};

TEST_F(SysStoreTest, TheOfflineStoreGivesItsUserAndIsNeverLoggedOn) {
  sys::StoreSettings settings;
  settings.uUserId = 0x1234;
  sys::SetStoreSettings(settings);
  EXPECT_EQ(sys::GetStoreUserId(), 0u);  // not started yet
  EXPECT_TRUE(sys::GetStorePersonaName().empty());
  ASSERT_TRUE(sys::StoreInit());
  EXPECT_TRUE(sys::StoreInit());  // a second start while started
  EXPECT_EQ(sys::GetStoreUserId(), 0x1234u);
  EXPECT_FALSE(sys::GetStorePersonaName().empty());
  EXPECT_FALSE(sys::IsStoreUserLoggedOn());
  EXPECT_FALSE(sys::RequestStoreUserStats());
  sys::SetStoreOverlayPosition(3);  // accepted, no overlay
  // Offline there are no peer packets either way.
  const uint8_t packet[4] = {1, 2, 3, 4};
  uint32_t uSize = 0, uRead = 0;
  uint64_t uFrom = 0;
  uint8_t buffer[4];
  EXPECT_FALSE(sys::SendStoreP2PPacket(0x0110000100000002ull, packet, sizeof packet, 0, 1));
  EXPECT_FALSE(sys::IsStoreP2PPacketAvailable(&uSize, 1));
  EXPECT_FALSE(sys::ReadStoreP2PPacket(buffer, sizeof buffer, &uRead, &uFrom, 1));
  EXPECT_FALSE(sys::AcceptStoreP2PSession(0x0110000100000002ull));
  // The refused send above is not counted as a dropped packet.
  EXPECT_EQ(sys::GetStoreP2PDroppedCount(), 0u);
  sys::StoreShutdown();
  EXPECT_FALSE(sys::IsStoreStarted());
  // A setting says no store runs: the start fails.
  settings.bRunning = false;
  sys::SetStoreSettings(settings);
  EXPECT_FALSE(sys::StoreInit());
  // The settings still hold user 0x1234, so the 0 comes from the failed start.
  EXPECT_EQ(sys::GetStoreUserId(), 0u);
}

TEST_F(SysStoreTest, CallbacksRunInOrderOnlyWhenDrainedAndOnlyForTheirRegistrations) {
  SysStoreTestCalls calls;
  SysStoreTestCalls other;
  const uint32_t uShutdown =
      sys::RegisterStoreCallback(sys::kStoreCallback_SteamShutdown, &calls, &SysStoreTestRecord);
  const uint32_t uOther = sys::RegisterStoreCallback(99, &other, &SysStoreTestRecord);
  EXPECT_NE(uShutdown, 0u);
  EXPECT_NE(uShutdown, uOther);
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);  // not started: dropped
  EXPECT_EQ(sys::GetQueuedStoreCallbackCount(), 0u);
  ASSERT_TRUE(sys::StoreInit());
  sys::RaiseStoreCallback(99);
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
  EXPECT_TRUE(calls.ids.empty());  // only a drain runs them
  sys::RunStoreCallbacks();
  // Each list holds exactly its own id, so neither registration was given the other's callback.
  EXPECT_EQ(calls.ids, std::vector<int32_t>{sys::kStoreCallback_SteamShutdown});
  EXPECT_EQ(other.ids, std::vector<int32_t>{99});
  // Unregistered: never called again; a shutdown drops what was queued.
  sys::UnregisterStoreCallback(uShutdown);
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
  sys::RaiseStoreCallback(99);
  sys::RunStoreCallbacks();
  // Stays at 1 from the first drain, while the list for 99 grows from 1 to 2.
  EXPECT_EQ(calls.ids.size(), 1u);
  EXPECT_EQ(other.ids.size(), 2u);
  sys::RaiseStoreCallback(99);
  sys::StoreShutdown();
  sys::RunStoreCallbacks();
  // uOther is not unregistered until the next line, so it is the shutdown that keeps this count at
  // 2.
  EXPECT_EQ(other.ids.size(), 2u);
  sys::UnregisterStoreCallback(uOther);
  sys::UnregisterStoreCallback(12345);  // unknown: nothing
}

}  // namespace
