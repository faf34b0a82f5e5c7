/*
 * Drives the presence helper through its static calls and reads back the mode, its text, the
 * update count and the named values as strings. The fixture resets the helper around each test
 * because that state is shared between tests. An assert capture lets the first test pass bad input
 * and then look up the failed expression.
 */
#include <gtest/gtest.h>

#include "game/netplay/PresenceHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class PresenceHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { PresenceHelper::Reset(); }
  void TearDown() override { PresenceHelper::Reset(); }
};

TEST_F(PresenceHelperTest, NoPresenceTextIsSentBeforeAModeOrForAModeOutOfRange) {
  QebAssertCapture capture;
  // After a reset the mode is the limit itself, which fails the range check and so stands for no
  // mode set.
  EXPECT_EQ(PresenceHelper::GetPresenceMode(), PresenceHelper::kPresenceModeMax);
  PresenceHelper::UpdatePresence(QebPlatform::Gamer());
  EXPECT_TRUE(capture.HasExpression("Gamer.IsValid()"));
  EXPECT_EQ(PresenceHelper::GetUpdateCount(), 0u);
  // Out of range: reported, stored, and nothing is sent for it.
  PresenceHelper::SetPresenceMode(12);
  EXPECT_TRUE(capture.HasExpression("Mode < kPresenceModeMax"));
  EXPECT_EQ(PresenceHelper::GetPresenceMode(), 12u);
  EXPECT_EQ(PresenceHelper::GetPresenceModeText(12), nullptr);
  PresenceHelper::UpdatePresence(QebPlatform::Gamer());
  EXPECT_EQ(PresenceHelper::GetUpdateCount(), 0u);
  // A valid mode replaces the stored 12, so a bad one does not stick.
  PresenceHelper::SetPresenceMode(9);
  EXPECT_STREQ(PresenceHelper::GetPresenceModeText(PresenceHelper::GetPresenceMode()), "SinglePlayerBonus");
  EXPECT_STREQ(PresenceHelper::GetPresenceModeText(1), "FrontendMenu");
}

TEST_F(PresenceHelperTest, TheNamedValuesAreTheGameStatesTextAndTheLevelInDecimal) {
  EXPECT_EQ(PresenceHelper::GetSentValue("GameState"), "");
  PresenceHelper::SetGameState(0);
  EXPECT_EQ(PresenceHelper::GetSentValue("GameState"), "Winning");
  // Setting a state again overwrites the value under the same name: 0 gave "Winning", 2 now gives
  // "Drawing".
  PresenceHelper::SetGameState(2);
  EXPECT_EQ(PresenceHelper::GetSentValue("GameState"), "Drawing");
  PresenceHelper::SetLevelNumber(42);
  EXPECT_EQ(PresenceHelper::GetSentValue("SinglePlayerLevelNumber"), "42");
  // The level is signed, so the minus must survive the conversion to text.
  PresenceHelper::SetLevelNumber(-7);
  EXPECT_EQ(PresenceHelper::GetSentValue("SinglePlayerLevelNumber"), "-7");
}

}  // namespace
