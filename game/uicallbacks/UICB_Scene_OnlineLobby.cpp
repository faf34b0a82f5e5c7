/*
 * Runs the online lobby screen by connecting its 2-D elements to the session's options. Entering
 * resets the shared record and fills it with the screen's elements. Updates follow kicks, match
 * start, option changes, the theme backdrop, preview downloads and open dialogs, in that order.
 * When the rules change, the update only raises a flag in the record; the render handler passes it
 * on to the landscape generation. Much of the work is in the lobby support functions, which
 * receive fields of the record.
 */
#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"

#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowProcessor.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundResourceMan.h"
#include "game/input/UserMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_OnlineLobbyData gUICB_OnlineLobby_DATA;

namespace {

namespace lobby = UICB_OnlineLobbySupport;


// A negative value asks the flow system whether the lobby is the current scene; 0 forces no and a
// positive value forces yes.
int32_t g_iOnlineLobbyCurrentOverride = -1;

bool IsOnlineLobbyCurrent() {
  if (g_iOnlineLobbyCurrentOverride >= 0) return g_iOnlineLobbyCurrentOverride != 0;
  const cVI2_RFlowScene* pFlow = gUICB_OnlineLobby_DATA.m_pFlowScene;
  return pFlow && gRFlowSystem.GetProcessor().IsCurrentScene(pFlow);
}

// The failed preview: the session is left, the lobby goes back to the
// first scheme and the master menu tells of it.
void OnPreviewFailed(UICB_OnlineLobbyData& data, NetSetup& net) {
  net.StartLeaveSession(lobby::kLeaveReason_PreviewFailed);
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, false);
  // Option list 0 is made current before the option is set, as in SyncLobbyOptions.
  net.SetCurrentOptionList(0);
  net.SelectOption(NetSetup::kOption_SchemeModified, 0);
  SchemeMan::SelectScheme(0);
  // Must follow the selection, since it acts on whichever scheme is current at that moment.
  SchemeMan::GetCurrentScheme().ClearModified();
  if (data.m_pMaster && data.m_pMaster->GetEventSystem())
    UICB_SceneSupport::StartEvent(data.m_pMaster, UICB_SceneSupport::kEvent_User3);
}

}  // namespace

