/*
 * Runs the lobby scene for a match on one machine through four handlers that a shared router picks
 * by message: enter, update, exit and resume. Entering looks the scene's elements up by name and
 * keeps the pointers in gUICB_LocalLobbyCallback_DATA; the later handlers work from that record,
 * so a missing element shows up there as null and is tested before use. Player and option data
 * live in NetSetup, whose option list 1 has to be selected before its options are read or set. The
 * update runs in a fixed order: departed users, panel refresh, start request, then clearing the
 * input code, so a press is seen by the start test before it is dropped.
 */
#include "game/uicallbacks/UICB_Scene_LocalLobby.h"

#include <utility>

#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/frontend/NUI_Cache.h"
#include "game/app/GameOptions.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_LocalLobbyData gUICB_LocalLobbyCallback_DATA;

namespace {

// Negative asks the flow system, 0 forces "not current" and a positive value forces "current".
int32_t g_iLocalLobbyCurrentOverride = -1;
// The theme whose backdrop the backer shows (set once per theme).
XString g_strShownTheme;

void LobbyReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// The presence mode is set in either case, but the presence itself is sent only when the gamer
// behind the primary peep's sibling is valid.
void LobbyUpdatePresence() {
  PresenceHelper::SetPresenceMode(2);
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  if (gamer.IsValid()) PresenceHelper::UpdatePresence(gamer);
}

// Both flags must be set: a menu that is active itself under an inactive parent counts as closed.
// Null counts as closed too, which lets the dialog list hold null entries for dialogs that were
// not found.
bool IsMenuOpen(const cVI2_2DMenu* pMenu) {
  return pMenu && (pMenu->GetFlags() & (cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive)) ==
                      (cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive);
}

// Players whose local user has gone leave the lobby; the cache's slots
// close up behind them.
void DropDepartedUsers(NetSetup& net, UICB_LocalLobbyData& data) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache) return;
  for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i) {
    const int32_t iPeep = pCache->GetLobbyPeep(i);
    // -1 is the value written below for a vacated slot. Neither it nor -2 is a peep index, so both
    // have to be skipped before the cast to PeepIndex.
    if (iPeep == -1 || iPeep == -2) continue;
    if (UserMan::IsPeepActive(static_cast<PeepIndex>(iPeep))) continue;
    // The player leaves the lobby service while index i still names the slot in both places.
    // Compacting the cache comes last, because it moves later entries to lower indices.
    net.RemoveLocalPlayer(i);
    pCache->SetGuestNumber(i, -1);
    pCache->SetLobbyPeep(i, -1);
    pCache->CompactLobbyPeeps();
    data.m_bDirty = true;
  }
}

// Starts the match when the focused item is the start button and the last input was a press on an
// item. Players on one side get the master menu's "ON USER 1" event instead of the fade.
void StartRequest(NetSetup& net, UICB_LocalLobbyData& data) {
  if (UICB_SceneSupport::GetLastInputCode() != UICB_Scene_LocalLobby::kInputItemPressed) return;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const cVI2_2DP* pFocused = p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
  if (!pFocused || pFocused != data.m_pEnterGameButton) return;
  // PlayersOnTwoSides reads selected option indices, so the option list they belong to is selected
  // first.
  net.SetCurrentOptionList(1);
  if (UICB_Scene_LocalLobby::PlayersOnTwoSides()) {
    // A missing fade skips the start: without it nothing leads on into the
    // match.
    if (!data.m_pFadePoly) return;
    // OnResume switches the fade off, so it is switched on again before its event is started.
    data.m_pFadePoly->SetActive(true);
    if (!data.m_pFadePoly->GetEventSystem()) return;
    // The lobby type and the flow's interruptible flag change after both fade checks, so a start
    // given up there leaves them as they were. The main game's HUD raises the interruptible flag
    // again while it waits for the round to open.
    net.SetLobbyType(UICB_Scene_LocalLobby::kLocalLobbyType);
    gRFlowSystem.m_bInterruptible = false;
    UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_Scene_LocalLobby::MatchStartEvent());
    QebPrintf("UICB_Scene_LocalLobby: the match starts with %u players, lobby type %u\n", net.GetNumLobbyPlayers(),
              net.GetLobbyKind());
    return;
  }
  if (data.m_pMaster && data.m_pMaster->GetEventSystem())
    UICB_SceneSupport::StartEvent(data.m_pMaster, UICB_SceneSupport::kEvent_User1);
  QebPrintf("UICB_Scene_LocalLobby: a match needs players on two sides (%u players)\n", net.GetNumLobbyPlayers());
}

