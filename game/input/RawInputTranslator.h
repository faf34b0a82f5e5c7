// RawInputTranslator: the engine service that turns the input service's
// device messages (keys, mouse, pads) into the values of the input sources
// the user manager's bindings read: "Keyboard", "Mouse", "GamePad0" to
// "GamePad9" over the registry's built-in devices, and "Pointer0" to
// "Pointer9" over a device of its own, "Pointer" (GUI position, normalised
// position, movement, target point, moved flag).
//
// Keys, buttons and axes change their source at once, as the message comes.
// Pointer movement accumulates and lands once per frame (UpdatePointer, the
// input service's frame callback, after the device poll) and holds for the
// first logic tick after it only, however many ticks the frame runs (the
// tick's input step says when it has read it; a movement no tick has read
// yet is added to the next update's); the wheel
// accumulates and lands in "MouseWheel" at the next logic tick, so the wheel
// value holds one tick's movement. It also keeps which kind of device the
// player used last (1 mouse, 2 keyboard, 3 pad; 0 before any).
//
// One instance (a second asserts); made by class name among the game's
// services. Messages and the pointer update run on the main thread during
// the input poll; the logical update on the logic worker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;
class InputSource;

inline constexpr GUID CLSID_RawInputTranslator = {
    0x3E1A6C52, 0x9B0D, 0x4F7E, {0xA1, 0x26, 0x5D, 0x8C, 0x47, 0x0B, 0xE3, 0x19}};

class RawInputTranslator : public Service {
  QEB_DECLARE_CLASS_RECORD(RawInputTranslator, XServiceClass)

 public:
  static constexpr uint32_t kMaxPads = 10;
  static constexpr uint32_t kMaxPointers = 10;
  // The last device kind.
  static constexpr int32_t kDevice_None = 0;
  static constexpr int32_t kDevice_Mouse = 1;
  static constexpr int32_t kDevice_Keyboard = 2;
  static constexpr int32_t kDevice_Pad = 3;
  // The "Pointer" device's actions, by code.
  enum PointerAction : uint32_t {
    kPointer_GuiPosX = 0,
    kPointer_GuiPosY,
    kPointer_NormalisedPosX,
    kPointer_NormalisedPosY,
    kPointer_DeltaX,
    kPointer_DeltaY,
    kPointer_MouseMoved,
    kPointer_TargetWorldX,
    kPointer_TargetWorldY,
    kPointer_Count
  };

  // The GUI rectangle's size (W, H, GUI units) and the display's size in
  // pixels (sw, sh). By default the GUI screen's sizes once it is up, else
  // 1024 x 576 for both.
  struct Sizes {
    float fGuiWidth = 1024.0f;
    float fGuiHeight = 576.0f;
    float fDisplayWidth = 1024.0f;
    float fDisplayHeight = 576.0f;
  };
  using SizeQuery = Sizes (*)();
  // A game option's number ("?MouseSensitivity"); false when absent.
  using OptionQuery = bool (*)(const char* pszPath, float* pValue);
  // A pointer listener: normalised x and y, then its user data.
  using PointerListener = void (*)(float fX, float fY, void* pUser);

  static void SetSizeQuery(SizeQuery pfnQuery);
  static void SetOptionQuery(OptionQuery pfnQuery);

  RawInputTranslator();
  ~RawInputTranslator() override;

