// Text chat between the players of an online match. No match object
// carries chat in this build: no line is sent or received.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_NetChat = {
    0xD7B56F8B, 0xC34F, 0x47A7, {0xAC, 0x3F, 0x03, 0xDE, 0x73, 0x49, 0x54, 0x7B}};

class NetChat : public NetSingleService<NetChat> {
  QEB_DECLARE_CLASS_RECORD(NetChat, XServiceClass)

 public:
  NetChat();
};