void ShowThemeBackground(UICB_LocalLobbyData& data) {
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  // While a generation is pending the old backdrop stays; the theme is looked at again on the next
  // update.
  if (!pGenerator || pGenerator->GetPendingGeneration() != 0 || !data.m_pRLGSkyBox) return;
  const XString& strTheme = pGenerator->GetRules().GetThemeName();
  const QebScript::Datum* pTheme = strTheme.IsEmpty() ? nullptr : ThemeMan::GetTheme(strTheme.c_str());
  XString strBackground;
  if (strTheme == g_strShownTheme) return;
  // The theme is remembered before its backdrop is looked up, so a theme without one costs a
  // single lookup and is not tried again at each update.
  g_strShownTheme = strTheme;
  if (!pTheme || FAILED(QebScript::ToString(pTheme, "?FrontendBackground", strBackground)) || strBackground.IsEmpty())
    return;
  data.m_pRLGSkyBox->SetTextureByName(strBackground.c_str());
}

}  // namespace

namespace UICB_Scene_LocalLobby {

// The dialog list is moved out, cleared and moved back, because assigning a fresh record over it
// would give up its allocation.
void Reset() {
  std::vector<cVI2_2DMenu*> dialogs = std::move(gUICB_LocalLobbyCallback_DATA.m_DialogMenus);
  dialogs.clear();
  gUICB_LocalLobbyCallback_DATA = UICB_LocalLobbyData{};
  gUICB_LocalLobbyCallback_DATA.m_DialogMenus = std::move(dialogs);
  // Forgetting the theme makes the next visit set the backdrop again, even when the generator
  // still has the same theme.
  g_strShownTheme = XString();
}

bool IsCurrent() {
  if (g_iLocalLobbyCurrentOverride >= 0) return g_iLocalLobbyCurrentOverride != 0;
  // After Reset this pointer is null, so a lobby that has been left is not current.
  const cVI2_RFlowScene* pFlow = gUICB_LocalLobbyCallback_DATA.m_pFlowScene;
  return pFlow && gRFlowSystem.GetProcessor().IsCurrentScene(pFlow);
}

void SetCurrentOverride(int32_t iCurrent) { g_iLocalLobbyCurrentOverride = iCurrent; }

bool IsDialogOpen() {
  for (const cVI2_2DMenu* pMenu : gUICB_LocalLobbyCallback_DATA.m_DialogMenus)
    if (IsMenuOpen(pMenu)) return true;
  return false;
}

// Compares the players' selected team options pair by pair and stops at the first difference.
// Sides {0, 0, 1} give true through the third player; {2, 2} gives false. Fewer than two players
// give false without a look at their options.
bool PlayersOnTwoSides() {
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return false;
  const uint32_t n = pNet->GetNumLobbyPlayers();
  if (n <= 1) return false;
  int32_t aSide[NETSETUP_MAX_LOBBY_PLAYERS];
  for (int32_t& i : aSide) i = -1;
  for (uint32_t i = 0; i < n && i < NETSETUP_MAX_LOBBY_PLAYERS; ++i) {
    // A player without an option id has no side and keeps -1; a negative id must not reach the
    // unsigned cast.
    const int32_t iOption = pNet->GetLobbyPlayerOptionId(i);
    aSide[i] = iOption < 0 ? -1 : pNet->GetSelectedOptionIndex(static_cast<uint32_t>(iOption));
  }
  for (uint32_t a = 0; a < n && a < NETSETUP_MAX_LOBBY_PLAYERS; ++a)
    for (uint32_t b = 0; b < n && b < NETSETUP_MAX_LOBBY_PLAYERS; ++b)
      if (aSide[b] != -1 && aSide[b] != aSide[a]) return true;
  return false;
}

int32_t MatchStartEvent() {
  XString strOverride;
  // An override that cannot be read is treated like an empty one, and the start takes the ordinary
  // "ON USER 2" way.
  if (SUCCEEDED(GameOptions::GetText("?LoadLandscapeOverride", strOverride)) && !strOverride.IsEmpty()) {
    QebPrintf("UICB_Scene_LocalLobby: the level \"%s\" is forced by the landscape override: the match is the level's\n",
              strOverride.c_str());
    return UICB_SceneSupport::kEvent_User3;
  }
  return UICB_SceneSupport::kEvent_User2;
}

void LogLobbyMatch() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  pNet->SetCurrentOptionList(1);
  // With no scheme selected the index is negative; the log line then prints the text of option 0
  // rather than using the index as it is.
  const int32_t iScheme = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
  XString strTeams;
  for (uint32_t i = 0; i < MatchSpec::GetNumTeams(); ++i)
    strTeams.AppendFormat("%s\"%s\" (%u)", i ? ", " : "", MatchSpec::GetTeamName(i).c_str(), MatchSpec::GetNumZarns(i));
  QebPrintf("UICB_Scene_LocalLobby: the match is the lobby's: teams %s, scheme \"%s\", turn time %u s\n", strTeams.c_str(),
            pNet->GetOptionText(NetSetup::kOption_Scheme, static_cast<uint32_t>(iScheme < 0 ? 0 : iScheme)).c_str(),
            static_cast<unsigned>(MatchSpec::GetTurnTimeSecs()));
  // Each computer team's level, as its AI character plays it.
  for (uint32_t i = 0; i < MatchSpec::GetNumTeams(); ++i) {
    // Team i of the match specification and lobby player i are taken as the same participant. The
    // skill option counts from 0 and is printed from 1, so index 2 reads "level 3".
    const NetSetup::LobbyPlayer* pPlayer = pNet->GetLobbyPlayer(i);
    if (pPlayer == nullptr || !pPlayer->bIsComputer) continue;
    QebPrintf("UICB_Scene_LocalLobby: team %u \"%s\" is the computer's at level %d, played as \"%s\"\n", i,
              MatchSpec::GetTeamName(i).c_str(), pNet->GetSelectedOptionIndex(pPlayer->uSkillOption) + 1,
              MatchSpec::GetTeamAICharacter(i).c_str());
  }
}

