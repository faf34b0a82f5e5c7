// The lobby flow: the start operations, the state machine every update
// runs, the session tracking, the pages the flow sends to the platform and
// the access checks' answers.
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysClock.h"

namespace {

constexpr const char* kFlowLog = "NetSetup";

// Tells only whether the finder still has an operation under way. The states that use it stay put
// and ask again on the next update, then use FlowFinderRunning to tell a finder that can be used
// from one that failed.
bool FlowFinderBusy() { return Platform::GetFinder().GetResult() == QebPlatform::kResult_Pending; }
bool FlowFinderRunning() { return Platform::GetFinder().GetResult() == QebPlatform::kResult_Running; }
bool FlowConfabPending() { return Platform::GetConfab().GetResult() == QebPlatform::kResult_Pending; }
// The confab is checked for validity first, so having no confab counts as not running. A state
// must therefore test FlowConfabPending before it reads false here as a failure.
bool FlowConfabRunning() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsValid() && confab.GetResult() == QebPlatform::kResult_Running;
}
// The list counts this device as well: Update takes a size above 1 to mean that somebody else is
// in the confab. No confab gives 0.
uint32_t FlowRivalCount() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsValid() ? static_cast<uint32_t>(confab.GetRivals().size()) : 0u;
}

// The gamer can be invalid, so callers test IsValid before they read its name or code or change
// what it is involved in.
QebPlatform::Gamer FlowPrimaryGamer() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer(); }

// A page of the game's matron sent through the game's portal; the answer's
// collector (empty when there is no portal or no such form).
QebPlatform::Gopher FlowSendThroughPortal(QebPlatform::Docket page) {
  QebPlatform::Portal portal = Platform::GetPortal();
  if (!portal.IsValid() || !page.IsValid()) return QebPlatform::Gopher();
  return portal.Send(page);
}

}  // namespace

// --- start operations ---

bool NetSetup::BeginFlow(int32_t iState) {
  // One operation at a time: a start made while another is in progress returns false before it
  // touches anything, which is why the start methods call this first and set their own fields only
  // afterwards. The error of the last operation stays readable until the next one begins, and an
  // old cancel request is dropped here so that it cannot end the new operation.
  if (m_State != kState_Idle) return false;
  m_ErrorCode = 0;
  m_bCancelRequested = false;
  m_State = iState;
  ++s_uOperationsBegun;
  return true;
}

// Shared setup of the three matchmaking searches. It runs after BeginFlow has set the state but
// sends nothing itself; the state machine makes the page from these fields on a later update.
void NetSetup::SetUpAdvert(const char* pszSessionMode, uint32_t uMode, uint32_t uSlots, uint32_t uLobbyType) {
  QebPlatform::Gamer gamer = FlowPrimaryGamer();
  if (gamer.IsValid()) gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  m_bLobbyChanged = false;
  m_ReadyHelper.Clear();
  ClearLobbySlots();
  RebuildOptionTables();
  // The player count option must agree with uSlots, because UpdateSessionTracking on the master
  // copies the selected value back into m_MatchData.Slots. With uSlots 4, the entry whose value is
  // 4 is selected; when no entry matches, the selection stays as the rebuild left it.
  const int32_t iCount = static_cast<int32_t>(GetOptionCount(2));
  for (int32_t i = 0; i < iCount; ++i)
    if (GetOptionValue(2, static_cast<uint32_t>(i)) == uSlots) SelectOption(2, static_cast<uint32_t>(i));
  m_MatchData.HostName = gamer.IsValid() ? XString(gamer.GetName()) : XString();
  m_MatchData.SchemeName = "DefaultScheme";
  m_MatchData.MapName = "DefaultMap";
  m_SessionMode = pszSessionMode;
  m_MatchData.Mode = uMode;
  m_MatchData.Slots = uSlots;
  // The one taken slot is this device's own.
  m_MatchData.SlotsTaken = 1;
  m_PubSlots = static_cast<int32_t>(uSlots);
  m_PriSlots = 0;
  m_MinSlots = 1;
  m_MaxSlots = static_cast<int32_t>(uSlots);
  m_uLobbyKind = uLobbyType;
  m_bKickedNotice = false;
  m_bKicked = false;
  m_bKeepClosed = uMode != 3;
}

bool NetSetup::StartQuickMatch() {
  if (!BeginFlow(kState_QuickSearch)) return false;
  SetUpAdvert("Public", 3, 6, kLobbyType_Public);
  return true;
}

bool NetSetup::StartRankedFourPlayerSearch() {
  if (!BeginFlow(kState_RankedFourSearch)) return false;
  SetUpAdvert("Ranked", 2, 4, kLobbyType_RankedFourPlayer);
  return true;
}

bool NetSetup::StartRankedTwoPlayerSearch() {
  if (!BeginFlow(kState_RankedTwoSearch)) return false;
  SetUpAdvert("Ranked", 1, 2, kLobbyType_RankedTwoPlayer);
  return true;
}

// The lobbies found are left in m_FoundMatchList, and JoinFoundMatch picks from that list by
// index. The search winds down through the leave states, so a join can begin only once the flow is
// idle again.
bool NetSetup::StartLobbySearch() {
  if (!BeginFlow(kState_LobbySearchStart)) return false;
  QebPlatform::Gamer gamer = FlowPrimaryGamer();
  if (gamer.IsValid()) gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  m_ReadyHelper.Clear();
  ClearLobbySlots();
  m_uLobbyKind = kLobbyType_Public;
  SetCurrentOptionList(2);
  m_SessionMode = "Public";
  m_MatchData.Mode = 3;
  m_MinSlots = 1;
  m_MaxSlots = 6;
  m_bKeepClosed = true;
  return true;
}

bool NetSetup::StartHostingLobby() {
  if (!BeginFlow(kState_HostAnnounce)) return false;
  QebPlatform::Gamer gamer = FlowPrimaryGamer();
  if (gamer.IsValid()) gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  m_bLobbyChanged = false;
  m_ReadyHelper.Clear();
  ClearLobbySlots();
  RebuildOptionTables();
  // Read after RebuildOptionTables so that the value comes from the fresh tables. The scheme and
  // map texts below depend on the same order.
  m_MatchData.Slots = static_cast<uint32_t>(GetSelectedOptionValue(2));
  m_MatchData.SlotsTaken = 1;
  m_MatchData.HostName = gamer.IsValid() ? XString(gamer.GetName()) : XString();
  m_SessionMode = "Public";
  m_PubSlots = static_cast<int32_t>(m_MatchData.Slots);
  m_PriSlots = 0;
  m_bPrivateLobby = false;
  m_MatchData.Mode = 3;
  m_MatchData.SchemeName = GetSelectedOptionText(3);
  m_MatchData.MapName = GetSelectedOptionText(4);
  m_uLobbyKind = kLobbyType_Public;
  m_bKickedNotice = false;
  m_bKicked = false;
  m_bKeepClosed = false;
  return true;
}

// Starts the ordinary hosting first and then replaces the player count. For uPlayers 4 the loop
// finds the entry with value 4, selects it and sets both Slots and PubSlots to 4, so that the
// advert and the option agree.
bool NetSetup::StartHostingLobby(uint32_t uPlayers) {
  if (!StartHostingLobby()) return false;
  // The rebuilt table 0 is the current one.
  for (uint32_t i = 0; i < GetOptionCount(2); ++i) {
    if (GetOptionValue(2, i) != uPlayers) continue;
    SelectOption(2, i);
    m_MatchData.Slots = uPlayers;
    m_PubSlots = static_cast<int32_t>(uPlayers);
    return true;
  }
  GameApp::Log(30, kFlowLog, "a lobby of %u players is not hosted: the player count option has no such value", uPlayers);
  // No update has run since the flow began, so no page has gone out and there is nothing to tear
  // down: the state can go straight back to idle without the leave states. The lobby fields set
  // above keep their new values.
  m_State = kState_Idle;
  return false;
}

