// InputSystem: the game's registry of its input vocabulary. Three fixed
// tables: channels (the game's actions, numbered in registration order and
// sent as numbers by the network game and the replays), devices (named
// action tables) and sources (live device values). Names compare without
// regard to case (ASCII only); lookups return the first match in table
// order. The registry also keeps the keyboard keys to light on a lighting
// keyboard (kept as data: no lighting device is driven here).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class InputDevice;
class InputSource;

class InputSystem {
 public:
  static constexpr int32_t kMaxChannels = 124;
  static constexpr uint32_t kMaxDevices = 24;
  static constexpr uint32_t kMaxSources = 32;
  static constexpr uint32_t kMaxHighlightKeys = 132;

  // Adds the built-in devices "Keyboard", "Mouse" and "GamePad" after any
  // already present and empties the channel table.
  static void Initialise();
  // Releases every device and source; the channel table stays.
  static void Shutdown();

  // Appends a channel and answers its index; a name already registered
  // answers that channel's index (registering the actions again only finds
  // them). A null name or a full table ("g_ChannelCount < g_ChannelLimit")
  // answers -1 and changes nothing.
  static int32_t AddChannel(const char* pszName);
  // The index of the named channel, or -1.
  static int32_t FindChannel(const char* pszName);
  static uint32_t GetChannelCount();
  // The channel's name; out of range reports "Index < g_ChannelCount" and
  // gives null.
  static const char* GetChannelName(uint32_t uChannel);
  // Empties the channel table (tests and a full reboot of the input layer).
  static void ClearChannels();
  // Counts every change of the channel table (a channel added, the table
  // emptied), so that a caller can keep channels it looked up by name until
  // the count moves.
  static uint32_t GetChannelRevision();
  // A new device of that name with one action per channel, so that action
  // i is channel i (the replays' sources mirror the channels this way).
  static InputDevice* CreateChannelDevice(const char* pszName);

  // Appends one counted reference; E_FAIL for null, a name already
  // registered or a full table ("g_DeviceCount != g_DeviceLimit",
  // "g_SourceCount != g_SourceLimit").
  static HRESULT AddDevice(InputDevice* pDevice);
  static HRESULT AddSource(InputSource* pSource);
  // The first device or source of that name, or null (no reference added).
  static InputDevice* FindDevice(const char* pszName);
  static InputSource* FindSource(const char* pszName);
  // Counts every change of the source table (a source added or removed,
  // the table emptied), so that a caller can keep sources it looked up by
  // name until the count moves.
  static uint32_t GetSourceRevision();
  // The source at the index, or null.
  static InputSource* GetSource(uint32_t uIndex);
  static uint32_t GetSourceCount();
  static uint32_t GetDeviceCount();
  // Drops exactly this registration, moving the last entry into its slot;
  // false when it is not registered.
  static bool RemoveDevice(const InputDevice* pDevice);
  static bool RemoveSource(const InputSource* pSource);

  // Whether some source has an action of that name whose value is at least 1.
  static bool IsActionDownOnAnySource(const char* pszAction);

  // Keyboard keys to light: each id once, at most kMaxHighlightKeys; every
  // add or clear marks the list dirty, even when nothing changed.
  static void AddHighlightKey(uint16_t uKey);
  static void ClearHighlightKeys();
  static uint32_t GetHighlightKeyCount();
  // 0xFFFF out of range.
  static uint16_t GetHighlightKey(uint32_t uIndex);
  // Red in bits 0-7, green 8-15, blue 16-23.
  static uint32_t GetHighlightColour();
  static void SetHighlightColour(uint32_t uColour);
  static bool IsHighlightDirty();
  static void SetHighlightDirty(bool bDirty);
  // The lighting keyboard, as the program installs it: whether a lighting
  // manager exists, and the key id of a key name (0xFFFF for a name it does
  // not know). Without one, binders leave the key list alone.
  struct LightingHooks {
    bool (*pfnIsLit)() = nullptr;
    uint16_t (*pfnKeyId)(const char* pszKeyName) = nullptr;
  };
  static void SetLightingHooks(const LightingHooks& hooks);
  // The key id query while a lighting manager exists, else null.
  static uint16_t (*GetLightingKeyQuery())(const char*);
};
