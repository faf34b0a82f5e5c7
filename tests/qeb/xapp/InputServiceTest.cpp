// The input service against a scripted device manager: the test hands the
// service's device callbacks the events a real device would report.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xinput/IQebInputDevice.h"
#include "tests/qeb/xapp/RecordingApp.h"

namespace {

// -- A scripted device manager, created by the real manager's class id ------

class ScriptedManager : public QebObject<IQebInputDeviceManager, QEB::OnHeap> {
  QEB_DECLARE_CLASS(ScriptedManager)
  QEB_BEGIN_INTERFACE_MAP(ScriptedManager)
  QEB_INTERFACE_ENTRY(IID_IQebInputDeviceManager, IQebInputDeviceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDeviceManager)
  QEB_END_INTERFACE_MAP()

 public:
  // The service creates its manager internally, so this pointer is how the tests get hold of it.
  static inline ScriptedManager* s_pLast = nullptr;
  static inline int s_iCreated = 0;

  ScriptedManager() : iSerial(++s_iCreated) { s_pLast = this; }
  ~ScriptedManager() override {
    // When a new manager is made before the old one is freed, s_pLast already points to the new
    // one, and the old destructor must leave it alone.
    if (s_pLast == this) s_pLast = nullptr;
  }

  // Which manager this is, by creation: a freed manager's address may be
  // handed to the next one.
  const int iSerial;

