/*
 * Creates the keyboard, mouse, joysticks and pads once, then polls them and routes callers'
 * requests to them. Two parallel lists carry the state: m_DeviceList holds each device at a fixed
 * position, and m_connectedDeviceList holds at the same position either a raw pointer to it or
 * null. Requests that name a kind and number go through FindDevice to a position, whether or not
 * the device is connected. Update refreshes the connections and then resets or polls the non-null
 * entries.
 */
#include "qeb/xinput/QebInputDeviceManagerDx.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xinput/QebInputUnit.h"
#include "qeb/xinput/XJoystickDeviceDx.h"
#include "qeb/xinput/XKeyboardDeviceDx.h"
#include "qeb/xinput/XMouseDeviceDx.h"
#include "qeb/xinput/XXInputDevice.h"
#include "sys/input/SysJoystick.h"
#include "sys/input/SysKeyboardSource.h"
#include "sys/input/SysMouseSource.h"

static const QebClassInfo s_QebInputDeviceManagerDxInfo = {"QebInputDeviceManagerDx",
                                                           0,
                                                           sizeof(QebInputDeviceManagerDx),
                                                           &CLSID_QebInputDeviceManagerDx,
                                                           &g_QebInputUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
QebClass QebInputDeviceManagerDx::c_class(&s_QebInputDeviceManagerDxInfo, &QebInputDeviceManagerDx::c_class,
                                          &QebCreateTracked<QebInputDeviceManagerDx>, kCategoryObject,
                                          nullptr);

namespace {

// The instance ids of the system keyboard and mouse.
constexpr GUID kSysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The second cast, from the interface down to T, applies whatever offset lies between the two, so
// T must derive from IQebInputDevice.
template <class T>
T* NewDevice() {
  // The class's own creation function, as creation by class id would run it.
  return static_cast<T*>(static_cast<IQebInputDevice*>(QebCreateTracked<T>()));
}

}  // namespace

QebInputDeviceManagerDx::QebInputDeviceManagerDx() {
  sys::JoystickSystem& joysticks = sys::JoystickSystem::Instance();
  const bool bStarted = joysticks.Start();
  QEB_ASSERT(bStarted);
  // Runs before the joysticks are listed and the pads are asked for, so both answers rest on fresh
  // data. If the start failed, construction still goes on and makes the keyboard and mouse.
  if (bStarted) joysticks.Update();

  XKeyboardDeviceDx* pKeyboard = NewDevice<XKeyboardDeviceDx>();
  XMouseDeviceDx* pMouse = NewDevice<XMouseDeviceDx>();
  const HRESULT hrKeyboard = pKeyboard->Init(&sys::KeyboardSource::System(), 0, kSysKeyboard);
  // The device is kept even when Init failed, and just its connected entry is null. Leaving it out
  // would shift the later positions, and FindDevice counts on keyboard 0, mouse 1 and joysticks
  // from 2.
  m_DeviceList.emplace_back(pKeyboard);
  m_connectedDeviceList.push_back(SUCCEEDED(hrKeyboard) ? pKeyboard : nullptr);
  const HRESULT hrMouse = pMouse->Init(&sys::MouseSource::System(), 1, kSysMouse);
  m_DeviceList.emplace_back(pMouse);
  m_connectedDeviceList.push_back(SUCCEEDED(hrMouse) ? pMouse : nullptr);

  const std::vector<sys::JoystickDesc> joystickList = joysticks.EnumerateJoysticks();
  m_uJoystickCount = static_cast<uint32_t>(joystickList.size());
  for (uint32_t i = 0; i < joystickList.size(); ++i) {
    XJoystickDeviceDx* pJoystick = NewDevice<XJoystickDeviceDx>();
    // The index passed in equals the position the joystick gets in the list: the second one, i =
    // 1, is device 3.
    const HRESULT hr = pJoystick->Init(i + 2, joystickList[i].instance, joystickList[i].product);
    m_DeviceList.emplace_back(pJoystick);
    m_connectedDeviceList.push_back(SUCCEEDED(hr) ? pJoystick : nullptr);
  }

  for (uint32_t p = 0; p < kPadCount; ++p) {
    XXInputDevice* pPad = NewDevice<XXInputDevice>();
    // The second argument is the position of the first pad. With 3 joysticks it is 5, and pad p
    // lands at position 5 + p. The connected entry depends on IsPadConnected, not on the result of
    // Init.
    pPad->Init(p, m_uJoystickCount + 2);
    m_DeviceList.emplace_back(pPad);
    m_connectedDeviceList.push_back(joysticks.IsPadConnected(p) ? pPad : nullptr);
  }
  // Both cursors start together and advance together, which keeps each checked device in its own
  // slot.
  m_uHotPlugCursor = 0;
  m_uConnectedCursor = 0;
}

QebInputDeviceManagerDx::~QebInputDeviceManagerDx() {
  // The raw pointers go first, so the connected list does not outlast the devices it points to.
  m_connectedDeviceList.clear();
  m_DeviceList.clear();
}

IQebInputDevice* QebInputDeviceManagerDx::GetDevice(uint32_t uPosition) const {
  return uPosition < m_DeviceList.size() ? m_DeviceList[uPosition].Get() : nullptr;
}

// Turns a kind and number into a position in m_DeviceList, or -1. Game controllers are numbered
// across joysticks and pads together: with 2 joysticks, number 1 is the second joystick at
// position 3 and number 2 is the first pad at position 4. For the generic kind the number is the
// position itself.
int32_t QebInputDeviceManagerDx::FindDevice(uint32_t uKind, uint32_t uNumber) const {
  const uint32_t uCount = static_cast<uint32_t>(m_DeviceList.size());
  uint32_t uControllerIndex = uNumber;
  switch (uKind) {
    case kInputDeviceKeyboard:
    case kInputDeviceMouse:
      QEB_ASSERT(uControllerIndex == 0);
      return uKind == kInputDeviceKeyboard ? 0 : 1;
    case kInputDeviceGameController:
      // The test for at least 2 comes first because uCount - 2 is unsigned and would wrap to a
      // huge limit on a shorter list.
      return (uCount >= 2 && uNumber < uCount - 2) ? static_cast<int32_t>(uNumber + 2) : -1;
    case kInputDeviceGeneric:
      return uNumber < uCount ? static_cast<int32_t>(uNumber) : -1;
    default:
      return -1;
  }
}

// A full refresh checks each device at once and leaves the counter and cursors alone. An
// incremental one mostly just counts, and checks a single device when the counter has reached the
// interval. If the interval were 3, every fourth call would check one device, and a round over 7
// devices would take 28 calls.
void QebInputDeviceManagerDx::RefreshConnections(bool bIncremental) {
  const uint32_t uCount = static_cast<uint32_t>(m_DeviceList.size());
  if (!bIncremental) {
    // A full refresh sees the devices as they are now.
    sys::JoystickSystem::Instance().Update();
    for (uint32_t i = 0; i < uCount; ++i) {
      IQebInputDevice* pDevice = m_DeviceList[i].Get();
      // A device whose Init failed can still enter here, as soon as IsAttached answers true.
      m_connectedDeviceList[i] = (pDevice && pDevice->IsAttached()) ? pDevice : nullptr;
    }
    return;
  }
  if (m_uHotPlugCounter != kHotPlugInterval) {
    ++m_uHotPlugCounter;
    return;
  }
  m_uHotPlugCounter = 0;
  // An empty list would make the indexing below invalid and the remainder a division by zero.
  if (uCount == 0) return;
  IQebInputDevice* pDevice = m_DeviceList[m_uHotPlugCursor].Get();
  m_connectedDeviceList[m_uConnectedCursor] = (pDevice && pDevice->IsAttached()) ? pDevice : nullptr;
  m_uHotPlugCursor = (m_uHotPlugCursor + 1) % uCount;
  m_uConnectedCursor = (m_uConnectedCursor + 1) % uCount;
}

IQebInputDevice* const* QebInputDeviceManagerDx::GetConnectedDevices(unsigned* pCount) {
  // Each call moves the hot-plug counter on, so frequent callers also make the connection checks
  // come round sooner. Entries may change with the call, but the list keeps its length.
  RefreshConnections(true);
  if (pCount) *pCount = static_cast<unsigned>(m_connectedDeviceList.size());
  return m_connectedDeviceList.data();
}

// The joystick system is updated first, so the connection check and the polls work from the same
// fresh data. The result is the last failure; a later success does not clear it.
HRESULT QebInputDeviceManagerDx::Update() {
  sys::JoystickSystem::Instance().Update();
  RefreshConnections(true);
  HRESULT hrLast = 0;
  for (size_t i = 0; i < m_connectedDeviceList.size(); ++i) {
    IQebInputDevice* pDevice = m_connectedDeviceList[i];
    if (!pDevice) continue;
    // The reset comes before the poll, so the poll in the same pass starts from cleared controls.
    // It is also carried out while polling is suspended.
    if (m_bResetRequested && pDevice->GetDeviceKind() != kInputDeviceKeyboard) {
      const HRESULT hr = pDevice->ResetState();
      if (FAILED(hr)) hrLast = hr;
    }
    if (!m_bPollingSuspended) {
      const HRESULT hr = pDevice->Poll(nullptr);
      if (FAILED(hr)) hrLast = hr;
    }
  }
  // Cleared after the loop, since clearing it at the first device would leave the others without
  // their reset.
  m_bResetRequested = false;
  return hrLast;
}

HRESULT QebInputDeviceManagerDx::AddControlCallback(QebControlCallback pfnCallback,
                                                    const ControlBinding& binding) {
  const int32_t iPosition = FindDevice(binding.uDeviceKind, binding.uDeviceNumber);
  if (iPosition < 0 || !m_DeviceList[iPosition]) return E_FAIL;
  ControlBinding routed = binding;
  // The device receives its list position instead of the caller's number: game controller 1
  // becomes 3. Removal must translate in the same way, or its key would differ from what was
  // registered.
  routed.uDeviceNumber = static_cast<uint32_t>(iPosition);
  return m_DeviceList[iPosition]->AddControlCallback(pfnCallback, routed);
}

HRESULT QebInputDeviceManagerDx::RemoveControlCallback(QebControlCallback pfnCallback,
                                                       const ControlBinding& binding) {
  // Game controller 1 and generic device 3 lead to the same position, so both reach the same
  // device with the same routed number.
  const int32_t iPosition = FindDevice(binding.uDeviceKind, binding.uDeviceNumber);
  if (iPosition < 0 || !m_DeviceList[iPosition]) return E_FAIL;
  ControlBinding routed = binding;
  routed.uDeviceNumber = static_cast<uint32_t>(iPosition);
  return m_DeviceList[iPosition]->RemoveControlCallback(pfnCallback, routed);
}

HRESULT QebInputDeviceManagerDx::AddDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) {
  switch (uKind) {
    case kInputDeviceKeyboard:
    case kInputDeviceMouse:
      // The kind itself serves as the list position here, which requires the keyboard and mouse
      // constants to equal positions 0 and 1.
      if (m_DeviceList.size() <= uKind || !m_DeviceList[uKind]) return E_FAIL;
      return m_DeviceList[uKind]->AddDeviceCallback(pfnCallback);
    case kInputDeviceGameController:
    case kInputDeviceGeneric: {
      HRESULT hrLast = 0;
      // Starting at 2 skips the keyboard and mouse. Devices that are not connected get the
      // callback too, so it is in place when they are plugged in. A failure neither stops the loop
      // nor undoes earlier additions.
      for (size_t i = (uKind == kInputDeviceGameController ? 2 : 0); i < m_DeviceList.size(); ++i) {
        const HRESULT hr = m_DeviceList[i]->AddDeviceCallback(pfnCallback);
        if (FAILED(hr)) hrLast = hr;
      }
      return hrLast;
    }
    default:
      return E_FAIL;
  }
}

