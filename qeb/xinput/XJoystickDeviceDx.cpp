/*
 * Turns the raw elements of one joystick handle into normalised axis values and button bytes,
 * keeps them in m_State and tells the registered callbacks about changes. Init picks the axis map
 * and opens the handle through CreateDevice, which fills the snapshot without calling anyone. From
 * then on Poll reads buffered elements, drops those that match the snapshot, and runs control
 * callbacks before device callbacks. Without a handle, Poll tries to open the device again. Hat
 * movement reaches the callbacks as direction buttons, four per hat, numbered from 32.
 */
#include "qeb/xinput/XJoystickDeviceDx.h"

#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xinput/QebInputUnit.h"
#include "sys/input/SysInputResult.h"
#include "sys/input/SysJoystick.h"

static const QebClassInfo s_XJoystickDeviceDxInfo = {"XJoystickDeviceDx",
                                                     0,
                                                     sizeof(XJoystickDeviceDx),
                                                     &CLSID_XJoystickDeviceDx,
                                                     &g_QebInputUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
QebClass XJoystickDeviceDx::c_class(&s_XJoystickDeviceDxInfo, &XJoystickDeviceDx::c_class,
                                    &QebCreateTracked<XJoystickDeviceDx>, kCategoryObject, nullptr);

namespace {

// Indexed by raw axis; the entry is the control number used in the snapshot and in events. In the
// second map raw axis 3 becomes control 6, a trigger.
constexpr uint32_t kDefaultAxisMap[XJoystickDeviceDx::kAxisCount] = {0, 1, 2, 3, 4, 5, 6, 7};
// Sticks to 0, 1 and 3, 4; triggers to 6 and 7.
constexpr uint32_t kSonyPadAxisMap[XJoystickDeviceDx::kAxisCount] = {0, 1, 3, 6, 7, 4, 2, 5};
constexpr GUID kSonyPadProduct = {
    0x05C4054C, 0x0000, 0x0000, {0x00, 0x00, 0x50, 0x49, 0x44, 0x56, 0x49, 0x44}};

// Data offsets.
constexpr uint32_t kAxisOffsetEnd = 32;  // axes at 0, 4, ..., 28
constexpr uint32_t kHatOffset = 32;      // hats at 32, 36, 40, 44
constexpr uint32_t kHatOffsetEnd = 48;
constexpr uint32_t kButtonOffset = 48;     // buttons 0..47 at 48..95
// Taking kButtonOffset away gives the button number: hat 1 direction 2 lies at 80 + 4 + 2 = 86 and
// is button 38.
constexpr uint32_t kHatButtonOffset = 80;  // hat h direction d: 80 + 4h + d
constexpr uint32_t kButtonOffsetEnd = 96;

}  // namespace

XJoystickDeviceDx::XJoystickDeviceDx() : m_pAxisMap(kDefaultAxisMap) {}

XJoystickDeviceDx::~XJoystickDeviceDx() = default;

const uint32_t* XJoystickDeviceDx::AxisMapForProduct(const GUID& product) {
  return product == kSonyPadProduct ? kSonyPadAxisMap : kDefaultAxisMap;
}

// Maps iMin..iMax linearly to -1..1: in a range of 0 to 1000, raw 750 gives 750 * 2 / 1000 - 1 =
// 0.5. The subtractions run in 64 bits because the difference of two int32 values can overflow 32.
// Equal limits give 0 instead of a division by zero.
float XJoystickDeviceDx::NormaliseAxis(int32_t iRaw, int32_t iMin, int32_t iMax) {
  if (iMin == iMax) return 0.0f;
  const float fOffset = static_cast<float>(static_cast<int64_t>(iRaw) - iMin);
  const float fSpan = static_cast<float>(static_cast<int64_t>(iMax) - iMin);
  return fOffset * 2.0f / fSpan - 1.0f;
}

// Converts hundredths of a degree to radians, so 9000 gives about 1.571. A low word of 0xFFFF
// means centred, whatever the upper word holds. The -1 cannot be mistaken for an angle, as the
// data is unsigned.
float XJoystickDeviceDx::HatAngle(uint32_t uData) {
  if ((uData & 0xFFFFu) == 0xFFFFu) return -1.0f;
  return static_cast<float>(uData) * 0.00017453294f;
}

// Both ends of each sector are inclusive, so an exact diagonal presses two directions: 4500 sets 0
// and 1, while 9000 sets 1 alone. A centred hat leaves all four at 0.
void XJoystickDeviceDx::HatDirections(uint32_t uData, uint8_t aDirections[4]) {
  for (int d = 0; d < 4; ++d) aDirections[d] = 0;
  if (HatAngle(uData) == -1.0f) return;
  // The sectors are decided on the hundredths of a degree themselves: in
  // 32-bit floats the angles of three of the four diagonals (13500, 22500,
  // 31500) round past their boundary and would press one direction only.
  aDirections[0] = (uData >= 31500 || uData <= 4500) ? 1 : 0;
  aDirections[1] = (uData >= 4500 && uData <= 13500) ? 1 : 0;
  aDirections[2] = (uData >= 13500 && uData <= 22500) ? 1 : 0;
  aDirections[3] = (uData >= 22500 && uData <= 31500) ? 1 : 0;
}

// Folds two strengths into one magnitude of 0..10000, with uHigh weighing half as much as uLow.
// For a range of 0.5 to 1, uHigh 255 with uLow 0 gives 2500 + 5000 = 7500. Two zeros return early,
// since the lower limit would otherwise keep the motors running. The sum can pass the top when
// both are high, hence the clamp.
int32_t XJoystickDeviceDx::RumbleMagnitude(uint8_t uHigh, uint8_t uLow, float fRangeMin, float fRangeMax) {
  if (uHigh == 0 && uLow == 0) return 0;
  const float fLo = fRangeMin * 10000.0f;
  const float fSpan = fRangeMax * 10000.0f - fLo;
  const float fMagnitude =
      static_cast<float>(uHigh) / 255.0f * fSpan * 0.5f + fLo + static_cast<float>(uLow) / 255.0f * fSpan;
  if (!(fMagnitude > 0.0f)) return 0;
  if (fMagnitude >= 10000.0f) return 10000;
  return static_cast<int32_t>(fMagnitude);
}

// The map must be chosen before CreateDevice, which stores the axes through it. The ids are kept
// even when opening fails, so Poll can try again with the same instance.
HRESULT XJoystickDeviceDx::Init(uint32_t uDeviceIndex, const GUID& instance, const GUID& product) {
  m_uDeviceIndex = uDeviceIndex;
  m_Instance = instance;
  m_Product = product;
  m_pAxisMap = AxisMapForProduct(product);
  return CreateDevice();
}

// Poll also runs this as a retry, so it relies only on what Init stored. A button already held
// down becomes part of the starting state and causes no event until it changes.
HRESULT XJoystickDeviceDx::CreateDevice() {
  m_pHandle = sys::JoystickHandle::Open(m_Instance);
  if (!m_pHandle) return sys::kInputUnplugged;
  m_State.Resize(kButtonCount, kAxisCount, 0, kHatCount);
  m_bPolled = false;  // the devices are always read by polling the layer
  for (uint32_t k = 0; k < kAxisCount; ++k) m_pHandle->GetAxisRange(k, &m_aAxisMin[k], &m_aAxisMax[k]);
  sys::JoystickState state;
  const HRESULT hr = m_pHandle->GetState(&state);
  // Dropping the handle makes the next Poll start over from Open.
  if (FAILED(hr)) {
    m_pHandle.reset();
    return hr;
  }
  for (uint32_t b = 0; b < sys::kJoystickButtons; ++b) m_State.m_Buttons[b] = state.aButtons[b] != 0 ? 1 : 0;
  for (uint32_t k = 0; k < kAxisCount; ++k) {
    m_State.m_Axes[m_pAxisMap[k]] =
        m_aAxisMin[k] == m_aAxisMax[k]
            ? 0.0f
            : NormaliseAxis(static_cast<int32_t>(state.aAxes[k]), m_aAxisMin[k], m_aAxisMax[k]);
  }
  // The hat history starts as centred, so the first element Poll reads for a hat presses whatever
  // directions it holds.
  for (uint32_t h = 0; h < kHatCount; ++h)
    for (int d = 0; d < 4; ++d) m_aHatCurrent[h][d] = m_aHatPrevious[h][d] = 0;
  return 0;
}

bool XJoystickDeviceDx::IsAttached() { return m_pHandle && m_pHandle->IsAttached(); }

// The snapshot is handed out only after a read whose elements were all processed. On every other
// path *ppState stays null, including the call that reopens the device.
HRESULT XJoystickDeviceDx::Poll(IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  if (!m_pHandle) return CreateDevice();

  std::vector<sys::JoystickElement> elements;
  elements.reserve(kBufferElements + 16);
  HRESULT hr = m_pHandle->Read(elements, kBufferElements);
  // The first error is returned even when the device is still attached. What the second read
  // delivers is not processed, so the snapshot keeps its last values.
  if (FAILED(hr)) {
    ChangeStatus(kInputStatusLost);
    if (!m_pHandle->IsAttached()) return hr;
    elements.clear();
    m_pHandle->Read(elements, kBufferElements);
    return hr;
  }
  ChangeStatus(kInputStatusReady);

  // Hat directions become button elements.
  const size_t uRead = elements.size();
  // The bound is the count taken before the loop, so appended elements are not scanned, and access
  // goes by index because push_back can move the storage. Direction buttons thus come after
  // everything that was read. When hat 0 turns from 0 to 4500, direction 0 is already pressed and
  // only direction 1 is appended, at offset 81.
  for (size_t i = 0; i < uRead; ++i) {
    const uint32_t uOffset = elements[i].uOffset;
    if (uOffset < kHatOffset || uOffset >= kHatOffsetEnd || uOffset % 4 != 0) continue;
    const uint32_t h = (uOffset - kHatOffset) / 4;
    HatDirections(elements[i].uData, m_aHatCurrent[h]);
    for (uint32_t d = 0; d < 4; ++d) {
      if (m_aHatCurrent[h][d] == m_aHatPrevious[h][d]) continue;
      elements.push_back(sys::JoystickElement{kHatButtonOffset + 4 * h + d, m_aHatCurrent[h][d]});
      m_aHatPrevious[h][d] = m_aHatCurrent[h][d];
    }
  }

  for (const sys::JoystickElement& element : elements) {
    const uint32_t uOffset = element.uOffset;
    uint32_t uControlKind;
    uint32_t uNumber;
    QebInputValue value{};
    if (uOffset < kAxisOffsetEnd && uOffset % 4 == 0) {
      const uint32_t k = uOffset / 4;
      const float fValue = m_aAxisMin[k] == m_aAxisMax[k] ? 0.0f
                                                          : NormaliseAxis(static_cast<int32_t>(element.uData),
                                                                          m_aAxisMin[k], m_aAxisMax[k]);
      uNumber = m_pAxisMap[k];
      // An unchanged value ends here and calls nobody. A changed one goes into the snapshot before
      // the callbacks run, under the mapped number rather than the raw axis.
      if (m_State.m_Axes[uNumber] == fValue) continue;
      m_State.m_Axes[uNumber] = fValue;
      uControlKind = kInputControlAxis;
      value.fValue = fValue;
    } else if (uOffset >= kButtonOffset && uOffset < kButtonOffsetEnd) {
      uNumber = uOffset - kButtonOffset;
      const uint8_t uPressed = element.uData != 0 ? 1 : 0;
      if (m_State.m_Buttons[uNumber] == uPressed) continue;
      m_State.m_Buttons[uNumber] = uPressed;
      uControlKind = kInputControlButton;
      value.bValue = uPressed;
    } else if (uOffset >= kHatOffset && uOffset < kHatOffsetEnd) {
      continue;  // reported through the direction buttons
    } else {
      QEB_ASSERT(false);
      continue;
    }

    for (size_t r = 0; r < m_ControlCallbacks.size(); ++r) {
      ControlRegistration& reg = m_ControlCallbacks[r];
      const uint32_t uKind = reg.binding.uControlKind;
      // Registrations for a hat itself are passed over; those for buttons 32 + 4h + d receive its
      // movement.
      if (uKind == kInputControlHat) continue;
      if (uKind != kInputControlButton && uKind != kInputControlAxis) {
        QEB_ASSERT(false);
        return E_FAIL;
      }
      if (uKind != uControlKind || reg.binding.uControlNumber != uNumber) continue;
      // The value is written into the stored registration and stays there after the call, until
      // the next change of this control.
      reg.binding.value = value;
      if (reg.pfnCallback) reg.pfnCallback(this, &m_ControlCallbacks[r].binding);
    }
    // Runs once for each change, whether or not a control registration matched.
    NotifyDeviceCallbacks(MakeEvent(uControlKind, uNumber, value));
  }
  if (ppState) *ppState = &m_State;
  return 0;
}

HRESULT XJoystickDeviceDx::AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return AddRegistration(pfnCallback, binding, kInputDeviceGameController);
}

