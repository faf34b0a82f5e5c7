// The keyboard device: 256 buttons, one per key code (the key code is the
// button number), fed by the system keyboard of our input layer.
#pragma once

#include "qeb/xinput/QebInputDevice.h"

namespace sys {
class KeyboardSource;
}

class XKeyboardDeviceDx : public QebInputDevice {
  QEB_DECLARE_CLASS(XKeyboardDeviceDx)
  QEB_BEGIN_INTERFACE_MAP(XKeyboardDeviceDx)
  QEB_INTERFACE_ENTRY(IID_IQebInputDevice, IQebInputDevice)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IQebInputDevice)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kKeyCount = 256;
  static constexpr uint32_t kBufferElements = 50;
  static constexpr uint32_t kLeftAltKey = 0x38;

  XKeyboardDeviceDx() = default;
  ~XKeyboardDeviceDx() override;

  // Binds the device to a keyboard source and creates it (acquires the
  // source and reads its whole state); the creation's result.
  HRESULT Init(sys::KeyboardSource* pSource, uint32_t uDeviceIndex, const GUID& instance);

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
  uint32_t GetDeviceKind() override { return kInputDeviceKeyboard; }
  bool IsAttached() override;
  // The key's name in the current keyboard layout ("Esc", "Q", "Num 7").
  HRESULT GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) override;
  HRESULT GetDeviceName(XString* pName) override;
  HRESULT SetRumble(uint8_t, uint8_t) override { return 0; }
  HRESULT StopRumble() override { return 0; }
  HRESULT ResetState() override;
  HRESULT ClearAltKey() override;

 private:
  HRESULT CreateDevice();
  // Sets the key's button and tells the key's control callbacks and the
  // device's callbacks; false when a control callback's binding is no
  // button.
  bool ApplyKey(uint32_t uKey, uint8_t uPressed);

  sys::KeyboardSource* m_pSource = nullptr;
  GUID m_Instance{};
  bool m_bCreated = false;
};
