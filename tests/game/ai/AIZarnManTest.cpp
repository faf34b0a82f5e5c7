// The AI's synthetic input: the "AI" device and source over the input
// system's channels, and the directions it presses.
#include <gtest/gtest.h>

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

}  // namespace