HRESULT QebInputDeviceManagerDx::RemoveDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) {
  switch (uKind) {
    case kInputDeviceKeyboard:
    case kInputDeviceMouse:
      if (m_DeviceList.size() <= uKind || !m_DeviceList[uKind]) return E_FAIL;
      return m_DeviceList[uKind]->RemoveDeviceCallback(pfnCallback);
    case kInputDeviceGameController:
    case kInputDeviceGeneric: {
      HRESULT hrLast = 0;
      for (size_t i = (uKind == kInputDeviceGameController ? 2 : 0); i < m_DeviceList.size(); ++i) {
        const HRESULT hr = m_DeviceList[i]->RemoveDeviceCallback(pfnCallback);
        // A device that refuses the removal makes the whole call report failure, although the
        // others have been handled.
        if (FAILED(hr)) hrLast = hr;
      }
      return hrLast;
    }
    default:
      return E_FAIL;
  }
}

HRESULT QebInputDeviceManagerDx::GetDeviceState(uint32_t uKind, uint32_t uNumber, IXDeviceState** ppState) {
  // Cleared before the lookup, so a failed call leaves null. With a null ppState the call just
  // tells whether the device exists.
  if (ppState) *ppState = nullptr;
  const int32_t iPosition = FindDevice(uKind, uNumber);
  if (iPosition < 0 || !m_DeviceList[iPosition]) return E_FAIL;
  if (ppState) *ppState = m_DeviceList[iPosition]->GetState();
  return 0;
}

