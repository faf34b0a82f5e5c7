// InputSystem: the game's registry of named input devices and sources
// (names compared without regard to case, ASCII only), in registration
// order. The input configuration registers them at boot and removes them
// at shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;
class InputSource;

class InputSystem {
 public:
  // Registers a device or a source (one reference); E_FAIL for null or a
  // name already registered.
  static HRESULT AddDevice(InputDevice* pDevice);
  static HRESULT AddSource(InputSource* pSource);
  // The device or source of that name, or null (no reference is added:
  // callers that keep it take their own).
  static InputDevice* FindDevice(const char* pszName);
  static InputSource* FindSource(const char* pszName);
  // Drops the registration of exactly this device or source (one that
  // replaced it under the same name stays); false when it is not registered.
  static bool RemoveDevice(const InputDevice* pDevice);
  static bool RemoveSource(const InputSource* pSource);
  // The game's input channels by name (at most kMaxChannels, numbered in
  // registration order): AddChannel answers the new channel's number, that
  // of a name already registered, or -1 for a null name or a full table;
  // FindChannel answers the number or -1.
  static constexpr int32_t kMaxChannels = 124;
  static int32_t AddChannel(const char* pszName);
  static int32_t FindChannel(const char* pszName);
  static uint32_t GetChannelCount();
  // The channel's name; null out of range.
  static const char* GetChannelName(uint32_t uChannel);
  // Drops every device, source and channel.
  static void Shutdown();
};
