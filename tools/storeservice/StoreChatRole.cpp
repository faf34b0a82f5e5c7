/*
 * Passes a lobby member's chat entry on to the lobby's members under a running number kept for
 * each lobby.
 */
#include "tools/storeservice/StoreChatRole.h"

#include "sys/store/SysStoreSocialWire.h"

namespace tools {

bool StoreChatRole::Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in) {
  if (uType != sys::kStoreMsg_SendLobbyChat) return false;
  const uint64_t uLobby = in.U64();
  const std::string entry = in.Text(sys::kStoreChatEntryMax);
  if (!in.Done() || entry.empty()) {
    m_Host.Drop(uUser, "a malformed lobby chat entry");
    return true;
  }
  const sys::StoreLobbyRecord* pLobby = m_Host.FindLobbyRecord(uLobby);
  // Membership is checked before the record is used: the loop below reads pLobby without a null
  // check of its own.
  if (!IsStoreLobbyMember(pLobby, uUser)) {
    m_Host.Drop(uUser, "a chat entry to a lobby it is not a member of");
    return true;
  }
  // The numbers of lobbies that closed are forgotten now and then.
  if (m_NextEntry.size() >= 1024)
    std::erase_if(m_NextEntry, [this](const auto& entry) { return m_Host.FindLobbyRecord(entry.first) == nullptr; });
  // A lobby's first entry finds no counter, which starts at 0; refused entries returned earlier
  // and use up no number.
  const uint32_t uEntry = m_NextEntry[uLobby]++;
  const sys::StoreWireWriter message =
      sys::StoreWireWriter(sys::kStoreMsg_LobbyChatEntry).U64(uLobby).U64(uUser).U32(uEntry).Text(entry);
  for (const uint64_t uMember : pLobby->members) m_Host.SendToUser(uMember, message);
  return true;
}

}  // namespace tools