HRESULT QebInputDeviceManagerDx::GetControlName(uint32_t uKind, uint32_t uNumber, uint32_t uControlKind,
                                                uint32_t uControlNumber, XString* pName) {
  const int32_t iPosition = FindDevice(uKind, uNumber);
  if (iPosition < 0 || !m_DeviceList[iPosition]) return E_FAIL;
  return m_DeviceList[iPosition]->GetControlName(uControlKind, uControlNumber, pName);
}

HRESULT QebInputDeviceManagerDx::GetDeviceName(uint32_t uKind, uint32_t uNumber, XString* pName) {
  const int32_t iPosition = FindDevice(uKind, uNumber);
  if (iPosition < 0 || !m_DeviceList[iPosition]) return E_FAIL;
  return m_DeviceList[iPosition]->GetDeviceName(pName);
}

HRESULT QebInputDeviceManagerDx::StopAllRumble() {
  HRESULT hrLast = 0;
  for (IQebInputDevice* pDevice : m_connectedDeviceList) {
    if (!pDevice) continue;
    const HRESULT hr = pDevice->StopRumble();
    if (FAILED(hr)) hrLast = hr;
  }
  return hrLast;
}

// The devices' answers are dropped and the call reports success, even with nothing connected.
HRESULT QebInputDeviceManagerDx::ForwardDeviceOperation(uint32_t uA) {
  for (IQebInputDevice* pDevice : m_connectedDeviceList)
    if (pDevice) pDevice->ReservedDeviceOperation(uA);
  return 0;
}

