/*
 * Fills the queries of the matchmaking screen from the lobby state and the quick-match request
 * that NetSetup holds. The list primer hands out ids of status position + 1, and the name, avatar
 * and team primers turn such an id back into its entry, so both sides must keep that numbering.
 * The player-count switches change the request bytes in place, while the time, scheme and count
 * primers read. The query and the set-up are tested first, and nothing is written when either is
 * null.
 */
#include "game/uicallbacks/nds_matchmaking.h"

#include <cstdio>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"

namespace NDSInterface_matchmaking {

namespace {

using Status = NetSetup::MatchStatus;
using Player = NetSetup::MatchStatusPlayer;

// The entry a context names: a matchmaking player id with a non-zero index
// that resolves (null otherwise).
const Player* EntryOf(const cNDS_Query* pQuery) {
  // Type and index are tested before Resolve, so that an object of another id type is never cast
  // to Player.
  if (pQuery->m_ContextID.GetType() != GAME_MATCHMAKING_PLAYER || pQuery->m_ContextID.GetIndex() == 0) return nullptr;
  return static_cast<const Player*>(pQuery->m_ContextID.Resolve());
}

// One of the three player-count switches: on the user's action its own
// byte of the request is set and the other two cleared.
int PlayerSwitch(cNDS_Query* pQuery, uint32_t uOwn, uint32_t uOtherA, uint32_t uOtherB) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  uint8_t* pRequest = pNet->EditQuickMatchRequest();
  if (NDS_IsUserAction(pQuery)) {
    // The switch is set, not toggled: pressing it twice leaves it on, and after a press exactly
    // one of the three bytes is 1.
    pRequest[uOwn] = 1;
    pRequest[uOtherA] = 0;
    pRequest[uOtherB] = 0;
  }
  // Read after the write, so the query that carries the user's action already shows the new state.
  pQuery->m_Value = pRequest[uOwn];
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

}  // namespace

int NDSPRIMER_MatchmakingPlayerList(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || pNet == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore())
    return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const Status& status = pNet->GetLobbyState();
  pList->Allocate(static_cast<int32_t>(NetSetup::kMaxLobbyPlayers) + 1);
  for (uint32_t i = 0; i < NetSetup::kMaxLobbyPlayers; ++i) {
    const Player& entry = status.Players[i];
    // While the matching runs, a slot in use is listed with or without a player; once
    // MatchingComplete is 1, slots without a found player drop out. The id keeps the status
    // position, so slots 0 and 2 in use give indices 1 and 3.
    if (entry.SlotInUse == 1 && (status.MatchingComplete != 1 || entry.PlayerFound == 1))
      pList->Add(XID(GAME_MATCHMAKING_PLAYER, static_cast<uint16_t>(i + 1)));
  }
  return 1;
}

int NDSPRIMER_MatchmakingPlayerName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const XID context = pQuery->m_ContextID;
  // A context that names no slot answers 1 with value 0 and its text left alone; a slot id that
  // does not resolve answers 0 below.
  if (context.GetType() == 0 || context.GetIndex() == 0 || context.GetType() != GAME_MATCHMAKING_PLAYER) return 1;
  const Player* pEntry = EntryOf(pQuery);
  if (pEntry == nullptr) return 0;
  // Another player's name is shown as text, never read as a format.
  const std::string strText = pEntry->PlayerFound == 1 ? NDS_InGame::ShortenName(pEntry->PlayerName.c_str())
                                                       : std::string(GuiTextLib::GetText("Gui.Common.Searching").c_str());
  pQuery->m_DisplayText = strText.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_TitleToken = "";
  pQuery->m_bTokenResolved = false;
  if (NDS_IsUserAction(pQuery)) pNet->RequestGamerDetails(pEntry->ConfabCode, false, NetSetup::kNoLeaderboardId);
  return 1;
}

int NDSPRIMER_MatchmakingPlayerAvatar(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const auto* pEntry = static_cast<const Player*>(pQuery->m_ContextID.Resolve(GAME_MATCHMAKING_PLAYER));
  // The gamer's picture needs a found player and a texture id with both type and index; the other
  // cases fall through to the default picture, so the item gets a texture either way.
  if (pEntry != nullptr && pEntry->PlayerFound == 1) {
    const XID texture = pNet->GetGamerAvatarTexture(pEntry->ConfabCode);
    if (texture.GetType() != 0 && texture.GetIndex() != 0) {
      pQuery->SetTexture(texture);
      return 1;
    }
  }
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, kDefaultAvatarIndex));
  return 1;
}

