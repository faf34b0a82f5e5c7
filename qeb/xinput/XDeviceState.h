// The control snapshot held inside every device.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xinput/IQebInputDevice.h"

// The owning device writes the arrays directly; XJoystickDeviceDx does so before it runs the
// callbacks for a change, so they see the new value. GetKeys and GetButtons return the same array.
class XDeviceState : public IXDeviceState {
 public:
  XDeviceState() = default;
  ~XDeviceState() override = default;

  const uint8_t* GetButtons(unsigned* pCount) override;
  const uint8_t* GetKeys(unsigned* pCount) override;
  const float* GetAxes(unsigned* pCount) override;
  const int32_t* GetRelativeAxes(unsigned* pCount) override;
  const float* GetHats(unsigned* pCount) override;
  void Reset(IQebInputDevice* pDevice, uint32_t uDeviceIndex, uint32_t uDeviceKind,
             std::vector<ControlRegistration>& rControlCallbacks,
             std::vector<QebDeviceCallback>& rDeviceCallbacks) override;

  // Sizes the arrays; new controls start at rest.
  void Resize(uint32_t uButtons, uint32_t uAxes, uint32_t uRelativeAxes, uint32_t uHats);

  // A joystick stores 0 or 1 here, with its hat directions from index 32 on.
  std::vector<uint8_t> m_Buttons;
  std::vector<float> m_Axes;
  std::vector<int32_t> m_RelativeAxes;
  // Rest is -1 here, but 0 in the other arrays.
  std::vector<float> m_Hats;
};
