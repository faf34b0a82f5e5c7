// The remote configuration: game settings read from the web service.
// None are read in this build: every setting keeps its local value.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_RemoteConfig = {
    0x5130C499, 0xE7E7, 0x4676, {0x80, 0x5D, 0xE8, 0xCD, 0x9B, 0x28, 0xF0, 0xF8}};

class RemoteConfig : public NetSingleService<RemoteConfig> {
  QEB_DECLARE_CLASS_RECORD(RemoteConfig, XServiceClass)

 public:
  RemoteConfig();
};
