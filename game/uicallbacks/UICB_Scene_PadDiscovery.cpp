/*
 * Adds one player to the local lobby by way of a small state machine that OnUpdate advances on
 * each pass. A discovered controller with an account is seated directly, one without an account
 * goes through the platform's user selector, and a button press seats a guest. Each way ends in a
 * lobby slot, a cache record that ties the slot to a peep, and an event on the navigation element
 * that leaves the screen. An account's player waits for the save manager before the team is
 * chosen, while a guest's team is chosen at once. The global record carries the state between
 * passes, and OnExit returns it to its start values.
 */
#include "game/uicallbacks/UICB_Scene_PadDiscovery.h"

#include <cstdio>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/Sibling.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_PadDiscoveryData gUICB_PadDiscovery_DATA;

namespace UICB_Scene_PadDiscovery {

namespace {

void Report(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// A gamer's display name ("" for none).
std::string NameOf(const QebPlatform::Gamer& gamer) {
  if (!gamer.IsValid()) return std::string();
  const XtsString name = gamer.GetName();
  const char* pszName = name.GetText();
  return pszName ? pszName : "";
}

// The lobby slot (0 to 5) whose cache record holds a peep of that gamer;
// -1 when none does.
int32_t SlotOfGamer(const QebPlatform::Gamer& gamer) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache || !gamer.IsValid()) return -1;
  for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i) {
    const int32_t iPeep = pCache->GetLobbyPeep(i);
    // A negative entry means the slot has no peep and is skipped before the cast. The first match
    // wins, so an account with several seats yields its lowest slot.
    if (iPeep >= 0 && UserMan::GetPeepSibling(static_cast<PeepIndex>(iPeep)).GetGamer() == gamer) return static_cast<int32_t>(i);
  }
  return -1;
}

// The seat a new player may take: refused (reported) when the lobby is full
// or has no saved team to give.
bool CanSeat(const NetSetup* pNet) {
  // Both ways of seating a player ask this before they change anything, and a null NetSetup is
  // refused here, so they can use the pointer afterwards without a check.
  if (!pNet) {
    Report("pNetSetup != NULL");
    return false;
  }
  if (pNet->GetNumLobbyPlayers() >= NETSETUP_MAX_LOBBY_PLAYERS) {
    Report("iSlot >= 0 && \"The lobby is full\"");
    return false;
  }
  if (UserTeamMan::GetInstance()->GetTeamCount() == 0) {
    Report("UserTeamMan::GetNumTeams() > 0 && \"No saved team for a new lobby player\"");
    return false;
  }
  return true;
}

// The joined slot's team: the one-pass choice over the earlier slots.
void ChooseTeam(uint32_t uSlot) {
  NetSetup* pNet = NetSetup::GetInstance();
  const int32_t iTeam = NDSInterface_offline_lobby::ChooseTeamForSlot(uSlot);
  // A negative choice leaves the slot's team as it is.
  if (!pNet || iTeam < 0) return;
  pNet->SetCurrentOptionList(1);
  pNet->SetLobbyOptionTeam(uSlot, 0, UserTeamMan::GetInstance()->GetTeam(iTeam));
}

void LeaveScreen() {
  const UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  // Only starts the event; updates may still arrive until the screen has gone, and m_bJoinDone
  // keeps those from seating another player.
  if (data.m_pNavBack && data.m_pNavBack->GetEventSystem())
    UICB_SceneSupport::StartEvent(data.m_pNavBack, UICB_SceneSupport::kEvent_User1);
}

void StartDiscovery() {
  UserMan::UpdatePadDiscovery(0);
  // The flag has to follow each start and stop, because OnExit relies on it to decide whether
  // discovery still needs stopping.
  gUICB_PadDiscovery_DATA.m_bDiscoveryStopped = false;
}

void StopDiscovery() {
  UserMan::StopPadDiscovery();
  gUICB_PadDiscovery_DATA.m_bDiscoveryStopped = true;
}

