// The social side of the store's online part: whether the presence mode
// accepts invitations ("PortalSetOnlinePresence"), the standing invitation
// check ("InviteCheck") and the invitation step that answers it once an
// invitation is ready and its lobby's data came, the overlay's invite
// dialog and direct invitations, friends' avatars, and text chat through
// the lobby. Voice is the voice component's (OnlineSteamVoice).
//
// The component is the online part's: it reads the part's local user and
// lobby, answers through its gophers, and registers its own store
// callbacks (join requested, lobby data update, chat message, avatar
// loaded). Pump thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"
#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "sys/store/SysStore.h"

namespace QebPlatform {

class OnlineSteam;
class SwitchImpl;

class OnlineSteamSocial {
 public:
  // The bytes a chat entry is read into: a longer entry is cut to 255
  // bytes and ended there.
  static constexpr uint32_t kChatBufferSize = 256;
  // The largest picture an avatar answer takes (the large avatar is 184 x
  // 184 x 4 bytes).
  static constexpr uint64_t kAvatarBytesMax = 1024u * 1024u;

  OnlineSteamSocial();
  ~OnlineSteamSocial();
  OnlineSteamSocial(const OnlineSteamSocial&) = delete;
  OnlineSteamSocial& operator=(const OnlineSteamSocial&) = delete;

  void Setup(OnlineSteam* pOnline, SwitchImpl* pSwitch);
  // True when the page was one of this component's requests.
  bool HandlePage(DataPageImpl* pPage);
  // The invitation step (every pass).
  void Update();

  bool HasPresenceContexts() const { return m_PresenceHasContexts; }
  bool IsInviteReady() const { return m_InviteReady; }
  bool IsInvitePending() const { return m_InvitePending; }
  bool IsInviteDataRequested() const { return m_InviteDataRequested; }
  uint64_t GetInviteLobbyId() const { return m_InviteLobbyID; }
  uint32_t GetInviteGophid() const { return m_InviteGophid; }
  uint64_t GetInviteFriendId() const { return m_InviteFriendID; }
  const std::vector<uint32_t>& GetChatQueue() const { return m_ChatQueue; }

 private:
  static void OnStoreCallback(void* pContext, int32_t iId, const void* pData);
  bool Is(const DataPageImpl* pPage, PageCodeEnum ePage) const;
  void SetOnlinePresence(DataPageImpl* pPage);
  void InviteCheck(DataPageImpl* pPage);
  void InviteStep();
  void SetInviteLobby(uint64_t uLobby);
  void GamerAvatar(DataPageImpl* pPage);
  void SendRoomMessage(DataPageImpl* pPage);
  void RecvRoomMessage(DataPageImpl* pPage);

  OnlineSteam* m_pOnline = nullptr;
  SwitchImpl* m_pSwitch = nullptr;
  ImplPtr<DataBuffImpl> m_PageBuffer;
  std::vector<uint32_t> m_Callbacks;
  bool m_PresenceHasContexts = false;
  bool m_InviteReady = false;
  bool m_InvitePending = false;
  uint64_t m_InviteLobbyID = 0;
  uint32_t m_InviteGophid = 0;
  uint64_t m_InviteFriendID = 0;
  bool m_InviteDataRequested = false;
  bool m_InviteDataReady = false;
  std::vector<uint32_t> m_ChatQueue;  // at most kChatQueueMax entry ids, the newest kept
  static constexpr size_t kChatQueueMax = 1024;
};

}  // namespace QebPlatform
