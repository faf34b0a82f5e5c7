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

  // A line arrived: the new-message byte (acknowledged by the UI's chat
  // monitor; the next update clears both) and the second new-message byte
  // (the lobby's chat box clears it once it was seen).
  void MarkNewMessage() {
    m_bNewMessage = 1;
    m_bNewMessage2 = 1;
  }
  bool IsNewMessage() const { return m_bNewMessage == 1; }
  void AcknowledgeNewMessage() { m_bNewMessageAcked = 1; }
  bool IsNewMessage2() const { return m_bNewMessage2 == 1; }
  void ClearNewMessage2() { m_bNewMessage2 = 0; }
  float LogicalUpdate(float fTime) override;

 private:
  cVI2_ChatStore m_Messages;
  uint8_t m_bNewMessage = 0;
  uint8_t m_bNewMessageAcked = 0;
  uint8_t m_bNewMessage2 = 0;
};
