// The device manager and the concrete devices, driven through Qt events and
// SDL virtual joysticks.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xinput/QebInputDevice.h"
#include "qeb/xinput/QebInputDeviceManager.h"
#include "qeb/xinput/QebInputDeviceManagerDx.h"
#include "qeb/xinput/XJoystickDeviceDx.h"
#include "qeb/xinput/XMouseDeviceDx.h"
#include "qeb/xinput/XXInputDevice.h"
#include "sys/input/SysJoystick.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/sys/input/InputTestSupport.h"

// fontconfig, loaded by Qt's widgets, keeps a cache for the life of the
// process; none of our frames are involved.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using inputtest::VirtualJoystick;

// The callbacks are plain functions without a context argument, so what they receive is gathered
// in globals. The fixture clears both lists before each test; a test outside the fixture that
// reads them has to do so itself.
std::vector<DeviceEvent> g_Events;
std::vector<ControlBinding> g_Bindings;

void RecordEvent(IQebInputDevice*, const DeviceEvent* pEvent) { g_Events.push_back(*pEvent); }
// Stores a copy, which keeps the value and user data as they were at the moment of the call.
void RecordBinding(IQebInputDevice*, ControlBinding* pBinding) { g_Bindings.push_back(*pBinding); }
// Is never registered; it serves to show that removing an unknown callback fails.
void OtherEvent(IQebInputDevice*, const DeviceEvent*) {}

ControlBinding Binding(uint32_t uKind, uint32_t uControlKind, uint32_t uDevice, uint32_t uControl) {
  // Zeroes the fields not set below, the value among them. The 0xAB in the user data is a marker
  // that a test can look for when the binding comes back.
  ControlBinding b{};
  b.uDeviceKind = uKind;
  b.uControlKind = uControlKind;
  b.uDeviceNumber = uDevice;
  b.uControlNumber = uControl;
  b.aUserData[0] = 0xAB;
  return b;
}

// Keeps the order of arrival and returns copies, so the result stays usable after g_Events is
// cleared.
std::vector<DeviceEvent> EventsOfType(uint32_t uType) {
  std::vector<DeviceEvent> out;
  for (const DeviceEvent& e : g_Events)
    if (e.uType == uType) out.push_back(e);
  return out;
}

class ManagerTest : public ::testing::Test {
 protected:
  // The SDL drivers are chosen before the joystick system starts, and the Qt application exists
  // before SetUp makes a widget, as Qt requires.
  static void SetUpTestSuite() {
    inputtest::UseDummySdlDrivers();
    inputtest::QtApp();
    ASSERT_TRUE(sys::JoystickSystem::Instance().Start());
  }

  void SetUp() override {
    g_Events.clear();
    g_Bindings.clear();
    pView = std::make_unique<QWidget>();
    // The keyboard source is shared by the whole process, so each test attaches its own widget and
    // TearDown detaches it again. Key and focus events sent to this widget are what the keyboard
    // device reads.
    sys::KeyboardSource::System().Attach(pView.get());
    // The previous mouse position is static and outlives a manager. Without the reset, the
    // difference reported for an absolute move would depend on the tests that ran before.
    XMouseDeviceDx::ResetPreviousPosition();
  }

  void TearDown() override {
    // The manager goes first, while the keyboard source is still attached, and the source is
    // detached before its widget is destroyed, so it is never left with a dead widget.
    pManager = nullptr;
    sys::KeyboardSource::System().Detach();
    pView.reset();
  }

  // Is called by each test rather than by SetUp, because it matters whether a virtual pad is
  // plugged in before the manager exists or after.
  void MakeManager() {
    pManager = static_cast<QebInputDeviceManagerDx*>(
        static_cast<IQebInputDeviceManager*>(QebCreateTracked<QebInputDeviceManagerDx>()));
  }

  std::unique_ptr<QWidget> pView;
  QebPtr<QebInputDeviceManagerDx> pManager;
};

