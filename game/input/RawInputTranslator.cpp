/*
 * Turns the input service's raw messages into action values on registered sources: one keyboard,
 * one mouse, ten pads and ten pointers. The constructor builds the sources, but nothing is heard
 * until the task's birth message makes the translator register its listener and its frame
 * callback. Keys, buttons, axes and hats are written to their source at once, while mouse movement
 * and wheel are accumulated first. The frame callback moves pointer 0 and publishes the movement;
 * the logic tick publishes the wheel and later zeroes the movement. Both share the accumulators
 * and the two movement flags, so a change to one side must be checked against the other.
 */
#include "game/input/RawInputTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/gui/GuiScreen.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xinput/QebInputTypes.h"

static const QebClassInfo s_RawInputTranslatorInfo = {"RawInputTranslator",
                                                      0,
                                                      sizeof(RawInputTranslator),
                                                      &CLSID_RawInputTranslator,
                                                      &g_GameUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
XServiceClass RawInputTranslator::c_class(&s_RawInputTranslatorInfo, &Service::c_class,
                                          &QebCreateTracked<RawInputTranslator>, kCategoryService, nullptr);

// Set by the constructor; the destructor clears it only while it still points at the dying object,
// so a newer instance is not forgotten.
RawInputTranslator* RawInputTranslator::c_pTheInstance = nullptr;

namespace RawInputTranslatorLocal {

// The shell reads it on the main thread to show the cursor.
int32_t g_iLastDeviceKind = RawInputTranslator::kDevice_None;
// Null until SetSizeQuery installs one; then its answer is used as it comes, in place of the
// screen's sizes.
RawInputTranslator::SizeQuery g_pfnSizes = nullptr;
// Read once, in the constructor, so it must be installed before the translator is created to have
// an effect.
RawInputTranslator::OptionQuery g_pfnOption = nullptr;

// Entry i is added to the device with number i and looked up again under the same index, so the
// order here must follow the kPointer_ constants.
constexpr const char* kPointerActionNames[RawInputTranslator::kPointer_Count] = {
    "GuiPosX", "GuiPosY",    "NormalisedPosX", "NormalisedPosY", "DeltaX",
    "DeltaY",  "MouseMoved", "TargetWorldX",   "TargetWorldY"};
// Entries 0 to 2 are indexed by the button code of a mouse message; entry 3 is the wheel, written
// by LogicalUpdate alone.
constexpr const char* kMouseActionNames[4] = {"MouseLeft", "MouseMiddle", "MouseRight", "MouseWheel"};
// Movement and wheel that pile up from a broken device stay finite.
constexpr float kMaxAccumulated = 1.0e6f;
// Limits the magnitude only: a negative sensitivity is accepted and reverses the movement.
constexpr float kMaxSensitivity = 100.0f;
// A non-finite addend leaves the total as it was, and the sum is clamped: 999999 + 5 gives
// 1000000. The total stays finite as long as it started finite.
float Accumulate(float fTotal, float fAdd) {
  return std::isfinite(fAdd) ? std::clamp(fTotal + fAdd, -kMaxAccumulated, kMaxAccumulated) : fTotal;
}
// Pad buttons are coded with the top bit set, axes without.
constexpr uint32_t kPadButtonBit = 0x80000000u;

// The caller passes its own __LINE__, since the macro used in here would name this helper's line.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// A new source over the device, added to the registry; null when the
// registry refuses it (a full table).
QebPtr<InputSource> AddSource(const char* pszName, InputDevice* pDevice) {
  QebPtr<InputSource> pSource = new InputSource(pszName, pDevice);
  if (FAILED(InputSystem::AddSource(pSource.Get()))) return nullptr;
  return pSource;
}

// Takes the pointer by reference so that the member itself ends up null. A source that was never
// created, or was refused by the registry, is already null and is skipped.
void RemoveSource(QebPtr<InputSource>& rpSource) {
  if (rpSource) InputSystem::RemoveSource(rpSource.Get());
  rpSource = nullptr;
}

}  // namespace RawInputTranslatorLocal

void RawInputTranslator::SetSizeQuery(SizeQuery pfnQuery) { RawInputTranslatorLocal::g_pfnSizes = pfnQuery; }
void RawInputTranslator::SetOptionQuery(OptionQuery pfnQuery) {
  RawInputTranslatorLocal::g_pfnOption = pfnQuery;
}
int32_t RawInputTranslator::GetLastDeviceKind() { return RawInputTranslatorLocal::g_iLastDeviceKind; }
void RawInputTranslator::SetLastDeviceKind(int32_t iKind) {
  RawInputTranslatorLocal::g_iLastDeviceKind = iKind;
}

// An installed query wins, then the inited screen, then the defaults of Sizes. The GUI and display
// pairs are judged separately, and a pair counts only if both its sides are positive: a GUI size
// of 1280 by 0 leaves the default GUI size in place.
RawInputTranslator::Sizes RawInputTranslator::GetSizes() {
  if (RawInputTranslatorLocal::g_pfnSizes != nullptr) return RawInputTranslatorLocal::g_pfnSizes();
  Sizes sizes;
  if (Gui::ScreenInited()) {
    const Gui::Point gui = Gui::GetGuiSize();
    const Gui::Point screen = Gui::GetScreenSize();
    if (gui.x > 0.0f && gui.y > 0.0f) {
      sizes.fGuiWidth = gui.x;
      sizes.fGuiHeight = gui.y;
    }
    if (screen.x > 0.0f && screen.y > 0.0f) {
      sizes.fDisplayWidth = screen.x;
      sizes.fDisplayHeight = screen.y;
    }
  }
  return sizes;
}

// The order of the steps matters. The pointer device needs its actions before they are looked up,
// and step 5 must come before step 6, because SetPointerAction silently ignores an action whose
// index is still -1.
RawInputTranslator::RawInputTranslator() {
  using namespace RawInputTranslatorLocal;
  // A second instance is reported but not refused: it takes over the instance pointer.
  if (c_pTheInstance != nullptr) Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // 1. The translator's own device.
  m_pPointerDevice = new InputDevice("Pointer");
  for (uint32_t i = 0; i < kPointer_Count; ++i) m_pPointerDevice->AddAction(kPointerActionNames[i], i);
  // 2. The keyboard.
  if (InputDevice* pKeyboard = InputSystem::FindDevice("Keyboard"))
    m_pKeyboard = AddSource("Keyboard", pKeyboard);
  // 3. The mouse and its four actions.
  g_iLastDeviceKind = kDevice_None;
  if (InputDevice* pMouse = InputSystem::FindDevice("Mouse")) {
    m_pMouse = AddSource("Mouse", pMouse);
    for (int32_t i = 0; i < 4; ++i) {
      // With a mouse device whose source was refused, each of the four lookups is reported;
      // without a mouse device the block is skipped and nothing is reported.
      uint32_t uIndex = 0;
      if (m_pMouse && SUCCEEDED(m_pMouse->FindActionByName(kMouseActionNames[i], &uIndex)))
        m_aiMouseActions[i] = static_cast<int32_t>(uIndex);
      else
        Report(__LINE__, "XSUCCEEDED(Result)");
    }
  }
  // 4. Ten pads over the one pad device.
  if (InputDevice* pPad = InputSystem::FindDevice("GamePad")) {
    // The number in the name is the device index that pad messages carry, so an event of device 3
    // goes to GamePad3. The pads share one device but have a source each, which keeps their values
    // apart.
    for (uint32_t p = 0; p < kMaxPads; ++p) {
      char szName[16];
      std::snprintf(szName, sizeof(szName), "GamePad%u", p);
      m_apPads[p] = AddSource(szName, pPad);
    }
  }
  // 5. The pointer actions.
  for (uint32_t i = 0; i < kPointer_Count; ++i) {
    uint32_t uIndex = 0;
    // -1 marks an action that was not found; SetPointerAction tests for it before the index is
    // cast to unsigned.
    m_aiPointerActions[i] = -1;
    if (SUCCEEDED(m_pPointerDevice->FindActionByName(kPointerActionNames[i], &uIndex)))
      m_aiPointerActions[i] = static_cast<int32_t>(uIndex);
    else
      Report(__LINE__, "XSUCCEEDED(Result)");
  }
  // 6. Ten pointers at the GUI rectangle's centre.
  const Sizes sizes = GetSizes();
  // A GUI of 1280 by 720 puts the pointers at 640, 360.
  const float fCentreX = sizes.fGuiWidth * 0.5f;
  const float fCentreY = sizes.fGuiHeight * 0.5f;
  for (uint32_t p = 0; p < kMaxPointers; ++p) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "Pointer%u", p);
    m_apPointers[p] = AddSource(szName, m_pPointerDevice.Get());
    SetPointerAction(p, kPointer_GuiPosX, fCentreX);
    SetPointerAction(p, kPointer_GuiPosY, fCentreY);
    SetPointerAction(p, kPointer_DeltaX, 0.0f);
    SetPointerAction(p, kPointer_DeltaY, 0.0f);
    // UpdatePointer moves on from this stored position, not from the source's value, so the two
    // must start out equal.
    m_aPointers[p][0] = fCentreX;
    m_aPointers[p][1] = fCentreY;
  }
  // 7. Movement, wheel and the sensitivity option.
  m_fAccumulatedX = m_fAccumulatedY = 0.0f;
  m_fWheel = 0.0f;
  m_fSensitivity = 1.0f;
  float fOption = 0.0f;
  if (g_pfnOption != nullptr && g_pfnOption("?MouseSensitivity", &fOption)) SetMouseSensitivity(fOption);
}

