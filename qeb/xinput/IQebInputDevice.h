// The device model: a device's control snapshot (IXDeviceState), the device
// (IQebInputDevice) and the device manager (IQebInputDeviceManager).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xinput/QebInputTypes.h"

class XString;

// A device's controls: buttons (bytes, 0 released), axes (floats in -1..1,
// rest 0), relative axes (counts, rest 0) and hats (floats, rest -1).
class IXDeviceState {
 public:
  virtual ~IXDeviceState() = default;
  // The button array and its byte count; null when empty.
  virtual const uint8_t* GetButtons(unsigned* pCount) = 0;
  virtual const uint8_t* GetKeys(unsigned* pCount) = 0;
  virtual const float* GetAxes(unsigned* pCount) = 0;
  virtual const int32_t* GetRelativeAxes(unsigned* pCount) = 0;
  virtual const float* GetHats(unsigned* pCount) = 0;
  // Reports every control that is not at rest and sets it to rest, in the
  // order buttons, axes, hats, relative axes.
  virtual void Reset(IQebInputDevice* pDevice, uint32_t uDeviceIndex, uint32_t uDeviceKind,
                     std::vector<ControlRegistration>& rControlCallbacks,
                     std::vector<QebDeviceCallback>& rDeviceCallbacks) = 0;
};

class IQebInputDevice : public IXTypedObject {
 public:
  // Reads new input, updates the snapshot and calls the callbacks; hands
  // out the snapshot (or null).
  virtual HRESULT Poll(IXDeviceState** ppState) = 0;
  virtual HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) = 0;
  virtual HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) = 0;
  virtual HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback) = 0;
  virtual HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback) = 0;
  virtual IXDeviceState* GetState() = 0;
  virtual uint32_t GetDeviceKind() = 0;
  virtual bool IsAttached() = 0;
  virtual HRESULT GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) = 0;
  virtual HRESULT GetDeviceName(XString* pName) = 0;
  // Two operations that have no effect on these devices.
  virtual HRESULT ReservedControlOperation(uint32_t uA, uint32_t uB, uint32_t uC) = 0;
  virtual HRESULT ReservedControlQuery(uint32_t uA, uint32_t uB, uint32_t uC) = 0;
  virtual HRESULT SetRumble(uint8_t uHigh, uint8_t uLow) = 0;
  virtual HRESULT StopRumble() = 0;
  // Two more operations that have no effect on these devices.
  virtual HRESULT ReservedDeviceOperation(uint32_t uA) = 0;
  virtual HRESULT ReservedDeviceQuery(uint32_t uA) = 0;
  // Reports and clears every active control (after focus changes).
  virtual HRESULT ResetState() = 0;
  virtual bool IsXInput() = 0;
  virtual HRESULT ClearAltKey() = 0;
  virtual void SetUserValue(int32_t iValue) = 0;
  virtual int32_t GetUserValue() = 0;
  virtual void SetUserValueAndOwner(int32_t iValue, int32_t iOwner) = 0;
  virtual void SetOwner(int32_t iOwner) = 0;
  virtual int32_t GetOwner() = 0;
  virtual void BlockOwner() = 0;
  virtual void ClearOwner() = 0;
  virtual bool IsUnowned() = 0;
  virtual bool IsOwned() = 0;
  // Mouse only: queues a host mouse event.
  virtual HRESULT PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) = 0;
  // Two operations with four arguments and no effect.
  virtual HRESULT ReservedPointerOperation(int32_t iA, int32_t iB, float fC, float fD) = 0;
  virtual HRESULT ReservedPointerQuery(int32_t iA, int32_t iB, float fC, float fD) = 0;
};

class IQebInputDeviceManager : public IXTypedObject {
 public:
  virtual HRESULT Update() = 0;
  virtual void RefreshConnections(bool bIncremental) = 0;
  // Refreshes (incrementally), then the connected list (entries may be null).
  virtual IQebInputDevice* const* GetConnectedDevices(unsigned* pCount) = 0;
  virtual HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) = 0;
  virtual HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) = 0;
  virtual HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) = 0;
  virtual HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) = 0;
  virtual HRESULT GetDeviceState(uint32_t uKind, uint32_t uNumber, IXDeviceState** ppState) = 0;
  virtual HRESULT GetControlName(uint32_t uKind, uint32_t uNumber, uint32_t uControlKind,
                                 uint32_t uControlNumber, XString* pName) = 0;
  virtual HRESULT GetDeviceName(uint32_t uKind, uint32_t uNumber, XString* pName) = 0;
  virtual HRESULT StopAllRumble() = 0;
  virtual HRESULT ReservedManagerOperation(uint32_t uA) = 0;
  virtual HRESULT ReservedManagerQuery(uint32_t uA) = 0;
  // Call the devices' two reserved one-argument operations on every
  // connected device.
  virtual HRESULT ForwardDeviceOperation(uint32_t uA) = 0;
  virtual HRESULT ForwardDeviceQuery(uint32_t uA) = 0;
  virtual HRESULT ClearAltKeys() = 0;
  virtual IQebInputDevice* GetConnectedDevice(unsigned uDeviceIndex) = 0;
  virtual int32_t GetLastContiguousOwner() = 0;
  virtual HRESULT PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) = 0;
  // Asks the next Update to reset every connected device that is not a
  // keyboard (after the game window lost the focus).
  virtual HRESULT ResetDevices() = 0;
  // While suspended, Update polls nothing.
  virtual HRESULT SetPollingSuspended(bool bSuspended) = 0;
};