HRESULT XJoystickDeviceDx::RemoveControlCallback(QebControlCallback pfnCallback,
                                                 const ControlBinding& binding) {
  return RemoveRegistration(pfnCallback, binding, kInputDeviceGameController);
}

// Finds the data offset of the control and asks the handle for the name there; button 5 is at
// offset 53. A kind or number outside the ranges leaves the offset at -1. That, a missing handle
// and an empty name all lead to the generic name.
HRESULT XJoystickDeviceDx::GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) {
  if (!pName) return E_POINTER;
  int64_t iOffset = -1;
  if (uControlKind == kInputControlButton && uNumber < kButtonCount) iOffset = kButtonOffset + uNumber;
  if (uControlKind == kInputControlAxis && uNumber < kAxisCount) iOffset = 4 * uNumber;
  if (uControlKind == kInputControlHat && uNumber < 2) iOffset = kHatOffset + 4 * uNumber;
  std::string sName;
  if (iOffset >= 0 && m_pHandle) sName = m_pHandle->GetObjectName(static_cast<uint32_t>(iOffset));
  if (!sName.empty()) {
    *pName = sName.c_str();
    return 0;
  }
  return FormatGenericControlName(uControlKind, uNumber, pName);
}

// There is no generic fallback here: without a handle the caller gets an error and *pName is left
// alone.
HRESULT XJoystickDeviceDx::GetDeviceName(XString* pName) {
  if (!pName) return E_POINTER;
  if (!m_pHandle) return sys::kInputUnplugged;
  *pName = m_pHandle->GetDesc().sName.c_str();
  return 0;
}

