/*
 * Turns device events into pooled messages for the service's listeners. A static callback finds
 * the service through c_pInstance, and the matching event handler picks a Send method that ends in
 * NotifyListeners. No device events arrive until the birth message has run SetUpDeviceManager.
 * m_pInputManager is null before that, during a rebuild and after a failed creation, so the
 * methods that use it test it first. The cursor fields carry mouse state from one event to the
 * next, while the last window pointer is kept apart under its own lock.
 */
#include "qeb/xapp/InputService.h"

#include <algorithm>
#include <cmath>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xinput/IQebInputDevice.h"

static const QebClassInfo s_InputServiceInfo = {
    "InputService", 0, sizeof(InputService), &CLSID_InputService, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass InputService::c_class(&s_InputServiceInfo, &Service::c_class, &QebCreateTracked<InputService>,
                                    kCategoryService, nullptr);

// Device callbacks get no user pointer, so this is their only way to the service. The service
// constructed last wins.
InputService* InputService::c_pInstance = nullptr;

namespace {

// The keys of the Alt+F4 test.
constexpr uint32_t kKeyF4 = 0x3E;
// Doubles as the index of the key in the device state's key array.
constexpr uint32_t kKeyLeftAlt = 0x38;

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
// reverse the movement.
int16_t ClampDelta(int32_t iValue) {
  return static_cast<int16_t>(std::clamp<int32_t>(iValue, INT16_MIN, INT16_MAX));
}

}  // namespace

InputService::InputService() {
  c_pInstance = this;
  // Without a task manager the hook is left out here, and OnMessage installs it at birth.
  if (TaskManager* pManager = TaskManager::GetInstance())
    pManager->SetInputPoll(&InputService::PollHook, this);
}

InputService::~InputService() {
  // A service made later may have taken over c_pInstance and the poll hook; an older one must then
  // leave both alone. Clearing the pointer before the manager is released makes a late device
  // callback do nothing.
  if (c_pInstance == this) {
    c_pInstance = nullptr;
    if (TaskManager* pManager = TaskManager::GetInstance()) pManager->SetInputPoll(nullptr, nullptr);
  }
  m_FrameCallbacks.clear();
  m_pInputManager = nullptr;
}

// pContext is the service given to SetInputPoll. Poll is virtual, so a derived class's override
// runs.
void InputService::PollHook(void* pContext, float fTime) {
  static_cast<InputService*>(pContext)->Poll(fTime);
}

float InputService::Update(float) {
  // GetUpdateFlags asks for logical and graphical updates only, so a call here is unexpected.
  QEB_ASSERT(false && "should we come in here?");
  if (m_pInputManager) m_pInputManager->Update();
  return 0.0f;
}

float InputService::LogicalUpdate(float) {
  // Read and clear are one atomic step: a request raised by another thread just after a false read
  // stays set for the next tick.
  const bool bReset = m_bResetRequested.exchange(false);
  bool bSetUp = false;
  if (bReset) {
    m_pInputManager = nullptr;
    // The flag is raised again while the rebuild is under way; SetUpDeviceManager lowers it at its
    // end.
    m_bResetRequested.exchange(true);
    bSetUp = true;
  }
  // On a reset tick the pointer is already null, so the old manager gets no last poll and the new
  // one is first polled by a later Poll or tick.
  if (m_pInputManager) m_pInputManager->Update();
  if (bSetUp) SetUpDeviceManager();
  return kLogicUpdateDelay;
}

float InputService::GraphicalUpdate(float) { return kUpdateNextFrame; }

HRESULT InputService::OnMessage(Message* pMsg) {
  if (pMsg && pMsg->GetId() == kMsgTaskBirth) {
    // The task manager may have been made after the service.
    if (TaskManager* pManager = TaskManager::GetInstance())
      pManager->SetInputPoll(&InputService::PollHook, this);
    SetUpDeviceManager();
  }
  // The base class gets every message, the birth message included, after the devices are set up.
  return Service::OnMessage(pMsg);
}

void InputService::SetUpDeviceManager() {
  // Lets go of the old manager before the new one is created, so the service never holds two.
  m_pInputManager = nullptr;
  if (IXUnknown* pObject = Qebmo::GetInstance()->CreateObject(CLSID_QebInputDeviceManagerDx)) {
    // The new object has no reference yet: hold one while asking for the
    // interface, so that a refusal destroys it.
    pObject->AddRef();
    IQebInputDeviceManager* pManager = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IQebInputDeviceManager, reinterpret_cast<void**>(&pManager))))
      m_pInputManager.Attach(pManager);
    pObject->Release();
  }
  QEB_ASSERT(m_pInputManager);
  // A failed creation leaves the service running without devices.
  if (m_pInputManager) {
    m_pInputManager->RefreshConnections(false);
    m_pInputManager->AddDeviceCallback(&InputService::KeyboardCallback, 0);
    m_pInputManager->AddDeviceCallback(&InputService::GameControllerCallback, 2);
    m_pInputManager->AddDeviceCallback(&InputService::MouseCallback, 1);
  }
  // Lowered even when creation failed: another attempt needs a new RequestReset or birth message.
  m_bResetRequested.exchange(false);
}