TEST_F(ManagerTest, DeviceNumberingWithoutJoysticks) {
  MakeManager();
  ASSERT_EQ(pManager->GetJoystickCount(), 0u);
  // Keyboard, mouse and four pad slots: the slots are in the list even with no pad plugged in.
  ASSERT_EQ(pManager->GetDeviceCount(), 6u);
  EXPECT_EQ(pManager->GetDevice(0)->GetDeviceKind(), kInputDeviceKeyboard);
  EXPECT_EQ(pManager->GetDevice(1)->GetDeviceKind(), kInputDeviceMouse);
  for (uint32_t p = 0; p < 4; ++p) {
    IQebInputDevice* pPad = pManager->GetDevice(2 + p);
    EXPECT_TRUE(pPad->IsXInput());
    EXPECT_EQ(static_cast<XXInputDevice*>(pPad)->GetDeviceIndex(), 2 + p);
    // The search turns a controller number into a list position: with no joysticks, pad 3 is at 2
    // + 3 = 5.
    EXPECT_EQ(pManager->FindDevice(kInputDeviceGameController, p), static_cast<int32_t>(2 + p));
  }
  EXPECT_EQ(pManager->FindDevice(kInputDeviceGameController, 4), -1);
  EXPECT_EQ(pManager->FindDevice(kInputDeviceKeyboard, 0), 0);
  EXPECT_EQ(pManager->FindDevice(kInputDeviceMouse, 0), 1);
  // For the generic kind the number is the list position itself, so 5 is the last of the six
  // devices and 6 is past the end.
  EXPECT_EQ(pManager->FindDevice(kInputDeviceGeneric, 5), 5);
  EXPECT_EQ(pManager->FindDevice(kInputDeviceGeneric, 6), -1);
  EXPECT_EQ(pManager->FindDevice(3, 0), -1);
  {
    QebAssertCapture capture;
    // There is one keyboard, so number 1 raises the assertion, but the search still answers with
    // position 0.
    EXPECT_EQ(pManager->FindDevice(kInputDeviceKeyboard, 1), 0);
    EXPECT_TRUE(capture.HasExpression("uControllerIndex == 0"));
  }

  // Keyboard and mouse are connected; the pads are off.
  EXPECT_NE(pManager->GetConnectedDevice(0), nullptr);
  EXPECT_NE(pManager->GetConnectedDevice(1), nullptr);
  for (uint32_t i = 2; i < 6; ++i) EXPECT_EQ(pManager->GetConnectedDevice(i), nullptr);
  {
    QebAssertCapture capture;
    // A position past the end asserts and gives null, the same result as a device that is present
    // in the list but not connected.
    EXPECT_EQ(pManager->GetConnectedDevice(6), nullptr);
    EXPECT_TRUE(capture.HasExpression("uDeviceIndex<m_connectedDeviceList.size()"));
  }
}

TEST_F(ManagerTest, DeviceCallbackRoutingByKind) {
  MakeManager();
  // Kinds 3 and 4 are refused both when adding and when removing, so a caller has to check the
  // result to know that it is registered.
  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, 3), E_FAIL);
  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, 4), E_FAIL);
  EXPECT_EQ(pManager->RemoveDeviceCallback(&RecordEvent, 3), E_FAIL);

  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, kInputDeviceKeyboard), 0);
  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, kInputDeviceGameController), 0);
  auto* pKeyboard = static_cast<QebInputDevice*>(pManager->GetDevice(0));
  auto* pMouse = static_cast<QebInputDevice*>(pManager->GetDevice(1));
  EXPECT_EQ(pKeyboard->GetDeviceCallbackCount(), 1u);
  EXPECT_EQ(pMouse->GetDeviceCallbackCount(), 0u);
  for (uint32_t i = 2; i < 6; ++i)  // registered with pads that are not attached, too
    EXPECT_EQ(static_cast<QebInputDevice*>(pManager->GetDevice(i))->GetDeviceCallbackCount(), 1u);

  // The generic kind reaches every device in the list, so the mouse gets its first callback and
  // the keyboard a second entry for the same function.
  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, kInputDeviceGeneric), 0);
  EXPECT_EQ(pMouse->GetDeviceCallbackCount(), 1u);
  EXPECT_EQ(pKeyboard->GetDeviceCallbackCount(), 2u);  // duplicates allowed

  // Removing fails when no entry matches. The mouse holds one entry for RecordEvent, so the first
  // removal below succeeds and the next finds nothing.
  EXPECT_EQ(pManager->RemoveDeviceCallback(&OtherEvent, kInputDeviceMouse), E_FAIL);
  EXPECT_EQ(pManager->RemoveDeviceCallback(&RecordEvent, kInputDeviceMouse), 0);
  EXPECT_EQ(pManager->RemoveDeviceCallback(&RecordEvent, kInputDeviceMouse), E_FAIL);
}

