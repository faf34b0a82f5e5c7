/*
 * Answers the UI's queries about the offline lobby: its seats, their teams, sizes, colours and AI
 * levels, the match rules, the scheme and the landscape theme. List primers fill the query's id
 * store, and the value primers show one item and, on a user action, select or step it. The choices
 * live in NetSetup's option list kTable, made current with SetCurrentOptionList; NUI_Cache records
 * which peep sits in which seat, and UserMan holds the peeps. Ids are one-based, so index 1 means
 * seat, scheme or entry 0 and index 0 means none; a theme's index is its theme id unchanged. Many
 * fields answer 1 and change nothing while an online session runs.
 */
#include "game/uicallbacks/nds_offline_lobby.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DP.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/matchspec/SchemeMan.h"
#include "game/uicallbacks/NDS_LobbyOptions.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_offline_lobby {

namespace {

// The file and line passed on are those of this helper, so the text is what tells one caller's
// report from another's.
void Report(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// Whether the primary local user already holds a seat of the lobby. Only
// the seats taken count: the start screen keeps the first seat's record for
// the primary user before anybody sits in it.
bool IsPrimarySeated(const NUI_Cache* pCache, const NetSetup& net) {
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  // The cache is asked for at most NETSETUP_MAX_LOBBY_PLAYERS seats, whatever number the service
  // counts.
  const uint32_t uSeated = std::min<uint32_t>(net.GetNumLobbyPlayers(), NETSETUP_MAX_LOBBY_PLAYERS);
  // Without a cache the loop does not run and the answer is false, so AddPlayer then treats the
  // primary user as not yet seated.
  for (uint32_t i = 0; pCache && i < uSeated; ++i)
    if (pCache->GetLobbyPeep(i) == static_cast<int32_t>(uPrimary)) return true;
  return false;
}

// Seats one player in a fixed order: take a slot from the service, give it a team, find or create
// its peep, then record slot and peep in UserMan and the cache. NDSPRIMER_OfflineRemovePlayer
// undoes these records, so a new one made here needs its counterpart there. A query that is no
// user action stops after choosing the option list.
int AddPlayer(cNDS_Query* pQuery, bool bComputer) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr || NetSetup::IsSessionActive()) return 1;
  pNet->SetCurrentOptionList(1);
  if (!NDS_IsUserAction(pQuery)) return 1;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // Tested before a slot is taken: without saved teams ChooseTeamForSlot answers -1, and the
  // player would already occupy a seat.
  if (pTeams->GetTeamCount() == 0) {
    Report("UserTeamMan::GetNumTeams() > 0 && \"No saved team for a new lobby player\"");
    return 1;
  }
  // Must be read before the slot is added. In an empty lobby the first seat's record may already
  // name the primary user; once AddLocalPlayer raises the count to 1, that record would count as a
  // taken seat and the first person would become a guest.
  const bool bPrimarySeated = IsPrimarySeated(NUI_Cache::GetInstance(), *pNet);
  const int32_t iSlot = bComputer ? pNet->AddLocalCpuPlayer() : pNet->AddLocalPlayer("");
  // A negative slot means nobody was seated. Leaving here keeps the value out of the unsigned cast
  // below, where -1 would become 4294967295.
  if (iSlot < 0) {
    Report("iSlot >= 0 && \"The lobby is full\"");
    return 1;
  }
  const uint32_t uSlot = static_cast<uint32_t>(iSlot);
  // ChooseTeamForSlot looks at the slots below uSlot, so it does not matter that the new slot has
  // no chosen team yet.
  pNet->SetLobbyOptionTeam(uSlot, 0, pTeams->GetTeam(ChooseTeamForSlot(uSlot)));
  // The lobby service seats the signed-in primary user first by itself
  // (with a running portal). Where it could not, the first person seated
  // is that user, who is given the first seat's team on entry: a guest in
  // that seat would leave the primary user's own matches played under
  // nobody's account (no team of the user, no result, no progress). Every
  // further person is a guest of the primary user.
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  // A person takes the primary peep if that peep is active, is no guest and held no seat before
  // this call. If one of these fails, the person gets a new guest peep.
  const bool bPrimary = !bComputer && UserMan::IsPeepActive(uPrimary) && !UserMan::IsGuestPeep(uPrimary) &&
                        !bPrimarySeated;
  const PeepIndex uPeep = bComputer  ? UserMan::AddPeep()
                          : bPrimary ? uPrimary
                                     : UserMan::AddGuestPeep(UserMan::GetPeepSibling(uPrimary));
  // A peep's team number is its slot number. Removal relies on this when it lowers the numbers of
  // the seats behind the freed one.
  UserMan::SetPeepTeam(uPeep, iSlot);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache && uSlot < NETSETUP_MAX_LOBBY_PLAYERS)
    pCache->SetLobbyPeep(uSlot, static_cast<int32_t>(uPeep));
  QebPrintf("nds_offline_lobby: %s seated in slot %d with team \"%s\"\n", pNet->GetLobbyPlayerName(uSlot).c_str(),
            iSlot, pNet->GetLobbyOptionTeam(uSlot, 0).GetTeamName().c_str());
  return 1;
}


