/*
 * Answers the in-match queries about teams: names, colours, health, statistics, rankings, awards,
 * players and the scene objects shown for a team. A primer typically turns the context id into a
 * team index, checks it against the match, reads a match, lobby or cache singleton and writes the
 * answer into the query. Team ids made here carry the index plus one, while m_Value carries the
 * index itself. Nothing is remembered in this code between calls, but two primers reach beyond the
 * query: the ranking list recalculates the round's rankings, and the player details can send a
 * request.
 */
#include "game/uicallbacks/nds_in_game_team.h"

#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/StatsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace NDSInterface_in_game_team {
namespace {

using NDS_InGame::IsMatchTeam;
using NDS_InGame::TeamIndexOf;

// Team check A: the team index of a team context within the match, else
// -1. The value id becomes the context first.
int32_t CheckedTeam(cNDS_Query& query) {
  query.m_ResultID = query.m_ContextID;
  const int32_t iTeam = TeamIndexOf(query.m_ContextID);
  return IsMatchTeam(iTeam) ? iTeam : -1;
}

// The team of a team context for the fields that report a team past the
// match's teams: -1 for another context, and for such a team after the
// report (nothing past the match's teams is read).
int32_t ReportedTeam(const cNDS_Query& query) {
  const int32_t iTeam = TeamIndexOf(query.m_ContextID);
  if (iTeam < 0) return -1;
  if (!IsMatchTeam(iTeam)) {
    QebAssertFailed(__FILE__, __LINE__, "uTeamIndex < MatchSpec::GetNumTeams()");
    return -1;
  }
  return iTeam;
}

// Text and literal flag are set together. Primers that write only m_DisplayText later rely on an
// earlier call having set the flag.
void SetPlaceholder(cNDS_Query& query, const char* pszText) {
  query.m_DisplayText = pszText;
  query.m_bDisplayTextLiteral = true;
}

void SetTeamColour(cNDS_Query& query, int32_t iTeam, bool bFullAlpha) {
  query.m_ColourCode = static_cast<int32_t>(NDS_InGame::PackedTeamColour(static_cast<uint32_t>(iTeam), bFullAlpha));
}

// A counted round statistic of a team: "%u" and the value.
int TeamCount(cNDS_Query* pQuery, int32_t (BaseRoundStats::*pfnGet)(int32_t) const) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = CheckedTeam(*pQuery);
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (iTeam < 0 || pStats == nullptr) return 1;
  const int32_t iCount = (pStats->*pfnGet)(iTeam);
  pQuery->m_DisplayText = NDS_InGame::Printf("%u", static_cast<unsigned>(iCount)).c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_Value = iCount;
  return 1;
}

// The name of the player a lobby seat holds for the team (offline); a long
// name is shortened unless its player is a guest.
std::string LobbyPlayerName(uint32_t uTeam) {
  const NetSetup* pSetup = NetSetup::GetInstance();
  const NetSetup::LobbyPlayer* pPlayer = pSetup ? pSetup->GetLobbyPlayer(uTeam) : nullptr;
  const std::string strName = pPlayer ? pPlayer->team.GetTeamName().c_str() : "";
  if (UserMan::IsGuestPeep(UserMan::GetTeamPeep(uTeam))) return strName;
  return NDS_InGame::ShortenName(strName);
}

// The round has ended for the display (the round ender's end signal).
bool IsRoundEndedForDisplay() {
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  return pEnder != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended);
}

}  // namespace

int NDSPRIMER_MatchTeamName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = CheckedTeam(*pQuery);
  if (iTeam < 0) return 1;
  SetPlaceholder(*pQuery, MatchSpec::GetTeamName(static_cast<uint32_t>(iTeam)).c_str());
  SetTeamColour(*pQuery, iTeam, false);
  return 1;
}

int NDSPRIMER_MatchTeamID(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Only the type is checked, not whether the team is in the match; for another type the value id
  // is left alone.
  if (pQuery->m_ContextID.GetType() == ES_Types::GAME_TEAM) pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

int NDSPRIMER_MatchTeamHealth(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = CheckedTeam(*pQuery);
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (iTeam < 0 || pStats == nullptr) return 1;
  const int32_t iHealth = pStats->GetTeamHealth(iTeam);
  // A team with no health left gets neither text nor m_Value, so both keep what the query held
  // before, but its colour is still set.
  if (iHealth != 0) {
    SetPlaceholder(*pQuery, NDS_InGame::Printf("%u", static_cast<unsigned>(iHealth)).c_str());
    pQuery->m_Value = iHealth;
  }
  SetTeamColour(*pQuery, iTeam, false);
  return 1;
}

int NDSPRIMER_MatchTeamList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Without a live MatchSpec the count is 0, and GetNumTeams is not called.
  const int32_t n = MatchSpec::IsAlive() ? static_cast<int32_t>(MatchSpec::GetNumTeams()) : 0;
  const int32_t iAdded = NDS_InGame::FillIdList(*pQuery, ES_Types::GAME_TEAM, n);
  // A negative result from FillIdList is answered as 1; otherwise the number of added ids is
  // returned, so an empty list answers 0.
  return iAdded < 0 ? 1 : iAdded;
}