// Unregisters first, so that no message or frame callback arrives while the sources are being
// taken away. The pointer device is let go last, after the sources built over it.
RawInputTranslator::~RawInputTranslator() {
  Unregister();
  RawInputTranslatorLocal::RemoveSource(m_pKeyboard);
  RawInputTranslatorLocal::RemoveSource(m_pMouse);
  for (QebPtr<InputSource>& rpPad : m_apPads) RawInputTranslatorLocal::RemoveSource(rpPad);
  for (QebPtr<InputSource>& rpPointer : m_apPointers) RawInputTranslatorLocal::RemoveSource(rpPointer);
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  m_Listeners.clear();
  m_pPointerDevice = nullptr;
}

// A non-finite value keeps the previous factor; 250 becomes 100 and -250 becomes -100. The factor
// applies to relative mouse moves only, not to AddPointerDelta or absolute positions.
void RawInputTranslator::SetMouseSensitivity(float fSensitivity) {
  using RawInputTranslatorLocal::kMaxSensitivity;
  if (std::isfinite(fSensitivity))
    m_fSensitivity = std::clamp(fSensitivity, -kMaxSensitivity, kMaxSensitivity);
}

// Starts by undoing an earlier registration, so calling it twice does not deliver input twice.
// Without an input service it returns with nothing registered. The result of adding the frame
// callback is kept so that Unregister removes it only if it was really added.
void RawInputTranslator::Register() {
  Unregister();
  InputService* pService = InputService::GetInstance();
  if (pService == nullptr) return;
  m_pInputListener = std::make_unique<TaskListener>();
  pService->AddListener(this, m_pInputListener.get(), 0);
  m_bFrameCallback = SUCCEEDED(pService->AddFrameCallback(&RawInputTranslator::UpdatePointerCallback, this));
  // The window read the pointer before this translator listened: pointer 0
  // starts there, not at the centre, with no device change.
  float fX = 0.0f, fY = 0.0f;
  // This only queues the position; pointer 0 gets there in the next UpdatePointer.
  if (pService->GetLastPointer(&fX, &fY)) SetPointerPosition(0, fX, fY);
  // The keyboard and the mouse told their status at the input's first poll,
  // before this translator listened; without it their sources stayed "not
  // connected" for good, and whatever waits for a connected keyboard (the
  // control remap's capture) never heard a key.
  uint32_t uStatus = 0;
  if (SUCCEEDED(pService->GetDeviceStatus(kInputDeviceKeyboard, &uStatus)))
    SetSourceState(m_pKeyboard.Get(), static_cast<int32_t>(uStatus), -1, -1);
  if (SUCCEEDED(pService->GetDeviceStatus(kInputDeviceMouse, &uStatus)))
    SetSourceState(m_pMouse.Get(), static_cast<int32_t>(uStatus), -1, -1);
}

