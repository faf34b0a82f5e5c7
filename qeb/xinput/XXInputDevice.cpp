/*
 * Reads one pad through the joystick system and reports what changed since the state last kept in
 * m_Raw. Poll and ResetState both fetch a raw state, replace it with a neutral one if the read
 * fails, and hand it to ReportChanges. That method converts the old and the new raw state to the
 * same button and axis numbering, compares them and tells control registrations first, then device
 * callbacks. Only raw states are kept here, and the converted values are worked out anew for each
 * comparison.
 */
#include "qeb/xinput/XXInputDevice.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xinput/QebInputUnit.h"
#include "sys/input/SysInputResult.h"

static const QebClassInfo s_XXInputDeviceInfo = {
    "XXInputDevice", 0,      sizeof(XXInputDevice), &CLSID_XXInputDevice, &g_QebInputUnit, 0, 0, 0,
    nullptr,         nullptr};
QebClass XXInputDevice::c_class(&s_XXInputDeviceInfo, &XXInputDevice::c_class,
                                &QebCreateTracked<XXInputDevice>, kCategoryObject, nullptr);

namespace {

struct ButtonFlag {
  uint32_t uButton;
  uint16_t uFlag;
};
// Maps pad flags to button numbers. 32 to 35 are the directions up, right, down and left, numbered
// as the joystick device numbers its first hat. Numbers without a row, such as 6 and 7, stay 0.
constexpr ButtonFlag kButtonFlags[] = {
    {0, sys::pad::kX},
    {1, sys::pad::kA},
    {2, sys::pad::kB},
    {3, sys::pad::kY},
    {4, sys::pad::kLeftShoulder},
    {5, sys::pad::kRightShoulder},
    {8, sys::pad::kBack},
    {9, sys::pad::kStart},
    {10, sys::pad::kLeftThumb},
    {11, sys::pad::kRightThumb},
    {32, sys::pad::kDpadUp},
    {33, sys::pad::kDpadRight},
    {34, sys::pad::kDpadDown},
    {35, sys::pad::kDpadLeft},
};

}  // namespace

// Scales a raw stick value to -1..1, with 0 inside the dead zone. The rest is not rescaled, so the
// output jumps from 0 to iDeadZone / 32767 at the zone's edge; 16384 gives about 0.5.
float XXInputDevice::StickValue(int32_t iValue, int32_t iDeadZone) {
  if (-iDeadZone < iValue && iValue < iDeadZone) return 0.0f;
  // Divided by 32767 this value would fall slightly below -1, outside the range asserted below.
  if (iValue == -32768) return -1.0f;
  if (iValue == 32767) return 1.0f;
  const float fValue = static_cast<float>(iValue) / 32767.0f;
  QEB_ASSERT((iValue / 32767.0f) >= -1.0f);
  QEB_ASSERT((iValue / 32767.0f) <= 1.0f);
  return fValue;
}

// The threshold itself still gives 0. Above it the value is plain uValue / 255, so 255 gives 1.
float XXInputDevice::TriggerValue(uint8_t uValue) {
  return uValue > kTriggerThreshold ? static_cast<float>(uValue) / 255.0f : 0.0f;
}

void XXInputDevice::Convert(const sys::PadState& s, uint8_t aButtons[kButtonCount], float aAxes[kAxisCount]) {
  for (uint32_t i = 0; i < kButtonCount; ++i) aButtons[i] = 0;
  for (const ButtonFlag& f : kButtonFlags) aButtons[f.uButton] = (s.uButtons & f.uFlag) ? 1 : 0;
  aAxes[0] = StickValue(s.iThumbLX, kLeftStickDeadZone);
  // The vertical axes change sign: a raw 32767 becomes -1. A centred stick may give -0.0 here,
  // which compares equal to 0 and so causes no report.
  aAxes[1] = -StickValue(s.iThumbLY, kLeftStickDeadZone);
  aAxes[2] = 0.0f;
  aAxes[3] = StickValue(s.iThumbRX, kRightStickDeadZone);
  aAxes[4] = -StickValue(s.iThumbRY, kRightStickDeadZone);
  aAxes[5] = 0.0f;
  aAxes[6] = TriggerValue(s.uLeftTrigger);
  aAxes[7] = TriggerValue(s.uRightTrigger);
}

HRESULT XXInputDevice::Init(uint32_t uUserIndex, uint32_t uBaseIndex) {
  m_uUserIndex = uUserIndex;
  m_uBaseIndex = uBaseIndex;
  m_uDeviceIndex = uBaseIndex + uUserIndex;
  // The first poll is compared with a neutral pad, so a button already down then is reported as
  // pressed.
  m_Raw = sys::PadState{};
  return 0;
}

