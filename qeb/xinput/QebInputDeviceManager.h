// QebInputDeviceManager: the default device manager. It owns no devices of
// its own; Update polls whatever its connected list holds (nothing), the
// owner query counts as the real manager's does, and the other operations
// answer E_NOTIMPL or 0.
#pragma once

#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xinput/IQebInputDevice.h"

// Implements the manager interface over a private device list that none of its methods fills, so
// callers see zero connected devices. Registration, naming and rumble calls are refused with
// E_NOTIMPL, and a refresh changes nothing. Update and the owner query still walk the list as if
// it could hold devices, which makes them harmless on an empty one.
class QebInputDeviceManager : public QebObject<IQebInputDeviceManager, QEB::OnHeap> {
  QEB_DECLARE_CLASS(QebInputDeviceManager)
  QEB_BEGIN_INTERFACE_MAP(QebInputDeviceManager)
  QEB_INTERFACE_ENTRY(IID_IQebInputDeviceManager, IQebInputDeviceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDeviceManager)
  QEB_END_INTERFACE_MAP()

 public:
  QebInputDeviceManager() = default;
  ~QebInputDeviceManager() override = default;

  HRESULT Update() override;
  void RefreshConnections(bool) override {}
  IQebInputDevice* const* GetConnectedDevices(unsigned* pCount) override;
  HRESULT AddControlCallback(QebControlCallback, const ControlBinding&) override { return E_NOTIMPL; }
  HRESULT RemoveControlCallback(QebControlCallback, const ControlBinding&) override { return E_NOTIMPL; }
  HRESULT AddDeviceCallback(QebDeviceCallback, uint32_t) override { return E_NOTIMPL; }
  HRESULT RemoveDeviceCallback(QebDeviceCallback, uint32_t) override { return E_NOTIMPL; }
  // Fails, but sets a given out pointer to null first.
  HRESULT GetDeviceState(uint32_t, uint32_t, IXDeviceState** ppState) override;
  HRESULT GetControlName(uint32_t, uint32_t, uint32_t, uint32_t, XString*) override { return E_NOTIMPL; }
  HRESULT GetDeviceName(uint32_t, uint32_t, XString*) override { return E_NOTIMPL; }
  HRESULT StopAllRumble() override { return E_NOTIMPL; }
  HRESULT ReservedManagerOperation(uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedManagerQuery(uint32_t) override { return E_NOTIMPL; }
  HRESULT ForwardDeviceOperation(uint32_t) override { return E_NOTIMPL; }
  HRESULT ForwardDeviceQuery(uint32_t) override { return E_NOTIMPL; }
  HRESULT ClearAltKeys() override { return E_NOTIMPL; }
  // An index past the end raises an assertion and yields null; with an empty list that includes
  // index 0.
  IQebInputDevice* GetConnectedDevice(unsigned uDeviceIndex) override;
  int32_t GetLastContiguousOwner() override;
  // Answers success rather than E_NOTIMPL, as do the reset and suspend calls below, so a host that
  // forwards mouse events and focus changes sees no errors.
  HRESULT PushMouseEvent(int32_t, bool, bool, float, float) override { return 0; }
  HRESULT ResetDevices() override { return 0; }
  HRESULT SetPollingSuspended(bool) override { return 0; }

 private:
  // Raw pointers that this class neither counts nor frees; an entry may be null, and the walks
  // check for that.
  std::vector<IQebInputDevice*> m_connectedDeviceList;
};