TEST_F(ManagerTest, ControlCallbacksAreRoutedAndCheckedByKind) {
  MakeManager();
  // Keyboard: kind 0 or 5; another kind is refused by the device.
  EXPECT_EQ(pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceKeyboard, 0, 0, 0x3E)), 0);
  EXPECT_EQ(
      pManager->GetDevice(0)->AddControlCallback(&RecordBinding, Binding(kInputDeviceGeneric, 0, 0, 0x10)),
      0);
  EXPECT_EQ(pManager->GetDevice(0)->AddControlCallback(&RecordBinding, Binding(kInputDeviceMouse, 0, 0, 1)),
            E_FAIL);
  EXPECT_EQ(
      pManager->GetDevice(1)->AddControlCallback(&RecordBinding, Binding(kInputDeviceKeyboard, 0, 0, 1)),
      E_FAIL);
  // A controller number past the list is not found.
  EXPECT_EQ(pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceGameController, 0, 9, 0)),
            E_FAIL);
  // The pad binding's device number becomes the list position.
  EXPECT_EQ(pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceGameController, 0, 1, 1)), 0);
  // The removal names pad 1 as the caller knows it, although that pad sits at list position 3, so
  // the same translation is applied here as when adding. The second attempt fails because the
  // entry is gone.
  EXPECT_EQ(pManager->RemoveControlCallback(&RecordBinding, Binding(kInputDeviceGameController, 0, 1, 1)), 0);
  EXPECT_EQ(pManager->RemoveControlCallback(&RecordBinding, Binding(kInputDeviceGameController, 0, 1, 1)),
            E_FAIL);
  // Stored as kind 0: removing with kind 5 finds it.
  EXPECT_EQ(
      pManager->GetDevice(0)->RemoveControlCallback(&RecordBinding, Binding(kInputDeviceGeneric, 0, 0, 0x3E)),
      0);
}

TEST_F(ManagerTest, KeyboardEventsInKeyNumbering) {
  MakeManager();
  pManager->AddDeviceCallback(&RecordEvent, kInputDeviceKeyboard);
  // This registration is for key 0x3E alone, so the Alt press below reaches the device callback
  // but not RecordBinding: three events, one binding.
  pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceKeyboard, kInputControlButton, 0, 0x3E));

  // One call makes two key changes, the modifier before the key: 0x38, then 0x3E.
  QTest::keyPress(pView.get(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(pManager->Update(), 0);
  ASSERT_EQ(g_Events.size(), 3u);
  EXPECT_EQ(g_Events[0].uType, kInputEventStatus);  // not read before: now ready
  EXPECT_EQ(g_Events[0].uCode, kInputStatusReady);
  EXPECT_EQ(g_Events[1].uCode, 0x38u);
  EXPECT_EQ(g_Events[1].value.bValue, 1);
  EXPECT_EQ(g_Events[2].uCode, 0x3Eu);
  EXPECT_EQ(g_Events[2].uDeviceKind, kInputDeviceKeyboard);
  EXPECT_EQ(g_Events[2].uDeviceIndex, 0u);
  ASSERT_EQ(g_Bindings.size(), 1u);
  EXPECT_EQ(g_Bindings[0].value.bValue, 1);
  EXPECT_EQ(g_Bindings[0].aUserData[0], 0xAB);

  IXDeviceState* pState = nullptr;
  ASSERT_EQ(pManager->GetDeviceState(kInputDeviceKeyboard, 0, &pState), 0);
  unsigned uCount = 0;
  // The pointer leads into the live key state, not into a snapshot, which is why the clearing of
  // Alt below shows through it without another call.
  const uint8_t* pKeys = pState->GetKeys(&uCount);
  ASSERT_EQ(uCount, 256u);
  EXPECT_NE(pKeys[0x38], 0);
  pManager->ClearAltKeys();
  EXPECT_EQ(pKeys[0x38], 0);
  // Only the Alt key is cleared; F4 was pressed together with it and stays down.
  EXPECT_NE(pKeys[0x3E], 0);

  XString name;
  ASSERT_EQ(pManager->GetControlName(kInputDeviceKeyboard, 0, kInputControlButton, 0x3E, &name), 0);
  EXPECT_STREQ(name.c_str(), "F4");
  ASSERT_EQ(pManager->GetDeviceName(kInputDeviceKeyboard, 0, &name), 0);
  EXPECT_STREQ(name.c_str(), "Keyboard");
}

TEST_F(ManagerTest, LostKeyboardIsReportedAndRecovered) {
  MakeManager();
  pManager->AddDeviceCallback(&RecordEvent, kInputDeviceKeyboard);
  // The first read reports the keyboard as ready. That event is dropped here so that the counts
  // below start from a keyboard already in use.
  pManager->Update();
  g_Events.clear();

  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(pView.get(), &deactivate);
  IQebInputDevice* pKeyboard = pManager->GetDevice(0);
  EXPECT_LT(pKeyboard->Poll(nullptr), 0);
  // Each poll fails while the window is inactive, but the status goes out only when it changes, so
  // two failures give one event.
  EXPECT_LT(pKeyboard->Poll(nullptr), 0);
  auto status = EventsOfType(kInputEventStatus);
  ASSERT_EQ(status.size(), 1u);  // reported once
  EXPECT_EQ(status[0].uCode, kInputStatusLost);

  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(pView.get(), &activate);
  EXPECT_LT(pKeyboard->Poll(nullptr), 0);  // re-acquired; this read still failed
  EXPECT_EQ(pKeyboard->Poll(nullptr), 0);
  // The events were not cleared in between, so the lost status is still at index 0 and the ready
  // status follows it.
  status = EventsOfType(kInputEventStatus);
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[1].uCode, kInputStatusReady);
}