void InputService::RunGraphicalUpdate(float fTime) { GraphicalUpdate(fTime); }

void InputService::Poll(float) {
  if (m_pInputManager) m_pInputManager->Update();
  // A callback may add or remove callbacks: walk a copy.
  const std::vector<FrameCallback> callbacks = m_FrameCallbacks;
  // Because of the copy, a callback removed during this pass still runs in it, so its pUser must
  // stay valid until the pass ends. One added during the pass first runs at the next Poll.
  for (const FrameCallback& c : callbacks)
    if (c.pfnCallback) c.pfnCallback(c.pUser);
}

HRESULT InputService::AddFrameCallback(InputFrameCallback pfnCallback, void* pUser) {
  // Duplicates are kept: a pair added twice runs twice per Poll and needs two removals.
  m_FrameCallbacks.push_back(FrameCallback{pfnCallback, pUser});
  return 0;
}

HRESULT InputService::RemoveFrameCallback(InputFrameCallback pfnCallback, void* pUser) {
  for (auto it = m_FrameCallbacks.begin(); it != m_FrameCallbacks.end(); ++it) {
    if (it->pfnCallback == pfnCallback && it->pUser == pUser) {
      m_FrameCallbacks.erase(it);
      return 0;
    }
  }
  return E_FAIL;
}

HRESULT InputService::ResetDevices() {
  if (m_pInputManager) m_pInputManager->ResetDevices();
  return 0;
}

HRESULT InputService::ReportDeviceStatus() {
  // Having no manager counts as success with nothing to report, unlike GetDeviceStatus, which
  // fails.
  if (!m_pInputManager) return 0;
  unsigned uCount = 0;
  IQebInputDevice* const* ppDevices = m_pInputManager->GetConnectedDevices(&uCount);
  for (unsigned i = 0; i < uCount; ++i) {
    IQebInputDevice* pDevice = ppDevices[i];
    if (!pDevice) continue;
    const uint32_t uStatus = pDevice->IsAttached() ? 0u : 2u;
    switch (pDevice->GetDeviceKind()) {
      case kInputDeviceKeyboard:
        // Keyboards report index 0 wherever they stand in the list; mice and controllers report
        // their list position. Empty slots are skipped but still counted, so a mouse after one
        // empty slot reports 1.
        SendStatusMessage(kMsgStatusKeyboard, 0, uStatus, 0xFFFFFFFFu);
        break;
      case kInputDeviceMouse:
        SendStatusMessage(kMsgStatusMouse, i, uStatus, 0xFFFFFFFFu);
        break;
      case kInputDeviceGameController:
        SendStatusMessage(kMsgStatusGameController, i, uStatus, 0xFFFFFFFFu);
        break;
      default:
        break;
    }
  }
  return 0;
}