namespace opt = NDS_LobbyOptions;
using opt::kContextLobbyOption;
using opt::kContextScheme;
using opt::kContextUserTeam;

// The option list of the local lobby; the calls above that pass a plain 1 select the same list.
constexpr uint32_t kTable = 1;

// The lobby service when the local lobby may use it: null while an online
// session runs (the guarded fields then answer 1 untouched) or without the
// service.
NetSetup* Lobby() { return NetSetup::IsSessionActive() ? nullptr : NetSetup::GetInstance(); }

// The user data of the item bLevels above the query's item (the row
// player); the null id when an item on the way is missing.
XID RowPlayer(const cNDS_Query* pQuery, uint32_t uLevels) {
  const cVI2_2DP* pItem = pQuery->m_pItem;
  for (uint32_t i = 0; pItem && i < uLevels; ++i) pItem = pItem->GetParent();
  return pItem ? pItem->GetUserData() : XID();
}
// Accepts an id of whatever type as long as type and index are not 0. The index test matters
// because callers subtract 1 to get the slot, and 0 would wrap to a huge slot number.
bool IsPlayer(XID id) { return id.GetType() != 0 && id.GetIndex() != 0; }

void SetText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// The session test comes before the service test, so a running session answers 1 even without a
// NetSetup, while a missing service outside a session answers 0.
int ValueField(cNDS_Query* pQuery, const opt::ValueField& field) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  return opt::OptionValue(pQuery, *pNet, kTable, field);
}

// bGuardFirst: the session guard comes before the store test.
int ListField(cNDS_Query* pQuery, uint32_t uOption, opt::ListAction eAction, bool bGuardFirst) {
  // The flag matters for one case: a query without a store during a session. With bGuardFirst it
  // answers 1, without it 0. The second session test covers the fields that check the store first.
  if (pQuery == nullptr) return 0;
  if (bGuardFirst && NetSetup::IsSessionActive()) return 1;
  if (pQuery->m_pStore == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  return opt::OptionList(pQuery, *pNet, kTable, uOption, eAction);
}

// A per-player list (team size, colour, AI level) of the row player two
// levels up.
int PlayerList(cNDS_Query* pQuery, int32_t (NetSetup::*pfnId)(uint32_t) const) {
  // pfnId is the NetSetup getter that turns a slot into the id of that seat's option, so one body
  // serves three lists. A row with index 3 asks for slot 2, and the entries of the option returned
  // fill the store.
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pQuery->m_pStore == nullptr || !pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  // The row is looked up after the id store is made, so a list that is under no player row answers
  // 0 with its store already created.
  const XID row = RowPlayer(pQuery, 2);
  if (!IsPlayer(row)) return 0;
  const int32_t iId = (pNet->*pfnId)(row.GetIndex() - 1u);
  return opt::FillEntries(pQuery, *pNet, static_cast<uint32_t>(iId), true);
}

uint32_t OptionId(int32_t iId) { return static_cast<uint32_t>(iId); }

// The themes of the world resource manager (null without one).
const WSRM_ThemeManager* Themes() {
  const WSRM_System* pSystem = WSRM_System::PeekInstance();
  return pSystem ? &pSystem->GetThemeManager() : nullptr;
}

// Compares without regard to case. A null name matches nothing, not even another null, so a theme
// without a name is not taken for the current one.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool IsDemo() {
  // Starts as false, so the game counts as the full one unless GetBool writes something else.
  bool bDemo = false;
  GameOptions::GetBool("?DemoMode", bDemo);
  return bDemo;
}

// A theme the lobby offers: in the demo only the demo's own, else any.
bool IsOfferedTheme(const WSRM_Theme* pTheme, bool bDemo) {
  return pTheme && (!bDemo || SameName(pTheme->GetName(), RandomLandscapeGenerator::kDemoTheme));
}

// The id of the used theme of that name, or 0 (without the theme
// manager's warning: the rules name no theme before their first draw).
int32_t ThemeIdOf(const WSRM_ThemeManager& themes, const char* pszName) {
  // Ids start at 1, which leaves 0 free to mean "not found", and GetLoopCount is one past the last
  // id tried. With two themes of the same name the lower id wins.
  const uint32_t uEnd = themes.GetLoopCount();
  for (uint32_t j = 1; j < uEnd; ++j)
    if (const WSRM_Theme* pTheme = themes.GetTheme(j); pTheme && SameName(pTheme->GetName(), pszName))
      return static_cast<int32_t>(j);
  return 0;
}