int NDSPRIMER_MatchmakingTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const float fTime = pNet->GetLobbyState().Time;
  // A time from the service that no integer holds shows blank as a
  // negative one does.
  const bool bInRange = fTime > -2147483648.0f && fTime < 2147483648.0f;
  // The range is tested first because converting a float that does not fit an int32 is undefined;
  // NaN fails both comparisons and becomes -1 too. A time of 12.9 is cut to 12.
  pQuery->m_Value = bInRange ? static_cast<int32_t>(fTime) : -1;
  if (pQuery->m_Value < 0) {
    pQuery->m_DisplayText = " ";
  } else {
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%d", pQuery->m_Value);
    pQuery->m_DisplayText = szText;
  }
  pQuery->m_bDisplayTextLiteral = false;
  return 1;
}

int NDSPRIMER_MatchmakingScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_TitleToken = "Scheme.Deathmatch.Beginner";
  const uint8_t* pRequest = pNet->GetQuickMatchRequest();
  // The first non-zero byte in this order decides: with bytes 8 and 9 both set, the intermediate
  // token shows.
  if (pRequest[4] != 0) {
    pQuery->m_TitleToken = "FE.Scheme.Beginner";
  } else if (pRequest[8] != 0) {
    pQuery->m_TitleToken = "FE.Scheme.Intermediate";
  } else if (pRequest[9] != 0) {
    pQuery->m_TitleToken = "FE.Scheme.Pro";
  } else {
    pQuery->m_DisplayText = "no scheme set";
    pQuery->m_bDisplayTextLiteral = true;
  }
  return 1;
}

int NDSPRIMER_MatchmakingPlayerCount(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const Status& status = pNet->GetLobbyState();
  // The largest count wins when several flags are 1. Token and value are set together so that they
  // agree.
  if (status.NumPlayers6 == 1) {
    pQuery->m_TitleToken = "FE.Multiplayer.6Players";
    pQuery->m_Value = 6;
  } else if (status.NumPlayers4 == 1) {
    pQuery->m_TitleToken = "FE.Multiplayer.4Players";
    pQuery->m_Value = 4;
  } else if (status.NumPlayers2 == 1) {
    pQuery->m_TitleToken = "FE.Multiplayer.2Players";
    pQuery->m_Value = 2;
  } else {
    pQuery->m_DisplayText = "NO PLAYERS SELECTED";
    pQuery->m_bDisplayTextLiteral = false;
    pQuery->m_Value = 0;
  }
  return 1;
}

// The first number is the switch's own request byte, the other two are the ones it clears: byte 0
// is two players, 1 four and 2 six.
int NDSPRIMER_QuickMatchTwoPlayers(cNDS_Query* pQuery) { return PlayerSwitch(pQuery, 0, 1, 2); }
int NDSPRIMER_QuickMatchFourPlayers(cNDS_Query* pQuery) { return PlayerSwitch(pQuery, 1, 0, 2); }
int NDSPRIMER_QuickMatchSixPlayers(cNDS_Query* pQuery) { return PlayerSwitch(pQuery, 2, 0, 1); }

int NDSPRIMER_MatchmakingPlayerTeam(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  // This test comes before the result is set, so a context that names no slot answers 1 with the
  // query untouched.
  if (pQuery->m_ContextID.GetType() != GAME_MATCHMAKING_PLAYER || pQuery->m_ContextID.GetIndex() == 0) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const Player* pEntry = EntryOf(pQuery);
  if (pEntry == nullptr) return 0;
  if (pEntry->PlayerFound != 1) return 1;
  const int32_t iPlayer = pNet->FindLobbyPlayerByCode(pEntry->ConfabCode);
  // Team ids count from 1 and the lobby position from 0: position 2 gives team index 3 and value
  // 2.
  pQuery->m_ResultID = XID(ES_Types::GAME_TEAM, static_cast<uint16_t>(iPlayer + 1));
  pQuery->m_Value = iPlayer;
  return 1;
}

// The row count also stands in the header's extern declaration, so adding a row means changing
// both.
const NDS_PrimerRow kPrimers[10] = {
    {&NDSPRIMER_MatchmakingPlayerList, kFieldMatchmakingPlayerList},
    {&NDSPRIMER_MatchmakingPlayerName, kFieldMatchmakingPlayerName},
    {&NDSPRIMER_MatchmakingPlayerAvatar, kFieldMatchmakingPlayerAvatar},
    {&NDSPRIMER_MatchmakingTime, kFieldMatchmakingTime},
    {&NDSPRIMER_MatchmakingScheme, kFieldMatchmakingScheme},
    {&NDSPRIMER_MatchmakingPlayerCount, kFieldMatchmakingPlayerCount},
    {&NDSPRIMER_QuickMatchTwoPlayers, kFieldQuickMatchTwoPlayers},
    {&NDSPRIMER_QuickMatchFourPlayers, kFieldQuickMatchFourPlayers},
    {&NDSPRIMER_QuickMatchSixPlayers, kFieldQuickMatchSixPlayers},
    {&NDSPRIMER_MatchmakingPlayerTeam, kFieldMatchmakingPlayerTeam},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_matchmaking