int NDSPRIMER_CurrentMatchTeam(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return 0;
  const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
  // For team 2 the id is (GAME_TEAM, 3) and m_Value is 2.
  pQuery->m_ResultID = XID(ES_Types::GAME_TEAM, static_cast<uint16_t>(uTeam + 1));
  pQuery->m_Value = static_cast<int32_t>(uTeam);
  return 1;
}

// Lists the match's teams from best to worst rank. Because it recalculates the rankings in the
// shared round statistics, it is meant for use after the round has ended.
int NDSPRIMER_MatchTeamsByRanking(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  const int32_t n = MatchSpec::IsAlive() ? static_cast<int32_t>(MatchSpec::GetNumTeams()) : 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (pStats == nullptr) return 0;
  // An early call is reported but not stopped: the rankings are still calculated and the list
  // still filled.
  if (!IsRoundEndedForDisplay())
    QebAssertFailed(__FILE__, __LINE__,
                    "pBRS->GetNonLogicalGameEnded() && \"UNSAFE CalculateTeamRankings call from UI!\"");
  // Must come before the loops, which read the rankings this call works out.
  pStats->CalculateRankings();
  if (pList == nullptr || !pList->Allocate(n)) return 0;
  // Each rank is searched through all teams, so tied teams both appear, in team order. Rankings 1,
  // 0, 1 for teams 0, 1, 2 give the ids 2, 1, 3. A team whose ranking lies outside 0 to n - 1,
  // such as -1 or -2, is left out, and the returned count is then below n.
  for (int32_t r = 0; r < n; ++r)
    for (int32_t t = 0; t < n; ++t)
      if (pStats->GetTeamRanking(t) == r) pList->Add(XID(ES_Types::GAME_TEAM, static_cast<uint16_t>(t + 1)));
  return pList->GetCount();
}

int NDSPRIMER_MatchTeamKills(cNDS_Query* pQuery) { return TeamCount(pQuery, &BaseRoundStats::GetTeamKills); }
int NDSPRIMER_MatchTeamZarnsLost(cNDS_Query* pQuery) {
  return TeamCount(pQuery, &BaseRoundStats::GetTeamZarnsLost);
}
int NDSPRIMER_MatchTeamDamageDealt(cNDS_Query* pQuery) {
  return TeamCount(pQuery, &BaseRoundStats::GetTeamDamageDealt);
}

// The whole context id, as a 32-bit value, is the key to the cached picture; no team index is
// worked out or checked.
int NDSPRIMER_MatchTeamAvatar(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  pQuery->m_Value2 = 0;
  SetPlaceholder(*pQuery, " ");
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const XID texture = pCache ? XID::FromU32(pCache->GetGamerPictureID(pQuery->m_ContextID.ToU32())) : XID();
  // The texture is set even when it is not valid, which replaces one left in the query; the 0
  // answered below then tells that there is no picture.
  pQuery->SetTexture(texture);
  return texture.IsValid() ? 1 : 0;
}

int NDSPRIMER_MatchTeamRankingMedal(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (iTeam < 0 || pStats == nullptr) return 1;
  // Rankings are kept for the six team places only: past them, no ranking.
  const int32_t iRanking = iTeam < 6 ? pStats->GetTeamRanking(iTeam) : -1;
  // Only -1 means no ranking. The surrendered value -2 must get past this test to reach its own
  // case below, so a test for any negative value would lose that medal.
  if (iRanking == -1) return 0;
  // Stays 0 for the ranks without a case of their own: a team ranked 3, for example, gets texture
  // index 0.
  uint16_t uTexture = 0;
  switch (iRanking) {
    case 0: uTexture = kTextureRankFirst; break;
    case 1: uTexture = kTextureRankSecond; break;
    case 2: uTexture = kTextureRankThird; break;
    case -2: uTexture = kTextureRankSurrendered; break;
    default: break;
  }
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, uTexture));
  // The value id ends up as the texture's id and not the team's, replacing the context set at the
  // start.
  pQuery->m_ResultID = XID(cNDS_Query::kTextureType, uTexture);
  return 1;
}

