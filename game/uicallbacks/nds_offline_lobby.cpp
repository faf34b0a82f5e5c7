#include "game/uicallbacks/nds_offline_lobby.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_offline_lobby {

namespace {

void Report(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// Whether the primary local user already holds a seat of the lobby.
bool IsPrimarySeated(const NUI_Cache* pCache) {
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  for (uint32_t i = 0; pCache && i < NETSETUP_MAX_LOBBY_PLAYERS; ++i)
    if (pCache->GetLobbyPeep(i) == static_cast<int32_t>(uPrimary)) return true;
  return false;
}

int AddPlayer(cNDS_Query* pQuery, bool bComputer) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr || NetSetup::IsSessionActive()) return 1;
  pNet->SetCurrentOptionList(1);
  if (!NDS_IsUserAction(pQuery)) return 1;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  if (pTeams->GetTeamCount() == 0) {
    Report("UserTeamMan::GetNumTeams() > 0 && \"No saved team for a new lobby player\"");
    return 1;
  }
  const int32_t iSlot = bComputer ? pNet->AddComputerLobbyPlayer() : pNet->AddLocalLobbyPlayer("");
  if (iSlot < 0) {
    Report("iSlot >= 0 && \"The lobby is full\"");
    return 1;
  }
  const uint32_t uSlot = static_cast<uint32_t>(iSlot);
  pNet->SetLobbyOptionTeam(uSlot, 0, pTeams->GetTeam(ChooseTeamForSlot(uSlot)));
  // The first person seated is the signed-in primary user, who is given the
  // first seat's team on entry: a guest in that seat would leave the
  // primary user's own matches played under nobody's account (no team of
  // the user, no result, no progress). Every further person is a guest of
  // the primary user.
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const bool bPrimary = !bComputer && UserMan::IsPeepActive(uPrimary) && !UserMan::IsGuestPeep(uPrimary) &&
                        !IsPrimarySeated(NUI_Cache::GetInstance());
  const PeepIndex uPeep = bComputer  ? UserMan::AddPeep()
                          : bPrimary ? uPrimary
                                     : UserMan::AddGuestPeep(UserMan::GetPeepSibling(uPrimary));
  UserMan::SetPeepTeam(uPeep, iSlot);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache && uSlot < NETSETUP_MAX_LOBBY_PLAYERS)
    pCache->SetLobbyPeep(uSlot, static_cast<int32_t>(uPeep));
  QebPrintf("nds_offline_lobby: %s seated in slot %d with team \"%s\"\n", pNet->GetLobbyPlayerName(uSlot).c_str(),
            iSlot, pNet->GetLobbyOptionTeam(uSlot, 0).GetTeamName().c_str());
  return 1;
}

}  // namespace

int32_t ChooseTeamForSlot(uint32_t uSlot) {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const NetSetup* pNet = NetSetup::GetInstance();
  const uint32_t uCount = pTeams->GetTeamCount();
  if (uCount == 0) return -1;
  uint32_t t = 0;
  for (uint32_t i = 0; pNet && i < uSlot; ++i) {
    const UserTeam* pTeam = pTeams->GetTeam(static_cast<int32_t>(t));
    if (pTeam && pNet->GetLobbyOptionTeam(i, 0).GetTeamName() == pTeam->GetTeamName()) t = (t + 1) % uCount;
  }
  return static_cast<int32_t>(t);
}

int NDSPRIMER_OfflineLobbyUserList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery->m_pStore == nullptr || pNet == nullptr) return 0;
  pNet->SetCurrentOptionList(1);
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  const uint32_t n = pNet->GetNumLobbyPlayers();
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr || !pList->Allocate(static_cast<int32_t>(n) + 1)) return 0;
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextOfflineLobbyUser, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_OfflineAddPlayer(cNDS_Query* pQuery) { return AddPlayer(pQuery, false); }

int NDSPRIMER_OfflineAddComputerPlayer(cNDS_Query* pQuery) { return AddPlayer(pQuery, true); }

int NDSPRIMER_OfflineRemovePlayer(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextOfflineLobbyUser || context.GetIndex() == 0 || !NDS_IsUserAction(pQuery) || !pNet)
    return 1;
  const uint32_t uSlot = context.GetIndex() - 1u;
  pNet->SetCurrentOptionList(1);
  pNet->RemoveLobbyPlayer(uSlot);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache || uSlot >= NETSETUP_MAX_LOBBY_PLAYERS) return 1;
  pCache->SetGuestNumber(uSlot, -1);
  const int32_t iPeep = pCache->GetLobbyPeep(uSlot);
  // The primary user leaves the seat, not the program: its peep stays.
  if (iPeep >= 0 && static_cast<PeepIndex>(iPeep) == UserMan::GetPrimaryPeep()) {
    UserMan::SetPeepTeam(static_cast<PeepIndex>(iPeep), -1);
  } else if (iPeep >= 0) {
    const PeepIndex uPeep = static_cast<PeepIndex>(iPeep);
    if (!UserMan::IsGuestPeep(uPeep)) {
      QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPeep).GetGamer();
      gamer.RemoveInvolved(QebPlatform::kInvolvedType_Secondary_User);
    }
    UserMan::QueuePeepRemoval(uPeep);
  }
  pCache->SetLobbyPeep(uSlot, -1);
  pCache->CompactLobbyPeeps();
  for (uint32_t j = uSlot; j < NETSETUP_MAX_LOBBY_PLAYERS; ++j) {
    const int32_t iMoved = pCache->GetLobbyPeep(j);
    if (iMoved < 0) continue;
    const PeepIndex uMoved = static_cast<PeepIndex>(iMoved);
    UserMan::SetPeepTeam(uMoved, UserMan::GetPeepTeam(uMoved) - 1);
  }
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_OfflineLobbyUserList, kFieldOfflineLobbyUserList},
      {&NDSPRIMER_OfflineAddPlayer, kFieldOfflineAddPlayer},
      {&NDSPRIMER_OfflineAddComputerPlayer, kFieldOfflineAddComputerPlayer},
      {&NDSPRIMER_OfflineRemovePlayer, kFieldOfflineRemovePlayer},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_offline_lobby