  HRESULT Update() override {
    ++iUpdates;
    return 0;
  }
  // The flag stays set once a full refresh was asked for; later incremental calls do not clear it.
  void RefreshConnections(bool bIncremental) override { bFullRefresh = bFullRefresh || !bIncremental; }
  // The returned array is the vector's own storage, so it is valid until a test changes the
  // connected list.
  IQebInputDevice* const* GetConnectedDevices(unsigned* pCount) override {
    *pCount = static_cast<unsigned>(connected.size());
    return connected.data();
  }
  HRESULT AddControlCallback(QebControlCallback, const ControlBinding&) override { return 0; }
  HRESULT RemoveControlCallback(QebControlCallback, const ControlBinding&) override { return 0; }
  HRESULT AddDeviceCallback(QebDeviceCallback pfn, uint32_t uKind) override {
    // There is a slot for the kinds 0 to 2. A higher kind is not stored, yet it still appears in
    // the order list.
    if (uKind < 3) callbacks[uKind] = pfn;
    order.push_back(uKind);
    return 0;
  }
  // Removal is accepted but leaves the slot filled, so Fire keeps calling the function registered
  // last.
  HRESULT RemoveDeviceCallback(QebDeviceCallback, uint32_t) override { return 0; }
  HRESULT GetDeviceState(uint32_t, uint32_t, IXDeviceState**) override { return E_FAIL; }
  HRESULT GetControlName(uint32_t, uint32_t, uint32_t, uint32_t, XString*) override { return E_FAIL; }
  HRESULT GetDeviceName(uint32_t, uint32_t, XString*) override { return E_FAIL; }
  HRESULT StopAllRumble() override { return 0; }
  HRESULT ReservedManagerOperation(uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedManagerQuery(uint32_t) override { return E_NOTIMPL; }
  HRESULT ForwardDeviceOperation(uint32_t) override { return 0; }
  HRESULT ForwardDeviceQuery(uint32_t) override { return 0; }
  HRESULT ClearAltKeys() override { return 0; }
  IQebInputDevice* GetConnectedDevice(unsigned u) override {
    return u < connected.size() ? connected[u] : nullptr;
  }
  int32_t GetLastContiguousOwner() override { return -1; }
  HRESULT PushMouseEvent(int32_t, bool, bool, float, float) override { return 0; }
  HRESULT ResetDevices() override {
    ++iResets;
    return 0;
  }
  HRESULT SetPollingSuspended(bool) override { return 0; }

  // Plays the part of the hardware: it calls the function the service registered for the kind, on
  // the caller's thread and before returning. The kind must be below 3, and a kind without a
  // callback is passed over silently.
  void Fire(uint32_t uKind, IQebInputDevice* pDevice, const DeviceEvent& event) {
    if (callbacks[uKind]) callbacks[uKind](pDevice, &event);
  }

  QebDeviceCallback callbacks[3] = {nullptr, nullptr, nullptr};
  std::vector<uint32_t> order;
  // The devices belong to the tests. Null entries are allowed and stand for empty slots.
  std::vector<IQebInputDevice*> connected;
  int iUpdates = 0;
  int iResets = 0;
  bool bFullRefresh = false;
};

// The record carries the class id of the real manager, so when the service creates a manager by
// that id it gets this class.
const QebClassInfo s_ScriptedInfo = {
    "ScriptedManager", 0,      sizeof(ScriptedManager), &CLSID_QebInputDeviceManagerDx, nullptr, 0, 0, 0,
    nullptr,           nullptr};
QebClass ScriptedManager::c_class(&s_ScriptedInfo, &ScriptedManager::c_class,
                                  &QebCreateTracked<ScriptedManager>, kCategoryObject, nullptr);

// A keyboard whose key state the test sets, and other kinds of device.
class ScriptedState : public IXDeviceState {
 public:
  const uint8_t* GetButtons(unsigned* pCount) override { return GetKeys(pCount); }
  // The array is indexed by key code, and a value other than zero means that the key is down.
  // GetButtons returns the same array.
  const uint8_t* GetKeys(unsigned* pCount) override {
    *pCount = 256;
    return keys;
  }
  // The comma expression sets the count to zero and then returns null, so a caller sees an empty
  // array.
  const float* GetAxes(unsigned* pCount) override { return *pCount = 0, nullptr; }
  const int32_t* GetRelativeAxes(unsigned* pCount) override { return *pCount = 0, nullptr; }
  const float* GetHats(unsigned* pCount) override { return *pCount = 0, nullptr; }
  void Reset(IQebInputDevice*, uint32_t, uint32_t, std::vector<ControlRegistration>&,
             std::vector<QebDeviceCallback>&) override {}
  uint8_t keys[256] = {};
};

class ScriptedDevice : public IQebInputDevice {
 public:
  explicit ScriptedDevice(uint32_t uKind, bool bAttached = true) : uKind(uKind), bAttached(bAttached) {}
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The devices are locals of the tests, so the counts are fixed at 1 and a release never deletes
  // one.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT Poll(IXDeviceState**) override { return 0; }
  HRESULT AddControlCallback(QebControlCallback, const ControlBinding&) override { return 0; }
  HRESULT RemoveControlCallback(QebControlCallback, const ControlBinding&) override { return 0; }
  HRESULT AddDeviceCallback(QebDeviceCallback) override { return 0; }
  HRESULT RemoveDeviceCallback(QebDeviceCallback) override { return 0; }
  // The state is a member of the device, so a key that a test changes is visible to the service at
  // its next look.
  IXDeviceState* GetState() override { return &state; }
  uint32_t GetDeviceKind() override { return uKind; }
  bool IsAttached() override { return bAttached; }
  HRESULT GetControlName(uint32_t, uint32_t, XString*) override { return 0; }
  HRESULT GetDeviceName(XString*) override { return 0; }
  HRESULT ReservedControlOperation(uint32_t, uint32_t, uint32_t) override { return 0; }
  HRESULT ReservedControlQuery(uint32_t, uint32_t, uint32_t) override { return 0; }
  HRESULT SetRumble(uint8_t, uint8_t) override { return 0; }
  HRESULT StopRumble() override { return 0; }
  HRESULT ReservedDeviceOperation(uint32_t) override { return 0; }
  HRESULT ReservedDeviceQuery(uint32_t) override { return 0; }
  HRESULT ResetState() override { return 0; }
  bool IsXInput() override { return false; }
  HRESULT ClearAltKey() override { return 0; }
  void SetUserValue(int32_t) override {}
  int32_t GetUserValue() override { return 0; }
  void SetUserValueAndOwner(int32_t, int32_t) override {}
  void SetOwner(int32_t) override {}
  int32_t GetOwner() override { return -1; }
  void BlockOwner() override {}
  void ClearOwner() override {}
  bool IsUnowned() override { return true; }
  bool IsOwned() override { return false; }
  HRESULT PushMouseEvent(int32_t, bool, bool, float, float) override { return 0; }
  HRESULT ReservedPointerOperation(int32_t, int32_t, float, float) override { return 0; }
  HRESULT ReservedPointerQuery(int32_t, int32_t, float, float) override { return 0; }

