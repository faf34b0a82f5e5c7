#include "qeb/qebplatform/QebPlatformOnlineSteam.h"

#include <cstdlib>
#include <string>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "sys/matchmaking/SysMatchmaking.h"
#include "sys/store/SysStore.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformOnlineSteamRealm, "QebPlatform::OnlineSteam", 34);

namespace QebPlatform {

OnlineSteam::OnlineSteam() {
  m_uShutdownCallback = sys::RegisterStoreCallback(sys::kStoreCallback_SteamShutdown, this, &OnlineSteam::OnSteamShutdown);
}

OnlineSteam::~OnlineSteam() { sys::UnregisterStoreCallback(m_uShutdownCallback); }

void OnlineSteam::OnSteamShutdown(void* pContext, int32_t, const void*) {
  OnlineSteam* pThis = static_cast<OnlineSteam*>(pContext);
  if (pThis->m_Switch) pThis->m_Switch->PostMainResult("MatronStopRst", kResult_Steam_Shutdown);
}

void OnlineSteam::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings,
                        SwitchImpl* pSwitch) {
  OnlineImpl::Initialise(pConfig, pDict, pSettings);
  m_Switch = pSwitch;
  // The store is told which game this is by its client; there is no client
  // here, so the id is read (it must be there) and not used further.
  uint32_t uAppId = 0;
  const HRESULT Qebres = QebScript::ToNumber(pConfig, "app_id", uAppId);
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  // Settings of the store layer: whether a store is running, and the local
  // user's id. Both are optional.
  sys::StoreSettings settings;
  bool bNotRunning = false;
  if (SUCCEEDED(QebScript::ToBool(pConfig, "?store_not_running", bNotRunning))) settings.bRunning = !bNotRunning;
  // Store ids use all 64 bits: read as text, decimal or 0x-hexadecimal.
  const char* pszUserId = nullptr;
  if (SUCCEEDED(QebScript::AsText(pConfig, "?store_user_id", pszUserId)) && pszUserId != nullptr) {
    char* pEnd = nullptr;
    const unsigned long long uUserId = std::strtoull(pszUserId, &pEnd, 0);
    if (pEnd != pszUserId && *pEnd == '\0' && uUserId != 0) {
      settings.uUserId = uUserId;
      settings.bUserIdGiven = true;
    }
  }
  sys::SetStoreSettings(settings);
  m_SteamStarted = sys::StoreInit();
  if (!m_SteamStarted) PostDialog("SteamNotRunning");
  if (m_SteamStarted) sys::RequestStoreUserStats();
  m_Leaderboard.Setup(this, pSwitch);
}

bool OnlineSteam::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = GetPageCode(ePage);
  return uCode != 0 && pPage->GetCode() == uCode;
}

void OnlineSteam::PostDialog(const char* pszDialog) {
  if (m_Switch == nullptr) return;
  ImplPtr<DataPageImpl> dialog = m_Switch->CreateDialogPage(pszDialog);
  if (dialog) m_Switch->PostMain(dialog);
}

void OnlineSteam::AnswerGopher(DataPageImpl* pRequest, uint32_t uResult, const DataVector* pAnswers) {
  if (m_Switch == nullptr) return;
  uint32_t uGophid = 0;
  pRequest->Get("Gophid", uGophid);
  ImplPtr<DataPageImpl> answer = m_Switch->CreatePage("GopherAnswer");
  answer->MustSetUint32("Gophid", uGophid);
  if (pAnswers) answer->Set("Answer", *pAnswers);
  answer->MustSetUint32("Result", uResult);
  m_Switch->PostMain(answer);
}

void OnlineSteam::BridgeOpen() {
  if (!m_SteamStarted) {
    ImplPtr<DataPageImpl> dialog = m_Switch->CreateDialogPage("SteamNotRunning");
    ImplPtr<DataPageImpl> ack = m_Switch->CreatePage("BridgeOpenAck");
    ack->MustSetUint32("Result", kResult_Steam_ClientNotRunning);
    ack->SetPage("Dialog", dialog.Get());
    m_Switch->PostMain(ack);
    return;
  }
  uint32_t uCorner = 0;
  const HRESULT Qebres =
      QebScript::ToIndex(GetConfig(), "overlay", uCorner, {"top_left", "top_right", "bottom_left", "bottom_right"});
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  sys::SetStoreOverlayPosition(static_cast<int32_t>(uCorner));
  m_PageBuffer = new DataBuffImpl(GetDict());
  const std::string name = sys::GetStorePersonaName();
  m_RivalID = sys::GetStoreUserId();
  m_LobbyData.SetRival(m_RivalID);
  ImplPtr<DataPageImpl> login = m_Switch->CreatePage("BridgeInsertLogin");
  login->Set("LoginName", XtsString(name.c_str()));
  login->MustSetUint64("LoginCode", m_RivalID);
  m_Switch->PostMain(login);
  m_Switch->PostMainResult("BridgeOpenAck", kResult_Running);
}

