// The screen that adds one more local player to the local lobby: it waits
// for "start" on a controller no local user owns, signs that controller's
// user in (the platform's user selector when it has no account), and seats
// the user in the next free lobby slot with a saved team; an account that
// is already in the lobby, or a press of the screen's button, adds a guest
// on that account instead ("Gui.GuestOf", numbered per host).
#pragma once

#include <cstdint>
#include <string>

#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;
class Sibling;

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

inline constexpr const char* kNavBack = "MNU_NavBack";
inline constexpr const char* kPairingPad = "MNU_PairingPad";
inline constexpr int32_t kInputItemPressed = 11;

// The start-up record again: the user selector's request released.
void Reset();

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);

// Seats a signed-in user: a lobby player named after its gamer, the peep in
// the slot's cache record, its save data asked for, its team chosen once
// the save manager is idle. False (reported, nothing changed) when the
// lobby is full or there is no saved team.
bool AddLocalPlayer(const Sibling& sibling);
// Seats a guest of the GUI user's account (of its host when the user is a
// guest itself), numbered with the smallest guest number no slot has, and
// chooses its team at once. False (reported, nothing changed) when the
// lobby is full or there is no saved team.
bool AddGuest(int32_t iGuiUser);
// The smallest guest number from 1 that no lobby slot has (6 at most).
int32_t NextGuestNumber();
// "Gui.GuestOf" with the number and the host's name (cut to 16 characters
// and "..." when longer), or "Guest %u of %s" without that text.
std::string GuestName(int32_t iNumber, const std::string& strHost);

}  // namespace UICB_Scene_PadDiscovery