TEST_F(ManagerTest, MouseEventsAndState) {
  MakeManager();
  pManager->AddDeviceCallback(&RecordEvent, kInputDeviceMouse);
  // Asks for relative axis 2, the wheel, so the moves on axes 0 and 1 leave g_Bindings alone.
  pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceMouse, kInputControlRelativeAxis, 0, 2));
  pManager->Update();  // first poll: ready
  g_Events.clear();

  pManager->PushMouseEvent(1, true, false, 10.0f, 20.0f);    // right button down
  pManager->PushMouseEvent(1, false, true, 5.7f, -3.2f);     // relative move
  pManager->PushMouseEvent(2, false, true, 120.0f, 120.0f);  // three wheel turns
  pManager->PushMouseEvent(2, false, true, -120.0f, -120.0f);
  pManager->PushMouseEvent(2, false, true, 240.0f, 240.0f);
  pManager->PushMouseEvent(0, false, true, 100.0f, 50.0f);  // absolute position
  EXPECT_EQ(pManager->Update(), 0);

  // Six pushes and six events, but not one for one: the button gives one, the relative move two
  // (one per axis), the three wheel turns two, and the absolute position one.
  ASSERT_EQ(g_Events.size(), 6u);
  EXPECT_EQ(g_Events[0].uType, kInputControlButton);
  EXPECT_EQ(g_Events[0].uCode, 1u);
  EXPECT_EQ(g_Events[0].value.bValue, 1);
  EXPECT_EQ(g_Events[1].uType, kInputControlRelativeAxis);
  EXPECT_EQ(g_Events[1].uCode, 0u);
  // The fraction is cut off towards zero: 5.7 becomes 5, and -3.2 becomes -3 rather than -4.
  EXPECT_EQ(g_Events[1].value.iValue, 5);
  EXPECT_EQ(g_Events[2].uCode, 1u);
  EXPECT_EQ(g_Events[2].value.iValue, -3);
  EXPECT_EQ(g_Events[3].uCode, 2u);
  EXPECT_EQ(g_Events[3].value.iValue, 120);
  EXPECT_EQ(g_Events[4].uCode, 2u);
  EXPECT_EQ(g_Events[4].value.iValue, -120);  // the third wheel event is not reported
  EXPECT_EQ(g_Events[5].uType, kInputEventPointer);
  EXPECT_EQ(g_Events[5].value.fValue, 100.0f);
  EXPECT_EQ(g_Events[5].fY, 50.0f);

  // The wheel registration saw every wheel entry; the state holds the last.
  ASSERT_EQ(g_Bindings.size(), 3u);
  // The value of the third wheel turn, which reached this registration although the device
  // callback was given only the first two.
  EXPECT_EQ(g_Bindings[2].value.iValue, 240);
  IXDeviceState* pState = nullptr;
  ASSERT_EQ(pManager->GetDeviceState(kInputDeviceMouse, 0, &pState), 0);
  unsigned uCount = 0;
  const int32_t* pAxes = pState->GetRelativeAxes(&uCount);
  ASSERT_EQ(uCount, 3u);
  EXPECT_EQ(pAxes[2], 240);
  // The absolute move replaces the earlier relative one instead of adding to it: the axis reads
  // 100, not 105.
  EXPECT_EQ(pAxes[0], 100);  // the absolute move's difference from (0, 0)
  EXPECT_EQ(pAxes[1], 50);
  const uint8_t* pButtons = pState->GetButtons(&uCount);
  ASSERT_EQ(uCount, 8u);
  EXPECT_EQ(pButtons[1], 1);

  // An empty poll brings the relative axes back to rest, each reported.
  g_Events.clear();
  pManager->Update();
  // Three relative axes were away from 0, so there are three events; the right button is still
  // held and brings none.
  ASSERT_EQ(g_Events.size(), 3u);
  for (const DeviceEvent& e : g_Events) EXPECT_EQ(e.value.iValue, 0);

  // Control names: the mouse's own, then the generic names every device
  // falls back on.
  static const struct {
    uint32_t uKind, uNumber;
    const char* pszName;
  } kNames[] = {
      {kInputControlButton, 1, "Button 1"},   {kInputControlRelativeAxis, 2, "Wheel"},
      {kInputControlRelativeAxis, 3, "Diff 3"}, {kInputControlAxis, 0, "Axis 0"},
      {kInputControlHat, 1, "POV 1"},          {kInputControlButton, 9, "Button 9"},
  };
  XString name;
  for (const auto& row : kNames) {
    // A number is not checked against what the mouse has: its state holds 8 buttons and 3 relative
    // axes, yet button 9 and relative axis 3 still get names.
    ASSERT_EQ(pManager->GetControlName(kInputDeviceMouse, 0, row.uKind, row.uNumber, &name), 0) << row.pszName;
    EXPECT_STREQ(name.c_str(), row.pszName);
  }
}

