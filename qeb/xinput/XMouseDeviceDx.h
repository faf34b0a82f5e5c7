// The mouse device: 8 buttons (kXM_BUTTON1..kXM_BUTTON8) and three relative
// axes (0 x, 1 y, 2 wheel), fed by host mouse events: those the system
// mouse source queued and those pushed through PushMouseEvent.
#pragma once

#include <vector>

#include "qeb/xinput/QebInputDevice.h"

namespace sys {
class MouseSource;
}

enum XMouseButton : int32_t {
  kXM_BUTTON1 = 0,
  kXM_BUTTON2,
  kXM_BUTTON3,
  kXM_BUTTON4,
  kXM_BUTTON5,
  kXM_BUTTON6,
  kXM_BUTTON7,
  kXM_BUTTON8,
};

class XMouseDeviceDx : public QebInputDevice {
  QEB_DECLARE_CLASS(XMouseDeviceDx)
  QEB_BEGIN_INTERFACE_MAP(XMouseDeviceDx)
  QEB_INTERFACE_ENTRY(IID_IQebInputDevice, IQebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDevice)
  QEB_END_INTERFACE_MAP()

 public:
  // Host event codes of motion events.
  static constexpr int32_t kMotionAbsolute = 0;
  static constexpr int32_t kMotionRelative = 1;
  static constexpr int32_t kMotionWheel = 2;
  // Wheel events reported per poll; later ones only change the state.
  static constexpr uint32_t kWheelEventsPerPoll = 2;

  struct HostEvent {
    float fX;
    float fY;
    int32_t iCode;
    uint8_t bState;
    uint8_t bMotion;
  };

  XMouseDeviceDx() = default;
  ~XMouseDeviceDx() override = default;

  HRESULT Init(sys::MouseSource* pSource, uint32_t uDeviceIndex, const GUID& instance);

  HRESULT Poll(IXDeviceState** ppState) override;
  HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback) override {
    return AppendDeviceCallback(pfnCallback);
  }
  HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback) override {
    return EraseDeviceCallback(pfnCallback);
  }
  IXDeviceState* GetState() override { return &m_State; }
  uint32_t GetDeviceKind() override { return kInputDeviceMouse; }
  bool IsAttached() override;
  HRESULT GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) override;
  HRESULT GetDeviceName(XString* pName) override;
  HRESULT SetRumble(uint8_t, uint8_t) override { return 0; }
  HRESULT StopRumble() override { return 0; }
  HRESULT ResetState() override;
  HRESULT PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) override;

  // Resets the program-wide previous absolute position to (0, 0).
  static void ResetPreviousPosition();

 private:
  HRESULT CreateDevice();

  sys::MouseSource* m_pSource = nullptr;
  GUID m_Instance{};
  bool m_bCreated = false;
  std::vector<HostEvent> m_Queue;
};
