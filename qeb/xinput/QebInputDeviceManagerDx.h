// The device manager: creates the keyboard, the mouse, one device per
// joystick attached at construction and the four pad slots, keeps the list
// of those attached now, polls them and routes callback registrations.
//
// Device list order: keyboard, mouse, joysticks, pads 0..3; a device whose
// creation failed is listed but not connected. Attachment changes are
// checked one device every 20 updates (the hot-plug cursor walks the list).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xinput/IQebInputDevice.h"

class QebInputDeviceManagerDx : public QebObject<IQebInputDeviceManager, QEB::OnHeap> {
  QEB_DECLARE_CLASS(QebInputDeviceManagerDx)
  QEB_BEGIN_INTERFACE_MAP(QebInputDeviceManagerDx)
  QEB_INTERFACE_ENTRY(IID_IQebInputDeviceManager, IQebInputDeviceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDeviceManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kHotPlugInterval = 20;
  static constexpr uint32_t kPadCount = 4;

  QebInputDeviceManagerDx();
  ~QebInputDeviceManagerDx() override;

  HRESULT Update() override;
  void RefreshConnections(bool bIncremental) override;
  IQebInputDevice* const* GetConnectedDevices(unsigned* pCount) override;
  HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) override;
  HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback, uint32_t uKind) override;
  HRESULT GetDeviceState(uint32_t uKind, uint32_t uNumber, IXDeviceState** ppState) override;
  HRESULT GetControlName(uint32_t uKind, uint32_t uNumber, uint32_t uControlKind, uint32_t uControlNumber,
                         XString* pName) override;
  HRESULT GetDeviceName(uint32_t uKind, uint32_t uNumber, XString* pName) override;
  HRESULT StopAllRumble() override;
  HRESULT ReservedManagerOperation(uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedManagerQuery(uint32_t) override { return E_NOTIMPL; }
  HRESULT ForwardDeviceOperation(uint32_t uA) override;
  HRESULT ForwardDeviceQuery(uint32_t uA) override;
  HRESULT ClearAltKeys() override;
  IQebInputDevice* GetConnectedDevice(unsigned uDeviceIndex) override;
  int32_t GetLastContiguousOwner() override;
  HRESULT PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) override;
  HRESULT ResetDevices() override;
  HRESULT SetPollingSuspended(bool bSuspended) override;

  // The whole device list (attached or not).
  uint32_t GetDeviceCount() const { return static_cast<uint32_t>(m_DeviceList.size()); }
  IQebInputDevice* GetDevice(uint32_t uPosition) const;
  // Number of joysticks found at construction.
  uint32_t GetJoystickCount() const { return m_uJoystickCount; }

  // List position of (kind, number), or -1 when there is none.
  int32_t FindDevice(uint32_t uKind, uint32_t uNumber) const;

 private:
  std::vector<QebPtr<IQebInputDevice>> m_DeviceList;
  std::vector<IQebInputDevice*> m_connectedDeviceList;
  uint32_t m_uJoystickCount = 0;
  uint32_t m_uHotPlugCursor = 0;
  uint32_t m_uConnectedCursor = 0;
  uint32_t m_uHotPlugCounter = 0;
  bool m_bPollingSuspended = false;
  bool m_bResetRequested = false;
};
