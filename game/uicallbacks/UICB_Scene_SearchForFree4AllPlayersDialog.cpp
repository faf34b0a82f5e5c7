#include "game/uicallbacks/UICB_Scene_SearchForFree4AllPlayersDialog.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_MatchmakingSupport.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_SearchFree4AllPlayersDialogData gUICB_SearchFree4AllPlayersDialog_DATA;

namespace UICB_Scene_SearchForFree4AllPlayersDialog {

namespace {

namespace Support = UICB_MatchmakingSupport;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;
using UICB_SceneSupport::kEvent_User4;
using UICB_SceneSupport::kEvent_User5;

// The dialog waits this long after a search found its match, and the
// master this long after its set-up and after another player was last not
// ready.
constexpr float kFoundSeconds = 2.0f;
constexpr float kReadySeconds = 3.0f;

UICB_SearchFree4AllPlayersDialogData& Data() { return gUICB_SearchFree4AllPlayersDialog_DATA; }

float Now() { return static_cast<float>(Data().m_uTicks) / static_cast<float>(Support::kTicksPerSecond); }

cVI2_2DP* FocusedItem() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
}

}  // namespace

void Reset() { Data() = UICB_SearchFree4AllPlayersDialogData{}; }

void StartMasterEvent(int32_t iType) { UICB_SceneSupport::StartEvent(Data().m_pMasterMenu, iType); }

void ShowSearchError(int32_t iResult) {
  QebPrintf("SearchFree4AllPlayersDialog: the search failed with %d\n", iResult);
  if (iResult == -8)
    StartMasterEvent(kEvent_User2);
  else if (iResult == -2)
    StartMasterEvent(kEvent_User3);
  else
    StartMasterEvent(kEvent_User1);
}

void SetClientTeam() {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  Support::SetLocalSlotTeam(pTeams ? pTeams->GetTeam(0) : nullptr);
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_SearchFree4AllPlayersDialogData& data = Data();
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_SearchFree4AllPlayersDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from CreateNetworkGameDialog "
      "Screen\"");
  data.m_pCancelButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_Cancel",
      "gUICB_SearchFree4AllPlayersDialog_DATA.m_pCancelButton && \"Missing BTN_Cancel from "
      "CreateNetworkGameDialog Screen\"");
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->SetPaused(false);
  Reset();
  return 1;
}

int OnUpdate(cVI2_2DP* pCaller) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 1;
  NetSetup& net = *pNet;
  UICB_SearchFree4AllPlayersDialogData& data = Data();
  ++data.m_uTicks;
  if (UICB_SceneSupport::GetLastInputCode() == 11 && data.m_pCancelButton && FocusedItem() == data.m_pCancelButton &&
      net.IsBusy()) {
    QebPrintf("SearchFree4AllPlayersDialog: the search is cancelled\n");
    net.RequestCancel();
  }
  UICB_SceneSupport::SetLastInputCode(0);
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  switch (data.m_iState) {
    case kState_Start:
      data.m_fStartTime = Now();
      data.m_iState = kState_Search;
      break;
    case kState_Search:
      net.StartFreeForAllSearch();
      data.m_iState = kState_Searching;
      break;
    case kState_Searching:
      // Two devices that found no lobby at the same moment each host one:
      // the lobby service asks the one left alone in its lobby to search
      // again, which then finds the other lobby (as the other searches do).
      // A search that has just ended is dropped too, its match not shown.
      if (net.GetLobbyState().RestartMatchMaking == 1) {
        QebPrintf("SearchFree4AllPlayersDialog: the search starts again\n");
        net.RequestCancel();
        // Taken: only a later status can ask for another start.
        net.EditLobbyState().RestartMatchMaking = 0;
        data.m_iState = kState_Restart;
        break;
      }
      if (net.IsBusy()) break;
      data.m_iResult = net.GetLastResult();
      if (data.m_iResult != 0) {
        data.m_iState = kState_Failed;
      } else {
        StartMasterEvent(kEvent_User5);
        data.m_iState = kState_Found;
      }
      break;
    case kState_Restart:
      Support::RestartOnceIdle(net.IsBusy(), data, kState_Start, [] { Reset(); }, [pCaller] { OnEnter(pCaller); });
      break;
    case kState_Failed:
      ShowSearchError(data.m_iResult);
      data.m_iState = kState_Done;
      break;
    case kState_Found:
      if (Now() >= data.m_fStartTime + kFoundSeconds) data.m_iState = NetSetup::IsSessionMaster() ? kState_Host : kState_Client;
      break;
    case kState_Host:
      net.SetCurrentOptionList(0);
      net.SetOptionsFromScheme(SchemeMan::GetProScheme());
      // The ranked lobby's match takes its rules from the match scheme, not
      // from the options: without this the match starts with no round or
      // turn time at all.
      net.SetMatchScheme(SchemeMan::GetProScheme());
      if (pGenerator) pGenerator->SetPaused(true);
      UICallback_SearchFree4AllPlayersDialog_Host_Set_RandomLandscape();
      data.m_fReadyDeadline = Now() + kReadySeconds;
      data.m_iState = kState_HostWaits;
      break;
    case kState_HostWaits:
      if (!net.GetReadyHelper().AreOthersReady()) {
        data.m_fReadyDeadline = Now() + kReadySeconds;
      } else if (Now() > data.m_fReadyDeadline) {
        QebPrintf("SearchFree4AllPlayersDialog: every other player is ready: the master readies\n");
        net.ReadyUpLocalRival();
        data.m_iState = kState_Generating;
      }
      break;
    case kState_Client:
      SetClientTeam();
      data.m_iState = kState_ClientReady;
      break;
    case kState_ClientReady:
      net.ReadyUpLocalRival();
      data.m_uResendDeadline = data.m_uTicks + Support::kResendTicks;
      data.m_iState = kState_ClientWaits;
      break;
    case kState_ClientWaits:
      if (net.IsReadyCountdownDone()) {
        UICallback_SearchFree4AllPlayersDialog_Rival_Get_RandomLandscape();
        data.m_iState = kState_Generating;
      } else {
        net.ReadyUpLocalRival();
        // A request the master dropped (it came before the master took the
        // reset its sender had taken, or at a revision the master never
        // had) leaves the player pending for ever: it goes again, as the
        // other searches' do.
        if (Support::IsResendDue(data.m_uTicks, data.m_uResendDeadline)) Support::SendReady(true);
      }
      break;
    case kState_Generating:
      if (pGenerator) pGenerator->SetPaused(false);
      if (!pGenerator || !pGenerator->CheckGeneratorState()) {
        StartMasterEvent(kEvent_User4);
        data.m_iState = kState_Done;
      }
      break;
    case kState_Done:
      if (pGenerator) pGenerator->SetPaused(false);
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace UICB_Scene_SearchForFree4AllPlayersDialog

void UICallback_SearchFree4AllPlayersDialog_Host_Set_RandomLandscape() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  RLGRules rules;
  rules.Randomise();
  rules.SetWorldSize(1);
  rules.SetWorldBuildings(true);
  UICB_MatchmakingSupport::GenerateSharedRules(rules);
  // A ranked four-player lobby exchanges table 2, not the options of table
  // 0: the rules' seed goes there too, so every member grows these rules.
  UICB_MatchmakingSupport::PublishSeed(*pNet, rules);
  pNet->SetCurrentOptionList(0);
  UICB_OnlineLobbySupport::WriteOptionsFromRules(*pNet, rules);
}

