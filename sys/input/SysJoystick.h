// Joysticks and game pads, read through SDL2.
//
// Two families, as the engine's device model has them:
//  - pads: game controllers of the Xbox family (Xbox 360, Xbox One and
//    their compatibles). They live in four fixed slots (0..3). A pad that
//    is plugged in takes the slot of its player index when that is free,
//    else the first free slot, and leaves it when unplugged. A slot reads as
//    the standard pad record (PadState): buttons as the usual bit flags,
//    sticks in -32768..32767 with up positive, triggers in 0..255, and a
//    packet number that changes whenever the state changes.
//  - joysticks: every other device (flight sticks, wheels, other makers'
//    pads). Each reads as up to 8 axes in 0..65535 (in the order the device
//    lists them, which is its usage order: x, y, z, x rotation, y rotation,
//    z rotation, sliders), 32 buttons and 4 hats (hundredths of a degree
//    clockwise from up, 0xFFFFFFFF centred), either as a whole state or as
//    a list of changes addressed by data offset (axis k at 4k, hat h at
//    32 + 4h, button b at 48 + b; button data 0x80 pressed, 0 released).
//
// Devices are identified by an instance GUID built from SDL's device GUID
// (bus, vendor, product, version) and the device's ordinal among equal ones,
// so the same device plugged in again is found under the same id. The
// product GUID is {PPPPVVVV-0000-0000-0000-504944564944} (USB product and
// vendor in the first word).
//
// Nothing here runs on its own: JoystickSystem::Update (once per frame, by
// the device manager) pumps the devices and notices plugging. One thread at
// a time; every entry takes the system's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/base/SysGuid.h"
#include "sys/base/SysTypes.h"

struct _SDL_Joystick;

namespace sys {

struct JoystickDesc {
  GUID instance;
  GUID product;
  uint16_t uVendor;
  uint16_t uProduct;
  std::string sName;
};

struct JoystickElement {
  uint32_t uOffset;
  uint32_t uData;
};

struct JoystickState {
  uint32_t aAxes[8];     // 0..65535; 32768 for an axis the device lacks
  uint32_t aHats[4];     // hundredths of a degree; 0xFFFFFFFF centred
  uint8_t aButtons[32];  // 0x80 pressed
};

struct PadState {
  uint32_t uPacket;
  uint16_t uButtons;
  uint8_t uLeftTrigger;
  uint8_t uRightTrigger;
  int16_t iThumbLX;
  int16_t iThumbLY;
  int16_t iThumbRX;
  int16_t iThumbRY;
};

namespace pad {
constexpr uint16_t kDpadUp = 0x0001;
constexpr uint16_t kDpadDown = 0x0002;
constexpr uint16_t kDpadLeft = 0x0004;
constexpr uint16_t kDpadRight = 0x0008;
constexpr uint16_t kStart = 0x0010;
constexpr uint16_t kBack = 0x0020;
constexpr uint16_t kLeftThumb = 0x0040;
constexpr uint16_t kRightThumb = 0x0080;
constexpr uint16_t kLeftShoulder = 0x0100;
constexpr uint16_t kRightShoulder = 0x0200;
constexpr uint16_t kA = 0x1000;
constexpr uint16_t kB = 0x2000;
constexpr uint16_t kX = 0x4000;
constexpr uint16_t kY = 0x8000;
}  // namespace pad

constexpr uint32_t kJoystickAxes = 8;
constexpr uint32_t kJoystickButtons = 32;
constexpr uint32_t kJoystickHats = 4;
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr uint32_t kPadSlots = 4;

class JoystickSystem {
 public:
  static JoystickSystem& Instance();

  // Starts SDL's joystick and game-controller support (idempotent). False
  // when it cannot start; every query then finds no device.
  bool Start();
  void Stop();
  bool IsStarted() const;

  // Pumps every device, fills and empties the pad slots, keeps rumble going.
  void Update();

  // Attached joysticks (pads excluded), in SDL's device order.
  std::vector<JoystickDesc> EnumerateJoysticks();

  // Pads.
  bool IsPadConnected(uint32_t uSlot);
  // kInputUnplugged when the slot is empty, kInputFail for a bad slot.
  HRESULT GetPadState(uint32_t uSlot, PadState* pState);
  // Motor speeds 0..65535 (left is the heavy low-frequency motor).
  HRESULT SetPadRumble(uint32_t uSlot, uint16_t uLeft, uint16_t uRight);
  // The vendor and product of the pad in a slot (0 when empty).
  bool GetPadIds(uint32_t uSlot, uint16_t* pVendor, uint16_t* pProduct);

 private:
  friend class JoystickHandle;
  JoystickSystem();
  ~JoystickSystem();
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

// An open joystick.
class JoystickHandle {
 public:
  ~JoystickHandle();
  JoystickHandle(const JoystickHandle&) = delete;
  JoystickHandle& operator=(const JoystickHandle&) = delete;

  // Opens the attached joystick with that instance id; null when absent.
  static std::unique_ptr<JoystickHandle> Open(const GUID& instance);

  const JoystickDesc& GetDesc() const { return m_desc; }

  // Attached now. A device that was unplugged and plugged in again is
  // re-opened here.
  bool IsAttached();

  uint32_t GetAxisCount() const { return m_uAxes; }
  uint32_t GetButtonCount() const { return m_uButtons; }
  uint32_t GetHatCount() const { return m_uHats; }
  bool HasRumble() const;

  // Range of axis k: 0..65535 for the device's axes, 0..0 for the others.
  void GetAxisRange(uint32_t uAxis, int32_t* pMin, int32_t* pMax) const;

  // The whole state; also makes it the base of the next Read.
  HRESULT GetState(JoystickState* pState);
  // Changes since the previous read, at most uMax (the rest waits for the
  // next read): axes, then hats, then buttons. kInputUnplugged when the
  // device is gone.
  HRESULT Read(std::vector<JoystickElement>& out, uint32_t uMax);

  // Both motors 0..65535; kInputUnsupported when the device has none.
  HRESULT Rumble(uint16_t uLow, uint16_t uHigh);

  // Name of the control at a data offset ("X Axis", "Button 3", "Hat 0");
  // empty when the device has no such control.
  std::string GetObjectName(uint32_t uOffset) const;

 private:
  JoystickHandle() = default;
  void Sample(JoystickState& s) const;

  _SDL_Joystick* m_pJoystick = nullptr;
  JoystickDesc m_desc{};
  uint32_t m_uAxes = 0, m_uButtons = 0, m_uHats = 0;
  JoystickState m_reported{};
  uint16_t m_uRumbleLow = 0, m_uRumbleHigh = 0;
  int64_t m_iRumbleTicks = 0;
};

// Hat value in hundredths of a degree for SDL's hat bits.
uint32_t HatAngleFromBits(uint8_t uBits) noexcept;

}  // namespace sys
