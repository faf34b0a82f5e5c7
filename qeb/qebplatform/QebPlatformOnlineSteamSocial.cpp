/*
 * Answers the game's social requests from the store and carries an invitation from its arrival to
 * its answer. HandlePage matches a page by its code, and every request but the invitation check is
 * answered in that same call through the online part's gophers. The check's gophid is kept
 * instead: the lobby comes from the check or from the overlay's join, and Update then asks for the
 * lobby's data, waits for it and builds the answer pages. Chat is queued as entry ids by the store
 * callback, and its text is read only when the game asks. Setup must come first, since callbacks
 * and passes do nothing without the online part.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteamSocial.h"

#include <cstring>
#include <string>

#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/store/SysStoreSocial.h"

namespace QebPlatform {

// Each registration passes this object as its context, so the handles are kept for the destructor
// to undo.
OnlineSteamSocial::OnlineSteamSocial() {
  // The avatar-loaded callback does nothing: a caller asks again later.
  for (const int32_t iId : {sys::kStoreCallback_GameLobbyJoinRequested, int32_t(sys::kStoreCallback_LobbyDataUpdate),
                            sys::kStoreCallback_LobbyChatMsg, sys::kStoreCallback_AvatarImageLoaded})
    m_Callbacks.push_back(sys::RegisterStoreCallback(iId, this, &OnlineSteamSocial::OnStoreCallback));
}

OnlineSteamSocial::~OnlineSteamSocial() {
  // A callback left registered would be called with a context that no longer exists.
  for (const uint32_t uHandle : m_Callbacks) sys::UnregisterStoreCallback(uHandle);
}

void OnlineSteamSocial::Setup(OnlineSteam* pOnline, SwitchImpl* pSwitch) {
  m_pOnline = pOnline;
  m_pSwitch = pSwitch;
  // The buffer decodes lobby blobs with the online part's dictionary, so it can only be made once
  // that part is known.
  if (pOnline != nullptr) m_PageBuffer = new DataBuffImpl(pOnline->GetDict());
}

// A code of 0 stands for a page kind that has no code and matches nothing, not even a page whose
// own code is 0.
bool OnlineSteamSocial::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = m_pOnline != nullptr ? m_pOnline->GetPageCode(ePage) : 0;
  return uCode != 0 && pPage->GetCode() == uCode;
}

void OnlineSteamSocial::OnStoreCallback(void* pContext, int32_t iId, const void* pData) {
  OnlineSteamSocial* pThis = static_cast<OnlineSteamSocial*>(pContext);
  if (pData == nullptr || pThis->m_pOnline == nullptr) return;
  const sys::StoreEvent& event = *static_cast<const sys::StoreEvent*>(pData);
  switch (iId) {
    case sys::kStoreCallback_GameLobbyJoinRequested:
      // The overlay's join: taken only while a check stands for it.
      if (pThis->m_InviteGophid == 0) return;
      // Unlike a check that names its lobby, a join is ready at once, without the pending pass. It
      // is also the one way in which a friend's id is recorded.
      pThis->SetInviteLobby(event.uLobby);
      pThis->m_InviteFriendID = event.uUser;
      pThis->m_InviteReady = true;
      return;
    case sys::kStoreCallback_LobbyDataUpdate:
      // Only the invitation's lobby tells that its data came.
      if (pThis->m_InviteDataRequested && event.uLobby == pThis->m_InviteLobbyID) pThis->m_InviteDataReady = true;
      return;
    case sys::kStoreCallback_LobbyChatMsg:
      if (event.uLobby != pThis->m_pOnline->GetLobbyId()) return;
      // With 1,024 ids waiting, the oldest goes before the new one is added, so the queue stays
      // bounded when the game does not read its chat.
      if (pThis->m_ChatQueue.size() >= kChatQueueMax) pThis->m_ChatQueue.erase(pThis->m_ChatQueue.begin());
      pThis->m_ChatQueue.push_back(event.uValue);
      return;
    default:
      return;
  }
}

// The return value only says whether the page belongs here. A request that fails still gives true,
// because its failure goes out through the gopher.
bool OnlineSteamSocial::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_pOnline == nullptr || m_pSwitch == nullptr) return false;
  if (Is(pPage, kPage_PortalSetOnlinePresence)) {
    SetOnlinePresence(pPage);
  } else if (Is(pPage, kPage_InviteCheck)) {
    InviteCheck(pPage);
  } else if (Is(pPage, kPage_InvitesReq)) {
    if (!m_pOnline->IsInLobby()) QebAssertFailed("QebPlatformOnlineSteamSocial", __LINE__, "m_InLobby");
    // The success answered below means that the dialog was asked for, not that anybody was
    // invited.
    sys::ActivateStoreInviteDialog(m_pOnline->GetLobbyId());
    m_pOnline->AnswerGopher(pPage, kResult_Success);
  } else if (Is(pPage, kPage_InviteToLobby)) {
    uint64_t uUser = 0;
    pPage->Get("TargetServerCode", uUser);
    const bool bInvited = sys::InviteStoreUserToLobby(m_pOnline->GetLobbyId(), uUser);
    m_pOnline->AnswerGopher(pPage, bInvited ? kResult_Success : kResult_Failure);
  } else if (Is(pPage, kPage_GamerAvatarReq)) {
    GamerAvatar(pPage);
  } else if (Is(pPage, kPage_SendRoomMessageReq)) {
    SendRoomMessage(pPage);
  } else if (Is(pPage, kPage_RecvRoomMessageReq)) {
    RecvRoomMessage(pPage);
  } else {
    return false;
  }
  return true;
}

void OnlineSteamSocial::SetOnlinePresence(DataPageImpl* pPage) {
  XtsString mode;
  pPage->Get("PresenceMode", mode);
  const char* pszMode = mode.GetText() != nullptr ? mode.GetText() : "";
  QebScript::Datum* pConfig = m_pOnline->GetConfig();
  QebScript::Datum* pInfo = pConfig != nullptr ? pConfig->FindChild("PresenceInfo") : nullptr;
  QebScript::Datum* pBlock = pInfo != nullptr ? pInfo->FindChild(pszMode) : nullptr;
  // This flag is what lets Update go on with an invitation. It stays set once a mode with Contexts
  // came: a later mode without them, or one missing from PresenceInfo, leaves it as it is.
  if (pBlock != nullptr && pBlock->FindChild("Contexts") != nullptr) m_PresenceHasContexts = true;
  // Friends see the mode as the user's status.
  sys::SetStoreRichPresence("status", pszMode);
  // Answered, so that no gopher waits for every change of presence.
  m_pOnline->AnswerGopher(pPage, kResult_Success);
}

// The gophid is stored even when no lobby is named: a nonzero one is what lets a later join from
// the overlay answer this check. A check that names a lobby needs no join and starts by itself in
// the next Update.
void OnlineSteamSocial::InviteCheck(DataPageImpl* pPage) {
  uint64_t uLobby = 0;
  pPage->Get("Gophid", m_InviteGophid);
  pPage->Get("LobbyID", uLobby);
  if (uLobby == 0) return;
  SetInviteLobby(uLobby);
  m_InvitePending = true;
}

// Both ways an invitation comes in pass through here. With lobby 7 asked for and a join to lobby
// 9, both flags fall, so InviteStep sends a new request and a late update for 7 no longer matches.
// Naming 7 again keeps the request and the data it already has.
void OnlineSteamSocial::SetInviteLobby(uint64_t uLobby) {
  // Another lobby's data is asked for anew: only its own update answers it.
  if (uLobby != m_InviteLobbyID) {
    m_InviteDataRequested = false;
    m_InviteDataReady = false;
  }
  m_InviteLobbyID = uLobby;
}

void OnlineSteamSocial::Update() {
  if (m_pOnline == nullptr || m_pSwitch == nullptr) return;
  if (m_InvitePending) {
    // This pass only turns the check ready; its first step is taken in a later pass.
    m_InvitePending = false;
    m_InviteReady = true;
    return;
  }
  // Without a presence mode that has Contexts, a ready invitation is not dropped but waits here
  // until one is set.
  if (m_InviteReady && m_PresenceHasContexts) InviteStep();
}

// Spread over several passes: the first asks for the lobby's data, the next ones return until
// OnStoreCallback marks that data as come, and the last answers the gopher.
void OnlineSteamSocial::InviteStep() {
  if (!m_InviteDataRequested) {
    sys::RequestStoreLobbyData(m_InviteLobbyID);
    m_InviteDataRequested = true;
    return;
  }
  if (!m_InviteDataReady) return;
  // Cleared before any page is made, so that a failure below is answered once and not tried again
  // in every pass.
  m_InviteReady = false;
  m_InviteDataRequested = false;
  m_InviteDataReady = false;
  const uint64_t uLocal = m_pOnline->GetRivalId();
  ImplPtr<DataPageImpl> data = m_pSwitch->CreatePage("InviteData");
  ImplPtr<DataPageImpl> match = m_pSwitch->CreatePage("FinderInsertMatch");
  ImplPtr<DataPageImpl> target = m_pSwitch->CreatePage("TargetMatchData");
  ImplPtr<DataPageImpl> applet;
  const std::string blob = sys::GetStoreLobbyData(m_InviteLobbyID, "_Blob");
  // A lobby without a blob, or with one that does not decode, still gives a valid invitation: the
  // applet page is then a newly created one. Only a page that cannot be created fails the check.
  if (!blob.empty() && m_PageBuffer && !DecodeLobbyBlob(*m_PageBuffer, blob, applet)) applet = nullptr;
  if (!applet) applet = m_pSwitch->CreatePage("AppletMatchData");
  if (!data || !match || !target || !applet) {
    m_pOnline->AnswerGopherCode(m_InviteGophid, kResult_Failure);
    return;
  }
  data->MustSetUint64("GamerCode", uLocal);
  match->MustSetUint64("ConfabCode", m_InviteLobbyID);
  match->MustSetUint64("InvitedGamerCode", uLocal);
  match->SetPage("TargetMatchData", target.Get());
  match->SetPage("AppletMatchData", applet.Get());
  DataVector answers;
  answers.SetCount(2);
  answers.GetMutable(0) = Object(data.Get());
  answers.GetMutable(1) = Object(match.Get());
  m_pOnline->AnswerGopherCode(m_InviteGophid, kResult_Success, &answers);
}

void OnlineSteamSocial::GamerAvatar(DataPageImpl* pPage) {
  uint64_t uUser = 0;
  XtsString size;
  pPage->Get("GamerCode", uUser);
  pPage->Get("Size", size);
  const std::string strSize = size.GetText() != nullptr ? size.GetText() : "";
  if (strSize.empty())
    QebAssertFailed("QebPlatformOnlineSteamSocial", __LINE__,
                    "strAvatarSize.IsEmpty() == false && \"Please set the avatar image size.\"");
  // Any text other than the two named sizes gives the large picture.
  const uint8_t uSize = strSize == "Medium" ? sys::kStoreAvatar_Medium
                        : strSize == "Small" ? sys::kStoreAvatar_Small
                                             : sys::kStoreAvatar_Large;
  const int32_t iHandle = sys::GetStoreAvatar(uUser, uSize);
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  // A picture without a usable handle is answered as a failure at once, so the gopher is not held
  // until it loads.
  if (iHandle <= 0 || !sys::GetStoreImageSize(iHandle, &uWidth, &uHeight)) {
    m_pOnline->AnswerGopher(pPage, kResult_Failure);
    return;
  }
  // The size the store gives is checked before anything is allocated: the
  // bytes must not overflow and must fit one buffer.
  const uint64_t uBytes = static_cast<uint64_t>(uWidth) * uHeight * 4u;
  DataBuffer bytes;
  // A large avatar needs 184 x 184 x 4 = 135,424 bytes and passes; 512 x 512 x 4 is exactly the
  // limit of 1,048,576 and still passes. An empty picture is refused because the first byte of the
  // buffer is addressed below.
  if (uWidth == 0 || uHeight == 0 || uBytes > kAvatarBytesMax) {
    m_pOnline->AnswerGopher(pPage, kResult_Failure);
    return;
  }
  bytes.SetCount(static_cast<uint32_t>(uBytes));
  if (!sys::GetStoreImageRGBA(iHandle, &bytes.GetMutable(0), static_cast<uint32_t>(uBytes))) {
    m_pOnline->AnswerGopher(pPage, kResult_Failure);
    return;
  }
  ImplPtr<DataPageImpl> answer = m_pSwitch->CreatePage("GamerAvatarAnswer");
  if (!answer) {
    m_pOnline->AnswerGopher(pPage, kResult_Failure);
    return;
  }
  answer->Set("ImageData", bytes);
  answer->MustSetUint32("ImageWidth", uWidth);
  answer->MustSetUint32("ImageHeight", uHeight);
  DataVector answers;
  answers.SetCount(1);
  answers.GetMutable(0) = Object(answer.Get());
  m_pOnline->AnswerGopher(pPage, kResult_Success, &answers);
}

void OnlineSteamSocial::SendRoomMessage(DataPageImpl* pPage) {
  XtsString text;
  pPage->Get("MsgData", text);
  // Missing text is sent as an empty string, which is one zero byte; "hi" goes as 3 bytes.
  const char* pszText = text.GetText() != nullptr ? text.GetText() : "";
  // The text with its terminating zero.
  const bool bSent = sys::SendStoreLobbyChatMsg(m_pOnline->GetLobbyId(), pszText,
                                                static_cast<uint32_t>(std::strlen(pszText)) + 1);
  QEB_ASSERT(bSent && "Failed to send lobby message for some reason!");
  m_pOnline->AnswerGopher(pPage, bSent ? kResult_Success : kResult_Failure);
}

void OnlineSteamSocial::RecvRoomMessage(DataPageImpl* pPage) {
  DataVector answers;
  // The queue holds ids only, so each text is fetched from the current lobby here, in the order
  // the entries came.
  for (const uint32_t uEntry : m_ChatQueue) {
    char szText[kChatBufferSize];
    uint64_t uSender = 0;
    const uint32_t uRead =
        sys::GetStoreLobbyChatEntry(m_pOnline->GetLobbyId(), uEntry, &uSender, szText, kChatBufferSize);
    // A full buffer (an entry of 256 bytes or more) is cut to 255 and ended.
    szText[uRead < kChatBufferSize ? uRead : kChatBufferSize - 1] = '\0';
    ImplPtr<DataPageImpl> message = m_pSwitch->CreatePage("RecvRoomMessage");
    if (!message) continue;
    message->MustSetUint64("FromGamerCode", uSender);
    message->Set("ChatMsg", XtsString(szText));
    const uint32_t uIndex = answers.GetCount();
    answers.SetCount(uIndex + 1);
    answers.GetMutable(uIndex) = Object(message.Get());
  }
  // Each entry is handed out once. An empty queue is answered too, with success and no pages, so
  // the caller is not left waiting.
  m_ChatQueue.clear();
  m_pOnline->AnswerGopher(pPage, kResult_Success, &answers);
}

}  // namespace QebPlatform
