// Match tracking: tells the web service about online matches so that a
// player who leaves one can be told apart. No online match is tracked in
// this build.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_NetDcDetect = {
    0x261B0D40, 0x28CF, 0x432C, {0x84, 0x71, 0x28, 0xAF, 0xD5, 0xA3, 0x2D, 0x77}};

class NetDcDetect : public NetSingleService<NetDcDetect> {
  QEB_DECLARE_CLASS_RECORD(NetDcDetect, XServiceClass)

 public:
  NetDcDetect();
};