// A new landscape of a theme: option 55's value is cleared; a busy
// generator takes nothing more.
void RequestTheme(NetSetup& net, const char* pszTheme) {
  // Cleared before the generator is looked at, so the option goes to 0 even when the generator is
  // missing or busy and no new landscape is started.
  net.SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 0);
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (!pGenerator || pGenerator->CheckGeneratorState()) return;
  // An empty or null name leaves the theme to the generator, which restarts with new rules instead
  // of a given theme.
  if (pszTheme && *pszTheme)
    pGenerator->RestartWithTheme(pszTheme);
  else
    pGenerator->RestartWithNewRules();
}

// Selects scheme i for the lobby: its options, not modified.
void ChooseScheme(NetSetup& net, uint32_t uScheme) {
  // The option list comes first because the selections below act on the current list.
  net.SetCurrentOptionList(kTable);
  net.SelectOption(opt::kOptionSchemeModified, 0);
  net.SetOptionsFromScheme(SchemeMan::CopyScheme(uScheme));
  SchemeMan::SelectScheme(uScheme);
  // Has to follow SelectScheme: it clears the mark on whichever scheme is current, which before
  // that call would be the old one.
  SchemeMan::GetCurrentScheme().ClearModified();
}

QebPlatform::Gamer PrimaryGamer() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer(); }

}  // namespace

// Walks the seats below uSlot once with a candidate t, moving t on by one when a seat holds the
// candidate's team. With teams A, B, C and seats holding A and B, slot 2 gets t = 0, 1, then 2, so
// C. With just A and B the modulo brings t back to 0 and A is used again. Without teams the answer
// is -1; without a NetSetup it is 0.
int32_t ChooseTeamForSlot(uint32_t uSlot) {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const NetSetup* pNet = NetSetup::GetInstance();
  const uint32_t uCount = pTeams->GetTeamCount();
  if (uCount == 0) return -1;
  uint32_t t = 0;
  for (uint32_t i = 0; pNet && i < uSlot; ++i) {
    const UserTeam* pTeam = pTeams->GetTeam(static_cast<int32_t>(t));
    // Teams are matched by name, as the seat's option yields a team and not its position in the
    // saved list.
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
  // Room for one entry more than there are players, so an empty lobby still asks for a size of 1.
  if (pList == nullptr || !pList->Allocate(static_cast<int32_t>(n) + 1)) return 0;
  // Two players give the indices 1 and 2. The other primers here subtract 1 again to get the slot
  // and treat index 0 as no player.
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextOfflineLobbyUser, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_OfflineAddPlayer(cNDS_Query* pQuery) { return AddPlayer(pQuery, false); }

int NDSPRIMER_OfflineAddComputerPlayer(cNDS_Query* pQuery) { return AddPlayer(pQuery, true); }

// Frees a seat in the service first, then in the cache and UserMan, and finally renumbers the
// players who sat behind it. A wrong context, a missing service or a query that is no user action
// answers 1 with nothing changed.
int NDSPRIMER_OfflineRemovePlayer(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextOfflineLobbyUser || context.GetIndex() == 0 || !NDS_IsUserAction(pQuery) || !pNet)
    return 1;
  const uint32_t uSlot = context.GetIndex() - 1u;
  pNet->SetCurrentOptionList(1);
  pNet->RemoveLocalPlayer(uSlot);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache || uSlot >= NETSETUP_MAX_LOBBY_PLAYERS) return 1;
  pCache->SetGuestNumber(uSlot, -1);
  // Read before the record is set to -1 below, since it is the link from the seat to the peep that
  // has to be released.
  const int32_t iPeep = pCache->GetLobbyPeep(uSlot);
  // The primary user leaves the seat, not the program: its peep stays.
  if (iPeep >= 0 && static_cast<PeepIndex>(iPeep) == UserMan::GetPrimaryPeep()) {
    UserMan::SetPeepTeam(static_cast<PeepIndex>(iPeep), -1);
  } else if (iPeep >= 0) {
    const PeepIndex uPeep = static_cast<PeepIndex>(iPeep);
    // A peep that is no guest has its gamer withdrawn as a secondary user first, while the peep
    // can still be asked for it; a guest skips this step.
    if (!UserMan::IsGuestPeep(uPeep)) {
      QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPeep).GetGamer();
      gamer.RemoveInvolved(QebPlatform::kInvolvedType_Secondary_User);
    }
    UserMan::QueuePeepRemoval(uPeep);
  }
  // The leaving peep's record must be gone before the renumbering below. Otherwise its team number
  // would be lowered too, and a primary user just set to -1 would end at -2.
  pCache->SetLobbyPeep(uSlot, -1);
  pCache->CompactLobbyPeeps();
  // Starts at the freed slot because compacting has moved the later records down. Removing slot 1
  // of four leaves the former slots 2 and 3 at 1 and 2, and their team numbers go from 2 and 3 to
  // 1 and 2, so slot and team number agree again.
  for (uint32_t j = uSlot; j < NETSETUP_MAX_LOBBY_PLAYERS; ++j) {
    const int32_t iMoved = pCache->GetLobbyPeep(j);
    if (iMoved < 0) continue;
    const PeepIndex uMoved = static_cast<PeepIndex>(iMoved);
    UserMan::SetPeepTeam(uMoved, UserMan::GetPeepTeam(uMoved) - 1);
  }
  return 1;
}

