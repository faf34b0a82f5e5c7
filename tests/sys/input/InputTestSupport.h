// Helpers shared by the input tests: a Qt application for key and mouse
// events, and SDL virtual joysticks in place of real devices.
#pragma once

#include <SDL2/SDL.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace inputtest {

// One QApplication for the whole test program (offscreen platform).
inline QApplication& QtApp() {
  static int s_argc = 1;
  static char s_arg0[] = "test";
  static char* s_argv[] = {s_arg0, nullptr};
  static QApplication* s_pApp = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(s_argc, s_argv);
  }();
  return *s_pApp;
}

// SDL without display or sound.
inline void UseDummySdlDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Last rumble request a virtual device received.
struct RumbleLog {
  int iCalls = 0;
  uint16_t uLow = 0;
  uint16_t uHigh = 0;
};

inline int SDLCALL RecordRumble(void* pUser, Uint16 uLow, Uint16 uHigh) {
  auto* pLog = static_cast<RumbleLog*>(pUser);
  ++pLog->iCalls;
  pLog->uLow = uLow;
  pLog->uHigh = uHigh;
  return 0;
}

// A virtual device, attached on construction and detached on destruction.
// The device is opened so that its controls can be set.
class VirtualJoystick {
 public:
  VirtualJoystick(SDL_JoystickType type, uint16_t uVendor, uint16_t uProduct, int iAxes, int iButtons,
                  int iHats, const char* pszName, RumbleLog* pRumble = nullptr) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(iAxes);
    desc.nbuttons = static_cast<Uint16>(iButtons);
    desc.nhats = static_cast<Uint16>(iHats);
    desc.vendor_id = uVendor;
    desc.product_id = uProduct;
    desc.name = pszName;
    if (pRumble) {
      desc.userdata = pRumble;
      desc.Rumble = &RecordRumble;
    }
    const int iIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (iIndex >= 0) {
      m_id = SDL_JoystickGetDeviceInstanceID(iIndex);
      m_pJoystick = SDL_JoystickOpen(iIndex);
    }
  }
  ~VirtualJoystick() { Detach(); }
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool IsValid() const { return m_pJoystick != nullptr; }

  void Detach() {
    if (!m_pJoystick) return;
    SDL_JoystickClose(m_pJoystick);
    m_pJoystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == m_id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
    SDL_JoystickUpdate();
  }

  // Gives the device an explicit game-controller layout (SDL's mapping
  // string without GUID and name). The string is closed with a comma: SDL
  // adds the device's checksum after it as a field of its own.
  void SetMapping(const char* pszMapping) {
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(m_pJoystick), guid, sizeof guid);
    const std::string sMapping = std::string(guid) + ",Virtual," + pszMapping + ",";
    SDL_GameControllerAddMapping(sMapping.c_str());
  }

  void SetAxis(int iAxis, int16_t iValue) { SDL_JoystickSetVirtualAxis(m_pJoystick, iAxis, iValue); }
  void SetButton(int iButton, bool bDown) {
    SDL_JoystickSetVirtualButton(m_pJoystick, iButton, bDown ? 1 : 0);
  }
  void SetHat(int iHat, uint8_t uBits) { SDL_JoystickSetVirtualHat(m_pJoystick, iHat, uBits); }

 private:
  SDL_Joystick* m_pJoystick = nullptr;
  SDL_JoystickID m_id = -1;
};

// An Xbox 360 pad (SDL's standard game-controller layout: buttons A B X Y
// Back Guide Start LeftStick RightStick LB RB Up Down Left Right; axes LX LY
// RX RY LT RT).
// Triggers rest at the bottom of the axis range.
inline VirtualJoystick* NewXboxPad(RumbleLog* pRumble = nullptr) {
  auto* pPad = new VirtualJoystick(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E, 6, 15, 0,
                                   "Test Xbox pad", pRumble);
  if (pPad->IsValid()) {
    pPad->SetMapping(
        "a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,"
        "rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,rightx:a2,"
        "righty:a3,lefttrigger:a4,righttrigger:a5");
    pPad->SetAxis(4, -32768);
    pPad->SetAxis(5, -32768);
  }
  return pPad;
}

}  // namespace inputtest
