// The store service's social messages (rich presence, lobby invitations,
// lobby chat, avatars) on the same wire as SysStoreWire.h: types 40 to 59
// go from a client to the service, 140 to 159 from the service to a
// client. Their bounds are checked by both ends.
#pragma once

#include <cstdint>

#include "sys/store/SysStoreWire.h"

namespace sys {

inline constexpr uint32_t kStorePresenceKeyMax = 64;     // a rich presence key
inline constexpr uint32_t kStorePresenceValueMax = 256;  // a rich presence value
inline constexpr uint32_t kStorePresenceKeysMax = 20;    // keys of one user
inline constexpr uint32_t kStoreChatEntryMax = 4096;     // bytes of one lobby chat entry
inline constexpr uint32_t kStoreAvatarPartMax = 32768;   // picture bytes of one avatar message

// Avatar sizes: small 32 x 32, medium 64 x 64, large 184 x 184, RGBA.
enum StoreAvatarSize : uint8_t { kStoreAvatar_Small = 0, kStoreAvatar_Medium = 1, kStoreAvatar_Large = 2 };
inline constexpr uint32_t StoreAvatarEdge(uint8_t uSize) { return uSize == 0 ? 32 : uSize == 1 ? 64 : 184; }

// Client to service.
inline constexpr StoreMessage kStoreMsg_SetRichPresence = static_cast<StoreMessage>(40);  // text key, text value ("" clears)
inline constexpr StoreMessage kStoreMsg_InviteToLobby = static_cast<StoreMessage>(41);    // u64 lobby, u64 invitee
// Tests: the service plays the invitee's overlay accepting the invitation
// to the lobby (0: the newest invitation the user holds).
inline constexpr StoreMessage kStoreMsg_AcceptInvite = static_cast<StoreMessage>(42);     // u64 lobby
inline constexpr StoreMessage kStoreMsg_SendLobbyChat = static_cast<StoreMessage>(43);    // u64 lobby, text entry (1 to 4,096 bytes)
inline constexpr StoreMessage kStoreMsg_RequestAvatar = static_cast<StoreMessage>(44);    // u64 user, u8 size
inline constexpr StoreMessage kStoreMsg_RequestLobbyData = static_cast<StoreMessage>(45); // u64 lobby
// Service to client.
inline constexpr StoreMessage kStoreMsg_RichPresence = static_cast<StoreMessage>(140);    // u64 user, text key, text value
inline constexpr StoreMessage kStoreMsg_LobbyInvite = static_cast<StoreMessage>(141);     // u64 inviter, u64 lobby
inline constexpr StoreMessage kStoreMsg_JoinRequested = static_cast<StoreMessage>(142);   // u64 lobby, u64 friend
inline constexpr StoreMessage kStoreMsg_LobbyChatEntry = static_cast<StoreMessage>(143);  // u64 lobby, u64 sender, u32 entry id, text entry
// u64 user, u8 size, u16 width, u16 height, u32 offset, text bytes: part of
// the user's picture (width x height x 4 bytes in all, sent in order).
inline constexpr StoreMessage kStoreMsg_AvatarPart = static_cast<StoreMessage>(144);

inline constexpr bool IsStoreSocialMessage(uint8_t uType) {
  return (uType >= 40 && uType < 60) || (uType >= 140 && uType < 160);
}

}  // namespace sys
