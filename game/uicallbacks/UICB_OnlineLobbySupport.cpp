/*
 * Turns the lobby's network options, download states and ready marks into what the screen's items
 * show, and reports missing pieces through one assertion helper. No function here keeps state of
 * its own: flags such as bStartHandled, bRulesChanged and bDownloading live in the caller's record
 * and are passed in by reference. For a random landscape, RulesFromOptions reads the options,
 * TakeRules in the header compares and stores the result, GenerateIfDue starts the generator at a
 * later draw, and ShowThemeBackdrop waits until nothing is pending. For a user level, a download
 * is added, WatchPreviewDownload polls it once per call, and the screen's own show function is
 * called when the preview is there.
 */
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundResourceMan.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace UICB_OnlineLobbySupport {

namespace {
// __LINE__ expands here, so reports made through this helper carry the same file and line; the
// text alone tells them apart and should name the failed condition.
void LobbySupportReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }
// Keeps the low 32 bits of a 64-bit option value: 0x100000003 becomes 3.
uint32_t OptionIndex(uint64_t uValue) { return static_cast<uint32_t>(uValue); }
}  // namespace

// The type test has to come before the static_cast, which checks nothing at run time. A null scene
// is handled like an index without an item.
cVI2_2DTex* FindTextureAt(cVI2_2DScene* pScene, uint32_t uIndex, const char* pszMissing) {
  cVI2_2DP* pItem = pScene ? pScene->GetItem(uIndex) : nullptr;
  if (!pItem) {
    LobbySupportReport(pszMissing);
    return nullptr;
  }
  // Only a texture item takes the backdrop; any other item there is left
  // alone.
  if (pItem->GetType() != VI2UI_TYPE_TEXTURE) {
    QebPrintf("UICB_OnlineLobby: item %u (\"%s\") is not a texture: the theme backdrop skips it\n", uIndex,
              pItem->GetName());
    LobbySupportReport(pszMissing);
    return nullptr;
  }
  return static_cast<cVI2_2DTex*>(pItem);
}

// The mode is set even when there is no valid gamer; only the publishing depends on one.
void UpdateLobbyPresence() {
  PresenceHelper::SetPresenceMode(2);
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  if (gamer.IsValid()) PresenceHelper::UpdatePresence(gamer);
}

// A missing item and an item of another type end in the same report, so the text cannot tell which
// of the two happened.
cVI2_2DMenu* FindMenu(cVI2_2DScene* pScene, const char* pszName, const char* pszMissing) {
  cVI2_2DP* pItem = pScene ? pScene->FindItemByName(pszName) : nullptr;
  cVI2_2DMenu* pMenu = pItem && pItem->GetType() == VI2UI_TYPE_MENU ? static_cast<cVI2_2DMenu*>(pItem) : nullptr;
  if (!pMenu) LobbySupportReport(pszMissing);
  return pMenu;
}

bool IsMenuOpen(const cVI2_2DP* pMenu) {
  // Comparing with the whole mask demands both bits. A plain non-zero test would also pass for a
  // menu that is active itself while its parent is not.
  return pMenu && (pMenu->GetFlags() & (cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive)) ==
                      (cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive);
}

// The return value speaks of the kick, not of the animation: it is true even when there is no item
// to show or the item has no events. A caller should therefore stop its normal lobby work on true
// without expecting anything on screen.
bool CheckKicked(cVI2_2DP* pKickedItem) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet || !pNet->IsKicked()) return false;
  QebPrintf("UICB_OnlineLobby: kicked by the host: leaving the session (reason %d)\n", kLeaveReason_Kicked);
  pNet->LeaveIfKicked();
  if (!pKickedItem) return true;
  if (!pKickedItem->GetEventSystem()) {
    LobbySupportReport("pEventSystem != NULL");
    return true;
  }
  // The item is shown before its event starts, and only after the event system is known to exist,
  // so an item that could not play is not left showing.
  pKickedItem->SetActive(true);
  UICB_SceneSupport::StartEvent(pKickedItem, kEvent_User17);
  return true;
}