  uint32_t uKind;
  // Decides the reported status: the tests expect 0 for an attached device and 2 for one that is
  // not.
  bool bAttached;
  ScriptedState state;
};


// What the listeners received, by id, with the fields that matter.
struct Received {
  // The id decides what the other fields mean, as Listen assigns them. Fields that a message does
  // not use stay zero.
  uint16_t uId;
  uint32_t a = 0, b = 0, c = 0;
  float f = 0, g = 0, h = 0;
  int16_t dx = 0, dy = 0;
};
// Listen is registered with a null receiver, so it has no object to write to and collects here.
// SetUp empties the list before a test.
std::vector<Received> g_Received;

// Copies the interesting fields of a message into a plain record, so the tests can compare values
// after the message itself is gone.
HRESULT Listen(void*, Message* pMsg) {
  Received r{pMsg->GetId()};
  switch (pMsg->GetId()) {
    case kMsgKeyboard: {
      auto* m = static_cast<KeyboardMessage*>(pMsg);
      r.a = m->m_uKeyCode;
      r.b = m->m_bPressed;
      break;
    }
    // The three status ids share one message class, so the id is what tells the kinds of device
    // apart.
    case kMsgStatusKeyboard:
    case kMsgStatusGameController:
    case kMsgStatusMouse: {
      auto* m = static_cast<StatusMessage*>(pMsg);
      r.a = m->m_uDeviceIndex;
      r.b = m->m_uStatus;
      r.c = m->m_uExtra;
      break;
    }
    case kMsgJoystickButton: {
      auto* m = static_cast<JoystickButtonMessage*>(pMsg);
      r.a = m->m_uButton;
      r.b = m->m_uDeviceIndex;
      r.c = m->m_bPressed;
      break;
    }
    case kMsgJoystickAxis: {
      auto* m = static_cast<JoystickAxisMessage*>(pMsg);
      r.a = m->m_uAxis;
      r.b = m->m_uDeviceIndex;
      r.f = m->m_fValue;
      break;
    }
    case kMsgMouseEvent: {
      auto* m = static_cast<MouseEventMessage*>(pMsg);
      r.a = m->m_uEvent;
      r.b = m->m_uCode;
      r.c = m->m_uFlag;
      r.dx = m->m_iDeltaX;
      r.dy = m->m_iDeltaY;
      r.f = m->m_fCursorX;
      r.g = m->m_fCursorY;
      r.h = m->m_fWheel;
      break;
    }
    case kMsgJoystickPov: {
      auto* m = static_cast<JoystickPovMessage*>(pMsg);
      r.a = m->m_uHat;
      r.b = m->m_uDeviceIndex;
      r.f = m->m_fValue;
      break;
    }
    case kMsgTouchPad: {
      auto* m = static_cast<TouchPadMessage*>(pMsg);
      // One word, one short and the byte are taken as samples, enough to see that values arrive at
      // the index where the event had them.
      r.a = m->m_aWords[1];
      r.dx = m->m_aShorts[5];
      r.b = m->m_uByte;
      break;
    }
    case kMsgGestureIndex: {
      auto* m = static_cast<GestureIndexMessage*>(pMsg);
      r.a = m->m_aWords[0];
      r.c = m->m_aWords[2];
      break;
    }
    // A message of another id is still recorded with its id alone, so an unexpected one shows in
    // the number of entries.
    default:
      break;
  }
  g_Received.push_back(r);
  return 0;
}

// Fills the four fields that select an event. The caller adds the value or the extra fields where
// the event needs them.
DeviceEvent Event(uint32_t uKind, uint32_t uType, uint32_t uIndex, uint32_t uCode) {
  DeviceEvent e;
  e.uDeviceKind = uKind;
  e.uType = uType;
  e.uDeviceIndex = uIndex;
  e.uCode = uCode;
  return e;
}

class InputServiceTest : public ::testing::Test {
 protected:
  // Registration comes before the first SetUp, because the service asks for its manager while it
  // handles the birth message.
  static void SetUpTestSuite() { Qebmo::GetInstance()->RegisterClass(&ScriptedManager::c_class); }