int NDSPRIMER_MatchTeamPlayerName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Set before the team is looked up, so a context without a usable team shows a blank; it also
  // sets the literal flag for the names written below.
  SetPlaceholder(*pQuery, " ");
  const int32_t iTeam = ReportedTeam(*pQuery);
  if (iTeam < 0) return 1;
  std::string strName;
  // In a session the platform's name is used, and if there is none the blank stays. Outside a
  // session the lobby seat supplies the name. The colour is set in both cases.
  if (NetSetup::IsSessionActive()) {
    if (NDS_InGame::PlatformPlayerName(static_cast<uint32_t>(iTeam), strName))
      pQuery->m_DisplayText = strName.c_str();
  } else {
    pQuery->m_DisplayText = LobbyPlayerName(static_cast<uint32_t>(iTeam)).c_str();
  }
  SetTeamColour(*pQuery, iTeam, false);
  return 1;
}

int NDSPRIMER_MatchTeamAwardIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  // A context that is no team gets the blank texture and 1, whereas a team past the match's teams
  // gets 0 with the query untouched.
  if (iTeam < 0) {
    pQuery->SetBlankTexture();
    return 1;
  }
  if (!IsMatchTeam(iTeam)) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  StatsMan* pStats = StatsMan::GetInstance();
  const int32_t iAward = pStats ? pStats->GetBestAwardForTeam(static_cast<uint32_t>(iTeam)) : StatsMan::kTeamInvalid;
  // Without StatsMan, or without an award for the team, the blank index is used, so
  // GetAwardImageId is asked only about a real award.
  const uint16_t uImage =
      iAward == StatsMan::kTeamInvalid ? cNDS_Query::kBlankTextureIndex : StatsMan::GetAwardImageId(iAward);
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, uImage));
  return 1;
}

int NDSPRIMER_MatchTeamAwardName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  SetPlaceholder(*pQuery, " ");
  const int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  if (iTeam < 0) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Unlike the icon field, a team past the match's teams answers 1 here, with the blank text
  // already in place.
  if (!IsMatchTeam(iTeam)) return 1;
  StatsMan* pStats = StatsMan::GetInstance();
  const int32_t iAward = pStats ? pStats->GetBestAwardForTeam(static_cast<uint32_t>(iTeam)) : StatsMan::kTeamInvalid;
  if (iAward == StatsMan::kTeamInvalid) return 1;
  XString key;
  StatsMan::GetAwardTextKey(iAward, key);
  // The key is written both as title token and as display text, the latter replacing the blank set
  // at the start.
  pQuery->m_TitleToken = key.c_str();
  SetPlaceholder(*pQuery, key.c_str());
  return 1;
}

int NDSPRIMER_MatchTeamDisplayName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = ReportedTeam(*pQuery);
  if (iTeam < 0) return 1;
  // The match's team name goes in first and is what appears outside a session. In a session
  // PlatformPlayerName receives the same string and its result is not tested, so whatever it
  // leaves there is shown. This field sets neither value id nor colour.
  std::string strName = MatchSpec::GetTeamName(static_cast<uint32_t>(iTeam)).c_str();
  if (NetSetup::IsSessionActive()) NDS_InGame::PlatformPlayerName(static_cast<uint32_t>(iTeam), strName);
  SetPlaceholder(*pQuery, strName.c_str());
  return 1;
}

int NDSPRIMER_HotSeatPlayerName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  SetPlaceholder(*pQuery, " ");
  const int32_t iTeam = ReportedTeam(*pQuery);
  if (iTeam < 0) return 1;
  std::string strName;
  // Outside a session the first test fails and the platform is not asked. That case and a failed
  // name lookup both fall back to the prompt token, with the blank display text still in place.
  if (NetSetup::IsSessionActive() && NDS_InGame::PlatformPlayerName(static_cast<uint32_t>(iTeam), strName))
    pQuery->m_DisplayText = strName.c_str();
  else
    pQuery->m_TitleToken = "Gui.Hotseat.Prepare";
  // The prompt is coloured for the team about to play, whichever team the
  // item names.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // The index is checked against the match before its colour is read; otherwise the colour in the
  // query is left as it was.
  if (pTurn != nullptr && IsMatchTeam(static_cast<int32_t>(pTurn->GetCurrentTeamIndex())))
    SetTeamColour(*pQuery, static_cast<int32_t>(pTurn->GetCurrentTeamIndex()), false);
  return 1;
}

