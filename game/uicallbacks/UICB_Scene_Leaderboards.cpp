/*
 * Turns the two drop-downs' selection ids into a board name and a filter, and runs a small request
 * state machine over them. OnUpdate compares the current ids with the ones kept in the screen's
 * global record, and a difference puts the state back to kState_Request. Request reads the ids
 * from that record, so they have to be stored before the switch runs. The service is polled
 * through IsIdle and GetStatus, and nothing calls back into the scene when the scores arrive.
 */
#include "game/uicallbacks/UICB_Scene_Leaderboards.h"

#include <string>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_LeaderboardsScreenData gUICB_LeaderboardsScreenCallback_DATA;

namespace {

// A drop-down's choice as its data binding leaves it on the item: the id of
// the entry chosen last (the store's current entry once the list is filled),
// whose low 16 bits are the entry's index plus 1 (0: none). The item's own
// user data is not it: the data binding never writes that.
uint32_t Selection(const cVI2_2DP* pDropdown) { return pDropdown ? pDropdown->GetNDSGlobalContext() : 0u; }
// An id of 0 gives -1, which Request turns away. An id of 0x00030002 gives index 1, because its
// high half is dropped.
int32_t SelectedIndex(uint32_t uSelection) { return static_cast<int32_t>(uSelection & 0xFFFFu) - 1; }

// State 0: the request of the chosen board and filter, once the service is
// idle and both choices name one.
void Request(UICB_LeaderboardsScreenData& data, NetLeaderboards* pBoards) {
  using namespace UICB_Scene_Leaderboards;
  // The state stays at kState_Request while the service is busy, so the next update tries again.
  if (!pBoards || !pBoards->IsIdle()) return;
  int32_t iLevel = 0;
  const char* pszBoard = nullptr;
  // A screen without the level drop-down keeps iLevel at 0, which passes the check below, and
  // takes the service's default board.
  if (data.m_pLevelDropdown) {
    iLevel = SelectedIndex(data.m_uLastLevelSelection);
    pszBoard = pBoards->GetLevelBoardName(iLevel);
  } else {
    pszBoard = pBoards->GetDefaultBoardName();
  }
  const int32_t iFilter = SelectedIndex(data.m_uLastFilterSelection);
  const NetLeaderboards::Filter* pFilter =
      iFilter >= 0 ? NetLeaderboards::GetFilter(static_cast<uint32_t>(iFilter)) : nullptr;
  // Nothing is sent and the state is left alone until both choices name an entry, so the lookup is
  // repeated on each update until then.
  if (iLevel < 0 || iFilter < 0 || pszBoard == nullptr || pFilter == nullptr) return;
  // The filter picks between two boards of one level: "X" becomes "XMonthly" for a monthly filter.
  const std::string strBoard = std::string(pszBoard) + (pFilter->bMonthly ? "Monthly" : "");
  bool bRefused = false;
  const char* pszFilter = pFilter->pszText ? pFilter->pszText : "";
  pBoards->RequestScores(strBoard.c_str(), pszFilter, 1, false, bRefused);
  // A refused request is not lost: OnUpdate goes back to kState_Request once the service is idle
  // with status 0.
  data.m_iRequestState = bRefused ? kState_Refused : kState_Downloading;
  QebPrintf("UICB_Scene_Leaderboards: board \"%s\" asked for with \"%s\"%s\n", strBoard.c_str(), pszFilter,
            bRefused ? ", waiting for access" : "");
}

}  // namespace

