// A pad slot (0..3): the standard pad record of our input layer as 36
// buttons and 8 axes, in the numbering of a DirectInput pad:
//   buttons 0 X, 1 A, 2 B, 3 Y, 4 left shoulder, 5 right shoulder, 8 back,
//   9 start, 10 left thumb, 11 right thumb, 32 d-pad up, 33 right, 34 down,
//   35 left (the others stay 0);
//   axes 0 left x, 1 left y (up negative), 3 right x, 4 right y (up
//   negative), 6 left trigger, 7 right trigger (2 and 5 stay 0).
// Pads keep no snapshot: GetState and Poll hand out null.
#pragma once

#include <cstdint>

#include "qeb/xinput/QebInputDevice.h"
#include "sys/input/SysJoystick.h"

class XXInputDevice : public QebInputDevice {
  QEB_DECLARE_CLASS(XXInputDevice)
  QEB_BEGIN_INTERFACE_MAP(XXInputDevice)
  QEB_INTERFACE_ENTRY(IID_IQebInputDevice, IQebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDevice)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kButtonCount = 36;
  static constexpr uint32_t kAxisCount = 8;
  static constexpr int32_t kLeftStickDeadZone = 7849;
  static constexpr int32_t kRightStickDeadZone = 8689;
  static constexpr int32_t kTriggerThreshold = 30;

  XXInputDevice() = default;
  ~XXInputDevice() override = default;

  // Device index = base + user index.
  HRESULT Init(uint32_t uUserIndex, uint32_t uBaseIndex);

  HRESULT Poll(IXDeviceState** ppState) override;
  HRESULT AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) override;
  HRESULT AddDeviceCallback(QebDeviceCallback pfnCallback) override {
    return AppendDeviceCallback(pfnCallback);
  }
  HRESULT RemoveDeviceCallback(QebDeviceCallback pfnCallback) override {
    return EraseDeviceCallback(pfnCallback);
  }
  IXDeviceState* GetState() override { return nullptr; }
  uint32_t GetDeviceKind() override { return kInputDeviceGameController; }
  bool IsAttached() override;
  HRESULT SetRumble(uint8_t uHigh, uint8_t uLow) override;
  HRESULT StopRumble() override;
  HRESULT ResetState() override;
  bool IsXInput() override { return true; }
  HRESULT SetRumbleRange(float fMin, float fMax);

  uint32_t GetUserIndex() const { return m_uUserIndex; }

  // Stick value with a dead zone: 0 inside (-z, z), -1 for -32768, 1 for
  // 32767, else v / 32767.
  static float StickValue(int32_t iValue, int32_t iDeadZone);
  // Trigger 0..255: t / 255 above 30, else 0.
  static float TriggerValue(uint8_t uValue);
  // The 36 buttons and 8 axes of a pad record.
  static void Convert(const sys::PadState& state, uint8_t aButtons[kButtonCount], float aAxes[kAxisCount]);

 private:
  // Steps shared by Poll and ResetState: when the packet number changed,
  // report the changed controls and keep the new record.
  void ReportChanges(const sys::PadState& state);

  uint32_t m_uUserIndex = 0;
  uint32_t m_uBaseIndex = 0;
  sys::PadState m_Raw{};
  float m_fRumbleMin = 0.0f;
  float m_fRumbleMax = 1.0f;
};
