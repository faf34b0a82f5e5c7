// Device events as the device manager hands them to the input service's
// callbacks, and the input road of the program for a headless match: the
// engine's three devices, the input service and the raw input translator
// listening to it as the program's does.
#pragma once

#include <cstdint>

#include "game/input/InputDevice.h"
#include "game/input/InputSystem.h"
#include "game/input/RawInputTranslator.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xinput/QebInputTypes.h"

namespace matchflow_test {

struct RecordedDevice {
  static void Key(uint32_t uCode, bool bDown) {
    DeviceEvent event;
    event.uDeviceKind = kInputDeviceKeyboard;
    event.uType = kInputControlButton;
    event.uCode = uCode;
    event.value.bValue = bDown ? 1 : 0;
    InputService::KeyboardCallback(nullptr, &event);
  }
  static void PadButton(uint32_t uPad, uint32_t uButton, bool bDown) {
    DeviceEvent event;
    event.uDeviceKind = kInputDeviceGameController;
    event.uType = kInputControlButton;
    event.uDeviceIndex = uPad;
    event.uCode = uButton;
    event.value.bValue = bDown ? 1 : 0;
    InputService::GameControllerCallback(nullptr, &event);
  }
};

// While alive: the keyboard, mouse and pad devices (added when missing,
// without touching the channel table), the input service and the raw input
// translator with its "Keyboard", "Mouse", "GamePad<n>" and "Pointer<n>"
// sources. Peeps made while it lives get the default bindings over them.
class RecordedInputRoad {
 public:
  RecordedInputRoad() {
    const QebPtr<InputDevice> devices[] = {InputDevice::CreateKeyboard(), InputDevice::CreateMouse(),
                                           InputDevice::CreateGamePad()};
    for (const QebPtr<InputDevice>& pDevice : devices) {
      if (InputSystem::FindDevice(pDevice->GetName()) != nullptr) continue;
      InputSystem::AddDevice(pDevice.Get());
      m_apAdded[m_uAdded++] = pDevice;
    }
    m_pService = new InputService();
    m_pTranslator = new RawInputTranslator();
    // What its birth among the engine's tasks does (a headless harness runs
    // no engine task tree): it listens to the input service.
    m_pTranslator->Register();
  }
  ~RecordedInputRoad() {
    m_pTranslator = nullptr;
    m_pService = nullptr;
    for (uint32_t i = 0; i < m_uAdded; ++i) InputSystem::RemoveDevice(m_apAdded[i].Get());
  }
  RecordedInputRoad(const RecordedInputRoad&) = delete;
  RecordedInputRoad& operator=(const RecordedInputRoad&) = delete;

 private:
  QebPtr<InputDevice> m_apAdded[3];
  uint32_t m_uAdded = 0;
  QebPtr<InputService> m_pService;
  QebPtr<RawInputTranslator> m_pTranslator;
};

}  // namespace matchflow_test