void UICallback_SearchFree4AllPlayersDialog_Rival_Get_RandomLandscape() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  // The master's seed, where the lobby's exchange brought it; without one,
  // the options of the table this device works on.
  const uint32_t uTable = pNet->GetCurrentOptionList();
  RLGRules published;
  const bool bPublished = UICB_MatchmakingSupport::ReadPublishedSeed(*pNet, published);
  pNet->SetCurrentOptionList(uTable);
  if (bPublished) {
    UICB_MatchmakingSupport::GenerateSharedRules(published);
    return;
  }
  const int32_t iIndex = pNet->GetSelectedOptionIndex(UICB_OnlineLobbySupport::kOption_Theme);
  const WSRM_System* pWorld = WSRM_System::GetInstance();
  const WSRM_Theme* pTheme =
      pWorld ? pWorld->GetThemeManager().GetTheme(static_cast<uint32_t>(iIndex + 1)) : nullptr;
  if (!pTheme) QebAssertFailed(__FILE__, __LINE__, "pTheme!=0");
  const XString theme = pTheme && pTheme->GetName() ? XString(pTheme->GetName()) : XString();
  if (theme.IsEmpty()) QebAssertFailed(__FILE__, __LINE__, "!ThemeName.IsEmpty()");
  const XString themeTemplate = ThemeMan::GetSeedTemplateName(
      theme.c_str() ? theme.c_str() : "",
      static_cast<uint32_t>(pNet->GetSelectedOptionValue(UICB_OnlineLobbySupport::kOption_LandType)),
      static_cast<uint32_t>(pNet->GetSelectedOptionValue(UICB_OnlineLobbySupport::kOption_Variation)));
  if (themeTemplate.IsEmpty()) QebAssertFailed(__FILE__, __LINE__, "!ThemeName.IsEmpty()");
  RLGRules rules;
  rules.SetWorldSeed(static_cast<uint32_t>(pNet->GetSelectedOptionValue(UICB_OnlineLobbySupport::kOption_WorldSeed)));
  rules.SetTheme(theme);
  rules.SetThemeTemplate(themeTemplate);
  rules.SetWorldBuildings(pNet->GetSelectedOptionValue(UICB_OnlineLobbySupport::kOption_Buildings) == 1);
  rules.SetWorldSize(static_cast<int32_t>(pNet->GetSelectedOptionValue(UICB_OnlineLobbySupport::kOption_Level)));
  UICB_MatchmakingSupport::GenerateSharedRules(rules);
}

namespace UICBInterface_ALL_SCENE {
int UICallback_SearchFree4AllPlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  namespace Dialog = UICB_Scene_SearchForFree4AllPlayersDialog;
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &Dialog::OnEnter,
      .pfnUpdate = &Dialog::OnUpdate,
      .pfnExit = &Dialog::OnExit,
      .pfnResume = [](cVI2_2DP*) {
        gUICB_SearchFree4AllPlayersDialog_DATA.m_iState = Dialog::kState_Start;
        return 1;
      }};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