// Meant to be called on every logic pass. While the countdown runs the flag is kept false; on the
// first pass with the countdown done and the session active it becomes true and the start work
// runs; later passes return early. A countdown that is withdrawn clears the flag, so the next one
// can start a match again.
bool WatchMatchStart(bool& bStartHandled, cVI2_2DP* pFadePoly) {
  const NetSetup* pNet = NetSetup::GetInstance();
  const bool bActive = NetSetup::IsSessionActive();
  const bool bCountedDown = pNet && pNet->IsReadyCountdownDone();
  if (!bCountedDown) bStartHandled = false;
  if (!bActive || !bCountedDown || bStartHandled) return false;
  QebPlatform::Confab confab = Platform::GetConfab();
  confab.SetRoam(false);
  // Set before the fade is checked, so roaming is switched off once per start whether or not a
  // fade can play.
  bStartHandled = true;
  if (!pFadePoly || !pFadePoly->GetEventSystem()) return false;
  pFadePoly->SetActive(true);
  UICB_SceneSupport::StartEvent(pFadePoly, UICB_SceneSupport::kEvent_User2);
  gRFlowSystem.m_bInterruptible = false;
  QebPrintf("UICB_OnlineLobby: every player is ready: the match starts\n");
  return true;
}

RLGRules RulesFromOptions(const NetSetup& net) {
  RLGRules rules;
  const int32_t iTheme = net.GetSelectedOptionIndex(kOption_Theme);
  // A negative index, meaning no entry is selected, reads the text of entry 0, because a plain
  // cast would turn -1 into 4294967295.
  const XString strTheme = net.GetOptionText(kOption_Theme, iTheme < 0 ? 0u : static_cast<uint32_t>(iTheme));
  if (strTheme.IsEmpty()) LobbySupportReport("m_pszData");
  rules.SetTheme(strTheme);
  // c_str() can be null for an empty XString, so an empty literal takes its place in the template
  // look-up.
  rules.SetThemeTemplate(ThemeMan::GetSeedTemplateName(strTheme.c_str() ? strTheme.c_str() : "",
                                                       OptionIndex(net.GetSelectedOptionValue(kOption_LandType)),
                                                       OptionIndex(net.GetSelectedOptionValue(kOption_Variation))));
  rules.SetWorldSeed(OptionIndex(net.GetSelectedOptionValue(kOption_WorldSeed)));
  // Only the value 1 turns buildings on; 0 or any other value leaves them off.
  // WriteOptionsFromRules writes exactly 1 or 0 to match.
  rules.SetWorldOptions(net.GetSelectedOptionValue(kOption_Buildings) == 1,
                        static_cast<int32_t>(net.GetSelectedOptionValue(kOption_Level)));
  return rules;
}

void WriteOptionsFromRules(NetSetup& net, const RLGRules& rules) {
  const uint32_t uThemeIndex = rules.GetThemeIndex();
  if (uThemeIndex == 0) LobbySupportReport("uThemeIndex > 0");
  // The theme index in the rules counts from 1, with 0 for no theme, while the option's entries
  // count from 0: theme 3 selects entry 2. Without the guard, 0 - 1 would wrap to 4294967295.
  if (uThemeIndex > 0) net.SelectOption(kOption_Theme, uThemeIndex - 1);
  net.SetSelectedOptionValue(kOption_WorldSeed, rules.GetWorldSeed());
  net.SetSelectedOptionValue(kOption_LandType, rules.GetLandTypeIndex());
  net.SetSelectedOptionValue(kOption_Variation, rules.GetVariation());
  net.SetSelectedOptionValue(kOption_Buildings, rules.GetWorldBuildings() ? 1u : 0u);
  // Going through int64_t keeps the sign of a negative level: -1 is stored as 64 one bits, and the
  // int32_t cast in RulesFromOptions turns it back into -1.
  net.SetSelectedOptionValue(kOption_Level, static_cast<uint64_t>(static_cast<int64_t>(rules.GetWorldSize())));
}

bool SameLandscape(const RLGRules& a, const RLGRules& b) {
  // Encoding changes the rules object it is called on, so both sides are copied and the caller's
  // rules stay untouched.
  RLGRules first(a);
  RLGRules second(b);
  first.EncodeUserSeed();
  second.EncodeUserSeed();
  return first.GetUserSeedString() == second.GetUserSeedString();
}