// The index is not checked here. The join state compares it with m_FoundMatchList and fails with
// kError_JoinFailed when it lies outside, so a true result means only that the join was started.
bool NetSetup::JoinFoundMatch(int32_t iIndex) {
  if (!BeginFlow(kState_JoinFound)) return false;
  m_GameIndexToJoin = iIndex;
  m_uLobbyKind = kLobbyType_Public;
  m_bKeepClosed = false;
  m_ReadyHelper.Clear();
  ClearLobbySlots();
  return true;
}

// The invitation is kept in a member because the join itself happens on a later update. An empty
// invitation is accepted here and turned down by the join state.
bool NetSetup::AcceptMatchInvite(const QebPlatform::Match& match) {
  if (!BeginFlow(kState_JoinInvite)) return false;
  m_MatchInviteToJoin = match;
  m_uLobbyKind = kLobbyType_Public;
  m_bKeepClosed = false;
  m_ReadyHelper.Clear();
  ClearLobbySlots();
  QebPlatform::Gamer gamer = FlowPrimaryGamer();
  if (gamer.IsValid()) gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  return true;
}

// Names the platform checked count for one online session only, so both the saved team names'
// marks and the schemes' display names go when the session is left. Without a team manager the
// count is 0 and nothing is printed.
void NetSetup::DropSessionCheckedNames() {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const uint32_t uDropped = pTeams != nullptr ? pTeams->ClearVerifiedNames() : 0u;
  SchemeMan::ClearDisplayNames();
  if (uDropped != 0)
    QebPrintf("NetSetup: the online session is left; %u saved team names the platform checked for it are dropped\n",
              uDropped);
}

// Works from idle only; while another operation runs it returns false and the checked names are
// kept. The confab and the finder are not closed here but by the leave states, over the updates
// that follow.
bool NetSetup::LeaveSession() {
  if (!BeginFlow(kState_LeaveClose)) return false;
  DropSessionCheckedNames();
  m_bKeepClosed = true;
  m_bInSession = m_bSessionLost = false;
  m_ReadyHelper.Clear();
  return true;
}

bool NetSetup::RequestState32(bool bLeaderboards) {
  if (!BeginFlow(kState_MultiAccess)) return false;
  // Set only after BeginFlow has agreed, so a refused call cannot change which form an operation
  // already started will ask for.
  m_bLeaderboardAccess = bLeaderboards;
  return true;
}

bool NetSetup::RequestState34() { return BeginFlow(kState_OnlineAccess); }

bool NetSetup::RequestState30() { return BeginFlow(kState_AdvertUpdate); }

void NetSetup::SetLobbyPrivate(bool bPrivate) {
  if (bPrivate == m_bPrivateLobby) return;
  m_bPrivateLobby = bPrivate;
  SelectOption(kOption_PrivateLobby, 1);
  // Nothing is sent from here. The idle state picks the flag up, so several changes made before it
  // runs go out as one update.
  m_bAdvertDirty = true;
}

void NetSetup::ClearLobbySlots() {
  for (LobbySlot& slot : m_LobbySlots) {
    slot.used = 0;
    slot.name = XString();
  }
  // A new lobby starts the rounds each team has won again.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->ClearRoundsWon();
}

// --- the state machine ---

void NetSetup::Fail(int32_t iError) {
  // The error outlives the leave states, which never write it, and stays until the next operation
  // begins. That lets a caller wait for idle and then read why the operation ended.
  m_ErrorCode = iError;
  // Must be worked out before m_State is overwritten. These three waits opened no lobby of their
  // own, so failing in them leaves the current confab alone; a failure in another state closes the
  // confab and the finder through the leave states.
  const bool bStraightToIdle =
      m_State == kState_AdvertUpdateWait || m_State == kState_MultiAccessWait || m_State == kState_OnlineAccessWait;
  GameApp::Log(20, kFlowLog, "the lobby flow fails in state %d with error %d", m_State, iError);
  m_State = bStraightToIdle ? kState_Idle : kState_LeaveClose;
}

bool NetSetup::CancelChecked() {
  // The request flag is left up here and is cleared by BeginFlow. That does no harm, since the
  // leave states do not look at it and so cannot be restarted by it.
  if (!m_bCancelRequested) return false;
  // A cancel always ends through the leave states, even from state 33.
  Fail(kError_Cancelled);
  m_State = kState_LeaveClose;
  return true;
}

void NetSetup::JoinMatch(const QebPlatform::Match& match) {
  // A lobby joined is this device's own only once the hosting flow has
  // seen its confab run.
  m_bHostsLobby = false;
  Platform::JoinMatch(match);
}

// The common arrival in a lobby, reached from quick match, ranked, hosting and joining. Ready
// marks from an earlier lobby are cleared, and both change flags are raised so that the new lobby
// counts as changed even if its data equals the old.
void NetSetup::OnConfabStarted() {
  TakeMembersOfConfab();
  m_ReadyHelper.ResetReady();
  m_bLobbyChanged = true;
  m_bMatchDataChanged = true;
  m_bMatchDataChangedSeen = false;
  GameApp::Log(20, kFlowLog, "in the lobby with %u players", GetNumOccupiedSlots());
}

// Called once per update from states 3 and 11. A pending confab leaves the state as it is, a
// running one moves it to the wait for players (3 to 4, 11 to 12), which is why those states have
// to stay numbered next to each other. Otherwise the error tells a lost session from a plain
// network error.
void NetSetup::ConfirmConfab() {
  if (FlowConfabPending()) return;
  if (FlowConfabRunning()) {
    SetAdvertisingOn(true);
    ++m_State;
    return;
  }
  Fail(m_bSessionLost ? kError_SessionLost : kResult_NetworkError);
}

// The member remembers what the platform was last told, so repeated calls send nothing. bForce
// sends it regardless, for the places where the platform's own setting may differ from the
// remembered one.
void NetSetup::SetAdvertisingOn(bool bForce) {
  if (m_bAdvertising && !bForce) return;
  m_bAdvertising = true;
  Platform::SetFinderCanAdvertise(true);
}

void NetSetup::SetAdvertisingOff(bool bForce) {
  if (!m_bAdvertising && !bForce) return;
  m_bAdvertising = false;
  Platform::SetFinderCanAdvertise(false);
}

