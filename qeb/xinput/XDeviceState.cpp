/*
 * Holds the last known value of each control of a device and brings the controls back to rest on
 * request. The getters expose the arrays in place. Reset walks them and, for each control away
 * from rest, calls the matching control registrations, then the device callbacks, and only then
 * clears the value.
 */
#include "qeb/xinput/XDeviceState.h"

namespace {

// Calls the registrations of one control with their bindings as they are,
// then the device callbacks with the control's rest value.
void ReportRest(IQebInputDevice* pDevice, uint32_t uDeviceIndex, uint32_t uDeviceKind, uint32_t uControlKind,
                uint32_t uNumber, QebInputValue rest, std::vector<ControlRegistration>& rControlCallbacks,
                std::vector<QebDeviceCallback>& rDeviceCallbacks) {
  for (ControlRegistration& reg : rControlCallbacks) {
    if (reg.binding.uControlKind == uControlKind && reg.binding.uControlNumber == uNumber && reg.pfnCallback)
      reg.pfnCallback(pDevice, &reg.binding);
  }
  DeviceEvent event;
  event.uDeviceKind = uDeviceKind;
  event.uType = uControlKind;
  event.uDeviceIndex = uDeviceIndex;
  event.uCode = uNumber;
  event.value = rest;
  for (QebDeviceCallback pfn : rDeviceCallbacks)
    if (pfn) pfn(pDevice, &event);
}

}  // namespace

// The pointer leads straight into the vector, so it holds only until Resize changes the array.
// Without buttons the result is null and the count 0; pCount may be null.
const uint8_t* XDeviceState::GetButtons(unsigned* pCount) {
  if (pCount) *pCount = static_cast<unsigned>(m_Buttons.size());
  return m_Buttons.empty() ? nullptr : m_Buttons.data();
}

const uint8_t* XDeviceState::GetKeys(unsigned* pCount) { return GetButtons(pCount); }

const float* XDeviceState::GetAxes(unsigned* pCount) {
  if (pCount) *pCount = static_cast<unsigned>(m_Axes.size());
  return m_Axes.empty() ? nullptr : m_Axes.data();
}

const int32_t* XDeviceState::GetRelativeAxes(unsigned* pCount) {
  if (pCount) *pCount = static_cast<unsigned>(m_RelativeAxes.size());
  return m_RelativeAxes.empty() ? nullptr : m_RelativeAxes.data();
}

const float* XDeviceState::GetHats(unsigned* pCount) {
  if (pCount) *pCount = static_cast<unsigned>(m_Hats.size());
  return m_Hats.empty() ? nullptr : m_Hats.data();
}

// Entries that exist already keep their values; only added ones get the fill value. Hats rest at
// -1 because 0 is a real angle.
void XDeviceState::Resize(uint32_t uButtons, uint32_t uAxes, uint32_t uRelativeAxes, uint32_t uHats) {
  m_Buttons.resize(uButtons, 0);
  m_Axes.resize(uAxes, 0.0f);
  m_RelativeAxes.resize(uRelativeAxes, 0);
  m_Hats.resize(uHats, -1.0f);
}

// Controls at rest are skipped, so a second Reset in a row calls nobody. During the callbacks the
// snapshot still shows the old value of the control being reported.
void XDeviceState::Reset(IQebInputDevice* pDevice, uint32_t uDeviceIndex, uint32_t uDeviceKind,
                         std::vector<ControlRegistration>& rControlCallbacks,
                         std::vector<QebDeviceCallback>& rDeviceCallbacks) {
  QebInputValue rest{};
  for (uint32_t i = 0; i < m_Buttons.size(); ++i) {
    if (m_Buttons[i] == 0) continue;
    // Clears the whole word, not just the button byte, so a callback may read any member of the
    // union.
    rest.uWord = 0;
    ReportRest(pDevice, uDeviceIndex, uDeviceKind, kInputControlButton, i, rest, rControlCallbacks,
               rDeviceCallbacks);
    m_Buttons[i] = 0;
  }
  for (uint32_t i = 0; i < m_Axes.size(); ++i) {
    if (m_Axes[i] == 0.0f) continue;
    rest.fValue = 0.0f;
    ReportRest(pDevice, uDeviceIndex, uDeviceKind, kInputControlAxis, i, rest, rControlCallbacks,
               rDeviceCallbacks);
    m_Axes[i] = 0.0f;
  }
  for (uint32_t i = 0; i < m_Hats.size(); ++i) {
    if (m_Hats[i] == -1.0f) continue;
    rest.fValue = -1.0f;
    ReportRest(pDevice, uDeviceIndex, uDeviceKind, kInputControlHat, i, rest, rControlCallbacks,
               rDeviceCallbacks);
    m_Hats[i] = -1.0f;
  }
  for (uint32_t i = 0; i < m_RelativeAxes.size(); ++i) {
    if (m_RelativeAxes[i] == 0) continue;
    rest.iValue = 0;
    ReportRest(pDevice, uDeviceIndex, uDeviceKind, kInputControlRelativeAxis, i, rest, rControlCallbacks,
               rDeviceCallbacks);
    m_RelativeAxes[i] = 0;
  }
}
