/*
 * Takes the player from the start press to the front end: it finds the controller that pressed
 * start, signs its user in, waits for the storage, hands the gamer to the save manager and loads
 * the settings before the fade begins. OnUpdate runs this as a state machine over one global data
 * struct, whose scene elements OnEnter looks up first. While the splash clip plays, no state runs.
 * A failed sign-in, an ended portal or a missing gamer leads back to the controller discovery with
 * the prompt shown again; an unreadable save adds a question to the player before the settings are
 * loaded.
 */
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"

#include <vector>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/IXAnalyticsManager.h"

UICB_SplashScreenData gUICB_SplashScreen_DATA;

namespace {

// The file and line reported are those of this helper for every caller, so the text has to tell
// which check failed.
void SplashReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// The signed-in gamer to the save manager; the scene then waits for the
// manager to be idle.
void SplashHandGamerToSaves(const QebPlatform::Gamer& gamer) {
  UICB_SceneSupport::HandGamerToSaves(gamer);
  QebPrintf("UICB_Scene_SplashScreen: gamer %016llX handed to the save manager\n",
            static_cast<unsigned long long>(gamer.GetCode()));
}

// The peep's saved settings into the UI data cache.
void SplashLoadPeepSettings(PeepIndex uPeep) {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->LoadSettings(uPeep);
  QebPrintf("UICB_Scene_SplashScreen: settings of peep %u loaded\n", static_cast<unsigned>(uPeep));
}

// Whether the bridge's platform target signs in without a login list.
// Every target of this build takes the list.
bool SplashBridgeSkipsLoginList(const QebPlatform::Bridge& /*bridge*/) { return false; }

// Without a save manager this counts as idle, as kState_WaitSaves would otherwise never end.
bool SplashIsSaveIdle() {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return !pSaves || pSaves->IsIdle();
}

// Items the scene lacks are passed over, so a scene without the choice can still be entered, where
// OnEnter hides them.
void SplashShowSaveChoice(bool bShow) {
  cVI2_2DScene* pScene = gUICB_SplashScreen_DATA.m_pScene;
  if (pScene == nullptr) return;
  for (const char* pszName : UICB_Scene_SplashScreen::kSaveChoiceItems)
    if (cVI2_2DP* pItem = pScene->FindItemByName(pszName)) pItem->SetActive(bShow);
}

// The player's save could not be read (and was kept): the scene asks what
// to do, with "Play on without saving" focused. False when the scene has
// no such choice: the game plays on without saving.
bool SplashOfferSaveChoice() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  cVI2_2DP* pPlayOn =
      data.m_pScene != nullptr ? data.m_pScene->FindItemByName(UICB_Scene_SplashScreen::kPlayOnButton) : nullptr;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // Checked before anything is shown, so a refusal leaves the scene untouched and OnUpdate goes
  // straight on to loading the settings.
  if (pPlayOn == nullptr || p2D == nullptr) {
    SplashReport("pPlayOn != NULL && \"Missing BTN_PlayOn from SplashScreen Screen\"");
    return false;
  }
  SplashShowSaveChoice(true);
  // The buttons join the scene's navigation (left and right move between
  // them), "Play on without saving" focused.
  cVI2_FocusSystem& focus = data.m_pScene->GetFocusSystem();
  focus.Rebuild(nullptr, false);
  // SplashTakeSaveChoice reads its answer from the navigation's focused item, so the navigation is
  // set directly when the focus system does not take the button.
  if (!focus.FocusItem(pPlayOn)) p2D->GetNavigation().SetFocusedItem(pPlayOn);
  // The start press is not an answer.
  UICB_SceneSupport::SetLastInputCode(0);
  QebPrintf("UICB_Scene_SplashScreen: the save cannot be read: the player chooses to play on without saving or to "
            "start a new save\n");
  return true;
}

