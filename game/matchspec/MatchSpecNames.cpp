// Getters of the MatchSpec that consult the players' saved
// teams, the rank service and the lobby.
#include <vector>

#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// The in-use saved team owned by the player who controls the team, when
// the team belongs to a local player's saved team.
UserTeam* SavedTeamOf(uint32_t uTeam) {
  if (!MatchSpec::GetTeamIsPlayerTeam(uTeam)) return nullptr;
  const uint32_t uPeep = UserMan::GetInstance()->GetTeamPeep(uTeam);
  return UserTeamMan::GetInstance()->FindTeamForPeep(uPeep);
}

// Step 1 of the name rules, in a network game: when the first valid gamer
// of the portal is banned from user content (ban type 7) and the team's
// controlling player sits in a lobby slot, either the slot allows the
// player's own names (then the primary player's saved team of that name is
// used) or the restricted name is. Returns 0 to go on with the next step,
// 1 when *ppSaved holds the saved team to name from, 2 for the restricted
// name.
int NetworkNameRule(uint32_t uTeam, UserTeam** ppSaved) {
  *ppSaved = nullptr;
  if (!MatchSpec::GetIsNetworkGame()) return 0;
  std::vector<QebPlatform::Gamer> gamers;
  Platform::GetPortal().GetGamers(gamers);
  const QebPlatform::Gamer* pFirst = nullptr;
  for (const QebPlatform::Gamer& g : gamers)
    if (g.IsValid()) {
      pFirst = &g;
      break;
    }
  NetSetup* pLobby = NetSetup::GetInstance();
  if (!pFirst || !pFirst->HasBan(7) || !pLobby) return 0;
  UserMan* pUsers = UserMan::GetInstance();
  int32_t nSlot = pLobby->FindLobbySlotByCode(pUsers->GetTeamPlatformUser(uTeam).GetCode());
  if (nSlot < 0) nSlot = pLobby->FindLobbySlotByCode(pUsers->GetTeamSibling(uTeam).GetGamerCode());
  if (!pLobby->GetSlotFlag(nSlot)) return 2;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const int32_t nIndex =
      pTeams->FindTeamByName(pUsers->GetPrimaryPeep(), MatchSpec::GetTeamTitleContent(uTeam).c_str());
  *ppSaved = pTeams->GetTeam(nIndex);
  return *ppSaved ? 1 : 0;
}

}  // namespace


namespace {
const XString& Empty() {
  static const XString s_Empty;
  return s_Empty;
}

MatchTeam* CheckedTeam(uint32_t uTeam) {
  MatchSpecDebug::CheckGet(&g_Ms.m_Match.Teams.Count);
  const uint32_t m_Count = g_Ms.m_Match.Teams.Count;
  const uint32_t Index = uTeam;
  QEB_ASSERT(Index < m_Count && "Out of bounds");
  return Index < kMaxTeams ? &g_Ms.m_Match.Teams.Elements[Index] : nullptr;
}
}  // namespace

// The resource getters follow the saved-team rule.
#define MS_DEFINE(Name, SavedGetter)                                         \
  const XString& MatchSpec::GetTeam##Name(uint32_t uTeam) {                  \
    MatchTeam* p = CheckedTeam(uTeam);                                       \
    if (!p) return Empty();                                                  \
    if (UserTeam* pSaved = SavedTeamOf(uTeam)) return pSaved->SavedGetter(); \
    MatchSpecDebug::CheckGet(&p->Name);                                      \
    return p->Name;                                                          \
  }
MS_DEFINE(SpeechBank, GetSpeechBank)
MS_DEFINE(HeadAttachmentGID, GetHeadAttachment)
MS_DEFINE(GravestoneGID, GetGravestones)
MS_DEFINE(VictoryDanceAnim, GetVictoryDance)
MS_DEFINE(FanFareGID, GetFanFare)
#undef MS_DEFINE

bool MatchSpec::TeamUsesRewardBazooka(uint32_t uTeam) {
  MatchTeam* p = CheckedTeam(uTeam);
  if (!p) return false;
  if (GetTeamIsPlayerTeam(uTeam)) {
    if (NetRank::GetPlacement(false) != 1) return false;
    if (UserTeam* pSaved = SavedTeamOf(uTeam)) return pSaved->UsesRewardBazooka();
  }
  MatchSpecDebug::CheckGet(&p->UsesRewardBazooka);
  return p->UsesRewardBazooka;
}

bool MatchSpec::TeamUsesRewardGrenade(uint32_t uTeam) {
  MatchTeam* p = CheckedTeam(uTeam);
  if (!p) return false;
  if (GetTeamIsPlayerTeam(uTeam)) {
    if (NetRank::GetPlacement(false) > 5) return false;
    if (UserTeam* pSaved = SavedTeamOf(uTeam)) return pSaved->UsesRewardGrenade();
  }
  MatchSpecDebug::CheckGet(&p->UsesRewardGrenade);
  return p->UsesRewardGrenade;
}

XString MatchSpec::GetTeamName(uint32_t uTeam) {
  if (!CheckedTeam(uTeam)) return XString();
  UserTeam* pSaved = nullptr;
  const int nRule = NetworkNameRule(uTeam, &pSaved);
  if (nRule == 1) return pSaved->GetTeamName();
  if (nRule == 2) return GetTeamUGCRestrictedName(uTeam);
  if (UserTeam* pOwn = SavedTeamOf(uTeam)) return pOwn->GetTeamName();
  const XString& content = GetTeamTitleContent(uTeam);
  return GetTeamTitleIsIdent(uTeam) ? GuiTextLib::GetText(content.c_str()) : content;
}

XString MatchSpec::GetZarnName(uint32_t uTeam, uint32_t uZarn) {
  if (!CheckedTeam(uTeam)) return XString();
  UserTeam* pSaved = nullptr;
  const int nRule = NetworkNameRule(uTeam, &pSaved);
  if (nRule == 1) return pSaved->GetZarnName(uZarn);
  if (nRule == 2) return GetZarnUGCRestrictedName(uTeam, uZarn);
  if (UserTeam* pOwn = SavedTeamOf(uTeam)) return pOwn->GetZarnName(uZarn);
  const XString& content = GetZarnTitleContent(uTeam, uZarn);
  return GetZarnTitleIsIdent(uTeam, uZarn) ? GuiTextLib::GetText(content.c_str()) : content;
}