// Runs on task death, in the destructor and at the start of Register, so it must be harmless when
// repeated: the flag and the null check turn a second call into a no-op. The listener is
// disconnected before it is freed, because the service was handed its raw pointer.
void RawInputTranslator::Unregister() {
  if (m_bFrameCallback) {
    if (InputService* pService = InputService::GetInstance())
      pService->RemoveFrameCallback(&RawInputTranslator::UpdatePointerCallback, this);
    m_bFrameCallback = false;
  }
  if (m_pInputListener && m_pInputListener->IsConnected()) BaseTask::RemoveListener(m_pInputListener.get());
  m_pInputListener.reset();
}

// Duplicates are not filtered: a pair added twice is called twice per update and must be removed
// twice. The user pointer is kept raw and has to stay valid until then.
HRESULT RawInputTranslator::AddPointerListener(PointerListener pfnListener, void* pUser) {
  m_Listeners.push_back(Listener{pfnListener, pUser});
  return 0;
}

// Function and user pointer must both match, and only the first match goes. It returns right after
// the erase, which invalidates the iterator; an unknown pair gives E_FAIL.
HRESULT RawInputTranslator::RemovePointerListener(PointerListener pfnListener, void* pUser) {
  for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
    if (it->pfnListener == pfnListener && it->pUser == pUser) {
      m_Listeners.erase(it);
      return 0;
    }
  return E_FAIL;
}

