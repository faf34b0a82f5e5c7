// The store layer's social roles over the store service: rich presence
// (the local user's keys, and what friends show), lobby invitations (the
// overlay's invite dialog, direct invitations, and a test hook that plays
// the friend's overlay accepting one), lobby chat (entries of up to 4,096
// bytes, read by entry id with the sender's id), avatars (handles to RGBA
// pictures of 32, 64 or 184 pixels square) and the lobby data request.
//
// StoreSocial is the client's part: what the service sent of these roles
// and the decoder of their messages (also fuzzed). Its owner, StoreClient,
// locks. The free functions work on the store layer's client while online
// and give their neutral answer offline.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreSocialWire.h"

namespace sys {

// The store's own callback ids of these roles. Join requested: uLobby,
// uUser the friend. Avatar loaded: uUser, uValue the image handle. Rich
// presence changed: uUser. Invited: uUser the inviter, uLobby. Chat
// message: uLobby, uUser the sender, uValue the entry id, uCall the entry
// type (1, a chat message).
inline constexpr int32_t kStoreCallback_GameLobbyJoinRequested = 333;
inline constexpr int32_t kStoreCallback_AvatarImageLoaded = 334;
inline constexpr int32_t kStoreCallback_FriendRichPresenceUpdate = 336;
inline constexpr int32_t kStoreCallback_LobbyInvite = 503;
inline constexpr int32_t kStoreCallback_LobbyChatMsg = 507;

class StoreSocial {
 public:
  static constexpr size_t kChatEntriesMax = 512;   // entries kept, the oldest given up first
  static constexpr size_t kAvatarsMax = 64;        // pictures kept, the oldest given up first
  static constexpr size_t kPresenceUsersMax = 4096;

  void Clear();
  // A social message from the service: false for a bad one (nothing kept).
  bool HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events);

  std::string GetFriendPresence(uint64_t uUser, const std::string& strKey) const;
  void ForgetUser(uint64_t uUser) { m_Presence.erase(uUser); }

  // The entry's bytes and sender; false when the entry is not kept.
  bool GetChatEntry(uint64_t uLobby, uint32_t uEntry, std::string& strEntry, uint64_t& uSender) const;

  // The handle of a complete picture (> 0), or 0 when none is here yet;
  // bAsked tells whether a request for it is out.
  int32_t GetAvatarHandle(uint64_t uUser, uint8_t uSize, bool& bAsked);
  void MarkAvatarAsked(uint64_t uUser, uint8_t uSize);
  // The picture of a handle; false for an unknown handle.
  bool GetImageSize(int32_t iHandle, uint32_t& uWidth, uint32_t& uHeight) const;
  // Copies the picture's bytes; false unless uSize is exactly width x
  // height x 4 of the picture.
  bool GetImageRGBA(int32_t iHandle, uint8_t* pOut, size_t uSize) const;

 private:
  struct Avatar {
    uint64_t uUser = 0;
    uint8_t uSize = 0;
    int32_t iHandle = 0;
    uint32_t uWidth = 0, uHeight = 0;
    std::vector<uint8_t> bytes;  // filled in order
    bool bComplete = false;
  };
  struct ChatEntry {
    uint64_t uLobby = 0;
    uint32_t uEntry = 0;
    uint64_t uSender = 0;
    std::string strEntry;
  };
  Avatar* FindAvatar(uint64_t uUser, uint8_t uSize);
  bool AvatarPart(uint64_t uUser, uint8_t uSize, uint16_t uWidth, uint16_t uHeight, uint32_t uOffset,
                  const std::string& part, std::vector<StoreEvent>& events);

  std::map<uint64_t, std::map<std::string, std::string>> m_Presence;
  std::deque<ChatEntry> m_Chat;
  std::deque<Avatar> m_Avatars;
  int32_t m_iLastHandle = 0;
};

// Rich presence of the local user (key 1 to 64 bytes, value at most 256;
// "" removes the key); false offline or out of bounds.
bool SetStoreRichPresence(const std::string& strKey, const std::string& strValue);
// A friend's value of the key ("" when none).
std::string GetStoreFriendRichPresence(uint64_t uUser, const std::string& strKey);
// Asks for a lobby's data: its record comes with a lobby data update.
bool RequestStoreLobbyData(uint64_t uLobby);
// Invites a user to a lobby the local user is in; false when not sent.
bool InviteStoreUserToLobby(uint64_t uLobby, uint64_t uUser);
// The overlay's invite dialog for the lobby (logged by the service).
void ActivateStoreInviteDialog(uint64_t uLobby);
// Tests: the service plays the overlay accepting the invitation to the
// lobby (0: the newest), which raises the join request callback.
bool AcceptStoreInvite(uint64_t uLobby);
// Sends a chat entry (1 to 4,096 bytes) to the lobby; false when not sent.
bool SendStoreLobbyChatMsg(uint64_t uLobby, const void* pBytes, uint32_t uSize);
// Reads an entry into the buffer (cut to uSize); the bytes written, 0 when
// the entry is unknown. The sender's id goes to *pSender.
uint32_t GetStoreLobbyChatEntry(uint64_t uLobby, uint32_t uEntry, uint64_t* pSender, void* pOut, uint32_t uSize);
// Avatar handles: > 0 a picture, 0 none yet (asked for; the loaded
// callback follows), -1 offline.
int32_t GetStoreAvatar(uint64_t uUser, uint8_t uSize);
bool GetStoreImageSize(int32_t iHandle, uint32_t* pWidth, uint32_t* pHeight);
bool GetStoreImageRGBA(int32_t iHandle, uint8_t* pOut, uint32_t uSize);

}  // namespace sys