bool XXInputDevice::IsAttached() { return sys::JoystickSystem::Instance().IsPadConnected(m_uUserIndex); }

HRESULT XXInputDevice::Poll(IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  sys::PadState state{};
  if (FAILED(sys::JoystickSystem::Instance().GetPadState(m_uUserIndex, &state))) {
    ChangeStatus(kInputStatusDisconnected);
    // A lost pad goes through the same comparison as a neutral state. If packet 57 had button 1
    // down, the zeroed state reports its release; later failed polls then match packet 0 and
    // report nothing. The result is 0 either way, so only the status shows the loss.
    state = sys::PadState{};
  } else {
    ChangeStatus(kInputStatusReady);
  }
  ReportChanges(state);
  return 0;
}

void XXInputDevice::ReportChanges(const sys::PadState& state) {
  // An equal packet number is taken to mean an unchanged pad, and the conversion is skipped.
  if (state.uPacket == m_Raw.uPacket) return;

  uint8_t aOldButtons[kButtonCount], aNewButtons[kButtonCount];
  float aOldAxes[kAxisCount], aNewAxes[kAxisCount];
  // Comparing converted values rather than raw ones keeps movement within a dead zone or below the
  // trigger threshold silent.
  Convert(m_Raw, aOldButtons, aOldAxes);
  Convert(state, aNewButtons, aNewAxes);

  for (size_t r = 0; r < m_ControlCallbacks.size(); ++r) {
    ControlRegistration& reg = m_ControlCallbacks[r];
    if (reg.binding.uDeviceKind != kInputDeviceGameController &&
        reg.binding.uDeviceKind != kInputDeviceGeneric)
      continue;
    const uint32_t n = reg.binding.uControlNumber;
    if (reg.binding.uControlKind == kInputControlButton && n < kButtonCount &&
        aOldButtons[n] != aNewButtons[n]) {
      reg.binding.value.uWord = 0;
      reg.binding.value.bValue = aNewButtons[n];
    } else if (reg.binding.uControlKind == kInputControlAxis && n < kAxisCount &&
               aOldAxes[n] != aNewAxes[n]) {
      reg.binding.value.fValue = aNewAxes[n];
    } else {
      continue;
    }
    if (reg.pfnCallback) reg.pfnCallback(this, &m_ControlCallbacks[r].binding);
  }
  for (uint32_t n = 0; n < kButtonCount; ++n) {
    if (aOldButtons[n] == aNewButtons[n]) continue;
    QebInputValue value{};
    value.bValue = aNewButtons[n];
    NotifyDeviceCallbacks(MakeEvent(kInputControlButton, n, value));
  }
  for (uint32_t n = 0; n < kAxisCount; ++n) {
    if (aOldAxes[n] == aNewAxes[n]) continue;
    QebInputValue value{};
    value.fValue = aNewAxes[n];
    NotifyDeviceCallbacks(MakeEvent(kInputControlAxis, n, value));
  }
  // Stored last: the old values above are converted from m_Raw, and storing the new state before
  // that would hide every difference.
  m_Raw = state;
}

HRESULT XXInputDevice::AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return AddRegistration(pfnCallback, binding, kInputDeviceGameController);
}

HRESULT XXInputDevice::RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return RemoveRegistration(pfnCallback, binding, kInputDeviceGameController);
}

HRESULT XXInputDevice::SetRumble(uint8_t uHigh, uint8_t uLow) {
  // Bytes are widened to 16 bits by 256, so 255 becomes 65280. The low value is passed before the
  // high one, the reverse of this method's own parameters.
  return sys::JoystickSystem::Instance().SetPadRumble(m_uUserIndex, static_cast<uint16_t>(uLow * 256),
                                                      static_cast<uint16_t>(uHigh * 256));
}

HRESULT XXInputDevice::StopRumble() {
  return sys::JoystickSystem::Instance().SetPadRumble(m_uUserIndex, 0, 0);
}

HRESULT XXInputDevice::SetRumbleRange(float fMin, float fMax) {
  m_fRumbleMin = fMin;
  m_fRumbleMax = fMax;
  return 0;
}

HRESULT XXInputDevice::ResetState() {
  ChangeStatus(kInputStatusLost);
  sys::PadState state{};
  // Unlike in Poll, a failed read leaves the status at lost; the neutral state still releases
  // whatever was down.
  if (FAILED(sys::JoystickSystem::Instance().GetPadState(m_uUserIndex, &state))) state = sys::PadState{};
  ReportChanges(state);
  return 0;
}