// Takes at most one step per update: the state returns after acting, and a new state first acts on
// the next update. Waiting is done by returning with m_State unchanged, so no case may block. In
// the matchmaking searches the first state sends the search, the second joins a match, the third
// confirms the confab and the fourth waits for players: 1 to 4, 5 to 8 and 9 to 12.
void NetSetup::RunStateMachine(float fNow) {
  NetLeaderboards::GetInstance()->Update();  // the leaderboards' requests, before the flow acts
  // The session's texts, translated when a page is sent.
  const auto text = [](const char* pszKey) { return GuiTextLib::GetText(pszKey); };
  // Joining match 0 of the finder's current list.
  const auto joinFirst = [this](bool bRoam) {
    const std::vector<QebPlatform::Match> matches = Platform::GetFinder().GetMatches();
    // An empty list is no failure: false keeps the caller in its state, and the list is read again
    // on the next update.
    if (matches.empty()) return false;
    JoinMatch(matches.front());
    // Roaming is set on the confab that exists after the join, so this has to follow JoinMatch.
    if (bRoam) Platform::GetConfab().SetRoam(true);
    return true;
  };
  switch (m_State) {
    case kState_Idle:
      if (m_bAdvertDirty) {
        // A member left master of a lobby it joined has no finder that
        // announced the lobby: its update could only fail (-2) while the
        // lobby goes on.
        if (FlowConfabRunning() && !m_bJoinedLobby) RequestState30();
        // Cleared even when no update was started, so a change made without a running confab, or
        // in a lobby this device joined, is dropped and not kept for a later lobby.
        m_bAdvertDirty = false;
      }
      return;
    case 1:
    case 5:
    case 9:
      if (m_State != 5) SendMatchStatus();
      // The cancel is tested before the finder, so it is heard even while the finder is still
      // pending. The other states that join the two tests with || depend on the same order.
      if (CancelChecked() || FlowFinderBusy()) return;
      SendDiscoverTrueMatch(false, true,
                            text(m_State == 1 ? "XPlatform.SessionName.Unranked" : "XPlatform.SessionName.Ranked").c_str(),
                            text("XPlatform.InitialSessionStatus").c_str());
      ++m_State;
      return;
    case 2:
    case 6:
    case 10: {
      if (m_State != 6) SendMatchStatus();
      if (CancelChecked() || FlowFinderBusy()) return;
      // Reached only when the finder is no longer pending, so not running means that the search
      // failed. State 10 also gives up when the latest match status reported a matching error.
      if (!FlowFinderRunning() || (m_State == 10 && m_MatchStatus.MatchingError != 0)) {
        Fail(kResult_NetworkError);
        return;
      }
      // States 2 and 10 let the confab roam, state 6 does not. Without a match the state stays,
      // and keeps polling until a match appears, the finder fails or the player cancels.
      if (joinFirst(m_State != 6)) ++m_State;
      return;
    }
    case 3:
    case 11:
      SendMatchStatus();
      if (CancelChecked()) return;
      ConfirmConfab();
      return;
    // Does the work of ConfirmConfab for the search that sends no match status, but reports every
    // failure as kError_ConfabFailed.
    case 7:
      if (CancelChecked() || FlowConfabPending()) return;
      if (FlowConfabRunning()) {
        SetAdvertisingOn(true);
        m_State = 8;
      } else {
        Fail(kError_ConfabFailed);
      }
      return;
    // Two in the confab are enough, this device and one other; more may still come in, since
    // advertising is left on. Losing the confab while waiting is reported as a cancel.
    case kState_QuickWaitPlayers:
      SendMatchStatus();
      if (CancelChecked()) return;
      if (!Platform::GetConfab().IsValid()) {
        Fail(kError_Cancelled);
      } else if (FlowRivalCount() >= 2) {
        OnConfabStarted();
        m_State = kState_Idle;
      }
      return;
    case kState_RankedFourWaitPlayers:
    case kState_RankedTwoWaitPlayers:
      // The lobby service's status says when a lobby left alone must search
      // again: both waits read it.
      SendMatchStatus();
      if (CancelChecked()) return;
      // A ranked match needs its exact number, 4 or 2, not at least that many. Once it is reached,
      // advertising is switched off so that nobody else finds the match.
      if (FlowRivalCount() == (m_State == kState_RankedFourWaitPlayers ? 4u : 2u)) {
        OnConfabStarted();
        SetAdvertisingOff(true);
        m_State = kState_Idle;
      }
      return;
    case kState_LobbySearchStart:
      if (CancelChecked() || FlowFinderBusy()) return;
      SendDiscoverQuickMatch(false, true);
      // Zero lets the first poll take place as soon as the finder is running; later polls are
      // spaced by kSearchPollSeconds.
      m_NextSearchTime = 0.0f;
      m_SearchAttempts = 0;
      m_FoundMatchList.clear();
      m_State = kState_LobbySearchPoll;
      return;
    case kState_LobbySearchPoll:
      if (CancelChecked() || FlowFinderBusy()) return;
      if (!FlowFinderRunning()) {
        Fail(kResult_NetworkError);
        return;
      }
      if (fNow > m_NextSearchTime) {
        m_FoundMatchList = Platform::GetFinder().GetMatches();
        // The counter goes up only when the list is empty, because || skips its right side
        // otherwise. A lobby found on the third poll leaves m_SearchAttempts at 2, and the log
        // adds 1 to give 3; a search that gives up has counted its last poll already and adds 0.
        if (!m_FoundMatchList.empty() || ++m_SearchAttempts >= kSearchPolls) {
          GameApp::Log(20, kFlowLog, "the lobby search found %u lobbies in %u polls",
                       static_cast<unsigned>(m_FoundMatchList.size()),
                       m_SearchAttempts + (m_FoundMatchList.empty() ? 0u : 1u));
          // Success and an empty result both end here with m_ErrorCode still 0, so a caller tells
          // them apart by the list. The finder is closed in either case, while the list is kept
          // for JoinFoundMatch.
          m_State = kState_LeaveClose;
        } else {
          m_NextSearchTime = fNow + kSearchPollSeconds;
        }
      }
      return;
    case kState_HostAnnounce:
      if (CancelChecked() || FlowFinderBusy()) return;
      // One deadline covers both the announcement and the wait for its match to show up in the
      // finder's list.
      m_AnnounceDeadline = fNow + kAnnounceSeconds;
      SendAnnounceQuickMatch(true, text("XPlatform.SessionName.Unranked").c_str(),
                             text("XPlatform.InitialSessionStatus").c_str());
      m_State = kState_HostWait;
      return;
    case kState_HostWait:
      if (CancelChecked()) return;
      // Tested before the finder is asked, so a finder that stays pending cannot hold the flow
      // here for good.
      if (fNow >= m_AnnounceDeadline) {
        Fail(kResult_NetworkError);
        return;
      }
      if (FlowFinderBusy()) return;
      if (!FlowFinderRunning()) {
        Fail(kResult_NetworkError);
        return;
      }
      if (joinFirst(false)) {
        // The deadline starts afresh, so the confab gets the full kAnnounceSeconds however long
        // the announcement took.
        m_AnnounceDeadline = fNow + kAnnounceSeconds;
        m_State = kState_HostConfirm;
      }
      return;
    case kState_HostConfirm:
      if (CancelChecked()) return;
      if (fNow >= m_AnnounceDeadline) {
        Fail(kResult_NetworkError);
        return;
      }
      if (FlowConfabPending()) return;
      if (FlowConfabRunning()) {
        if (CancelChecked()) return;
        OnConfabStarted();
        SetAdvertisingOn(true);
        // Has to come after JoinMatch, which clears it. With m_bJoinedLobby false as well, the
        // idle state may send this lobby's advert updates.
        m_bHostsLobby = true;
        m_bJoinedLobby = false;
        GameApp::Log(20, kFlowLog, "hosting the public lobby");
        m_State = kState_Idle;
      } else {
        Fail(kError_ConfabFailed);
      }
      return;
    case kState_JoinInvite:
    case kState_JoinFound: {
      QebPlatform::Match match;
      if (m_State == kState_JoinInvite) {
        match = m_MatchInviteToJoin;
        m_bJoinedFromInvite = true;
      } else if (m_GameIndexToJoin >= 0 && static_cast<size_t>(m_GameIndexToJoin) < m_FoundMatchList.size()) {
        // The bounds were tested just above. A bad index leaves match as it was made, and the
        // validity test below then turns it down together with empty invitations.
        match = m_FoundMatchList[static_cast<size_t>(m_GameIndexToJoin)];
      }
      if (!match.IsValid()) {
        // An index outside the list, or an empty invitation: nothing to join.
        GameApp::Log(30, kFlowLog, "state %d has no match to join (index %d of %u)", m_State, m_GameIndexToJoin,
                     static_cast<unsigned>(m_FoundMatchList.size()));
        m_bJoinedFromInvite = false;
        Fail(kError_JoinFailed);
        return;
      }
      JoinMatch(match);
      // While this is set the idle state sends no advert updates, even if this device becomes the
      // master. The leave states and a successful hosting clear it.
      m_bJoinedLobby = true;
      m_JoinDeadline = fNow + kJoinSeconds;
      VoiceChatState::Reset();
      // The join counts as done only once this time has passed as well. JoinWait tests the
      // deadline first, so kJoinSettleSeconds has to stay below kJoinSeconds or no join could
      // succeed.
      m_JoinSettleTime = fNow + kJoinSettleSeconds;
      m_State = kState_JoinWait;
      return;
    }
    case kState_JoinWait:
      // The deadline comes before the cancel and the pending test, so a join that hangs ends with
      // kError_JoinFailed.
      if (fNow >= m_JoinDeadline) {
        Fail(kError_JoinFailed);
        return;
      }
      if (CancelChecked() || FlowConfabPending()) return;
      if (FlowConfabRunning()) {
        m_bKickedNotice = false;
        m_bKicked = false;
        // A confab that runs early is kept waiting here until the settle time is over. If it stops
        // running meanwhile, the join fails.
        if (fNow > m_JoinSettleTime) {
          OnConfabStarted();
          m_State = kState_Idle;
        }
      } else {
        Fail(kError_JoinFailed);
      }
      return;
    // Leaving goes in a fixed order: close the confab, wait until it is no longer pending, stop
    // the finder, wait for that too, then refresh the controllers. Each wait is a state of its
    // own, so the next step does not begin while the platform is still busy with the last.
    case kState_LeaveClose:
      m_PendingPlayerOptions.clear();
      m_bHostsLobby = m_bJoinedLobby = false;
      Platform::CloseConfab();
      m_State = kState_LeaveWaitConfab;
      return;
    case kState_LeaveWaitConfab:
      if (FlowConfabPending()) return;
      KillOnline();
      m_State = kState_LeaveWaitFinder;
      return;
    case kState_LeaveWaitFinder:
      if (FlowFinderBusy()) return;
      UserMan::RefreshControllerConnections();
      m_State = kState_LeaveDone;
      return;
    case kState_LeaveDone:
      // m_NextState is used once and then reset to idle, so a state queued to follow the leaving
      // runs a single time. This step does not go through BeginFlow, so the error code is kept.
      m_State = m_NextState;
      m_NextState = kState_Idle;
      GameApp::Log(20, kFlowLog, "the lobby flow is idle (error %d)", m_ErrorCode);
      return;
    case kState_AdvertUpdate:
      if (FlowFinderBusy()) return;
      // Returns without sending when this device is not the master of an active confab. The wait
      // state that follows looks only at the finder, so it passes either way.
      SendUpdateQuickMatch(0);
      m_State = kState_AdvertUpdateWait;
      return;
    case kState_AdvertUpdateWait:
      if (FlowFinderBusy()) return;
      // The flow goes idle whatever the result. A failed update only records an error and the
      // lobby stays open, which is why Fail is not used here.
      m_State = kState_Idle;
      if (!FlowFinderRunning()) m_ErrorCode = kResult_NetworkError;
      return;
    case kState_MultiAccess:
      RequestMultiplayerAccess();
      m_State = kState_MultiAccessWait;
      return;
    case kState_MultiAccessWait:
      // The answer is collected by PollMultiplayerAccess, which Update calls after the state
      // machine, so an answer that arrives in one update is acted on in the next.
      if (CancelChecked() || m_MultiAccessPending) return;
      // Granted gives 0, an aborted check gives kResult_OnlineRefused, any other refusal
      // kResult_AccessRestricted. The grant is tested first, so the aborted flag matters only
      // without one.
      m_ErrorCode = m_MultiAccessGranted ? 0 : (m_MultiAccessAborted ? kResult_OnlineRefused : kResult_AccessRestricted);
      if (m_ErrorCode != 0) GameApp::Log(20, kFlowLog, "the platform refused the access check (error %d)", m_ErrorCode);
      m_State = kState_Idle;
      return;
    case kState_OnlineAccess:
      RequestOnlineAccess();
      m_State = kState_OnlineAccessWait;
      return;
    case kState_OnlineAccessWait:
      if (m_OnlineAccessPending) return;
      m_ErrorCode = m_OnlineAccessGranted ? 0 : kResult_OnlineRefused;
      if (m_ErrorCode != 0) GameApp::Log(20, kFlowLog, "the platform refused the access check (error %d)", m_ErrorCode);
      m_State = kState_Idle;
      return;
    default:
      return;  // 13 to 16, 25 and anything above 35 do nothing
  }
}

