/*
 * Runs the front end's main menu: entry finds its items, resets the lobby setup and starts the
 * theme, and each update turns requests left in shared flags into events, saves and portal
 * messages. The credits and the create-game dialog reach it through such flags, which OnUpdate
 * lowers as it acts on them. UICallback_Home arms the opening fade and routes the messages. A
 * return from a match comes in through OnRender, which leaves gUICB_Home_bResumePending for a
 * later update to finish. The item pointers in gUICB_Home_DATA last until OnExit and may be null.
 */
#include "game/uicallbacks/UICB_Scene_Home.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/FrontEndInputHooks.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/FeBackground.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_HomeData gUICB_Home_DATA;
// True once the opening fade of this visit has been started; UICallback_Home raises it, and
// leaving or exiting the scene lowers it.
bool gUICB_Home_bFadeArmed = false;
// Raised by OnReturnFromGame and lowered by ShowReturnHighlight, which waits for the fades to end.
bool gUICB_Home_bResumePending = false;
// Worked out anew on each update from three events: the fade polygon's and two of the lobby
// menu's.
bool gUICB_Home_bFading = false;

namespace {

// The platform's user-selector request, while it is unanswered.
QebPlatform::Gopher g_HomeUserSelectorGopher;
// A negative value lets IsCurrent ask the flow system; 0 forces false and a positive value forces
// true.
int32_t g_iHomeCurrentOverride = -1;

void HomeReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// The item's event of a type applied at a play position, then started.
void HomeApplyAndStart(const cVI2_2DP* pItem, int32_t iType, float fAt) {
  // An item without the event is left alone. The position is set before the start, so that the
  // event begins from there.
  cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(pItem, iType);
  if (!pEvent) return;
  pEvent->SetTimes(fAt, fAt);
  UICB_SceneSupport::StartEvent(pItem, iType);
}

bool HomeIsEventRunning(const cVI2_2DP* pItem, int32_t iType) {
  const cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(pItem, iType);
  return pEvent && pEvent->IsActive();
}

void HomeShowFadeIn() {
  cVI2_2DP* pFade = gUICB_Home_DATA.m_pFadePoly;
  if (!pFade) return;
  // The polygon is made active before its event is started on it.
  pFade->SetActive(true);
  UICB_SceneSupport::StartEvent(pFade, UICB_SceneSupport::kEvent_User1);
}

QebPlatform::Gamer HomePrimaryGamer() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer(); }

void HomeUpdatePresence() {
  // The mode is set even when no valid gamer is there; only the update for a gamer needs one.
  PresenceHelper::SetPresenceMode(1);
  const QebPlatform::Gamer gamer = HomePrimaryGamer();
  if (gamer.IsValid()) PresenceHelper::UpdatePresence(gamer);
}

// The front end's lobby as a new visit finds it: scheme 0, the primary
// user's first team in the cache's edit team, option table 1.
void HomeResetLobbySetUp() {
  const Scheme scheme = SchemeMan::CopyScheme(0);
  SchemeMan::SelectScheme(0);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Stays null when there is no team manager or no team for the primary user. The cache then keeps
  // its edit team, and the null is handed on to the lobby option.
  const UserTeam* pTeam = nullptr;
  if (UserTeamMan* pTeams = UserTeamMan::GetInstance()) pTeam = pTeams->FindTeamForPeep(UserMan::GetPrimaryPeep());
  if (pTeam && pCache) pCache->m_EditTeam = *pTeam;
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    pNet->SetCurrentOptionList(1);
    // Without any scheme loaded there is nothing to take the options from.
    if (SchemeMan::GetNumSchemes() > 0) pNet->SetOptionsFromScheme(scheme);
    pNet->SetLobbyOptionTeam(0, 0, pTeam);
  }
  // A request raised before this entry is dropped here, so the first update does not reset the
  // generator for it.
  gUICB_bResetRandomGenerator = false;
}