// Storing the caller comes first, since the lookups after it go through data.m_pScene. A failed
// lookup is reported and leaves null, and the scene carries on without that element.
int OnEnter(cVI2_2DP* pCaller) {
  UICB_LocalLobbyData& data = gUICB_LocalLobbyCallback_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pEnterGameButton = UICB_SceneSupport::FindElement(
      data.m_pScene, kEnterGameButton,
      "gUICB_LocalLobbyCallback_DATA.m_pEnterGameButton != NULL && \"Failed to find BTN_Panel_01 in the local lobby!\"");
  data.m_pFadePoly = UICB_SceneSupport::FindElement(
      data.m_pScene, kFadePoly, "gUICB_LocalLobbyCallback_DATA.m_pFadePoly && \"Missing Fade_Poly from Local Lobby Screen\"");
  cVI2_2DP* pGroup = data.m_pScene ? data.m_pScene->FindItemByName(kDirtyActionGroup) : nullptr;
  // The type is checked before the cast, so an item of the right name but another type ends up as
  // null and is reported as missing.
  data.m_pDirtyActionGroup = pGroup && pGroup->GetType() == VI2UI_TYPE_MENU ? static_cast<cVI2_2DMenu*>(pGroup) : nullptr;
  if (!data.m_pDirtyActionGroup)
    LobbyReport("gUICB_LocalLobbyCallback_DATA.m_pDirtyActionGroup != NULL && \"Failed to find MNU_DirtyActionGroup6 in "
                "PQX_LocalLobby.bkm!\"");
  data.m_pMaster = UICB_SceneSupport::FindElement(
      data.m_pScene, kMaster,
      "gUICB_LocalLobbyCallback_DATA.m_pMaster != NULL && \"Failed to find MNU_Master in PQX_LocalLobby.bkm!\"");
  cVI2_2DP* pBacker = data.m_pScene ? data.m_pScene->FindItemByName(kThemeBacker) : nullptr;
  data.m_pRLGSkyBox = pBacker && pBacker->GetType() == VI2UI_TYPE_TEXTURE ? static_cast<cVI2_2DTex*>(pBacker) : nullptr;
  if (!data.m_pRLGSkyBox)
    LobbyReport("gUICB_LocalLobbyCallback_DATA.m_pRLGSkyBox != NULL && \"Failed to find TEX_ThemeBacker in "
                "PQX_LocalLobby.bkm!\"");
  data.m_pListener = data.m_pScene ? data.m_pScene->GetListenerMenu() : nullptr;
  if (!data.m_pListener)
    LobbyReport("gUICB_LocalLobbyCallback_DATA.m_pListener != NULL && \"Failed to find MNU_Listener in PQX_LocalLobby.bkm!\"");
  // The dialogs start closed: the scene's entry has shown every item, and
  // an open dialog stills the listener.
  for (const char* pszDialog : kDialogNames) {
    cVI2_2DP* pItem = data.m_pScene ? data.m_pScene->FindItemByName(pszDialog) : nullptr;
    cVI2_2DMenu* pDialogMenu = pItem && pItem->GetType() == VI2UI_TYPE_MENU ? static_cast<cVI2_2DMenu*>(pItem) : nullptr;
    if (!pDialogMenu) LobbyReport("pDialogMenu != NULL && \"Failed to find dialog menu in PQX_LocalLobby.bkm!\"");
    if (pDialogMenu) pDialogMenu->SetActive(false);
    // A missing dialog is stored as null to keep the list in the order of kDialogNames. Appending
    // relies on the list being empty, which Reset sees to when the scene is left.
    data.m_DialogMenus.push_back(pDialogMenu);
  }
  LobbyUpdatePresence();
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) LobbyReport("pNetSetup != NULL");
  if (pNet) {
    pNet->SetCurrentOptionList(1);
    // Scheme 0 supplies the option values first; the player's team and the scheme-modified option
    // are set on top of them.
    pNet->SetOptionsFromScheme(SchemeMan::CopyScheme(0));
    // The primary player, whom the lobby service seats first, plays the
    // team it has in use, else the first team of its own.
    pNet->UpdateLobbyPlayerTeamOption(0);
    pNet->SelectOption(kOptionSchemeModified, 0);
  }
  // Team 0 is held for the primary user while the lobby is open; OnExit puts -1 back.
  UserMan::SetPeepTeam(UserMan::GetPrimaryPeep(), 0);
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->RestartWithNewRules();
  QebPrintf("UICB_Scene_LocalLobby: entered with %u players\n", pNet ? pNet->GetNumLobbyPlayers() : 0u);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_LocalLobbyData& data = gUICB_LocalLobbyCallback_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) LobbyReport("pNetSetup != NULL");
  const bool bCurrent = IsCurrent();
  // While another scene is on top the flag stays raised, so the first update after coming back
  // refreshes the panels.
  if (!bCurrent) data.m_bDirty = true;
  if (pNet) DropDepartedUsers(*pNet, data);
  if (data.m_bDirty && bCurrent && data.m_pDirtyActionGroup && data.m_pScene) {
    const int32_t iGroup = data.m_pDirtyActionGroup->GetNDSID().m_DirtyActionGroup;
    // Without a valid group number nothing is sent and the flag stays up, so the refresh is tried
    // again at the next update.
    if (iGroup != -1) {
      data.m_pScene->SetDirtyAction(iGroup, data.m_pDirtyActionGroup);
      data.m_bDirty = false;
    }
  }
  if (pNet) StartRequest(*pNet, data);
  // Cleared after StartRequest has read it, so one press is acted on once. When another scene is
  // on top the code is left for that scene.
  if (bCurrent) UICB_SceneSupport::SetLastInputCode(0);
  ShowThemeBackground(data);
  if (data.m_pListener) data.m_pListener->SetActive(!IsDialogOpen());
  return 1;
}

