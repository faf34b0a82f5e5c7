/*
 * Connects the lobby screen's fields to the option table of NetSetup, which holds the match
 * settings and the players' choices. Simple options go through small templates that pass an option
 * number to the shared lobby option helpers; fields with their own rules, such as scheme, theme,
 * landscape and the per-player lists, have a function each. A field is both read and set through
 * the same primer: a query that carries a user action changes the option first and is then usually
 * answered like a plain read. NetSetup works on a current option list, so code here selects table
 * 0 before it touches options directly.
 */
#include "game/uicallbacks/nds_lobby.h"

#include <cstdio>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/NDS_LobbyOptions.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_lobby {

namespace {

namespace opt = NDS_LobbyOptions;
using opt::kContextLobbyOption;
using opt::kContextScheme;
using opt::kContextUserTeam;

// The one option table used here, handed to the shared helpers and to SetCurrentOptionList.
constexpr uint32_t kTable = 0;

void SetText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// The player of the row: the user data two items up; the null id when an
// item on the way is missing.
XID RowPlayer(const cNDS_Query* pQuery) {
  const cVI2_2DP* pItem = pQuery->m_pItem;
  // Two steps lead from the queried item to its parent and then to the parent's parent. A missing
  // item ends the loop early, and the null id returned then fails IsPlayer.
  for (int i = 0; pItem && i < 2; ++i) pItem = pItem->GetParent();
  return pItem ? pItem->GetUserData() : XID();
}
// Player indices start at 1, so callers can take 1 off the index after this test without wrapping
// below 0.
bool IsPlayer(XID id) { return id.GetType() != 0 && id.GetIndex() != 0; }
// A selected index is signed and can be -1 for no selection; as unsigned that becomes 4294967295,
// not entry 0.
uint32_t Id(int32_t iId) { return static_cast<uint32_t>(iId); }

// True when a gamer the platform knows hides user-generated content.
bool AnyGamerBannedFromUGC() {
  // One banned gamer among all those the portal lists is enough, not just the local one. IsValid
  // is asked before the ban.
  for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
    if (gamer.IsValid() && gamer.HasBan(QebPlatform::kBanType_NoUGC)) return true;
  return false;
}

// The world's random generator can take new rules (idle or not started).
bool GeneratorReady() {
  // Without a world there is no generator, so the answer is false and the callers leave the
  // landscape as it is.
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) return false;
  const uint8_t uState = pWorld->GetRandomGenerator().GetState();
  return uState == WS_RandomGenerator::WS_RG_IDLE || uState == WS_RandomGenerator::WS_RG_UNINITIALISED;
}

// The landscape options of table 0 from a set of rules.
void OptionsFromRules(NetSetup& net, const RLGRules& rules, uint32_t uThemeEntry) {
  // The calls below carry no table number and act on the current list, so this one must come
  // first.
  net.SetCurrentOptionList(kTable);
  // The theme is chosen by its entry number, while the other options below are set by value.
  net.SelectOption(kOptionTheme, uThemeEntry);
  net.SetSelectedOptionValue(7, rules.GetWorldSeed());
  net.SetSelectedOptionValue(5, rules.GetLandTypeIndex());
  net.SetSelectedOptionValue(6, rules.GetVariation());
  net.SetSelectedOptionValue(8, static_cast<uint64_t>(rules.GetWorldSize()));
  net.SetSelectedOptionValue(9, rules.GetWorldBuildings() ? 1u : 0u);
  // Written last, so the mark ends at 0 whatever the writes above did to it.
  net.SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 0);
}

// A primer receives nothing but the query, so the option number is a template argument:
// Display<13> and Display<14> are two separate functions that the table below can point to.
template <uint32_t uOption>
int Display(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  return opt::OptionDisplay(pQuery, *pNet, kTable, uOption);
}

template <uint32_t uByte>
int Weapon(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  return opt::WeaponDisplay(pQuery, *pNet, kTable, uByte);
}

// The four arguments travel on as one description of the field; the helper does the reading, the
// choosing and the text.
template <uint32_t uOption, opt::Outputs eOutputs, opt::Rule eRule, bool bUnresolved>
int Value(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  return opt::OptionValue(pQuery, *pNet, kTable, {uOption, eOutputs, eRule, bUnresolved});
}

