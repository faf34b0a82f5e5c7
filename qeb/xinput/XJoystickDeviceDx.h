// The joystick device: 48 buttons (0..31 the stick's buttons, 32 + 4h + d
// the directions up, right, down, left of hat h), 8 axes in -1..1 and 4
// hats, read through our input layer's joysticks. A device's axes are
// placed through an axis map: the default is the identity, and the one
// controller with vendor 054C and product 05C4 uses 0, 1, 3, 6, 7, 4, 2, 5
// so that its sticks and triggers land where a pad's are.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xinput/QebInputDevice.h"

namespace sys {
class JoystickHandle;
struct JoystickElement;
}  // namespace sys

class XJoystickDeviceDx : public QebInputDevice {
  QEB_DECLARE_CLASS(XJoystickDeviceDx)
  QEB_BEGIN_INTERFACE_MAP(XJoystickDeviceDx)
  QEB_INTERFACE_ENTRY(IID_IQebInputDevice, IQebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDevice)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kButtonCount = 48;
  static constexpr uint32_t kAxisCount = 8;
  static constexpr uint32_t kHatCount = 4;
  static constexpr uint32_t kBufferElements = 50;

  XJoystickDeviceDx();
  ~XJoystickDeviceDx() override;

  // Opens the joystick with that instance id; the creation's result.
  HRESULT Init(uint32_t uDeviceIndex, const GUID& instance, const GUID& product);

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
  uint32_t GetDeviceKind() override { return kInputDeviceGameController; }
  bool IsAttached() override;
  HRESULT GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) override;
  HRESULT GetDeviceName(XString* pName) override;
  HRESULT SetRumble(uint8_t uHigh, uint8_t uLow) override;
  HRESULT StopRumble() override { return SetRumble(0, 0); }
  HRESULT ResetState() override;
  HRESULT SetRumbleRange(float fMin, float fMax);

  const uint32_t* GetAxisMap() const { return m_pAxisMap; }

  // The axis map of a product id.
  static const uint32_t* AxisMapForProduct(const GUID& product);
  // (raw - min) * 2 / (max - min) - 1 in 32-bit floats; 0 when min == max.
  static float NormaliseAxis(int32_t iRaw, int32_t iMin, int32_t iMax);
  // Hundredths of a degree to radians (-1 for a centred hat).
  static float HatAngle(uint32_t uData);
  // The four direction flags (up, right, down, left) of a hat value: up
  // from 315 to 45 degrees, right from 45 to 135, down from 135 to 225,
  // left from 225 to 315, boundaries included (a diagonal sets two); none
  // for a centred hat.
  static void HatDirections(uint32_t uData, uint8_t aDirections[4]);
  // Constant-force magnitude 0..10000 for a rumble request.
  static int32_t RumbleMagnitude(uint8_t uHigh, uint8_t uLow, float fRangeMin, float fRangeMax);

 private:
  HRESULT CreateDevice();

  std::unique_ptr<sys::JoystickHandle> m_pHandle;
  GUID m_Instance{};
  GUID m_Product{};
  bool m_bPolled = false;
  int32_t m_aAxisMin[kAxisCount] = {};
  int32_t m_aAxisMax[kAxisCount] = {};
  uint8_t m_aHatCurrent[kHatCount][4] = {};
  uint8_t m_aHatPrevious[kHatCount][4] = {};
  float m_fRumbleMin = 0.0f;
  float m_fRumbleMax = 1.0f;
  const uint32_t* m_pAxisMap;
};