float RawInputTranslator::LogicalUpdate(float) {
  // The wheel lasts one tick: if 2 has piled up, this tick publishes 2 and the next one 0, unless
  // more arrives in between.
  if (m_pMouse && m_aiMouseActions[3] >= 0)
    m_pMouse->SetActionValue(static_cast<uint32_t>(m_aiMouseActions[3]), m_fWheel);
  m_fWheel = 0.0f;
  // The frame's movement is the first tick's to read: a frame of several
  // ticks must not move the target or the camera once per tick.
  if (m_bMovementFresh) {
    m_bMovementFresh = false;
    m_bMovementHeld = true;
  } else if (m_bMovementHeld) {
    ClearMovement();
  }
  return kLogicUpdateDelay;
}

// Lets a reader use the movement up at once instead of leaving it until a second tick. With
// neither flag set, the actions have nothing left to clear.
void RawInputTranslator::OnMovementRead() {
  if (m_bMovementFresh || m_bMovementHeld) ClearMovement();
}

// Zeroes the published movement but leaves the positions and the accumulators alone, so movement
// that arrived since the last UpdatePointer still comes through. The unread sums may keep old
// numbers, because UpdatePointer adds them only while the fresh flag is set.
void RawInputTranslator::ClearMovement() {
  m_bMovementFresh = false;
  m_bMovementHeld = false;
  for (uint32_t p = 0; p < kMaxPointers; ++p)
    for (uint32_t uAction : {kPointer_DeltaX, kPointer_DeltaY, kPointer_MouseMoved, kPointer_TargetWorldX,
                             kPointer_TargetWorldY})
      SetPointerAction(p, uAction, 0.0f);
}

// The pointer's per-frame work hangs on the input service's callback, not on this update.
float RawInputTranslator::GraphicalUpdate(float) { return kUpdateNextFrame; }

