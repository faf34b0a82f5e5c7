/*
 * Turns the context ID of the flow scene into a gamer code and asks NetSetup for that gamer's
 * details. OnEnter makes the request once, and OnUpdate then starts the master menu's event that
 * moves on. RequestDetails sorts the contexts by type: a leaderboard entry brings its own code and
 * board, while the others are looked up among the rivals or the lobby's players.
 */
#include "game/uicallbacks/UICB_Scene_GamerDetails.h"

#include <vector>

#include "common/ui/cVI2_RFlowScene.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/qebplatform/QebPlatformRival.h"

UICB_GamerDetailsData gUICB_GamerDetails_DATA;

namespace {

// The rival of a 1-based index of the valid confab; 0 when there is none.
uint64_t GamerDetailsRivalCode(uint16_t uIndex) {
  QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid() || uIndex == 0) return 0;
  const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
  // Index 1 is the first rival. With two rivals, index 2 reads rivals[1], while index 3 gives 2 <
  // 2, which fails, and returns 0.
  return uIndex - 1u < rivals.size() ? rivals[uIndex - 1u].GetCode() : 0;
}

// The lobby service asks the platform at once and keeps no request
// pending, so an answer is always in.
bool GamerDetailsAnswered(const NetSetup* /*pNet*/) { return true; }

}  // namespace

namespace UICB_Scene_GamerDetails {

// A code of 0 means no player was found, and nothing is requested for it. A leaderboard entry is
// requested inside its own case because it also passes the board's ID; the other types share the
// request at the end.
bool RequestDetails(XID context) {
  NetSetup* pNet = NetSetup::GetInstance();
  const uint16_t uIndex = context.GetIndex();
  uint64_t uCode = 0;
  switch (context.GetType()) {
    case kContext_LeaderboardEntry: {
      // An entry of the board the leaderboard service downloaded.
      const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
      // The context counts from 1 and the board from 0. Index 0 is turned away first, since taking
      // 1 from it would not give a valid entry.
      const NetLeaderboards::Entry* pEntry = pBoards && uIndex > 0 ? pBoards->GetEntry(uIndex - 1u) : nullptr;
      if (!pNet || !pEntry || pEntry->uGamerCode == 0) return false;
      pNet->RequestGamerDetails(pEntry->uGamerCode, true, static_cast<uint32_t>(pEntry->uLeaderboardId));
      return true;
    }
    case kContext_User:
      uCode = GamerDetailsRivalCode(uIndex);
      break;
    case kContext_GamerId:
      if (pNet && Platform::GetConfab().IsValid() && uIndex > 0) uCode = pNet->GetLobbyPlayerCode(uIndex - 1u);
      break;
    case kContext_Rival:
      if (pNet) uCode = GamerDetailsRivalCode(uIndex);
      break;
    default:
      return false;
  }
  if (!pNet || uCode == 0) return false;
  pNet->RequestGamerDetails(uCode, false, kNoLeaderboard);
  return true;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_GamerDetailsData& data = gUICB_GamerDetails_DATA;
  // The scene has no exit handler, so the data is made afresh here. That also lowers
  // m_bAnswerShown, without which a second visit would not start the event.
  data = UICB_GamerDetailsData();
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  data.m_pMasterMenu = data.m_pScene ? data.m_pScene->FindItemByName("MNU_Master") : nullptr;
  if (data.m_pFlowScene) RequestDetails(data.m_pFlowScene->GetContextID());
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  if (!GamerDetailsAnswered(NetSetup::GetInstance())) return 1;
  UICB_GamerDetailsData& data = gUICB_GamerDetails_DATA;
  // The flag takes StartEvent's result, so a start that fails is tried again on the next update.
  if (!data.m_bAnswerShown)
    data.m_bAnswerShown = UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User1);
  return 0;
}

}  // namespace UICB_Scene_GamerDetails

namespace UICBInterface_ALL_SCENE {
int UICallback_GamerDetails(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_GamerDetails::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_GamerDetails::OnUpdate};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