  static RawInputTranslator* GetInstance() { return c_pTheInstance; }

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates | kWantsGraphicalUpdates; }
  // Every input message (and the task messages).
  HRESULT OnMessage(Message* pMsg) override;

  // Subscribes to the input service's messages and adds the frame callback
  // (done on the birth message; nothing when there is no input service).
  virtual void Register();
  // 0; RemovePointerListener removes the first equal entry, E_FAIL when none.
  virtual HRESULT AddPointerListener(PointerListener pfnListener, void* pUser);
  virtual HRESULT RemovePointerListener(PointerListener pfnListener, void* pUser);

  // The per-frame pointer update (the input service's frame callback).
  void UpdatePointer();
  static void UpdatePointerCallback(void* pUser);
  // The tick's input step has read the peeps' bindings: the pointer
  // movement they read is cleared, so that no later tick of the frame reads
  // it again, whichever runs first in the tick, this service or that step.
  void OnMovementRead();
  // Pointer 0 moves there at the next pointer update; any other pointer at
  // once. x and y are display pixels.
  void SetPointerPosition(uint32_t uPointer, float fX, float fY);
  // Adds display pixels (y downwards) to the accumulated movement.
  void AddPointerDelta(float fDeltaX, float fDeltaY);

  // A source's connection state: 3 is "connected, with an argument" and
  // becomes 0 with a connection event carrying the argument.
  static void SetSourceState(InputSource* pSource, int32_t iState, int32_t iPad, int32_t iArgument);

  static int32_t GetLastDeviceKind();
  static void SetLastDeviceKind(int32_t iKind);

  float GetMouseSensitivity() const { return m_fSensitivity; }
  // The save data's value; kept finite and within +-100.
  void SetMouseSensitivity(float fSensitivity);
  // Pointer i's position in GUI units (0 for a bad index).
  float GetPointerX(uint32_t uPointer) const {
    return uPointer < kMaxPointers ? m_aPointers[uPointer][0] : 0.0f;
  }
  float GetPointerY(uint32_t uPointer) const {
    return uPointer < kMaxPointers ? m_aPointers[uPointer][1] : 0.0f;
  }
  InputSource* GetKeyboardSource() const { return m_pKeyboard.Get(); }
  InputSource* GetMouseSource() const { return m_pMouse.Get(); }
  InputSource* GetPadSource(uint32_t uPad) const { return uPad < kMaxPads ? m_apPads[uPad].Get() : nullptr; }
  InputSource* GetPointerSource(uint32_t uPointer) const {
    return uPointer < kMaxPointers ? m_apPointers[uPointer].Get() : nullptr;
  }

 private:
  static RawInputTranslator* c_pTheInstance;

  void Unregister();
  // The movement channels back to 0, nothing fresh or held.
  void ClearMovement();
  void OnKey(uint32_t uCode, bool bPressed);
  void OnMouseEvent(const Message& rMsg);
  void OnPadButton(uint32_t uPad, uint32_t uButton, bool bPressed);
  void OnPadAxis(uint32_t uPad, uint32_t uAxis, float fValue);
  void OnPadHat(uint32_t uPad, uint32_t uDirection);
  void SetNamedAction(InputSource* pSource, const char* pszAction, float fValue);
  void SetMouseButton(uint32_t uButton, float fValue);
  void SetPointerAction(uint32_t uPointer, uint32_t uAction, float fValue);
  static Sizes GetSizes();

  struct Listener {
    PointerListener pfnListener;
    void* pUser;
  };
  std::vector<Listener> m_Listeners;
  QebPtr<InputDevice> m_pPointerDevice;
  QebPtr<InputSource> m_pKeyboard;
  // The mouse device's "MouseLeft", "MouseMiddle", "MouseRight", "MouseWheel".
  int32_t m_aiMouseActions[4] = {-1, -1, -1, -1};
  QebPtr<InputSource> m_pMouse;
  QebPtr<InputSource> m_apPads[kMaxPads];
  QebPtr<InputSource> m_apPointers[kMaxPointers];
  int32_t m_aiPointerActions[kPointer_Count] = {};
  float m_aPointers[kMaxPointers][2] = {};
  float m_fAccumulatedX = 0.0f;
  float m_fAccumulatedY = 0.0f;
  float m_fSensitivity = 1.0f;
  float m_fWheel = 0.0f;
  std::unique_ptr<TaskListener> m_pInputListener;
  bool m_bFrameCallback = false;
  // The last pointer update's movement: not yet seen by a tick (fresh), or
  // seen by one and cleared at the next (held).
  bool m_bMovementFresh = false;
  bool m_bMovementHeld = false;
  // The movement the last pointer update gave out, while it is fresh.
  float m_fUnreadX = 0.0f;
  float m_fUnreadY = 0.0f;
};