int NDSPRIMER_MatchTeamRoundsWon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The missing cache is tested before the context, so it answers 0 even for a context that is no
  // team.
  if (pCache == nullptr) return 0;
  const int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  if (iTeam < 0) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The cache keeps the rounds of its lobby's seats only.
  if (static_cast<uint32_t>(iTeam) >= NETSETUP_MAX_LOBBY_PLAYERS) return 1;
  const int32_t iWon = pCache->GetRoundsWon(static_cast<uint32_t>(iTeam));
  SetPlaceholder(*pQuery, NDS_InGame::Printf("%d", iWon).c_str());
  // No wins are shown as 0 and not as a blank, unlike a health of 0.
  pQuery->m_Value = iWon;
  return 1;
}

// Shows no text beyond a blank; its effect is the request for the player's details at the end.
int NDSPRIMER_MatchTeamPlayerDetails(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  SetPlaceholder(*pQuery, " ");
  NetSetup* pSetup = NetSetup::GetInstance();
  // The type is tested first so that a context that is no team leaves without touching the value
  // id. ReportedTeam then checks the range and reports a team past the match.
  if (TeamIndexOf(pQuery->m_ContextID) < 0 || pSetup == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iTeam = ReportedTeam(*pQuery);
  if (iTeam < 0) return 1;
  // Without the user action flag the primer stops here, so queries made just to refresh the item
  // send no request. A match that is not a network game stops here too.
  if (!(pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) || !MatchSpec::GetIsNetworkGame()) return 1;
  const QebPlatform::Gamer user = UserMan::GetTeamPlatformUser(static_cast<uint32_t>(iTeam));
  if (user.IsValid()) pSetup->RequestGamerDetails(user.GetCode(), false, 0);
  return 1;
}

// A team's index need not equal its lobby slot, so the team's platform user is found first and the
// slot is then searched by that user's code.
int NDSPRIMER_MatchTeamLobbySlot(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iTeam = ReportedTeam(*pQuery);
  if (iTeam < 0) return 1;
  const QebPlatform::Gamer gamer = UserMan::GetTeamPlatformUser(static_cast<uint32_t>(iTeam));
  // A team without a valid user is searched with kNoPlayerCode, so the lookup still runs and its
  // result decides the slot.
  const uint64_t uCode = gamer.IsValid() ? gamer.GetCode() : kNoPlayerCode;
  const NetSetup* pSetup = NetSetup::GetInstance();
  const int32_t iSlot = pSetup ? pSetup->FindLobbySlotByCode(uCode) : -1;
  // Replaces the context set above. Slot 2 gives index 3 with m_Value 2; a slot of -1, also used
  // without a NetSetup, gives index 0 with m_Value -1.
  pQuery->m_ResultID = XID(ES_Types::GAME_TEAM, static_cast<uint16_t>(iSlot + 1));
  pQuery->m_Value = iSlot;
  return 1;
}

int NDSPRIMER_MatchTeamHeadObject(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Cleared first so that each early return below leaves no scene from an earlier answer.
  pQuery->m_TextureParam = 0;
  SetPlaceholder(*pQuery, " ");
  // Not const because a mission swaps in the player's team below: the row of team 3 then reads the
  // head of team 0 if team 0 is the player's.
  int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  if (iTeam < 0) return 1;
  const RGZarnAttachment* pController = RGZarnAttachment::GetController();
  if (pController == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pRGController != NULL");
    return 1;
  }
  // In a mission the player's own team wears its hat on every row.
  if (static_cast<int32_t>(MatchSpec::GetType()) != 0)
    for (uint32_t u = 0; u < MatchSpec::GetNumTeams(); ++u)
      if (MatchSpec::GetTeamIsPlayerTeam(u)) {
        iTeam = static_cast<int32_t>(u);
        break;
      }
  // Checked after the swap, since the final index is the one read. A row past the match's teams is
  // therefore still served in a mission that has a player team.
  if (!IsMatchTeam(iTeam)) return 1;
  const XString& strHead = MatchSpec::GetTeamHeadAttachmentGID(static_cast<uint32_t>(iTeam));
  const ZarnAttachmentsStructDEF* pRecord = nullptr;
  // Stops at the first record with the wanted group name. pRecord points into the controller's own
  // list and is not owned here.
  for (uint32_t u = 0; u < pController->GetCount() && pRecord == nullptr; ++u)
    if (pController->m_List[u].record.GroupName == strHead) pRecord = &pController->m_List[u].record;
  // A drawn network match shows no head even when the record was found. An unknown head name ends
  // the same way, with m_TextureParam 0.
  if ((NDS_InGame::IsRoundDrawn() && MatchSpec::GetIsNetworkGame()) || pRecord == nullptr) return 1;
  const std::string strScene = std::string(pRecord->FEResource.c_str()) + ".xDesc";
  // A result of 0 means the scene was not found, and the texture fields are then left alone.
  if (const uint32_t uScene = UICB_SceneSupport::FindEngineObjectResource(strScene.c_str()); uScene != 0) {
    pQuery->m_TextureParam = static_cast<int32_t>(uScene);
    pQuery->m_TextureName2 = "Heads";
  }
  return 1;
}

int NDSPRIMER_MatchTeamDanceObject(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTeam = TeamIndexOf(pQuery->m_ContextID);
  if (iTeam < 0) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  SetPlaceholder(*pQuery, " ");
  const RGVictoryDance* pController = RGVictoryDance::GetController();
  if (pController == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pRGController != NULL");
    return 0;
  }
  // Any match type other than 0 counts as a mission, as in the head field.
  const bool bMission = static_cast<int32_t>(MatchSpec::GetType()) != 0;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  XString strDance;
  // A failed mission, or a drawn round outside a mission, uses the LowHealth animation. This path
  // needs no team data, so it skips the match check made in the other branch. Without a cache a
  // mission does not count as failed.
  if ((bMission && pCache != nullptr && pCache->IsMissionFailed()) || (!bMission && NDS_InGame::IsRoundDrawn())) {
    strDance = "LowHealth";
  } else {
    if (!IsMatchTeam(iTeam)) return 1;
    const XString& strWanted = MatchSpec::GetTeamVictoryDanceAnim(static_cast<uint32_t>(iTeam));
    // The wanted dance is taken only if the controller lists it, so a name without a record leaves
    // strDance empty and the primer answers 1 with no scene set.
    for (uint32_t u = 0; u < pController->GetCount() && strDance.IsEmpty(); ++u)
      if (pController->m_List[u].record.GroupName == strWanted) strDance = pController->m_List[u].record.GroupName;
    if (strDance.IsEmpty()) return 1;
  }
  const uint32_t uScene = UICB_SceneSupport::FindEngineObjectResource("ZarnUI.xDesc");
  // Written even when it is 0, which clears an older scene; the animation name and flag are set
  // only when the scene was found.
  pQuery->m_TextureParam = static_cast<int32_t>(uScene);
  if (uScene != 0) {
    pQuery->m_TextureName = strDance.c_str();
    pQuery->m_bTextureFlag = true;
  }
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // Each row ties a primer to the field index it answers. A new primer needs a row here, or this
  // registration will not make it available.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_MatchTeamName, kFieldMatchTeamName},
      {&NDSPRIMER_MatchTeamID, kFieldMatchTeamID},
      {&NDSPRIMER_MatchTeamHealth, kFieldMatchTeamHealth},
      {&NDSPRIMER_MatchTeamList, kFieldMatchTeamList},
      {&NDSPRIMER_CurrentMatchTeam, kFieldCurrentMatchTeam},
      {&NDSPRIMER_MatchTeamsByRanking, kFieldMatchTeamsByRanking},
      {&NDSPRIMER_MatchTeamKills, kFieldMatchTeamKills},
      {&NDSPRIMER_MatchTeamZarnsLost, kFieldMatchTeamZarnsLost},
      {&NDSPRIMER_MatchTeamDamageDealt, kFieldMatchTeamDamageDealt},
      {&NDSPRIMER_MatchTeamAvatar, kFieldMatchTeamAvatar},
      {&NDSPRIMER_MatchTeamRankingMedal, kFieldMatchTeamRankingMedal},
      {&NDSPRIMER_MatchTeamPlayerName, kFieldMatchTeamPlayerName},
      {&NDSPRIMER_MatchTeamAwardIcon, kFieldMatchTeamAwardIcon},
      {&NDSPRIMER_MatchTeamAwardName, kFieldMatchTeamAwardName},
      {&NDSPRIMER_MatchTeamDisplayName, kFieldMatchTeamDisplayName},
      {&NDSPRIMER_HotSeatPlayerName, kFieldHotSeatPlayerName},
      {&NDSPRIMER_MatchTeamRoundsWon, kFieldMatchTeamRoundsWon},
      {&NDSPRIMER_MatchTeamPlayerDetails, kFieldMatchTeamPlayerDetails},
      {&NDSPRIMER_MatchTeamLobbySlot, kFieldMatchTeamLobbySlot},
      {&NDSPRIMER_MatchTeamHeadObject, kFieldMatchTeamHeadObject},
      {&NDSPRIMER_MatchTeamDanceObject, kFieldMatchTeamDanceObject},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_in_game_team