// Each early return leaves the backers with the picture they already have, so the old backdrop
// stays up while a generation is pending or when the theme names no background.
void ShowThemeBackdrop(cVI2_2DTex* pHost, cVI2_2DTex* pGuest) {
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (!pGenerator || pGenerator->GetPendingGeneration() != 0) return;
  const XString& strTheme = pGenerator->GetRules().GetThemeName();
  const QebScript::Datum* pTheme = strTheme.IsEmpty() ? nullptr : ThemeMan::GetTheme(strTheme.c_str());
  XString strBackground;
  if (!pTheme || FAILED(QebScript::ToString(pTheme, "?FrontendBackground", strBackground)) || strBackground.IsEmpty())
    return;
  if (pHost) pHost->SetTextureByName(strBackground.c_str());
  if (pGuest) pGuest->SetTextureByName(strBackground.c_str());
}

void ClearLocalReady(cVI2_2DP* pReadyButton) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  // The call below toggles, so without this test a player who is not ready would be marked ready
  // by a function that should only withdraw the mark.
  if (!pNet->IsRivalReady(pNet->GetLocalLobbyPlayerIndex())) return;
  pNet->ToggleLocalReady();
  if (!pReadyButton) return;
  pReadyButton->SetTitleToken("FE.Multiplayer.Ready");
  pReadyButton->WriteFlag(kReadyShownFlag, false);
}

// The handler stays owned by the manager's list; the caller only borrows the pointer and must not
// delete it.
UGCDownloadHandler* FindItem(uint64_t uId) {
  for (const auto& pHandler : UGCManager::GetInstance().GetDownloadHandlers())
    if (pHandler && pHandler->GetId() == uId) return pHandler.get();
  return nullptr;
}

// The state is part of the search, so a handler of the same id in another state is passed over.
// With a failed handler for id 7 ahead of a finished one, FindItem returns the failed one and this
// returns the finished one.
UGCDownloadHandler* FindAvailableItem(uint64_t uId) {
  for (const auto& pHandler : UGCManager::GetInstance().GetDownloadHandlers())
    if (pHandler && pHandler->GetId() == uId &&
        (pHandler->GetState() == UGCDownloadHandler::kState_PreviewOnly ||
         pHandler->GetState() == UGCDownloadHandler::kState_Finished))
      return pHandler.get();
  return nullptr;
}

// The resource is unloaded first and destroyed by its id afterwards, as the id is read from the
// object itself. The caller's pointer must not be used after this call.
void DestroyPreviewAsset(cRM_Texture* pAsset) {
  if (!pAsset) return;
  pAsset->Unload();
  if (cRM_System* pSystem = cRM_System::GetInstance()) pSystem->DestroyResource(pAsset->GetID());
}

cRM_Texture* ReplacePreviewAsset(cRM_Texture* pOld, uint64_t uId, cVI2_2DTex* pTexture, const char* pszFailed) {
  // The old asset goes before the new one is made, so a null result also means the old one is
  // gone. The caller has to store the returned pointer over its own in both cases.
  DestroyPreviewAsset(pOld);
  cRM_System* pSystem = cRM_System::GetInstance();
  auto* pAsset = pSystem ? static_cast<cRM_Texture*>(pSystem->CreateResource(cRM_System::kTypeTexture, -1)) : nullptr;
  if (!pAsset) {
    LobbySupportReport(pszFailed);
    return nullptr;
  }
  // The longest name fits with room to spare: 12 characters of prefix, up to 20 digits, 4 for the
  // extension and the terminator make 37 of 64 bytes.
  char szName[64];
  std::snprintf(szName, sizeof(szName), "userLevels:/%" PRIu64 ".png", uId);
  pAsset->SetFileName(szName);
  if (pTexture) pTexture->SetTextureResource(pAsset);
  return pAsset;
}

void GenerateIfDue(bool& bRulesChanged, const RLGRules& applied) {
  const WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld && pWorld->IsLoading()) return;
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  // CheckGeneratorState comes before the flag in this test, so the generator is polled at each
  // draw outside a world load, even with nothing due. If it is busy, bRulesChanged stays set and a
  // later draw tries again with whatever rules are applied by then.
  if (!pGenerator || pGenerator->CheckGeneratorState() || !bRulesChanged) return;
  pGenerator->StartFromSharedRules(applied);
  bRulesChanged = false;
}

