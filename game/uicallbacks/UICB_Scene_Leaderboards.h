// The leaderboards screen: the leaderboard filter and (where the screen has
// one) the level chosen in its two drop-downs name a board and a filter;
// the scene asks the leaderboard service for their scores once it is idle,
// has the entry list filled again once they have arrived, and on an error
// of the service starts its listener menu's "ON BACK RELEASED" on every
// update. A change of either choice asks again. While the screen is up the
// primary player's gamer is involved in the online menus. Logic pass of
// the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_LeaderboardsScreenData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  cVI2_2DP* m_pListener = nullptr;
  cVI2_2DP* m_pFilterDropdown = nullptr;
  cVI2_2DP* m_pLevelDropdown = nullptr;  // optional
  cVI2_2DP* m_pLeaderboardEntries = nullptr;
  uint32_t m_uLastLevelSelection = 0;
  uint32_t m_uLastFilterSelection = 0;
  int32_t m_iRequestState = 0;
};
extern UICB_LeaderboardsScreenData gUICB_LeaderboardsScreenCallback_DATA;

namespace UICB_Scene_Leaderboards {
enum RequestState : int32_t {
  kState_Request = 0,
  kState_Refused = 2,
  kState_Downloading = 3,
  kState_Error = 4,
  kState_Shown = 5,
};
// The "ON BACK RELEASED" event type.
inline constexpr int32_t kEvent_BackReleased = 42;
void Reset();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_Leaderboards

namespace UICBInterface_ALL_SCENE {
int UICallback_Leaderboards(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}
