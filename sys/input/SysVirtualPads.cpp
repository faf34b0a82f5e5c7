/*
 * Creates SDL virtual game controllers and sets their buttons and axes. Attach starts the joystick
 * system, makes and opens the device, and keeps its handle and instance id in an entry of m_Pads.
 * An entry with a non-null handle counts as plugged in; SetButton, SetAxis and Detach return false
 * without one. Detach closes the handle, removes the device and resets the entry for a later
 * Attach.
 */
#include "sys/input/SysVirtualPads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "sys/input/SysJoystick.h"

namespace sys {

namespace {

constexpr int kButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int kAxes = SDL_CONTROLLER_AXIS_MAX;

}  // namespace

VirtualPads::~VirtualPads() {
  // The System() object is destroyed at program exit, when SDL may already be shut down and the
  // handles no longer valid.
  if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) DetachAll();
}

VirtualPads& VirtualPads::System() {
  static VirtualPads s_pads;
  return s_pads;
}

int16_t VirtualPads::RawAxisValue(uint32_t uAxis, float fValue) {
  // std::clamp lets a NaN through and std::lround has no defined result for it, so it is read as
  // 0.
  if (std::isnan(fValue)) fValue = 0.0f;
  if (uAxis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
    // A trigger's axis runs over the whole range, at rest at its bottom.
    const float f = std::clamp(fValue, 0.0f, 1.0f);
    // 0 gives -32768, 0.5 gives lround(32767.5) - 32768 = 0, and 1 gives 32767.
    return static_cast<int16_t>(std::lround(f * 65535.0f) - 32768);
  }
  const float f = std::clamp(fValue, -1.0f, 1.0f);
  // SDL's vertical axes grow downwards.
  const bool bVertical = uAxis == SDL_CONTROLLER_AXIS_LEFTY || uAxis == SDL_CONTROLLER_AXIS_RIGHTY;
  // The left stick fully up, fValue 1, gives -32767. A stick does not reach -32768, so both
  // directions have the same range.
  return static_cast<int16_t>(std::lround((bVertical ? -f : f) * 32767.0f));
}

bool VirtualPads::Attach(uint32_t uPad, std::string& strWhy) {
  if (uPad >= kMaxPads) {
    strWhy = "there are pads 0 to 9 only";
    return false;
  }
  if (m_Pads[uPad].pJoystick) {
    strWhy = "the pad is plugged in already";
    return false;
  }
  if (!JoystickSystem::Instance().Start()) {
    strWhy = std::string("the joystick system cannot start: ") + SDL_GetError();
    return false;
  }
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = kAxes;
  desc.nbuttons = kButtons;
  desc.vendor_id = kVendor;
  desc.product_id = kProduct;
  desc.name = "Virtual pad";
  const int iIndex = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* pJoystick = iIndex >= 0 ? SDL_JoystickOpen(iIndex) : nullptr;
  if (!pJoystick) {
    // The error text is taken before the detach below, which could replace it.
    strWhy = std::string("SDL cannot make a virtual pad: ") + SDL_GetError();
    if (iIndex >= 0) SDL_JoystickDetachVirtual(iIndex);
    return false;
  }
  // SDL reads a virtual game controller with its own layout: the buttons
  // and axes in the order of its game-controller buttons and axes.
  m_Pads[uPad].pJoystick = pJoystick;
  m_Pads[uPad].iInstance = SDL_JoystickInstanceID(pJoystick);
  // The triggers rest at the bottom of their range.
  SetAxis(uPad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
  SetAxis(uPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  strWhy.clear();
  return true;
}

bool VirtualPads::Detach(uint32_t uPad) {
  if (!IsAttached(uPad)) return false;
  Pad& pad = m_Pads[uPad];
  SDL_JoystickClose(pad.pJoystick);
  // Device indices shift as joysticks come and go, so the current index is looked up by the
  // instance id, which stays the same.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == pad.iInstance) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  pad = Pad{};
  return true;
}

void VirtualPads::DetachAll() {
  for (uint32_t i = 0; i < kMaxPads; ++i) Detach(i);
}

bool VirtualPads::SetButton(uint32_t uPad, uint32_t uButton, bool bDown) {
  if (!IsAttached(uPad) || uButton >= static_cast<uint32_t>(kButtons)) return false;
  return SDL_JoystickSetVirtualButton(m_Pads[uPad].pJoystick, static_cast<int>(uButton), bDown ? 1 : 0) == 0;
}

bool VirtualPads::SetAxis(uint32_t uPad, uint32_t uAxis, float fValue) {
  if (!IsAttached(uPad) || uAxis >= static_cast<uint32_t>(kAxes)) return false;
  return SDL_JoystickSetVirtualAxis(m_Pads[uPad].pJoystick, static_cast<int>(uAxis), RawAxisValue(uAxis, fValue)) ==
         0;
}

}  // namespace sys
