/*
 * Turns the service's social messages into kept presence, chat and avatar records plus StoreEvents
 * appended to the caller's vector, and answers queries from those records. A chat or avatar event
 * carries ids, not content: uValue of a chat event is the entry to read with
 * GetStoreLobbyChatEntry, that of an avatar event the handle for GetStoreImageSize and
 * GetStoreImageRGBA. The free functions go through WithStoreClient, and what the service replies
 * comes in later through HandleMessage. Avatars join both directions: GetStoreAvatar leaves an
 * unfinished record when it asks, and AvatarPart fills it until it earns a handle.
 */
#include "sys/store/SysStoreSocial.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "sys/store/SysStoreClient.h"

namespace sys {

// m_iLastHandle runs on, so a handle given out before the clear does not name a different picture
// right after it.
void StoreSocial::Clear() {
  m_Presence.clear();
  m_Chat.clear();
  m_Avatars.clear();
}

bool StoreSocial::HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events) {
  // A short read gives zeros and latches the reader's failure, so each case reads all its fields
  // first and tests Done() before it stores or reports.
  StoreWireReader in(pBody, uSize);
  const uint8_t uType = in.U8();
  StoreEvent event;
  switch (uType) {
    case kStoreMsg_RichPresence: {
      const uint64_t uUser = in.U64();
      const std::string strKey = in.Text(kStorePresenceKeyMax);
      const std::string strValue = in.Text(kStorePresenceValueMax);
      if (!in.Done() || uUser == 0 || strKey.empty()) return false;
      auto user = m_Presence.find(uUser);
      if (user == m_Presence.end()) {
        // An empty value means removal. For a user not held there is nothing to remove, so the
        // message is accepted without a record or an event.
        if (strValue.empty()) return true;
        // A full table refuses new users and evicts nobody, unlike chat and avatars, which give up
        // their oldest.
        if (m_Presence.size() >= kPresenceUsersMax) return false;
        user = m_Presence.emplace(uUser, std::map<std::string, std::string>()).first;
      }
      if (strValue.empty()) {
        user->second.erase(strKey);
      } else {
        // The limit counts new keys alone: a user who shows 20 keys can still change one of them,
        // but a 21st is refused.
        if (user->second.count(strKey) == 0 && user->second.size() >= kStorePresenceKeysMax) return false;
        user->second[strKey] = strValue;
      }
      event.iId = kStoreCallback_FriendRichPresenceUpdate;
      event.uUser = uUser;
      events.push_back(event);
      return true;
    }
    case kStoreMsg_LobbyInvite:
      event.iId = kStoreCallback_LobbyInvite;
      event.uUser = in.U64();
      event.uLobby = in.U64();
      if (!in.Done() || event.uLobby == 0) return false;
      events.push_back(event);
      return true;
    case kStoreMsg_JoinRequested:
      event.iId = kStoreCallback_GameLobbyJoinRequested;
      // The lobby is read first and the user second, the reverse of the invite above; the order of
      // the reads is the wire format.
      event.uLobby = in.U64();
      event.uUser = in.U64();
      if (!in.Done() || event.uLobby == 0) return false;
      events.push_back(event);
      return true;
    case kStoreMsg_LobbyChatEntry: {
      ChatEntry entry;
      entry.uLobby = in.U64();
      entry.uSender = in.U64();
      entry.uEntry = in.U32();
      entry.strEntry = in.Text(kStoreChatEntryMax);
      if (!in.Done() || entry.strEntry.empty()) return false;
      event.iId = kStoreCallback_LobbyChatMsg;
      event.uLobby = entry.uLobby;
      event.uUser = entry.uSender;
      event.uValue = entry.uEntry;
      event.uCall = 1;
      // A resent entry replaces its old copy, so GetChatEntry has one match for a lobby and entry
      // id. This runs before the size test: with 512 kept, a resend frees its own place and the
      // oldest entry stays.
      std::erase_if(m_Chat, [&entry](const ChatEntry& kept) { return kept.uLobby == entry.uLobby && kept.uEntry == entry.uEntry; });
      if (m_Chat.size() >= kChatEntriesMax) m_Chat.pop_front();
      // The move comes after the event and the duplicate search have used the entry's fields.
      m_Chat.push_back(std::move(entry));
      events.push_back(event);
      return true;
    }
    case kStoreMsg_AvatarPart: {
      const uint64_t uUser = in.U64();
      const uint8_t uAvatarSize = in.U8();
      const uint16_t uWidth = in.U16();
      const uint16_t uHeight = in.U16();
      const uint32_t uOffset = in.U32();
      const std::string part = in.Text(kStoreAvatarPartMax);
      // StoreAvatarEdge gives 184 for any size above 1, so without this test an unknown size 3
      // would be taken as a large picture.
      if (!in.Done() || uAvatarSize > kStoreAvatar_Large) return false;
      return AvatarPart(uUser, uAvatarSize, uWidth, uHeight, uOffset, part, events);
    }
    default:
      return false;
  }
}

