#include "game/uicallbacks/UICB_Scene_SplashScreen.h"

#include <vector>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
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

bool SplashIsSaveIdle() {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return !pSaves || pSaves->IsIdle();
}

void SplashShowPrompt(bool bShow) {
  if (cVI2_2DP* pPrompt = gUICB_SplashScreen_DATA.m_ButtonTextItem) pPrompt->SetActive(bShow);
}

// The movie gate: true while the clip's "ON USER 2" plays.
bool SplashMovieHolds() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  if (data.m_bMovieDone) return false;
  const cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(data.m_pMovie, UICB_SceneSupport::kEvent_User2);
  if (!pEvent) return false;
  if (pEvent->IsActive()) {
    data.m_bMovieSeen = true;
    return true;
  }
  if (data.m_bMovieSeen) data.m_bMovieDone = true;
  return false;
}

void SplashOnStartPressed(PeepIndex uPeep) {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  SplashShowPrompt(false);
  UserMan::StopPadDiscovery();
  UserMan::SetPrimaryPeep(uPeep);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_LobbyPeeps[0] = static_cast<int32_t>(uPeep);
  SoundMan::PlaySound("Zarns/Frontend/UI/UI_Select");
  QebPrintf("UICB_Scene_SplashScreen: peep %u pressed start\n", static_cast<unsigned>(uPeep));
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
  if (!data.m_SignInLogin.IsValid() && !gamers.empty()) data.m_SignInLogin = gamers.front().GetLogin();
  const QebPlatform::Gamer gamer = UICB_Scene_SplashScreen::FindSignedInGamer(gamers, data.m_SignInLogin);
  if (!gamer.IsValid()) {
    SplashReport("gamer.IsValid()");
    return false;
  }
  // The primary user plays as the signed-in gamer.
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  if (UserMan::IsPeepActive(uPrimary) && !UserMan::GetPeepSibling(uPrimary).IsValid())
    UserMan::SetPeep(uPrimary, true, Sibling(gamer, 0));
  SplashHandGamerToSaves(gamer);
  if (IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(true)) pAnalytics->SendGameBooted(gamer.GetUniqueId());
  return true;
}

}  // namespace

namespace UICB_Scene_SplashScreen {

void Reset() {
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  const QebPlatform::Login login = data.m_SignInLogin;
  data = UICB_SplashScreenData();
  data.m_SignInLogin = login;
}

QebPlatform::Gamer FindSignedInGamer(const std::vector<QebPlatform::Gamer>& gamers, const QebPlatform::Login& login) {
  for (const QebPlatform::Gamer& gamer : gamers)
    if (gamer.GetLogin() == login) return gamer;
  return QebPlatform::Gamer();
}

int OnEnter(cVI2_2DP* pCaller) {
  gRFlowSystem.MakeSystemMenusDeletable();
  gRFlowSystem.ClearExceptionDialogs();
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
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
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  if (SplashMovieHolds()) return 1;
  UICB_SplashScreenData& data = gUICB_SplashScreen_DATA;
  switch (data.m_iState) {
    case kState_SetUpDiscovery:
      UserMan::ResetControllerConnections();
      UserMan::RebuildInputActions();
      if (UserMan::UpdatePadDiscovery(1) == 0) data.m_iState = kState_WaitStart;
      break;
    case kState_WaitStart: {
      const QebPlatform::Bridge bridge = Platform::GetBridge();
      if (bridge.GetResult() != QebPlatform::kResult_Running) QebPrintf("  Bridge problem /n");
      const PeepIndex uPeep = UserMan::GetDiscoveredPeep(1);
      if (!UserMan::IsPeepActive(uPeep)) break;
      SplashOnStartPressed(uPeep);
      break;
    }
    case kState_SignIn: {
      const QebPlatform::Result result = Platform::GetPortal().GetResult();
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
      if (!SplashIsSaveIdle()) break;
      SplashLoadPeepSettings(UserMan::GetPrimaryPeep());
      data.m_iState = kState_WaitLeave;
      break;
    case kState_WaitLeave:
      if (gRFlowSystem.IsExceptionDialogShown()) break;
      gRFlowSystem.m_bInterruptible = false;
      UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_SceneSupport::kEvent_User2);
      data.m_iState = kState_Leaving;
      break;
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