// --- session tracking ---

void NetSetup::UpdateSessionTracking() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return;
  const bool bMaster = confab.IsMaster();
  // Becoming or ceasing to be master counts as a change of both lobby and match data. The
  // generation is stored here too, so the comparison further down does not take the same event for
  // a second change.
  if (bMaster != m_bIsMaster) {
    m_ConfabGeneration = confab.GetGeneration();
    m_bLobbyChanged = true;
    m_bMatchDataChanged = true;
    m_bMatchDataChangedSeen = false;
    m_bMasterChanged = true;
    m_bIsMaster = bMaster;
  }
  ReceivePlayerRankInfo();
  ReceiveAllianceSync();
  // Rank information and alliance data are received on every device; from here on only the master
  // works, since the advert is built from the master's options.
  if (!bMaster) return;
  if (confab.GetGeneration() != m_ConfabGeneration) {
    m_bLobbyChanged = true;
    m_ConfabGeneration = confab.GetGeneration();
  }
  const int32_t iPlayers = static_cast<int32_t>(GetSelectedOptionValue(2));
  const int32_t iRivals = static_cast<int32_t>(confab.GetRivals().size());
  if (m_SessionMode != "Private") {
    // Open places are what the player count option allows less those present: with 6 chosen and 2
    // rivals in the confab, 4 remain. It is worked out on every update, so it follows players who
    // come and go.
    m_PubSlots = iPlayers - iRivals;
    m_PriSlots = 0;
  }
  // The advert is marked dirty only on a real difference, here and for the scheme and map below;
  // otherwise an update would go out again and again. The state machine has already run in this
  // update, so the mark is seen in the next at the earliest.
  if (static_cast<uint32_t>(iPlayers) != m_MatchData.Slots) {
    m_MatchData.Slots = static_cast<uint32_t>(iPlayers);
    m_bAdvertDirty = true;
  }
  const XString strScheme = GetSelectedOptionText(3);
  if (m_MatchData.SchemeName != strScheme) {
    m_MatchData.SchemeName = strScheme;
    m_bAdvertDirty = true;
  }
  const XString strMap = GetSelectedOptionText(4);
  if (m_MatchData.MapName != strMap) {
    m_MatchData.MapName = strMap;
    m_bAdvertDirty = true;
  }
}

float NetSetup::Update(float fNow) {
  // The flags work as a pair: a new answer raises the first and lowers the second, and once the
  // second is found up both are cleared here.
  if (m_bMatchStatusUpdated[1]) m_bMatchStatusUpdated[0] = m_bMatchStatusUpdated[1] = false;
  // Session tracking: the confab has held more than this device, and was
  // lost without roaming.
  const QebPlatform::Confab confab = Platform::GetConfab();
  // More than one rival means that somebody else has joined, so being alone in a fresh confab does
  // not yet count as a session that can be lost.
  if (confab.IsActive() && confab.GetRivals().size() > 1) {
    m_bInSession = true;
    m_bSessionLost = false;
  }
  // A roaming confab may be inactive for a while without being lost. m_bInSession is dropped
  // together with raising the loss, so one loss is noted once; ConfirmConfab reads m_bSessionLost
  // to choose its error.
  if (m_bInSession && !Platform::IsConfabRoaming() && !confab.IsActive()) {
    m_bInSession = false;
    m_bSessionLost = true;
  }
  RefreshLobbySlots();
  // The order matters: the session test above gives the state machine a current m_bSessionLost,
  // and the access polls come after it, so a request sent in this update can be polled straight
  // away while its result is acted on in the next.
  RunStateMachine(fNow);
  UpdateSessionTracking();
  PollOnlineAccess();
  PollMultiplayerAccess();
  UpdateOptionExchange();
  // Asked for again and not taken from the copy above, because the state machine may have closed
  // or joined a confab in between.
  if (Platform::GetConfab().IsActive()) UpdateRivalRoster();
  UpdateChangeSignals();
  PollMatchStatus();
  UpdateSchemeNameVerification();
  ++m_TicksSinceStatus;
  return 1.0f / 60.0f;
}

// --- the pages ---

void NetSetup::StartFinderPage(const QebPlatform::Docket& page) {
  if (!page.IsValid()) {
    GameApp::Log(30, kFlowLog, "a finder page cannot be made: the platform's forms lack it");
    // The earlier finder operation is stopped, so it does not go on in place of the one that could
    // not be made.
    Platform::StopFinder();
    return;
  }
  Platform::StartFinder(Platform::GetPortal().GetGamers(), page);
}

