/*
 * Connects the platform layer's pages to the store: HandlePage turns requests into store calls,
 * and the store's callbacks turn results into answer pages posted through m_Switch. Setup comes
 * first, then the bridge open, which fills the user id and page buffer that the lobby code relies
 * on. A finder request creates or searches for a lobby, and a confab request joins it or starts
 * the confab in the one already held. m_LobbyRequested says that a lobby is wanted and m_InLobby
 * that it was entered; Update leaves a lobby that is held but no longer wanted.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreWire.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformOnlineSteamRealm, "QebPlatform::OnlineSteam", 34);

namespace QebPlatform {

namespace {
// The longest display name the store's settings take.
constexpr size_t kStoreUserNameMax = 64;
}  // namespace

// The callbacks get this object as their context, so their handles are kept for the destructor to
// withdraw. Lobby events that arrive before Setup has set m_Switch are dropped in OnLobbyCallback.
OnlineSteam::OnlineSteam() {
  m_uShutdownCallback = sys::RegisterStoreCallback(sys::kStoreCallback_SteamShutdown, this, &OnlineSteam::OnSteamShutdown);
  for (const int32_t iId : {sys::kStoreCallback_LobbyEnter, sys::kStoreCallback_LobbyChatUpdate,
                            sys::kStoreCallback_LobbyMatchList, sys::kStoreCallback_LobbyKicked,
                            sys::kStoreCallback_LobbyCreated})
    m_LobbyCallbacks.push_back(sys::RegisterStoreCallback(iId, this, &OnlineSteam::OnLobbyCallback));
}

OnlineSteam::~OnlineSteam() {
  QEB_ASSERT(!m_InLobby && "!m_InLobby");
  // A lobby still held is left, so that the store does not keep the user in it.
  if (m_InLobby) sys::LeaveStoreLobby(m_LobbyID);
  sys::UnregisterStoreCallback(m_uShutdownCallback);
  for (const uint32_t uHandle : m_LobbyCallbacks) sys::UnregisterStoreCallback(uHandle);
}

void OnlineSteam::OnLobbyCallback(void* pContext, int32_t iId, const void* pData) {
  OnlineSteam* pThis = static_cast<OnlineSteam*>(pContext);
  if (pData == nullptr || pThis->m_Switch == nullptr) return;
  const sys::StoreEvent& event = *static_cast<const sys::StoreEvent*>(pData);
  switch (iId) {
    case sys::kStoreCallback_LobbyCreated: pThis->OnLobbyCreated(event); break;
    case sys::kStoreCallback_LobbyMatchList: pThis->OnLobbyMatchList(); break;
    case sys::kStoreCallback_LobbyEnter: pThis->OnLobbyEnter(event); break;
    case sys::kStoreCallback_LobbyChatUpdate: pThis->OnLobbyChatUpdate(event); break;
    case sys::kStoreCallback_LobbyKicked: pThis->OnLobbyKicked(); break;
    default: break;
  }
}

void OnlineSteam::OnSteamShutdown(void* pContext, int32_t, const void*) {
  OnlineSteam* pThis = static_cast<OnlineSteam*>(pContext);
  if (pThis->m_Switch) pThis->m_Switch->PostMainResult("MatronStopRst", kResult_Steam_Shutdown);
}

// The settings must reach the store before StoreInit. When the store does not start, a dialog is
// posted but the parts are still set up, so that HandlePage can pass pages to them; BridgeOpen
// then refuses with kResult_Steam_ClientNotRunning.
void OnlineSteam::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings,
                        SwitchImpl* pSwitch) {
  OnlineImpl::Initialise(pConfig, pDict, pSettings);
  m_Switch = pSwitch;
  // The store is told which game this is by its client; there is no client
  // here, so the id is read (it must be there) and not used further.
  uint32_t uAppId = 0;
  const HRESULT Qebres = QebScript::ToNumber(pConfig, "app_id", uAppId);
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  // Settings of the store layer: whether a store is running, the local
  // user's id and display name. All are optional.
  sys::StoreSettings settings;
  bool bNotRunning = false;
  // The configuration states the opposite of the setting, hence the negation. Without the key,
  // bRunning keeps its default.
  if (SUCCEEDED(QebScript::ToBool(pConfig, "?store_not_running", bNotRunning))) settings.bRunning = !bNotRunning;
  // Store ids use all 64 bits: read as text, decimal or 0x-hexadecimal.
  const char* pszUserId = nullptr;
  if (SUCCEEDED(QebScript::AsText(pConfig, "?store_user_id", pszUserId)) && pszUserId != nullptr) {
    char* pEnd = nullptr;
    const unsigned long long uUserId = std::strtoull(pszUserId, &pEnd, 0);
    // The whole text must be a number: "123" is taken, while "123x", an empty text and 0 leave the
    // default user id in place, with bUserIdGiven not set here.
    if (pEnd != pszUserId && *pEnd == '\0' && uUserId != 0) {
      settings.uUserId = uUserId;
      settings.bUserIdGiven = true;
    }
  }
  // The local user's display name: 1 to 64 bytes without control
  // characters; anything else keeps the machine's account name.
  const char* pszUserName = nullptr;
  if (SUCCEEDED(QebScript::AsText(pConfig, "?store_user_name", pszUserName)) && pszUserName != nullptr) {
    const std::string strName = pszUserName;
    const bool bPrintable = std::none_of(strName.begin(), strName.end(),
                                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (!strName.empty() && strName.size() <= kStoreUserNameMax && bPrintable)
      settings.strUserName = strName;
    else
      std::fprintf(stderr, "OnlineSteam: store_user_name must be 1 to %u bytes without control characters; the account's "
                "name is used\n",
                static_cast<unsigned>(kStoreUserNameMax));
  }
  // How often a store service that does not answer is looked for again, in
  // milliseconds; outside its bounds (or not a whole number) the shipped
  // period stays.
  if (pConfig != nullptr && pConfig->FindChild("store_retry_ms") != nullptr) {
    // The value is read as signed, so that a negative number fails the lower bound instead of
    // turning into a large unsigned period.
    int32_t iRetryMs = 0;
    if (SUCCEEDED(QebScript::ToNumber(pConfig, "?store_retry_ms", iRetryMs)) &&
        iRetryMs >= static_cast<int32_t>(sys::kStoreLeastRetryMs) &&
        iRetryMs <= static_cast<int32_t>(sys::kStoreMostRetryMs))
      settings.uRetryMs = static_cast<uint32_t>(iRetryMs);
    else
      std::fprintf(stderr,
                   "OnlineSteam: store_retry_ms must be a whole number from %u to %u; the store looks again "
                   "every %u ms\n",
                   static_cast<unsigned>(sys::kStoreLeastRetryMs),
                   static_cast<unsigned>(sys::kStoreMostRetryMs), static_cast<unsigned>(sys::kStoreRetryMs));
  }
  sys::SetStoreSettings(settings);
  m_SteamStarted = sys::StoreInit();
  if (!m_SteamStarted) PostDialog("SteamNotRunning");
  if (m_SteamStarted) sys::RequestStoreUserStats();
  // The store sockets' packets go out through the store's peer packets.
  if (m_SteamStarted) SocketSteam::SetPeerSender(&sys::SendStoreP2PPacket);
  m_Leaderboard.Initialise(pConfig, this, pSwitch);
  m_Social.Setup(this, pSwitch);
  m_Voice.Setup(this, pSwitch);
  m_Peers.Setup(pConfig, pDict, pSwitch, &m_Voice);
}

// A code of 0 is treated as a form that is not there. Without that test, a page whose own code is
// 0 would match it.
bool OnlineSteam::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = GetPageCode(ePage);
  return uCode != 0 && pPage->GetCode() == uCode;
}

void OnlineSteam::PostDialog(const char* pszDialog) {
  if (m_Switch == nullptr) return;
  ImplPtr<DataPageImpl> dialog = m_Switch->CreateDialogPage(pszDialog);
  if (dialog) m_Switch->PostMain(dialog);
}

// Copies the request's "Gophid" into the answer, which is what ties the two together. A request
// without the field is answered under 0.
void OnlineSteam::AnswerGopher(DataPageImpl* pRequest, uint32_t uResult, const DataVector* pAnswers) {
  uint32_t uGophid = 0;
  pRequest->Get("Gophid", uGophid);
  AnswerGopherCode(uGophid, uResult, pAnswers);
}

void OnlineSteam::AnswerGopherCode(uint32_t uGophid, uint32_t uResult, const DataVector* pAnswers) {
  if (m_Switch == nullptr) return;
  ImplPtr<DataPageImpl> answer = m_Switch->CreatePage("GopherAnswer");
  answer->MustSetUint32("Gophid", uGophid);
  if (pAnswers) answer->Set("Answer", *pAnswers);
  answer->MustSetUint32("Result", uResult);
  m_Switch->PostMain(answer);
}

// Sets up what later requests depend on: m_PageBuffer decodes and writes lobby data, and m_RivalID
// is compared with lobby owners and members. The login page is posted ahead of the
// acknowledgement, so the login is already queued when the bridge is reported as running.
void OnlineSteam::BridgeOpen() {
  if (!m_SteamStarted) {
    PostResultWithDialog("BridgeOpenAck", kResult_Steam_ClientNotRunning, "SteamNotRunning");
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
  // The sockets lose their sender before the store shuts down, so none of them sends through a
  // store that is gone. Clearing m_SteamStarted afterwards stops Update from running store
  // callbacks.
  SocketSteam::SetPeerSender(nullptr);
  sys::StoreShutdown();
  m_SteamStarted = false;
  m_Switch->PostMainResult("BridgeKillAck", kResult_Success);
}

// Posts two pages for each valid login, the gamer and then its pad binding, and acknowledges the
// open after the last one. The login's code serves as both login code and gamer code, which lets
// the binding name the gamer. Entries that are not pages are reported and skipped; an empty list
// gives the acknowledgement alone.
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

// Both access requests get the same kind of answer; only the multiplayer one also shows the user a
// dialog when the store is not running or the user is not logged on.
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
    if (pObject == nullptr || !pObject->IsKindOf(kClassId_DataPage)) continue;
    // The store's text filter decides; offline it has none and every text
    // passes.
    DataPageImpl* pEntry = static_cast<DataPageImpl*>(pObject);
    XtsString text;
    // The filter is asked only when the entry has a "Text" field, so an entry without one passes.
    // The verdict is written into the entry's own page, and the same list goes back as the answer.
    const bool bPass = pEntry->Get("Text", text) != kResult_Success || sys::IsStoreTextAccepted(text.GetText());
    pEntry->Set("Pass", bPass);
  }
  AnswerGopher(pPage, kResult_Success, &texts);
}

// Returns a copy made under the lock, so the caller can go through it while HandlePage adds or
// drops answers.
std::vector<OnlineSteam::DialogAnswer> OnlineSteam::GetDialogAnswers() const {
  const std::lock_guard<std::mutex> lock(m_AnswerLock);
  return m_DialogAnswers;
}

std::vector<OnlineSteam::KeyboardAnswer> OnlineSteam::GetKeyboardAnswers() const {
  const std::lock_guard<std::mutex> lock(m_AnswerLock);
  return m_KeyboardAnswers;
}

namespace {
constexpr uint32_t kResetUserStatsAnswer = 0xFFFFFFFFu;
}  // namespace

uint32_t OnlineSteam::GetBytesSent() const {
  uint32_t uBytes = 0;
  for (const ImplPtr<SocketSteam>& pSocket : m_Peers.GetSockets())
    if (pSocket) uBytes += pSocket->GetSendRate();
  return uBytes;
}

uint32_t OnlineSteam::GetBytesReceived() const {
  uint32_t uBytes = 0;
  for (const ImplPtr<SocketSteam>& pSocket : m_Peers.GetSockets())
    if (pSocket) uBytes += pSocket->GetReceiveRate();
  return uBytes;
}

// The order of the tests matters, because the first taker ends the search. The social and voice
// parts are asked first, and the peers last, after the pages handled here. True means that the
// page was taken; false lets the caller offer it elsewhere, even if something here has already
// read it.
bool OnlineSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_Switch == nullptr) return false;
  if (m_Social.HandlePage(pPage)) return true;
  if (m_Voice.HandlePage(pPage)) return true;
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
      // Dropping the oldest entry keeps the list at no more than kMaxAnswers. The lock ends with
      // this block, so it is not held while the leaderboard handles the page.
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
    return false;  // heard only: the system part relays it to the keyboard method
  } else if (Is(pPage, kPage_PortalLeaderboardsAccessReq) ||
             Is(pPage, kPage_LeaderboardsEnumReq) || Is(pPage, kPage_PortalWriteMultiLeaderboard) ||
             Is(pPage, kPage_PortalWriteLeaderboard) || Is(pPage, kPage_PortalReadLeaderboard) ||
             Is(pPage, kPage_PortalReadLeaderboardRst)) {
    return m_Leaderboard.HandlePage(pPage);
  } else if (GetPageCode(kPage_FinderUpdateReq) != 0 && pPage->IsForm(GetPageCode(kPage_FinderUpdateReq))) {
    // The advert's update: its form derives from the announcement's, and
    // it rewrites the lobby's data instead of announcing another lobby.
    HandleLobbyDataPage(pPage);
  } else if ((GetPageCode(kPage_FinderAnnounceReq) != 0 && pPage->IsForm(GetPageCode(kPage_FinderAnnounceReq))) ||
             (GetPageCode(kPage_FinderDiscoverReq) != 0 && pPage->IsForm(GetPageCode(kPage_FinderDiscoverReq))) ||
             (GetPageCode(kPage_FinderTrueMatchReq) != 0 && pPage->IsForm(GetPageCode(kPage_FinderTrueMatchReq)))) {
    FinderRequest(pPage);
  } else if (Is(pPage, kPage_MatchAttr)) {
    MatchAttr(pPage);
  } else if (Is(pPage, kPage_MatchStatus)) {
    MatchStatus(pPage);
  } else if (Is(pPage, kPage_FinderKillReq)) {
    // The search state is cleared before the acknowledgement is posted. A lobby creation still
    // under way is given up too, and OnLobbyCreated leaves that lobby when it arrives.
    StopSearch();
    m_Switch->PostMainResult("FinderKillAck", kResult_Success);
  } else if (Is(pPage, kPage_OnlineKillReq)) {
    OnlineKill();
  } else if (Is(pPage, kPage_ConfabOpenReq)) {
    ConfabOpen(pPage);
  } else if (Is(pPage, kPage_ConfabKillReq)) {
    // This test does the work as well: HandleLobbyDataPage applies the page to the lobby data and
    // returns true if it was one of its forms.
    ConfabKill();
  } else if (HandleLobbyDataPage(pPage)) {
    // Taken by the ledger.
  } else if (Is(pPage, kPage_FinderCanAdvertise)) {
    bool bAdvertise = true;
    pPage->Get("Advertise", bAdvertise);
    // Only the store lobby this device owns is advertised.
    if (m_InLobby && m_OwnerID == m_RivalID) sys::SetStoreLobbyJoinable(m_LobbyID, bAdvertise);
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
  } else if (Is(pPage, kPage_ResetUserStats)) {
    // Nothing is reset: the answer is a code no result is registered under
    // (it reads as an invalid result), which no caller takes for a success.
    AnswerGopher(pPage, kResetUserStatsAnswer);
  } else if (m_Peers.HandlePage(pPage, m_RivalID)) {
    // The confab target's link request, or a page of the confab.
  } else {
    return false;
  }
  return true;
}

// Passes changes of the match and its rivals to m_LobbyData, and returns false with nothing
// changed for other pages. HandlePage calls it twice: directly for the advert's update, which has
// to be recognised before the announcement it derives from, and later as a test for the remaining
// forms.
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
    // The outcome is kept as 1 for granted and -1 for refused, and the peers are told at once. A
    // reservation that is given up comes back as "ConfabReservationRst" with the same rival code.
    m_ReservationAnswer = m_LobbyData.Reserve(bInvited, uRivalCode) ? 1 : -1;
    m_Peers.AnswerReservation(m_ReservationAnswer == 1);
  } else if (Is(pPage, kPage_ConfabReservationRst)) {
    pPage->Get("RivalCode", uRivalCode);
    m_LobbyData.ReleaseReservation(uRivalCode);
  } else if (Is(pPage, kPage_TargetInsertRival)) {
    pPage->Get("Invited", bInvited);
    pPage->Get("RivalCode", uRivalCode);
    // A rival joined another device's lobby: the match has gathered.
    if (!m_LobbyData.InsertRival(bInvited, uRivalCode)) m_MatchDeadline = -1.0f;
  } else if (Is(pPage, kPage_TargetRemoveRival)) {
    pPage->Get("RivalCode", uRivalCode);
    m_LobbyData.RemoveRival(uRivalCode);
  } else {
    return false;
  }
  return true;
}

// One pass of the main loop. Store callbacks run first, so the owner check, the peers, the timers
// and the lobby clean-up below work with the state that those events leave behind.
void OnlineSteam::Update() {
  if (m_SteamStarted) {
    sys::RunStoreCallbacks();
    // The owner as the store sees it; a device that became the owner takes
    // the lobby data over.
    if (m_InLobby) {
      const uint64_t uOwner = sys::GetStoreLobbyOwner(m_LobbyID);
      // An owner of 0 is taken as unknown and ignored, so m_OwnerID keeps the last known owner.
      if (uOwner != 0 && uOwner != m_OwnerID) {
        std::fprintf(stderr, "Lobby owner changed: previous: 0x%.8X%.8X, new owner: 0x%.8X%.8X, %s\n",
                     static_cast<uint32_t>(m_OwnerID >> 32), static_cast<uint32_t>(m_OwnerID),
                     static_cast<uint32_t>(uOwner >> 32), static_cast<uint32_t>(uOwner),
                     uOwner == m_RivalID ? "(local)" : "(remote)");
        // The confab target prefers the new owner when it elects a master.
        if (ConfabTarg* pConfab = m_Peers.GetConfab()) pConfab->SetNewMaster(uOwner);
        m_OwnerID = uOwner;
        m_LobbyData.SetOwner(uOwner);
        if (uOwner == m_RivalID) m_LobbyData.TakeOver();
      }
    }
    // The peers' packets and the confab target's pump; a dead confab ends
    // the lobby session.
    if (!m_Peers.Update()) {
      ResetLobbyState();
      PostDialog("ConfabFailed");
    }
  }
  // A deadline of -1 is disarmed. When an armed one passes with at most one rival known, the
  // restart flag is raised for the next status answer to report; disarming it here makes that
  // happen once per deadline.
  if (m_MatchDeadline > 0.0f && m_Clock() > m_MatchDeadline && m_LobbyData.GetRivalCodes().size() <= 1) {
    m_RestartMatchMaking = true;
    m_MatchDeadline = -1.0f;
  }
  if (m_OlderLobbyCheck > 0.0f && m_Clock() > m_OlderLobbyCheck) CheckForOlderLobby();
  // The one place in the pass that leaves a lobby. ResetLobbyState and OnLobbyKicked merely clear
  // m_LobbyRequested and rely on this line to do the rest.
  if (m_InLobby && !m_LobbyRequested) LeaveHeldLobby();
  m_Social.Update();
  m_Voice.Update();
  m_Leaderboard.SetEnabled(!m_InLobby);
  m_Leaderboard.Update();
}

// Combines up to four leading bytes of the configuration digest with the build number. Lobbies are
// created with this value and searched by it, so devices whose configuration or build gives
// another value do not find each other's lobbies.
uint32_t OnlineSteam::GetLobbyVersion() const {
  const DataBuffer digest = m_Switch ? m_Switch->GetConfigDigest() : DataBuffer();
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < digest.GetCount() && i < 4; ++i) bytes.push_back(digest[i]);
  return OnlineSteamLobbyData::LobbyVersion(bytes.data(), static_cast<uint32_t>(bytes.size()), m_BuildNumber.load());
}

// Replaces m_RivalList with one page for each gamer in the request's "GamerList". ConfabOpen later
// copies the list into this device's confab data, so it has to be rebuilt by the finder request or
// the invite that leads to that open.
void OnlineSteam::RebuildRivalList(const DataPageImpl& page) {
  m_RivalList.clear();
  DataVector gamers;
  page.Get("GamerList", gamers);
  for (uint32_t i = 0; i < gamers.GetCount(); ++i) {
    ObjectImpl* pObject = gamers[i].GetImpl();
    QEB_ASSERT(pObject && pObject->IsKindOf(kClassId_DataPage) && "GamerList[i]->IsKindOf(kClassId_DataPage)");
    if (pObject == nullptr || !pObject->IsKindOf(kClassId_DataPage)) continue;
    const DataPageImpl* pGamer = static_cast<DataPageImpl*>(pObject);
    uint64_t uGamer = 0;
    uint64_t uClan = 0;
    XtsString gamerName;
    XtsString clanName;
    pGamer->Get("GamerCode", uGamer);
    pGamer->Get("ClanCode", uClan);
    pGamer->Get("GamerName", gamerName);
    pGamer->Get("ClanName", clanName);
    ImplPtr<DataPageImpl> rival = m_Switch->CreatePage("ConfabRivalElem");
    if (!rival) continue;
    rival->MustSetUint64("RivalCode", uGamer);
    rival->Set("RivalName", gamerName);
    // The gamer list names its gamers by their store names, never their
    // real names: the other devices take these as rivals with no real name.
    rival->Set("IsRealName", false);
    rival->Set("RivalRealName", XtsString(""));
    rival->MustSetUint64("RivalClanCode", uClan);
    rival->Set("RivalClanName", clanName);
    // The rival's gamer data, empty as a new gamer's is.
    if (ImplPtr<DataPageImpl> gamerData = m_Switch->CreatePage("TargetGamerData"))
      rival->SetPage("TargetGamerData", gamerData.Get());
    m_RivalList.push_back(rival);
  }
}

void OnlineSteam::FinderRequest(DataPageImpl* pPage) {
  // Done for all three request kinds, since each can end in a confab open that sends this list.
  RebuildRivalList(*pPage);
  // A creation still on its way was the replaced finder's.
  m_CreatePending = false;
  if (pPage->IsForm(GetPageCode(kPage_FinderAnnounceReq))) {
    m_FinderPage = pPage;
    CreateLobby();
  } else if (pPage->IsForm(GetPageCode(kPage_FinderDiscoverReq))) {
    m_FinderPage = pPage;
    m_QuickMatchJoin = false;
    StartSearch();
  } else {
    StartQuickMatch(pPage);
  }
  XtsString mode;
  if (m_FinderPage) m_FinderPage->Get("Mode", mode);
  // Peer links are used unless the mode is "ZarnNetChannel"; a missing mode counts as an empty
  // text and so uses them. The page is read after the branches because they are what sets
  // m_FinderPage.
  m_PeerLinks = std::string(mode.GetText() ? mode.GetText() : "") != "ZarnNetChannel";
  m_LobbyData.SetPeerLinks(m_PeerLinks);
}

// Chooses the lobby type from mode and slots, in this order: "Private" gives 0, no public slots
// gives 1, and otherwise the mode decides. "Public" with 3 public and 1 private slot gives type 2
// and a lobby for 4; "Ranked" with the same slots gives type 3. ConfabOpen later marks the confab
// as invited for types 0 and 1.
void OnlineSteam::CreateLobby() {
  int32_t iPublic = 0;
  int32_t iPrivate = 0;
  XtsString modeText;
  m_FinderPage->Get("PubSlots", iPublic);
  m_FinderPage->Get("PriSlots", iPrivate);
  m_FinderPage->Get("Mode", modeText);
  const std::string mode = modeText.GetText() ? modeText.GetText() : "";
  if (mode == "Private") {
    QEB_ASSERT(iPublic == 0 && "PubSlots == 0");
    m_LobbyType = 0;
  } else if (iPublic == 0) {
    m_LobbyType = 1;
  } else if (mode == "Public" || mode == "ClanPlayer" || mode == "ClanRanked") {
    m_LobbyType = 2;
  } else if (mode == "Ranked" || mode == "ZarnNetChannel") {
    m_LobbyType = 3;
  } else {
    QEB_ASSERT(false && "false");
    m_LobbyType = 2;
  }
  // Set before the store's answers are handled: OnLobbyCreated takes a lobby only while
  // m_CreatePending is set, and OnLobbyEnter accepts an entry only while m_LobbyRequested is.
  m_LobbyRequested = true;
  m_CreatePending = true;
  m_CreateCall = sys::CreateStoreLobby(m_LobbyType, iPublic + iPrivate);
  if (m_CreateCall == 0) {
    // No store to ask: answered as the store's refusal would be.
    sys::StoreEvent refused;
    refused.uValue = 0;
    OnLobbyCreated(refused);
  }
}

void OnlineSteam::OnLobbyCreated(const sys::StoreEvent& event) {
  // Both tests are needed: the flag shows whether a creation is still wanted, and the call number
  // tells its answer from that of an older creation which a newer one replaced.
  if (!m_CreatePending || event.uCall != m_CreateCall) {
    // A creation given up since (its finder was stopped, or a newer one
    // replaced it): its lobby is left at once, and its answer is nobody's.
    if (event.uValue == 1 && event.uLobby != 0) {
      sys::LeaveStoreLobby(event.uLobby);
      std::fprintf(stderr, "store lobby 0x%016llX was created for a finder stopped since: left\n",
                   static_cast<unsigned long long>(event.uLobby));
    }
    return;
  }
  m_CreatePending = false;
  // 1 is the success value here. A refusal answers the finder's open with a failure and a dialog,
  // then clears m_LobbyRequested with the other lobby state.
  if (event.uValue != 1) {
    PostResultWithDialog("FinderOpenAck", kResult_FailedToAnnounceMatch, "FailedToAnnounceMatch");
    ResetLobbyState();
    return;
  }
  m_Switch->PostMainResult("FinderOpenAck", kResult_Running);
  // The id is stored here because OnLobbyEnter compares against it: an entry into a lobby with
  // another id is treated as outdated and left again.
  m_LobbyID = event.uLobby;
  PostMatch("FinderInsertMatch", m_LobbyID, nullptr);
  m_OwnerID = sys::GetStoreLobbyOwner(m_LobbyID);
  m_LobbyData.SetLobby(m_LobbyID);
  m_LobbyData.SetOwner(m_OwnerID);
  if (m_FinderPage) m_LobbyData.WriteCreationValues(*m_FinderPage, GetLobbyVersion(), m_PageBuffer.Get());
}

void OnlineSteam::PostRemoveMatch(uint64_t uLobby) {
  ImplPtr<DataPageImpl> remove = m_Switch->CreatePage("FinderRemoveMatch");
  if (!remove) return;
  remove->MustSetUint64("ConfabCode", uLobby);
  m_Switch->PostMain(remove);
}

// Carries the dialog inside the answer page, so the requester gets both together. If no dialog
// page can be made, the answer still goes out without it, because a method may be waiting for it.
void OnlineSteam::PostResultWithDialog(const char* pszForm, Result result, const char* pszDialog) {
  ImplPtr<DataPageImpl> ack = m_Switch->CreatePage(pszForm);
  if (!ack) return;
  ack->MustSetUint32("Result", result);
  ImplPtr<DataPageImpl> dialog = m_Switch->CreateDialogPage(pszDialog);
  if (dialog) ack->SetPage("Dialog", dialog.Get());
  m_Switch->PostMain(ack);
}

// Announces a lobby to the finder under its id as the confab code. pApplet is null for the lobby
// this device created and for a listed lobby without a blob; the page then has no
// "AppletMatchData" set.
void OnlineSteam::PostMatch(const char* pszForm, uint64_t uLobby, DataPageImpl* pApplet) {
  ImplPtr<DataPageImpl> match = m_Switch->CreatePage(pszForm);
  if (!match) return;
  match->MustSetUint64("ConfabCode", uLobby);
  ImplPtr<DataPageImpl> target = m_Switch->CreatePage("TargetMatchData");
  if (target) match->SetPage("TargetMatchData", target.Get());
  if (pApplet) match->SetPage("AppletMatchData", pApplet);
  m_Switch->PostMain(match);
}

// Clears what an earlier search left behind and asks for the first list. m_FirstAnswerPending
// holds back the finder's open acknowledgement until a list has arrived, and OnLobbyMatchList
// ignores lists unless m_SearchActive is set. This also disarms the older-lobby check, so a caller
// that wants it must arm it afterwards.
void OnlineSteam::StartSearch() {
  m_StatusTimeValid = false;
  m_StatusTime = 0.0f;
  m_RestartMatchMaking = false;
  m_MatchingComplete = false;
  m_MatchingError = false;
  m_ShowCancelButton = true;
  m_OlderLobbyCheck = -1.0f;
  m_OlderLobbyListPending = false;
  RequestLobbyList();
  m_SeenLobbies.clear();
  m_FirstAnswerPending = true;
  m_SearchActive = true;
  m_LobbyRequested = false;
  m_InLobby = false;
}

// Adds the filters one by one and then sends the request they apply to. Slots, version and
// distance are fixed; the remaining fields of the finder page are compared with the operators that
// the configuration lists for that page's form.
void OnlineSteam::RequestLobbyList() {
  if (!m_FinderPage) return;
  int32_t iMin = 0;
  int32_t iMax = 0;
  m_FinderPage->Get("MinSlots", iMin);
  m_FinderPage->Get("MaxSlots", iMax);
  // 2 and -2 are the codes used below for ">=" and "<=". With MinSlots 2 and MaxSlots 4, lobbies
  // of 2 to 4 slots pass.
  sys::AddStoreLobbyNumericFilter("_NumSlots", iMin, 2);
  sys::AddStoreLobbyNumericFilter("_NumSlots", iMax, -2);
  // The version is written "%u": a number over 2^31 does not fit the
  // store's numeric filter, so it is matched as its text.
  sys::AddStoreLobbyStringFilter("_Version", std::to_string(GetLobbyVersion()));
  sys::AddStoreLobbyDistanceFilter(3);
  // The comparison of each attribute field, from the configuration.
  QebScript::Datum* pList = GetConfig() ? GetConfig()->GetChild("finder_operations", nullptr) : nullptr;
  QEB_ASSERT(pList != nullptr && "List != 0");
  QebScript::Datum* pHead = nullptr;
  for (uint32_t i = 0; pList != nullptr && i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pChild = pList->GetChild(i);
    // Configuration entries are matched by the key of their name, not by the text. The search runs
    // to the end, so the last of several matching entries counts.
    if (pChild != nullptr && FieldKey(pChild->GetNameText()) == m_FinderPage->GetCode()) pHead = pChild;
  }
  QEB_ASSERT(pHead != nullptr && "Head != 0");
  static constexpr const char* kFixed[] = {"PubSlots",    "PriSlots",      "AppletData",     "MinSlots",
                                           "MaxSlots",    "Mode",          "GamerList",      "FindFriends",
                                           "OnlyFirstLocal", "SessionName", "SessionStatus", "AllowForeverSearching"};
  const DataFormImpl* pForm = m_FinderPage->GetForm();
  for (uint32_t i = 0; pHead != nullptr && pForm != nullptr && i < pForm->GetCount(); ++i) {
    const DataDescImpl* pDesc = pForm->GetDesc(i);
    if (pDesc == nullptr) continue;
    const uint32_t uCode = pDesc->GetCode();
    // These fields are handled elsewhere or are no search attribute, so they need no operator in
    // the configuration. A new field on a finder form must be listed here or given an operator
    // there, else the assertion below reports it.
    if (std::any_of(std::begin(kFixed), std::end(kFixed), [uCode](const char* p) { return FieldKey(p) == uCode; }))
      continue;
    QebScript::Datum* pItem = nullptr;
    for (uint32_t j = 0; j < pHead->GetChildCount(); ++j) {
      QebScript::Datum* pChild = pHead->GetChild(j);
      if (pChild != nullptr && FieldKey(pChild->GetNameText()) == uCode) pItem = pChild;
    }
    QEB_ASSERT(pItem != nullptr && "Item != 0");
    if (pItem == nullptr) continue;
    const char* pszOperation = nullptr;
    QebScript::AsText(pItem, pszOperation);
    const std::string operation = pszOperation ? pszOperation : "";
    int32_t iComparison = 0;
    if (operation == "<") {
      iComparison = -1;
    } else if (operation == "<=") {
      iComparison = -2;
    } else if (operation == "==") {
      iComparison = 0;
    } else if (operation == "!=") {
      iComparison = 3;
    } else if (operation == ">=") {
      iComparison = 2;
    } else if (operation == ">") {
      iComparison = 1;
    } else {
      QEB_ASSERT(false && "false");
    }
    int32_t iValue = 0;
    if (pDesc->GetType() == kClassId_Uint32) {
      uint32_t uValue = 0;
      m_FinderPage->Get(uCode, uValue);
      // An unsigned field holding 0xFFFFFFFF becomes -1 here, so the same test for "any" serves
      // signed and unsigned fields.
      iValue = static_cast<int32_t>(uValue);
    } else {
      m_FinderPage->Get(uCode, iValue);
    }
    if (iValue == -1) continue;  // any
    char szKey[16];
    // The lobby attribute's name is the field code as eight hexadecimal digits: code 0x1A2B gives
    // "0x00001A2B", which is ten characters and fits the buffer with its terminator.
    std::snprintf(szKey, sizeof szKey, "0x%.8X", uCode);
    sys::AddStoreLobbyNumericFilter(szKey, iValue, iComparison);
  }
  sys::RequestStoreLobbyList();
}

// Reads a listed lobby's applet page and its open public slots. A lobby without a blob is accepted
// and leaves the applet untouched; one whose blob cannot be decoded, or that arrives before
// BridgeOpen has made the buffer, gives false. Without "_OpenPubSlots" the lobby counts as having
// one open slot.
bool OnlineSteam::ReadListedLobby(uint64_t uLobby, ImplPtr<DataPageImpl>& applet, int32_t& iOpen) const {
  const std::string blob = sys::GetStoreLobbyData(uLobby, "_Blob");
  if (!blob.empty() && (!m_PageBuffer || !DecodeLobbyBlob(*m_PageBuffer, blob, applet))) return false;
  iOpen = 1;
  const int32_t iCount = sys::GetStoreLobbyDataCount(uLobby);
  for (int32_t j = 0; j < iCount; ++j) {
    std::string key;
    std::string value;
    if (!sys::GetStoreLobbyDataByIndex(uLobby, j, key, value)) continue;
    // The store hands pairs over in 256-byte buffers: longer ones are cut.
    if (key.size() > 255) key.resize(255);
    if (value.size() > 255) value.resize(255);
    if (key == "_OpenPubSlots") iOpen = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
  }
  return true;
}

// While this device waits in a lobby that is not full, looks from time to time for an older one to
// move to. The timer is set again first, so the early returns below merely skip one round; a
// complete lobby disarms it for good.
void OnlineSteam::CheckForOlderLobby() {
  m_OlderLobbyCheck = m_Clock() + kOlderLobbySeconds;
  if (!m_InLobby || m_SearchActive || m_OlderLobbyListPending || !m_FinderPage) return;
  const LobbyMatchStatus status = ReadLobbyMatchStatus();
  if (status.bComplete) {
    m_OlderLobbyCheck = -1.0f;
    return;
  }
  // A search that goes on with fewer players than its lobby's slots (an
  // unranked quick match plays from two) has no lobby to fill.
  const long iSlots = std::strtol(sys::GetStoreLobbyData(m_LobbyID, "_NumSlots").c_str(), nullptr, 10);
  // A search for 2 players in a lobby of 4 slots wants 2, not 4, and stays where it is. A search
  // for 4 in the same lobby goes on to ask for the list.
  if (status.uWanted == 0 || static_cast<long>(status.uWanted) != iSlots) return;
  // The owner leaving would take the members' confab master: they go first.
  if (m_OwnerID == m_RivalID && status.members.size() > 1) return;
  // Both searches get their lists through the same callback; this flag tells OnLobbyMatchList that
  // the next one belongs to this check.
  m_OlderLobbyListPending = true;
  RequestLobbyList();
}

// Looks for an open lobby with a smaller id than the one held and raises the restart flag at the
// first. Only the holder of the newer lobby gives way: with lobbies 10 and 12, the device in 12
// restarts while the one in 10 ignores 12, so the two do not swap places. This method does not
// leave the lobby itself.
void OnlineSteam::OnOlderLobbyList() {
  if (!m_InLobby) return;
  for (int32_t i = 0;; ++i) {
    const uint64_t uLobby = sys::GetStoreLobbyByIndex(i);
    if (uLobby == 0) return;
    ImplPtr<DataPageImpl> applet;
    int32_t iOpen = 0;
    // The store numbers its lobbies in the order it makes them.
    if (uLobby >= m_LobbyID || !ReadListedLobby(uLobby, applet, iOpen) || iOpen < 1) continue;
    std::fprintf(stderr,
                 "store lobby 0x%016llX lacks players while the older lobby 0x%016llX is open: the match "
                 "making starts again\n",
                 static_cast<unsigned long long>(m_LobbyID), static_cast<unsigned long long>(uLobby));
    m_RestartMatchMaking = true;
    m_OlderLobbyCheck = -1.0f;
    return;
  }
}

// Compares the new list with m_SeenLobbies and posts the differences to the finder: a new open
// lobby is inserted, a known one updated, and a full or vanished one removed. What follows depends
// on the kind of search, as a quick match settles on a result while a plain search reports its
// first answer and goes on.
void OnlineSteam::OnLobbyMatchList() {
  if (m_OlderLobbyListPending) {
    m_OlderLobbyListPending = false;
    if (!m_SearchActive) {
      OnOlderLobbyList();
      return;
    }
  }
  if (!m_SearchActive) return;
  std::vector<uint64_t> present;
  for (int32_t i = 0;; ++i) {
    const uint64_t uLobby = sys::GetStoreLobbyByIndex(i);
    if (uLobby == 0) break;
    // Recorded before the lobby's data is read, so a known lobby whose data cannot be decoded this
    // time is not taken for one that vanished.
    present.push_back(uLobby);
    ImplPtr<DataPageImpl> applet;
    int32_t iOpen = 1;
    if (!ReadListedLobby(uLobby, applet, iOpen)) continue;
    auto seen = std::find(m_SeenLobbies.begin(), m_SeenLobbies.end(), uLobby);
    if (seen != m_SeenLobbies.end()) {
      if (iOpen < 1) {
        PostRemoveMatch(uLobby);
        m_SeenLobbies.erase(seen);
      } else {
        PostMatch("FinderUpdateMatch", uLobby, applet.Get());
      }
    } else if (iOpen >= 1) {
      m_SeenLobbies.push_back(uLobby);
      PostMatch("FinderInsertMatch", uLobby, applet.Get());
    }
  }
  // Runs backwards because a removed entry is replaced by the last one, which has been checked by
  // then. With A, B, C seen and A, C listed, C stays, B is replaced by C, and A is checked last; a
  // forward loop would skip the moved entry.
  for (size_t i = m_SeenLobbies.size(); i-- > 0;) {
    if (std::find(present.begin(), present.end(), m_SeenLobbies[i]) != present.end()) continue;
    PostRemoveMatch(m_SeenLobbies[i]);
    m_SeenLobbies[i] = m_SeenLobbies.back();
    m_SeenLobbies.pop_back();
  }
  if (m_QuickMatch) {
    // The quick match already wants a particular lobby, so further lists must not start a second
    // one.
    if (m_LobbyRequested) return;
    if (!m_SeenLobbies.empty()) {
      if (m_FirstAnswerPending) {
        m_FirstAnswerPending = false;
        m_MatchDeadline = -1.0f;
        m_Switch->PostMainResult("FinderOpenAck", kResult_Running);
        // The search ends at the first list with an open lobby. Joining is left to a later confab
        // open, which finds m_LobbyRequested still false and therefore asks the store to join.
        m_SearchActive = false;
        m_QuickMatch = false;
      }
    } else if (m_Clock() < m_QuickMatchSearchEnd) {
      RequestLobbyList();
    } else {
      m_SearchActive = false;
      // The search time ran out with nothing found, so this device makes a lobby itself. The
      // finder's open is then answered by OnLobbyCreated, and m_MatchDeadline stays armed, so that
      // a device still alone at that time is told to restart.
      CreateLobby();
      m_QuickMatch = false;
    }
    return;
  }
  if (m_FirstAnswerPending) {
    m_FirstAnswerPending = false;
    m_Switch->PostMainResult("FinderOpenAck", kResult_Running);
  }
  if (!m_SeenLobbies.empty()) RequestLobbyList();
}

void OnlineSteam::StartQuickMatch(DataPageImpl* pPage) {
  ResetLobbyState();
  m_FinderPage = pPage;
  m_QuickMatch = true;
  XRandom random;
  random.SeedFromClock();
  const float fUnit = XRandom::ToUnitFloat(random.Draw() & 0xFFFFFFu);
  // The search time starts at 5 s and grows with the random draw: a draw of 0.5 searches for 9 s
  // and sets the match deadline at 18 s. Two devices that start together but draw differently stop
  // searching at different times, so the later one can still find the lobby the earlier one made.
  const float fSearch = 5.0f + 8.0f * fUnit;
  m_QuickMatchJoin = true;
  const float fNow = m_Clock();
  m_QuickMatchSearchEnd = fNow + fSearch;
  m_MatchDeadline = fNow + 2.0f * fSearch;
  StartSearch();
  // Has to follow StartSearch, which disarms this timer. The first look for an older lobby thus
  // falls on the match deadline.
  m_OlderLobbyCheck = m_MatchDeadline;
}

// Drops the rivals, the cached lobby data, the confab pages and the peers. It does not leave the
// store's lobby: m_InLobby stays as it is, and with m_LobbyRequested cleared the next Update or
// ConfabOpen leaves it.
void OnlineSteam::ResetLobbyState() {
  m_LobbyRequested = false;
  m_OlderLobbyCheck = -1.0f;
  m_OlderLobbyListPending = false;
  m_LobbyData.ClearRivals();
  m_LobbyData.ClearCache();
  m_OwnConfabData = nullptr;
  m_LobbyConfabData = nullptr;
  m_Peers.Release();
}

// To be called only when the lobby is held and no longer requested, as both callers check.
// m_LobbyID keeps its old value, so m_InLobby has to be tested before the id is used as that of a
// held lobby.
void OnlineSteam::LeaveHeldLobby() {
  sys::LeaveStoreLobby(m_LobbyID);
  m_InLobby = false;
  m_OwnConfabData = nullptr;
  m_LobbyConfabData = nullptr;
  m_Peers.Release();
}

void OnlineSteam::StopSearch() {
  m_FirstAnswerPending = false;
  m_SearchActive = false;
  // The request for a lobby is withdrawn only when it belongs to the finder. In other cases
  // m_LobbyRequested may stand for a confab that is joining or running, which must outlive the
  // finder's closing.
  if (m_QuickMatch || m_CreatePending) {
    m_QuickMatch = false;
    m_LobbyRequested = false;
  }
  m_CreatePending = false;
  m_MatchDeadline = -1.0f;
  m_OlderLobbyCheck = -1.0f;
  m_OlderLobbyListPending = false;
  m_SeenLobbies.clear();
}

void OnlineSteam::OnlineKill() {
  // The order matters: AbortUnansweredOpen looks at the current confab, which ResetLobbyState then
  // releases.
  StopSearch();
  AbortUnansweredOpen();
  ResetLobbyState();
  m_InLobby = false;
}

void OnlineSteam::OnLobbyEnter(const sys::StoreEvent& event) {
  // The store's answer to a join given up since (its confab was killed, or
  // a join of another lobby replaced it) answers nobody: a lobby it entered
  // is left at once, so that it neither makes a confab nor takes the place
  // of the lobby the newer join waits for.
  if (!m_LobbyRequested || event.uLobby != m_LobbyID) {
    // A repeated entry event for the lobby this device is already in must not make it leave;
    // entries into other lobbies are left.
    const bool bHeld = m_InLobby && event.uLobby == m_LobbyID;
    if (event.uValue == sys::kStoreEnter_Success && !bHeld) sys::LeaveStoreLobby(event.uLobby);
    return;
  }
  if (m_InLobby) return;
  if (event.uValue == sys::kStoreEnter_Success) {
    m_InLobby = true;
    m_LobbyID = event.uLobby;
    m_OwnerID = sys::GetStoreLobbyOwner(m_LobbyID);
    m_LobbyData.SetLobby(m_LobbyID);
    m_LobbyData.SetOwner(m_OwnerID);
    m_LobbyConfabData = m_Switch->CreatePage("ConfabData");
    ImplPtr<DataPageImpl> target = m_Switch->CreatePage("TargetConfabData");
    if (m_LobbyConfabData) {
      m_LobbyConfabData->MustSetUint64("ConfabCode", m_LobbyID);
      m_LobbyConfabData->Set("Invited", false);
      if (target) {
        // The address for the lobby side is the owner's id, while ConfabOpen puts this device's
        // own id into m_OwnConfabData. MakeConfab needs both pages.
        target->MustSetUint64("ConfabAddr", m_OwnerID);
        m_LobbyConfabData->SetPage("TargetConfabData", target.Get());
      }
    }
    // A device that joins has its own page ready from ConfabOpen, so its confab starts here. The
    // device that created the lobby can enter it before its confab open arrives; the confab is
    // then started by ConfabOpen.
    if (m_OwnConfabData) MakeConfab();
    std::fprintf(stderr, "store lobby 0x%016llX entered; owner 0x%016llX, %d members\n",
                 static_cast<unsigned long long>(m_LobbyID), static_cast<unsigned long long>(m_OwnerID),
                 sys::GetStoreLobbyMemberCount(m_LobbyID));
    return;
  }
  // A quick match can pick a lobby that closes before the join. The restart flag is raised instead
  // of showing an error, and the confab's open stays unanswered until AbortUnansweredOpen answers
  // it.
  if (event.uValue == sys::kStoreEnter_DoesntExist && m_QuickMatchJoin) {
    m_RestartMatchMaking = true;
    return;
  }
  PostResultWithDialog("ConfabOpenAck", kResult_MatchNotFound, "MatchNotFound");
  m_OpenUnanswered = false;
  ResetLobbyState();
}

void OnlineSteam::OnLobbyChatUpdate(const sys::StoreEvent& event) {
  if (!m_InLobby || event.uLobby != m_LobbyID) return;
  // A change among the lobby's members disarms the deadline, so this search is no longer restarted
  // for being alone.
  m_MatchDeadline = -1.0f;
  // A member that left, lost its connection, was kicked or banned: its
  // socket ends.
  constexpr uint32_t kGone = 2u | 4u | 8u | 16u;
  // The value is a set of bits, so one test covers every way of leaving: 2 or 8 ends the member's
  // socket, while 1 has none of these bits and leaves the sockets alone.
  if ((event.uValue & kGone) != 0) m_Peers.EndSocketOf(event.uUser, kResult_SocketShutdown);
}

void OnlineSteam::OnLobbyKicked() {
  // The confab hears that this device was dropped; the next pass leaves the lobby.
  if (ConfabTarg* pConfab = m_Peers.GetConfab()) pConfab->KillRival(m_RivalID, kResult_ConfabKicked);
  m_LobbyRequested = false;
}

// Opens this device's side of a confab. If no lobby is requested yet, the store is asked to join
// the one named by "ConfabCode"; otherwise this device is creating or holding a lobby, and the
// confab starts in it.
void OnlineSteam::ConfabOpen(DataPageImpl* pPage) {
  // A confab killed since the last update still holds its lobby: it is
  // left first, else the store's answer to the new join (an entry while
  // in a lobby) would be ignored and the new confab never open.
  if (m_InLobby && !m_LobbyRequested) LeaveHeldLobby();
  uint64_t uConfab = 0;
  bool bUsingInvite = false;
  pPage->Get("ConfabCode", uConfab);
  pPage->Get("UsingInvite", bUsingInvite);
  m_OpenUnanswered = true;
  m_OwnConfabData = m_Switch->CreatePage("ConfabData");
  if (bUsingInvite) {
    m_PeerLinks = true;
    // An invite can arrive without a finder request before it, so the rivals come from this page.
    // Otherwise the list built by FinderRequest is used.
    RebuildRivalList(*pPage);
  }
  if (m_OwnConfabData) {
    // The device code is the bitwise complement of the user id: an id of 1 gives
    // 0xFFFFFFFFFFFFFFFE. The two codes therefore always differ.
    m_OwnConfabData->MustSetUint64("DeviceCode", ~m_RivalID);
    m_OwnConfabData->MustSetUint64("ConfabCode", uConfab);
    m_OwnConfabData->Set("Invited", bUsingInvite);
    ImplPtr<DataPageImpl> target = m_Switch->CreatePage("TargetConfabData");
    if (target) {
      target->MustSetUint64("ConfabAddr", m_RivalID);
      m_OwnConfabData->SetPage("TargetConfabData", target.Get());
    }
    DataVector rivals;
    rivals.SetCount(static_cast<uint32_t>(m_RivalList.size()));
    for (uint32_t i = 0; i < m_RivalList.size(); ++i) rivals.GetMutable(i) = Object(m_RivalList[i].Get());
    m_OwnConfabData->Set("ConfabRivalList", rivals);
  }
  if (!m_LobbyRequested) {
    m_LobbyID = uConfab;
    m_SearchActive = false;
    // Id and flag are set before the join because OnLobbyEnter checks both. That also holds for
    // the failure made up below when the store takes no call, which would otherwise be dropped as
    // outdated and leave the open without an answer.
    m_LobbyRequested = true;
    if (sys::JoinStoreLobby(m_LobbyID) == 0) {
      sys::StoreEvent failed;
      failed.uLobby = m_LobbyID;
      failed.uValue = sys::kStoreEnter_Error;
      OnLobbyEnter(failed);
    }
  } else if (m_LobbyConfabData) {
    // The device that made the lobby and is in it: its confab starts now.
    if (m_OwnConfabData && (m_LobbyType == 0 || m_LobbyType == 1)) {
      m_OwnConfabData->Set("Invited", true);
      m_LobbyConfabData->Set("Invited", true);
    }
    MakeConfab();
  }
}

// Called by OnLobbyEnter or ConfabOpen, whichever comes second. If no confab results,
// m_OpenUnanswered stays set and a later kill still answers the open.
void OnlineSteam::MakeConfab() {
  m_Peers.MakeConfab(m_OwnConfabData.Get(), m_LobbyConfabData.Get(), m_PeerLinks);
  // The confab target answers the open from now on.
  if (m_Peers.GetConfab()) m_OpenUnanswered = false;
}

void OnlineSteam::AbortUnansweredOpen() {
  // A confab whose target does not run yet, and one whose store join is
  // still on its way or came to nothing (a quick match's vanished lobby).
  // Else the closed confab would await the answer for its whole ticker, and
  // take the answer to the next confab's open in its place.
  const ConfabTarg* pConfab = m_Peers.GetConfab();
  if (m_OpenUnanswered || (pConfab && !pConfab->IsRunning()))
    m_Switch->PostMainResult("ConfabOpenAck", kResult_Aborted);
  m_OpenUnanswered = false;
}

void OnlineSteam::ConfabKill() {
  // Comes before the reset, which releases the confab this call examines. The aborted open is thus
  // also answered ahead of the kill acknowledgement.
  AbortUnansweredOpen();
  ResetLobbyState();
  m_Switch->PostMainResult("ConfabKillAck", kResult_Success);
}

// Stores the search's twelve attribute flags by position: 0 to 3 are the player counts, 4 to 11
// the schemes, and other methods use these indices. The version goes up with each page, so a
// reader of the match status can tell that the attributes were set again.
void OnlineSteam::MatchAttr(DataPageImpl* pPage) {
  static constexpr const char* kNames[kAttributeFlags] = {
      "NumPlayers2",      "NumPlayers4",    "NumPlayers6",       "NumPlayersAny",
      "SchemeBeginner",   "SchemeClassic",  "SchemeDestruction", "SchemeFullZarnage",
      "SchemeIntermediate", "SchemePro",    "SchemeCustom",      "SchemeAny"};
  for (int i = 0; i < kAttributeFlags; ++i) pPage->Get(kNames[i], m_AttributeFlags[i]);
  ++m_StatusVersion;
}

// Works out how many players are wanted and who is in the lobby. Outside a lobby it gives the
// default status, which callers have to tell apart through m_InLobby.
OnlineSteam::LobbyMatchStatus OnlineSteam::ReadLobbyMatchStatus() const {
  LobbyMatchStatus status;
  if (!m_InLobby || m_LobbyID == 0) return status;
  // The player count the search asked for ("MatchAttr"); a search for any
  // count wants the lobby's slots.
  static constexpr uint32_t kCounts[] = {2, 4, 6};
  // The first flag set decides: with both the 2 and the 4 player flags on, 2 are wanted.
  for (uint32_t i = 0; i < 3 && status.uWanted == 0; ++i)
    if (m_AttributeFlags[i]) status.uWanted = kCounts[i];
  if (status.uWanted == 0) {
    const std::string slots = sys::GetStoreLobbyData(m_LobbyID, "_NumSlots");
    // The text is limited to 0 to kStatusSlots, so a missing or unreadable value gives 0. With 0
    // wanted, the status below cannot become complete.
    status.uWanted = static_cast<uint32_t>(std::clamp(std::strtol(slots.c_str(), nullptr, 10), 0L, long{kStatusSlots}));
  }
  const int32_t iMembers = std::min(sys::GetStoreLobbyMemberCount(m_LobbyID), static_cast<int32_t>(kStatusSlots));
  for (int32_t i = 0; i < iMembers; ++i) {
    const uint64_t uMember = sys::GetStoreLobbyMemberByIndex(m_LobbyID, i);
    if (uMember != 0) status.members.push_back(uMember);
  }
  status.bComplete = status.uWanted > 0 && status.members.size() >= status.uWanted;
  return status;
}

// Answers a status request with one page that holds the search flags, the attributes and a fixed
// list of kStatusSlots players. If that page cannot be made, the request is still answered, with a
// failure, so that it does not stay open.
void OnlineSteam::MatchStatus(DataPageImpl* pPage) {
  ImplPtr<DataPageImpl> ack = m_Switch->CreatePage("MatchStatusAck");
  if (!ack) {
    AnswerGopher(pPage, kResult_Failure);
    return;
  }
  ack->MustSetFloat32("Time", m_StatusTimeValid ? m_StatusTime - m_Clock() : -1.0f);
  static constexpr const char* kReported[] = {"NumPlayers2",       "NumPlayers4",        "NumPlayers6",
                                              "SchemeBeginner",    "SchemeClassic",      "SchemeDestruction",
                                              "SchemeFullZarnage", "SchemeIntermediate", "SchemePro",
                                              "SchemeCustom"};
  // Maps the reported names to positions in m_AttributeFlags. 3 and 11 are left out because
  // "NumPlayersAny" and "SchemeAny" are not reported; both arrays must stay in step.
  static constexpr int kFlagOf[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 10; ++i) ack->Set(kReported[i], m_AttributeFlags[kFlagOf[i]]);
  // The store has no matchmaking service of its own: its lobby stands in
  // for one. While this device is in the lobby, the slots the search wants
  // are in use, its members (in joining order) are the players found, and
  // the matching is complete once the lobby holds every wanted player.
  // Outside a lobby every slot is in use and nobody found.
  const LobbyMatchStatus lobby = ReadLobbyMatchStatus();
  m_MatchingComplete = lobby.bComplete;
  ack->Set("RestartMatchMaking", m_RestartMatchMaking);
  ack->Set("Version", m_StatusVersion);
  ack->Set("ShowCancelButton", m_ShowCancelButton);
  ack->Set("MatchingComplete", m_MatchingComplete);
  ack->Set("MatchingError", m_MatchingError);
  DataVector players;
  players.SetCount(kStatusSlots);
  for (uint32_t i = 0; i < kStatusSlots; ++i) {
    ImplPtr<DataPageImpl> player = m_Switch->CreatePage("MatchStatusAckPlayer");
    if (!player) continue;
    const bool bFound = i < lobby.members.size();
    const uint64_t uMember = bFound ? lobby.members[i] : 0;
    std::string name;
    if (bFound) name = uMember == m_RivalID ? sys::GetStorePersonaName() : sys::GetStoreFriendPersonaName(uMember);
    // In a lobby that wants 2 players and holds 1, slot 0 is in use with a player found, slot 1 is
    // in use without one, and the later slots are not in use.
    player->Set("SlotInUse", m_InLobby ? i < lobby.uWanted : true);
    player->Set("PlayerFound", bFound);
    player->Set("PlayerName", XtsString(name.c_str()));
    player->MustSetUint64("ConfabCode", uMember);
    players.GetMutable(i) = Object(player.Get());
  }
  ack->Set("MatchStatusAckPlayerList", players);
  DataVector answers;
  // Gopher answers carry a list, so the single status page is wrapped in a list of one.
  answers.SetCount(1);
  answers.GetMutable(0) = Object(ack.Get());
  AnswerGopher(pPage, kResult_Success, &answers);
}

}  // namespace QebPlatform