HRESULT RawInputTranslator::OnMessage(Message* pMsg) {
  if (pMsg == nullptr) return Service::OnMessage(pMsg);
  switch (pMsg->GetId()) {
    case kMsgTaskBirth: {
      const HRESULT hr = Service::OnMessage(pMsg);
      // Input is connected only once the base class has accepted the birth; a failed birth leaves
      // nothing registered.
      if (FAILED(hr)) return E_FAIL;
      Register();
      return hr;
    }
    case kMsgTaskDeath:
      // A removed service hears no more input while it waits to be freed.
      Unregister();
      return Service::OnMessage(pMsg);
    case kMsgKeyboard: {
      const auto* pKey = static_cast<const KeyboardMessage*>(pMsg);
      OnKey(pKey->GetKeyCode(), pKey->IsPressed());
      return 0;
    }
    case kMsgStatusKeyboard:
      SetSourceState(m_pKeyboard.Get(),
                     static_cast<int32_t>(static_cast<const StatusMessage*>(pMsg)->m_uStatus), -1, -1);
      return 0;
    case kMsgStatusGameController: {
      const auto* pStatus = static_cast<const StatusMessage*>(pMsg);
      // The index comes from the message, so it is checked before it selects a pad; a status for a
      // higher device is dropped.
      if (pStatus->m_uDeviceIndex < kMaxPads)
        SetSourceState(m_apPads[pStatus->m_uDeviceIndex].Get(), static_cast<int32_t>(pStatus->m_uStatus),
                       static_cast<int32_t>(pStatus->m_uDeviceIndex),
                       static_cast<int32_t>(pStatus->m_uExtra));
      return 0;
    }
    case kMsgStatusMouse:
      SetSourceState(m_pMouse.Get(), static_cast<int32_t>(static_cast<const StatusMessage*>(pMsg)->m_uStatus),
                     -1, -1);
      return 0;
    case kMsgJoystickButton: {
      const auto* pButton = static_cast<const JoystickButtonMessage*>(pMsg);
      OnPadButton(pButton->m_uDeviceIndex, pButton->m_uButton, pButton->m_bPressed != 0);
      return 0;
    }
    case kMsgJoystickAxis: {
      const auto* pAxis = static_cast<const JoystickAxisMessage*>(pMsg);
      OnPadAxis(pAxis->m_uDeviceIndex, pAxis->m_uAxis, pAxis->m_fValue);
      return 0;
    }
    case kMsgMouseEvent:
      OnMouseEvent(*pMsg);
      return 0;
    case kMsgJoystickPov: {
      const auto* pHat = static_cast<const JoystickPovMessage*>(pMsg);
      OnPadHat(pHat->m_uDeviceIndex, pHat->GetDirection());
      return 0;
    }
    case kMsgTouchPad:
      return 0;
    case kMsgGestureIndex: {
      const auto* pGesture = static_cast<const GestureIndexMessage*>(pMsg);
      // The first word is the pad index. A gesture changes no action value, only the last device
      // kind, and only if that pad has a source.
      if (pGesture->m_aWords[0] < kMaxPads && m_apPads[pGesture->m_aWords[0]]) SetLastDeviceKind(kDevice_Pad);
      return 0;
    }
    default:
      return Service::OnMessage(pMsg);
  }
}

// An unchanged state returns early, so a repeated status does not zero actions that are being
// held. The third parameter is unused, and the argument matters only for status 3.
void RawInputTranslator::SetSourceState(InputSource* pSource, int32_t iState, int32_t, int32_t iArgument) {
  if (pSource == nullptr || iState == pSource->GetState()) return;
  constexpr int32_t kConnectedWithArgument = 3;
  // Status 3 is not stored through SetState; it is passed on below as a connection event with its
  // argument and counted as connected. The tests that follow therefore read the source's own
  // state, not iState.
  if (iState != kConnectedWithArgument) pSource->SetState(iState);
  // A connected source starts with every action at 0, so a button held before the change does not
  // stay pressed.
  if (pSource->GetState() == InputSource::kState_Connected)
    for (uint32_t i = 0; i < pSource->GetActionCount(); ++i) pSource->SetActionValue(i, 0.0f);
  if (iState == kConnectedWithArgument) {
    pSource->RecordConnectionEvent(iArgument);
    pSource->CountState(InputSource::kState_Connected);
  }
  pSource->ReportConnected(pSource->GetState() == InputSource::kState_Connected);
}

