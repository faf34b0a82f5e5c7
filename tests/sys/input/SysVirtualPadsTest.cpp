#include <gtest/gtest.h>

#include <string>

#include "sys/input/SysInputResult.h"
#include "sys/input/SysJoystick.h"
#include "sys/input/SysVirtualPads.h"
#include "tests/sys/input/InputTestSupport.h"

namespace {

class VirtualPadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { inputtest::UseDummySdlDrivers(); }
  void TearDown() override {
    pads.DetachAll();
    joysticks.Update();
  }
  sys::VirtualPads pads;
  sys::JoystickSystem& joysticks = sys::JoystickSystem::Instance();
};

// A virtual pad is found as an Xbox pad: it takes a slot, its buttons and
// axes read through the pad record (sticks up positive, triggers 0..255),
// and it leaves its slot when unplugged.
TEST_F(VirtualPadsTest, APadPluggedInReadsAsAnXboxPadAndLeavesWhenUnplugged) {
  std::string strWhy;
  ASSERT_TRUE(pads.Attach(3, strWhy)) << strWhy;
  joysticks.Update();
  ASSERT_TRUE(joysticks.IsPadConnected(0));
  uint16_t uVendor = 0, uProduct = 0;
  EXPECT_TRUE(joysticks.GetPadIds(0, &uVendor, &uProduct));
  EXPECT_EQ(uVendor, sys::VirtualPads::kVendor);
  EXPECT_EQ(uProduct, sys::VirtualPads::kProduct);
  sys::PadState rest{};
  ASSERT_EQ(joysticks.GetPadState(0, &rest), sys::kInputOk);
  EXPECT_EQ(rest.uButtons, 0);
  EXPECT_EQ(rest.uLeftTrigger, 0);
  EXPECT_EQ(rest.uRightTrigger, 0);

  EXPECT_TRUE(pads.SetButton(3, 0, true));   // a
  EXPECT_TRUE(pads.SetButton(3, 6, true));   // start
  EXPECT_TRUE(pads.SetButton(3, 13, true));  // dpleft
  EXPECT_TRUE(pads.SetAxis(3, 0, 0.8f));
  EXPECT_TRUE(pads.SetAxis(3, 1, 1.0f));  // pushed up
  EXPECT_TRUE(pads.SetAxis(3, 2, -1.0f));
  EXPECT_TRUE(pads.SetAxis(3, 5, 1.0f));
  joysticks.Update();
  sys::PadState s{};
  ASSERT_EQ(joysticks.GetPadState(0, &s), sys::kInputOk);
  EXPECT_EQ(s.uButtons, sys::pad::kA | sys::pad::kStart | sys::pad::kDpadLeft);
  EXPECT_EQ(s.iThumbLX, 26214);
  EXPECT_GT(s.iThumbLY, 32000);
  EXPECT_LT(s.iThumbRX, -32000);
  EXPECT_EQ(s.uRightTrigger, 255);
  EXPECT_EQ(s.uLeftTrigger, 0);

  EXPECT_TRUE(pads.SetButton(3, 0, false));
  joysticks.Update();
  ASSERT_EQ(joysticks.GetPadState(0, &s), sys::kInputOk);
  EXPECT_EQ(s.uButtons, sys::pad::kStart | sys::pad::kDpadLeft);

  EXPECT_TRUE(pads.Detach(3));
  EXPECT_FALSE(pads.Detach(3));
  joysticks.Update();
  EXPECT_FALSE(joysticks.IsPadConnected(0));
  EXPECT_EQ(joysticks.GetPadState(0, &s), sys::kInputUnplugged);
}

// Two pads take two slots; what is asked of a pad that is not there, of a
// second plug-in or of a control that does not exist is refused.
TEST_F(VirtualPadsTest, TwoPadsTakeTwoSlotsAndBadRequestsAreRefused) {
  std::string strWhy;
  ASSERT_TRUE(pads.Attach(0, strWhy)) << strWhy;
  ASSERT_TRUE(pads.Attach(1, strWhy)) << strWhy;
  EXPECT_FALSE(pads.Attach(1, strWhy));
  EXPECT_EQ(strWhy, "the pad is plugged in already");
  EXPECT_FALSE(pads.Attach(10, strWhy));
  EXPECT_EQ(strWhy, "there are pads 0 to 9 only");
  joysticks.Update();
  EXPECT_TRUE(joysticks.IsPadConnected(0));
  EXPECT_TRUE(joysticks.IsPadConnected(1));
  EXPECT_FALSE(pads.SetButton(2, 0, true));
  EXPECT_FALSE(pads.SetButton(0, 15, true));
  EXPECT_FALSE(pads.SetAxis(0, 6, 0.0f));
  EXPECT_FALSE(pads.SetAxis(12, 0, 0.0f));
}

// Positions become SDL's raw values: the ends of the range, the vertical
// axes turned over, the triggers from the bottom, and out-of-range values
// held at the ends.
TEST(VirtualPadsRawTest, PositionsBecomeRawAxisValues) {
  struct Row {
    uint32_t uAxis;
    float fValue;
    int16_t iRaw;
  };
  const Row kRows[] = {{0, 0.0f, 0},         {0, 1.0f, 32767},       {0, -1.0f, -32767}, {0, 0.5f, 16384},
                       {1, 1.0f, -32767},    {3, -0.25f, 8192},      {4, 0.0f, -32768},  {5, 1.0f, 32767},
                       {5, 0.5f, 0},         {0, 7.0f, 32767},       {4, -1.0f, -32768}, {2, -3.0f, -32767}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.uAxis << " " << row.fValue);
    EXPECT_EQ(sys::VirtualPads::RawAxisValue(row.uAxis, row.fValue), row.iRaw);
  }
}

}  // namespace