void OnlineSteam::BridgeKill() {
  sys::StoreShutdown();
  m_SteamStarted = false;
  m_Switch->PostMainResult("BridgeKillAck", kResult_Success);
}

void OnlineSteam::PortalOpen(DataPageImpl* pPage) {
  DataVector logins;
  pPage->Get("LoginList", logins);
  for (uint32_t i = 0; i < logins.GetCount(); ++i) {
    ObjectImpl* pObject = logins[i].GetImpl();
    QEB_ASSERT(pObject && pObject->IsKindOf(kClassId_DataPage) && "Object->IsKindOf(kClassId_DataPage)");
    if (pObject == nullptr || !pObject->IsKindOf(kClassId_DataPage)) continue;
    const DataPageImpl* pLogin = static_cast<DataPageImpl*>(pObject);
    uint64_t uCode = 0;
    XtsString name;
    pLogin->Get("LoginCode", uCode);
    pLogin->Get("LoginName", name);
    ImplPtr<DataPageImpl> gamer = m_Switch->CreatePage("PortalInsertGamer");
    gamer->MustSetUint32("Result", kResult_Running);
    gamer->MustSetUint64("LoginCode", uCode);
    gamer->MustSetUint64("GamerCode", uCode);
    gamer->Set("GamerName", name);
    ImplPtr<DataPageImpl> data = m_Switch->CreatePage("TargetGamerData");
    gamer->SetPage("TargetGamerData", data.Get());
    m_Switch->PostMain(gamer);
    ImplPtr<DataPageImpl> binding = m_Switch->CreatePage("PadBinding");
    binding->MustSetUint64("GamerCode", uCode);
    binding->Set("Operation", XtsString("Insert"));
    // No pad yet: all bits set, in the field's one declared type (unsigned).
    binding->MustSetUint32("PadIndex", 0xFFFFFFFFu);
    m_Switch->PostMain(binding);
  }
  m_Switch->PostMainResult("PortalOpenAck", kResult_Running);
}

void OnlineSteam::OnlineAccess(DataPageImpl* pPage, bool bMulti) {
  const bool bOnline = m_SteamStarted && sys::IsStoreUserLoggedOn();
  if (!bOnline && bMulti) PostDialog("SteamNotRunning");
  AnswerGopher(pPage, bOnline ? kResult_Success : kResult_Failure);
}

void OnlineSteam::TextVerify(DataPageImpl* pPage) {
  DataVector texts;
  pPage->Get("TextList", texts);
  for (uint32_t i = 0; i < texts.GetCount(); ++i) {
    ObjectImpl* pObject = texts[i].GetImpl();
    QEB_ASSERT(pObject && pObject->IsKindOf(kClassId_DataPage) && "TextList[i]->IsKindOf(kClassId_DataPage)");
    if (pObject != nullptr && pObject->IsKindOf(kClassId_DataPage)) static_cast<DataPageImpl*>(pObject)->Set("Pass", true);
  }
  AnswerGopher(pPage, kResult_Success, &texts);
}

void OnlineSteam::ControllerConnection(DataPageImpl* pPage) {
  uint64_t uGamerCode = 0;
  int32_t iArg = -1;
  uint32_t uSibling = 0;
  pPage->Get("GamerCode", uGamerCode);
  pPage->Get("Arg", iArg);
  pPage->Get("ArgUint", uSibling);
  ImplPtr<DataPageImpl> binding = m_Switch->CreatePage("PadBinding");
  binding->MustSetUint64("GamerCode", uGamerCode);
  binding->Set("Operation", XtsString("Update"));
  binding->MustSetUint32("PadIndex", static_cast<uint32_t>(iArg));
  binding->MustSetUint32("ArgUint", uSibling);
  m_Switch->PostMain(binding);
}

std::vector<OnlineSteam::DialogAnswer> OnlineSteam::GetDialogAnswers() const {
  const std::lock_guard<std::mutex> lock(m_AnswerLock);
  return m_DialogAnswers;
}

