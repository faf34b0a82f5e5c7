// The workshop manager's wait for a publish result: each publishing state
// ends the wait with success or failure, keeps it, or (for a state that
// nothing waits in) reports and fails it; and without a store nothing is
// started.
#include <gtest/gtest.h>

#include <optional>

#include "editor/WE_UGCManager.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(WE_UGCManagerTest, EachPublishingStateEndsOrKeepsTheWaitingResult) {
  enum Outcome { kSucceeds, kFails, kWaits, kUnexpected };
  struct Case {
    int32_t iState;
    Outcome eOutcome;
  } const kCases[] = {
      {1, kWaits},     {2, kFails},  {3, kSucceeds},   {4, kUnexpected},  {5, kUnexpected},  {6, kWaits},
      {7, kWaits},     {8, kFails},  {9, kWaits},      {10, kSucceeds},   {11, kFails},      {12, kWaits},
      {13, kSucceeds}, {14, kFails}, {0, kUnexpected}, {15, kUnexpected}, {-3, kUnexpected},
  };
  for (const Case& c : kCases) {
    WE_UGCManager manager;
    int iCalls = 0;
    std::optional<bool> result;
    manager.AwaitResult([&](bool bSucceeded) {
      ++iCalls;
      result = bSucceeded;
    });
    manager.SetPublishState(c.iState);
    QebAssertCapture asserts;
    manager.Update();
    manager.Update();  // a second step calls nothing more
    EXPECT_EQ(iCalls, c.eOutcome == kWaits ? 0 : 1) << c.iState;
    EXPECT_EQ(manager.IsResultPending(), c.eOutcome == kWaits) << c.iState;
    if (c.eOutcome != kWaits) {
      EXPECT_EQ(result, std::optional<bool>(c.eOutcome == kSucceeds)) << c.iState;
    }
    EXPECT_EQ(asserts.HasExpression("Ended up in an unexpected state while waiting to publish!"),
              c.eOutcome == kUnexpected)
        << c.iState;
  }
}

TEST(WE_UGCManagerTest, AResultHandlerMayWaitForTheNextOperation) {
  WE_UGCManager manager;
  int iSecond = 0;
  manager.AwaitResult([&](bool) { manager.AwaitResult([&](bool) { ++iSecond; }); });
  manager.SetPublishState(3);
  manager.Update();
  EXPECT_TRUE(manager.IsResultPending());  // the handler's own wait stays
  EXPECT_EQ(iSecond, 0);
  manager.Update();
  EXPECT_EQ(iSecond, 1);
  EXPECT_FALSE(manager.IsResultPending());
}

TEST(WE_UGCManagerTest, WithoutAStoreNothingIsPublishedAndTheStateStaysIdle) {
  WE_UGCManager manager;
  manager.Initialise();
  EXPECT_FALSE(manager.IsReady());
  bool bCalled = false;
  EXPECT_FALSE(manager.PublishContent("Island.bkw", [&](bool) { bCalled = true; }));
  EXPECT_NE(manager.GetLastError().find("Island.bkw"), std::string::npos);
  EXPECT_FALSE(manager.UpdateContent(42, [&](bool) { bCalled = true; }));
  EXPECT_FALSE(manager.IsResultPending());
  manager.Update();
  EXPECT_FALSE(bCalled);
  EXPECT_EQ(manager.GetPublishState(), WE_UGCManager::kState_Idle);
  manager.Shutdown();
  EXPECT_FALSE(manager.IsReady());
}