int NDSPRIMER_OfflineRoundTimeList(cNDS_Query* pQuery) {
  return ListField(pQuery, kOptionRoundTime, opt::ListAction::kSelect, false);
}
// The guard-first flag is true here and for the number of rounds: during a session these two
// answer 1 even for a query without a store, where the other three lists answer 0.
int NDSPRIMER_OfflineTurnTimeList(cNDS_Query* pQuery) {
  return ListField(pQuery, kOptionTurnTime, opt::ListAction::kSelect, true);
}
int NDSPRIMER_OfflineTeleportInList(cNDS_Query* pQuery) {
  return ListField(pQuery, kOptionTeleportIn, opt::ListAction::kSelectOnly, false);
}
int NDSPRIMER_OfflineZarnHealthList(cNDS_Query* pQuery) {
  return ListField(pQuery, kOptionZarnHealth, opt::ListAction::kSelectOnly, false);
}
int NDSPRIMER_OfflineNumRoundsList(cNDS_Query* pQuery) {
  return ListField(pQuery, kOptionNumRounds, opt::ListAction::kSelectOnly, true);
}

int NDSPRIMER_OfflineRoundTime(cNDS_Query* pQuery) {
  return ValueField(pQuery, {kOptionRoundTime, opt::kTextAndKey, opt::Rule::kRoundTimer, true});
}
int NDSPRIMER_OfflineTurnTime(cNDS_Query* pQuery) {
  return ValueField(pQuery, {kOptionTurnTime, opt::kText, opt::Rule::kTurnTime, false});
}
int NDSPRIMER_OfflineNumRounds(cNDS_Query* pQuery) {
  return ValueField(pQuery, {kOptionNumRounds, opt::kText, opt::Rule::kNumberOfRounds, false});
}
int NDSPRIMER_OfflineTeleportIn(cNDS_Query* pQuery) {
  return ValueField(pQuery, {kOptionTeleportIn, opt::kKey, opt::Rule::kTeleportIn, false});
}
int NDSPRIMER_OfflineZarnHealth(cNDS_Query* pQuery) {
  // An entry of the list gets text and key, the lobby's own row text alone. The null test is
  // needed here because the context is read before ValueField makes its own check.
  const bool bEntry = pQuery && opt::EntryOf(pQuery->m_ContextID) >= 0;
  return ValueField(pQuery, {kOptionZarnHealth, bEntry ? opt::kTextAndKey : opt::kText, opt::Rule::kZarnHealth, false});
}

int NDSPRIMER_OfflineNewRandomLandscape(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = NetSetup::GetInstance();
  // Done ahead of the guards, so a plain display query or a running session also makes this list
  // the current one.
  if (pNet) pNet->SetCurrentOptionList(kTable);
  if (NetSetup::IsSessionActive() || !pNet || !NDS_IsUserAction(pQuery)) return 1;
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  // A copy of the name, since the request below restarts the generator whose rules it was read
  // from. Without a generator the name stays empty, and RequestTheme then does no more than clear
  // its option.
  const XString strTheme = pGenerator ? pGenerator->GetRules().GetThemeName() : XString();
  RequestTheme(*pNet, strTheme.c_str());
  return 1;
}

int32_t StepToOfferedTheme(const WSRM_ThemeManager& themes, int32_t iNow, int32_t iStep, bool bDemo) {
  // A step of 0 would keep the loop below on the same theme for ever if that theme is not offered.
  if (iStep == 0) return 0;
  const int32_t iEnd = static_cast<int32_t>(themes.GetLoopCount());
  // Moves from the current id in the step's direction to the first offered theme and does not
  // wrap. From id 3 with step 1 and an end of 6 it tries 4 and 5; from id 1 with step -1 it tries
  // nothing and answers 0. An unknown current theme counts as 0, so a forward step begins at theme
  // 1.
  for (int32_t i = std::max(iNow, 0) + iStep; i >= 1 && i < iEnd; i += iStep)
    if (IsOfferedTheme(themes.GetTheme(static_cast<uint32_t>(i)), bDemo)) return i;
  return 0;
}

