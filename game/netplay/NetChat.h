// Text chat between the players of an online match. No match object
// carries chat in this build: no line is sent or received, and the message
// store the front end's chat boxes show stays empty.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_ChatStore.h"
#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_NetChat = {
    0xD7B56F8B, 0xC34F, 0x47A7, {0xAC, 0x3F, 0x03, 0xDE, 0x73, 0x49, 0x54, 0x7B}};

class NetChat : public NetSingleService<NetChat> {
  QEB_DECLARE_CLASS_RECORD(NetChat, XServiceClass)

 public:
  NetChat();
  ~NetChat() override;

  // The lobby's messages; the current chat store while the service lives.
  cVI2_ChatStore& GetMessages() { return m_Messages; }

 private:
  cVI2_ChatStore m_Messages;
};