TEST_F(ManagerTest, PadSlotIsFoundByTheHotPlugWalk) {
  MakeManager();
  ASSERT_EQ(pManager->GetDeviceCount(), 6u);
  ASSERT_EQ(pManager->GetConnectedDevice(2), nullptr);
  // The pad arrives after the manager was made. Its slot is already in the list, so only the
  // connection has to be noticed.
  std::unique_ptr<VirtualJoystick> pPad(inputtest::NewXboxPad());
  // Position 2 is checked by the third check: the 63rd update.
  for (int i = 0; i < 62; ++i) {
    pManager->Update();
    ASSERT_EQ(pManager->GetConnectedDevice(2), nullptr) << "update " << i + 1;
  }
  // Three checks in 63 updates make about one position per 21 updates, so a pad in a later slot
  // takes longer to be noticed.
  pManager->Update();
  // The connected list holds the same object as the device list, so a pointer from GetDevice stays
  // the right one across a connection.
  EXPECT_EQ(pManager->GetConnectedDevice(2), pManager->GetDevice(2));
  // A full refresh sees everything at once.
  pPad->Detach();
  pManager->RefreshConnections(false);
  EXPECT_EQ(pManager->GetConnectedDevice(2), nullptr);
}

TEST_F(ManagerTest, PadEventsStatusAndRumble) {
  inputtest::RumbleLog rumble;
  // Declared before the pad, which is given its address, so that the log is destroyed after the
  // pad.
  std::unique_ptr<VirtualJoystick> pPad(inputtest::NewXboxPad(&rumble));
  MakeManager();
  IQebInputDevice* pDevice = pManager->GetConnectedDevice(2);
  ASSERT_NE(pDevice, nullptr);
  pManager->AddDeviceCallback(&RecordEvent, kInputDeviceGameController);
  // Controller 0 is the pad at list position 2. Only axis 1 is asked for, so the button press
  // below adds no binding.
  pManager->AddControlCallback(&RecordBinding, Binding(kInputDeviceGameController, kInputControlAxis, 0, 1));
  pManager->Update();
  ASSERT_FALSE(g_Events.empty());
  EXPECT_EQ(g_Events[0].uType, kInputEventStatus);
  EXPECT_EQ(g_Events[0].uCode, kInputStatusReady);
  g_Events.clear();

  // The pad's own button numbers are translated on the way: button 0 of the virtual device is
  // reported as code 1.
  pPad->SetButton(0, true);  // A: button 1
  pPad->SetAxis(1, 32767);   // left stick fully down: axis 1 = +1
  pManager->Update();
  ASSERT_EQ(g_Events.size(), 2u);
  EXPECT_EQ(g_Events[0].uType, kInputControlButton);
  EXPECT_EQ(g_Events[0].uCode, 1u);
  EXPECT_EQ(g_Events[0].uDeviceIndex, 2u);
  EXPECT_EQ(g_Events[1].uType, kInputControlAxis);
  EXPECT_EQ(g_Events[1].uCode, 1u);
  EXPECT_EQ(g_Events[1].value.fValue, 1.0f);
  ASSERT_EQ(g_Bindings.size(), 1u);
  EXPECT_EQ(g_Bindings[0].value.fValue, 1.0f);

  g_Events.clear();
  pManager->Update();  // same packet: nothing
  EXPECT_TRUE(g_Events.empty());
  // Starts from a pointer that is not null, so the null seen after the call proves that Poll wrote
  // it. A pad has no state object to offer, and GetState gives null as well.
  IXDeviceState* pState = reinterpret_cast<IXDeviceState*>(1);
  EXPECT_EQ(pDevice->Poll(&pState), 0);
  EXPECT_EQ(pState, nullptr);
  EXPECT_EQ(pDevice->GetState(), nullptr);

  // The first argument ends up in uHigh and the second in uLow, each moved to the upper byte of 16
  // bits: 0x80 becomes 0x8000, 0x10 becomes 0x1000.
  EXPECT_EQ(pDevice->SetRumble(0x80, 0x10), 0);
  EXPECT_EQ(rumble.uLow, 0x1000);   // left motor: low x 256
  EXPECT_EQ(rumble.uHigh, 0x8000);  // right motor: high x 256
  EXPECT_EQ(pManager->StopAllRumble(), 0);
  EXPECT_EQ(rumble.uLow, 0);

  // Reset reports status 1 and nothing else while the pad is unchanged.
  g_Events.clear();
  EXPECT_EQ(pDevice->ResetState(), 0);
  ASSERT_EQ(g_Events.size(), 1u);
  EXPECT_EQ(g_Events[0].uCode, kInputStatusLost);

  // Unplugged: status 2 and every control back to rest.
  g_Events.clear();
  pPad->Detach();
  pManager->GetJoystickCount();
  sys::JoystickSystem::Instance().Update();
  // An unplugged pad polls with success, unlike a keyboard that has lost the focus, so the result
  // code does not show the loss; the status event does.
  EXPECT_EQ(pDevice->Poll(nullptr), 0);
  // One status and the two controls that were away from rest, button 1 and axis 1; the controls
  // already at rest are not reported.
  ASSERT_EQ(g_Events.size(), 3u);
  EXPECT_EQ(g_Events[0].uType, kInputEventStatus);
  EXPECT_EQ(g_Events[0].uCode, kInputStatusDisconnected);
  EXPECT_EQ(g_Events[1].uCode, 1u);
  EXPECT_EQ(g_Events[1].value.bValue, 0);
  EXPECT_EQ(g_Events[2].value.fValue, 0.0f);
}

