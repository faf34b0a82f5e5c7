/*
 * Answers the fields of one lobby player from the net setup and the UI cache. The query's context
 * names the player by its number plus 1, with index 0 meaning nobody; most handlers echo the
 * context as the result and then fill in text, a value or a texture. Colour and team size are
 * passed on to the lobby's own handlers. The voice list produces contexts in the same numbering,
 * which kick and mute turn back into player numbers on a user action.
 */
#include "game/uicallbacks/nds_gamer.h"

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/UICB_LobbyVoice.h"
#include "game/uicallbacks/nds_lobby.h"

namespace NDSInterface_gamer {

namespace {

// Marks the text as literal, to be shown as it stands and not looked up as a key. The query must
// not be null; callers check it first.
void GamerText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// The lobby player a gamer context names (its index - 1), -1 for another
// context or index 0.
int32_t GamerPlayerOf(const cNDS_Query* pQuery) {
  // Context index 1 gives player 0. The index is tested for 0 before the subtraction, so -1 stands
  // for no player alone.
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != NDSInterface_lobby::kContextGamerId || context.GetIndex() == 0) return -1;
  return static_cast<int32_t>(context.GetIndex()) - 1;
}

}  // namespace

int NDSPRIMER_GamerName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iGamer = GamerPlayerOf(pQuery);
  const NetSetup* pNet = NetSetup::GetInstance();
  if (iGamer < 0) {
    GamerText(pQuery, " ");
    return 1;
  }
  // A peer's name is shown as it stands, shortened; never read as a format.
  const XString& strName = pNet ? pNet->GetLobbyPlayerName(static_cast<uint32_t>(iGamer)) : XString();
  // A missing net setup or a null string becomes an empty text here, so the shortening gets a
  // valid pointer.
  const std::string strShown = NDS_InGame::ShortenName(strName.c_str() ? strName.c_str() : "");
  GamerText(pQuery, strShown.c_str());
  return 1;
}

int NDSPRIMER_GamerStub00D3(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerPresentMark(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Goes by the context alone: a gamer id gives a blank, anything else a dash. The net setup is
  // not asked.
  GamerText(pQuery, GamerPlayerOf(pQuery) >= 0 ? " " : "-");
  return 1;
}

int NDSPRIMER_GamerStub00D5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerAvatar(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The blank texture is set before any test, so that each early return below leaves no earlier
  // picture on the item.
  pQuery->SetBlankTexture();
  pQuery->m_Value = 0;
  pQuery->m_Value2 = 0;
  GamerText(pQuery, " ");
  pQuery->SetBlankTexture();
  if (pQuery->m_ContextID.GetType() == 0 || pQuery->m_ContextID.GetIndex() == 0) return 1;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const XID texture = pCache ? XID::FromU32(pCache->GetGamerPictureID(pQuery->m_ContextID.ToU32())) : XID();
  // An empty context answered 1 above, but a player without a known picture answers 0, with the
  // blank still in place.
  if (texture.GetType() == 0 || texture.GetIndex() == 0) return 0;
  pQuery->SetTexture(texture);
  return 1;
}

int NDSPRIMER_GamerColour(cNDS_Query* pQuery) { return NDSInterface_lobby::NDSPRIMER_LobbyPlayerColour(pQuery); }

int NDSPRIMER_GamerTeamSize(cNDS_Query* pQuery) { return NDSInterface_lobby::NDSPRIMER_LobbyPlayerTeamSize(pQuery); }

int NDSPRIMER_GamerStub00D9(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerReadyState(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iGamer = GamerPlayerOf(pQuery);
  const NetSetup* pNet = NetSetup::GetInstance();
  if (iGamer < 0 || !pNet) {
    // This fallback is literal text, while the known states below are title keys; m_Value is not
    // written here.
    GamerText(pQuery, "Not Ready");
    return 1;
  }
  const bool bReady = pNet->IsRivalReady(static_cast<uint32_t>(iGamer));
  pQuery->m_Value = bReady ? 1 : 0;
  pQuery->m_TitleToken = bReady ? "FE.Multiplayer.Ready" : "FE.Multiplayer.NotReady";
  // Reported, so that the item shows the state it was given.
  return 1;
}

// Answers the number of entries, so a lobby with nobody to hear gives 0, the same as a missing
// store or net setup.
int NDSPRIMER_GamerVoiceList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!pQuery->m_pStore->CreateIDStore() || !pNet) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(7);
  for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i)
    if (!UICB_LobbyVoice::IsVoiceMuted(*pNet, i) && pNet->GetSlotVoiceFlag(static_cast<int32_t>(i)))
      pList->Add(XID(NDSInterface_lobby::kContextGamerId, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_GamerKick(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  // Index 0 must be kept out: less 1 it would wrap to 4294967295 as a player number. The call
  // still answers 1 when nothing was done.
  if (NDS_IsUserAction(pQuery) && pQuery->m_ContextID.GetIndex() != 0)
    pNet->KickPlayer(static_cast<uint32_t>(pQuery->m_ContextID.GetIndex()) - 1u);
  return 1;
}

int NDSPRIMER_GamerMuteToggle(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  if (NDS_IsUserAction(pQuery) && pQuery->m_ContextID.GetIndex() != 0) {
    const uint32_t i = static_cast<uint32_t>(pQuery->m_ContextID.GetIndex()) - 1u;
    // Reads the present state and writes its opposite, so two actions on the same player cancel
    // out.
    UICB_LobbyVoice::SetVoiceMuted(*pNet, i, !UICB_LobbyVoice::IsVoiceMuted(*pNet, i));
  }
  return 1;
}

// The header declares the size 12 too, so both must change when a row is added. With fewer rows
// than the size, the rest would be zeroed rows with a null handler.
const NDS_PrimerRow kPrimers[12] = {
    {&NDSPRIMER_GamerName, kFieldGamerName},
    {&NDSPRIMER_GamerStub00D3, kFieldGamerStub00D3},
    {&NDSPRIMER_GamerPresentMark, kFieldGamerPresentMark},
    {&NDSPRIMER_GamerStub00D5, kFieldGamerStub00D5},
    {&NDSPRIMER_GamerAvatar, kFieldGamerAvatar},
    {&NDSPRIMER_GamerColour, kFieldGamerColour},
    {&NDSPRIMER_GamerTeamSize, kFieldGamerTeamSize},
    {&NDSPRIMER_GamerStub00D9, kFieldGamerStub00D9},
    {&NDSPRIMER_GamerReadyState, kFieldGamerReadyState},
    {&NDSPRIMER_GamerVoiceList, kFieldGamerVoiceList},
    {&NDSPRIMER_GamerKick, kFieldGamerKick},
    {&NDSPRIMER_GamerMuteToggle, kFieldGamerMuteToggle},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_gamer