// The user selector's answer: the account chosen, or a return to
// discovery. False while it is pending.
bool TakeSelectorAnswer() {
  UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  if (data.m_UserSelectorRequest.IsPending()) return false;
  uint64_t uCode = 0;
  // Stops at the first answer with a nonzero code: codes 0, 0, 42 give 42 from the third answer.
  // If none has one, uCode stays 0 and the selector counts as left without a choice.
  for (uint32_t i = 0; i < data.m_UserSelectorRequest.GetLength() && uCode == 0; ++i) {
    QebPlatform::Docket answer;
    answer = data.m_UserSelectorRequest.GetAnswer(i);
    answer.GetUint64("GamerCode", uCode);
  }
  // Dropped before the answer is acted on, so the next update finds no open request and the answer
  // is taken once.
  data.m_UserSelectorRequest = QebPlatform::Gopher();
  const Sibling sibling = uCode != 0 ? UserMan::FindSiblingByGamerCode(uCode) : Sibling();
  if (uCode != 0 && sibling.GetGamer().IsValid()) {
    // A new account leaves the screen later, through m_bTeamsPending in OnUpdate. The guest branch
    // has its team already and so starts the leave itself.
    if (SlotOfGamer(sibling.GetGamer()) < 0) {
      AddLocalPlayer(sibling);
    } else {
      // The account is in the lobby already: a guest of it joins instead.
      if (data.m_JoiningPeep != UserMan::kNoPeep) UserMan::QueuePeepRemoval(data.m_JoiningPeep);
      // The controller's own peep is queued for removal before this call, because AddGuest
      // overwrites m_JoiningPeep with the guest's peep; afterwards the wrong one would be removed.
      AddGuest(UserMan::GetGuiUserForSibling(sibling));
      LeaveScreen();
    }
    data.m_bJoinDone = true;
    return true;
  }
  // No usable account: the peep is given up and discovery starts again. m_bJoinDone stays as it
  // was, which tells OnUpdate to go on looking for a controller.
  if (data.m_JoiningPeep != UserMan::kNoPeep) UserMan::QueuePeepRemoval(data.m_JoiningPeep);
  StartDiscovery();
  data.m_JoiningPeep = UserMan::kNoPeep;
  return true;
}

}  // namespace

void Reset() { gUICB_PadDiscovery_DATA = UICB_PadDiscoveryData{}; }

int32_t NextGuestNumber() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // With numbers 1 and 3 in use, 1 is found in a slot, 2 is not, and 2 is returned. Without a
  // cache no number counts as used and the result is 1.
  for (int32_t n = 1; n < 6; ++n) {
    bool bUsed = false;
    for (uint32_t i = 0; pCache && i < NETSETUP_MAX_LOBBY_PLAYERS; ++i) bUsed = bUsed || pCache->GetGuestNumber(i) == n;
    if (!bUsed) return n;
  }
  // Reached when 1 to 5 are all taken; 6 itself is not looked up.
  return 6;
}

std::string GuestName(int32_t iNumber, const std::string& strHost) {
  const std::string strName = NDS_InGame::ShortenName(strHost);
  char szNumber[16];
  std::snprintf(szNumber, sizeof szNumber, "%d", iNumber);
  const char* pszKey = "Gui.GuestOf";
  std::string strText = GuiTextLib::HasText(pszKey) ? GuiTextLib::GetText(pszKey).c_str() : "";
  if (strText.empty()) {
    char szText[160];
    std::snprintf(szText, sizeof szText, "Guest %d of %s", iNumber, strName.c_str());
    return szText;
  }
  // Replaces a token in both spellings, #token# and %token%. With number 2 and the name Sam,
  // "%number%: #playername#" becomes "2: Sam".
  const auto replace = [&strText](const std::string& strToken, const std::string& strValue) {
    for (const char cMark : {'#', '%'}) {
      const std::string strFind = cMark + strToken + cMark;
      // The search goes on behind the inserted value. Starting again at the same place would never
      // end for a player whose name contains the token itself.
      for (size_t uAt = strText.find(strFind); uAt != std::string::npos; uAt = strText.find(strFind, uAt + strValue.size()))
        strText.replace(uAt, strFind.size(), strValue);
    }
  };
  // The number goes in before the name, so a name that happens to contain "#number#" is shown as
  // it is.
  replace("number", szNumber);
  replace("playername", strName);
  return strText;
}