// Handles one state per call, so starting a download and showing its preview happen in different
// passes. True means failure and nothing else; success is seen by bDownloading turning false while
// the result is false. pfnShow is called without a null check.
bool WatchPreviewDownload(bool& bDownloading, UGCDownloadHandler* pHandler, cVI2_2DP* pLoadingPreviewer,
                          void (*pfnShow)()) {
  if (!bDownloading) return false;
  if (!pHandler) {
    LobbySupportReport("false && \"Downloading preview with no download handler!!\"");
    return false;
  }
  switch (pHandler->GetState()) {
    case UGCDownloadHandler::kState_NeedsDownload:
      pHandler->StartDownload();
      return false;
    case UGCDownloadHandler::kState_PreviewOnly:
      UICB_SceneSupport::SetActive(pLoadingPreviewer, false);
      pfnShow();
      bDownloading = false;
      return false;
    case UGCDownloadHandler::kState_Failed:
      LobbySupportReport("false && \"UGC Preview download failed!!\"");
      bDownloading = false;
      return true;
    default:
      return false;
  }
}

ScreenElements FindFirstElements(cVI2_2DScene* pScene, const char* pszRecord) {
  const std::string strRecord = pszRecord;
  // pMaster and the two preview members are not looked up here and stay null; FindPreviewElements
  // fills the preview pair.
  ScreenElements e;
  e.pFadePoly = UICB_SceneSupport::FindElement(
      pScene, "Fade_Poly", (strRecord + ".m_pFadePoly && \"Missing Fade_Poly from Online Lobby Screen\"").c_str());
  // Both reports call the item TEX_ThemeBacker, so the table index is what separates the host's
  // from the guest's: 52 and 14. Reordering the scene's items breaks these look-ups.
  e.pHostBacker = FindTextureAt(
      pScene, kHostBackerIndex,
      (strRecord + ".m_pRLGSkyBoxHost != NULL && \"Failed to find host TEX_ThemeBacker in Online Lobby Screen\"").c_str());
  e.pGuestBacker = FindTextureAt(
      pScene, kGuestBackerIndex,
      (strRecord + ".m_pRLGSkyBoxGuest != NULL && \"Failed to find guest TEX_ThemeBacker in Online Lobby Screen\"")
          .c_str());
  return e;
}

void FindPreviewElements(cVI2_2DScene* pScene, const char* pszRecord, ScreenElements& e) {
  const std::string strRecord = pszRecord;
  e.pLoadingPreviewer = UICB_SceneSupport::FindElement(
      pScene, "MNU_LoadingUGCPreview",
      (strRecord +
       ".m_pUGCLoadingPreviewer != NULL && \"Failed to find MNU_LoadingUGCPreview in Online Lobby Screen\"")
          .c_str());
  cVI2_2DP* pPreview = UICB_SceneSupport::FindElement(
      pScene, "TEX_UGC_Preview_Guest",
      (strRecord + ".m_pUGCPreviewTexture != NULL && \"Failed to find TEX_UGC_Preview_Guest in Online Lobby Screen\"")
          .c_str());
  // An element of another type becomes null without a report; FindElement has reported only a
  // missing one.
  e.pPreviewTexture = pPreview && pPreview->GetType() == VI2UI_TYPE_TEXTURE ? static_cast<cVI2_2DTex*>(pPreview) : nullptr;
}

void WithdrawReadyUnderDialog(cVI2_2DScene* pScene) {
  if (!gRFlowSystem.IsExceptionDialogShown()) return;
  cVI2_2DP* pReady = pScene ? pScene->FindItemByName("BTN_Panel_01") : nullptr;
  if (!pReady) LobbySupportReport("pReadyBtn");
  // Called even when the button is missing, since ClearLocalReady accepts null and the network
  // mark must be withdrawn either way.
  ClearLocalReady(pReady);
}

// The record is reset before the commit is requested. pfnReset runs unconditionally and must not
// be null.
void OnLeaveScreen(void (*pfnReset)()) {
  if (SoundResourceMan* pSounds = SoundResourceMan::GetInstance()) pSounds->StopMusicTracks(0);
  pfnReset();
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->RequestCommit();
}

// This and AddPreviewDownload let the templates in the header do their work without including the
// scene support or download manager headers.
void SetItemActive(cVI2_2DP* pItem, bool bActive) { UICB_SceneSupport::SetActive(pItem, bActive); }

UGCDownloadHandler* AddPreviewDownload(uint64_t uId) { return UGCManager::GetInstance().AddDownload(uId); }

}  // namespace UICB_OnlineLobbySupport