// Serves two kinds of item. A context of the lobby option type is an entry of the theme list,
// which shows its own theme and requests it when activated; other contexts are the lobby's theme
// row, which shows and steps the generator's theme.
int NDSPRIMER_OfflineTheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = Lobby();
  // Lobby() is null for two reasons that need different answers: 1 for a running session, 0 for a
  // missing service.
  if (!pNet) return NetSetup::IsSessionActive() ? 1 : 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  SetText(pQuery, " ");
  const WSRM_ThemeManager* pThemes = Themes();
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextLobbyOption) {
    // The theme's row: an arrow button steps the generator's theme through
    // the themes the theme list offers (the demo's alone in the demo, so
    // there the arrows hold), and the row shows the generator's theme.
    const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
    if (!pThemes || !pGenerator) return 1;
    const int32_t iStep = NDS_IsUserAction(pQuery) ? NDS_ButtonStep(pQuery->m_pItem) : 0;
    const bool bDemo = IsDemo();
    const int32_t iNext = StepToOfferedTheme(
        *pThemes, ThemeIdOf(*pThemes, pGenerator->GetRules().GetThemeName().c_str()), iStep, bDemo);
    // The theme needs no null test: StepToOfferedTheme returns an id other than 0 just for a theme
    // it found to exist.
    if (iNext != 0) RequestTheme(*pNet, pThemes->GetTheme(static_cast<uint32_t>(iNext))->GetName());
    // Read again after the request, so that a step taken in this same query shows at once.
    const XString strTheme = pGenerator->GetRules().GetThemeName();
    const int32_t iNow = ThemeIdOf(*pThemes, strTheme.c_str());
    // When the rules name no known theme, the blank text and the context id set above stay as the
    // answer.
    if (iNow >= 1) {
      pQuery->m_TitleToken = ThemeMan::GetThemeTitle(strTheme.c_str()).c_str();
      pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(iNow));
    }
    return 1;
  }
  // The index is used without subtracting 1, because the theme list puts theme ids, which start at
  // 1, straight into its entries.
  const WSRM_Theme* pTheme = pThemes ? pThemes->GetTheme(context.GetIndex()) : nullptr;
  if (pTheme) pQuery->m_TitleToken = ThemeMan::GetThemeTitle(pTheme->GetName()).c_str();
  if (!NDS_IsUserAction(pQuery) || !pTheme) return 1;
  RequestTheme(*pNet, pTheme->GetName());
  return 1;
}

int NDSPRIMER_OfflineThemeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  if (pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  const WSRM_ThemeManager* pThemes = Themes();
  if (pList == nullptr || pThemes == nullptr) return 0;
  const uint32_t n = pThemes->GetThemeCount();
  pList->Allocate(static_cast<int32_t>(n));
  const bool bDemo = IsDemo();
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  const XString strRules = pGenerator ? pGenerator->GetRules().GetThemeName() : XString();
  // The last id is n itself here, while the searches by name stop before GetLoopCount.
  for (uint32_t j = 1; j <= n; ++j) {
    const WSRM_Theme* pTheme = pThemes->GetTheme(j);
    if (bDemo) {
      if (IsOfferedTheme(pTheme, bDemo)) pList->Add(XID(kContextLobbyOption, static_cast<uint16_t>(j)));
      continue;
    }
    // Outside the demo an id is added even where GetTheme gives null, which keeps theme j at
    // position j - 1, so theme 4 is at position 3. The current index set below depends on that;
    // the demo's filtered list breaks the match and leaves the index alone.
    pList->Add(XID(kContextLobbyOption, static_cast<uint16_t>(j)));
    if (pTheme && SameName(pTheme->GetName(), strRules.c_str()))
      pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(j) - 1);
  }
  return pList->GetCount();
}