// The criteria common to both kinds of search. m_MinSlots and m_MaxSlots have to be set by the
// start operation beforehand: a quick match uses 1 to 6, a ranked search for two 1 to 2.
void NetSetup::SetSearchFields(QebPlatform::Docket& page, bool bFindFriends, bool bOnlyFirstLocal) const {
  page.SetSint32("MinSlots", m_MinSlots);
  page.SetSint32("MaxSlots", m_MaxSlots);
  page.SetBool("FindFriends", bFindFriends);
  page.SetString("Mode", m_SessionMode.c_str());
  page.SetBool("OnlyFirstLocal", bOnlyFirstLocal);
  page.SetSint32("GameType", static_cast<int32_t>(m_MatchData.Mode));
  page.SetSint32("RoundType", 0);
  page.SetSint32("IsPrivate", 0);
  page.SetSint32("MaxWins", 0);
}

void NetSetup::SendDiscoverTrueMatch(bool bFindFriends, bool bOnlyFirstLocal, const char* pszSessionName,
                                     const char* pszSessionStatus) {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("DiscoverTrueMatch");
  if (page.IsValid()) {
    page.SetSint32("PubSlots", m_PubSlots);
    page.SetSint32("PriSlots", 0);
    SetSearchFields(page, bFindFriends, bOnlyFirstLocal);
    page.SetString("SessionName", pszSessionName);
    page.SetString("SessionStatus", pszSessionStatus);
    page.SetDocket("AppletData", CreateMatchDataDocket(false));
    page.SetBool("AllowForeverSearching", false);
  }
  StartFinderPage(page);
}

void NetSetup::SendDiscoverQuickMatch(bool bFindFriends, bool bOnlyFirstLocal) {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("DiscoverQuickMatch");
  if (page.IsValid()) {
    SetSearchFields(page, bFindFriends, bOnlyFirstLocal);
    page.SetBool("AllowForeverSearching", false);
  }
  StartFinderPage(page);
}

void NetSetup::SendAnnounceQuickMatch(bool bOnlyFirstLocal, const char* pszSessionName,
                                      const char* pszSessionStatus) {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("AnnounceQuickMatch");
  if (page.IsValid()) {
    page.SetSint32("PubSlots", m_PubSlots);
    page.SetSint32("PriSlots", m_PriSlots);
    page.SetString("Mode", m_SessionMode.c_str());
    page.SetDocket("AppletData", CreateMatchDataDocket(false));
    page.SetBool("OnlyFirstLocal", bOnlyFirstLocal);
    page.SetString("SessionName", pszSessionName);
    page.SetString("SessionStatus", pszSessionStatus);
    page.SetSint32("GameType", static_cast<int32_t>(m_MatchData.Mode));
    page.SetSint32("RoundType", 0);
    page.SetSint32("IsPrivate", m_MatchData.Mode == 3 ? 1 : 0);
    page.SetSint32("MaxWins", 0);
  }
  StartFinderPage(page);
}

void NetSetup::SendUpdateQuickMatch(uint32_t uGophid) {
  QebPlatform::Confab confab = Platform::GetConfab();
  // Only the master may change the advert. The call returns silently for everyone else, so callers
  // need no test of their own.
  if (!confab.IsActive() || !confab.IsMaster()) return;
  const QebPlatform::Docket advert = CreateMatchDataDocket(false);
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("UpdateQuickMatch");
  if (!page.IsValid()) return;
  page.SetUint32("Gophid", uGophid);
  page.SetSint32("PubSlots", m_PubSlots);
  page.SetSint32("PriSlots", m_PriSlots);
  page.SetString("Mode", m_SessionMode.c_str());
  page.SetDocket("AppletData", advert);
  page.SetSint32("IsPrivate", m_MatchData.Mode == 3 && !m_bPrivateLobby ? 1 : 0);
  page.SetSint32("MaxWins", 0);
  // Goes through the portal and its collector is not kept, so the answer is not read. The finder
  // is not restarted by it.
  FlowSendThroughPortal(page);
  GameApp::Log(20, kFlowLog, " ********  StartFinderUpdateReq    ---------- \n");
}

void NetSetup::KillOnline() {
  // A finder that exists is simply stopped; the kill page is sent only when there is none to stop.
  if (Platform::GetFinder().IsValid()) {
    Platform::StopFinder();
    return;
  }
  FlowSendThroughPortal(Platform::GetMatron().CreateDocket("OnlineKillReq"));
}

void NetSetup::SendUmpireEnterPlay() {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("UmpireEnterPlay");
  page.SetUint32("Gophid", 100);
  FlowSendThroughPortal(page);
}

void NetSetup::SendUmpireLeavePlay() {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("UmpireLeavePlay");
  page.SetUint32("Gophid", 101);
  FlowSendThroughPortal(page);
}

void NetSetup::OnMatchEntered() {
  // Done even when no confab is active: options still waiting belong to the lobby and must not
  // carry over into the match.
  m_PendingPlayerOptions.clear();
  QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return;
  // Set only with an active confab. OnMatchLeft returns at once without it, so the leave page and
  // the unseating happen only for a match that was entered here.
  m_bInMatch = true;
  SendUmpireEnterPlay();
  if (confab.IsMaster()) SetAdvertisingOff(true);
  // Teams are seated from the lobby slots before the network game starts and before the rank
  // information is sent. The guests added here are removed again in OnMatchLeft.
  SeatTeamsOfSlots();
  NetGame::Init(confab, confab.IsMaster());
  SendPlayerRankInfo();
  if (NetDcDetect* pTracking = NetDcDetect::GetInstance())
    pTracking->StartTracking(static_cast<int32_t>(GetLobbyKind()));
  if (QebPlatform::Gamer gamer = FlowPrimaryGamer(); gamer.IsValid()) {
    gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMatch);
    gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers);
  }
  if (!m_bConfabLocked) {
    confab.SetLock(true);
    // Remembers that this device set the lock, so that OnMatchLeft releases it and a second entry
    // does not lock again.
    m_bConfabLocked = true;
  }
  // A ranked match takes its entry stake (given back with the award).
  if (GetLobbyKind() == kLobbyType_RankedTwoPlayer) NetRank::ApplyEntryStake(0);
  // The numbers are the same as the report types of PrepareRankReport: 0 for two players, 1 for
  // four.
  if (GetLobbyKind() == kLobbyType_RankedFourPlayer) NetRank::ApplyEntryStake(1);
  GameApp::Log(20, kFlowLog, "the match is entered with %u player(s); this device is %s", GetNumOccupiedSlots(),
               confab.IsMaster() ? "the master" : "a member");
}

void NetSetup::SeatTeamsOfSlots() {
  // Every device seats the same teams: team i is played by the rival in
  // lobby slot i, this device's own by the primary user, another device's
  // by a guest of its own.
  for (uint32_t uTeam = 0; uTeam < UserMan::kMaxTeams; ++uTeam) UserMan::SetTeamPeep(uTeam, UserMan::kNoPeep);
  if (UserMan::IsPadDiscoveryActive()) UserMan::StopPadDiscovery();
  const QebPlatform::Confab confab = Platform::GetConfab();
  const uint32_t uCount = GetNumOccupiedSlots();
  bool bPrimaryTaken = false;
  for (uint32_t uTeam = 0; uTeam < uCount && uTeam < UserMan::kMaxTeams; ++uTeam) {
    const uint64_t uCode = GetLobbyPlayerCode(uTeam);
    const QebPlatform::Rival rival = confab.FindRival(uCode);
    const bool bHere = rival.IsValid() && rival.IsLocal();
    PeepIndex uPeep = UserMan::kNoPeep;
    // Only the first local rival gets the primary peep. A second local one, or a local one whose
    // primary peep is inactive, gets a guest like the remote players.
    if (bHere && !bPrimaryTaken && UserMan::IsPeepActive(UserMan::GetPrimaryPeep())) {
      uPeep = UserMan::GetPrimaryPeep();
      bPrimaryTaken = true;
    } else {
      uPeep = UserMan::AddGuestPeep();
      // Only guests are noted, since OnMatchLeft removes every peep in this list and the primary
      // one must survive the match.
      if (uPeep < UserMan::kMaxPeeps) m_MatchGuestPeeps.push_back(uPeep);
    }
    if (uPeep >= UserMan::kMaxPeeps) {
      GameApp::Log(40, kFlowLog, "team %u cannot be seated: no peep is free", uTeam);
      // The team keeps the kNoPeep it was given at the top, and the other teams are still seated.
      // GetLocalTeamResult and OnMatchLeft skip such a team by its index.
      continue;
    }
    UserMan::SetTeamPeep(uTeam, uPeep);
    UserMan::SetPeepRivalCode(uPeep, uCode);
    GameApp::Log(20, kFlowLog, "team %u is played by 0x%016llX (peep %u, %s)", uTeam,
                 static_cast<unsigned long long>(uCode), static_cast<unsigned>(uPeep),
                 bHere ? "this device's" : "another device's");
  }
}