TEST_F(ManagerTest, SonyControllerIsAJoystickWithItsAxisMap) {
  VirtualJoystick ds4(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x054C, 0x05C4, 6, 14, 1, "Test DS4");
  ASSERT_TRUE(ds4.IsValid());
  MakeManager();
  ASSERT_EQ(pManager->GetJoystickCount(), 1u);
  // The joystick takes position 2, between the mouse and the four pad slots: 2 + 1 + 4 = 7.
  ASSERT_EQ(pManager->GetDeviceCount(), 7u);
  auto* pStick = static_cast<XJoystickDeviceDx*>(pManager->GetDevice(2));
  ASSERT_EQ(pManager->GetConnectedDevice(2), pStick);
  EXPECT_FALSE(pStick->IsXInput());
  // The map is indexed by the device's axis number and gives the number that is reported, so
  // device axis 2 arrives as axis 3 below, and device axis 3 as axis 6.
  EXPECT_EQ(pStick->GetAxisMap()[2], 3u);
  // The pads now start at device index 3.
  EXPECT_EQ(static_cast<XXInputDevice*>(pManager->GetDevice(3))->GetDeviceIndex(), 3u);

  pManager->AddDeviceCallback(&RecordEvent, kInputDeviceGameController);
  pManager->Update();
  g_Events.clear();
  ds4.SetAxis(2, 32767);  // the device's z axis: the right stick's x
  ds4.SetAxis(3, -32768);
  ds4.SetHat(0, SDL_HAT_RIGHTUP);
  ds4.SetButton(5, true);
  pManager->Update();

  std::vector<DeviceEvent> axes = EventsOfType(kInputControlAxis);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].uCode, 3u);
  // Both ends of the raw range reach the exact limits: 32767 gives 1.0 and -32768 gives -1.0.
  EXPECT_EQ(axes[0].value.fValue, 1.0f);
  EXPECT_EQ(axes[1].uCode, 6u);
  EXPECT_EQ(axes[1].value.fValue, -1.0f);
  std::vector<DeviceEvent> buttons = EventsOfType(kInputControlButton);
  // A hat is reported as buttons too, numbered from 32 on, and a diagonal holds two of them at
  // once: right-up gives 32 and 33 beside the real button 5.
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].uCode, 5u);
  EXPECT_EQ(buttons[1].uCode, 32u);  // hat 0 up
  EXPECT_EQ(buttons[2].uCode, 33u);  // hat 0 right
  EXPECT_EQ(buttons[2].value.bValue, 1);

  g_Events.clear();
  // Going from right-up to right releases only the up direction; right stays held and brings no
  // event.
  ds4.SetHat(0, SDL_HAT_RIGHT);
  pManager->Update();
  buttons = EventsOfType(kInputControlButton);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].uCode, 32u);
  EXPECT_EQ(buttons[0].value.bValue, 0);

  XString name;
  ASSERT_EQ(pStick->GetDeviceName(&name), 0);
  EXPECT_STREQ(name.c_str(), "Test DS4");
  // The joystick has a name of its own for this axis, where the generic form would be "Axis 0";
  // button 40 below gets the generic form.
  ASSERT_EQ(pStick->GetControlName(kInputControlAxis, 0, &name), 0);
  EXPECT_STREQ(name.c_str(), "X Axis");
  ASSERT_EQ(pStick->GetControlName(kInputControlButton, 40, &name), 0);
  EXPECT_STREQ(name.c_str(), "Button 40");

  // Reset: every control away from rest is reported back to rest.
  g_Events.clear();
  EXPECT_EQ(pStick->ResetState(), 0);
  EXPECT_EQ(g_Events[0].uType, kInputEventStatus);
  EXPECT_EQ(g_Events[0].uCode, kInputStatusLost);
  EXPECT_EQ(EventsOfType(kInputControlButton).size(), 2u);  // button 5 and hat right
  // Every axis is away from rest: a centred axis of a 0..65535 range reads
  // 0.0000153 (no dead zone at this level).
  EXPECT_EQ(EventsOfType(kInputControlAxis).size(), 6u);
  unsigned uCount = 0;
  const float* pAxes = pStick->GetState()->GetAxes(&uCount);
  // The state has eight axis slots although six axes were reported, and all eight read 0 after the
  // reset.
  ASSERT_EQ(uCount, 8u);
  for (unsigned k = 0; k < uCount; ++k) EXPECT_EQ(pAxes[k], 0.0f);
}