// The answer, once a button is pressed: true when the player has chosen.
bool SplashTakeSaveChoice() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  // The code is taken and cleared whatever it is, so each press is judged once, against the button
  // focused at that moment.
  const int32_t iCode = UICB_SceneSupport::GetLastInputCode();
  UICB_SceneSupport::SetLastInputCode(0);
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (iCode != cVI2_Navigation::kCodeAccept || p2D == nullptr || data.m_pScene == nullptr) return false;
  const cVI2_2DP* pFocused = p2D->GetNavigation().GetFocusedItem();
  // Must come before the comparisons: a button the scene lacks is looked up as null and would
  // match an absent focus, giving an answer nobody chose.
  if (pFocused == nullptr) return false;
  if (pFocused == data.m_pScene->FindItemByName(UICB_Scene_SplashScreen::kPlayOnButton)) {
    QebPrintf("UICB_Scene_SplashScreen: play on without saving: the save is kept as it is\n");
  } else if (pFocused == data.m_pScene->FindItemByName(UICB_Scene_SplashScreen::kNewSaveButton)) {
    SaveGameMan* pSaves = SaveGameMan::GetInstance();
    // A press while the manager is busy is dropped: the choice stays on screen and the player has
    // to press again.
    if (pSaves == nullptr || !pSaves->IsIdle()) return false;
    QebPrintf("UICB_Scene_SplashScreen: a new save is started over the one that cannot be read\n");
    pSaves->CreateNewSave(data.m_Gamer, false);
  } else {
    return false;
  }
  // Both answers end here. The buttons are hidden before the rebuild is requested, and the focus
  // is taken from them in the focus system and in the navigation alike, so that a later press
  // cannot act on a hidden button.
  SplashShowSaveChoice(false);
  data.m_pScene->GetFocusSystem().FocusItem(nullptr);
  p2D->GetNavigation().SetFocusedItem(nullptr);
  data.m_pScene->GetFocusSystem().RequestRebuild();
  // Without this mark, a save that still counts as failed after "Play on without saving" would
  // bring the question back as soon as kState_WaitSaves runs again.
  data.m_bSaveChoiceMade = true;
  return true;
}

bool SplashSaveUnreadable() {
  const UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return !data.m_bSaveChoiceMade && pSaves != nullptr && data.m_Gamer.IsValid() && pSaves->HasLoadFailed(data.m_Gamer);
}

void SplashShowPrompt(bool bShow) {
  if (cVI2_2DP* pPrompt = gUICB_SplashScreen_DATA.m_ButtonTextItem) pPrompt->SetActive(bShow);
}

// The movie gate: true while the clip's "ON USER 2" plays.
bool SplashMovieHolds() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  // Latched: once the clip has been seen to end, a later start of the same event no longer holds
  // the scene.
  if (data.m_bMovieDone) return false;
  const cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(data.m_pMovie, UICB_SceneSupport::kEvent_User2);
  if (!pEvent) return false;
  // m_bMovieSeen tells a clip that has not started from one that has ended, as the event is
  // inactive in both cases. With the event active for 300 updates, those 300 return true; the next
  // one sets m_bMovieDone and returns false, so the state machine runs in that same update.
  if (pEvent->IsActive()) {
    data.m_bMovieSeen = true;
    ++data.m_iMovieHeldUpdates;
    return true;
  }
  if (data.m_bMovieSeen) {
    data.m_bMovieDone = true;
    QebPrintf("UICB_Scene_SplashScreen: the clip has played (it held the scene for %d updates)\n",
              static_cast<int>(data.m_iMovieHeldUpdates));
  }
  return false;
}

// Discovery stops with this press, which is why the failure paths return to kState_SetUpDiscovery
// and not to kState_WaitStart.
void SplashOnStartPressed(PeepIndex uPeep) {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  SplashShowPrompt(false);
  UserMan::StopPadDiscovery();
  UserMan::SetPrimaryPeep(uPeep);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_LobbyPeeps[0] = static_cast<int32_t>(uPeep);
  SoundMan::PlaySound("Zarns/Frontend/UI/UI_Select");
  QebPrintf("UICB_Scene_SplashScreen: peep %u pressed start\n", static_cast<unsigned>(uPeep));
  // A portal that is already valid is reused instead of opening a second one. Whether it still
  // runs is checked by kState_WaitStorage, which goes back to the start press if it has ended.
  if (Platform::GetPortal().IsValid()) {
    data.m_SignInLogin = UserMan::GetPeepLogin(uPeep);
    QebPrintf("UICB_Scene_SplashScreen: signed in already, waiting for the storage\n");
    data.m_iState = UICB_Scene_SplashScreen::kState_WaitStorage;
    return;
  }
  const QebPlatform::Bridge bridge = Platform::GetBridge();
  if (SplashBridgeSkipsLoginList(bridge))
    data.m_SignInLogin = QebPlatform::Login();
  else
    data.m_SignInLogin = UserMan::GetPeepLogin(uPeep);
  std::vector<QebPlatform::Login> logins;
  // The list holds one login or none. With none, the sign-in login stays invalid until
  // SplashTakeGamer takes it from the first gamer of the portal.
  if (data.m_SignInLogin.IsValid()) logins.push_back(data.m_SignInLogin);
  QebPrintf("UICB_Scene_SplashScreen: sign-in started with %u login(s)\n", static_cast<unsigned>(logins.size()));
  Platform::OpenPortal(logins);
  data.m_iState = UICB_Scene_SplashScreen::kState_SignIn;
}

