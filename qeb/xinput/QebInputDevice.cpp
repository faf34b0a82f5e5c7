/*
 * Gives the base device its refusing defaults and the bookkeeping that concrete devices build on.
 * The public operations here answer E_NOTIMPL, while the protected helpers keep two lists:
 * registrations tied to one control, and callbacks for the device as a whole. Status changes go
 * through MakeEvent and NotifyDeviceCallbacks; control values go through CallRegistrations, which
 * leaves the latest value in the stored binding.
 */
#include "qeb/xinput/QebInputDevice.h"

#include "qeb/xbase/XString.h"
#include "qeb/xinput/QebInputUnit.h"

static const QebClassInfo s_QebInputDeviceInfo = {
    "QebInputDevice", 0,      sizeof(QebInputDevice), &CLSID_QebInputDevice, &g_QebInputUnit, 0, 0, 0,
    nullptr,          nullptr};
QebClass QebInputDevice::c_class(&s_QebInputDeviceInfo, &QebInputDevice::c_class,
                                 &QebCreateTracked<QebInputDevice>, kCategoryObject, nullptr);

// Clears the out pointer even though the call fails, so a caller that ignores the result finds
// null.
HRESULT QebInputDevice::Poll(IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  return E_NOTIMPL;
}

HRESULT QebInputDevice::AddControlCallback(QebControlCallback, const ControlBinding&) { return E_NOTIMPL; }
HRESULT QebInputDevice::RemoveControlCallback(QebControlCallback, const ControlBinding&) { return E_NOTIMPL; }
HRESULT QebInputDevice::AddDeviceCallback(QebDeviceCallback) { return E_NOTIMPL; }
HRESULT QebInputDevice::RemoveDeviceCallback(QebDeviceCallback) { return E_NOTIMPL; }
HRESULT QebInputDevice::GetControlName(uint32_t, uint32_t, XString*) { return E_NOTIMPL; }
HRESULT QebInputDevice::GetDeviceName(XString*) { return E_NOTIMPL; }
HRESULT QebInputDevice::SetRumble(uint8_t, uint8_t) { return E_NOTIMPL; }
HRESULT QebInputDevice::StopRumble() { return E_NOTIMPL; }
HRESULT QebInputDevice::ResetState() { return E_NOTIMPL; }

// pName is used without a check and must not be null; an unknown kind leaves it untouched. The
// number is printed as given, so control 0 becomes "Button 0".
HRESULT QebInputDevice::FormatGenericControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) {
  switch (uControlKind) {
    case kInputControlButton:
      pName->Format("Button %u", uNumber);
      return 0;
    case kInputControlAxis:
      pName->Format("Axis %u", uNumber);
      return 0;
    case kInputControlRelativeAxis:
      pName->Format("Diff %u", uNumber);
      return 0;
    case kInputControlHat:
      pName->Format("POV %u", uNumber);
      return 0;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
}

HRESULT QebInputDevice::AddRegistration(QebControlCallback pfnCallback, const ControlBinding& binding,
                                        uint32_t uKind) {
  if (binding.uDeviceKind != uKind && binding.uDeviceKind != kInputDeviceGeneric) return E_FAIL;
  ControlRegistration reg{pfnCallback, binding};
  // A generic binding is stored under the device's real kind. RemoveRegistration rewrites its key
  // the same way, so the pair matches whichever of the two kinds the caller names.
  reg.binding.uDeviceKind = uKind;
  m_ControlCallbacks.push_back(reg);
  return 0;
}

HRESULT QebInputDevice::RemoveRegistration(QebControlCallback pfnCallback, const ControlBinding& binding,
                                           uint32_t uKind) {
  if (binding.uDeviceKind != uKind && binding.uDeviceKind != kInputDeviceGeneric) return E_FAIL;
  ControlBinding key = binding;
  key.uDeviceKind = uKind;
  for (auto it = m_ControlCallbacks.begin(); it != m_ControlCallbacks.end(); ++it) {
    if (QebSameRegistration(it->pfnCallback, it->binding, pfnCallback, key)) {
      m_ControlCallbacks.erase(it);
      return 0;
    }
  }
  return E_FAIL;
}

HRESULT QebInputDevice::AppendDeviceCallback(QebDeviceCallback pfnCallback) {
  m_DeviceCallbacks.push_back(pfnCallback);
  return 0;
}

// AppendDeviceCallback does not look for duplicates, so a callback added twice is called twice per
// event, and one call here takes away one entry.
HRESULT QebInputDevice::EraseDeviceCallback(QebDeviceCallback pfnCallback) {
  for (auto it = m_DeviceCallbacks.begin(); it != m_DeviceCallbacks.end(); ++it) {
    if (*it == pfnCallback) {
      m_DeviceCallbacks.erase(it);
      return 0;
    }
  }
  return E_FAIL;
}

void QebInputDevice::NotifyDeviceCallbacks(const DeviceEvent& event) {
  // A callback may not change the list while it is walked: walk a copy.
  const std::vector<QebDeviceCallback> callbacks = m_DeviceCallbacks;
  for (QebDeviceCallback pfn : callbacks)
    if (pfn) pfn(this, &event);
}

DeviceEvent QebInputDevice::MakeEvent(uint32_t uType, uint32_t uCode, QebInputValue value) {
  DeviceEvent event;
  // Asked through the virtual method, so a derived device reports its own kind.
  event.uDeviceKind = GetDeviceKind();
  event.uType = uType;
  event.uDeviceIndex = m_uDeviceIndex;
  event.uCode = uCode;
  event.value = value;
  return event;
}

void QebInputDevice::ChangeStatus(uint32_t uStatus) {
  if (m_uStatus == uStatus) return;
  // Stored before the report, so a callback that reads the status sees the new one. The starting
  // status is disconnected, hence a first change to disconnected is silent.
  m_uStatus = uStatus;
  QebInputValue value{};
  NotifyDeviceCallbacks(MakeEvent(kInputEventStatus, uStatus, value));
}

void QebInputDevice::CallRegistrations(uint32_t uControlKind, uint32_t uNumber, QebInputValue value) {
  // Walks the live list by index and reads its size on each pass, so a registration that a
  // callback appends is still reached in this walk.
  for (size_t i = 0; i < m_ControlCallbacks.size(); ++i) {
    ControlRegistration& reg = m_ControlCallbacks[i];
    if (reg.binding.uControlKind != uControlKind || reg.binding.uControlNumber != uNumber) continue;
    reg.binding.value = value;
    if (reg.pfnCallback) reg.pfnCallback(this, &m_ControlCallbacks[i].binding);
  }
}
