#include <gtest/gtest.h>

#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

float s_fHostTime = 0.0f;
float HostTime() { return s_fHostTime; }

class WSSystemTest : public ::testing::Test {
 protected:
  void TearDown() override { WS_System::DestroyInstance(); }
};

TEST_F(WSSystemTest, InitialisesOnceAndKeepsTheLastRunMode) {
  EXPECT_EQ(WS_System::PeekInstance(), nullptr);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NE(pWorld, nullptr);
  EXPECT_EQ(WS_System::GetInstance(), pWorld);
  EXPECT_FALSE(pWorld->IsInitialised());
  EXPECT_FALSE(pWorld->Update(0.1f));  // nothing runs before the start
  EXPECT_EQ(pWorld->GetThemeName(), "NoName");

  struct Case {
    int32_t iMode;
    bool bReported;
  } const kCases[] = {{WS_System::WS_MODE_RUNTIME, false},
                      {WS_System::WS_MODE_BOTH, false},
                      {WS_System::WS_MODE_EDITOR, false},
                      {0, true},
                      {7, true}};
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    EXPECT_TRUE(pWorld->Initialise(c.iMode, "/data", false)) << c.iMode;
    EXPECT_EQ(pWorld->GetRunMode(), c.iMode);  // stored also when initialised already
    EXPECT_EQ(asserts.Count() != 0, c.bReported) << c.iMode;
  }
  EXPECT_TRUE(pWorld->IsInitialised());
  EXPECT_FALSE(pWorld->IsWorldReady());

  EXPECT_TRUE(pWorld->Update(0.5f));
  EXPECT_TRUE(pWorld->Update(0.25f));
  EXPECT_FLOAT_EQ(pWorld->GetTotalTime(), 0.75f);
  pWorld->ResetWorld();
  EXPECT_FLOAT_EQ(pWorld->GetTotalTime(), 0.0f);
  EXPECT_TRUE(pWorld->IsViewDirty());

  EXPECT_TRUE(pWorld->InitialiseCollision());
  EXPECT_TRUE(pWorld->IsCollisionInitialised());
  EXPECT_TRUE(pWorld->Shutdown());
  EXPECT_FALSE(pWorld->IsInitialised());
  EXPECT_EQ(pWorld->GetRunMode(), 0);
  EXPECT_TRUE(pWorld->Shutdown());  // twice is harmless
}

TEST_F(WSSystemTest, TheAbsoluteTimeComesFromTheHostsProvider) {
  WS_System* pWorld = WS_System::GetInstance();
  {
    QebAssertCapture asserts;
    EXPECT_FLOAT_EQ(pWorld->GetAbsoluteTime(), 0.0f);
    EXPECT_TRUE(asserts.HasExpression("NOT PRESENT"));
  }
  pWorld->SetAbsoluteTimeProvider(&HostTime);
  s_fHostTime = 12.5f;
  EXPECT_FLOAT_EQ(pWorld->GetAbsoluteTime(), 12.5f);
  s_fHostTime = 13.0f;
  EXPECT_FLOAT_EQ(pWorld->GetAbsoluteTime(), 13.0f);
  // A shutdown keeps the host's provider: the host set it once at start.
  pWorld->Shutdown();
  EXPECT_EQ(pWorld->GetAbsoluteTimeProvider(), &HostTime);
}

}  // namespace