template <uint32_t uOption, opt::ListAction eAction>
int List(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  return opt::OptionList(pQuery, *pNet, kTable, uOption, eAction);
}

// Answers 0 and leaves the query untouched; it fills the rows of several field numbers in the
// table below.
int Stub(cNDS_Query*) { return 0; }

// A per-player list of the row player.
int PlayerList(cNDS_Query* pQuery, int32_t (NetSetup::*pfnId)(uint32_t) const) {
  // pfnId is the NetSetup getter that turns a player number into the id of one of that player's
  // option lists, which lets the team size and colour lists share this code.
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet || !pQuery->m_pStore->CreateIDStore()) return 0;
  pNet->SetCurrentOptionList(kTable);
  const XID row = RowPlayer(pQuery);
  // The id store has been created by now, so a row without a player answers 0 with a new list and
  // not with entries of an earlier query.
  if (!IsPlayer(row)) return 0;
  return opt::FillEntries(pQuery, *pNet, Id((pNet->*pfnId)(row.GetIndex() - 1u)), true);
}

// The team size and colour fields (bColour: the colour list).
int PlayerOption(cNDS_Query* pQuery, bool bColour) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  // Gives the option list of player i, counted from 0: the colour list or the team size list,
  // depending on the flag.
  const auto list = [pNet, bColour](uint32_t i) {
    return Id(bColour ? pNet->GetLobbyPlayerOptionId(i) : pNet->GetLobbyPlayerTeamSizeOptionId(i));
  };
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  int32_t iColour = -1;
  // A gamer context asks for the row player's present choice; another context that is not empty
  // stands for one entry of the list, and the branch after it for nothing at all.
  if (context.GetType() == kContextGamerId) {
    const XID row = RowPlayer(pQuery);
    if (!IsPlayer(row)) return 1;
    const int32_t e = pNet->GetSelectedOptionIndex(list(row.GetIndex() - 1u));
    // A player without a colour keeps the field as it was, since there is no colour to set. The
    // team size goes on, and its -1 becomes index 0 in the result.
    if (bColour && e == -1) return 1;
    SetText(pQuery, pNet->GetOptionText(list(row.GetIndex() - 1u), Id(e)).c_str());
    pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(e + 1));
    iColour = e;
  } else if (context.GetType() != 0 && context.GetIndex() != 0) {
    const uint32_t k = context.GetIndex();
    if (NDS_IsUserAction(pQuery)) {
      const XID row = RowPlayer(pQuery);
      // A team size cannot be chosen without a player to give it to, so that ends here with 0. A
      // colour entry is still painted below, only nothing is selected.
      if (!IsPlayer(row) && !bColour) return 0;
      if (IsPlayer(row)) pNet->SelectOption(list(row.GetIndex() - 1u), k - 1u);
    }
    // Entry texts come from the list of player 0 whichever row is open, while the choice above
    // goes into the row player's own list. This relies on the players' team size lists having the
    // same entries. A colour entry has a blank text and shows by its colour alone.
    SetText(pQuery, bColour ? " " : pNet->GetOptionText(list(0), k - 1u).c_str());
    iColour = static_cast<int32_t>(k) - 1;
  } else {
    return 1;
  }
  if (bColour) opt::SetTeamColour(pQuery, static_cast<uint32_t>(iColour));
  return 1;
}

}  // namespace

int NDSPRIMER_LobbyMaxPlayersClamped(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  const int32_t iEntry = opt::EntryOf(pQuery->m_ContextID);
  if (iEntry >= 0 && NDS_IsUserAction(pQuery)) {
    const uint64_t p = pNet->GetNumLobbyPlayers();
    const uint64_t v = pNet->GetOptionValue(kOptionMaxPlayers, Id(iEntry));
    // The limit cannot be set below the number of players present. With 3 in the lobby, choosing 2
    // selects the entry whose value is 3, and choosing 4 selects that entry directly. If no entry
    // has the value 3, the old choice stays.
    if (v < p) {
      for (uint32_t i = 0; i < pNet->GetOptionCount(kOptionMaxPlayers); ++i)
        if (pNet->GetOptionValue(kOptionMaxPlayers, i) == p) pNet->SelectOption(kOptionMaxPlayers, i);
    } else {
      pNet->SelectOption(kOptionMaxPlayers, Id(iEntry));
    }
  }
  // The texts as the plain field gives them, without its own choice.
  const uint32_t uFlags = pQuery->m_Flags;
  // With the action bit left on, the helper would take the query as a choice too and could select
  // the small entry just refused above.
  pQuery->m_Flags &= ~cNDS_Query::NDSQUERY_USER_ACTION;
  const int iResult = opt::OptionValue(pQuery, *pNet, kTable, {kOptionMaxPlayers, opt::kText, opt::Rule::kNone, false});
  // The caller gets its flags back as they were, with the action bit included.
  pQuery->m_Flags = uFlags;
  return iResult;
}