std::vector<OnlineSteam::KeyboardAnswer> OnlineSteam::GetKeyboardAnswers() const {
  const std::lock_guard<std::mutex> lock(m_AnswerLock);
  return m_KeyboardAnswers;
}

bool OnlineSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_Switch == nullptr) return false;
  if (Is(pPage, kPage_BridgeOpenReq)) {
    BridgeOpen();
  } else if (Is(pPage, kPage_BridgeKillReq)) {
    BridgeKill();
  } else if (Is(pPage, kPage_PortalOpenReq)) {
    PortalOpen(pPage);
  } else if (Is(pPage, kPage_PortalKillReq)) {
    m_Switch->PostMainResult("PortalKillAck", kResult_Success);
  } else if (Is(pPage, kPage_PortalOnlineAccessReq) || Is(pPage, kPage_PortalOnlineMultiAccessReq)) {
    OnlineAccess(pPage, Is(pPage, kPage_PortalOnlineMultiAccessReq));
  } else if (Is(pPage, kPage_PortalUserPrivilegesReq)) {
    AnswerGopher(pPage, kResult_Success);  // every privilege is granted
  } else if (Is(pPage, kPage_PortalTextVerify)) {
    TextVerify(pPage);
  } else if (Is(pPage, kPage_TargetUpdateInvolved)) {
    m_Leaderboard.HandlePage(pPage);
    return false;  // the other parts see it too
  } else if (Is(pPage, kPage_DialogAck)) {
    DialogAnswer answer;
    XtsString ident;
    pPage->Get("DialogCode", answer.uDialogCode);
    if (pPage->Get("ButtonIdent", ident) == kResult_Success) answer.strButtonIdent = ident.GetText();
    pPage->Get("GamerCode", answer.uGamerCode);
    {
      const std::lock_guard<std::mutex> lock(m_AnswerLock);
      if (m_DialogAnswers.size() >= kMaxAnswers) m_DialogAnswers.erase(m_DialogAnswers.begin());
      m_DialogAnswers.push_back(std::move(answer));
    }
    return m_Leaderboard.HandlePage(pPage);
  } else if (Is(pPage, kPage_VkInputOpenAck) || Is(pPage, kPage_VkInputDataSyn) || Is(pPage, kPage_VkInputKillAck)) {
    KeyboardAnswer answer;
    answer.strForm = Is(pPage, kPage_VkInputOpenAck)   ? "VkInputOpenAck"
                     : Is(pPage, kPage_VkInputDataSyn) ? "VkInputDataSyn"
                                                       : "VkInputKillAck";
    XtsString input;
    pPage->Get("Result", answer.uResult);
    if (pPage->Get("Input", input) == kResult_Success) answer.strInput = input.GetText();
    const std::lock_guard<std::mutex> lock(m_AnswerLock);
    if (m_KeyboardAnswers.size() >= kMaxAnswers) m_KeyboardAnswers.erase(m_KeyboardAnswers.begin());
    m_KeyboardAnswers.push_back(std::move(answer));
  } else if (Is(pPage, kPage_PortalLeaderboardsAccessReq) ||
             Is(pPage, kPage_LeaderboardsEnumReq) || Is(pPage, kPage_PortalWriteMultiLeaderboard) ||
             Is(pPage, kPage_PortalWriteLeaderboard) || Is(pPage, kPage_PortalReadLeaderboard) ||
             Is(pPage, kPage_PortalReadLeaderboardRst)) {
    return m_Leaderboard.HandlePage(pPage);
  } else if (HandleLobbyDataPage(pPage)) {
    // Taken by the ledger.
  } else if (Is(pPage, kPage_ControllerConnection)) {
    ControllerConnection(pPage);
  } else if (Is(pPage, kPage_FinderCanAdvertise)) {
    bool bAdvertise = true;
    pPage->Get("Advertise", bAdvertise);
    sys::SetAdvertsAllowed(bAdvertise);
  } else if (Is(pPage, kPage_InviteCheck)) {
    m_InviteCheck = pPage;
    AnswerInviteCheck();
  } else if (Is(pPage, kPage_SetPlatformBuildInfo)) {
    uint32_t uBuildNumber = 0;
    if (pPage->Get("BuildNumber", uBuildNumber) == kResult_Success) m_BuildNumber = uBuildNumber;
  } else if (Is(pPage, kPage_ConfabVoiceUseHeadset) || Is(pPage, kPage_UmpireEnterPlay) ||
             Is(pPage, kPage_UmpireLeavePlay)) {
    // Nothing to do for these.
  } else if (Is(pPage, kPage_UmpireOpenReq)) {
    m_Switch->PostMainResult("UmpireOpenAck", kResult_Running);
  } else if (Is(pPage, kPage_UmpireKillReq)) {
    m_Switch->PostMainResult("UmpireKillAck", kResult_Success);
  } else if (Is(pPage, kPage_PortalSetOnlinePresence)) {
    // No store presence can be set while the user is not logged on.
    AnswerGopher(pPage, kResult_Failure);
  } else if (Is(pPage, kPage_ResetUserStats)) {
    // Nothing is reset. The answer is a plain failure: a code that no result
    // is registered under would read as an invalid result, not as an answer.
    AnswerGopher(pPage, kResult_Failure);
  } else {
    return false;  // no confab target in this program
  }
  return true;
}

