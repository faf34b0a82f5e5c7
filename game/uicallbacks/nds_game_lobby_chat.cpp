/*
 * Serves the lobby chat's data fields: a typed line goes to NetChat, and the session's players are
 * listed and drawn one per row. The list primer hands out user ids that count from 1, and the
 * player primer turns such an id back into a position in the session's rival list, so the two must
 * keep the same numbering. No state is kept here between calls; each one asks the session, the
 * match and the lobby setup afresh.
 */
#include "game/uicallbacks/nds_game_lobby_chat.h"

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/world/TeamColours.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_game_lobby_chat {

namespace {

void ChatText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// The reported line number is this helper's own, so the text is what tells the callers apart.
void ChatReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

bool IsChatSessionLive(const QebPlatform::Confab& confab) { return confab.IsValid() && confab.IsActive(); }

// The match team of a session player's gamer code: the team of the peep
// who plays it; -1 when no peep plays it or it has no team.
int32_t MatchTeamOfGamer(uint64_t uCode) {
  // The code is resolved in two steps, gamer to peep and peep to team, and either can come up
  // empty.
  const PeepIndex uPeep = UserMan::GetPeepForRival(uCode);
  if (uPeep == UserMan::kInvalidPeep) return -1;
  const int32_t iTeam = UserMan::GetPeepTeam(uPeep);
  // The sign is tested before the cast, which would turn -1 into a huge number. With two teams, 0
  // and 1 pass and 2 gives -1.
  return iTeam >= 0 && static_cast<uint32_t>(iTeam) < MatchSpec::GetNumTeams() ? iTeam : -1;
}

}  // namespace

int NDSPRIMER_LobbyChatEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (NUI_Cache::GetInstance() == nullptr) ChatReport("pCache != NULL");
  // The item's type must be checked before the static_cast below, which checks nothing itself.
  if (NDS_IsUserAction(pQuery) && pQuery->m_pItem != nullptr &&
      pQuery->m_pItem->GetType() == VI2UI_TYPE_TEXT_ENTRY) {
    const std::string strLine = static_cast<const cVI2_2DTextEntry*>(pQuery->m_pItem)->GetText();
    if (!strLine.empty()) {
      NetChat* pChat = NetChat::GetInstance();
      if (!pChat) ChatReport("pNetChat != NULL");
      // The chat service queues the line only while the session is active.
      if (pChat) pChat->SendChat(strLine.c_str());
    }
  }
  // The entry box is emptied after every call.
  pQuery->m_bForceDisplayText = true;
  ChatText(pQuery, "");
  return 1;
}

// Returns the number of ids listed, or 0 when there is no store, no list or no live session.
int NDSPRIMER_LobbyChatPlayerList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!IsChatSessionLive(confab)) return 0;
  const uint32_t n = confab.GetRivalCount();
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(static_cast<int32_t>(n));
  // Three players give the ids 1, 2 and 3. The bound stops at index 65535, as one more would wrap
  // to 0, which the player primer rejects.
  for (uint32_t i = 0; i < n && i < 0xFFFFu; ++i) pList->Add(XID(kContextUser, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_LobbyChatPlayer(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The blank text and default colour are set first, so every early return below leaves a neutral
  // row.
  ChatText(pQuery, " ");
  pQuery->m_ColourCode = static_cast<int32_t>(0xFFFFFFFFu);
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextUser || context.GetIndex() == 0) return 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!IsChatSessionLive(confab)) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) {
    ChatReport("pNetSetup != NULL");
    return 1;
  }
  std::vector<QebPlatform::Rival> rivals;
  confab.GetRivals(rivals);
  const size_t k = context.GetIndex() - 1u;
  // The session is read again for each row, so a player listed earlier may be gone by now; the row
  // then stays blank.
  if (k >= rivals.size()) return 1;
  const QebPlatform::Rival& rival = rivals[k];
  const XtsString name = rival.GetName();
  ChatText(pQuery, NDS_InGame::ShortenName(name.GetText() ? name.GetText() : "").c_str());
  // In a live match the team's colour wins. Without a match, or for a player with no team in it,
  // the colour chosen in the lobby is used.
  if (MatchSpec::IsAlive()) {
    const int32_t iTeam = MatchTeamOfGamer(rival.GetCode());
    if (iTeam >= 0) {
      pQuery->m_ColourCode = static_cast<int32_t>(NDS_InGame::PackedTeamColour(static_cast<uint32_t>(iTeam), true));
      return 1;
    }
  }
  const int32_t iSlot = pNet->FindLobbySlotByCode(rival.GetCode());
  if (iSlot < 0) return 1;
  const int32_t iOption = pNet->GetLobbyPlayerOptionId(static_cast<uint32_t>(iSlot));
  // A negative option id skips the lookup and counts as no selection, which keeps the default
  // colour.
  const int32_t iEntry = iOption < 0 ? -1 : pNet->GetSelectedOptionIndex(iOption);
  if (iEntry != -1)
    pQuery->m_ColourCode =
        static_cast<int32_t>(NDS_InGame::PackColour(GetTeamColour(static_cast<uint32_t>(iEntry)), true));
  return 1;
}

int NDSPRIMER_LobbyChatContext(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

int NDSPRIMER_LobbyChatSeen(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Only a user action clears the mark; a plain query leaves it set.
  if (NDS_IsUserAction(pQuery))
    if (NetChat* pChat = NetChat::GetInstance()) pChat->ClearNewMessage2();
  return 1;
}

// Each row pairs a primer with the field it answers. A new row needs the array size raised too, or
// it won't compile.
const NDS_PrimerRow kPrimers[5] = {
    {&NDSPRIMER_LobbyChatEntry, kFieldLobbyChatEntry},
    {&NDSPRIMER_LobbyChatPlayerList, kFieldLobbyChatPlayerList},
    {&NDSPRIMER_LobbyChatPlayer, kFieldLobbyChatPlayer},
    {&NDSPRIMER_LobbyChatContext, kFieldLobbyChatContext},
    {&NDSPRIMER_LobbyChatSeen, kFieldLobbyChatSeen},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_game_lobby_chat