TEST_F(ManagerTest, LastContiguousOwner) {
  std::unique_ptr<VirtualJoystick> pPad(inputtest::NewXboxPad());
  MakeManager();
  IQebInputDevice* pKeyboard = pManager->GetConnectedDevice(0);
  IQebInputDevice* pMouse = pManager->GetConnectedDevice(1);
  IQebInputDevice* pPadDevice = pManager->GetConnectedDevice(2);
  ASSERT_TRUE(pKeyboard && pMouse && pPadDevice);
  EXPECT_EQ(pManager->GetLastContiguousOwner(), -1);
  pKeyboard->SetOwner(0);
  pMouse->SetOwner(1);
  // The owners are now 0, 1 and 3. The count runs up from 0 and stops at the missing 2, so the
  // answer is 1.
  pPadDevice->SetOwner(3);
  EXPECT_EQ(pManager->GetLastContiguousOwner(), 1);
  // Blocking takes owner 0 away, so the run cannot start and the answer is -1 even though owners 1
  // and 3 remain. A blocked device is neither owned nor unowned; ClearOwner is what makes it free
  // again.
  pKeyboard->BlockOwner();
  EXPECT_EQ(pManager->GetLastContiguousOwner(), -1);
  EXPECT_FALSE(pKeyboard->IsOwned());
  EXPECT_FALSE(pKeyboard->IsUnowned());
  pKeyboard->ClearOwner();
  EXPECT_TRUE(pKeyboard->IsUnowned());
  // The value comes first and the owner second. Owners 2, 1 and 3 are now set, but without a 0
  // there is still no run.
  pKeyboard->SetUserValueAndOwner(7, 2);
  EXPECT_EQ(pKeyboard->GetUserValue(), 7);
  EXPECT_EQ(pManager->GetLastContiguousOwner(), -1);
}