// Appends one part to the record of this user and size, and raises the loaded event with the part
// that fills it. A large picture is 184 x 184 x 4 = 135,424 bytes: four full parts of 32,768 and a
// last one of 4,352.
bool StoreSocial::AvatarPart(uint64_t uUser, uint8_t uSize, uint16_t uWidth, uint16_t uHeight, uint32_t uOffset,
                             const std::string& part, std::vector<StoreEvent>& events) {
  // The picture is the size its request named, its parts in order.
  const uint32_t uEdge = StoreAvatarEdge(uSize);
  const size_t uTotal = static_cast<size_t>(uEdge) * uEdge * 4;
  if (uWidth != uEdge || uHeight != uEdge || part.empty()) return false;
  Avatar* pAvatar = FindAvatar(uUser, uSize);
  if (pAvatar == nullptr) {
    // Parts that come without a request get a record too. The pointer is taken after the eviction
    // and the insertion, so it names the new record.
    if (m_Avatars.size() >= kAvatarsMax) m_Avatars.pop_front();
    m_Avatars.emplace_back();
    pAvatar = &m_Avatars.back();
    pAvatar->uUser = uUser;
    pAvatar->uSize = uSize;
  }
  // Offset 0 starts the picture over, even a complete one. It then drops out of the image queries
  // until it is full again, but keeps its handle.
  if (uOffset == 0) {
    pAvatar->bytes.clear();
    pAvatar->bComplete = false;
  }
  // The subtraction cannot wrap, since every earlier part passed the same test. For a small
  // picture (4,096 bytes) with 4,000 held, 96 are left and a part of 200 is refused.
  if (pAvatar->bComplete || uOffset != pAvatar->bytes.size() || part.size() > uTotal - pAvatar->bytes.size()) {
    pAvatar->bytes.clear();  // a part out of order: the picture is asked for again later
    return false;
  }
  pAvatar->bytes.insert(pAvatar->bytes.end(), part.begin(), part.end());
  // More parts are due: the part is accepted, with no event yet.
  if (pAvatar->bytes.size() < uTotal) return true;
  pAvatar->uWidth = uEdge;
  pAvatar->uHeight = uEdge;
  pAvatar->bComplete = true;
  // A reloaded picture keeps its number. New handles count from 1, as 0 means none; at INT32_MAX
  // the count restarts, which avoids signed overflow and negative handles.
  if (pAvatar->iHandle == 0) {
    if (m_iLastHandle == INT32_MAX) m_iLastHandle = 0;
    pAvatar->iHandle = ++m_iLastHandle;
  }
  StoreEvent event;
  event.iId = kStoreCallback_AvatarImageLoaded;
  event.uUser = uUser;
  event.uValue = static_cast<uint32_t>(pAvatar->iHandle);
  events.push_back(event);
  return true;
}

// An unknown user and an unknown key both give "". Empty values are never stored, so "" always
// means the key is not set.
std::string StoreSocial::GetFriendPresence(uint64_t uUser, const std::string& strKey) const {
  const auto user = m_Presence.find(uUser);
  if (user == m_Presence.end()) return std::string();
  const auto key = user->second.find(strKey);
  return key != user->second.end() ? key->second : std::string();
}