bool AddLocalPlayer(const Sibling& sibling) {
  UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!CanSeat(pNet)) return false;
  QebPlatform::Gamer gamer = sibling.GetGamer();
  const std::string strName = NameOf(gamer);
  pNet->SetCurrentOptionList(1);
  const int32_t iSlot = pNet->AddLocalPlayer(strName.c_str());
  if (iSlot < 0) return false;
  data.m_iJoinedSlot = iSlot;
  // The controller that joined plays the seat: its own peep, bound to its
  // pad. (An account on several controllers, as the one account of a
  // computer on its keyboard and its pads, has a peep on each; the first of
  // them would take every seat of that account.)
  const bool bJoined = data.m_JoiningPeep != UserMan::kNoPeep && UserMan::IsPeepActive(data.m_JoiningPeep) &&
                       UserMan::GetPeepSibling(data.m_JoiningPeep).GetGamer() == gamer;
  const int32_t iGui = UserMan::GetGuiUserForSibling(sibling);
  // The joining peep comes first if it is active and belongs to this gamer, then the peep of the
  // account's GUI user. Without a GUI user (a negative index) the joining peep is used unchecked,
  // which may be kNoPeep.
  const PeepIndex uPeep = bJoined ? data.m_JoiningPeep
                          : iGui >= 0 ? UserMan::GetPeepForGuiUser(iGui)
                                      : data.m_JoiningPeep;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache && iSlot < static_cast<int32_t>(NETSETUP_MAX_LOBBY_PLAYERS))
    pCache->SetLobbyPeep(static_cast<uint32_t>(iSlot), static_cast<int32_t>(uPeep));
  // The lobby slot doubles as the peep's team index, here and for guests.
  UserMan::SetPeepTeam(uPeep, iSlot);
  // An account the save manager does not know yet is added as its pending
  // gamer (from the default save data) and its save loaded: its saved teams
  // come with it, and the team is chosen once the manager is idle again.
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (pSaves && gamer.IsValid() && !pSaves->IsGamerRegistered(gamer)) {
    pSaves->SetUpGamer(gamer);
    // A busy manager gets no load request from here; the gamer has only been set up by then.
    if (pSaves->IsIdle()) pSaves->LoadGamer(gamer, true);
    QebPrintf("UICB_Scene_PadDiscovery: the save of %s is pending and %s\n", strName.c_str(),
              pSaves->IsIdle() ? "waits for the save manager" : "loading");
  }
  // Set even when no save has to be loaded, so an account's player always gets its team and leaves
  // the screen through the next updates. m_iJoinedSlot tells them which slot to serve.
  data.m_bTeamsPending = true;
  if (gamer.IsValid()) gamer.InsertInvolved(QebPlatform::kInvolvedType_Secondary_User);
  QebPrintf("UICB_Scene_PadDiscovery: %s joins in slot %d\n", strName.c_str(), iSlot);
  return true;
}