int NDSPRIMER_LobbyPlayerList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet || !pQuery->m_pStore->CreateIDStore()) return 0;
  const uint32_t n = pNet->GetNumLobbyPlayers();
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(static_cast<int32_t>(n) + 1);
  // Index = player number + 1, since index 0 means no player to IsPlayer; three players give the
  // indices 1 to 3.
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextGamerId, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_LobbyNumPlayersText(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint32_t n = pNet->GetNumLobbyPlayers();
  char szText[16];
  std::snprintf(szText, sizeof szText, "%u", n);
  SetText(pQuery, szText);
  pQuery->m_Value = static_cast<int32_t>(n);
  return 1;
}

int NDSPRIMER_LobbyPrivacy(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 1;
  if (NDS_IsUserAction(pQuery)) pNet->SetPrivate(true);
  const bool bPrivate = pNet->IsPrivate();
  pQuery->m_TitleToken = bPrivate ? "FE.Multiplayer.Private" : "FE.Multiplayer.Public";
  // The value runs opposite to the flag: 0 for private, 1 for public.
  pQuery->m_Value = bPrivate ? 0 : 1;
  return 1;
}

int NDSPRIMER_LobbyInviteFriends(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  if (NDS_IsUserAction(pQuery)) pNet->SendInvites();
  return 1;
}

int NDSPRIMER_LobbyDefaults(cNDS_Query*) { return 1; }

int NDSPRIMER_LobbyReadyButton(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  const bool bReady = pNet->IsRivalReady(pNet->GetLocalLobbyPlayerIndex());
  // Readiness can be toggled only while a session is active; outside one the field still gives its
  // text.
  if (NetSetup::IsSessionActive() && NDS_IsUserAction(pQuery)) pNet->ToggleLocalReady();
  // The token is the opposite of the state, as a button offers the change: a ready player gets
  // "NotReady". The value carries the state itself.
  pQuery->m_TitleToken = bReady ? "FE.Multiplayer.NotReady" : "FE.Multiplayer.Ready";
  pQuery->m_Value = bReady ? 1 : 0;
  return 1;
}

int NDSPRIMER_LobbyLocalPlayer(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet || !NetSetup::IsSessionActive()) return 0;
  pQuery->m_ResultID = XID(kContextGamerId, static_cast<uint16_t>(pNet->GetLocalLobbyPlayerIndex() + 1));
  return 1;
}

int NDSPRIMER_LobbyLeave(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  // A plain read answers 1 and must change nothing, since everything below ends the session or
  // resets the scheme.
  if (!NDS_IsUserAction(pQuery)) return 1;
  pNet->StartLeaveSession(12);
  QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  gamer.RemoveInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  pNet->SetCurrentOptionList(kTable);
  // The modified mark exists twice, as an option in the table and in the scheme itself, and both
  // are cleared. SelectScheme has to come before ClearModified, which acts on whichever scheme is
  // current.
  pNet->SelectOption(opt::kOptionSchemeModified, 0);
  SchemeMan::SelectScheme(0);
  SchemeMan::GetCurrentScheme().ClearModified();
  return 1;
}

