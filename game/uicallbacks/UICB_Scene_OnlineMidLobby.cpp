/*
 * Keeps the between-matches lobby in step with the session through five message handlers that
 * share one global record. Enter fills the record with the screen's elements, update polls the
 * network set-up and writes what it finds there, and render takes the rules from it to generate
 * the landscape. The steps themselves sit in the shared lobby support code, which gets the record
 * or parts of it, with ShowPreview and Reset passed along as callbacks. The record outlives a
 * visit, so the order of reset, lookup and sync matters.
 */
#include "game/uicallbacks/UICB_Scene_OnlineMidLobby.h"

#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundResourceMan.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"

UICB_OnlineMidLobbyData gUICB_OnlineMidLobby_DATA;

namespace {

namespace lobby = UICB_OnlineLobbySupport;
namespace online = UICB_Scene_OnlineLobby;

void MidLobbyReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

}  // namespace

namespace UICB_Scene_OnlineMidLobby {

// The force flag is set after the shared reset, so it holds whatever that reset does to the
// record, and the first sync of a visit runs even if no option changed.
void Reset() {
  lobby::ResetRecord(gUICB_OnlineMidLobby_DATA);
  gUICB_OnlineMidLobby_DATA.m_bForceOptionSync = true;
}

void ShowPreview() {
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  UICB_SceneSupport::SetActive(data.m_pUGCPreviewTexture, true);
  const UGCDownloadHandler* pItem = lobby::FindItem(data.m_uPreviewId);
  if (!pItem) return;
  // The two lookups agree only for an item that has finished downloading. A mismatch is reported,
  // and the picture is still built if a second lookup finds an available item by then.
  if (pItem != lobby::FindAvailableItem(data.m_uPreviewId)) {
    MidLobbyReport("false && \"Tried to set UGC preview texture when it hasn't finished downloading!\"");
    if (!lobby::FindAvailableItem(data.m_uPreviewId)) return;
  }
  // The old texture goes in and the returned one takes its place in the record, which keeps the
  // one pointer through which Reset can release it.
  data.m_pUGCPreviewAsset =
      lobby::ReplacePreviewAsset(data.m_pUGCPreviewAsset, data.m_uPreviewId, data.m_pUGCPreviewTexture,
                                 "gUICB_OnlineMidLobby_DATA.m_pUGCPreviewAsset != NULL");
}

void SyncLobbyOptions() {
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  // The selected option list is state of NetSetup that other screens change (the pad discovery
  // screen selects list 1), so list 0 is selected again before the options are read.
  pNet->SetCurrentOptionList(0);
  const bool bChanged = pNet->HaveLobbyOptionsChanged(false);
  const bool bForced = data.m_bForceOptionSync;
  // Cleared before the early return, so that one forced sync is used up by one pass.
  data.m_bForceOptionSync = false;
  if (!bChanged && !bForced) return;
  const uint64_t uLevel = pNet->GetSelectedOptionValue(lobby::kOption_UserLevel);
  // Since a user level is never acknowledged here, the change can be seen again on later updates.
  // The comparison with m_uPreviewId keeps the same level, say 7 against 7, from being taken each
  // time.
  if (uLevel != 0) {
    // A user level: its preview; the options stay unacknowledged.
    if (uLevel != data.m_uPreviewId) lobby::TakeUserLevel(data, uLevel, &ShowPreview);
    return;
  }
  lobby::TakeRules(data, lobby::RulesFromOptions(*pNet));
  // Acknowledged only once the rules are in the record; acknowledging earlier could lose a change.
  pNet->HaveLobbyOptionsChanged(true);
}

int OnEnter(cVI2_2DP* pCaller) {
  // Must come first: a later reset would wipe the caller and the elements stored below.
  Reset();
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  lobby::ScreenElements elements = lobby::FindFirstElements(data.m_pScene, "gUICB_OnlineMidLobby_DATA");
  data.m_pFadePoly = elements.pFadePoly;
  data.m_pRLGSkyBoxHost = elements.pHostBacker;
  data.m_pRLGSkyBoxGuest = elements.pGuestBacker;
  data.m_pMaster = UICB_SceneSupport::FindElement(
      data.m_pScene, online::kMaster,
      "gUICB_OnlineMidLobby_DATA.m_pMaster != NULL && \"Failed to find MNU_Master in Online Lobby Screen\"");
  lobby::UpdateLobbyPresence();
  if (NetSetup* pNet = NetSetup::GetInstance()) pNet->SetNetGameType(online::kPrivateLobbyGameType);
  data.m_bEntered = true;
  lobby::FindPreviewElements(data.m_pScene, "gUICB_OnlineMidLobby_DATA", elements);
  data.m_pUGCLoadingPreviewer = elements.pLoadingPreviewer;
  data.m_pUGCPreviewTexture = elements.pPreviewTexture;
  // Both elements start hidden; ShowPreview turns the picture on.
  UICB_SceneSupport::SetActive(data.m_pUGCPreviewTexture, false);
  UICB_SceneSupport::SetActive(data.m_pUGCLoadingPreviewer, false);
  return 1;
}

int OnUpdate(cVI2_2DP* pCaller) {
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  lobby::CheckKicked(data.m_pMaster);
  // Covers an update that arrives without an enter. OnEnter also forces the option sync, so the
  // sync below fills the screen in this same pass.
  if (!data.m_bEntered) OnEnter(pCaller);
  lobby::WatchMatchStart(data.m_bStartHandled, data.m_pFadePoly);
  SyncLobbyOptions();
  lobby::ShowThemeBackdrop(data.m_pRLGSkyBoxHost, data.m_pRLGSkyBoxGuest);
  // Between matches a failed preview leaves the session alone: the preview
  // stays hidden.
  lobby::WatchPreviewDownload(data.m_bDownloading, data.m_pDownloadHandler, data.m_pUGCLoadingPreviewer, &ShowPreview);
  lobby::WithdrawReadyUnderDialog(data.m_pScene);
  // Also while a dialog scene lies over this one.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnRender(cVI2_2DP* /*pCaller*/) {
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  // The option sync only records the rules; the generator is run from the render pass.
  lobby::GenerateIfDue(data.m_bRulesChanged, data.m_AppliedRules);
  UICB_SceneSupport::HandOverPendingWorld();
  return 1;
}

int OnResume(cVI2_2DP* /*pCaller*/) {
  lobby::UpdateLobbyPresence();
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  lobby::OnLeaveScreen(&Reset);
  return 1;
}

}  // namespace UICB_Scene_OnlineMidLobby

namespace UICBInterface_ALL_SCENE {
int UICallback_OnlineMidLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_OnlineMidLobby::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_OnlineMidLobby::OnUpdate,
                                                         .pfnExit = &UICB_Scene_OnlineMidLobby::OnExit,
                                                         .pfnResume = &UICB_Scene_OnlineMidLobby::OnResume,
                                                         .pfnRender = &UICB_Scene_OnlineMidLobby::OnRender};
  const int iResult = UICB_SceneSupport::Route(kHandlers, pCaller, message);
  // Set after the routing, so OnEnter has finished by then; the handler's result is returned
  // unchanged.
  if (message == VI2CB_MSG_ENTER) gRFlowSystem.m_bInterruptible = true;
  return iResult;
}
}  // namespace UICBInterface_ALL_SCENE