HRESULT InputService::GetDeviceStatus(uint32_t uDeviceKind, uint32_t* pStatus) {
  // *pStatus is written only on success, so a caller must check the result before reading it.
  if (!m_pInputManager || pStatus == nullptr) return E_FAIL;
  unsigned uCount = 0;
  IQebInputDevice* const* ppDevices = m_pInputManager->GetConnectedDevices(&uCount);
  for (unsigned i = 0; ppDevices != nullptr && i < uCount; ++i) {
    if (ppDevices[i] == nullptr || ppDevices[i]->GetDeviceKind() != uDeviceKind) continue;
    *pStatus = ppDevices[i]->IsAttached() ? 0u : 2u;
    return 0;
  }
  return E_FAIL;
}

void InputService::RequestReset() { m_bResetRequested.exchange(true); }

IQebInputDevice* InputService::GetConnectedDevice(unsigned uIndex) {
  return m_pInputManager ? m_pInputManager->GetConnectedDevice(uIndex) : nullptr;
}

HRESULT InputService::PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) {
  // Recorded before the manager is tried, so the position is kept even when the call returns
  // E_FAIL.
  if (bMotion && iCode == 0) {
    // The lock ends with this block. Held across the manager call, it would deadlock a
    // GetLastPointer made from inside that call, as the mutex is not recursive.
    const std::lock_guard<std::mutex> lock(m_PointerLock);
    m_bHasPointer = true;
    m_fPointerX = fX;
    m_fPointerY = fY;
  }
  return m_pInputManager ? m_pInputManager->PushMouseEvent(iCode, bState, bMotion, fX, fY) : E_FAIL;
}

bool InputService::GetLastPointer(float* pfX, float* pfY) const {
  const std::lock_guard<std::mutex> lock(m_PointerLock);
  // The outputs stay untouched when there is no position yet.
  if (!m_bHasPointer) return false;
  if (pfX != nullptr) *pfX = m_fPointerX;
  if (pfY != nullptr) *pfY = m_fPointerY;
  return true;
}

HRESULT InputService::ForwardDeviceOperation(uint32_t uA) {
  return m_pInputManager ? m_pInputManager->ForwardDeviceOperation(uA) : E_FAIL;
}

HRESULT InputService::ForwardDeviceQuery(uint32_t uA) {
  return m_pInputManager ? m_pInputManager->ForwardDeviceQuery(uA) : E_FAIL;
}

float InputService::ApplyAxisDeadZone(float fValue) {
  const float fMagnitude = std::fabs(fValue);
  if (fMagnitude < kAxisDeadZone) return 0.0f;
  // Rescaling makes the output start from 0 at the zone's edge instead of jumping to 0.25. For
  // -0.625: (0.625 - 0.25) / 0.75 = 0.5, returned as -0.5.
  const float fScaled = (fMagnitude - kAxisDeadZone) / (1.0f - kAxisDeadZone);
  return fValue < 0.0f ? -fScaled : fScaled;
}

// -- Device callbacks ---------------------------------------------------------

void InputService::KeyboardCallback(IQebInputDevice* pDevice, const DeviceEvent* pEvent) {
  if (c_pInstance && pEvent) c_pInstance->OnKeyboardEvent(pDevice, *pEvent);
}

void InputService::GameControllerCallback(IQebInputDevice*, const DeviceEvent* pEvent) {
  if (c_pInstance && pEvent) c_pInstance->OnGameControllerEvent(*pEvent);
}

void InputService::MouseCallback(IQebInputDevice*, const DeviceEvent* pEvent) {
  if (c_pInstance && pEvent) c_pInstance->OnMouseEvent(*pEvent);
}