// For a seat it shows the team chosen there; for other contexts the index is a saved team's
// position plus 1, and a player's choice of that entry gives the team to the row's seat before the
// name is shown.
int NDSPRIMER_OfflinePlayerTeamName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pNet->SetCurrentOptionList(kTable);
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == kContextOfflineLobbyUser && context.GetIndex() != 0) {
    const uint32_t uSlot = context.GetIndex() - 1u;
    const int32_t iList = pNet->GetLobbyPlayerTeamOptionId(uSlot);
    const int32_t iSelected = pNet->GetSelectedOptionIndex(OptionId(iList));
    SetText(pQuery, pNet->GetOptionText(OptionId(iList), static_cast<uint32_t>(iSelected)).c_str());
    // Replaces the text just set: while the primary user is under this ban, the seat shows the
    // team's substitute name instead of the one a player typed.
    if (PrimaryGamer().HasBan(QebPlatform::kBanType_NoUGC))
      SetText(pQuery, pNet->GetLobbyOptionTeam(uSlot, 0).GetNoUGCTeamName().c_str());
    return 1;
  }
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // Index 0 becomes -1 here, which is why the team is tested for null before its name is shown.
  const int32_t iTeam = static_cast<int32_t>(context.GetIndex()) - 1;
  if (opt::IsPlayerChoice(pQuery) && pQuery->m_pItem && pQuery->m_pItem->GetParent()) {
    // The row player is the direct parent of a team entry, whereas size and colour entries look
    // two levels up. A change in the nesting of the UI items has to be matched here.
    const XID row = pQuery->m_pItem->GetParent()->GetUserData();
    pNet->SetCurrentOptionList(kTable);
    if (row.GetIndex() != 0) {
      pNet->SetLobbyOptionTeam(row.GetIndex() - 1u, 0, pTeams->GetTeam(iTeam));
      QebPrintf("NDS_OfflineLobby: the player of slot %u takes team \"%s\"\n", row.GetIndex() - 1u,
                pNet->GetLobbyOptionTeam(row.GetIndex() - 1u, 0).GetTeamName().c_str());
    }
  }
  SetText(pQuery, " ");
  if (const UserTeam* pTeam = pTeams->GetTeam(iTeam)) SetText(pQuery, pTeam->GetTeamName().c_str());
  return 1;
}

int NDSPRIMER_OfflineSchemeName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == kContextScheme && context.GetIndex() != 0) {
    const uint32_t uScheme = context.GetIndex() - 1u;
    // Chosen before the texts are read, so the name and its mark already describe the lobby after
    // the choice.
    if (NDS_IsUserAction(pQuery)) ChooseScheme(*pNet, uScheme);
    const XString strName = SchemeMan::CopyScheme(uScheme).GetDisplayName();
    const int32_t iCurrent = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
    // True just for the scheme the lobby uses, and then only while its options count as modified.
    // ChooseScheme resets that option to 0, so a freshly chosen entry gets false.
    const bool bCurrent = pNet->GetSelectedOptionIndex(opt::kOptionSchemeModified) == 1 &&
                          strName == pNet->GetOptionText(NetSetup::kOption_Scheme, static_cast<uint32_t>(iCurrent));
    SetText(pQuery, opt::SchemeDisplayText(*pNet, strName, bCurrent).c_str());
    return 1;
  }
  pNet->SetCurrentOptionList(kTable);
  // An arrow button steps through the scheme list from the lobby's scheme.
  if (const int32_t iStep = NDS_IsUserAction(pQuery) ? NDS_ButtonStep(pQuery->m_pItem) : 0; iStep != 0) {
    const int32_t iCount = static_cast<int32_t>(SchemeMan::GetNumSchemes());
    const int32_t iNow = SchemeMan::FindScheme(pNet->GetOptionText(NetSetup::kOption_Scheme, 0).c_str());
    // The ends hold: of 5 schemes, a step of 1 from position 4 is clamped back to 4, which equals
    // iNow, and nothing is chosen. The inner max keeps the upper bound at 0 for an empty list,
    // since std::clamp needs a lower bound no greater than the upper.
    const int32_t iNext = std::clamp(iNow + iStep, 0, std::max(iCount - 1, 0));
    if (iCount > 0 && iNext != iNow) ChooseScheme(*pNet, static_cast<uint32_t>(iNext));
  }
  // Looked up after the step, so the row shows the scheme just chosen.
  const int32_t i = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
  const XString strName = pNet->GetOptionText(NetSetup::kOption_Scheme, static_cast<uint32_t>(i));
  SetText(pQuery, opt::SchemeDisplayText(*pNet, strName, true).c_str());
  pQuery->m_ResultID = XID(kContextScheme, static_cast<uint16_t>(i + 1));
  return 1;
}

int NDSPRIMER_OfflineSchemeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  return opt::FillSchemeList(pQuery, *pNet, kTable);
}

int NDSPRIMER_OfflineSavedTeamList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  // The row player is one level above this list, not two as for the lists filled by PlayerList.
  return opt::FillSavedTeams(pQuery, NetSetup::GetInstance(), kTable, RowPlayer(pQuery, 1));
}

int NDSPRIMER_OfflinePlayerTeamSizeList(cNDS_Query* pQuery) {
  return PlayerList(pQuery, &NetSetup::GetLobbyPlayerTeamSizeOptionId);
}
// The colour is the option that GetLobbyPlayerOptionId names; NDSPRIMER_OfflinePlayerColour reads
// and selects through the same getter, so the two must change together.
int NDSPRIMER_OfflinePlayerColourList(cNDS_Query* pQuery) {
  return PlayerList(pQuery, &NetSetup::GetLobbyPlayerOptionId);
}
int NDSPRIMER_OfflineAILevelList(cNDS_Query* pQuery) {
  return PlayerList(pQuery, &NetSetup::GetLobbyPlayerAILevelOptionId);
}

