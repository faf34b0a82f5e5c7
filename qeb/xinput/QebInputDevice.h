// QebInputDevice: the default device implementation, and the base of the
// concrete devices.
//
// On its own it is a device of kind 5 that does nothing: its operations
// answer E_NOTIMPL (or 0, null, false) and it only stores the user value and
// the owner. The concrete devices derive from it and use its shared parts:
// the control snapshot, the control registrations, the device callbacks, the
// device index and the status, with the helpers that report to them.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xinput/IQebInputDevice.h"
#include "qeb/xinput/XDeviceState.h"

// The device interface has its own SetOwner (the owning player), which the
// object model's template would find beside the object base's: the device
// therefore spells out the counted-object part that QebObject gives others.
class QebInputDevice : public IQebInputDevice, public QEB::OnHeap {
  QEB_DECLARE_CLASS(QebInputDevice)
  QEB_BEGIN_INTERFACE_MAP(QebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IQebInputDevice, IQebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDevice)
  QEB_END_INTERFACE_MAP()

 public:
  using Interface = IQebInputDevice;

  QebInputDevice() { QebObjectBase::SetOwner(static_cast<IQebInputDevice*>(this)); }
  ~QebInputDevice() override = default;

  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override {
    bool bReachedZero = false;
    const uint32_t uCount = InternalRelease(bReachedZero);
    if (bReachedZero) {
      UntrackFromClass();
      delete this;
    }
    return uCount;
  }

  HRESULT Poll(IXDeviceState** ppState) override;
  HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback) override;
  HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback) override;
  IXDeviceState* GetState() override { return nullptr; }
  uint32_t GetDeviceKind() override { return kInputDeviceGeneric; }
  bool IsAttached() override { return false; }
  HRESULT GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) override;
  HRESULT GetDeviceName(XString* pName) override;
  HRESULT ReservedControlOperation(uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedControlQuery(uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT SetRumble(uint8_t uHigh, uint8_t uLow) override;
  HRESULT StopRumble() override;
  HRESULT ReservedDeviceOperation(uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedDeviceQuery(uint32_t) override { return E_NOTIMPL; }
  HRESULT ResetState() override;
  bool IsXInput() override { return false; }
  HRESULT ClearAltKey() override { return 0; }
  void SetUserValue(int32_t iValue) override { m_iUserValue = iValue; }
  int32_t GetUserValue() override { return m_iUserValue; }
  void SetUserValueAndOwner(int32_t iValue, int32_t iOwner) override {
    SetUserValue(iValue);
    SetOwner(iOwner);
  }
  void SetOwner(int32_t iOwner) override { m_iOwner = iOwner; }
  int32_t GetOwner() override { return m_iOwner; }
  void BlockOwner() override { m_iOwner = kInputOwnerBlocked; }
  void ClearOwner() override { m_iOwner = kInputOwnerNobody; }
  bool IsUnowned() override { return m_iOwner == kInputOwnerNobody; }
  bool IsOwned() override { return m_iOwner >= 0; }
  HRESULT PushMouseEvent(int32_t, bool, bool, float, float) override { return 0; }
  HRESULT ReservedPointerOperation(int32_t, int32_t, float, float) override { return 0; }
  HRESULT ReservedPointerQuery(int32_t, int32_t, float, float) override { return 0; }

  uint32_t GetDeviceIndex() const { return m_uDeviceIndex; }
  uint32_t GetStatus() const { return m_uStatus; }
  uint32_t GetControlCallbackCount() const { return static_cast<uint32_t>(m_ControlCallbacks.size()); }
  uint32_t GetDeviceCallbackCount() const { return static_cast<uint32_t>(m_DeviceCallbacks.size()); }

 protected:
  // Stores a registration whose binding names uKind or 5 (stored as uKind);
  // E_FAIL for another device kind.
  HRESULT AddRegistration(QebControlCallback pfnCallback, const ControlBinding& binding, uint32_t uKind);
  HRESULT RemoveRegistration(QebControlCallback pfnCallback, const ControlBinding& binding, uint32_t uKind);
  HRESULT AppendDeviceCallback(QebDeviceCallback pfnCallback);
  HRESULT EraseDeviceCallback(QebDeviceCallback pfnCallback);
  // The name a control has when its device gives none: "Button 3",
  // "Axis 0", "Diff 1", "POV 0"; E_FAIL (and an assertion) for another kind.
  static HRESULT FormatGenericControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName);

  // Every device callback gets the event.
  void NotifyDeviceCallbacks(const DeviceEvent& event);
  // Reports a status change once: {kind, 8, index, status}.
  void ChangeStatus(uint32_t uStatus);
  // Calls the registrations of one control with a new value.
  void CallRegistrations(uint32_t uControlKind, uint32_t uNumber, QebInputValue value);
  // Builds an event of this device.
  DeviceEvent MakeEvent(uint32_t uType, uint32_t uCode, QebInputValue value);

  XDeviceState m_State;
  std::vector<ControlRegistration> m_ControlCallbacks;
  std::vector<QebDeviceCallback> m_DeviceCallbacks;
  uint32_t m_uDeviceIndex = 0;
  uint32_t m_uStatus = kInputStatusDisconnected;  // not yet read
  int32_t m_iUserValue = 0;
  int32_t m_iOwner = kInputOwnerNobody;
};
