/*
 * Answers UI queries about players with names, codes, pictures, rank icons and rank figures. The
 * context id says who is meant: its index less one is a position in the source, so index 0 stands
 * for nobody. Gamers() supplies the gamer list and the search for the primary user, and a position
 * holds only for the list it was found in. The three action primers change state only on a user
 * action; otherwise they just echo the context. kPrimers ties the functions to their field numbers
 * for registration.
 */
#include "game/uicallbacks/nds_user.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/ProfileMan.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/nds_in_game_zarn.h"

namespace NDSInterface_user {

namespace {

GamerSource g_pfnGamers = nullptr;

// The list is returned by value and may differ from one call to the next, so an index must be
// checked against and used on the same copy, as the callers do.
std::vector<QebPlatform::Gamer> Gamers() {
  return g_pfnGamers != nullptr ? g_pfnGamers() : Platform::GetPortal().GetGamers();
}

// The gamer at the context's index - 1, whatever the context's type.
bool GamerOfContext(const cNDS_Query* pQuery, QebPlatform::Gamer* pGamer) {
  const uint16_t uIndex = pQuery->m_ContextID.GetIndex();
  // Index 0 must go first: it would pass the size test below, and uIndex - 1u would wrap to
  // 4294967295. With three gamers, index 3 reads gamers[2] and index 4 fails; on failure *pGamer
  // is left alone.
  if (uIndex == 0) return false;
  const std::vector<QebPlatform::Gamer> gamers = Gamers();
  if (uIndex > gamers.size()) return false;
  *pGamer = gamers[uIndex - 1u];
  return true;
}

// Callers hand in text from local buffers and temporaries, so m_DisplayText has to hold its own
// characters once the assignment is done.
void LiteralText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

uint64_t PrimaryGamerCode() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamerCode(); }

// The position of the first (or last) portal gamer of the primary user's
// code; -1 when none.
int32_t FindPrimaryGamer(bool bLast) {
  const uint64_t uCode = PrimaryGamerCode();
  const std::vector<QebPlatform::Gamer> gamers = Gamers();
  int32_t iFound = -1;
  // With codes 7, 9, 7 and primary code 7, the first-match search stops at 0, while the last-match
  // search runs on and ends with 2.
  for (size_t i = 0; i < gamers.size(); ++i)
    if (gamers[i].GetCode() == uCode) {
      iFound = static_cast<int32_t>(i);
      if (!bLast) break;
    }
  return iFound;
}

// The icon of a gamer's rank level: the player's own level for the primary
// user, in a ranked lobby the level it recorded for the gamer, else level 0.
const char* RankIconNameOf(uint64_t uCode, bool bWithPending) {
  // Code 0 is excluded so that a gamer without a code is not taken for the primary user when that
  // user's code is 0 too. bWithPending matters in this branch only.
  if (uCode != 0 && uCode == PrimaryGamerCode()) return NetRank::GetRankIconName(NetRank::GetPlacement(bWithPending));
  const NetSetup* pSetup = NetSetup::GetInstance();
  if (pSetup != nullptr && (pSetup->GetLobbyKind() == NetSetup::kLobbyType_RankedTwoPlayer ||
                            pSetup->GetLobbyKind() == NetSetup::kLobbyType_RankedFourPlayer))
    return NetRank::GetRankIconName(pSetup->GetPlayerRank(uCode));
  return NetRank::GetRankIconName(0);
}

// The points fields: "-" without profiles, rank service or while a gamer of
// the portal is too young; the figure once the rank is known; the busy text
// while it is asked for. A rank nobody is asking for (never asked, or its
// read failed, as it does offline) shows "-" too: the busy text would stay
// for ever. A figure of 0 shows "-" when bZeroIsNone.
int RankFigure(cNDS_Query* pQuery, uint32_t (*pfnFigure)(), bool bZeroIsNone) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NetRank* pRank = NetRank::GetInstance();
  std::string strText = "-";
  if (ProfileMan::GetInstance() != nullptr && pRank != nullptr && !ProfileMan::IsAnyGamerTooYoung()) {
    if (pRank->IsReady()) {
      const uint32_t uFigure = pfnFigure();
      // A negative GetPoints() arrives here wrapped, -5 as 4294967291, and the cast to int32_t
      // turns it back into -5 for display.
      if (uFigure != 0 || !bZeroIsNone) strText = std::to_string(static_cast<int32_t>(uFigure));
    } else if (pRank->IsBusy() || NetRank::GetState() == NetRank::kState_Retry) {
      strText = GuiTextLib::GetText("FE.Busy.Title").c_str();
    }
  }
  LiteralText(pQuery, strText.c_str());
  return 1;
}

}  // namespace