namespace UICB_Scene_OnlineLobby {

void Reset() { lobby::ResetRecord(gUICB_OnlineLobby_DATA); }

void SetCurrentOverride(int32_t iCurrent) { g_iOnlineLobbyCurrentOverride = iCurrent; }

bool IsDialogOpen() {
  for (const cVI2_2DMenu* pMenu : gUICB_OnlineLobby_DATA.m_DialogMenus)
    if (lobby::IsMenuOpen(pMenu)) return true;
  return false;
}

void ShowPreview() {
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  // The texture is shown even if the item is not found below; in that case the earlier asset stays
  // in place.
  UICB_SceneSupport::SetActive(data.m_pUGCPreviewTexture, true);
  if (!lobby::FindItem(data.m_uPreviewId)) return;
  // The old asset is handed in and the returned one stored, so the record must not keep using the
  // old pointer.
  data.m_pUGCPreviewAsset = lobby::ReplacePreviewAsset(data.m_pUGCPreviewAsset, data.m_uPreviewId,
                                                       data.m_pUGCPreviewTexture,
                                                       "gUICB_OnlineLobby_DATA.m_pUGCPreviewAsset != NULL");
}

void SyncLobbyOptions() {
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  pNet->SetCurrentOptionList(0);
  if (pNet->HaveLobbyOptionsChanged(false)) {
    const uint64_t uLevel = pNet->GetSelectedOptionValue(lobby::kOption_UserLevel);
    // A level that is already the previewed one matches neither branch: with preview 7 and option
    // 7 nothing is taken again. Only the value 0, meaning no user level, makes the rules come from
    // the options.
    if (uLevel != 0 && uLevel != data.m_uPreviewId)
      lobby::TakeUserLevel(data, uLevel, &ShowPreview);
    else if (uLevel == 0)
      lobby::TakeRules(data, lobby::RulesFromOptions(*pNet));
  }
  // Called with true only after the options have been read, and in every update, whether or not
  // there was a change.
  pNet->HaveLobbyOptionsChanged(true);
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  // Compares the generator's rules with those last applied. The flag test makes this happen once
  // per change; without it the local ready state would be cleared again in each update until the
  // flag is lowered.
  if (pGenerator && !pGenerator->CheckGeneratorState() && !data.m_bRulesChanged &&
      !lobby::SameLandscape(pGenerator->GetRules(), data.m_AppliedRules)) {
    data.m_bRulesChanged = true;
    lobby::ClearLocalReady(data.m_pReadyBtn);
  }
}

int OnEnter(cVI2_2DP* pCaller) {
  // Has to come before the lookups, because their results go into the same record.
  Reset();
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  lobby::ScreenElements elements = lobby::FindFirstElements(data.m_pScene, "gUICB_OnlineLobby_DATA");
  data.m_pFadePoly = elements.pFadePoly;
  data.m_pRLGSkyBoxHost = elements.pHostBacker;
  data.m_pRLGSkyBoxGuest = elements.pGuestBacker;
  data.m_pListener = lobby::FindMenu(
      data.m_pScene, kListener,
      "gUICB_OnlineLobby_DATA.m_pListener != NULL && \"Failed to find MNU_Listener in Online Lobby Screen\"");
  data.m_pMaster = UICB_SceneSupport::FindElement(
      data.m_pScene, kMaster, "gUICB_OnlineLobby_DATA.m_pMaster != NULL && \"Failed to find MNU_Master in Online Lobby Screen\"");
  data.m_pReadyBtn = UICB_SceneSupport::FindElement(data.m_pScene, kReadyButton, "gUICB_OnlineLobby_DATA.m_pReadyBtn");
  // The dialogs start closed: the scene's entry has shown every item, and
  // an open dialog would still the listener (its option input and its
  // kicked animation) from the first update on.
  for (const char* pszDialog : kDialogNames)
    if (cVI2_2DMenu* pMenu = lobby::FindMenu(data.m_pScene, pszDialog,
                                             "pDialogMenu != NULL && \"Failed to find dialog menu in PQX_LocalLobby.bkm!\"")) {
      pMenu->SetActive(false);
      data.m_DialogMenus.push_back(pMenu);
    }
  lobby::UpdateLobbyPresence();
  if (NetSetup* pNet = NetSetup::GetInstance()) pNet->SetNetGameType(kPrivateLobbyGameType);
  // Tells OnUpdate that the entry has been done; otherwise it would run OnEnter itself.
  data.m_bEntered = true;
  // Fills further fields of the elements struct used above, so the preview pointers can be read
  // only after this call.
  lobby::FindPreviewElements(data.m_pScene, "gUICB_OnlineLobby_DATA", elements);
  data.m_pUGCLoadingPreviewer = elements.pLoadingPreviewer;
  data.m_pUGCPreviewTexture = elements.pPreviewTexture;
  UICB_SceneSupport::SetActive(data.m_pUGCLoadingPreviewer, false);
  UICB_SceneSupport::SetActive(data.m_pUGCPreviewTexture, false);
  const NetSetup* pNet = NetSetup::GetInstance();
  QebPrintf("UICB_Scene_OnlineLobby: entered with %u players in the session\n",
            pNet ? pNet->GetNumOccupiedSlots() : 0u);
  return 1;
}

int OnUpdate(cVI2_2DP* pCaller) {
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  lobby::CheckKicked(data.m_pListener);
  // Covers an update that arrives before the enter message, so the steps below find a filled
  // record.
  if (!data.m_bEntered) OnEnter(pCaller);
  lobby::WatchMatchStart(data.m_bStartHandled, data.m_pFadePoly);
  SyncLobbyOptions();
  lobby::ShowThemeBackdrop(data.m_pRLGSkyBoxHost, data.m_pRLGSkyBoxGuest);
  NetSetup* pNet = NetSetup::GetInstance();
  // Without a network setup the download is not watched at all, as the failure path needs the
  // setup to leave the session.
  if (pNet && lobby::WatchPreviewDownload(data.m_bDownloading, data.m_pDownloadHandler, data.m_pUGCLoadingPreviewer,
                                          &ShowPreview))
    OnPreviewFailed(data, *pNet);
  lobby::WithdrawReadyUnderDialog(data.m_pScene);
  // Evaluated anew in each update, so the listener comes back by itself once the last dialog
  // closes.
  if (data.m_pListener) data.m_pListener->SetActive(!IsDialogOpen());
  // The code is left alone while another scene is current, so that scene can still read it.
  if (IsOnlineLobbyCurrent()) UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnRender(cVI2_2DP* /*pCaller*/) {
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  // Takes up the flag raised by the update, so generation starts from the render handler and not
  // from SyncLobbyOptions.
  lobby::GenerateIfDue(data.m_bRulesChanged, data.m_AppliedRules);
  UICB_SceneSupport::HandOverPendingWorld();
  return 1;
}

int OnResume(cVI2_2DP* /*pCaller*/) {
  // Hides the fade again on return to the lobby, so it does not cover the screen.
  UICB_SceneSupport::SetActive(gUICB_OnlineLobby_DATA.m_pFadePoly, false);
  lobby::UpdateLobbyPresence();
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  lobby::OnLeaveScreen(&Reset);
  return 1;
}

}  // namespace UICB_Scene_OnlineLobby

namespace UICBInterface_ALL_SCENE {
int UICallback_OnlineLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_OnlineLobby::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_OnlineLobby::OnUpdate,
                                                         .pfnExit = &UICB_Scene_OnlineLobby::OnExit,
                                                         .pfnResume = &UICB_Scene_OnlineLobby::OnResume,
                                                         .pfnRender = &UICB_Scene_OnlineLobby::OnRender};
  const int iResult = UICB_SceneSupport::Route(kHandlers, pCaller, message);
  // Set after routing, so OnEnter has already run when the flow becomes interruptible.
  if (message == VI2CB_MSG_ENTER) gRFlowSystem.m_bInterruptible = true;
  return iResult;
}
}  // namespace UICBInterface_ALL_SCENE