int NDSPRIMER_OfflinePlayerTeamSize(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  pNet->SetCurrentOptionList(kTable);
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == kContextOfflineLobbyUser && context.GetIndex() != 0) {
    const uint32_t uList = OptionId(pNet->GetLobbyPlayerTeamSizeOptionId(context.GetIndex() - 1u));
    const int32_t e = pNet->GetSelectedOptionIndex(uList);
    SetText(pQuery, pNet->GetOptionText(uList, static_cast<uint32_t>(e)).c_str());
    // The result id points at the selected entry, not at the player: selection 2 gives index 3,
    // the id form the entries of a list use.
    pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(e + 1));
    return 1;
  }
  if (context.GetType() == 0 || context.GetIndex() == 0) return 1;
  const uint32_t k = context.GetIndex();
  if (NDS_IsUserAction(pQuery)) {
    const XID row = RowPlayer(pQuery, 2);
    // Without a player row there is no seat to give the size to, so the field fails before
    // anything is selected or shown.
    if (!IsPlayer(row)) return 0;
    pNet->SelectOption(OptionId(pNet->GetLobbyPlayerTeamSizeOptionId(row.GetIndex() - 1u)), k - 1u);
  }
  // The text comes from the first seat's option whichever row the entry is under, so this relies
  // on the seats' size lists having the same texts in the same order.
  SetText(pQuery, pNet->GetOptionText(OptionId(pNet->GetLobbyPlayerTeamSizeOptionId(0)), k - 1u).c_str());
  pQuery->m_ResultID = context;
  return 1;
}

int NDSPRIMER_OfflinePlayerColour(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NetSetup* pAny = NetSetup::GetInstance()) pAny->SetCurrentOptionList(kTable);
  if (NetSetup::IsSessionActive()) return 1;
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 0;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == kContextOfflineLobbyUser && context.GetIndex() != 0) {
    const uint32_t uList = OptionId(pNet->GetLobbyPlayerOptionId(context.GetIndex() - 1u));
    const int32_t e = pNet->GetSelectedOptionIndex(uList);
    // Nothing is selected, so the query is left as it came. Going on would ask for the text of
    // entry 4294967295 and build an id with index 0.
    if (e == -1) return 1;
    SetText(pQuery, pNet->GetOptionText(uList, static_cast<uint32_t>(e)).c_str());
    pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(e + 1));
    opt::SetTeamColour(pQuery, static_cast<uint32_t>(e));
    return 1;
  }
  const int32_t iEntry = opt::EntryOf(context);
  if (iEntry < 0) return 0;
  if (NDS_IsUserAction(pQuery)) {
    const XID row = RowPlayer(pQuery, 2);
    // A missing row just skips the selection; the entry is still drawn in its colour, where the
    // team size field answers 0.
    if (IsPlayer(row))
      pNet->SelectOption(OptionId(pNet->GetLobbyPlayerOptionId(row.GetIndex() - 1u)), static_cast<uint32_t>(iEntry));
  }
  // An entry of the colour list has no words: the colour set below is all it shows.
  SetText(pQuery, " ");
  pQuery->m_ResultID = context;
  opt::SetTeamColour(pQuery, static_cast<uint32_t>(iEntry));
  return 1;
}

int NDSPRIMER_OfflineResetLobby(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (NDS_IsUserAction(pQuery))
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->ResetLobby();
  return 1;
}

namespace {
// A row's arrow buttons step a computer player's level within its list
// (the first and last levels hold); a person's row has no level to step.
void StepComputerLevel(NetSetup& net, uint32_t uSlot, int32_t iList, int32_t iStep) {
  const NetSetup::LobbyPlayer* pPlayer = net.GetLobbyPlayer(uSlot);
  if (pPlayer == nullptr || !pPlayer->bIsComputer) return;
  const int32_t iCount = static_cast<int32_t>(net.GetOptionCount(iList));
  const int32_t iNow = net.GetSelectedOptionIndex(iList);
  // Needed before the clamp, whose upper bound would be -1 for an empty list and so lie below the
  // lower one.
  if (iCount <= 0) return;
  // With 5 levels, a step of 1 from index 4 stays at 4 and a step of -1 from index 0 stays at 0;
  // both leave at the next test without selecting or logging.
  const int32_t iNext = std::clamp(iNow + iStep, 0, iCount - 1);
  if (iNext == iNow) return;
  net.SelectOption(iList, static_cast<uint32_t>(iNext));
  QebPrintf("NDS_OfflineLobby: the computer player of slot %u plays at level %d\n", uSlot, iNext + 1);
}
}  // namespace