bool OnlineSteam::HandleLobbyDataPage(DataPageImpl* pPage) {
  const uint32_t uUpdate = GetPageCode(kPage_FinderUpdateReq);
  uint64_t uRivalCode = 0;
  bool bInvited = false;
  if (uUpdate != 0 && pPage->IsForm(uUpdate)) {
    m_LobbyData.WriteUpdateValues(*pPage, m_PageBuffer.Get());
  } else if (Is(pPage, kPage_ConfabMatchData)) {
    m_LobbyData.WriteMatchData(*pPage, m_PageBuffer.Get());
  } else if (Is(pPage, kPage_ConfabReservationReq)) {
    pPage->Get("Invited", bInvited);
    pPage->Get("RivalCode", uRivalCode);
    m_ReservationAnswer = m_LobbyData.Reserve(bInvited, uRivalCode) ? 1 : -1;
  } else if (Is(pPage, kPage_ConfabReservationRst)) {
    pPage->Get("RivalCode", uRivalCode);
    m_LobbyData.ReleaseReservation(uRivalCode);
  } else if (Is(pPage, kPage_TargetInsertRival)) {
    pPage->Get("Invited", bInvited);
    pPage->Get("RivalCode", uRivalCode);
    m_LobbyData.InsertRival(bInvited, uRivalCode);
  } else if (Is(pPage, kPage_TargetRemoveRival)) {
    pPage->Get("RivalCode", uRivalCode);
    m_LobbyData.RemoveRival(uRivalCode);
  } else {
    return false;
  }
  return true;
}

void OnlineSteam::AnswerInviteCheck() {
  if (!m_InviteCheck || m_Switch == nullptr) return;
  uint64_t uLobbyId = 0;
  m_InviteCheck->Get("LobbyID", uLobbyId);
  sys::SessionInvite invite;
  if (uLobbyId != 0) {
    invite.uSessionCode = uLobbyId;  // the lobby the program was launched into
  } else if (!sys::TakeInvite(invite)) {
    return;
  }
  // An invitation names the store's signed-in user unless it names a gamer.
  if (invite.uGamerCode == 0) invite.uGamerCode = m_RivalID;
  ImplPtr<DataPageImpl> gamer = m_Switch->CreatePage("InviteGamer");
  ImplPtr<DataPageImpl> lobby = m_Switch->CreatePage("InviteLobby");
  ImplPtr<DataPageImpl> target = m_Switch->CreatePage("TargetMatchData");
  ImplPtr<DataPageImpl> applet = m_Switch->CreatePage("AppletMatchData");
  if (!gamer || !lobby || !target || !applet) {
    AnswerGopher(m_InviteCheck.Get(), kResult_Failure);
  } else {
    gamer->MustSetUint64("GamerCode", invite.uGamerCode);
    target->MustSetUint64("ConfabCode", invite.uSessionCode);
    applet->MustSetUint64("LobbyID", invite.uSessionCode);
    lobby->MustSetUint64("ConfabCode", invite.uSessionCode);
    lobby->SetPage("TargetMatchData", target.Get());
    lobby->SetPage("AppletMatchData", applet.Get());
    DataVector answers;
    answers.SetCount(2);
    answers.GetMutable(0) = Object(gamer.Get());
    answers.GetMutable(1) = Object(lobby.Get());
    AnswerGopher(m_InviteCheck.Get(), kResult_Success, &answers);
  }
  m_InviteCheck = nullptr;
}

void OnlineSteam::Update() {
  if (m_SteamStarted) sys::RunStoreCallbacks();
  AnswerInviteCheck();
  m_Leaderboard.SetOutsideLobby(true);
  m_Leaderboard.Update();
}

}  // namespace QebPlatform