int OnResume(cVI2_2DP* /*pCaller*/) {
  // A start may have left the fade switched on, and it would otherwise still be active over the
  // resumed lobby.
  if (gUICB_LocalLobbyCallback_DATA.m_pFadePoly) gUICB_LocalLobbyCallback_DATA.m_pFadePoly->SetActive(false);
  LobbyUpdatePresence();
  const NetSetup* pNet = NetSetup::GetInstance();
  QebPrintf("UICB_Scene_LocalLobby: resumed with %u players\n", pNet ? pNet->GetNumLobbyPlayers() : 0u);
  return 1;
}

// Clears the record, releases the primary user's team and asks the landscape generator to commit;
// OnEnter restarted the generator with new rules.
int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  UserMan::SetPeepTeam(UserMan::GetPrimaryPeep(), -1);
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->RequestCommit();
  return 1;
}

}  // namespace UICB_Scene_LocalLobby

namespace UICBInterface_ALL_SCENE {
// Routes the scene's messages to the handlers named here. The table is constant and holds no
// state; what lasts between calls is in gUICB_LocalLobbyCallback_DATA.
int UICallback_LocalLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_LocalLobby::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_LocalLobby::OnUpdate,
                                                         .pfnExit = &UICB_Scene_LocalLobby::OnExit,
                                                         .pfnResume = &UICB_Scene_LocalLobby::OnResume};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