// Both outputs are left untouched when the entry is not found.
bool StoreSocial::GetChatEntry(uint64_t uLobby, uint32_t uEntry, std::string& strEntry, uint64_t& uSender) const {
  for (const ChatEntry& entry : m_Chat) {
    if (entry.uLobby != uLobby || entry.uEntry != uEntry) continue;
    strEntry = entry.strEntry;
    uSender = entry.uSender;
    return true;
  }
  return false;
}

// Finds unfinished records too, so callers test bComplete themselves. The pointer holds until that
// record is evicted or the deque is cleared.
StoreSocial::Avatar* StoreSocial::FindAvatar(uint64_t uUser, uint8_t uSize) {
  for (Avatar& avatar : m_Avatars)
    if (avatar.uUser == uUser && avatar.uSize == uSize) return &avatar;
  return nullptr;
}

int32_t StoreSocial::GetAvatarHandle(uint64_t uUser, uint8_t uSize, bool& bAsked) {
  const Avatar* pAvatar = FindAvatar(uUser, uSize);
  // No record gives handle 0 and bAsked false, an unfinished one 0 and true, a complete one its
  // handle and false.
  bAsked = pAvatar != nullptr && !pAvatar->bComplete;
  return pAvatar != nullptr && pAvatar->bComplete ? pAvatar->iHandle : 0;
}

// The empty record is itself the mark that a request is out, so repeated polling does not send it
// again. If 64 newer records push it out, the next query asks anew.
void StoreSocial::MarkAvatarAsked(uint64_t uUser, uint8_t uSize) {
  if (FindAvatar(uUser, uSize) != nullptr) return;
  if (m_Avatars.size() >= kAvatarsMax) m_Avatars.pop_front();
  m_Avatars.emplace_back();
  m_Avatars.back().uUser = uUser;
  m_Avatars.back().uSize = uSize;
}

bool StoreSocial::GetImageSize(int32_t iHandle, uint32_t& uWidth, uint32_t& uHeight) const {
  for (const Avatar& avatar : m_Avatars) {
    // Records that were never completed carry handle 0, so 0 must not be allowed to match.
    if (iHandle <= 0 || avatar.iHandle != iHandle || !avatar.bComplete) continue;
    uWidth = avatar.uWidth;
    uHeight = avatar.uHeight;
    return true;
  }
  return false;
}

bool StoreSocial::GetImageRGBA(int32_t iHandle, uint8_t* pOut, size_t uSize) const {
  for (const Avatar& avatar : m_Avatars) {
    if (iHandle <= 0 || avatar.iHandle != iHandle || !avatar.bComplete) continue;
    if (pOut == nullptr || uSize != avatar.bytes.size()) return false;
    std::memcpy(pOut, avatar.bytes.data(), uSize);
    return true;
  }
  return false;
}

bool SetStoreRichPresence(const std::string& strKey, const std::string& strValue) {
  // The reader's Text fails a whole message over one text above its limit, so the bounds are
  // tested before sending. An empty value passes, since it clears the key.
  if (strKey.empty() || strKey.size() > kStorePresenceKeyMax || strValue.size() > kStorePresenceValueMax) return false;
  return WithStoreClient(
      [&](StoreClient& c) { return c.SendMessage(StoreWireWriter(kStoreMsg_SetRichPresence).Text(strKey).Text(strValue)); });
}

std::string GetStoreFriendRichPresence(uint64_t uUser, const std::string& strKey) {
  std::string strValue;
  // The value is copied out inside the call; if the lambda does not run, strValue stays empty and
  // that is the answer.
  WithStoreClient([&](StoreClient& c) {
    strValue = c.GetSocial().GetFriendPresence(uUser, strKey);
    return true;
  });
  return strValue;
}

bool RequestStoreLobbyData(uint64_t uLobby) {
  if (uLobby == 0) return false;
  return WithStoreClient([&](StoreClient& c) { return c.SendMessage(StoreWireWriter(kStoreMsg_RequestLobbyData).U64(uLobby)); });
}