int NDSPRIMER_LobbySchemeName(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  const XID context = pQuery->m_ContextID;
  // A scheme context is one entry of the scheme list and can be chosen; any other context asks for
  // the scheme now in use.
  if (context.GetType() == kContextScheme && context.GetIndex() != 0) {
    const uint32_t uScheme = context.GetIndex() - 1u;
    pQuery->m_ResultID = context;
    if (NDS_IsUserAction(pQuery)) {
      pNet->SelectOption(opt::kOptionSchemeModified, 0);
      // The options are filled from the scheme before it becomes the current one, and
      // ClearModified follows SelectScheme so that it reaches the new scheme, not the one left
      // behind.
      pNet->SetOptionsFromScheme(SchemeMan::GetScheme(uScheme));
      SchemeMan::SelectScheme(uScheme);
      SchemeMan::GetCurrentScheme().ClearModified();
    }
    const XString strName = SchemeMan::CopyScheme(uScheme).GetDisplayName();
    const int32_t iCurrent = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
    // Whether the entry is the current one is decided by name, and after the action has been
    // handled, so an entry just chosen already counts as current.
    const bool bCurrent = strName == pNet->GetOptionText(NetSetup::kOption_Scheme, Id(iCurrent));
    SetText(pQuery, opt::SchemeDisplayText(*pNet, strName, bCurrent).c_str());
    return 1;
  }
  const int32_t i = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
  if (AnyGamerBannedFromUGC()) {
    // When a gamer has the user content ban, the scheme's own name is not read at all; a localised
    // general text takes its place and the title token is emptied.
    SetText(pQuery, GuiTextLib::GetText("Gui.Custom").c_str());
    pQuery->m_TitleToken.Empty();
  } else {
    const XString strName = pNet->GetOptionText(NetSetup::kOption_Scheme, Id(i));
    SetText(pQuery, opt::SchemeDisplayText(*pNet, strName, true).c_str());
  }
  // The result names the selected scheme in both cases, index = entry + 1; no selection (-1) gives
  // index 0.
  pQuery->m_ResultID = XID(kContextScheme, static_cast<uint16_t>(i + 1));
  return 1;
}

int NDSPRIMER_LobbySchemeList(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || !pNet) return 0;
  return opt::FillSchemeList(pQuery, *pNet, kTable);
}

int NDSPRIMER_LobbyApplyRandomLandscape(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // While the generator is busy the action is dropped without a message, and the answer is still
  // 1.
  if (!NDS_IsUserAction(pQuery) || !GeneratorReady()) return 1;
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pGenerator || !pNet) return 1;
  const XString strTheme = pGenerator->GetRules().GetThemeName();
  // The theme of the present rules is kept and only the rest is made anew; without a theme name
  // the generator picks new rules altogether.
  if (strTheme.IsEmpty())
    pGenerator->RestartWithNewRules();
  else
    pGenerator->RestartWithTheme(strTheme);
  // Read after the restart, so that the options describe the new landscape and not the one it
  // replaces.
  const RLGRules& rules = pGenerator->GetRules();
  // The rules count themes from 1 and the option entries from 0: theme 4 is entry 3. Theme 0 is
  // caught, as taking 1 off it would wrap, and gives entry 0.
  OptionsFromRules(*pNet, rules, rules.GetThemeIndex() == 0 ? 0u : rules.GetThemeIndex() - 1u);
  return 1;
}

int NDSPRIMER_LobbyThemeList(cNDS_Query* pQuery) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pNet || !pQuery->m_pStore->CreateIDStore()) return 0;
  pNet->SetCurrentOptionList(kTable);
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const uint32_t n = pNet->GetOptionCount(kOptionTheme);
  pList->Allocate(static_cast<int32_t>(n));
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextLobbyOption, static_cast<uint16_t>(i + 1)));
  // The list opens on the selected theme; this index counts from 0, while the ids just added count
  // from 1.
  pQuery->m_pStore->SetCurrentIndex(pNet->GetSelectedOptionIndex(kOptionTheme));
  return pList->GetCount();
}