// False (and back to the start press) when no gamer of the portal has the
// sign-in login: another player's saves are never opened for this one.
bool SplashTakeGamer() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  // The first gamer stands in only when no login is known. With a valid login that matches nobody,
  // the search below fails and the first gamer is not used.
  if (!data.m_SignInLogin.IsValid() && !gamers.empty()) data.m_SignInLogin = gamers.front().GetLogin();
  const QebPlatform::Gamer gamer = UICB_Scene_SplashScreen::FindSignedInGamer(gamers, data.m_SignInLogin);
  if (!gamer.IsValid()) {
    SplashReport("gamer.IsValid()");
    return false;
  }
  // The primary user plays as the signed-in gamer.
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  // A primary peep that already has a valid sibling keeps it; an inactive one is left alone.
  if (UserMan::IsPeepActive(uPrimary) && !UserMan::GetPeepSibling(uPrimary).IsValid())
    UserMan::SetPeep(uPrimary, true, Sibling(gamer, 0));
  SplashHandGamerToSaves(gamer);
  // Kept for the save question: SplashSaveUnreadable asks about this gamer's save and
  // SplashTakeSaveChoice creates the new one for it. The mark is cleared along with it, so an
  // earlier answer does not count for this gamer.
  data.m_Gamer = gamer;
  data.m_bSaveChoiceMade = false;
  if (IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(true)) pAnalytics->SendGameBooted(gamer.GetUniqueId());
  return true;
}

}  // namespace

namespace UICB_Scene_SplashScreen {

// The login is copied out first because the assignment overwrites the whole struct. The movie
// marks are cleared with the rest, so the clip can hold the scene again on the next entry.
void Reset() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  const QebPlatform::Login login = data.m_SignInLogin;
  data = UICB_SplashScreenData();
  data.m_SignInLogin = login;
}

// The first match wins. An empty list or no match gives a default gamer, which SplashTakeGamer
// recognises by IsValid.
QebPlatform::Gamer FindSignedInGamer(const std::vector<QebPlatform::Gamer>& gamers, const QebPlatform::Login& login) {
  for (const QebPlatform::Gamer& gamer : gamers)
    if (gamer.GetLogin() == login) return gamer;
  return QebPlatform::Gamer();
}

// Other scenes are not restricted here. The splash scene takes input once its own scene is stored
// and the discovery is set up; after Reset the stored scene is null, so it takes none until it is
// entered again.
bool TakesInput(const cVI2_RFlowScene& scene) {
  if (scene.GetSceneCallback() != &UICBInterface_ALL_SCENE::UICallback_SplashScreen) return true;
  const UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  return data.m_pScene != nullptr && data.m_pScene == scene.GetScene() &&
         data.m_iState != kState_SetUpDiscovery;
}