HRESULT QebInputDeviceManagerDx::ForwardDeviceQuery(uint32_t uA) {
  for (IQebInputDevice* pDevice : m_connectedDeviceList)
    if (pDevice) pDevice->ReservedDeviceQuery(uA);
  return 0;
}

HRESULT QebInputDeviceManagerDx::ClearAltKeys() {
  for (IQebInputDevice* pDevice : m_connectedDeviceList)
    if (pDevice && pDevice->GetDeviceKind() == kInputDeviceKeyboard) pDevice->ClearAltKey();
  return 0;
}

IQebInputDevice* QebInputDeviceManagerDx::GetConnectedDevice(unsigned uDeviceIndex) {
  if (uDeviceIndex >= m_connectedDeviceList.size())
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "uDeviceIndex<m_connectedDeviceList.size()");
  return uDeviceIndex < m_connectedDeviceList.size() ? m_connectedDeviceList[uDeviceIndex] : nullptr;
}

// Finds the highest owner n for which owners 0 to n each have a connected device, or -1. With
// owners 0, 1 and 2 the result is 2; if the entry of owner 1's device becomes null, it falls to 0.
int32_t QebInputDeviceManagerDx::GetLastContiguousOwner() {
  uint32_t uMask = 0;
  for (IQebInputDevice* pDevice : m_connectedDeviceList) {
    if (!pDevice || !pDevice->IsOwned()) continue;
    uMask |= 1u << (static_cast<uint32_t>(pDevice->GetOwner()) % 32u);
  }
  int32_t iCount = 0;
  while (iCount < 32 && (uMask & (1u << iCount))) ++iCount;
  return iCount - 1;
}

HRESULT QebInputDeviceManagerDx::PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX,
                                                float fY) {
  // The first connected mouse takes the event and ends the search. With none connected the event
  // is dropped and the call still reports success.
  for (IQebInputDevice* pDevice : m_connectedDeviceList)
    if (pDevice && pDevice->GetDeviceKind() == kInputDeviceMouse)
      return pDevice->PushMouseEvent(iCode, bState, bMotion, fX, fY);
  return 0;
}

// Just sets a flag that the next Update acts on, so several requests before it lead to one reset.
HRESULT QebInputDeviceManagerDx::ResetDevices() {
  m_bResetRequested = true;
  return 0;
}

// Stays in force until it is called with false; meanwhile Update still refreshes connections and
// carries out requested resets.
HRESULT QebInputDeviceManagerDx::SetPollingSuspended(bool bSuspended) {
  m_bPollingSuspended = bSuspended;
  return 0;
}