void RawInputTranslator::OnKey(uint32_t uCode, bool bPressed) {
  // Only the built-in devices' absence leaves the source null; then a key
  // has nowhere to go.
  if (!m_pKeyboard) return;
  uint32_t uIndex = 0;
  if (FAILED(m_pKeyboard->FindActionByCode(uCode, &uIndex))) return;
  m_pKeyboard->SetActionValue(uIndex, bPressed ? 1.0f : 0.0f);
  // A release clears the action but does not claim the last device: letting go of a key after
  // using the mouse leaves the mouse as the last one.
  if (bPressed) SetLastDeviceKind(kDevice_Keyboard);
}

void RawInputTranslator::SetMouseButton(uint32_t uButton, float fValue) {
  // The limit is 2 although the table has four entries: a button code of 3 would otherwise write
  // the wheel's action.
  if (uButton > 2 || !m_pMouse || m_aiMouseActions[uButton] < 0) return;
  m_pMouse->SetActionValue(static_cast<uint32_t>(m_aiMouseActions[uButton]), fValue);
}

void RawInputTranslator::OnMouseEvent(const Message& rMsg) {
  const auto& rMouse = static_cast<const MouseEventMessage&>(rMsg);
  switch (rMouse.m_uEvent) {
    case MouseEventMessage::kMove: {
      const float fX = static_cast<float>(rMouse.m_iDeltaX) * m_fSensitivity;
      const float fY = static_cast<float>(rMouse.m_iDeltaY) * m_fSensitivity;
      m_fAccumulatedX = RawInputTranslatorLocal::Accumulate(m_fAccumulatedX, fX);
      // Device Y grows downwards, the accumulator upwards. A move of 5 down is stored as -5, and
      // UpdatePointer subtracts it again, so the GUI position grows by 5 times the scale.
      m_fAccumulatedY = RawInputTranslatorLocal::Accumulate(m_fAccumulatedY, -fY);
      // A move that comes to zero, also through a sensitivity of 0, does not claim the last
      // device.
      if (fX != 0.0f || fY != 0.0f) SetLastDeviceKind(kDevice_Mouse);
      break;
    }
    case MouseEventMessage::kButtonDown:
    case MouseEventMessage::kButtonUp:
      // Unlike keys and pad buttons, a mouse button claims the last device on release too.
      SetLastDeviceKind(kDevice_Mouse);
      SetMouseButton(rMouse.m_uCode, rMouse.m_uEvent == MouseEventMessage::kButtonDown ? 1.0f : 0.0f);
      break;
    case MouseEventMessage::kWheel:
      m_fWheel = RawInputTranslatorLocal::Accumulate(m_fWheel, rMouse.m_fWheel);
      SetLastDeviceKind(kDevice_Mouse);
      break;
    case MouseEventMessage::kAbsolutePosition:
      SetPointerPosition(0, rMouse.m_fCursorX, rMouse.m_fCursorY);
      SetLastDeviceKind(kDevice_Mouse);
      break;
    default:
      break;
  }
}

void RawInputTranslator::OnPadButton(uint32_t uPad, uint32_t uButton, bool bPressed) {
  InputSource* pPad = GetPadSource(uPad);
  if (pPad == nullptr) return;
  uint32_t uIndex = 0;
  // The top bit keeps the two code ranges apart: button 2 is looked up as 0x80000002, axis 2 as 2.
  if (FAILED(pPad->FindActionByCode(uButton | RawInputTranslatorLocal::kPadButtonBit, &uIndex))) return;
  pPad->SetActionValue(uIndex, bPressed ? 1.0f : 0.0f);
  if (bPressed) SetLastDeviceKind(kDevice_Pad);
}

void RawInputTranslator::OnPadAxis(uint32_t uPad, uint32_t uAxis, float fValue) {
  InputSource* pPad = GetPadSource(uPad);
  if (pPad == nullptr) return;
  uint32_t uIndex = 0;
  // A device that is not a pad may send anything: only finite values in
  // the axis range reach the bindings.
  if (SUCCEEDED(pPad->FindActionByCode(uAxis, &uIndex)))
    pPad->SetActionValue(uIndex, std::isfinite(fValue) ? std::clamp(fValue, -1.0f, 1.0f) : 0.0f);
  // Any axis message of a pad with a source claims the last device, whatever its value and even if
  // the axis has no action.
  SetLastDeviceKind(kDevice_Pad);
}