// The user's saved "?LastPlayedTheme" becomes the world system's theme.
void HomeApplyLastPlayedTheme() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld || !UserMan::IsPeepActive(UserMan::GetPrimaryPeep())) return;
  // The default stands unless the save manager holds data for the gamer and that data has a theme
  // that is not empty.
  XString strTheme(UICB_Scene_Home::kDefaultTheme);
  if (SaveGameMan* pSaves = SaveGameMan::GetInstance())
    if (const QebScript::Datum* pData = pSaves->FindGamerData(HomePrimaryGamer().GetCode()))
      if (XString strSaved; SUCCEEDED(QebScript::ToString(pData, "?LastPlayedTheme", strSaved)) && !strSaved.IsEmpty())
        strTheme = strSaved;
  WS_WorldInfo& info = pWorld->GetWorldInfo();
  // The name is written only when it differs, so entering again with the same theme leaves the
  // world's info untouched.
  if (info.GetThemeName().Compare(strTheme.c_str()) != 0) {
    QebPrintf("UICB_Scene_Home: the world's theme becomes \"%s\"\n", strTheme.c_str());
    info.SetThemeName(strTheme, false);
  }
}

// An entry shown only while its condition holds, following it as it
// changes; a scene without the entry has nothing to hide.
void HomeShowEntry(cVI2_2DP* pEntry, bool bShown) {
  // OnUpdate comes through here on each pass, so an entry already in the wanted state has to
  // return early. Otherwise the navigation would be asked to rebuild on each update.
  if (pEntry == nullptr || pEntry->HasFlags(cVI2_2DP::kFlagActive) == bShown) return;
  pEntry->SetActive(bShown);
  // The navigation holds the items live when it was built.
  if (gUICB_Home_DATA.m_pScene) gUICB_Home_DATA.m_pScene->GetFocusSystem().RequestRebuild();
}

// The debug page is the developer's: its entry is neither shown nor
// reachable in any other mode. The quick match and the matchmaking searches
// search the store service's lobbies: their entries show only while the
// game is logged on to it.
void HomeShowEntries() {
  HomeShowEntry(gUICB_Home_DATA.m_pDebugEntry, UICB_Scene_Home::IsDeveloperMode());
  const bool bOnline = Platform::IsStoreServiceOnline();
  HomeShowEntry(gUICB_Home_DATA.m_pQuickMatchEntry, bOnline);
  for (cVI2_2DP* pEntry : gUICB_Home_DATA.m_pMatchmakingEntries) HomeShowEntry(pEntry, bOnline);
}

// The first-time question of the pad layout, once the menu is on top with
// its fade in over and no invitation waiting: the menu leaves for it once a
// visit, and only for a player who has not answered it. While the save
// manager is at work (the player's save may still be on its way in) it
// waits.
void HomeAskControlLayoutQuestion(bool bFadeShown) {
  UICB_HomeData& data = gUICB_Home_DATA;
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  // The lobby menu's User3 event is checked as well as the pending request, because OnUpdate
  // starts that event for an invitation and clears the request just before it calls this. The save
  // lookup comes last, so it runs only when all the other conditions hold.
  if (data.m_bControlLayoutAsked || bFadeShown || !pSaves || !pSaves->IsIdle() || Platform::HasPendingRequest() ||
      HomeIsEventRunning(data.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User3) || !data.m_pControlLayoutQuestion ||
      !UICB_Scene_Home::NeedsControlLayoutQuestion())
    return;
  // The mark lasts until ResetData wipes the scene's data, which limits the question to once a
  // visit.
  data.m_bControlLayoutAsked = true;
  if (data.m_pScene) data.m_pScene->GetFocusSystem().Reset();
  UICB_SceneSupport::StartEvent(data.m_pControlLayoutQuestion, UICB_SceneSupport::kEvent_User1);
  QebPrintf("UICB_Scene_Home: the first-time question of the pad layout is asked\n");
}

// Shared test for starting the lobby menu's events: the item must have been found and must have an
// event system.
bool HomeIsLobbyMenuReady() { return gUICB_Home_DATA.m_pOpenOnlineLobby && gUICB_Home_DATA.m_pOpenOnlineLobby->GetEventSystem(); }

}  // namespace