void NetSetup::OnMatchLeft() {
  if (!m_bInMatch) return;
  m_bInMatch = false;
  SendUmpireLeavePlay();
  if (NetDcDetect* pTracking = NetDcDetect::GetInstance()) pTracking->SetMatchFinished();
  for (uint32_t uTeam = 0; uTeam < UserMan::kMaxTeams; ++uTeam) {
    const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    // The rival code is cleared while the team still names its peep; after the seat is emptied
    // there would be no way to find it. The guests are removed only after this loop.
    if (uPeep < UserMan::kMaxPeeps) UserMan::SetPeepRivalCode(uPeep, 0);
    UserMan::SetTeamPeep(uTeam, UserMan::kNoPeep);
  }
  for (const uint32_t uPeep : m_MatchGuestPeeps) UserMan::RemovePeep(static_cast<PeepIndex>(uPeep));
  m_MatchGuestPeeps.clear();
  NetGame::Shutdown();
  QebPlatform::Confab confab = Platform::GetConfab();
  // Only a confab that still stands is unlocked and made ready for another match. The lock flag is
  // cleared below in either case, so the next match locks its confab anew.
  if (confab.IsActive()) {
    if (m_bConfabLocked) confab.SetLock(false);
    m_ReadyHelper.ResetReady();
    // The next match's players send their rank information again.
    for (PlayerRankInfo& info : m_PlayerRankInfo) info.code = 0;
  }
  m_bConfabLocked = false;
  if (QebPlatform::Gamer gamer = FlowPrimaryGamer(); gamer.IsValid()) {
    gamer.RemoveInvolved(QebPlatform::kInvolvedType_OnlineMatch);
    gamer.RemoveInvolved(QebPlatform::kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers);
  }
  GameApp::Log(20, kFlowLog, "the match is left");
  // Runs after tracking was told that the match finished, so a verdict that is already there
  // settles the report at once. The teams are unseated by now, hence PrepareRankReport has to be
  // called before this method.
  ReportMatchEnd();
}

// --- the check of custom scheme names ---

void NetSetup::QueueSchemeNameVerification(const char* pszName) {
  // A null or empty name is ignored. A name queued twice is checked twice, one request after the
  // other.
  if (pszName == nullptr || *pszName == '\0') return;
  m_SchemeNameQueue.push_back(XString(pszName));
}

// One name is checked at a time. The name at the front of the queue is the one the open request is
// about, so it must stay there until the answer is handled; new names go to the back.
void NetSetup::UpdateSchemeNameVerification() {
  if (m_SchemeNameGopher.IsValid()) {
    const QebPlatform::Result eResult = m_SchemeNameGopher.GetResult();
    if (eResult == QebPlatform::kResult_Pending) return;
    if (eResult == QebPlatform::kResult_Success && !m_SchemeNameQueue.empty()) {
      bool bRestricted = false;
      for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
        bRestricted = bRestricted || (gamer.IsValid() && gamer.HasBan(7));
      // Starts as not passed, and an answer that is empty or lacks the field leaves it so. A ban
      // on a single local gamer also overrides a pass.
      bool bPass = false;
      if (m_SchemeNameGopher.GetLength() >= 1) {
        QebPlatform::Docket answer;
        answer = m_SchemeNameGopher.GetAnswer(0);
        if (!answer.GetBool("Pass", bPass)) bPass = false;
      }
      bPass = bPass && !bRestricted;
      // A reference into the queue, so the entry may be popped only after its last use in the log.
      const XString& strName = m_SchemeNameQueue.front();
      const int32_t iScheme = SchemeMan::FindScheme(strName.c_str());
      // The scheme may have gone while the request was under way; the answer is then only logged.
      if (iScheme >= 0) {
        // A name that passed gets an empty display text, one that did not gets the general text
        // for custom schemes. The same choice goes to the scheme list, the option's text and the
        // current scheme, so that they agree.
        const XString strShown = bPass ? XString() : GuiTextLib::GetText("Gui.Custom");
        SchemeMan::SetSchemeDisplayName(static_cast<uint32_t>(iScheme), strShown.c_str() != nullptr ? strShown.c_str() : "");
        SetOptionValueText(kOption_Scheme, 0, SchemeMan::GetSchemeDisplayName(static_cast<uint32_t>(iScheme)).c_str());
        SchemeMan::GetCurrentScheme().SetDisplayName(strShown.c_str() != nullptr ? strShown.c_str() : "");
      }
      GameApp::Log(20, kFlowLog, "the scheme name \"%s\" %s the platform's check%s", strName.c_str(),
                   bPass ? "passed" : "did not pass", bRestricted ? " (a local gamer may not show user content)" : "");
    }
    // The name is removed whatever the result. A failed request is not repeated and leaves the
    // scheme's display name as it was.
    if (!m_SchemeNameQueue.empty()) m_SchemeNameQueue.pop_front();
    m_SchemeNameGopher = QebPlatform::Gopher();
  }
  if (m_SchemeNameQueue.empty()) return;
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("PortalTextVerify");
  QebPlatform::Docket entry = Platform::GetMatron().CreateDocket("TextVerify");
  // Without the forms the name stays queued and is tried again on the next update. The same
  // happens when there is no portal, since the collector then comes back empty.
  if (!page.IsValid() || !entry.IsValid()) return;
  entry.SetString("Text", m_SchemeNameQueue.front().c_str());
  page.SetVector("TextList", std::vector<QebPlatform::Docket>{entry});
  m_SchemeNameGopher = FlowSendThroughPortal(page);
}

// --- the ranked result ---

int32_t NetSetup::GetLocalTeamResult() const {
  // Gives the place of the first team played on this device, counted from 1: a ranking of 0
  // becomes 1. Zero is kept for no result, such as no statistics, no match or no local team, and
  // ReportMatchEnd awards nothing for it.
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (pStats == nullptr || !MatchSpec::IsAlive()) return 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  for (uint32_t uTeam = 0; uTeam < MatchSpec::GetNumTeams() && uTeam < UserMan::kMaxTeams; ++uTeam) {
    const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    if (uPeep >= UserMan::kMaxPeeps) continue;
    const QebPlatform::Rival rival = confab.FindRival(UserMan::GetPeepRivalCode(uPeep));
    if (rival.IsValid() && rival.IsLocal()) return 1 + pStats->GetTeamRanking(static_cast<int32_t>(uTeam));
  }
  return 0;
}

void NetSetup::PrepareRankReport() {
  if (!MatchSpec::IsAlive() || !MatchSpec::GetIsNetworkGame()) {
    m_bRankReportPending = false;
    return;
  }
  // 0 is a ranked match of two, 1 of four, and -1 any other lobby. An unranked match is still
  // reported through the same steps but gets no points.
  m_RankReportType = m_uLobbyKind == kLobbyType_RankedTwoPlayer ? 0 : m_uLobbyKind == kLobbyType_RankedFourPlayer ? 1 : -1;
  // Read now, while the teams still have their players: leaving the match
  // lets them go before the report can be sent.
  m_iRankReportResult = GetLocalTeamResult();
  m_bRankReportPending = true;
  m_dRankReportSince = sys::ClockSeconds();
  if (NetDcDetect* pTracking = NetDcDetect::GetInstance()) pTracking->SetMatchFinished();
  GameApp::Log(20, kFlowLog, "the match's ranked report (type %d, result %d) waits for match tracking's verdict",
               m_RankReportType, m_iRankReportResult);
}

