// The loading hooks: the front end switches them around level loading.
//
// Made on first use (the UI start-up makes them, before its first long
// loads), they install a load-progress callback with the graphical resource
// manager, a loading callback with the audio manager and the engine's
// program-wide busy callback, which long loading loops call between steps.
// SetMode(0) installs the first set of callbacks and SetMode(1) the second;
// any other mode changes nothing. Every callback of both sets does nothing:
// the game draws no progress of its own while the engine loads.
#pragma once

#include <cstdint>

class LoadingHooks {
 public:
  static LoadingHooks* GetInstance();
  // Drops the instance (its callbacks are uninstalled); the next
  // GetInstance makes a new one.
  static void DestroyInstance();

  // Installs the callback set of mode 0 or 1; other modes change nothing.
  // Answers the mode before the call.
  int32_t SetMode(int32_t iMode);
  int32_t GetMode() const { return m_iMode; }

  // The values the hooks start with.
  uint16_t GetVersion() const { return m_uVersion; }
  uint32_t GetLoaded() const { return m_uLoaded; }
  uint32_t GetTotal() const { return m_uTotal; }
  uint32_t GetSegments() const { return m_uSegments; }
  int32_t GetLastMode() const { return m_iLastMode; }

 private:
  LoadingHooks();
  ~LoadingHooks();
  void Install(int32_t iSet);

  uint16_t m_uVersion = 1;
  uint32_t m_uLoaded = 0;
  uint32_t m_uTotal = 0;
  uint32_t m_uSegments = 16;
  int32_t m_iMode = -1;
  int32_t m_iLastMode = -1;
};