TEST(QebInputDeviceDefaults, DefaultDeviceDoesNothing) {
  QebPtr<QebInputDevice> pDevice =
      static_cast<QebInputDevice*>(static_cast<IQebInputDevice*>(QebCreateTracked<QebInputDevice>()));
  // A pointer that is not null shows that Poll clears the output even though it reports E_NOTIMPL.
  IXDeviceState* pState = reinterpret_cast<IXDeviceState*>(1);
  EXPECT_EQ(pDevice->Poll(&pState), E_NOTIMPL);
  EXPECT_EQ(pState, nullptr);
  EXPECT_EQ(pDevice->AddControlCallback(&RecordBinding, Binding(5, 0, 0, 0)), E_NOTIMPL);
  EXPECT_EQ(pDevice->AddDeviceCallback(&RecordEvent), E_NOTIMPL);
  EXPECT_EQ(pDevice->GetDeviceKind(), kInputDeviceGeneric);
  EXPECT_FALSE(pDevice->IsAttached());
  EXPECT_EQ(pDevice->SetRumble(1, 1), E_NOTIMPL);
  EXPECT_EQ(pDevice->ResetState(), E_NOTIMPL);
  // Unlike its neighbours, this default reports success while doing nothing, so calling it on a
  // device without an Alt key is no error.
  EXPECT_EQ(pDevice->ClearAltKey(), 0);
  EXPECT_EQ(pDevice->GetClass(), &QebInputDevice::c_class);
  void* pOut = nullptr;
  EXPECT_EQ(pDevice->QueryInterface(IID_IQebInputDevice, &pOut), 0);
  EXPECT_EQ(pOut, static_cast<IQebInputDevice*>(pDevice.Get()));
  // Gives back the reference that QueryInterface added; pDevice keeps its own.
  static_cast<IXUnknown*>(pOut)->Release();

  QebPtr<QebInputDeviceManager> pManager = static_cast<QebInputDeviceManager*>(
      static_cast<IQebInputDeviceManager*>(QebCreateTracked<QebInputDeviceManager>()));
  // The base manager has nothing to update and succeeds, while registering a callback with it is
  // not implemented.
  EXPECT_EQ(pManager->Update(), 0);
  EXPECT_EQ(pManager->GetLastContiguousOwner(), -1);
  EXPECT_EQ(pManager->AddDeviceCallback(&RecordEvent, 0), E_NOTIMPL);
}

TEST(XDeviceState, ResetReportsInKindOrder) {
  XDeviceState state;
  // The first count is for the buttons, so button 2 below is the last one.
  state.Resize(3, 2, 2, 2);
  state.m_Buttons[2] = 1;
  state.m_Axes[1] = 0.5f;
  state.m_Hats[0] = 1.5f;
  state.m_RelativeAxes[1] = 9;
  // One registration, for axis 1 only, so of the four controls moved away from rest just one leads
  // to a binding call.
  std::vector<ControlRegistration> regs = {{&RecordBinding, Binding(0, kInputControlAxis, 0, 1)}};
  regs[0].binding.value.fValue = 0.5f;
  std::vector<QebDeviceCallback> callbacks = {&RecordEvent};
  g_Events.clear();
  g_Bindings.clear();
  // No device is passed; the recording callbacks ignore that argument. The 4 is the device index
  // that comes back in the events.
  state.Reset(nullptr, 4, kInputDeviceGameController, regs, callbacks);
  ASSERT_EQ(g_Events.size(), 4u);
  EXPECT_EQ(g_Events[0].uType, kInputControlButton);
  EXPECT_EQ(g_Events[1].uType, kInputControlAxis);
  EXPECT_EQ(g_Events[2].uType, kInputControlHat);
  // A hat rests at -1, not at 0. The second hat was never touched and brings no event, so Resize
  // already leaves hats at that value.
  EXPECT_EQ(g_Events[2].value.fValue, -1.0f);
  EXPECT_EQ(g_Events[3].uType, kInputControlRelativeAxis);
  EXPECT_EQ(g_Events[3].uDeviceIndex, 4u);
  ASSERT_EQ(g_Bindings.size(), 1u);
  EXPECT_EQ(g_Bindings[0].value.fValue, 0.5f);  // the old binding contents
  EXPECT_EQ(state.m_Buttons[2], 0);
  EXPECT_EQ(state.m_Hats[0], -1.0f);
  // Starts at 9 so that the 0 below is known to be written by the call. An empty state gives a
  // null pointer, so a caller should go by the count before reading.
  unsigned n = 9;
  XDeviceState empty;
  EXPECT_EQ(empty.GetButtons(&n), nullptr);
  EXPECT_EQ(n, 0u);
}

}  // namespace