namespace UICB_Scene_Home {

// Before OnEnter and after OnExit the flow scene pointer is null, and the answer is then false
// unless the override says otherwise.
bool IsCurrent() {
  if (g_iHomeCurrentOverride >= 0) return g_iHomeCurrentOverride != 0;
  const cVI2_RFlowScene* pFlow = gUICB_Home_DATA.m_pFlowScene;
  return pFlow && gRFlowSystem.GetProcessor().IsCurrentScene(pFlow);
}

void SetCurrentOverride(int32_t iCurrent) { g_iHomeCurrentOverride = iCurrent; }

// The answer is yes only when the gamer's save data is present and does not have the question
// marked as seen. Missing data gives no, because an unloaded save cannot tell whether the question
// was answered.
bool NeedsControlLayoutQuestion() {
  const uint64_t uCode = HomePrimaryGamer().GetCode();
  if (!HomePrimaryGamer().IsValid() || uCode == 0) return false;
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return pSaves && pSaves->FindGamerData(uCode) && !SaveGameHelper::GetSeenControlLayoutDialog(uCode);
}

// The option must be readable and equal DEVELOPER in any letter case; a missing option counts as
// not being developer mode.
bool IsDeveloperMode() {
  XString strMode;
  return GameOptions::GetText("?UIMode", strMode) >= 0 && strMode.c_str() != nullptr &&
         UICB_SceneSupport::EqualsNoCase(strMode.c_str(), "DEVELOPER");
}

// The demo mode always shows one fixed theme, whatever the world's theme is. Without a world
// system the name is empty, which the callers treat as having no theme.
XString GetMenuThemeName() {
  bool bDemo = false;
  GameOptions::GetBool("?DemoMode", bDemo);
  if (bDemo) return XString("england");
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld ? pWorld->GetWorldInfo().GetThemeName() : XString();
}

// Returns true only when the background was really changed. A null theme leaves the background as
// it is, while a theme lacking a stage or scene number falls back to no stage or to scene 0.
bool FollowThemeInBackground(const QebScript::Datum* pTheme) {
  if (pTheme == nullptr) return false;
  XString strStage;
  if (FAILED(QebScript::ToString(pTheme, "?FrontendStage", strStage))) strStage = "";
  int32_t iScene = 0;
  if (FAILED(QebScript::ToNumber(pTheme, "?FrontendTheme", iScene))) iScene = 0;
  // Valid numbers run from 0 to kMaxBackgroundThemes - 1. A value of -1 or of kMaxBackgroundThemes
  // itself is reported and becomes 0, so the lookup of the mesh name below stays in range.
  if (iScene < 0 || iScene >= FeBackground::kMaxBackgroundThemes) {
    QebPrintf("UICB_Scene_Home: the theme's FrontendTheme %d is none of the background's 0 to %d; 0 is shown\n",
              static_cast<int>(iScene), static_cast<int>(FeBackground::kMaxBackgroundThemes - 1));
    iScene = 0;
  }
  // The same scene and stage as now: nothing is released and made again.
  if (strStage.Compare(FeBackground::GetBackgroundMesh()) == 0 &&
      std::strcmp(FeBackground::GetThemeMeshName(iScene), FeBackground::GetThemeMesh()) == 0)
    return false;
  FeBackground::SetTheme(iScene, strStage.c_str());
  QebPrintf("UICB_Scene_Home: the front end's background shows %s on %s\n", FeBackground::GetThemeMesh(),
            strStage.IsEmpty() ? "no stage" : strStage.c_str());
  return true;
}

void StartThemeBackground() {
  const XString strTheme = GetMenuThemeName();
  const QebScript::Datum* pTheme = strTheme.IsEmpty() ? nullptr : ThemeMan::GetTheme(strTheme.c_str());
  // The background scene is followed before the checks for a backdrop, so a theme that names no
  // backdrop resource still changes its scene and stage.
  FollowThemeInBackground(pTheme);
  ThemeMan::ThemeInfo theme;
  if (!pTheme || FAILED(ThemeMan::GetThemeInfo(strTheme.c_str(), &theme)) || !theme.frontendResource ||
      !theme.frontendResource[0])
    return;
  // A result of 0 means the resource was not found, and the menu's item then keeps what it was
  // showing.
  const uint32_t uResource = UICB_SceneSupport::FindFrontEndResource(theme.frontendResource);
  if (uResource == 0) {
    QebPrintf("UICB_Scene_Home: the backdrop %s of theme \"%s\" is none of the UI's resources\n", theme.frontendResource,
              strTheme.c_str());
    return;
  }
  // The menu's item takes the resource and plays its "Go" round and round
  // from its next draw (an item that is missing or no engine object is left
  // alone).
  UICB_SceneSupport::PlayEngineObjectResource(gUICB_Home_DATA.m_pBackgroundQEB, uResource, "Go", true);
  QebPrintf("UICB_Scene_Home: backdrop of theme \"%s\": %s\n", strTheme.c_str(), theme.frontendResource);
}

// Track 0 takes the theme's music and track 1 its ambient sound, each played only if it could be
// created. Track 2 is only played, not made here. A theme without music ends the method early, so
// neither the ambient sound nor track 2 is started then.
void StartThemeMusic() {
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  if (!pSound) return;
  const XString strTheme = GetMenuThemeName();
  const QebScript::Datum* pTheme = strTheme.IsEmpty() ? nullptr : ThemeMan::GetTheme(strTheme.c_str());
  XString strMusic;
  if (!pTheme || FAILED(QebScript::ToString(pTheme, "?FrontendMusic", strMusic)) || strMusic.IsEmpty()) return;
  if (pSound->CreateMusicTrack(0, strTheme.c_str(), strMusic.c_str(), 0)) pSound->PlayMusicTrack(0, 0);
  XString strAmbient;
  if (SUCCEEDED(QebScript::ToString(pTheme, "?FrontendAmbient", strAmbient)) && !strAmbient.IsEmpty() &&
      pSound->CreateMusicTrack(1, strTheme.c_str(), strAmbient.c_str(), 0))
    pSound->PlayMusicTrack(1, 0);
  pSound->PlayMusicTrack(2, 0);
}

void ShowReturnHighlight() {
  if (!gUICB_Home_bResumePending) return;
  // The request is used up even if the lobby menu turns out not to be ready; in that case
  // gUICB_LeaveMatchState keeps its value.
  gUICB_Home_bResumePending = false;
  if (!HomeIsLobbyMenuReady()) return;
  // State 1 starts the menu's User1 event and state 2 its User2 event. Any other state starts
  // nothing, and the state goes back to 0 in each case.
  if (gUICB_LeaveMatchState == 1) UICB_SceneSupport::StartEvent(gUICB_Home_DATA.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User1);
  if (gUICB_LeaveMatchState == 2) UICB_SceneSupport::StartEvent(gUICB_Home_DATA.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User2);
  gUICB_LeaveMatchState = 0;
}

// Brings the menu back after a match without a new OnEnter: volumes, background, music and fade
// are set up again. The highlight is left to a later update, since the fade started here has to
// finish first.
void OnReturnFromGame() {
  UICB_HomeData& data = gUICB_Home_DATA;
  if (data.m_pScene && data.m_pDirty_ActionGroup_5) {
    // A group of -1 means the item belongs to none, so no dirty action is set for it.
    const int32_t iGroup = data.m_pDirty_ActionGroup_5->GetNDSID().m_DirtyActionGroup;
    if (iGroup != -1) data.m_pScene->SetDirtyAction(iGroup, data.m_pDirty_ActionGroup_5);
  }
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->ApplyUserVolumes();
  StartThemeBackground();
  StartThemeMusic();
  gUICB_Home_bResumePending = true;
  HomeShowFadeIn();
  // With state 1 or 2 the lobby menu's events take over in ShowReturnHighlight; the session is
  // left here only when no such state was set.
  if (gUICB_LeaveMatchState == 0)
    if (NetSetup* pNet = NetSetup::GetInstance()) pNet->StartLeaveSession(0);
  // Lowered last, so that OnRender does not take the next pass for another return.
  GameOptions::SetBool("NUI_CameFromGame", false);
}

void ResetRandomGeneration() {
  gRFlowSystem.m_bInterruptible = true;
  // The generator is made when missing and asked to start afresh; this
  // build keeps no generated world between matches, so there is nothing
  // else to empty.
  if (WS_RandomGenerator* pGenerator = WS_RandomGenerator::GetInstance()) pGenerator->SetRegenerateRequested(true);
  gUICB_bResetRandomGenerator = false;
}

// Returns 0 for anything that should not lead to a switch: an unanswered request, another result,
// an answer count other than one, a missing or zero code, or the current gamer. If the current
// code is 7, an answer of 7 gives 0 and an answer of 9 gives 9.
uint64_t ChosenGamerCode(const QebPlatform::Gopher& answered, uint64_t uCurrentCode) {
  if (answered.IsPending() || answered.GetResult() != QebPlatform::kResult_GamerLoggedOut) return 0;
  if (answered.GetLength() != 1) return 0;
  QebPlatform::Docket answer;
  answer = answered.GetAnswer(0);
  uint64_t uCode = 0;
  if (!answer.IsValid() || !answer.GetUint64("GamerCode", uCode) || uCode == 0 || uCode == uCurrentCode) return 0;
  return uCode;
}

const QebPlatform::Gopher& GetUserSelectorRequest() { return g_HomeUserSelectorGopher; }
void SetUserSelectorRequest(const QebPlatform::Gopher& request) { g_HomeUserSelectorGopher = request; }

// Works over several updates. One pass sends the selector request and returns; later passes wait
// while it is pending, and the pass that finds the answer asks the portal to switch if another
// gamer was chosen.
void ServiceUserSelector() {
  // A flag raised while a request is still pending stays up until that one has been answered, so
  // two selectors are not asked for at once.
  if (gUICB_bUserSelectorRequested && !g_HomeUserSelectorGopher.IsPending()) {
    gUICB_bUserSelectorRequested = false;
    QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("PortalUserSelectorReq");
    request.SetSint32("PadIndex", UserMan::GetPeepPadIndex(UserMan::GetPrimaryPeep()));
    g_HomeUserSelectorGopher = Platform::GetPortal().Send(request);
    return;
  }
  if (!g_HomeUserSelectorGopher.IsValid() || g_HomeUserSelectorGopher.IsPending()) return;
  const QebPlatform::Gopher gopher = g_HomeUserSelectorGopher;
  // The stored request is emptied before its answer is judged. It would otherwise stay valid, and
  // the same answer would send a switch on each later update.
  g_HomeUserSelectorGopher = QebPlatform::Gopher();
  const uint64_t uCode = ChosenGamerCode(gopher, HomePrimaryGamer().GetCode());
  if (uCode == 0) return;
  QebPrintf("UICB_Scene_Home: the portal is asked to switch to gamer %016llX\n", static_cast<unsigned long long>(uCode));
  QebPlatform::Docket change = Platform::GetMatronRef().CreateDocket("PortalSwitchUserReq");
  change.SetUint64("GamerCode", uCode);
  Platform::GetPortal().Send(change);
}

// Besides the item pointers this resets the flags shared with other scenes. Note that
// gUICB_bResultsFlag rests at true, not false.
void ResetData() {
  gUICB_Home_DATA = UICB_HomeData();
  gUICB_bNetOperationSucceeded = false;
  gUICB_Home_bResumePending = false;
  gUICB_Home_bFadeArmed = false;
  gUICB_LeaveMatchState = 0;
  gUICB_bResultsFlag = true;
}

// The order matters: the caller is stored before the lookups that read data.m_pScene, the items
// are found before HomeShowEntries uses them, and the last played theme is applied before the
// music and background ask for its name.
int OnEnter(cVI2_2DP* pCaller) {
  FrontEndInputHooks::Enable(true);
  UICB_HomeData& data = gUICB_Home_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  gUICB_bNetOperationSucceeded = false;
  struct Element {
    cVI2_2DP** ppItem;
    const char* pszName;
    const char* pszMissing;
  };
  // Each row ties a member to the item's name and to the text passed along for a missing one, so a
  // new element needs just a row here and its member.
  const Element kElements[] = {
      {&data.m_pMaster, kMaster, "gUICB_Home_DATA.m_pMaster && \"Missing MNU_Master from Home Screen\""},
      {&data.m_pFadePoly, kFadePoly, "gUICB_Home_DATA.m_pFadePoly && \"Missing Fade_Poly from Home Screen\""},
      {&data.m_pDirty_ActionGroup_5, kDirtyActionGroup5,
       "gUICB_Home_DATA.m_pDirty_ActionGroup_5 && \"Missing MNU_Dirty_ActionGroup_5 from Home Screen\""},
      {&data.m_pBackgroundQEB, kBackground,
       "gUICB_Home_DATA.m_pBackgroundQEB && \"Missing QEB_Background_01 from Home Screen\""},
      {&data.m_pOpenOnlineLobby, kOpenOnlineLobby,
       "gUICB_Home_DATA.m_pOpenOnlineLobby && \"Missing MNU_OpenOnlineLobby from Home Screen\""},
      {&data.m_pCustomisationTab, kCustomisationTab,
       "gUICB_Home_DATA.m_pCustomisationTab && \"Missing BTN_Customisation from Home screen!\""},
      {&data.m_pCoverBlack, kCoverBlack, "gUICB_Home_DATA.m_pCoverBlack && \"Missing COVER_BLACK from Home screen!\""},
      {&data.m_pKickedDialog, kKickedDialog,
       "gUICB_Home_DATA.m_pKickedDialog && \"Missing MNU_KickedDialog from Home screen!\""},
      {&data.m_pControllerRemapMenu, kControllerRemapMenu,
       "gUICB_Home_DATA.m_pControllerRemapMenu && \"Missing MNU_[pc]_PCControls from Home screen!\""},
      {&data.m_pControllerRemapList, kControllerRemapList,
       "gUICB_Home_DATA.m_pControllerRemapList && \"Missing LT_ControlMapping from Home screen!\""},
  };
  for (const Element& element : kElements)
    *element.ppItem = UICB_SceneSupport::FindElement(data.m_pScene, element.pszName, element.pszMissing);
  if (data.m_pCoverBlack) data.m_pCoverBlack->SetActive(false);
  // The entries from here on are looked up directly, with no text for a missing one: a scene may
  // lack them, and their users test for null.
  data.m_pDebugEntry = data.m_pScene ? data.m_pScene->FindItemByName(kDebugEntry) : nullptr;
  data.m_pQuickMatchEntry = data.m_pScene ? data.m_pScene->FindItemByName(kQuickMatchEntry) : nullptr;
  data.m_pControlLayoutQuestion = data.m_pScene ? data.m_pScene->FindItemByName(kControlLayoutQuestion) : nullptr;
  for (size_t i = 0; i < std::size(kMatchmakingEntries); ++i)
    data.m_pMatchmakingEntries[i] = data.m_pScene ? data.m_pScene->FindItemByName(kMatchmakingEntries[i]) : nullptr;
  HomeShowEntries();
  HomeResetLobbySetUp();
  HomeUpdatePresence();
  UICB_SceneSupport::SetPrimaryGamerInvolved(7, true);
  gRFlowSystem.m_bInterruptible = true;
  gUICB_bUserSelectorRequested = false;
  // The list of boards, for the leaderboards page; only while the service
  // has nothing else under way (a list request takes the place of a write
  // or a read still running, whose answer would then be lost).
  if (NetLeaderboards* pBoards = NetLeaderboards::GetInstance(); pBoards && pBoards->IsIdle())
    pBoards->RequestLeaderboardList();
  HomeApplyLastPlayedTheme();
  StartThemeMusic();
  StartThemeBackground();
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->LoadUserSettings();
  QebPrintf("UICB_Scene_Home: entered, theme \"%s\"\n", GetMenuThemeName().c_str());
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_HomeData& data = gUICB_Home_DATA;
  HomeShowEntries();
  // 1-3: requests that run whatever else is going on.
  if (gUICB_bHomeResume) {
    // The flag is lowered before it is acted on, so one request is served once.
    gUICB_bHomeResume = false;
    gRFlowSystem.m_bInterruptible = true;
  }
  if (g_bRefreshControlsList) {
    g_bRefreshControlsList = false;
    // The remap screen changed a binding: the controls list reads its rows
    // again where it stands, the cursor on its first shown action.
    if (data.m_pControllerRemapList && data.m_pControllerRemapList->GetType() == VI2UI_TYPE_LIST)
      static_cast<cVI2_2DList*>(data.m_pControllerRemapList)->ResetScrollState();
  }
  if (g_bFocusControlsMenu) {
    // The request is dropped even if the menu or its value is missing, so it cannot fire late.
    g_bFocusControlsMenu = false;
    if (data.m_pScene && data.m_pControllerRemapMenu)
      if (const int32_t* pValue = data.m_pControllerRemapMenu->GetIntValue())
        data.m_pScene->SetUserValue(static_cast<uint32_t>(*pValue));
  }
  // Read once so that the steps below agree on it; the requests above run whether or not the menu
  // is on top.
  const bool bCurrent = IsCurrent();
  // 4: a kick from an online lobby is told once the menu is on top.
  if (bCurrent)
    if (NetSetup* pNet = NetSetup::GetInstance(); pNet && pNet->TakeKickedNotice())
      UICB_SceneSupport::StartEvent(data.m_pMaster, kKickedEvent);
  // 5-6
  gUICB_Home_bFading = HomeIsEventRunning(data.m_pFadePoly, UICB_SceneSupport::kEvent_User1) ||
                       HomeIsEventRunning(data.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User1) ||
                       HomeIsEventRunning(data.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User2);
  // The steps below are put off while the game is quitting. Their flags are not lowered, so the
  // requests are still there when the wait is over.
  if (gUICB_bWaitingForGameToQuit) return 1;
  // 7
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) {
    // The action is blocked only while the menu is on top. Turning it on again in the other case
    // matters, because the input system is shared with the scenes above.
    if (bCurrent)
      p2D->GetInputSystem().DisableAction(kBlockedInputAction);
    else
      p2D->GetInputSystem().EnableAction(kBlockedInputAction);
  }
  // 8-10
  if (gUICB_bResetRandomGenerator) ResetRandomGeneration();
  // Raised for instance by the credits on their way out. It waits until this scene is current, so
  // the fade is not spent under another one.
  if (gUICB_bHomeFadeRequested && bCurrent) {
    HomeShowFadeIn();
    gUICB_bHomeFadeRequested = false;
  }
  // Set by the create-game dialog on success. The flag stays up while the lobby menu is missing,
  // and otherwise leads to a single start of the event.
  if (gUICB_bNetOperationSucceeded && data.m_pOpenOnlineLobby) {
    gUICB_bNetOperationSucceeded = false;
    UICB_SceneSupport::StartEvent(data.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User1);
  }
  // 11
  if (!gUICB_Home_bFading) ShowReturnHighlight();
  // 12
  const bool bFadeShown = data.m_pFadePoly && data.m_pFadePoly->IsActiveWithParents() &&
                          HomeIsEventRunning(data.m_pFadePoly, UICB_SceneSupport::kEvent_User1);
  // bFadeShown is read after the fade request above, so a fade started in this same update already
  // holds the invitation back. The request is cleared only after the lobby menu's event was
  // started, and until then it is tried again on each update.
  if (!bFadeShown && Platform::HasPendingRequest() && HomeIsLobbyMenuReady()) {
    if (data.m_pScene) data.m_pScene->GetFocusSystem().Reset();
    HomeApplyAndStart(data.m_pOpenOnlineLobby, UICB_SceneSupport::kEvent_User3, 2.0f);
    Platform::ClearPendingRequest();
  }
  if (bCurrent) HomeAskControlLayoutQuestion(bFadeShown);
  // 13
  if (!gUICB_bResultsFlag) gUICB_bResultsFlag = true;
  // 14: the fade out ends the scene's settled time.
  if (!data.m_pScene) HomeReport("pScene != NULL");
  // The polygon is looked up by name again here, and its absence is reported on each update, not
  // just on entry.
  cVI2_2DP* pFade = data.m_pScene ? data.m_pScene->FindItemByName(kFadePoly) : nullptr;
  if (data.m_pScene && !pFade) HomeReport("pFadePoly != NULL");
  const cVI2_2DEvent* pFadeOut = pFade ? UICB_SceneSupport::GetEvent(pFade, UICB_SceneSupport::kEvent_User2) : nullptr;
  if (pFade && !pFadeOut) HomeReport("pFadeOutEvent != NULL");
  // The setting stays false after the fade. OnEnter, OnResume, a resume request or a reset of the
  // random generator puts it back to true.
  if (pFadeOut && pFadeOut->IsActive()) gRFlowSystem.m_bInterruptible = false;
  // 15
  ServiceUserSelector();
  // 16-18
  if (bCurrent && gUICB_bSaveRequested && !gUICB_bOpenCustomisation) {
    SaveGameMan* pSaves = SaveGameMan::GetInstance();
    // While the save manager is at work the flag stays up, so the request is delayed and not lost.
    if (pSaves && pSaves->IsIdle()) {
      gUICB_bSaveRequested = false;
      pSaves->SaveAll();
    }
  }
  if (bCurrent && gUICB_bOpenCustomisation) {
    // The type is checked before the cast, because the item was found by name alone and could be
    // of another kind.
    if (data.m_pCustomisationTab && data.m_pCustomisationTab->GetType() == VI2UI_TYPE_TABBUTTON)
      static_cast<cVI2_2DTabButton*>(data.m_pCustomisationTab)->Select();
    gUICB_bOpenCustomisation = false;
  }
  // When another scene is on top, the input code is left for it; the create-game dialog, for one,
  // reads it to notice its cancel button.
  if (bCurrent) UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

// The return from a match is noticed here rather than in OnUpdate, and the pending world is handed
// over after it in either case.
int OnRender(cVI2_2DP* /*pCaller*/) {
  bool bCameFromGame = false;
  GameOptions::GetBool("?NUI_CameFromGame", bCameFromGame);
  if (bCameFromGame)
    OnReturnFromGame();
  else
    GameOptions::SetBool("NUI_CameFromGame", false);
  UICB_SceneSupport::HandOverPendingWorld();
  return 1;
}

int OnResume(cVI2_2DP* /*pCaller*/) {
  // Repeats the parts of OnEnter that may have changed while another scene was shown; items, theme
  // and lobby setup are kept.
  FrontEndInputHooks::Enable(true);
  HomeUpdatePresence();
  gRFlowSystem.m_bInterruptible = true;
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTracks(0);
  // From here the item pointers are null again, so messages that arrive before the next entry find
  // no fade polygon to arm.
  ResetData();
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->ReleasePoserScenes();
  return 1;
}

}  // namespace UICB_Scene_Home

namespace UICBInterface_ALL_SCENE {
int UICallback_Home(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  // The first message of a visit fades the menu in.
  UICB_HomeData& data = gUICB_Home_DATA;
  // On a first visit the polygon is still null when the enter message arrives, because OnEnter
  // finds it only later in that call. The fade therefore starts with the message after it, and the
  // armed flag keeps further messages from starting it over.
  if (data.m_pFadePoly && !gUICB_Home_bFadeArmed) {
    gUICB_Home_bFadeArmed = true;
    data.m_pFadePoly->SetActive(true);
    HomeApplyAndStart(data.m_pFadePoly, UICB_SceneSupport::kEvent_User1, 2.0f);
  }
  // Leaving is answered here without being routed. Lowering the flag lets the next message fade
  // the menu in again, while the data from OnEnter is kept.
  if (message == VI2CB_MSG_LEAVE) {
    gUICB_Home_bFadeArmed = false;
    return 1;
  }
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_Home::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_Home::OnUpdate,
                                                         .pfnExit = &UICB_Scene_Home::OnExit,
                                                         .pfnResume = &UICB_Scene_Home::OnResume,
                                                         .pfnRender = &UICB_Scene_Home::OnRender};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