void InputService::OnKeyboardEvent(IQebInputDevice* pDevice, const DeviceEvent& event) {
  // In a status event uCode carries the status, not a key, so it must be handled before the key
  // test.
  if (event.uType == kInputEventStatus) {
    SendStatusMessage(kMsgStatusKeyboard, 0, event.uCode, 0xFFFFFFFFu);
    return;
  }
  const bool bPressed = event.value.bValue != 0;
  // Only the press is tested: the release of F4 still goes out as a normal key message.
  if (event.uCode == kKeyF4 && bPressed && pDevice) {
    bool bAltDown = false;
    if (IXDeviceState* pState = pDevice->GetState()) {
      unsigned uCount = 0;
      const uint8_t* pKeys = pState->GetKeys(&uCount);
      // The array must hold at least 57 entries before index 0x38 may be read.
      bAltDown = pKeys && uCount > kKeyLeftAlt && pKeys[kKeyLeftAlt] != 0;
    }
    if (bAltDown) {
      Message* pQuit = new Message(kMsgAltF4);
      if (IXApplication* pApp = QebGetApplication()) pApp->OnMessage(pQuit);
      // The press is withheld from listeners even when there is no application to take the
      // message.
      return;
    }
  }
  SendKeyboardMessage(event.uCode, bPressed);
}

void InputService::OnGameControllerEvent(const DeviceEvent& event) {
  // Input messages carry the device index in 8 bits, while the status message below keeps the full
  // value.
  const uint8_t uDevice = static_cast<uint8_t>(event.uDeviceIndex);
  switch (event.uType) {
    case kInputControlButton:
      SendJoystickButtonMessage(event.uCode, uDevice, event.value.bValue != 0);
      break;
    case kInputControlAxis:
      // Only axes pass through the dead zone; hat values go out unchanged.
      SendJoystickAxisMessage(event.uCode, uDevice, ApplyAxisDeadZone(event.value.fValue));
      break;
    case kInputControlHat:
      SendJoystickPovMessage(event.uCode, uDevice, event.value.fValue);
      break;
    case kInputEventTouchPad: {
      const uint32_t aWords[2] = {event.aWords[0], event.aWords[1]};
      SendTouchPadMessage(aWords, event.aShorts, event.uByte);
      break;
    }
    case kInputEventGesture:
      SendGestureIndexMessage(event.aWords);
      break;
    case kInputEventStatus:
      SendStatusMessage(kMsgStatusGameController, event.uDeviceIndex, event.uCode, event.uExtra);
      break;
    default:
      break;
  }
}

void InputService::OnMouseEvent(const DeviceEvent& event) {
  switch (event.uType) {
    case kInputControlButton: {
      // Codes 0 to 7 go through the table, so device button 1 is sent as 2 and button 2 as 1.
      // Higher codes pass unchanged, which also keeps the index inside the table.
      const uint32_t uCode = event.uCode < 8 ? kMouseButtonCodes[event.uCode] : event.uCode;
      SendMouseEventMessage(
          event.value.bValue ? MouseEventMessage::kButtonDown : MouseEventMessage::kButtonUp, uCode, 0, 0,
          m_fCursorX, m_fCursorY, 0.0f);
      break;
    }
    case kInputControlRelativeAxis: {
      const int32_t iValue = event.value.iValue;
      if (event.uCode == 0) {
        // The cursor moves by the full count, and only the delta in the message is limited to 16
        // bits. From 0, 32 counts give 32 * 0.003125 = 0.1. At an edge the cursor stops but the
        // delta is still sent.
        m_fCursorX = std::clamp(m_fCursorX + static_cast<float>(iValue) * m_fXScale, -1.0f, 1.0f);
        SendMouseEventMessage(MouseEventMessage::kMove, MouseEventMessage::kNoButton, ClampDelta(iValue), 0,
                              m_fCursorX, m_fCursorY, 0.0f);
      } else if (event.uCode == 1) {
        // Subtracted, so positive counts lower the cursor: 24 counts from 0 give about -0.1.
        m_fCursorY = std::clamp(m_fCursorY - static_cast<float>(iValue) * m_fYScale, -1.0f, 1.0f);
        SendMouseEventMessage(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 0, ClampDelta(iValue),
                              m_fCursorX, m_fCursorY, 0.0f);
      } else {
        // Any axis other than 0 and 1 is taken as the wheel: a value of 120 is sent as 1.2.
        SendMouseEventMessage(MouseEventMessage::kWheel, MouseEventMessage::kNoButton, 0, 0, m_fCursorX,
                              m_fCursorY, static_cast<float>(iValue) * m_fWheelScale);
      }
      break;
    }
    case kInputEventPointer:
      // Replaces the cursor outright; later relative movement continues from here.
      m_fCursorX = event.value.fValue;
      m_fCursorY = event.fY;
      SendMouseEventMessage(MouseEventMessage::kAbsolutePosition, MouseEventMessage::kNoButton, 0, 0,
                            m_fCursorX, m_fCursorY, 0.0f);
      break;
    case kInputEventStatus:
      SendStatusMessage(kMsgStatusMouse, event.uDeviceIndex, event.uCode, 0xFFFFFFFFu);
      break;
    default:
      QEB_ASSERT(false);
      break;
  }
}

