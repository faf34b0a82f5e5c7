// The remote configuration against the fake web service.
#include "game/netplay/RemoteConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/netplay/NetServer.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScopedBootScripts.h"

namespace {

// Fixture in which the fake service accepts every ticket and the configuration is started before
// anyone has logged in, so each test chooses the moment the gamer appears by calling SetGamer.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
    m_pServer = new NetServer;
    m_pConfig = new RemoteConfig;
    m_pConfig->Start();
  }
  // Updates at that logical time until the configuration leaves the fetch
  // (two seconds of frames at most).
  void UpdateAt(float fTime) {
    // The first update may make a fetch due; only then does the loop run the web client. Every
    // pass repeats the same fTime, so waiting for the answer in real time never moves the logical
    // clock that retries are measured by.
    m_pConfig->LogicalUpdate(fTime);
    for (int i = 0; i < 2000 && m_pConfig->GetState() == RemoteConfig::kState_FetchDue; ++i) {
      m_pClient->Update();
      m_pConfig->LogicalUpdate(fTime);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Counts requests sent, not successes: a fetch answered with 503 counts too.
  size_t Fetches() { return m_Service.Find("GET", m_ConfigPath).size(); }

  test_support::ScopedBootScripts m_Scripts;
  // Members are destroyed in reverse order, so the service outlives the client that was built on
  // it.
  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  QebPtr<NetServer> m_pServer;
  QebPtr<RemoteConfig> m_pConfig;
  const std::string m_ConfigPath = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath + "config";
};

}  // namespace

TEST_F(RemoteConfigTest, NothingBeforeTheLoginThenHeldOnce) {
  for (int i = 0; i < 5; ++i) {
    m_pClient->Update();
    m_pConfig->LogicalUpdate(static_cast<float>(i));
  }
  EXPECT_EQ(m_pConfig->GetState(), RemoteConfig::kState_WaitingForGamer);
  EXPECT_TRUE(m_Service.GetRequests().empty());

  m_Service.SetGameConfig(R"({"events": {"double_xp": 1}})");
  m_pServer->SetGamer(1001, 77);
  m_pClient->Settle();
  UpdateAt(10.0f);  // the gamer is seen
  UpdateAt(10.1f);
  EXPECT_EQ(m_pConfig->GetState(), RemoteConfig::kState_Loaded);
  ASSERT_NE(m_pConfig->GetConfig()->Find("events.double_xp"), nullptr);
  for (int i = 0; i < 5; ++i) UpdateAt(20.0f + static_cast<float>(i));
  EXPECT_EQ(Fetches(), 1u);
  m_pConfig->Stop();
  EXPECT_EQ(m_pConfig->GetConfig(), nullptr);
}

TEST_F(RemoteConfigTest, AnEmptyObjectIsAConfigurationAndAFailureRetries30SecondsLater) {
  m_Service.SetGameConfig("{}");
  m_pServer->SetGamer(1001, 77);
  m_pClient->Settle();
  // This pushed answer is used for the first fetch only; the second one gets the "{}" set above.
  m_Service.Push("GET", m_ConfigPath, 503, "{}");
  m_pConfig->LogicalUpdate(99.0f);  // the gamer is seen
  UpdateAt(100.0f);
  EXPECT_EQ(m_pConfig->GetState(), RemoteConfig::kState_WaitingToRetry);
  EXPECT_FLOAT_EQ(m_pConfig->GetRetryTime(), 130.0f);
  // The retry time itself is still too early: 100 + 30 = 130, and an update at exactly 130.0 sends
  // nothing.
  UpdateAt(130.0f);
  EXPECT_EQ(Fetches(), 1u);
  UpdateAt(130.1f);  // the first update after 130 s: fetch due
  UpdateAt(130.2f);
  EXPECT_EQ(Fetches(), 2u);
  EXPECT_EQ(m_pConfig->GetState(), RemoteConfig::kState_Loaded);
  // An empty object gives a configuration without children rather than a null one, which is why
  // the state is loaded and no further retry follows.
  EXPECT_EQ(m_pConfig->GetConfig()->GetChildCount(), 0u);
  UpdateAt(200.0f);
  EXPECT_EQ(Fetches(), 2u);
}