// Meant to be called repeatedly by whoever waits for the report; true means it is still open. The
// verdict is asked for before the time is checked, so one that arrives at the last moment is still
// used.
bool NetSetup::UpdateRankSubmission() {
  ReportMatchEnd();
  if (m_bRankReportPending && sys::ClockSeconds() - m_dRankReportSince > kRankReportWaitSeconds) {
    GameApp::Log(30, kFlowLog, "the match's ranked report is dropped: match tracking gave no verdict in %.0f s",
                 kRankReportWaitSeconds);
    m_bRankReportPending = false;
  }
  return m_bRankReportPending;
}

void NetSetup::ReportMatchEnd() {
  if (!m_bRankReportPending) return;
  const NetDcDetect* pTracking = NetDcDetect::GetInstance();
  if (pTracking == nullptr || NetRank::GetInstance() == nullptr) {
    // Nothing would ever give the verdict: a waiting screen would wait for
    // good.
    GameApp::Log(30, kFlowLog, "the match's ranked report is dropped: there is no %s",
                 pTracking == nullptr ? "match tracking" : "rank service");
    m_bRankReportPending = false;
    return;
  }
  const int32_t iVerdict = pTracking->GetResult();
  // No verdict yet: the report stays pending and is tried again on the next call. Past this point
  // it is closed on every path, so points are awarded at most once.
  if (iVerdict == NetDcDetect::kResult_None) return;
  const bool bRanked = m_RankReportType == 0 || m_RankReportType == 1;
  if (iVerdict == NetDcDetect::kResult_Ended) {
    const int32_t iResult = m_iRankReportResult;
    if (iResult != 0) {
      // Ends as the highest alliance still in play, or -1 when none is or when there is no team
      // logic. AwardPoints is told whether it stayed at -1.
      int32_t iLast = -1;
      const TeamLogic* pTeams = TeamLogic::GetInstance();
      for (uint32_t uAlliance = 0; pTeams != nullptr && uAlliance < MatchSpec::GetNumAlliances(); ++uAlliance)
        if (pTeams->IsAllianceInPlay(uAlliance)) iLast = static_cast<int32_t>(uAlliance);
      if (bRanked) NetRank::AwardPoints(m_RankReportType, iResult, iLast == -1);
      GameApp::Log(20, kFlowLog, "the match ended normally: ranked report type %d, place %d%s", m_RankReportType, iResult,
                   bRanked ? "" : " (not ranked: no points)");
      if (iLast != -1 && iResult == 1) {
        m_bRankReportPending = false;
        return;
      }
    }
  } else if (iVerdict == NetDcDetect::kResult_Failed) {
    // A failed match counts as last place whatever the standing was: 4 of four players, 2 of two.
    // An unranked report, type -1, matches neither test.
    if (m_RankReportType == 1) NetRank::AwardPoints(1, 4, false);
    if (m_RankReportType == 0) NetRank::AwardPoints(0, 2, false);
    GameApp::Log(20, kFlowLog, "the match failed: ranked report type %d takes its loss", m_RankReportType);
  }
  m_bRankReportPending = false;
}

// --- access checks ---

namespace {
// An access request for the primary player when its peep is active (the
// answer's collector kept); false, nothing sent, when it is not.
bool FlowSendAccessRequest(const char* pszForm, QebPlatform::Gopher& gopher) {
  if (!UserMan::IsPeepActive(UserMan::GetPrimaryPeep())) return false;
  const QebPlatform::Gamer gamer = FlowPrimaryGamer();
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket(pszForm);
  // Without a valid gamer the page carries the code 0.
  page.SetUint64("GamerCode", gamer.IsValid() ? gamer.GetCode() : 0);
  gopher = FlowSendThroughPortal(page);
  return true;
}
}  // namespace

bool NetSetup::RequestOnlineAccess() {
  // A request already under way is shared and not sent twice, and the caller is told that an
  // answer is coming.
  if (m_OnlineAccessPending) return true;
  m_OnlineAccessPending = FlowSendAccessRequest("PortalOnlineAccessReq", m_OnlineAccessGopher);
  // With nothing sent there will be no answer, so an earlier grant must not stand; the waiting
  // state then ends at once with a refusal.
  if (!m_OnlineAccessPending) m_OnlineAccessGranted = false;
  return m_OnlineAccessPending;
}

void NetSetup::RequestMultiplayerAccess() {
  if (m_MultiAccessPending) return;
  m_MultiAccessPending = FlowSendAccessRequest(
      m_bLeaderboardAccess ? "PortalLeaderboardsAccessReq" : "PortalOnlineMultiAccessReq", m_MultiAccessGopher);
  // With the grant and the aborted flag both down, the waiting state reports
  // kResult_AccessRestricted.
  if (!m_MultiAccessPending) m_MultiAccessGranted = m_MultiAccessAborted = false;
}

void NetSetup::PollOnlineAccess() {
  if (!m_OnlineAccessPending) return;
  const QebPlatform::Result eResult = m_OnlineAccessGopher.GetResult();
  if (eResult == QebPlatform::kResult_Pending) return;
  if (eResult == QebPlatform::kResult_Success) m_OnlineAccessGranted = true;
  if (eResult == QebPlatform::kResult_Failure) m_OnlineAccessGranted = false;
  m_OnlineAccessPending = false;
  m_OnlineAccessGopher = QebPlatform::Gopher();
}

void NetSetup::PollMultiplayerAccess() {
  if (!m_MultiAccessPending) return;
  const QebPlatform::Result eResult = m_MultiAccessGopher.GetResult();
  if (eResult == QebPlatform::kResult_Pending) return;
  if (eResult == QebPlatform::kResult_Success) m_MultiAccessGranted = true;
  if (eResult == QebPlatform::kResult_Aborted) {
    m_MultiAccessGranted = false;
    m_MultiAccessAborted = true;
  }
  if (eResult == QebPlatform::kResult_Failure) m_MultiAccessGranted = false;
  // Read for a refusal as well as a grant, since the type comes with the answer and not with its
  // result.
  if (m_MultiAccessGopher.GetLength() >= 1) {
    QebPlatform::Docket answer;
    answer = m_MultiAccessGopher.GetAnswer(0);
    m_PortalAccessType = ReadPortalAccessType(answer);
  }
  m_MultiAccessPending = false;
  m_MultiAccessGopher = QebPlatform::Gopher();
}

// --- quick match status ---

uint64_t NetSetup::GetPrimaryGamerCode() {
  const QebPlatform::Gamer gamer = FlowPrimaryGamer();
  // Zero stands for no gamer, and ReadMatchStatusAnswer then looks for no local player.
  return gamer.IsValid() ? gamer.GetCode() : 0;
}

// Starts the status anew so that nothing from an earlier search shows through. The answers fill in
// only the fields they carry, so the values set here last until one replaces them.
void NetSetup::ResetQuickMatchState() {
  m_MatchStatus = MatchStatus();
  m_MatchStatus.ShowCancelButton = 1;
  m_MatchStatus.Time = -1.0f;
}

namespace {
// The position is the meaning: choices[i] is sent under name i. Entries 0 to 3 are player counts,
// 4 to 10 schemes and 11 any scheme. SendMatchAttr uses the same indices by number, so a change of
// order has to be made in both places.
constexpr const char* kMatchAttrNames[NetSetup::kQuickMatchRequestSize] = {
    "NumPlayers2",    "NumPlayers4",       "NumPlayers6",        "NumPlayersAny",
    "SchemeBeginner", "SchemeClassic",     "SchemeDestruction",  "SchemeFullZarnage",
    "SchemeIntermediate", "SchemePro",     "SchemeCustom",       "SchemeAny"};
}  // namespace

