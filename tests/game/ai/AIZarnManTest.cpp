// The AI's synthetic input: the "AI" device and source over the input
// system's channels, and the directions it presses.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/AINodeMan.h"
#include "game/ai/AIZarnMan.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(AIZarnManTest, TheAIDeviceHasOneActionPerChannelCodedByItsIndex) {
  QebAssertCapture asserts;
  for (const char* pszName : {"ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown", "ZarnFireWeapon", "ZarnJumpSecondary",
                              "ZarnJumpPrimary", "FuseNext", "Cancel", "TargetSelect", "ZarnEnterExitVehicle"})
    InputSystem::AddChannel(pszName);
  {
    AIZarnMan hands;
    hands.Initialize();
    InputSource* pSource = InputSystem::FindSource("AI");
    ASSERT_EQ(pSource, hands.GetSource());
    const InputDevice* pDevice = pSource->GetDevice();
    ASSERT_EQ(pDevice->GetActionCount(), InputSystem::GetChannelCount());
    for (uint32_t c = 0; c < pDevice->GetActionCount(); ++c) {
      EXPECT_EQ(pDevice->GetActionCode(c), c);
      EXPECT_STREQ(pDevice->GetActionName(c), InputSystem::GetChannelName(c));
    }
    EXPECT_EQ(hands.GetChannel(AIZarnMan::kInput_MoveOrAimUp), static_cast<uint32_t>(InputSystem::FindChannel("ZarnUp")));
    // Flying up and back presses left and up only.
    hands.SetInputValue(AIZarnMan::kInput_MoveRight, 1.0f);
    hands.PressDirection(AIZarnMan::kDirection_FlyUpBack);
    EXPECT_EQ(pSource->GetActionValue(static_cast<uint32_t>(InputSystem::FindChannel("ZarnLeft"))), 1.0f);
    EXPECT_EQ(pSource->GetActionValue(static_cast<uint32_t>(InputSystem::FindChannel("ZarnUp"))), 1.0f);
    EXPECT_EQ(hands.GetInputValue(AIZarnMan::kInput_MoveRight), 0.0f);
    EXPECT_EQ(hands.GetInputValue(AIZarnMan::kInput_MoveOrAimDown), 0.0f);
    hands.PressDirection(AIZarnMan::kDirection_FlyLand);
    EXPECT_EQ(hands.GetInputValue(AIZarnMan::kInput_MoveLeft), 0.0f);
    EXPECT_EQ(hands.GetInputValue(AIZarnMan::kInput_MoveOrAimDown), 1.0f);
    hands.ReleaseAllInputs();
    EXPECT_EQ(hands.GetInputValue(AIZarnMan::kInput_MoveOrAimDown), 0.0f);
    // An unknown input uses channel 0 after a report.
    EXPECT_EQ(hands.GetChannel(11), 0u);
    EXPECT_TRUE(asserts.HasExpression("false && \"Unrecognized action requested\""));
  }
  EXPECT_EQ(InputSystem::FindSource("AI"), nullptr);  // removed with its owner
}

// A mech slam's targets: nearest first on the slam's side, each strictly
// farther than the one before, at most four.
TEST(AIZarnManTest, SlamTargetsAreTheNearestOnTheSlamsSideEachFartherThanTheLast) {
  struct Case {
    const char* pszName;
    std::vector<float> xs;
    int32_t iDir;
    std::vector<int32_t> ids;  // the records' target ids until the first -1
  };
  const Case kCases[] = {
      {"right, nearest first", {700.0f, 520.0f, 300.0f, 610.0f}, 1, {1, 3, 0}},
      {"left, nearest first", {700.0f, 450.0f, 100.0f, 490.0f}, 0, {3, 1, 2}},
      {"all on the other side", {300.0f, 200.0f}, 1, {}},
      {"two at one distance fill one record", {560.0f, 440.0f, 560.0f}, 2, {0}},
      {"no side: within the slam's width only", {530.0f, 700.0f, 470.0f}, 2, {0}},
      {"at most four", {510.0f, 520.0f, 530.0f, 540.0f, 550.0f}, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    AINodeSlamTarget records[4];
    for (AINodeSlamTarget& r : records) r.Reset();
    AIZarnMan::FillSlamTargets(c.xs.data(), static_cast<uint32_t>(c.xs.size()), 500.0f, 100.0f, c.iDir, records);
    std::vector<int32_t> got;
    for (const AINodeSlamTarget& r : records) {
      if (r.m_TargetId == -1) break;
      got.push_back(r.m_TargetId);
      EXPECT_EQ(r.m_Side, c.iDir) << c.pszName;
    }
    EXPECT_EQ(got, c.ids) << c.pszName;
  }
}

}  // namespace
