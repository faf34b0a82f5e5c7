// The render gate between frames and the engine's shut-down: renders in
// progress on other threads hold the shut-down's wait until they leave, and
// no render enters once the gate is closed.
#include "qeb/xbase/QebRenderGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "qeb/xbase/QebInitialise.h"

namespace {

class QebRenderGateTest : public ::testing::Test {
 protected:
  void SetUp() override { QebRenderGate::Open(); }
  void TearDown() override { QebRenderGate::Open(); }
};

TEST_F(QebRenderGateTest, TheShutDownsWaitLastsUntilEveryRenderInProgressHasLeft) {
  // Two renders on other threads enter and hold until told to go.
  std::promise<void> go;
  std::shared_future<void> goSignal = go.get_future().share();
  std::atomic<int> entered{0};
  std::thread renders[2];
  for (std::thread& t : renders)
    t = std::thread([&] {
      const QebRenderGateScope scope;
      if (scope.IsEntered()) ++entered;
      goSignal.wait();
    });
  while (entered.load() < 2) std::this_thread::yield();
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 2u);

  // A short wait gives up while they draw, and leaves the gate closed.
  EXPECT_FALSE(QebRenderGate::CloseAndWait(20));
  EXPECT_TRUE(QebRenderGate::IsClosed());
  EXPECT_FALSE(QebRenderGate::IsIdle());
  // A long one ends only after both have left.
  std::atomic<bool> bLeft{false};
  std::future<bool> waited = std::async(std::launch::async, [&] {
    const bool bIdle = QebRenderGate::CloseAndWait(60000);
    return bIdle && bLeft.load();
  });
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  bLeft = true;
  go.set_value();
  for (std::thread& t : renders) t.join();
  EXPECT_TRUE(waited.get());
  EXPECT_TRUE(QebRenderGate::IsIdle());
}

TEST_F(QebRenderGateTest, AClosedGateRefusesRendersUntilItIsOpenedAgain) {
  EXPECT_FALSE(QebRenderGate::IsIdle());  // open: not idle even with no render
  ASSERT_EQ(QebRenderGate::Enter(), S_OK);
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 1u);
  QebRenderGate::Leave();
  QebRenderGate::Leave();  // unmatched: the count stays at zero
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 0u);

  QebRenderGate::Close();
  EXPECT_EQ(QebRenderGate::Enter(), E_FAIL);
  {
    const QebRenderGateScope scope;
    EXPECT_FALSE(scope.IsEntered());
  }
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 0u);
  EXPECT_TRUE(QebRenderGate::CloseAndWait(0));
  QebRenderGate::Open();
  const QebRenderGateScope scope;
  EXPECT_TRUE(scope.IsEntered());
}

// The engine's own life: shutting it down closes the gate, starting it
// again opens it.
TEST_F(QebRenderGateTest, TheEnginesShutDownClosesTheGateAndItsStartOpensIt) {
  const bool bWasUp = QebIsInitialised();
  if (!bWasUp) {
    ASSERT_GE(QebInitialise(), 0);
  }
  EXPECT_FALSE(QebRenderGate::IsClosed());
  EXPECT_EQ(QebShutdown(), S_OK);
  EXPECT_TRUE(QebRenderGate::IsIdle());
  EXPECT_EQ(QebRenderGate::Enter(), E_FAIL);
  ASSERT_GE(QebInitialise(), 0);
  EXPECT_FALSE(QebRenderGate::IsClosed());
  if (!bWasUp) QebShutdown();
}

}  // namespace
