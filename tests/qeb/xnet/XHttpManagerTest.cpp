#include "qeb/xnet/XHttpManager.h"

#include <gtest/gtest.h>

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
