// Game pads made in software: SDL2 virtual game controllers of the Xbox 360
// family, for runs that play a pad with nobody holding one (the key
// script's pad lines). A virtual pad is found, opened and read by the
// joystick system (sys/input/SysJoystick.h) as a plugged-in pad is, so what
// is set here takes the road of a real pad from the device up.
//
// Pads are numbered 0..kMaxPads-1 by whoever makes them; the number is not
// the pad's slot, which the joystick system gives as for any pad.
// One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct _SDL_Joystick;

namespace sys {

class VirtualPads {
 public:
  static constexpr uint32_t kMaxPads = 10;
  static constexpr uint16_t kVendor = 0x045E;   // an Xbox 360 pad's USB ids
  static constexpr uint16_t kProduct = 0x028E;

  VirtualPads() = default;
  ~VirtualPads();
  VirtualPads(const VirtualPads&) = delete;
  VirtualPads& operator=(const VirtualPads&) = delete;

  static VirtualPads& System();

  // Plugs pad uPad in (starting the joystick system when it is not). False
  // with the reason in strWhy when the number is out of range, the pad is
  // plugged in already or SDL cannot make it.
  bool Attach(uint32_t uPad, std::string& strWhy);
  // Unplugs it; false when it is not plugged in.
  bool Detach(uint32_t uPad);
  void DetachAll();
  bool IsAttached(uint32_t uPad) const { return uPad < kMaxPads && m_Pads[uPad].pJoystick != nullptr; }

  // A button (SDL's game-controller order: a b x y back guide start
  // leftstick rightstick leftshoulder rightshoulder dpup dpdown dpleft
  // dpright) held or let go; false for a pad not plugged in or a bad button.
  bool SetButton(uint32_t uPad, uint32_t uButton, bool bDown);
  // An axis (leftx lefty rightx righty lefttrigger righttrigger): the
  // sticks from -1 to 1 with right and up positive, the triggers from 0
  // (at rest) to 1 (fully in); values beyond are held at the ends.
  bool SetAxis(uint32_t uPad, uint32_t uAxis, float fValue);

  // The raw SDL axis value of a position, as SetAxis gives it.
  static int16_t RawAxisValue(uint32_t uAxis, float fValue);

 private:
  struct Pad {
    _SDL_Joystick* pJoystick = nullptr;
    int32_t iInstance = -1;
  };
  std::array<Pad, kMaxPads> m_Pads{};
};

}  // namespace sys
