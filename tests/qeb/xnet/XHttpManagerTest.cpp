#include "qeb/xnet/XHttpManager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XAnalyticsManager.h"

TEST(XHttpManagerTest, FollowsItsClockAndCannotSend) {
  QebPtr<XHttpManager> pHttp = new XHttpManager;
  EXPECT_EQ(pHttp->Initialise(nullptr), 0);
  EXPECT_FALSE(pHttp->HadSettings());
  pHttp->Update(16);
  pHttp->Update(17);
  EXPECT_EQ(pHttp->GetTimeMs(), 33u);
  EXPECT_FALSE(pHttp->CanSend());
  pHttp->Shutdown();
  EXPECT_FALSE(pHttp->IsInitialised());
}

TEST(XAnalyticsManagerTest, CountsEventsItCannotSend) {
  QebPtr<XAnalyticsManager> pAnalytics = new XAnalyticsManager;
  EXPECT_EQ(pAnalytics->PostEvent("start"), E_FAIL);  // not initialised
  pAnalytics->Initialise(nullptr);
  EXPECT_EQ(pAnalytics->PostEvent("start"), S_FALSE);  // queued, not sent
  EXPECT_EQ(pAnalytics->GetEventCount(), 1u);
  pAnalytics->Update(0.5f);
  EXPECT_EQ(pAnalytics->GetTime(), 0.5f);
}

namespace {

QebPtr<QebScript::Datum> ParseConfig(const char* pszText) {
  return QebScript::Datum::Parse("HttpConfig.txt", pszText, pszText + std::strlen(pszText));
}

class XHttpManagerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    XHttpManager::ClearCredentials();
  }
  void TearDown() override {
    XHttpManager::ClearCredentials();
    QebScript::Datum::ShutdownSystem();
  }
};

}  // namespace

TEST_F(XHttpManagerConfigTest, ServersAreReadFromTheTreeWithTheWindowsAlternativesApplied) {
  QebPtr<QebScript::Datum> pConfig = ParseConfig(
      "HttpConfig = {\n"
      "  ClientId = \"zarns\"; ClientSecret = \"s3cret\";\n"
      "  Servers = { Game = \"https://game.example.invalid/\"; }\n"
      "  __switch_Mswin__ = { UseSecureConnection = true; }\n"
      "  __switch_Xb360__ = { UseSecureConnection = false; }\n"
      "  switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
      "}\n");
  ASSERT_TRUE(pConfig);
  QebPtr<XHttpManager> pHttp = new XHttpManager;
  ASSERT_EQ(pHttp->Initialise(pConfig.Get()), 0);
  EXPECT_TRUE(pHttp->HadSettings());

  // The switch block is gone; only the Windows value is left.
  EXPECT_EQ(pConfig->FindChild("switch_vector"), nullptr);
  EXPECT_EQ(pConfig->FindChild("__switch_Mswin__"), nullptr);
  EXPECT_EQ(pConfig->FindChild("__switch_Xb360__"), nullptr);
  bool bSecure = false;
  EXPECT_GE(QebScript::ToBool(pConfig.Get(), "UseSecureConnection", bSecure), 0);
  EXPECT_TRUE(bSecure);

  XString strUrl = "unchanged";
  EXPECT_EQ(pHttp->GetServerUrl("Game", strUrl), 0);
  EXPECT_STREQ(strUrl.c_str(), "https://game.example.invalid/");
  EXPECT_EQ(pHttp->GetServerUrl("Directory", strUrl), E_FAIL);  // not in "Servers"
  EXPECT_STREQ(strUrl.c_str(), "https://game.example.invalid/");

  EXPECT_STREQ(XHttpManager::GetClientId().c_str(), "zarns");
  EXPECT_STREQ(XHttpManager::GetClientSecret().c_str(), "s3cret");

  // Without a store core nothing can name the user agent or take requests.
  EXPECT_EQ(pHttp->SetUserAgent("ZarnsPQX", "1058"), E_FAIL);
  EXPECT_FALSE(pHttp->IsReady());

  // Shutdown drops the configuration: no server is known any more.
  pHttp->Shutdown();
  QebAssertCapture asserts;
  EXPECT_EQ(pHttp->GetServerUrl("Game", strUrl), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("m_Config.Get() != NULL"));
}

TEST_F(XHttpManagerConfigTest, CredentialsAreTakenOnlyAsAPair) {
  struct Case {
    const char* pszText;
    const char* pszExpectedId;
  } const kCases[] = {
      {"HttpConfig = { ClientId = \"zarns\"; ClientSecret = \"\"; }", ""},
      {"HttpConfig = { ClientId = \"zarns\"; }", ""},
      {"HttpConfig = { ClientSecret = \"x\"; }", ""},
      {"HttpConfig = { ClientId = \"zarns\"; ClientSecret = \"x\"; }", "zarns"},
  };
  for (const Case& c : kCases) {
    XHttpManager::ClearCredentials();
    QebPtr<QebScript::Datum> pConfig = ParseConfig(c.pszText);
    ASSERT_TRUE(pConfig) << c.pszText;
    QebPtr<XHttpManager> pHttp = new XHttpManager;
    pHttp->Initialise(pConfig.Get());
    EXPECT_STREQ(XHttpManager::GetClientId().c_str(), c.pszExpectedId) << c.pszText;
  }
}