int NDSPRIMER_OfflinePlayerAILevel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Blank text, id and texture are set before the guards, so an early return during a session or
  // for another context leaves an empty picture and no stale one.
  SetText(pQuery, " ");
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->SetBlankTexture();
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) {
    Report("pNetSetup != NULL");
    return 1;
  }
  if (NetSetup::IsSessionActive()) return 1;
  const XID context = pQuery->m_ContextID;
  const bool bEntry = context.GetType() == kContextLobbyOption;
  if (context.GetIndex() == 0 || (!bEntry && context.GetType() != kContextOfflineLobbyUser)) return 1;
  pNet->SetCurrentOptionList(kTable);
  const uint32_t k = context.GetIndex();
  uint32_t uPicture = 0;
  if (bEntry) {
    if (NDS_IsUserAction(pQuery)) {
      // Level entries sit one level deeper than size and colour entries: the player row is three
      // items up.
      const XID row = RowPlayer(pQuery, 3);
      if (IsPlayer(row))
        pNet->SelectOption(OptionId(pNet->GetLobbyPlayerAILevelOptionId(row.GetIndex() - 1u)), k - 1u);
    }
    // k is one-based, so entry 1 gives the first level's texture. The seat branch adds a
    // zero-based selection instead, and selection 0 gives that same texture.
    uPicture = kFirstAILevelTexture - 1u + k;
  } else {
    const int32_t iList = pNet->GetLobbyPlayerAILevelOptionId(k - 1u);
    if (const int32_t iStep = NDS_IsUserAction(pQuery) ? NDS_ButtonStep(pQuery->m_pItem) : 0; iStep != 0)
      StepComputerLevel(*pNet, k - 1u, iList, iStep);
    // Read after the step, so an arrow press changes the picture in the same query.
    const int32_t e = pNet->GetSelectedOptionIndex(iList);
    uPicture = static_cast<uint32_t>(static_cast<int32_t>(kFirstAILevelTexture) + e);
  }
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, static_cast<uint16_t>(uPicture)));
  return 1;
}

int NDSPRIMER_OfflineRoundNumberText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NetSetup* pNet = NetSetup::GetInstance();
  char szText[128];
  // Counts from 1: with a round count of 0, or without a service, the number shown is 1. A text
  // too long for the buffer is cut to 127 bytes and still terminated.
  std::snprintf(szText, sizeof szText, "%s %d", GuiTextLib::GetText("Gui.Versus.Round").c_str(),
                (pNet ? pNet->GetRoundCount() : 0) + 1);
  SetText(pQuery, szText);
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // Ties the primers to the field indices by which they are registered. A new primer needs a row
  // here, as nothing else in this namespace's code registers one.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_OfflineLobbyUserList, kFieldOfflineLobbyUserList},
      {&NDSPRIMER_OfflineAddPlayer, kFieldOfflineAddPlayer},
      {&NDSPRIMER_OfflineAddComputerPlayer, kFieldOfflineAddComputerPlayer},
      {&NDSPRIMER_OfflineRoundTimeList, 0x129},
      {&NDSPRIMER_OfflineTurnTimeList, 0x12A},
      {&NDSPRIMER_OfflineTeleportInList, 0x12B},
      {&NDSPRIMER_OfflineZarnHealthList, 0x12C},
      {&NDSPRIMER_OfflineRoundTime, 0x12D},
      {&NDSPRIMER_OfflineTurnTime, 0x12E},
      {&NDSPRIMER_OfflineNumRounds, 0x12F},
      {&NDSPRIMER_OfflineTeleportIn, 0x130},
      {&NDSPRIMER_OfflineZarnHealth, 0x131},
      {&NDSPRIMER_OfflineNumRoundsList, 0x132},
      {&NDSPRIMER_OfflineNewRandomLandscape, 0x134},
      {&NDSPRIMER_OfflineTheme, 0x13C},
      {&NDSPRIMER_OfflineThemeList, 0x13D},
      {&NDSPRIMER_OfflinePlayerTeamName, 0x13F},
      {&NDSPRIMER_OfflineSchemeName, 0x140},
      {&NDSPRIMER_OfflineSchemeList, 0x141},
      {&NDSPRIMER_OfflineSavedTeamList, 0x142},
      {&NDSPRIMER_OfflinePlayerTeamSizeList, 0x143},
      {&NDSPRIMER_OfflinePlayerTeamSize, 0x144},
      {&NDSPRIMER_OfflinePlayerColourList, 0x145},
      {&NDSPRIMER_OfflinePlayerColour, 0x146},
      {&NDSPRIMER_OfflineResetLobby, 0x18C},
      {&NDSPRIMER_OfflineRemovePlayer, kFieldOfflineRemovePlayer},
      {&NDSPRIMER_OfflineAILevelList, 0x1AF},
      {&NDSPRIMER_OfflinePlayerAILevel, 0x1B0},
      {&NDSPRIMER_OfflineRoundNumberText, 0x203},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_offline_lobby