bool AddGuest(int32_t iGuiUser) {
  UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!CanSeat(pNet)) return false;
  const PeepIndex uUser = UserMan::GetPeepForGuiUser(iGuiUser);
  const bool bGuest = uUser != UserMan::kNoPeep && UserMan::IsGuestPeep(uUser);
  // A guest cannot host another guest: if guest B of account A presses the button, the new guest
  // is hosted by A, and A's name goes into the text.
  const Sibling host = bGuest ? UserMan::GetPeepSibling(UserMan::GetHostPeep(uUser)) : UserMan::GetSiblingForGuiUser(iGuiUser);
  const PeepIndex uGuest = UserMan::AddGuestPeep(host);
  // Checked before a slot is asked for, so a failed guest peep takes no seat.
  if (!UserMan::IsPeepActive(uGuest)) {
    Report("guestToken.IsValid()");
    return false;
  }
  const QebPlatform::Gamer gamer = host.GetGamer();
  const int32_t iNumber = NextGuestNumber();
  const std::string strName = GuestName(iNumber, NameOf(gamer));
  data.m_JoiningPeep = uGuest;
  pNet->SetCurrentOptionList(1);
  const int32_t iSlot = pNet->AddLocalPlayer(strName.c_str());
  if (iSlot < 0) return false;
  data.m_iJoinedSlot = iSlot;
  UserMan::SetPeepTeam(uGuest, iSlot);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache && iSlot < static_cast<int32_t>(NETSETUP_MAX_LOBBY_PLAYERS)) {
    pCache->SetLobbyPeep(static_cast<uint32_t>(iSlot), static_cast<int32_t>(uGuest));
    // Recording the number is what reserves it; NextGuestNumber reads these entries for the next
    // guest.
    pCache->SetGuestNumber(static_cast<uint32_t>(iSlot), iNumber);
  }
  // The team is chosen without waiting for the save manager, and m_bTeamsPending stays unset, so
  // the caller has to start the leave.
  ChooseTeam(static_cast<uint32_t>(iSlot));
  QebPrintf("UICB_Scene_PadDiscovery: %s joins in slot %d\n", strName.c_str(), iSlot);
  return true;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  // Nothing is reset on entry: the record still has its start values, either from program start or
  // from the last OnExit.
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pNavBack = UICB_SceneSupport::FindElement(
      data.m_pScene, kNavBack,
      "gUICB_PadDiscoveryCallback_DATA.m_pNavBack != NULL && \"Failed to find MNU_NavBack in PQX_PadAssignment.bkm!\"");
  data.m_pLoadingIcon = UICB_SceneSupport::FindElement(
      data.m_pScene, kPairingPad, "gUICB_PadDiscoveryCallback_DATA.m_pLoadingIcon != NULL && \"Failed to find MNU_PairingPad!\"");
  if (data.m_pLoadingIcon) data.m_pLoadingIcon->SetActive(false);
  StartDiscovery();
  // No GUI user is primary while the screen is open; OnExit sets the primary one again.
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->m_iPrimaryGUIUser = -1;
  // Drops a press left over from the screen before, which OnUpdate would otherwise take as a
  // request for a guest.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_PadDiscoveryData& data = gUICB_PadDiscovery_DATA;
  if (data.m_bTeamsPending) {
    const SaveGameMan* pSaves = SaveGameMan::GetInstance();
    // While the save manager works, the whole update waits, since the loaded save may bring the
    // teams to choose from.
    if (pSaves && !pSaves->IsIdle()) return 1;
    if (data.m_iJoinedSlot >= 0) ChooseTeam(static_cast<uint32_t>(data.m_iJoinedSlot));
    LeaveScreen();
    data.m_bTeamsPending = false;
  }
  if (data.m_UserSelectorRequest.IsValid()) {
    const bool bJoinDone = data.m_bJoinDone;
    // Ends the pass while the selector is open, which also prevents a second request, and after an
    // answer that seated someone. An answer without an account leaves m_bJoinDone unchanged, and
    // the pass goes on to discovery below.
    if (!TakeSelectorAnswer() || data.m_bJoinDone != bJoinDone) return 1;
  }
  if (!data.m_bJoinDone) {
    const PeepIndex uPeep = UserMan::GetDiscoveredPeep(0);
    if (uPeep != UserMan::kNoPeep && UserMan::IsPeepActive(uPeep)) {
      if (data.m_pLoadingIcon) data.m_pLoadingIcon->SetActive(true);
      // Discovery ends as soon as one controller is found, so a second one cannot replace it while
      // the first is being seated.
      StopDiscovery();
      data.m_JoiningPeep = uPeep;
      const Sibling sibling = UserMan::GetPeepSibling(uPeep);
      if (sibling.GetGamer().IsValid()) {
        // A signed-in controller takes the seat with its own peep, even when
        // its account is seated already through another controller.
        AddLocalPlayer(sibling);
        data.m_bJoinDone = true;
      } else {
        // The answer comes in a later update. Until then m_bJoinDone stays false and the stored
        // request marks the open selector.
        QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("PortalUserSelectorReq");
        request.SetUint64("PadIndex", static_cast<uint64_t>(UserMan::GetPeepPadIndex(uPeep)));
        request.SetBool("AllowGuests", true);
        data.m_UserSelectorRequest = Platform::GetPortal().Send(request);
        return 1;
      }
    } else if (UICB_SceneSupport::GetLastInputCode() == kInputItemPressed) {
      StopDiscovery();
      cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
      AddGuest(p2D ? p2D->GetNavigation().m_LastUser : -1);
      LeaveScreen();
      data.m_bJoinDone = true;
    }
  }
  // Clears the press at the end of the pass, so one press is not handled twice.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  // The flag must be read before Reset, which sets it back to stopped and would leave discovery
  // running.
  if (!gUICB_PadDiscovery_DATA.m_bDiscoveryStopped) UserMan::StopPadDiscovery();
  Reset();
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  // Gives the 2D system its primary GUI user back, or -1 when there is no primary peep.
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance())
    p2D->m_iPrimaryGUIUser = uPrimary == UserMan::kNoPeep ? -1 : UserMan::MapUserToGui(uPrimary);
  return 1;
}

}  // namespace UICB_Scene_PadDiscovery

namespace UICBInterface_ALL_SCENE {
int UICallback_PadDiscovery(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  // Resume and render have no handler here and keep their defaults.
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_PadDiscovery::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_PadDiscovery::OnUpdate,
                                                         .pfnExit = &UICB_Scene_PadDiscovery::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