bool InviteStoreUserToLobby(uint64_t uLobby, uint64_t uUser) {
  return WithStoreClient([&](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    // The lobby must be known here and list the local user as a member; user 0 and the local user
    // are refused as invitees.
    if (pLobby == nullptr || uUser == 0 || uUser == c.GetUserId() ||
        std::find(pLobby->members.begin(), pLobby->members.end(), c.GetUserId()) == pLobby->members.end())
      return false;
    return c.SendMessage(StoreWireWriter(kStoreMsg_InviteToLobby).U64(uLobby).U64(uUser));
  });
}

void ActivateStoreInviteDialog(uint64_t uLobby) {
  // "0x", 16 digits and the terminator take 19 bytes. Lobby 0x1F becomes 0x000000000000001F.
  char szLobby[24];
  std::snprintf(szLobby, sizeof szLobby, "0x%016" PRIX64, uLobby);
  ActivateStoreOverlay("LobbyInvite", szLobby);
}

bool AcceptStoreInvite(uint64_t uLobby) {
  return WithStoreClient([&](StoreClient& c) { return c.SendMessage(StoreWireWriter(kStoreMsg_AcceptInvite).U64(uLobby)); });
}

bool SendStoreLobbyChatMsg(uint64_t uLobby, const void* pBytes, uint32_t uSize) {
  // Entries are raw bytes with an explicit length, so they may contain zero bytes.
  if (pBytes == nullptr || uSize == 0 || uSize > kStoreChatEntryMax) return false;
  return WithStoreClient([&](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    if (pLobby == nullptr ||
        std::find(pLobby->members.begin(), pLobby->members.end(), c.GetUserId()) == pLobby->members.end())
      return false;
    return c.SendMessage(StoreWireWriter(kStoreMsg_SendLobbyChat)
                             .U64(uLobby)
                             .Text(std::string_view(static_cast<const char*>(pBytes), uSize)));
  });
}

uint32_t GetStoreLobbyChatEntry(uint64_t uLobby, uint32_t uEntry, uint64_t* pSender, void* pOut, uint32_t uSize) {
  std::string strEntry;
  uint64_t uSender = 0;
  if (!WithStoreClient([&](StoreClient& c) { return c.GetSocial().GetChatEntry(uLobby, uEntry, strEntry, uSender); }))
    return 0;
  if (pSender != nullptr) *pSender = uSender;
  // A 4,096-byte entry read into 256 bytes gives its first 256, with no terminator added. A null
  // pOut gives 0, though the sender has been written by then.
  const uint32_t uCopied = pOut != nullptr ? std::min<uint32_t>(uSize, static_cast<uint32_t>(strEntry.size())) : 0;
  if (uCopied != 0) std::memcpy(pOut, strEntry.data(), uCopied);
  return uCopied;
}

int32_t GetStoreAvatar(uint64_t uUser, uint8_t uSize) {
  if (uSize > kStoreAvatar_Large) return 0;
  // Stays -1 when the lambda does not run, which tells offline from the 0 of a picture not here
  // yet.
  int32_t iHandle = -1;
  WithStoreClient([&](StoreClient& c) {
    bool bAsked = false;
    iHandle = c.GetSocial().GetAvatarHandle(uUser, uSize, bAsked);
    // The request is marked after it was sent, so a failed send leaves no record and the next call
    // tries again.
    if (iHandle == 0 && !bAsked && c.SendMessage(StoreWireWriter(kStoreMsg_RequestAvatar).U64(uUser).U8(uSize)))
      c.GetSocial().MarkAvatarAsked(uUser, uSize);
    return true;
  });
  return iHandle;
}

bool GetStoreImageSize(int32_t iHandle, uint32_t* pWidth, uint32_t* pHeight) {
  // Tested first because the lambda dereferences both pointers.
  if (pWidth == nullptr || pHeight == nullptr) return false;
  return WithStoreClient([&](StoreClient& c) { return c.GetSocial().GetImageSize(iHandle, *pWidth, *pHeight); });
}

bool GetStoreImageRGBA(int32_t iHandle, uint8_t* pOut, uint32_t uSize) {
  return WithStoreClient([&](StoreClient& c) { return c.GetSocial().GetImageRGBA(iHandle, pOut, uSize); });
}

}  // namespace sys
