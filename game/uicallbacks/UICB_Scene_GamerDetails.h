// The screen that asks the online service for the details of the player it
// was opened for (a leaderboard entry, a rival, a lobby player) and moves
// on ("ON USER 1" of its master menu) once the answer is in. Logic pass of
// the UI only.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_GamerDetailsData {
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  // "ON USER 1" has been started for the answer (once: started again on
  // every update it would never reach its end).
  bool m_bAnswerShown = false;
};
extern UICB_GamerDetailsData gUICB_GamerDetails_DATA;

namespace UICB_Scene_GamerDetails {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0070u;
// The master menu's "ON USER 1" moves on once the answer is in.
inline constexpr cVI2_SceneNeed kNeeds[] = {{"MNU_Master", UICB_SceneSupport::kEvent_User1}};
// The context types the screen is opened for.
inline constexpr uint16_t kContext_User = 13002;
inline constexpr uint16_t kContext_GamerId = 13017;
inline constexpr uint16_t kContext_LeaderboardEntry = 13027;
inline constexpr uint16_t kContext_Rival = 13041;
// No leaderboard.
inline constexpr uint32_t kNoLeaderboard = 0xFFFFFFFFu;
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
// The request of a context (entry index + 1 in the id); false when nothing
// could be asked.
bool RequestDetails(XID context);
}  // namespace UICB_Scene_GamerDetails

namespace UICBInterface_ALL_SCENE {
int UICallback_GamerDetails(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}
