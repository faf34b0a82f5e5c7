/*
 * Runs the joystick system against SDL virtual devices: a test attaches or changes a device, calls
 * Update so that the system takes notice, and then compares what it reports. Xbox pads are read
 * through numbered slots as pad records, while other devices are listed and opened as handles that
 * deliver changes by data offset. The fixture tests share one system instance, so they depend on
 * devices being detached at the end of each test and on an Update before the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sys/input/SysInputResult.h"
#include "sys/input/SysJoystick.h"
#include "tests/sys/input/InputTestSupport.h"

namespace {

using inputtest::VirtualJoystick;

class JoystickTest : public ::testing::Test {
 protected:
  // The driver variables must be set before Start, because SDL reads them when it initialises.
  static void SetUpTestSuite() {
    inputtest::UseDummySdlDrivers();
    ASSERT_TRUE(sys::JoystickSystem::Instance().Start());
  }
  // Lets the system notice that the previous test's devices are gone, so that slot 0 is free
  // again.
  void SetUp() override { system.Update(); }

  // The result points into the list, so the caller has to keep that list alive; a temporary would
  // leave it dangling. Null means that no device has the name.
  const sys::JoystickDesc* Find(const std::vector<sys::JoystickDesc>& list, const char* pszName) {
    for (const auto& d : list)
      if (d.sName == pszName) return &d;
    return nullptr;
  }

  sys::JoystickSystem& system = sys::JoystickSystem::Instance();
};

TEST_F(JoystickTest, XboxPadTakesASlotAndReadsAsPadRecord) {
  // Declared before the pad so that it outlives it: the virtual device keeps a pointer to this
  // log.
  inputtest::RumbleLog rumble;
  std::unique_ptr<VirtualJoystick> pPad(inputtest::NewXboxPad(&rumble));
  ASSERT_TRUE(pPad->IsValid());
  system.Update();
  ASSERT_TRUE(system.IsPadConnected(0));
  EXPECT_FALSE(system.IsPadConnected(1));
  uint16_t uVendor = 0, uProduct = 0;
  EXPECT_TRUE(system.GetPadIds(0, &uVendor, &uProduct));
  EXPECT_EQ(uVendor, 0x045E);
  EXPECT_EQ(uProduct, 0x028E);

  // Taken before any input as the baseline for the packet number, which must differ after a
  // change.
  sys::PadState first{};
  ASSERT_EQ(system.GetPadState(0, &first), sys::kInputOk);

  pPad->SetButton(0, true);   // A
  pPad->SetButton(9, true);   // left shoulder
  pPad->SetButton(11, true);  // d-pad up
  pPad->SetAxis(0, 7849);
  // SDL's vertical axis grows downwards and the pad record's grows upwards, so the sign flips.
  // Negating -32768 would give 32768, one more than 16 bits hold, hence the expected 32767.
  pPad->SetAxis(1, -32768);  // stick pushed fully up
  pPad->SetAxis(4, 32767);   // left trigger fully in
  system.Update();
  sys::PadState s{};
  ASSERT_EQ(system.GetPadState(0, &s), sys::kInputOk);
  EXPECT_EQ(s.uButtons, sys::pad::kA | sys::pad::kLeftShoulder | sys::pad::kDpadUp);
  EXPECT_EQ(s.iThumbLX, 7849);
  EXPECT_EQ(s.iThumbLY, 32767);
  // The full axis range of a trigger maps to one byte: 32767 becomes 255, and the resting -32768
  // of the right trigger becomes 0.
  EXPECT_EQ(s.uLeftTrigger, 255);
  EXPECT_EQ(s.uRightTrigger, 0);
  EXPECT_NE(s.uPacket, first.uPacket);

  system.Update();  // nothing changed: same packet
  sys::PadState again{};
  ASSERT_EQ(system.GetPadState(0, &again), sys::kInputOk);
  EXPECT_EQ(again.uPacket, s.uPacket);

  EXPECT_EQ(system.SetPadRumble(0, 0x1234, 0xFF00), sys::kInputOk);
  EXPECT_EQ(rumble.iCalls, 1);
  EXPECT_EQ(rumble.uLow, 0x1234);
  EXPECT_EQ(rumble.uHigh, 0xFF00);

  pPad->Detach();
  system.Update();
  EXPECT_FALSE(system.IsPadConnected(0));
  EXPECT_EQ(system.GetPadState(0, &s), sys::kInputUnplugged);
  EXPECT_EQ(system.SetPadRumble(0, 1, 1), sys::kInputUnplugged);
  // Slot number 4 gets another answer than the emptied slot 0, so a caller can tell a bad number
  // from a missing pad.
  EXPECT_EQ(system.GetPadState(4, &s), sys::kInputFail);
}

TEST_F(JoystickTest, PadsFillFreeSlots) {
  std::unique_ptr<VirtualJoystick> pA(inputtest::NewXboxPad());
  std::unique_ptr<VirtualJoystick> pB(inputtest::NewXboxPad());
  system.Update();
  EXPECT_TRUE(system.IsPadConnected(0));
  EXPECT_TRUE(system.IsPadConnected(1));
  pA->Detach();
  system.Update();
  EXPECT_FALSE(system.IsPadConnected(0));
  // The second pad keeps its slot when the first one goes; pads do not move up.
  EXPECT_TRUE(system.IsPadConnected(1));
  std::unique_ptr<VirtualJoystick> pC(inputtest::NewXboxPad());
  system.Update();
  EXPECT_TRUE(system.IsPadConnected(0));  // the freed slot is taken again
}

TEST_F(JoystickTest, OtherControllersAreJoysticksWithProductGuid) {
  VirtualJoystick ds4(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x054C, 0x05C4, 6, 14, 1, "Test DS4");
  ASSERT_TRUE(ds4.IsValid());
  system.Update();
  const auto list = system.EnumerateJoysticks();
  const sys::JoystickDesc* pDesc = Find(list, "Test DS4");
  ASSERT_NE(pDesc, nullptr);
  EXPECT_EQ(pDesc->uVendor, 0x054C);
  EXPECT_EQ(pDesc->uProduct, 0x05C4);
  // The first group holds the product above the vendor: 0x05C4 and 0x054C give 05C4054C.
  EXPECT_EQ(sys::GuidToString(pDesc->product), "{05C4054C-0000-0000-0000-504944564944}");
  // Being a game controller is not enough for a pad slot; this one appears only in the joystick
  // list.
  for (uint32_t i = 0; i < sys::kPadSlots; ++i) EXPECT_FALSE(system.IsPadConnected(i));
}

TEST_F(JoystickTest, JoystickReportsChangesByDataOffset) {
  inputtest::RumbleLog rumble;
  VirtualJoystick stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x1234, 0x0001, 3, 4, 1, "Test stick", &rumble);
  ASSERT_TRUE(stick.IsValid());
  system.Update();
  const auto list = system.EnumerateJoysticks();
  const sys::JoystickDesc* pDesc = Find(list, "Test stick");
  ASSERT_NE(pDesc, nullptr);
  auto pHandle = sys::JoystickHandle::Open(pDesc->instance);
  ASSERT_TRUE(pHandle);
  EXPECT_EQ(pHandle->GetAxisCount(), 3u);
  EXPECT_EQ(pHandle->GetButtonCount(), 4u);
  EXPECT_EQ(pHandle->GetHatCount(), 1u);
  int32_t iMin = -1, iMax = -1;
  pHandle->GetAxisRange(2, &iMin, &iMax);
  EXPECT_EQ(iMin, 0);
  EXPECT_EQ(iMax, 65535);
  // The device has axes 0 to 2, so axis 3 does not exist and its range ends at 0.
  pHandle->GetAxisRange(3, &iMin, &iMax);
  EXPECT_EQ(iMax, 0);

  sys::JoystickState state{};
  ASSERT_EQ(pHandle->GetState(&state), sys::kInputOk);
  EXPECT_EQ(state.aHats[0], sys::kHatCentred);

  // SDL's signed axis values are shifted by 32768 into 0 to 65535, so -32768 arrives as 0. The hat
  // arrives as an angle in hundredths of a degree, 4500 for right and up.
  stick.SetAxis(0, -32768);
  stick.SetHat(0, SDL_HAT_RIGHTUP);
  stick.SetButton(3, true);
  system.Update();
  std::vector<sys::JoystickElement> elements;
  ASSERT_EQ(pHandle->Read(elements, 50), sys::kInputOk);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].uOffset, 0u);
  EXPECT_EQ(elements[0].uData, 0u);
  EXPECT_EQ(elements[1].uOffset, 32u);
  EXPECT_EQ(elements[1].uData, 4500u);
  // Axes lie 4 bytes apart from offset 0, hats start at 32, and buttons take one byte each from
  // 48, so button 3 is at 48 + 3 = 51. A pressed button reads 0x80.
  EXPECT_EQ(elements[2].uOffset, 51u);
  EXPECT_EQ(elements[2].uData, 0x80u);

  // At most uMax per read; the rest waits.
  stick.SetAxis(1, 100);
  stick.SetButton(0, true);
  system.Update();
  elements.clear();
  ASSERT_EQ(pHandle->Read(elements, 1), sys::kInputOk);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].uOffset, 4u);
  // 100 + 32768 = 32868, at offset 4 for axis 1. The button press stays queued for the next read.
  EXPECT_EQ(elements[0].uData, 32868u);
  elements.clear();
  ASSERT_EQ(pHandle->Read(elements, 50), sys::kInputOk);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].uOffset, 48u);

  EXPECT_EQ(pHandle->GetObjectName(0), "X Axis");
  EXPECT_EQ(pHandle->GetObjectName(32), "Hat 0");
  EXPECT_EQ(pHandle->GetObjectName(48 + 3), "Button 3");
  // Offsets without an object have an empty name: 48 + 4 would be a fifth button and 12 a fourth
  // axis.
  EXPECT_EQ(pHandle->GetObjectName(48 + 4), "");
  EXPECT_EQ(pHandle->GetObjectName(12), "");

  EXPECT_TRUE(pHandle->HasRumble());
  EXPECT_EQ(pHandle->Rumble(100, 200), sys::kInputOk);
  EXPECT_EQ(rumble.uLow, 100);
  EXPECT_EQ(rumble.uHigh, 200);
}

// The handle stays open while its device is away and has to work again after an Update, although
// SDL gives the returning device a new instance id.
TEST_F(JoystickTest, UnpluggedJoystickIsFoundAgainWhenPluggedBack) {
  auto pStick = std::make_unique<VirtualJoystick>(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x1234, 0x0002, 2, 2, 0,
                                                  "Replug stick");
  system.Update();
  const auto list = system.EnumerateJoysticks();
  const sys::JoystickDesc* pDesc = Find(list, "Replug stick");
  ASSERT_NE(pDesc, nullptr);
  auto pHandle = sys::JoystickHandle::Open(pDesc->instance);
  ASSERT_TRUE(pHandle);
  EXPECT_TRUE(pHandle->IsAttached());
  // No rumble log was passed, so the virtual device has no rumble function, and a request is
  // refused as unsupported.
  EXPECT_FALSE(pHandle->HasRumble());
  EXPECT_EQ(pHandle->Rumble(1, 1), sys::kInputUnsupported);

  pStick.reset();
  system.Update();
  EXPECT_FALSE(pHandle->IsAttached());
  std::vector<sys::JoystickElement> elements;
  EXPECT_EQ(pHandle->Read(elements, 50), sys::kInputUnplugged);

  // Same vendor, product and name as before, so that the system can recognise the device.
  pStick = std::make_unique<VirtualJoystick>(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x1234, 0x0002, 2, 2, 0,
                                             "Replug stick");
  system.Update();
  EXPECT_TRUE(pHandle->IsAttached());
  EXPECT_EQ(pHandle->Read(elements, 50), sys::kInputOk);
}

// Angles run clockwise from up in hundredths of a degree, so left and up is 31500. Up and down
// together point nowhere and count as centred.
TEST(SysJoystickHat, AnglesOfHatBits) {
  EXPECT_EQ(sys::HatAngleFromBits(SDL_HAT_CENTERED), sys::kHatCentred);
  EXPECT_EQ(sys::HatAngleFromBits(SDL_HAT_UP), 0u);
  EXPECT_EQ(sys::HatAngleFromBits(SDL_HAT_RIGHT), 9000u);
  EXPECT_EQ(sys::HatAngleFromBits(SDL_HAT_LEFTUP), 31500u);
  EXPECT_EQ(sys::HatAngleFromBits(SDL_HAT_UP | SDL_HAT_DOWN), sys::kHatCentred);
}

}  // namespace