int NDSPRIMER_LobbyTheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  const int32_t iEntry = opt::EntryOf(pQuery->m_ContextID);
  if (iEntry >= 0) {
    if (NDS_IsUserAction(pQuery)) {
      // A busy generator refuses the choice, and the query returns before its title and result are
      // set.
      if (!GeneratorReady()) return 1;
      if (!pNet) {
        QebAssertFailed(__FILE__, __LINE__, "pNetSetup != NULL");
      } else {
        // Index k of the entry (k = entry + 1) is the theme's id.
        const WSRM_System* pWorld = WSRM_System::PeekInstance();
        const WSRM_Theme* pTheme = pWorld ? pWorld->GetThemeManager().GetTheme(Id(iEntry + 1)) : nullptr;
        // These rules are local: they fill the landscape options with random values for the theme,
        // but the generator is not restarted here, unlike in the random landscape field. If the
        // world or the theme is missing, an empty theme name is passed on.
        RLGRules rules;
        rules.RandomiseForTheme(pTheme ? XString(pTheme->GetName()) : XString());
        OptionsFromRules(*pNet, rules, Id(iEntry));
      }
    }
    if (pNet) {
      // Needed again here, because a query without an action has not selected the table yet. The
      // title is that of the entry in the context, whether or not it is the chosen one.
      pNet->SetCurrentOptionList(kTable);
      pQuery->m_TitleToken = ThemeMan::GetThemeTitle(pNet->GetOptionText(kOptionTheme, Id(iEntry)).c_str()).c_str();
    }
    pQuery->m_ResultID = pQuery->m_ContextID;
    return 1;
  }
  // A context that names no entry asks for the selected theme, which cannot be told without
  // NetSetup; the entry case above still answers 1 without it.
  if (!pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  const int32_t i = pNet->GetSelectedOptionIndex(kOptionTheme);
  pQuery->m_TitleToken = ThemeMan::GetThemeTitle(pNet->GetOptionText(kOptionTheme, Id(i)).c_str()).c_str();
  pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(i + 1));
  return 1;
}

int NDSPRIMER_LobbySavedTeamList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  return opt::FillSavedTeams(pQuery, NetSetup::GetInstance(), kTable, RowPlayer(pQuery));
}

int NDSPRIMER_LobbyPlayerTeamName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pNet->SetCurrentOptionList(kTable);
  const XID context = pQuery->m_ContextID;
  const XID row = RowPlayer(pQuery);
  // A context that is not a gamer stands for a saved team, index = team number + 1. On an action
  // that team goes to the row's player, if there is one, and the field shows the team's name
  // either way.
  if (context.GetType() != kContextGamerId) {
    UserTeamMan* pTeams = UserTeamMan::GetInstance();
    const int32_t iTeam = static_cast<int32_t>(context.GetIndex()) - 1;
    if (NDS_IsUserAction(pQuery) && IsPlayer(row)) pNet->SetLobbyOptionTeam(row.GetIndex() - 1u, 0, pTeams->GetTeam(iTeam));
    // The blank is set first and stays when there is no team of that number.
    SetText(pQuery, " ");
    if (const UserTeam* pTeam = pTeams->GetTeam(iTeam)) SetText(pQuery, pTeam->GetTeamName().c_str());
    return 1;
  }
  if (!IsPlayer(row)) return 1;
  const uint32_t uList = Id(pNet->GetLobbyPlayerTeamOptionId(row.GetIndex() - 1u));
  SetText(pQuery, pNet->GetOptionText(uList, Id(pNet->GetSelectedOptionIndex(uList))).c_str());
  // Runs after the chosen name has been set, so that under a ban the substitute name replaces it;
  // in the other order the player's own name would win.
  if (AnyGamerBannedFromUGC())
    SetText(pQuery, pNet->GetLobbyOptionTeam(row.GetIndex() - 1u, 0).GetNoUGCTeamName().c_str());
  return 1;
}

