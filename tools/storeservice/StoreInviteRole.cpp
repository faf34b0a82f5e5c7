/*
 * Keeps the lobby invitations each user has been sent and answers requests for lobby records.
 * Invite adds a (lobby, inviter) pair to the invitee's list, Accept takes one out and sends the
 * join request, and OnLogoff drops the whole list.
 */
#include "tools/storeservice/StoreInviteRole.h"

#include <cinttypes>
#include <cstdio>

#include "sys/store/SysStoreSocialWire.h"

namespace tools {

namespace {
std::string StoreInviteHex(uint64_t u) {
  char szText[24];
  std::snprintf(szText, sizeof szText, "0x%016" PRIX64, u);
  return szText;
}
}  // namespace

// True means that the type belongs here, even when the request was bad and the user was dropped
// for it.
bool StoreInviteRole::Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in) {
  switch (uType) {
    case sys::kStoreMsg_InviteToLobby: Invite(uUser, in); return true;
    case sys::kStoreMsg_AcceptInvite: Accept(uUser, in); return true;
    case sys::kStoreMsg_RequestLobbyData: LobbyData(uUser, in); return true;
    default: return false;
  }
}

size_t StoreInviteRole::GetInviteCount(uint64_t uUser) const {
  const auto it = m_Invites.find(uUser);
  return it != m_Invites.end() ? it->second.size() : 0;
}

void StoreInviteRole::Invite(uint64_t uUser, sys::StoreWireReader& in) {
  const uint64_t uLobby = in.U64();
  const uint64_t uInvitee = in.U64();
  if (!in.Done()) return m_Host.Drop(uUser, "a malformed invitation");
  if (!IsStoreLobbyMember(m_Host.FindLobbyRecord(uLobby), uUser))
    return m_Host.Drop(uUser, "an invitation to lobby " + StoreInviteHex(uLobby) + ", not a member");
  if (uInvitee == uUser || !m_Host.IsUserOn(uInvitee))
    return m_Host.Drop(uUser, "an invitation of " + StoreInviteHex(uInvitee) + ", not another user on");
  std::vector<std::pair<uint64_t, uint64_t>>& invites = m_Invites[uInvitee];
  // A repeated invitation moves to the newest place instead of standing twice. It goes before the
  // size check, so repeating one of 16 leaves 15 and pushes nobody else's out.
  std::erase(invites, std::make_pair(uLobby, uUser));
  if (invites.size() >= kInvitesMax) invites.erase(invites.begin());
  invites.emplace_back(uLobby, uUser);
  m_Host.Log(m_Host.UserLabel(uUser) + " invited " + StoreInviteHex(uInvitee) + " to lobby " + StoreInviteHex(uLobby));
  m_Host.SendToUser(uInvitee, sys::StoreWireWriter(sys::kStoreMsg_LobbyInvite).U64(uUser).U64(uLobby));
}

void StoreInviteRole::Accept(uint64_t uUser, sys::StoreWireReader& in) {
  const uint64_t uLobby = in.U64();
  if (!in.Done()) return m_Host.Drop(uUser, "a malformed invitation acceptance");
  std::vector<std::pair<uint64_t, uint64_t>>& invites = m_Invites[uUser];
  auto it = invites.end();
  // Runs to the end without a break, so the newest match wins. With (A, 1), (B, 2), (A, 3) held,
  // lobby B gives (B, 2), while lobby A or 0, which matches every lobby, gives (A, 3).
  for (auto candidate = invites.begin(); candidate != invites.end(); ++candidate)
    if (uLobby == 0 || candidate->first == uLobby) it = candidate;
  if (it == invites.end())
    return m_Host.Drop(uUser, "an acceptance of no invitation to lobby " + StoreInviteHex(uLobby));
  // Copied out, since the erase ends the element. The lobby sent on is the invitation's own,
  // because uLobby may be 0.
  const auto [uInvitedLobby, uInviter] = *it;
  invites.erase(it);
  m_Host.Log(m_Host.UserLabel(uUser) + " accepted the invitation of " + StoreInviteHex(uInviter) + " to lobby " +
             StoreInviteHex(uInvitedLobby) + " in the overlay");
  m_Host.SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_JoinRequested).U64(uInvitedLobby).U64(uInviter));
}

void StoreInviteRole::LobbyData(uint64_t uUser, sys::StoreWireReader& in) {
  const uint64_t uLobby = in.U64();
  if (!in.Done()) return m_Host.Drop(uUser, "a malformed lobby data request");
  const sys::StoreLobbyRecord* pLobby = m_Host.FindLobbyRecord(uLobby);
  if (pLobby == nullptr) return m_Host.Drop(uUser, "a data request of lobby " + StoreInviteHex(uLobby) + ", which is not there");
  // The record goes out ahead of the update that announces it.
  m_Host.SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_LobbyState).Lobby(*pLobby));
  m_Host.SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_LobbyDataUpdate).U64(uLobby).U64(uLobby));
}

}  // namespace tools