void RawInputTranslator::SetNamedAction(InputSource* pSource, const char* pszAction, float fValue) {
  uint32_t uIndex = 0;
  if (FAILED(pSource->FindActionByName(pszAction, &uIndex))) return;
  pSource->SetActionValue(uIndex, fValue);
  // The exact comparison works because OnPadHat passes nothing but 1.0 or 0.0.
  if (fValue == 1.0f) SetLastDeviceKind(kDevice_Pad);
}

// Directions run clockwise from 1 for up to 8 for up-left, and a diagonal presses two actions: 2
// is up and right. All four actions are written on every message, so going from 2 to 3 releases up
// and keeps right; a value outside 1 to 8 releases them all.
void RawInputTranslator::OnPadHat(uint32_t uPad, uint32_t uDirection) {
  InputSource* pPad = GetPadSource(uPad);
  if (pPad == nullptr) return;
  const uint32_t d = uDirection;
  SetNamedAction(pPad, "DpadLeft", (d == 6 || d == 7 || d == 8) ? 1.0f : 0.0f);
  SetNamedAction(pPad, "DpadRight", (d == 2 || d == 3 || d == 4) ? 1.0f : 0.0f);
  SetNamedAction(pPad, "DpadUp", (d == 1 || d == 2 || d == 8) ? 1.0f : 0.0f);
  SetNamedAction(pPad, "DpadDown", (d == 4 || d == 5 || d == 6) ? 1.0f : 0.0f);
}

// A bad pointer or action index, a missing source and an unresolved action are ignored in silence,
// which lets the callers loop over all pointers without checks.
void RawInputTranslator::SetPointerAction(uint32_t uPointer, uint32_t uAction, float fValue) {
  InputSource* pSource = GetPointerSource(uPointer);
  if (pSource == nullptr || uAction >= kPointer_Count || m_aiPointerActions[uAction] < 0) return;
  pSource->SetActionValue(static_cast<uint32_t>(m_aiPointerActions[uAction]), fValue);
}

// Takes display coordinates and scales them to GUI units. Pointer 0 is moved through the
// accumulators, the others are stored directly and clamped to the GUI rectangle.
void RawInputTranslator::SetPointerPosition(uint32_t uPointer, float fX, float fY) {
  if (uPointer >= kMaxPointers || !std::isfinite(fX) || !std::isfinite(fY)) return;
  const Sizes s = GetSizes();
  const float fScaleX = s.fDisplayWidth > 0.0f ? s.fGuiWidth / s.fDisplayWidth : 1.0f;
  const float fScaleY = s.fDisplayHeight > 0.0f ? s.fGuiHeight / s.fDisplayHeight : 1.0f;
  const float fGuiX = fX * fScaleX;
  const float fGuiY = fY * fScaleY;
  // Replaces the pending movement instead of adding to it. With a GUI width of 1280 on a display
  // of 2560 the scale is 0.5: from x = 100, a position of 600 means GUI 300, so (300 - 100) / 0.5
  // = 400 is queued, and the update computes 100 + 0.5 * 400 = 300. A GUI side of 0 makes the
  // quotient non-finite, which Accumulate turns into 0.
  if (uPointer == 0) {
    // The next pointer update moves pointer 0 exactly there.
    m_fAccumulatedX = RawInputTranslatorLocal::Accumulate(0.0f, (fGuiX - m_aPointers[0][0]) / fScaleX);
    m_fAccumulatedY = RawInputTranslatorLocal::Accumulate(0.0f, -(fGuiY - m_aPointers[0][1]) / fScaleY);
    return;
  }
  m_aPointers[uPointer][0] = std::clamp(fGuiX, 0.0f, s.fGuiWidth);
  m_aPointers[uPointer][1] = std::clamp(fGuiY, 0.0f, s.fGuiHeight);
}

// Takes movement in display units with Y downwards, like a mouse move, but applies no sensitivity
// and leaves the last device kind alone. One non-finite part drops both.
void RawInputTranslator::AddPointerDelta(float fDeltaX, float fDeltaY) {
  if (!std::isfinite(fDeltaX) || !std::isfinite(fDeltaY)) return;
  m_fAccumulatedX = RawInputTranslatorLocal::Accumulate(m_fAccumulatedX, fDeltaX);
  m_fAccumulatedY = RawInputTranslatorLocal::Accumulate(m_fAccumulatedY, -fDeltaY);
}

