// Normalisation, dead zones, hats and rumble of the concrete devices.
#include <gtest/gtest.h>

#include "qeb/xinput/XJoystickDeviceDx.h"
#include "qeb/xinput/XXInputDevice.h"

namespace {

// Checks the pure conversions that turn raw controller readings into floats and button bytes, and
// motor strengths into force magnitudes. The cases pass literal numbers to static functions, so no
// device has to be attached. Thresholds are probed just below and at the first value that counts.
TEST(XJoystickDeviceDx, AxisNormalisationOverTheFullRange) {
  EXPECT_EQ(XJoystickDeviceDx::NormaliseAxis(0, 0, 65535), -1.0f);
  EXPECT_EQ(XJoystickDeviceDx::NormaliseAxis(65535, 0, 65535), 1.0f);
  EXPECT_NEAR(XJoystickDeviceDx::NormaliseAxis(32767, 0, 65535), -0.0000153f, 0.0000001f);
  EXPECT_LT(XJoystickDeviceDx::NormaliseAxis(32767, 0, 65535), 0.0f);  // no dead zone here
  // An axis whose minimum equals its maximum reads as centred instead of dividing by a zero range.
  EXPECT_EQ(XJoystickDeviceDx::NormaliseAxis(5, 7, 7), 0.0f);
  EXPECT_EQ(XJoystickDeviceDx::NormaliseAxis(0, -100, 100), 0.0f);
}

TEST(XJoystickDeviceDx, HatDirections) {
  struct Case {
    uint32_t uData;
    uint8_t up, right, down, left;
  };
  // Angles are hundredths of a degree, clockwise from up. A diagonal sets two directions, and both
  // centred codes set none.
  const Case cases[] = {
      {0, 1, 0, 0, 0},      {4500, 1, 1, 0, 0},       {9000, 0, 1, 0, 0},  {13500, 0, 1, 1, 0},
      {18000, 0, 0, 1, 0},  {22500, 0, 0, 1, 1},      {27000, 0, 0, 0, 1}, {31500, 1, 0, 0, 1},
      {0xFFFF, 0, 0, 0, 0}, {0xFFFFFFFF, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Left uninitialised, so HatDirections has to write all four bytes, zeros included.
    uint8_t d[4];
    XJoystickDeviceDx::HatDirections(c.uData, d);
    EXPECT_EQ(d[0], c.up) << c.uData;
    EXPECT_EQ(d[1], c.right) << c.uData;
    EXPECT_EQ(d[2], c.down) << c.uData;
    EXPECT_EQ(d[3], c.left) << c.uData;
  }
  EXPECT_EQ(XJoystickDeviceDx::HatAngle(0xFFFF), -1.0f);
  EXPECT_EQ(XJoystickDeviceDx::HatAngle(4500), 0.7853982f);
  EXPECT_NEAR(XJoystickDeviceDx::HatAngle(18000), 3.1415927f, 1e-6f);
}

TEST(XJoystickDeviceDx, AxisMapByProduct) {
  // The two GUIDs differ only in their first field, so that field alone decides between the
  // remapped order and the identity map.
  const GUID sony = {0x05C4054C, 0, 0, {0, 0, 0x50, 0x49, 0x44, 0x56, 0x49, 0x44}};
  const GUID other = {0x028E045E, 0, 0, {0, 0, 0x50, 0x49, 0x44, 0x56, 0x49, 0x44}};
  const uint32_t kSony[8] = {0, 1, 3, 6, 7, 4, 2, 5};
  const uint32_t* pSony = XJoystickDeviceDx::AxisMapForProduct(sony);
  const uint32_t* pOther = XJoystickDeviceDx::AxisMapForProduct(other);
  for (uint32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(pSony[k], kSony[k]);
    EXPECT_EQ(pOther[k], k);
  }
}

TEST(XJoystickDeviceDx, RumbleMagnitude) {
  EXPECT_EQ(XJoystickDeviceDx::RumbleMagnitude(0, 0, 0.0f, 1.0f), 0);
  EXPECT_EQ(XJoystickDeviceDx::RumbleMagnitude(255, 0, 0.0f, 1.0f), 5000);
  EXPECT_EQ(XJoystickDeviceDx::RumbleMagnitude(0, 255, 0.0f, 1.0f), 10000);
  EXPECT_EQ(XJoystickDeviceDx::RumbleMagnitude(255, 255, 0.0f, 1.0f), 10000);  // limited
  // The last two arguments bound the output: 0.5 + 0.5 * 1/255 = 0.50196, times 10000 is 5019.6,
  // cut to 5019.
  EXPECT_EQ(XJoystickDeviceDx::RumbleMagnitude(0, 1, 0.5f, 1.0f), 5019);
}

TEST(XXInputDevice, StickDeadZones) {
  EXPECT_EQ(XXInputDevice::StickValue(7848, 7849), 0.0f);
  EXPECT_EQ(XXInputDevice::StickValue(-7848, 7849), 0.0f);
  // The first value past the dead zone is not rescaled to start at zero: 7849 / 32767 = 0.23954.
  EXPECT_NEAR(XXInputDevice::StickValue(7849, 7849), 0.2395398f, 0.000001f);
  EXPECT_EQ(XXInputDevice::StickValue(-32768, 7849), -1.0f);
  EXPECT_EQ(XXInputDevice::StickValue(32767, 7849), 1.0f);
  EXPECT_EQ(XXInputDevice::StickValue(8688, 8689), 0.0f);
}

TEST(XXInputDevice, TriggerThreshold) {
  EXPECT_EQ(XXInputDevice::TriggerValue(30), 0.0f);
  EXPECT_NEAR(XXInputDevice::TriggerValue(31), 0.1216f, 0.0001f);
  EXPECT_EQ(XXInputDevice::TriggerValue(255), 1.0f);
}

TEST(XXInputDevice, PadRecordToControls) {
  sys::PadState s{};
  s.uButtons = sys::pad::kX | sys::pad::kA | sys::pad::kBack | sys::pad::kDpadLeft;
  s.iThumbLY = -32768;  // stick pulled fully down
  s.iThumbRX = 10000;
  s.uRightTrigger = 200;
  // Neither array is cleared, so Convert must also write the idle controls. The four bits set
  // above show up as ones at 0, 1, 8 and 35.
  uint8_t b[XXInputDevice::kButtonCount];
  float a[XXInputDevice::kAxisCount];
  XXInputDevice::Convert(s, b, a);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(b[35], 1);
  EXPECT_EQ(b[32], 0);
  EXPECT_EQ(a[1], 1.0f);  // y negated
  EXPECT_NEAR(a[3], 10000.0f / 32767.0f, 1e-6f);
  EXPECT_EQ(a[2], 0.0f);
  EXPECT_EQ(a[5], 0.0f);
  EXPECT_NEAR(a[7], 200.0f / 255.0f, 1e-6f);
}

}  // namespace