// Both motors get the same level, as the two strengths are merged first. The scale goes from
// 0..10000 to 0..65535, so 5000 becomes 32767.
HRESULT XJoystickDeviceDx::SetRumble(uint8_t uHigh, uint8_t uLow) {
  if (!m_pHandle) return sys::kInputUnplugged;
  const int32_t iMagnitude = RumbleMagnitude(uHigh, uLow, m_fRumbleMin, m_fRumbleMax);
  const uint16_t uMotor = static_cast<uint16_t>(static_cast<int64_t>(iMagnitude) * 65535 / 10000);
  return m_pHandle->Rumble(uMotor, uMotor);
}

// The limits are used by the next SetRumble; a rumble already sent is not changed.
HRESULT XJoystickDeviceDx::SetRumbleRange(float fMin, float fMax) {
  m_fRumbleMin = fMin;
  m_fRumbleMax = fMax;
  return 0;
}

// The device is marked lost before its controls go back to rest. The handle stays open, and the
// next read that succeeds in Poll sets the status to ready again.
HRESULT XJoystickDeviceDx::ResetState() {
  ChangeStatus(kInputStatusLost);
  m_State.Reset(this, m_uDeviceIndex, kInputDeviceGameController, m_ControlCallbacks, m_DeviceCallbacks);
  return 0;
}