void SetGamerSource(GamerSource pfnGamers) { g_pfnGamers = pfnGamers; }

// The text is blanked before any lookup, so a failed one leaves a space rather than an old name.
// Index 0 and types without a case answer 1 with that blank; a known type whose entry is missing
// answers 0.
int NDSPRIMER_UserName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  pQuery->m_Value2 = 0;
  LiteralText(pQuery, " ");
  const uint16_t uIndex = pQuery->m_ContextID.GetIndex();
  if (uIndex == 0) return 1;
  switch (pQuery->m_ContextID.GetType()) {
    case kUserType: {
      QebPlatform::Gamer gamer;
      if (!GamerOfContext(pQuery, &gamer)) return 0;
      LiteralText(pQuery, NDS_InGame::ShortenName(gamer.GetName().GetText()).c_str());
      return 1;
    }
    case kGamerIdType: {
      const NetSetup* pSetup = NetSetup::GetInstance();
      if (pSetup == nullptr) return 0;
      const XString& name = pSetup->GetLobbyPlayerName(uIndex - 1u);
      if (name.IsEmpty()) return 0;
      LiteralText(pQuery, NDS_InGame::ShortenName(name.c_str()).c_str());
      return 1;
    }
    case kLeaderboardEntryType: {
      const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
      const NetLeaderboards::Entry* pEntry = pBoards != nullptr ? pBoards->GetEntry(uIndex - 1u) : nullptr;
      if (pEntry == nullptr) return 0;
      LiteralText(pQuery, pEntry->strName.c_str());
      return 1;
    }
    default: return 1;
  }
}

int NDSPRIMER_UserField68(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserGamerCode(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  LiteralText(pQuery, " ");
  QebPlatform::Gamer gamer;
  if (!GamerOfContext(pQuery, &gamer)) return 0;
  // The largest 64-bit code, 18446744073709551615, has 20 digits, so 24 characters leave room for
  // the terminator.
  char szCode[24];
  std::snprintf(szCode, sizeof(szCode), "%" PRIu64, gamer.GetCode());
  LiteralText(pQuery, szCode);
  return 1;
}

int NDSPRIMER_UserAvatar(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->SetBlankTexture();
  pQuery->m_Value = 0;
  pQuery->m_Value2 = 0;
  LiteralText(pQuery, " ");
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The picture is looked up by the whole context id, type included, so the gamer list plays no
  // part. An id that is not valid is still set on the query, and the answer is then 0.
  const XID texture = pCache != nullptr ? XID::FromU32(pCache->GetGamerPictureID(pQuery->m_ContextID.ToU32())) : XID();
  pQuery->SetTexture(texture);
  return texture.IsValid() ? 1 : 0;
}

int NDSPRIMER_UserSecondName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  LiteralText(pQuery, " ");
  QebPlatform::Gamer gamer;
  if (!GamerOfContext(pQuery, &gamer)) return 0;
  LiteralText(pQuery, gamer.GetName(true).GetText());
  return 1;
}

int NDSPRIMER_UserZarnList(cNDS_Query* pQuery) { return NDSInterface_in_game_zarn::NDSPRIMER_MatchZarnList(pQuery); }

// Position 2 becomes (13002, 3), which GamerOfContext turns back into gamers[2]. When no gamer
// matches, the answer is still 1 with the context as result, unlike NDSPRIMER_PrimaryUser, which
// answers 0.
int NDSPRIMER_LocalUserEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The last gamer of the primary user's code counts.
  const int32_t iGamer = FindPrimaryGamer(true);
  if (iGamer >= 0) {
    pQuery->m_Value = iGamer;
    LiteralText(pQuery, " ");
    pQuery->m_ResultID = XID(kUserType, static_cast<uint16_t>(iGamer + 1));
  }
  return 1;
}

