// The keyboard device: 256 buttons, one per key code (the key code is the
// button number), fed by the system keyboard of our input layer.
#pragma once

#include <vector>

#include "qeb/xinput/QebInputDevice.h"
#include "sys/input/SysKeyboardSource.h"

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
  // Most changes held back for later polls; past that many they are all
  // taken at once.
  static constexpr uint32_t kMostHeldBack = 4 * kBufferElements;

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
  void DropHeldBack();

  sys::KeyboardSource* m_pSource = nullptr;
  // The changes held back, oldest first: from the release of a key that was
  // pressed in the same poll on (a tap shorter than the frame). The engine
  // polls at each frame's start and again in each of its logic ticks, before
  // the tick reads the keys: such a release waits out the poll after its
  // press, so that the tick after it still reads the key down.
  std::vector<sys::KeyChange> m_HeldBack;
  bool m_bHeldBackWaited = false;  // the held changes have waited one poll
  GUID m_Instance{};
  bool m_bCreated = false;
};
