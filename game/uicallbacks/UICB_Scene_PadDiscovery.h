// The screen that adds a player on a newly found controller: its data
// record, kept in static storage from start-up, and its reset (start-up and
// exit). The scene's callbacks, which fill the record, come with the scene.
#pragma once

#include <cstdint>

#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_PadDiscoveryData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pNavBack = nullptr;      // "MNU_NavBack"
  cVI2_2DP* m_pLoadingIcon = nullptr;  // "MNU_PairingPad"
  // The local user being added: none until one is.
  PeepIndex m_JoiningPeep = UserMan::kNoPeep;
  // The lobby slot the new player got; -1 before one is.
  int32_t m_iJoinedSlot = -1;
  // The platform's user selector, while one is open.
  QebPlatform::Gopher m_UserSelectorRequest;
  // Discovery is off until the screen starts it.
  bool m_bDiscoveryStopped = true;
  bool m_bJoinDone = false;
  bool m_bTeamsPending = false;
};
extern UICB_PadDiscoveryData gUICB_PadDiscovery_DATA;

namespace UICB_Scene_PadDiscovery {
// The start-up record again: the user selector's request released.
void Reset();
}  // namespace UICB_Scene_PadDiscovery