int OnEnter(cVI2_2DP* pCaller) {
  gRFlowSystem.MakeSystemMenusDeletable();
  gRFlowSystem.ClearExceptionDialogs();
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  // Has to precede the lookups and SplashShowSaveChoice, which all work on the stored scene.
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, kMasterMenu,
      "gUICB_SplashScreen_DATA.m_pMasterMenu && \"Missing MNU_Msster from SplashScreen Screen\"");
  data.m_pFadePoly = UICB_SceneSupport::FindElement(
      data.m_pScene, kFadePoly, "gUICB_SplashScreen_DATA.m_pFadePoly && \"Missing Fade_Poly from SplashScreen Screen\"");
  data.m_pMovie = UICB_SceneSupport::FindElement(
      data.m_pScene, kMovie, "gUICB_SplashScreen_DATA.m_pMovie && \"Missing MOV_Splash from SplashScreen Screen\"");
  data.m_ButtonTextItem = UICB_SceneSupport::FindElement(
      data.m_pScene, kButtonPrompt,
      "gUICB_SplashScreen_DATA.m_ButtonTextItem && \"Missing TXT_ButtonPrompt from SplashScreen Screen\"");
  SplashShowSaveChoice(false);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  // Holds every state, not just the start press: a sign-in result that arrives during the clip is
  // looked at afterwards.
  if (SplashMovieHolds()) return 1;
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  switch (data.m_iState) {
    case kState_SetUpDiscovery:
      UserMan::ResetControllerConnections();
      UserMan::RebuildInputActions();
      // A result other than 0 keeps the state, so the reset and the rebuild of the input actions
      // are repeated on the next update too.
      if (UserMan::UpdatePadDiscovery(1) == 0) data.m_iState = kState_WaitStart;
      break;
    case kState_WaitStart: {
      const QebPlatform::Bridge bridge = Platform::GetBridge();
      if (bridge.GetResult() != QebPlatform::kResult_Running) QebPrintf("  Bridge problem /n");
      const PeepIndex uPeep = UserMan::GetDiscoveredPeep(1);
      // Until someone has pressed start there is no active peep to go on with, and the scene keeps
      // waiting.
      if (!UserMan::IsPeepActive(uPeep)) break;
      SplashOnStartPressed(uPeep);
      break;
    }
    case kState_SignIn: {
      const QebPlatform::Result result = Platform::GetPortal().GetResult();
      // Three ways out of one result: pending waits, running goes on to the storage, and
      // everything else counts as a failed sign-in. The prompt has to be shown again because the
      // start press hid it.
      if (result == QebPlatform::kResult_Pending) break;
      if (result == QebPlatform::kResult_Running) {
        data.m_iState = kState_WaitStorage;
        break;
      }
      QebPrintf("UICB_Scene_SplashScreen: the sign-in failed, press start again\n");
      data.m_iState = kState_SetUpDiscovery;
      SplashShowPrompt(true);
      break;
    }
    case kState_WaitStorage: {
      // A portal that stopped (the player signed out) or that the platform
      // has let go of brings no storage: the player presses start again
      // once the platform is ready for a new sign-in.
      const QebPlatform::Portal portal = Platform::GetPortal();
      const QebPlatform::Result portalResult = portal.GetResult();
      if (!portal.IsValid() ||
          (portalResult != QebPlatform::kResult_Running && portalResult != QebPlatform::kResult_Pending)) {
        QebPrintf("UICB_Scene_SplashScreen: the platform's sign-in has ended, press start again\n");
        data.m_iState = kState_SetUpDiscovery;
        SplashShowPrompt(true);
        break;
      }
      // Storage that is not running is simply waited for, whatever its result; the portal check
      // above is what ends a wait that can no longer succeed.
      if (Platform::GetStorage().GetResult() != QebPlatform::kResult_Running) break;
      if (!SplashTakeGamer()) {
        data.m_iState = kState_SetUpDiscovery;
        SplashShowPrompt(true);
        break;
      }
      data.m_iState = kState_WaitSaves;
      break;
    }
    case kState_WaitSaves:
      // Passed through twice when the player is asked: first for the loading of the save, then
      // after the answer, when a new save may still be being written.
      if (!SplashIsSaveIdle()) break;
      // The order matters, as the second call shows the buttons and moves the focus. If it returns
      // false, the code runs on and loads the settings without asking.
      if (SplashSaveUnreadable() && SplashOfferSaveChoice()) {
        data.m_iState = kState_SaveChoice;
        break;
      }
      SplashLoadPeepSettings(UserMan::GetPrimaryPeep());
      data.m_iState = kState_WaitLeave;
      break;
    case kState_SaveChoice:
      // A new save is written before the scene goes on.
      if (SplashTakeSaveChoice()) data.m_iState = kState_WaitSaves;
      break;
    case kState_WaitLeave:
      // An exception dialog holds the scene here, so the fade does not start underneath it.
      if (gRFlowSystem.IsExceptionDialogShown()) break;
      gRFlowSystem.m_bInterruptible = false;
      UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_SceneSupport::kEvent_User2);
      // Moving on at once makes the fade event start a single time.
      data.m_iState = kState_Leaving;
      break;
    // Has its own case so that waiting for the scene to go is not reported as an unhandled state
    // on each update.
    case kState_Leaving:
      break;
    default:
      SplashReport("0 && \"Unhandled state in Splash Screen\"");
      break;
  }
  return 1;
}

}  // namespace UICB_Scene_SplashScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_SplashScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_SplashScreen::OnEnter,
      .pfnUpdate = &UICB_Scene_SplashScreen::OnUpdate,
      .pfnExit = [](cVI2_2DP*) {
        UICB_Scene_SplashScreen::Reset();
        return 1;
      }};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