// Both fields share one function; the flag picks the option list and whether the field is painted
// in the team colour.
int NDSPRIMER_LobbyPlayerTeamSize(cNDS_Query* pQuery) { return PlayerOption(pQuery, false); }
int NDSPRIMER_LobbyPlayerColour(cNDS_Query* pQuery) { return PlayerOption(pQuery, true); }

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  using opt::kKey;
  using opt::kText;
  using opt::kTextAndKey;
  using opt::ListAction;
  using opt::Rule;
  // The field number does not follow from the option number: options 16, 18 and 25 are left out of
  // the Display run, and the Weapon rows sit between options 41 and 42. A new row therefore needs
  // its number written out. The two lambdas capture nothing, which lets them serve as plain
  // function pointers.
  static const NDS_PrimerRow kRows[] = {
      {&Stub, 0x6C},
      {&Stub, 0x6D},
      {&Stub, 0x6E},
      {&Stub, 0x6F},
      {&NDSPRIMER_LobbySchemeName, 0x70},
      {&Stub, 0x71},
      {&Stub, 0x72},
      {&Stub, 0x73},
      {&NDSPRIMER_LobbyPlayerTeamSize, 0x74},
      {&NDSPRIMER_LobbyPlayerColour, 0x75},
      {&Stub, 0x76},
      {&Value<kOptionMaxPlayers, kText, Rule::kNone, false>, 0x77},
      {&NDSPRIMER_LobbyNumPlayersText, 0x78},
      {&Stub, 0x79},
      {&Stub, 0x7A},
      {&NDSPRIMER_LobbyPrivacy, 0x7B},
      {&NDSPRIMER_LobbyInviteFriends, 0x7C},
      {&Stub, 0x7D},
      {&NDSPRIMER_LobbyDefaults, 0x7E},
      {&Stub, 0x7F},
      {&NDSPRIMER_LobbyReadyButton, 0x80},
      {&NDSPRIMER_LobbyPlayerList, 0xAD},
      {&Value<10, kText, Rule::kTurnTime, false>, 0xCB},
      {&Value<11, kTextAndKey, Rule::kRoundTimer, true>, 0xCC},
      {&NDSPRIMER_LobbyMaxPlayersClamped, 0xCD},
      {&Value<12, kText, Rule::kNumberOfRounds, false>, 0xCE},
      {&Value<18, kKey, Rule::kTeleportIn, false>, 0xCF},
      {&List<10, ListAction::kSelect>, 0xF6},
      {&List<11, ListAction::kSelect>, 0xF7},
      {&List<12, ListAction::kSelect>, 0xF8},
      {&List<kOptionMaxPlayers, ListAction::kSelect>, 0xF9},
      {&List<18, ListAction::kSelectOnly>, 0xFA},
      {&NDSPRIMER_LobbyLocalPlayer, 0xFB},
      {&NDSPRIMER_LobbyLeave, 0xFC},
      {&NDSPRIMER_LobbySchemeList, 0x13B},
      {&NDSPRIMER_LobbyApplyRandomLandscape, 0x157},
      {&NDSPRIMER_LobbyThemeList, 0x158},
      {&NDSPRIMER_LobbyTheme, 0x159},
      {&NDSPRIMER_LobbySavedTeamList, 0x15A},
      {&NDSPRIMER_LobbyPlayerTeamName, 0x15B},
      {[](cNDS_Query* q) { return PlayerList(q, &NetSetup::GetLobbyPlayerTeamSizeOptionId); }, 0x15C},
      {[](cNDS_Query* q) { return PlayerList(q, &NetSetup::GetLobbyPlayerOptionId); }, 0x15D},
      {&Stub, 0x1F8},
      {&Stub, 0x1F9},
      {&Stub, 0x1FA},
      {&Stub, 0x1FB},
      {&Stub, 0x1FC},
      {&List<16, ListAction::kNoAction>, 0x22B},
      {&Value<16, kTextAndKey, Rule::kZarnHealth, false>, 0x22C},
      {&Display<13>, 0x23A},
      {&Display<14>, 0x23B},
      {&Display<15>, 0x23C},
      {&Display<17>, 0x23D},
      {&Display<19>, 0x23E},
      {&Display<20>, 0x23F},
      {&Display<21>, 0x240},
      {&Display<22>, 0x241},
      {&Display<23>, 0x242},
      {&Display<24>, 0x243},
      {&Display<26>, 0x244},
      {&Display<27>, 0x245},
      {&Display<28>, 0x246},
      {&Display<29>, 0x247},
      {&Display<30>, 0x248},
      {&Display<31>, 0x249},
      {&Display<32>, 0x24A},
      {&Display<33>, 0x24B},
      {&Display<34>, 0x24C},
      {&Display<35>, 0x24D},
      {&Display<36>, 0x24E},
      {&Display<37>, 0x24F},
      {&Display<38>, 0x250},
      {&Display<39>, 0x251},
      {&Display<40>, 0x252},
      {&Display<41>, 0x253},
      {&Weapon<0>, 0x254},
      {&Weapon<1>, 0x255},
      {&Weapon<2>, 0x256},
      {&Display<42>, 0x257},
      {&Display<43>, 0x258},
      {&Display<44>, 0x259},
      {&Display<45>, 0x25A},
      {&Display<46>, 0x25B},
  };
  // Adding or dropping a row stops the build until this count is changed as well.
  static_assert(sizeof kRows / sizeof kRows[0] == 83);
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_lobby