  void SetUp() override {
    g_Received.clear();
    pool.Init(MessagePool::kDefaultCapacity);
    // The result is taken as an IXSerializable first and cast down from there, so the compiler can
    // adjust the address if that base does not lie at the start of the service.
    pService = static_cast<InputService*>(static_cast<IXSerializable*>(QebCreateTracked<InputService>()));
    // The listener joins before the birth, so a message sent during the set-up would be recorded
    // and would upset the counts in the tests.
    pService->AddListener(nullptr, &listener, 0, &Listen, 0);
    // Bit 31 is the flag of a birth message, so the task id is 1.
    TaskBirthMessage birth(0x80000001u);
    pService->OnMessage(&birth);
    // The birth message made the service create its manager, which left its address here.
    pManager = ScriptedManager::s_pLast;
    ASSERT_NE(pManager, nullptr);
  }

  void TearDown() override {
    BaseTask::RemoveListener(&listener);
    // Death clears the task id before the last reference goes, since the destructor of a task
    // asserts that the id is invalid.
    TaskDeathMessage death;
    pService->OnMessage(&death);
    pService = nullptr;
    // The application set by a test is a local of that test, so the pointer must not reach the
    // next one.
    QebSetApplication(nullptr);
  }

  // It is declared first and therefore destroyed last, after the listener and the service.
  MessagePool pool;
  QebPtr<InputService> pService;
  TaskListener listener;
  // This does not own the manager. A test that makes the service rebuild its manager has to fetch
  // the pointer again.
  ScriptedManager* pManager = nullptr;
};

TEST_F(InputServiceTest, BirthSetsUpTheDeviceManager) {
  EXPECT_EQ(InputService::GetInstance(), pService.Get());
  EXPECT_EQ(pService->GetInputManager(), pManager);
  EXPECT_TRUE(pManager->bFullRefresh);
  // The callbacks are registered for the keyboard, then the controller, then the mouse, which are
  // the kinds 0, 2 and 1.
  EXPECT_EQ(pManager->order, (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_EQ(pService->GetUpdateFlags(), 3u);
  EXPECT_EQ(pService->GraphicalUpdate(0.0f), BaseTask::kUpdateNextFrame);
  EXPECT_EQ(pService->LogicalUpdate(0.0f), 1.0f / 60.0f);
  // Both updates have run by now, so a count of one shows that LogicalUpdate polls the manager and
  // GraphicalUpdate does not.
  EXPECT_EQ(pManager->iUpdates, 1);
}

TEST_F(InputServiceTest, KeysAndAltF4) {
  RecordingApp app;
  QebSetApplication(&app);
  ScriptedDevice keyboard(kInputDeviceKeyboard);

  DeviceEvent alt = Event(0, 0, 0, 0x38);
  alt.value.bValue = 1;
  // The event alone is not enough: when F4 arrives, the service looks up Alt in the key state of
  // the device.
  keyboard.state.keys[0x38] = 1;
  pManager->Fire(0, &keyboard, alt);
  DeviceEvent f4 = Event(0, 0, 0, 0x3E);
  f4.value.bValue = 1;
  pManager->Fire(0, &keyboard, f4);
  // The combination goes to the application, and the press of F4 is kept from the listeners.
  ASSERT_EQ(app.ids.size(), 1u);
  EXPECT_EQ(app.ids[0], kMsgAltF4);
  ASSERT_EQ(g_Received.size(), 1u);  // only Alt went out as a key
  EXPECT_EQ(g_Received[0].a, 0x38u);

  // The release of F4 is sent on even while Alt is still down, so listeners can get a release for
  // which they saw no press.
  f4.value.bValue = 0;
  pManager->Fire(0, &keyboard, f4);
  ASSERT_EQ(g_Received.size(), 2u);
  EXPECT_EQ(g_Received[1].uId, kMsgKeyboard);
  EXPECT_EQ(g_Received[1].a, 0x3Eu);
  EXPECT_EQ(g_Received[1].b, 0u);

  // F4 without Alt is a key like any other.
  keyboard.state.keys[0x38] = 0;
  f4.value.bValue = 1;
  pManager->Fire(0, &keyboard, f4);
  EXPECT_EQ(app.ids.size(), 1u);
  EXPECT_EQ(g_Received.back().a, 0x3Eu);
  EXPECT_EQ(g_Received.back().b, 1u);

  pManager->Fire(0, &keyboard, Event(0, kInputEventStatus, 0, 1));
  EXPECT_EQ(g_Received.back().uId, kMsgStatusKeyboard);
  EXPECT_EQ(g_Received.back().a, 0u);
  EXPECT_EQ(g_Received.back().b, 1u);
  // The test sets no extra value on this event, and the message then carries all bits set.
  EXPECT_EQ(g_Received.back().c, 0xFFFFFFFFu);
}

TEST_F(InputServiceTest, AxisDeadZone) {
  struct Case {
    float fIn, fOut;
  };
  // Values up to and including 0.25 give zero, and the rest is stretched to the full range with
  // its sign kept: (0.625 - 0.25) / 0.75 = 0.5, while 1 stays 1.
  const Case cases[] = {{0.2f, 0.0f},     {-0.2f, 0.0f},  {0.25f, 0.0f}, {0.625f, 0.5f},
                        {-0.625f, -0.5f}, {-1.0f, -1.0f}, {1.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(InputService::ApplyAxisDeadZone(c.fIn), c.fOut) << c.fIn;

  ScriptedDevice pad(kInputDeviceGameController);
  // The device index 3 and the axis 4 differ, so a mix-up of the two fields in the message would
  // be caught.
  DeviceEvent axis = Event(2, kInputControlAxis, 3, 4);
  axis.value.fValue = 0.625f;
  pManager->Fire(2, &pad, axis);
  ASSERT_EQ(g_Received.size(), 1u);
  EXPECT_EQ(g_Received[0].uId, kMsgJoystickAxis);
  EXPECT_EQ(g_Received[0].a, 4u);
  EXPECT_EQ(g_Received[0].b, 3u);
  EXPECT_FLOAT_EQ(g_Received[0].f, 0.5f);
}

TEST_F(InputServiceTest, ControllerEventsBecomeMessages) {
  ScriptedDevice pad(kInputDeviceGameController);
  DeviceEvent button = Event(2, kInputControlButton, 5, 9);
  button.value.bValue = 1;
  pManager->Fire(2, &pad, button);
  DeviceEvent hat = Event(2, kInputControlHat, 5, 1);
  // The angle of the hat is passed on unchanged; the message turns it into a direction when asked.
  hat.value.fValue = 3.1415927f;
  pManager->Fire(2, &pad, hat);
  DeviceEvent touch = Event(2, kInputEventTouchPad, 5, 0);
  touch.aWords[1] = 77;
  touch.aShorts[5] = -3;
  touch.uByte = 9;
  pManager->Fire(2, &pad, touch);
  DeviceEvent gesture = Event(2, kInputEventGesture, 5, 0);
  gesture.aWords[0] = 1;
  gesture.aWords[2] = 3;
  pManager->Fire(2, &pad, gesture);
  DeviceEvent status = Event(2, kInputEventStatus, 5, 2);
  status.uExtra = 42;
  pManager->Fire(2, &pad, status);
  pManager->Fire(2, &pad, Event(2, 5, 5, 0));  // ignored

  // Six events were fired, and the one of type 5 left no message.
  ASSERT_EQ(g_Received.size(), 5u);
  EXPECT_EQ(g_Received[0].uId, kMsgJoystickButton);
  EXPECT_EQ(g_Received[0].a, 9u);
  EXPECT_EQ(g_Received[0].b, 5u);
  EXPECT_EQ(g_Received[0].c, 1u);
  EXPECT_EQ(g_Received[1].uId, kMsgJoystickPov);
  EXPECT_FLOAT_EQ(g_Received[1].f, 3.1415927f);
  EXPECT_EQ(g_Received[2].uId, kMsgTouchPad);
  EXPECT_EQ(g_Received[2].a, 77u);
  EXPECT_EQ(g_Received[2].dx, -3);
  EXPECT_EQ(g_Received[2].b, 9u);
  EXPECT_EQ(g_Received[3].uId, kMsgGestureIndex);
  EXPECT_EQ(g_Received[3].c, 3u);
  EXPECT_EQ(g_Received[4].uId, kMsgStatusGameController);
  EXPECT_EQ(g_Received[4].a, 5u);
  EXPECT_EQ(g_Received[4].b, 2u);
  EXPECT_EQ(g_Received[4].c, 42u);
}

TEST_F(InputServiceTest, MouseCursorAndButtons) {
  ScriptedDevice mouse(kInputDeviceMouse);
  DeviceEvent move = Event(1, kInputControlRelativeAxis, 1, 0);
  move.value.iValue = 400;
  pManager->Fire(1, &mouse, move);
  // 400 counts would carry the cursor past the right edge, so it is held at 1.
  EXPECT_EQ(pService->GetCursorX(), 1.0f);  // clamped
  DeviceEvent down = Event(1, kInputControlRelativeAxis, 1, 1);
  down.value.iValue = 24;
  pManager->Fire(1, &mouse, down);
  // A positive count moves the cursor toward negative y, so y grows upward on the screen while the
  // device counts downward.
  EXPECT_NEAR(pService->GetCursorY(), -0.1f, 1e-6f);
  DeviceEvent wheel = Event(1, kInputControlRelativeAxis, 1, 2);
  wheel.value.iValue = 120;
  pManager->Fire(1, &mouse, wheel);
  DeviceEvent right = Event(1, kInputControlButton, 1, 1);
  right.value.bValue = 1;
  pManager->Fire(1, &mouse, right);
  right.value.bValue = 0;
  pManager->Fire(1, &mouse, right);
  // A pointer event carries a position and not a motion: x is in the value and y in its own field.
  DeviceEvent pointer = Event(1, kInputEventPointer, 1, 0);
  pointer.value.fValue = 0.25f;
  pointer.fY = -0.5f;
  pManager->Fire(1, &mouse, pointer);
  pManager->Fire(1, &mouse, Event(1, kInputEventStatus, 1, 0));

  ASSERT_EQ(g_Received.size(), 7u);
  EXPECT_EQ(g_Received[0].a, MouseEventMessage::kMove);
  EXPECT_EQ(g_Received[0].b, 8u);
  // The message reports the raw motion of 400 even though the cursor was stopped at the edge.
  EXPECT_EQ(g_Received[0].dx, 400);
  EXPECT_EQ(g_Received[0].dy, 0);
  EXPECT_EQ(g_Received[0].f, 1.0f);
  EXPECT_EQ(g_Received[1].dy, 24);
  EXPECT_EQ(g_Received[2].a, MouseEventMessage::kWheel);
  // The wheel value is the count divided by 100, so 120 becomes 1.2.
  EXPECT_FLOAT_EQ(g_Received[2].h, 1.2f);
  EXPECT_EQ(g_Received[3].a, MouseEventMessage::kButtonDown);
  EXPECT_EQ(g_Received[3].b, 2u);  // the right button's code
  EXPECT_EQ(g_Received[4].a, MouseEventMessage::kButtonUp);
  EXPECT_EQ(g_Received[5].a, MouseEventMessage::kAbsolutePosition);
  EXPECT_EQ(g_Received[5].f, 0.25f);
  EXPECT_EQ(g_Received[5].g, -0.5f);
  EXPECT_EQ(g_Received[6].uId, kMsgStatusMouse);
  EXPECT_EQ(g_Received[6].a, 1u);
  EXPECT_EQ(g_Received[6].c, 0xFFFFFFFFu);
  for (const Received& r : g_Received) {
    if (r.uId == kMsgMouseEvent) {
      EXPECT_EQ(r.c, 0u);  // flag
    }
  }

  // A mouse has no hat, so such an event ends in an assertion. The capture starts here and sees
  // just this one.
  QebAssertCapture capture;
  pManager->Fire(1, &mouse, Event(1, kInputControlHat, 1, 0));
  EXPECT_TRUE(capture.HasExpression("false"));
}

// The window's last pointer position is kept whoever takes it, a reader
// that joins later starts there; relative motion, wheel and buttons are no
// position, and a service without a device manager keeps it too.
TEST_F(InputServiceTest, TheLastPointerTheWindowGaveIsKept) {
  // The start value of -1 shows whether a call that returns false has written to its outputs.
  float fX = -1.0f, fY = -1.0f;
  EXPECT_FALSE(pService->GetLastPointer(&fX, &fY));
  EXPECT_EQ(fX, -1.0f);
  // This is the one call that gives a position. The three after it differ in the kind or in the
  // flags and must not replace 640 and 88.
  pService->PushMouseEvent(0, false, true, 640.0f, 88.0f);
  pService->PushMouseEvent(1, false, true, 5.0f, 7.0f);
  pService->PushMouseEvent(2, false, true, 120.0f, 120.0f);
  pService->PushMouseEvent(0, true, false, 3.0f, 4.0f);
  ASSERT_TRUE(pService->GetLastPointer(&fX, &fY));
  EXPECT_EQ(fX, 640.0f);
  EXPECT_EQ(fY, 88.0f);
  // This service never gets a birth message, so it has no device manager.
  QebPtr<InputService> pBare = new InputService();
  EXPECT_FALSE(pBare->GetLastPointer(nullptr, nullptr));
  // The call fails for lack of a manager, yet the position is stored before that, as the next
  // check shows.
  EXPECT_LT(pBare->PushMouseEvent(0, false, true, 10.0f, 20.0f), 0);
  // A caller may pass null for a coordinate it does not need.
  ASSERT_TRUE(pBare->GetLastPointer(&fX, nullptr));
  EXPECT_EQ(fX, 10.0f);
}

// A listener that joins after the devices' first poll asks their status:
// the first device of the kind answers, a kind with none (or a service
// with no manager) is E_FAIL, and nothing is sent.
TEST_F(InputServiceTest, TheStatusOfAConnectedKindAsItStandsNow) {
  ScriptedDevice keyboard(kInputDeviceKeyboard, false), mouse(kInputDeviceMouse), mouse2(kInputDeviceMouse, false);
  // The null entry comes first, so the search has to step over it to find a device at all.
  pManager->connected = {nullptr, &keyboard, &mouse, &mouse2};
  uint32_t uStatus = 99;
  ASSERT_EQ(pService->GetDeviceStatus(kInputDeviceKeyboard, &uStatus), 0);
  EXPECT_EQ(uStatus, 2u);
  ASSERT_EQ(pService->GetDeviceStatus(kInputDeviceMouse, &uStatus), 0);
  // The first mouse is attached and gives 0. The second one would have given 2, so this also
  // proves which of them answered.
  EXPECT_EQ(uStatus, 0u);
  uStatus = 99;
  EXPECT_LT(pService->GetDeviceStatus(kInputDeviceGameController, &uStatus), 0);
  EXPECT_LT(pService->GetDeviceStatus(kInputDeviceMouse, nullptr), 0);
  // Neither failed call has touched the output, which still holds 99.
  EXPECT_EQ(uStatus, 99u);
  EXPECT_TRUE(g_Received.empty());
  QebPtr<InputService> pBare = new InputService();
  EXPECT_LT(pBare->GetDeviceStatus(kInputDeviceKeyboard, &uStatus), 0);
}

TEST_F(InputServiceTest, StatusReportOfConnectedDevices) {
  ScriptedDevice keyboard(kInputDeviceKeyboard), mouse(kInputDeviceMouse),
      pad(kInputDeviceGameController, false);
  // The empty slot sends nothing but keeps its place: the pad is reported with index 3, its
  // position in the list, although it is the third message.
  pManager->connected = {&keyboard, &mouse, nullptr, &pad};
  EXPECT_EQ(pService->ReportDeviceStatus(), 0);
  ASSERT_EQ(g_Received.size(), 3u);
  EXPECT_EQ(g_Received[0].uId, kMsgStatusKeyboard);
  EXPECT_EQ(g_Received[0].a, 0u);
  EXPECT_EQ(g_Received[0].b, 0u);
  EXPECT_EQ(g_Received[1].uId, kMsgStatusMouse);
  EXPECT_EQ(g_Received[1].a, 1u);
  EXPECT_EQ(g_Received[2].uId, kMsgStatusGameController);
  EXPECT_EQ(g_Received[2].a, 3u);
  EXPECT_EQ(g_Received[2].b, 2u);
  EXPECT_EQ(g_Received[2].c, 0xFFFFFFFFu);
}

int g_iFrameCalls[2];
// Both functions get the same array and count in their own element, so a test can tell which of
// them ran.
void FrameA(void* pUser) { ++static_cast<int*>(pUser)[0]; }
void FrameB(void* pUser) { ++static_cast<int*>(pUser)[1]; }

TEST_F(InputServiceTest, FrameCallbacksAndPoll) {
  g_iFrameCalls[0] = g_iFrameCalls[1] = 0;
  EXPECT_EQ(pService->AddFrameCallback(&FrameA, g_iFrameCalls), 0);
  EXPECT_EQ(pService->AddFrameCallback(&FrameB, g_iFrameCalls), 0);
  pService->Poll(0.0f);
  EXPECT_EQ(pManager->iUpdates, 1);
  EXPECT_EQ(g_iFrameCalls[0], 1);
  EXPECT_EQ(g_iFrameCalls[1], 1);
  EXPECT_EQ(pService->RemoveFrameCallback(&FrameA, g_iFrameCalls), 0);
  // The first removal took the entry out, so the second finds no match and fails.
  EXPECT_EQ(pService->RemoveFrameCallback(&FrameA, g_iFrameCalls), E_FAIL);
  // An entry matches when both the function and the user pointer agree. FrameB was added with the
  // array, so it stays and is called again below.
  EXPECT_EQ(pService->RemoveFrameCallback(&FrameB, nullptr), E_FAIL);
  pService->Poll(0.0f);
  EXPECT_EQ(g_iFrameCalls[0], 1);
  EXPECT_EQ(g_iFrameCalls[1], 2);

  EXPECT_EQ(pService->ResetDevices(), 0);
  EXPECT_EQ(pManager->iResets, 1);

  QebAssertCapture capture;
  // The service works through its logical and graphical updates. The plain Update raises an
  // assertion and returns zero.
  EXPECT_EQ(pService->Update(0.0f), 0.0f);
  EXPECT_TRUE(capture.HasExpression("should we come in here?"));
}

TEST_F(InputServiceTest, ResetRequestRebuildsTheManager) {
  const int iCreated = ScriptedManager::s_iCreated;
  const int iOldSerial = pManager->iSerial;
  // The request just sets a flag, and the manager is replaced during the next LogicalUpdate.
  pService->RequestReset();
  EXPECT_EQ(pService->LogicalUpdate(0.0f), 1.0f / 60.0f);
  EXPECT_EQ(ScriptedManager::s_iCreated, iCreated + 1);
  ASSERT_NE(ScriptedManager::s_pLast, nullptr);
  // Serials start at 1 and grow by one with each manager, so the new one equals the old count plus
  // one.
  EXPECT_EQ(ScriptedManager::s_pLast->iSerial, iCreated + 1);
  EXPECT_NE(ScriptedManager::s_pLast->iSerial, iOldSerial);
  EXPECT_EQ(pService->GetInputManager(), ScriptedManager::s_pLast);
  // The old manager may be freed by now, so the fixture's pointer is moved to the new one before
  // it is used.
  pManager = ScriptedManager::s_pLast;
  pService->LogicalUpdate(0.0f);  // the flag was cleared by the set-up
  EXPECT_EQ(ScriptedManager::s_iCreated, iCreated + 1);
  // Two updates have run on the service, but the new manager was polled once: the call that
  // rebuilt it did not poll it as well.
  EXPECT_EQ(pManager->iUpdates, 1);
}

TEST(JoystickPovMessage, Directions) {
  MessagePool pool;
  pool.Init(4096);
  struct Case {
    float fValue;
    uint32_t uDirection;
  };
  const float kPi = 3.14159265f;
  // A negative value is the centred hat and gives 0. Otherwise the circle has eight sectors of
  // pi/4, each centred on its direction, so sector 1 ends at pi/8 and begins again at 15 pi/8. For
  // pi/2, (pi/2 + pi/8) / (pi/4) is 2.5, which makes 3. Angles beyond a full turn are not wrapped:
  // 10.0 gives 1, whereas wrapping it to about 3.72 would give 6.
  const Case cases[] = {
      {-1.0f, 0}, {0.0f, 1},        {kPi / 8 - 0.001f, 1},      {kPi / 8, 2},      {kPi / 2, 3},
      {kPi, 5},   {3 * kPi / 2, 7}, {15 * kPi / 8 - 0.001f, 8}, {15 * kPi / 8, 1}, {2 * kPi, 1},
      {10.0f, 1}};
  for (const Case& c : cases) {
    JoystickPovMessage msg(0, 0, c.fValue);
    EXPECT_EQ(msg.GetDirection(), c.uDirection) << c.fValue;
  }
}

}  // namespace