void NetSetup::SendMatchAttr(const uint8_t (&choices)[kQuickMatchRequestSize]) {
  ResetQuickMatchState();
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("MatchAttr");
  for (uint32_t i = 0; i < kQuickMatchRequestSize; ++i) page.SetBool(kMatchAttrNames[i], choices[i] != 0);
  m_PriSlots = 0;
  // The smallest chosen count wins. With only the any entry chosen, no branch is taken and
  // m_PubSlots keeps the value it had.
  if (choices[0] != 0)
    m_PubSlots = 2;
  else if (choices[1] != 0)
    m_PubSlots = 4;
  else if (choices[2] != 0)
    m_PubSlots = 6;
  if (page.IsValid()) Platform::GetMatronRef().Send(page);
  MatchStatus& st = m_MatchStatus;
  st.NumPlayers2 = choices[0];
  st.NumPlayers4 = choices[1];
  st.NumPlayers6 = choices[2];
  uint8_t* const schemes[] = {&st.SchemeBeginner,     &st.SchemeClassic, &st.SchemeDestruction, &st.SchemeFullZarnage,
                              &st.SchemeIntermediate, &st.SchemePro,     &st.SchemeCustom};
  // Copies choices 4 to 10 in the order of the names table; choice 11, any scheme, has no field
  // here.
  for (uint32_t i = 0; i < 7; ++i) *schemes[i] = choices[4 + i];
  // The largest chosen count decides how many entries are shown, unlike m_PubSlots above. With 2
  // and 6 both chosen, m_PubSlots is 2 and six entries are in use; with only the any entry chosen,
  // two are.
  const uint32_t uInUse = choices[2] == 1 ? 6u : choices[1] == 1 ? 4u : 2u;
  for (uint32_t i = 0; i < uInUse; ++i) st.Players[i].SlotInUse = 1;
}

// Merges an answer into the status: a field that is missing leaves the earlier value, so partial
// answers are fine.
void NetSetup::ReadMatchStatusAnswer(const QebPlatform::Docket& answer, uint64_t uPrimaryCode, MatchStatus& status) {
  const auto readBool = [&answer](const char* pszName, uint8_t& uTo) {
    bool b = false;
    if (answer.GetBool(pszName, b)) uTo = b ? 1 : 0;
  };
  // The answer's form gives "Version" as a signed number.
  int32_t iVersion = 0;
  uint32_t uVersion = 0;
  // The unsigned read is tried first and the signed one only if it fails; with neither, the old
  // version stays.
  if (answer.GetUint32("Version", uVersion))
    status.Version = uVersion;
  else if (answer.GetSint32("Version", iVersion))
    status.Version = static_cast<uint32_t>(iVersion);
  readBool("SchemeBeginner", status.SchemeBeginner);
  readBool("SchemeClassic", status.SchemeClassic);
  readBool("SchemeDestruction", status.SchemeDestruction);
  readBool("SchemeFullZarnage", status.SchemeFullZarnage);
  readBool("SchemeIntermediate", status.SchemeIntermediate);
  readBool("SchemePro", status.SchemePro);
  readBool("SchemeCustom", status.SchemeCustom);
  readBool("NumPlayers2", status.NumPlayers2);
  readBool("NumPlayers4", status.NumPlayers4);
  readBool("NumPlayers6", status.NumPlayers6);
  float fTime = 0.0f;
  if (answer.GetFloat32("Time", fTime)) status.Time = fTime;
  readBool("RestartMatchMaking", status.RestartMatchMaking);
  readBool("ShowCancelButton", status.ShowCancelButton);
  readBool("MatchingComplete", status.MatchingComplete);
  readBool("MatchingError", status.MatchingError);
  std::vector<QebPlatform::Docket> list;
  if (!answer.GetVector("MatchStatusAckPlayerList", list)) return;
  // A shorter list fills the entries it has; a longer one its first six.
  int32_t iLocal = -1;
  const size_t uCount = list.size() < kMaxLobbyPlayers ? list.size() : kMaxLobbyPlayers;
  for (size_t i = 0; i < uCount; ++i) {
    const QebPlatform::Docket& entry = list[i];
    MatchStatusPlayer& player = status.Players[i];
    bool b = false;
    if (entry.GetBool("SlotInUse", b)) player.SlotInUse = b ? 1 : 0;
    if (entry.GetBool("PlayerFound", b)) player.PlayerFound = b ? 1 : 0;
    XtsString name;
    if (entry.GetString("PlayerName", name)) player.PlayerName = name.GetText() != nullptr ? name.GetText() : "";
    uint64_t uCode = 0;
    if (entry.GetUint64("ConfabCode", uCode)) player.ConfabCode = uCode;
    // Takes the first entry with the primary player's code. A code of 0 is never searched for, as
    // empty entries could carry it too.
    if (iLocal < 0 && uPrimaryCode != 0 && player.ConfabCode == uPrimaryCode) iLocal = static_cast<int32_t>(i);
  }
  // Puts the local player first by trading places: found at 3, entries 0 and 3 change over and the
  // rest stay. At 0, or when not found, nothing moves.
  if (iLocal > 0) std::swap(status.Players[0], status.Players[iLocal]);
}

void NetSetup::PollMatchStatus() {
  if (!m_bMatchStatusSent) return;
  if (!m_MatchStatusGopher.IsValid()) {
    m_bMatchStatusSent = false;
    return;
  }
  const QebPlatform::Result eResult = m_MatchStatusGopher.GetResult();
  if (eResult == QebPlatform::kResult_Pending) return;
  // Cleared before the result is judged, so a failed or empty answer also ends the wait. The old
  // status is then kept and not marked as updated.
  m_bMatchStatusSent = false;
  if (eResult != QebPlatform::kResult_Success || m_MatchStatusGopher.GetLength() == 0) return;
  QebPlatform::Docket answer;
  answer = m_MatchStatusGopher.GetAnswer(0);
  ReadMatchStatusAnswer(answer, GetPrimaryGamerCode(), m_MatchStatus);
  m_bMatchStatusUpdated[0] = true;
  m_bMatchStatusUpdated[1] = false;
}

// --- invitations and gamer details ---

QebPlatform::Docket NetSetup::CreateInvitesPage() {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("InvitesReq");
  page.SetUint64("GamerCode", GetPrimaryGamerCode());
  page.SetString("MsgTitleText", GuiTextLib::GetText("XPlatform.InviteTitle").c_str());
  page.SetString("MsgBodyText", GuiTextLib::GetText("XPlatform.InviteBody").c_str());
  return page;
}

void NetSetup::SendInvites() {
  // Counts requests made, whether or not the page could be sent.
  ++m_uInviteRequests;
  FlowSendThroughPortal(CreateInvitesPage());
}

QebPlatform::Docket NetSetup::CreateGamerDetailsPage(uint64_t uCode, bool bForLeaderboard, uint64_t uLeaderboardId) {
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("GamerDetailsReq");
  page.SetUint64("RequesterGamerCode", GetPrimaryGamerCode());
  page.SetUint64("TargetGamerCode", uCode);
  page.SetBool("ForLeaderBoard", bForLeaderboard);
  // Without a leaderboard the field is left out altogether, so the special value never reaches the
  // platform.
  if (uLeaderboardId != kNoLeaderboardId) page.SetUint64("GamerLeaderboardID", uLeaderboardId);
  return page;
}

void NetSetup::RequestGamerDetails(uint64_t uCode, bool bForLeaderboard, uint64_t uLeaderboardId) {
  ++m_uGamerDetailsRequests;
  m_uLastGamerDetailsCode = uCode;
  // A new request replaces the collector of the one before, so only the latest answer can be read,
  // the one for m_uLastGamerDetailsCode.
  m_GamerDetailsGopher = FlowSendThroughPortal(CreateGamerDetailsPage(uCode, bForLeaderboard, uLeaderboardId));
}

// Types 0 to 2 pass through and everything else becomes 3: a 2 stays 2, a 7 gives 3, and a missing
// field is set to 0xFFFFFFFF and so gives 3 too.
int32_t NetSetup::ReadPortalAccessType(const QebPlatform::Docket& answer) {
  uint32_t uType = 0xFFFFFFFFu;
  if (!answer.GetUint32("Type", uType)) uType = 0xFFFFFFFFu;
  return uType <= 2 ? static_cast<int32_t>(uType) : 3;
}