// -- Sends --------------------------------------------------------------------

HRESULT InputService::SendKeyboardMessage(uint32_t uKeyCode, bool bPressed) {
  // As in the other sends, new takes a block from the message pool and nothing deletes it. The
  // ring reuses the block later, so a listener that needs the data beyond the call must copy it.
  return NotifyListeners(new KeyboardMessage(uKeyCode, bPressed));
}

HRESULT InputService::SendStatusMessage(uint16_t uId, uint32_t uDeviceIndex, uint32_t uStatus,
                                        uint32_t uExtra) {
  return NotifyListeners(new StatusMessage(uId, uDeviceIndex, uStatus, uExtra));
}

HRESULT InputService::SendJoystickButtonMessage(uint32_t uButton, uint8_t uDeviceIndex, bool bPressed) {
  return NotifyListeners(new JoystickButtonMessage(uButton, uDeviceIndex, bPressed));
}

HRESULT InputService::SendJoystickAxisMessage(uint32_t uAxis, uint8_t uDeviceIndex, float fValue) {
  return NotifyListeners(new JoystickAxisMessage(uAxis, uDeviceIndex, fValue));
}

HRESULT InputService::SendMouseEventMessage(uint32_t uEvent, uint32_t uCode, int16_t iDeltaX, int16_t iDeltaY,
                                            float fCursorX, float fCursorY, float fWheel) {
  return NotifyListeners(
      new MouseEventMessage(uEvent, uCode, iDeltaX, iDeltaY, 0, fCursorX, fCursorY, fWheel));
}

HRESULT InputService::SendJoystickPovMessage(uint32_t uHat, uint8_t uDeviceIndex, float fValue) {
  return NotifyListeners(new JoystickPovMessage(uHat, uDeviceIndex, fValue));
}

HRESULT InputService::SendTouchPadMessage(const uint32_t aWords[2], const int16_t aShorts[6], uint8_t uByte) {
  return NotifyListeners(new TouchPadMessage(aWords, aShorts, uByte));
}

HRESULT InputService::SendGestureIndexMessage(const uint32_t aWords[3]) {
  return NotifyListeners(new GestureIndexMessage(aWords));
}

HRESULT InputService::SendPointerEventMessage(const float aValues[4], uint32_t uWord) {
  return NotifyListeners(new PointerEventMessage(aValues, uWord));
}

HRESULT InputService::SendAccelerometerEventMessage(const float aValues[3], uint8_t uByte0, uint8_t uByte1) {
  return NotifyListeners(new AccelerometerEventMessage(aValues, uByte0, uByte1));
}

HRESULT InputService::OnPointerRecord(const PointerRecord& record) {
  // Records go straight to the listeners without passing the device manager or its callbacks, so
  // this works without a manager.
  return SendPointerEventMessage(record.aValues, record.uWord);
}

HRESULT InputService::OnAccelerometerRecord(const AccelerometerRecord& record) {
  return SendAccelerometerEventMessage(record.aValues, record.aBytes[0], record.aBytes[1]);
}
