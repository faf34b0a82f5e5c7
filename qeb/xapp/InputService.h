// InputService: the engine service between the input device manager and
// the rest of the program.
//
// It owns the device manager (created by class id on its birth message),
// registers one callback per device kind with it, turns every device event
// into an input message (InputMessages.h) and hands it synchronously to the
// tasks that listen to the service (BaseTask listeners). It keeps a mouse
// cursor normalised to [-1, 1], runs per-frame callbacks that other parts
// register, reports every device's state on request and answers Alt+F4 by
// sending the application message 512 instead of the key.
//
// The device manager is polled once per frame by the task manager (the
// input poll hook, installed by the service) and at every logic tick. A
// reset request (from any thread) makes the next logic tick drop the
// manager and build a new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

class IQebInputDevice;
class IQebInputDeviceManager;
struct DeviceEvent;

inline constexpr GUID CLSID_InputService = {
    0x6D248ABC, 0xFBF8, 0x409E, {0x93, 0xC9, 0xA4, 0x0B, 0x15, 0xE6, 0x44, 0x70}};

using InputFrameCallback = void (*)(void* pUser);

class InputService : public Service {
  QEB_DECLARE_CLASS_RECORD(InputService, XServiceClass)

 public:
  // Mouse scales: counts to cursor units and wheel units.
  static constexpr float kWheelScale = 0.01f;
  static constexpr float kXScale = 0.003125f;      // 1/320
  static constexpr float kYScale = 0.0041666669f;  // 1/240
  // Axis values below this magnitude read as 0; the rest is rescaled to 0..1.
  static constexpr float kAxisDeadZone = 0.25f;
  // Mouse button codes by device button index (the second and third swap).
  static constexpr uint32_t kMouseButtonCodes[8] = {0, 2, 1, 3, 4, 5, 6, 7};

  // Registers itself as the engine's input service.
  InputService();
  ~InputService() override;

  // The engine's input service, or null.
  static InputService* GetInstance() { return c_pInstance; }

  float Update(float fTime) override;
  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates | kWantsGraphicalUpdates; }
  HRESULT OnMessage(Message* pMsg) override;

  virtual void RunGraphicalUpdate(float fTime);
  // Polls the device manager, then calls every frame callback in order.
  virtual void Poll(float fTime);
  virtual HRESULT AddFrameCallback(InputFrameCallback pfnCallback, void* pUser);
  // Removes the first equal entry; E_FAIL when there is none.
  virtual HRESULT RemoveFrameCallback(InputFrameCallback pfnCallback, void* pUser);
  // Resets every connected device that is not a keyboard.
  virtual HRESULT ResetDevices();
  // One status message per connected device.
  virtual HRESULT ReportDeviceStatus();
  // The status (0 attached, 2 not) of the first connected device of a kind
  // (keyboard or mouse) as it stands now, for a listener that joined after
  // the device's first poll told its status. E_FAIL when there is none.
  HRESULT GetDeviceStatus(uint32_t uDeviceKind, uint32_t* pStatus);

  // Asks for a new device manager at the next logic tick (any thread).
  void RequestReset();
  IQebInputDeviceManager* GetInputManager() const { return m_pInputManager.Get(); }
  IQebInputDevice* GetConnectedDevice(unsigned uIndex);
  // The window's mouse events: (code, state, motion flag, x, y).
  HRESULT PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY);
  // The last pointer position the window gave (code 0 with the motion
  // flag), kept even when nothing took it: a reader that joins later starts
  // where the pointer is. False before the first.
  bool GetLastPointer(float* pfX, float* pfY) const;
  HRESULT ForwardDeviceOperation(uint32_t uA);
  HRESULT ForwardDeviceQuery(uint32_t uA);

  float GetCursorX() const { return m_fCursorX; }
  float GetCursorY() const { return m_fCursorY; }

  // The dead zone of game-controller axes: 0 when |v| < 0.25, else
  // sign(v) * (|v| - 0.25) / 0.75.
  static float ApplyAxisDeadZone(float fValue);

  // Direct sends: a message from the pool to every listener.
  HRESULT SendKeyboardMessage(uint32_t uKeyCode, bool bPressed);
  HRESULT SendStatusMessage(uint16_t uId, uint32_t uDeviceIndex, uint32_t uStatus, uint32_t uExtra);
  HRESULT SendJoystickButtonMessage(uint32_t uButton, uint8_t uDeviceIndex, bool bPressed);
  HRESULT SendJoystickAxisMessage(uint32_t uAxis, uint8_t uDeviceIndex, float fValue);
  HRESULT SendMouseEventMessage(uint32_t uEvent, uint32_t uCode, int16_t iDeltaX, int16_t iDeltaY,
                                float fCursorX, float fCursorY, float fWheel);
  HRESULT SendJoystickPovMessage(uint32_t uHat, uint8_t uDeviceIndex, float fValue);
  HRESULT SendTouchPadMessage(const uint32_t aWords[2], const int16_t aShorts[6], uint8_t uByte);
  HRESULT SendGestureIndexMessage(const uint32_t aWords[3]);
  HRESULT SendPointerEventMessage(const float aValues[4], uint32_t uWord);
  HRESULT SendAccelerometerEventMessage(const float aValues[3], uint8_t uByte0, uint8_t uByte1);

  // The records of pointer and accelerometer sources.
  struct PointerRecord {
    float aValues[4];
    uint32_t uWord;
  };
  struct AccelerometerRecord {
    float aValues[3];
    uint8_t aBytes[2];
  };
  HRESULT OnPointerRecord(const PointerRecord& record);
  HRESULT OnAccelerometerRecord(const AccelerometerRecord& record);

  // The device callbacks registered with the manager.
  static void KeyboardCallback(IQebInputDevice* pDevice, const DeviceEvent* pEvent);
  static void GameControllerCallback(IQebInputDevice* pDevice, const DeviceEvent* pEvent);
  static void MouseCallback(IQebInputDevice* pDevice, const DeviceEvent* pEvent);

 private:
  static InputService* c_pInstance;
  static void PollHook(void* pContext, float fTime);

  void SetUpDeviceManager();
  void OnKeyboardEvent(IQebInputDevice* pDevice, const DeviceEvent& event);
  void OnGameControllerEvent(const DeviceEvent& event);
  void OnMouseEvent(const DeviceEvent& event);

  QebPtr<IQebInputDeviceManager> m_pInputManager;
  float m_fCursorX = 0.0f;
  float m_fCursorY = 0.0f;
  // Written by the window's thread, read by the logic's.
  mutable std::mutex m_PointerLock;
  bool m_bHasPointer = false;
  float m_fPointerX = 0.0f;
  float m_fPointerY = 0.0f;
  float m_fWheelScale = kWheelScale;
  float m_fXScale = kXScale;
  float m_fYScale = kYScale;
  std::atomic<bool> m_bResetRequested{false};
  struct FrameCallback {
    InputFrameCallback pfnCallback;
    void* pUser;
  };
  std::vector<FrameCallback> m_FrameCallbacks;
};