// The user pointer is the translator given in Register; Unregister must pass the same pair to take
// the callback off again.
void RawInputTranslator::UpdatePointerCallback(void* pUser) {
  if (pUser != nullptr) static_cast<RawInputTranslator*>(pUser)->UpdatePointer();
}

void RawInputTranslator::UpdatePointer() {
  const Sizes s = GetSizes();
  const float fScaleX = s.fDisplayWidth > 0.0f ? s.fGuiWidth / s.fDisplayWidth : 1.0f;
  const float fScaleY = s.fDisplayHeight > 0.0f ? s.fGuiHeight / s.fDisplayHeight : 1.0f;
  float& x = m_aPointers[0][0];
  float& y = m_aPointers[0][1];
  // Only the position stops at the edge. At x = 1279 of 1280 a movement of 50 gives x = 1280,
  // while the published delta is still 50, unscaled.
  x = std::clamp(x + fScaleX * m_fAccumulatedX, 0.0f, s.fGuiWidth);
  y = std::clamp(y - fScaleY * m_fAccumulatedY, 0.0f, s.fGuiHeight);
  // A movement no tick has read yet (a frame that ran no tick, or an update
  // between two ticks of one frame) is kept: the next tick reads both.
  float fDeltaX = m_fAccumulatedX, fDeltaY = m_fAccumulatedY;
  // If one update brings 3 and no tick runs before the next brings 4, the second publishes 7. Once
  // a tick has cleared the fresh flag, only the 4 is published.
  if (m_bMovementFresh) {
    fDeltaX = RawInputTranslatorLocal::Accumulate(fDeltaX, m_fUnreadX);
    fDeltaY = RawInputTranslatorLocal::Accumulate(fDeltaY, m_fUnreadY);
  }
  m_fUnreadX = fDeltaX;
  m_fUnreadY = fDeltaY;
  // Compares squared lengths, so the threshold is a movement of 1e-9.
  const bool bMoved = fDeltaX * fDeltaX + fDeltaY * fDeltaY > 1e-18f;
  const float fNormX = s.fGuiWidth > 0.0f ? x / s.fGuiWidth : 0.0f;
  const float fNormY = s.fGuiHeight > 0.0f ? y / s.fGuiHeight : 0.0f;
  // Every pointer source receives pointer 0's position and movement.
  for (uint32_t p = 0; p < kMaxPointers; ++p) {
    SetPointerAction(p, kPointer_GuiPosX, x);
    SetPointerAction(p, kPointer_GuiPosY, y);
    SetPointerAction(p, kPointer_NormalisedPosX, fNormX);
    SetPointerAction(p, kPointer_NormalisedPosY, fNormY);
    SetPointerAction(p, kPointer_MouseMoved, bMoved ? 1.0f : 0.0f);
    SetPointerAction(p, kPointer_DeltaX, fDeltaX);
    SetPointerAction(p, kPointer_DeltaY, fDeltaY);
    // No world transformation is reachable from here: the target point
    // carries the frame's movement, as the target helper reads it.
    SetPointerAction(p, kPointer_TargetWorldX, fDeltaX);
    SetPointerAction(p, kPointer_TargetWorldY, fDeltaY);
  }
  m_fAccumulatedX = m_fAccumulatedY = 0.0f;
  // Restarts the movement's life: the next tick turns fresh into held and leaves the values
  // readable, and the tick after that zeroes them unless another update came first.
  m_bMovementFresh = true;
  m_bMovementHeld = false;
  // A listener may remove itself: walk a copy.
  const std::vector<Listener> listeners = m_Listeners;
  // Because of the copy, a listener removed by another one during this walk is still called once
  // more, and one added now is first called at the next update.
  for (const Listener& l : listeners)
    if (l.pfnListener != nullptr) l.pfnListener(fNormX, fNormY, l.pUser);
}