namespace UICB_Scene_Leaderboards {

// The fresh record has both kept selections at 0 and the state at kState_Request, which is what
// the next visit starts from.
void Reset() { gUICB_LeaderboardsScreenCallback_DATA = UICB_LeaderboardsScreenData(); }

int OnEnter(cVI2_2DP* pCaller) {
  UICB_LeaderboardsScreenData& data = gUICB_LeaderboardsScreenCallback_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_LeaderboardsScreenCallback_DATA.m_pMasterMenu && \"Missing MNU_Master from LeaderboardsScreenCallback "
      "Screen\"");
  data.m_pListener = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Listener",
      "gUICB_LeaderboardsScreenCallback_DATA.m_pListener && \"Missing m_pListener from LeaderboardsScreenCallback "
      "Screen\"");
  data.m_pFilterDropdown = UICB_SceneSupport::FindElement(
      data.m_pScene, "DD_Leaderboard",
      "gUICB_LeaderboardsScreenCallback_DATA.m_pFilterDropdown && \"Missing MNU_LeaderboardSelection from "
      "LeaderboardsScreenCallback Screen\"");
  // Looked up directly, without the message text the required elements pass, since a screen may
  // lack it. OnUpdate and Request test the pointer before they use the level.
  data.m_pLevelDropdown = data.m_pScene ? data.m_pScene->FindItemByName("DD_Level") : nullptr;
  data.m_pLeaderboardEntries = UICB_SceneSupport::FindElement(
      data.m_pScene, "LT_LeaderboardEntries",
      "gUICB_LeaderboardsScreenCallback_DATA.m_pLeaderboardEntries && \"Missing LT_LeaderboardEntries from "
      "LeaderboardsScreenCallback Screen\"");
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, true);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_LeaderboardsScreenData& data = gUICB_LeaderboardsScreenCallback_DATA;
  const uint32_t uFilter = Selection(data.m_pFilterDropdown);
  const uint32_t uLevel = Selection(data.m_pLevelDropdown);
  // A changed choice restarts from any state, even in the middle of a download or after an error.
  // A download under way is not cut short by this, because Request waits for the service to be
  // idle.
  if ((data.m_pLevelDropdown && uLevel != data.m_uLastLevelSelection) || uFilter != data.m_uLastFilterSelection)
    data.m_iRequestState = kState_Request;
  data.m_uLastFilterSelection = uFilter;
  if (data.m_pLevelDropdown) data.m_uLastLevelSelection = uLevel;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  switch (data.m_iRequestState) {
    case kState_Request:
      Request(data, pBoards);
      break;
    case kState_Refused:
      // Access is being waited for here. An idle service with status 0 is asked again, and any
      // other status ends in the error state.
      if (pBoards && pBoards->IsIdle()) data.m_iRequestState = pBoards->GetStatus() != 0 ? kState_Error : kState_Request;
      break;
    case kState_Downloading:
      if (pBoards && pBoards->IsIdle()) {
        // The list is marked whether the download succeeded or failed. The state leaves
        // kState_Downloading right after, so this happens once for each download.
        if (data.m_pLeaderboardEntries) data.m_pLeaderboardEntries->MarkDirty(cVI2_2DP::kDirtyData);
        data.m_iRequestState = pBoards->GetStatus() != 0 ? kState_Error : kState_Shown;
        if (data.m_iRequestState == kState_Shown)
          QebPrintf("UICB_Scene_Leaderboards: %u rows of board \"%s\" with \"%s\" shown\n", pBoards->GetCount(),
                    pBoards->GetRequestedBoard().c_str(), pBoards->GetRequestedFilter().c_str());
        else
          QebPrintf("UICB_Scene_Leaderboards: board \"%s\" could not be read (%d)\n",
                    pBoards->GetRequestedBoard().c_str(), pBoards->GetStatus());
      }
      break;
    // Only a changed choice or the scene's exit leads out of this state.
    case kState_Error:
      UICB_SceneSupport::StartEvent(data.m_pListener, kEvent_BackReleased);
      break;
    case kState_Shown:
      // The service is still watched after the rows are shown, so an error that turns up later
      // also leads to kState_Error.
      if (pBoards && pBoards->GetStatus() != 0) data.m_iRequestState = kState_Error;
      break;
    // A number outside the enum, such as 1, falls back to a new request.
    default:
      data.m_iRequestState = kState_Request;
      break;
  }
  return 1;
}

// Takes back the gamer's involvement that OnEnter set, so the two have to stay paired.
int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, false);
  return 1;
}

}  // namespace UICB_Scene_Leaderboards

namespace UICBInterface_ALL_SCENE {
int UICallback_Leaderboards(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_Leaderboards::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_Leaderboards::OnUpdate,
                                                         .pfnExit = &UICB_Scene_Leaderboards::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