int NDSPRIMER_UserFieldC9(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->SetBlankTexture();
  const XID context = pQuery->m_ContextID;
  // An incomplete context answers 1 with a blank texture and leaves m_ResultID as it came; this
  // also keeps the subtraction below from wrapping.
  if (context.GetType() == 0 || context.GetIndex() == 0) {
    pQuery->m_Value = 0;
    pQuery->m_Value2 = 0;
    return 1;
  }
  pQuery->m_ResultID = context;
  const uint32_t uIndex = context.GetIndex() - 1u;
  const char* pszIcon = nullptr;
  if (context.GetType() == kTeamType) {
    // IsAlive() is asked before the team count, so the count is not read without a live match.
    // With no match or a team out of range, pszIcon stays null and the texture blank.
    if (MatchSpec::IsAlive() && uIndex < MatchSpec::GetNumTeams()) {
      const NetSetup* pSetup = NetSetup::GetInstance();
      const bool bRanked = pSetup != nullptr && (pSetup->GetLobbyKind() == NetSetup::kLobbyType_RankedTwoPlayer ||
                                                 pSetup->GetLobbyKind() == NetSetup::kLobbyType_RankedFourPlayer);
      pszIcon = MatchSpec::GetIsNetworkGame() && bRanked
                    ? RankIconNameOf(UserMan::GetTeamPlatformUser(uIndex).GetCode(), true)
                    : NetRank::GetRankIconName(0);
    }
  } else {
    const std::vector<QebPlatform::Gamer> gamers = Gamers();
    if (uIndex < gamers.size()) pszIcon = RankIconNameOf(gamers[uIndex].GetCode(), false);
  }
  if (pszIcon != nullptr)
    if (cRM_System* pResources = cRM_System::GetInstance())
      if (const cRM_Resource* pIcon = pResources->FindResource(pszIcon, cRM_System::kTypeTexture))
        pQuery->SetTexture(pIcon->GetID());
  return 1;
}

int NDSPRIMER_PrimaryUser(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iGamer = FindPrimaryGamer(false);
  if (iGamer < 0) return 0;
  pQuery->m_ResultID = XID(kUserType, static_cast<uint16_t>(iGamer + 1));
  pQuery->m_Value = iGamer;
  return 1;
}

// The lambda only adapts the return type to the uint32_t function pointer RankFigure takes. A
// figure of 0 shows as 0 here, while the level points below show a dash for it.
int NDSPRIMER_RankPoints(cNDS_Query* pQuery) {
  return RankFigure(pQuery, [] { return static_cast<uint32_t>(NetRank::GetPoints()); }, false);
}

int NDSPRIMER_RankLevelPoints(cNDS_Query* pQuery) { return RankFigure(pQuery, &NetRank::GetLevelPoints, true); }

int NDSPRIMER_AcknowledgeRankPoints(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (NDS_IsUserAction(pQuery)) NetRank::AcknowledgePoints();
  return 1;
}

int NDSPRIMER_UserField1B6(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RequestUserSelector(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The home scene asks the platform for its user selector.
  if (NDS_IsUserAction(pQuery)) gUICB_bUserSelectorRequested = true;
  return 1;
}

int NDSPRIMER_RankLevel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NetRank* pRank = NetRank::GetInstance();
  if (pRank != nullptr && pRank->IsReady())
    LiteralText(pQuery, std::to_string(NetRank::GetPlacement(false)).c_str());
  else
    LiteralText(pQuery, " ");
  return 1;
}

int NDSPRIMER_RefreshRank(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NetRank* pRank = NetRank::GetInstance();
  // A refresh is requested only from rest: a rank already known is not asked for again, and a
  // running request is not doubled.
  if (NDS_IsUserAction(pQuery) && pRank != nullptr && !pRank->IsReady() && !pRank->IsBusy()) pRank->RequestRefresh();
  return 1;
}

// The size is fixed here and in the header: one row too many does not compile, and one too few
// leaves a zero-filled row without a function at the end. A primer and its field number must stay
// on the same row.
const NDS_PrimerRow kPrimers[17] = {
    {&NDSPRIMER_UserName, kFieldUserName},
    {&NDSPRIMER_UserField68, kFieldUserField68},
    {&NDSPRIMER_UserGamerCode, kFieldUserGamerCode},
    {&NDSPRIMER_UserAvatar, kFieldUserAvatar},
    {&NDSPRIMER_UserSecondName, kFieldUserSecondName},
    {&NDSPRIMER_UserZarnList, kFieldUserZarnList},
    {&NDSPRIMER_LocalUserEntry, kFieldLocalUserEntry},
    {&NDSPRIMER_UserFieldC9, kFieldUserFieldC9},
    {&NDSPRIMER_RankIcon, kFieldRankIcon},
    {&NDSPRIMER_PrimaryUser, kFieldPrimaryUser},
    {&NDSPRIMER_RankPoints, kFieldRankPoints},
    {&NDSPRIMER_RankLevelPoints, kFieldRankLevelPoints},
    {&NDSPRIMER_AcknowledgeRankPoints, kFieldAcknowledgeRankPoints},
    {&NDSPRIMER_UserField1B6, kFieldUserField1B6},
    {&NDSPRIMER_RequestUserSelector, kFieldRequestUserSelector},
    {&NDSPRIMER_RankLevel, kFieldRankLevel},
    {&NDSPRIMER_RefreshRank, kFieldRefreshRank},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_user
