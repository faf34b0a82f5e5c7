// What the matchmaking dialogs share once a search has found its players:
// the status counts, the ready-up requests, the local player's team in its
// lobby slot, the master's scheme and random landscape, the members'
// rebuild of that landscape from the seed text of lobby option 54, the
// restart's leave, and the cancel's loss of the online involvement.
//
// Times count the dialogs' logic updates (60 a second). Logic pass of the
// UI only.
#pragma once

#include <cstdint>

class NetSetup;
class RLGRules;
class UserTeam;

namespace UICB_MatchmakingSupport {

inline constexpr uint32_t kTicksPerSecond = 60;
// The ready requests go to every rival again this often.
inline constexpr uint32_t kResendTicks = 3 * kTicksPerSecond;

// The matchmaking status's player entries: those found ("PlayerFound" 1)
// and those in use ("SlotInUse" 1); both 0 without the lobby service.
struct StatusCounts {
  uint32_t uFound = 0;
  uint32_t uInUse = 0;
};
StatusCounts CountStatusPlayers(const NetSetup* pNet);
// The partial-match byte from the counts: 1 while at least two players
// are found but not every slot in use, else 0.
uint8_t PartialMatchFromCounts(const StatusCounts& counts);
void SetPartialMatch(uint8_t uValue);
// The game's confab is valid and active.
bool IsConfabActive();
// The number of rivals of the game's confab (0 without one).
uint32_t CountConfabRivals();
// Stops the game's confab admitting roaming players.
void CloseConfabToRoaming();

// With resend a member asks the master for the revision and every rival's
// ready request goes again; without, the first
// rival played here (the first rival when none is) asks to be ready when
// it is neither ready nor pending. Nothing without the lobby service or an
// active confab.
void SendReady(bool bResend);
// The resend step: true once the update count passes the deadline, which
// then moves kResendTicks on.
bool IsResendDue(uint32_t uTicks, uint32_t& uDeadline);
// The team option (entry 0) of the lobby slot played here takes the team;
// with no such slot (or no team) "false" is reported and nothing changes.
void SetLocalSlotTeam(const UserTeam* pTeam);
// The saved team the primary user owns (null when none).
const UserTeam* PrimaryUserTeam();

// The master's scheme by the search mode: mode 2 the request's scheme
// ("FE.Scheme.Beginner", "FE.Scheme.Intermediate", "FE.Scheme.Pro" by
// bytes 4, 8, 9; none reports "false && \"No scheme set.\"" and takes the
// beginner's), mode 3 the beginner's, each the first scheme of the list of
// that name; mode 1 the built-in "Pro". A name no scheme bears is reported
// and leaves the match scheme; other modes leave it too.
void ChooseMatchScheme(NetSetup& net);
// The master's landscape: random rules (size 1 for up to three teams, 2 for
// more; buildings on), logged under pszWho, generated, and their seed text
// stored as entry 0 of option 54 of table 2.
void HostSetRandomLandscape(NetSetup& net, const char* pszWho);
// Every member's landscape once the master says enter: the rules decoded
// from option 54's seed text, generated as they are.
void HostGetRandomLandscape(NetSetup& net);
// The generator grows rules every device shares.
void GenerateSharedRules(const RLGRules& rules);
// The rules' seed text as entry 0 of option 54 of table 2, the table a
// ranked lobby exchanges (logged); true when the table took it.
bool PublishSeed(NetSetup& net, RLGRules& rules);
// The rules of the seed text option 54 of table 2 holds; false while it
// holds none ("0", its value before a master set it, or empty). Leaves
// option table 2 current.
bool ReadPublishedSeed(NetSetup& net, RLGRules& rules);

// The session is given up for a restart: "Shutting down netsetup due to
// matchmaking restart." is logged and the session left (reason 43; when
// that is refused, the set-up is cleared and left with 5454).
void LeaveForRestart(NetSetup& net);
// A cancel press: the primary user's gamer leaves the online menus.
void RemoveOnlineInvolvement();
// The analytics error of a search, logged too.
void SendAnalyticsError(const char* pszText);
// An analytics event of the search.
void SendAnalyticsEvent(const char* pszText, const char* pszCategory, const char* pszLabel);
// The master menu's event a ranked search's failure shows: -15 host
// migration (user 6), -8 no players (user 2), -2 network error (user 3), -1
// (user 1), anything else user 5.
int32_t RankedSearchErrorEvent(int32_t iResult);
// A search scene left: voices heard again, no team data taken any more.
void LeaveSearchScene();

// A search dialog asked to start over: once the network set-up is idle the
// dialog is reset and entered again on the same scene, its update count
// going on, at its start state. False (nothing done) while the set-up is
// busy.
template <class Data, class ResetFn, class EnterFn>
bool RestartOnceIdle(bool bNetBusy, Data& rData, int32_t iStartState, ResetFn&& reset, EnterFn&& enter) {
  if (bNetBusy) return false;
  const uint32_t uTicks = rData.m_uTicks;
  reset();
  enter();
  rData.m_uTicks = uTicks;
  rData.m_iState = iStartState;
  return true;
}

}  // namespace UICB_MatchmakingSupport
