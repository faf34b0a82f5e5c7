// The game's connection to the online platform: the process-wide owner of
// the platform's long-lived session objects (matron, bridge, portal,
// storage, the peer-to-peer match object of a network match, the match
// search), the start-up machine that opens them one after another, the
// watch that turns a failed object into recovery, the count of matches
// opened while an invitation may arrive, the accepted invitations and the
// players' push-to-talk.
//
// Start-up: GameApp::Init calls Initialise once after the command line is
// read (it sets the trace levels of the platform realms, reads
// "bootScripts:/Platform.txt" and runs the first start-up step), then
// SetLaunchLobbyId when the command line named a lobby. Every pump runs one
// step: matron ("bootScripts:/AppletConfig.txt"), bridge, portal, storage,
// then the standing invitation check and the build number; then the watch.
// Shutdown: the game calls Shutdown, then Pump(false) until IsPumpIdle.
//
// Main game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformFinder.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformStorageImpl.h"

namespace QebScript {
class Datum;
}

// Matches opened and not yet ended. The game flow adds one when a match
// opens and takes one away when the match is over.
extern int32_t g_InviteCodaCount;

namespace Platform {
// -- Life cycle ----------------------------------------------------------------
// The start-up and recovery machine's steps; kStep_None when idle (only
// before Initialise and after shutdown).
enum Step : int32_t {
  kStep_None = 0,
  kStep_OpenMatron,   // 1
  kStep_WaitMatron,   // 2
  kStep_WaitBridge,   // 3
  kStep_WaitPortal,   // 4
  kStep_WaitStorage,  // 5
  kStep_Watch,        // W
  kStep_Result1,      // R1: close what the failure's level takes down
  kStep_Result2,      // R2: one pump of delay
  kStep_Result3,      // R3: re-enter, reboot or (at exit) release everything
};

// Sets the trace levels, loads the configuration and runs the first step.
// A second call without Shutdown reports "g_Pump == 0" and does nothing
// more; a missing or unreadable configuration reports "g_Config != 0" and
// start-up goes on without it.
void Initialise();
// Shows the traces of one platform realm in the log (its level to 2, past
// the quiet level start-up gives most realms), logged once; a name no unit
// registered is logged as such and changes nothing.
void ShowRealmTraces(const char* pszRealm);
// The lobby reported with the next invitation check (0: none).
void SetLaunchLobbyId(uint64_t uLobbyId);
uint64_t GetLaunchLobbyId();
// The build number the end of start-up reports to the platform.
void SetGameBuildNumber(uint32_t uBuildNumber);
// One pump: the pending step (unless a system dialog is up), the matron's
// update, the failure watch, then, with bWithNetGame (the logic tick), the
// network game's message handling. A failure found by the watch ends the
// pump.
void Pump(bool bWithNetGame);
// Starts the shutdown: asks the matron to close, drops the configuration
// and the match search; the caller pumps until IsPumpIdle. From then on the
// machine releases every handle instead of reopening anything.
void Shutdown();
bool IsPumpIdle();
Step GetPumpStep();
// The failure the watch recorded (kResult_Pending when none) and its level.
QebPlatform::Result GetPumpResult();
int32_t GetPumpLevel();
// The recovery level of a result code (its severity in the result registry).
int32_t GetResultLevel(QebPlatform::Result result);
// The pumps run since the program started, and those run by the logic
// tick (with the network game), for diagnostics.
uint32_t GetPumpCount();
uint32_t GetLogicPumpCount();
// The tree read from "bootScripts:/Platform.txt" (null when not initialised
// or when the file could not be read). No reference is added.
QebScript::Datum* GetConfig();
// True while the matron is not running: the game has no online services.
bool IsOffline();
// True while the game is logged on to the store service, whose lobbies the
// online searches find.
bool IsStoreServiceOnline();

// -- Front-end services -------------------------------------------------------------
// The UI lock, held while a front-end screen transition or a game-flow change
// is in progress. Locking twice reports "!g_UiLock", unlocking an open lock
// reports "g_UiLock"; the lock is set (cleared) either way.
void LockUi();
void UnlockUi();
bool IsUiLocked();
// Closes every front-end system dialog.
void CloseAllDialogs();

// -- Handles ---------------------------------------------------------------------
// Each getter answers a copy (copies share the object); an empty handle
// when the object was never opened or was released. The Ref getters answer
// the layer's own slot, valid for the whole run, for callers keeping a
// pointer to it.
QebPlatform::Matron GetMatron();
QebPlatform::Matron& GetMatronRef();
QebPlatform::Bridge GetBridge();
QebPlatform::Portal GetPortal();
QebPlatform::Portal& GetPortalRef();
QebPlatform::Storage GetStorage();
// The layer's matron while it exists, else null; and a page sent through
// the game's portal without awaiting an answer (the gopher goes at once).
// The users' pad assignments and controller events travel through them.
QebPlatform::Matron* FindMatron();
void SendToPortal(QebPlatform::Docket& docket);
// Installs (or, with an empty handle, drops) the global portal, for callers
// that bring their own session (tests, tools).
void SetPortal(const QebPlatform::Portal& portal);
// For the front end's sign-in: a new portal on the running bridge for the
// logins; start-up continues from the portal step. Reports
// "!g_Portal.IsValid()" or "g_Bridge.GetResult() == QebPlatform::kResult_Running"
// when called out of turn; with a portal still open nothing changes.
void OpenPortal(const std::vector<QebPlatform::Login>& logins);

// A copy of the handle of the current network match's peer-to-peer match
// object; empty when no network match is open.
QebPlatform::Confab GetConfab();
// The network layer installs (or, with an empty handle, drops) the match object.
void SetConfab(const QebPlatform::Confab& confab);
// Closes the current match object and opens a new one on the portal and
// the match (kept even when it fails: the watch then recovers it): the
// target's confab of the match's store lobby (Confab::Create), which fails
// without the store service.
void JoinMatch(const QebPlatform::Match& match);
// Asks the match object to close; the handle stays until recovery
// releases it or JoinMatch replaces it.
void CloseConfab();
// Whether the match object's session lives on without its host (false
// without one); the lobby's update reads it.
bool IsConfabRoaming();

// -- Match search -------------------------------------------------------------------
// Stops the current finder and starts a new one on the portal for the
// gamers and the request page, which goes to the target ("FinderAnnounceReq"
// hosts a lobby; "FinderDiscoverReq" searches, "FinderTrueMatchReq" searches
// for a while, then hosts). Without a store service the target answers
// that it failed.
void StartFinder(const std::vector<QebPlatform::Gamer>& gamers, const QebPlatform::Docket& request);
// Asks the current finder to stop.
void StopFinder();
QebPlatform::Finder GetFinder();
// "FinderCanAdvertise" with Bool "Advertise", sent to the matron: whether
// this device's lobby may be found by searches.
void SetFinderCanAdvertise(bool bAdvertise);

// -- Pages to the platform ----------------------------------------------------------
// "InviteCheck" with the launch lobby id (cleared to 0), sent through the
// portal; its gopher stands until an invitation is accepted.
void SendInviteCheck();
bool IsInviteCheckDone();
// "SetPlatformBuildInfo" with the build number, sent to the matron.
void SetBuildInfo(uint32_t uBuildNumber);
// "TargetSetNamedValue" with the name and value, sent to the matron: the
// platform target keeps it among its settings (rich presence reads them).
void SetNamedValue(const char* pszName, const char* pszValue);

// -- Front-end hand-offs ------------------------------------------------------------
// A platform request waits for the front end (an invitation, a dialog);
// cleared when a match cannot be entered.
void SetPendingRequest(bool bPending);
bool HasPendingRequest();
void ClearPendingRequest();
// Cleared by the game flow (and at start-up); nothing in the game sets it.
void ClearUiBusy();
bool IsUiBusy();
// Raised while a loading screen is up: queued platform dialogs wait.
void SetLoadingScreenUp(bool bUp);
bool IsLoadingScreenUp();

// -- Match tick -----------------------------------------------------------------
// The per-tick check of a running match: false when the portal the match
// was started with has stopped (an empty portal never stops).
bool IsPortalUp();

// -- Round ender ---------------------------------------------------------------
// The online connection's state as the round ender reads it: while a
// network match's connection is being recovered the round waits.
enum ConnectionState : int32_t {
  kConnection_Ready = 0,
  kConnection_Recovering = 1,  // recovery runs while a network match is open
};
ConnectionState GetState();
// Set by every logic-tick pump, cleared by the running match's tick.
bool GetTickFlag();
void ClearTickFlag();

// One more open match.
void AddInviteCoda();
// One match fewer. Taking one away at 0 is reported and keeps the count at 0.
void RemoveInviteCoda();
bool HasInviteCoda();

// -- System pages ------------------------------------------------------------------
// Each pump, after the watch, takes the pages the platform holds for the
// game in the matron: dialog requests and their withdrawals, translations,
// the on-screen keyboard, pause and resume, return to the main menu,
// sign-out, the in-game menu, save requests and the sleep notice. A page
// whose handler is gated off waits in the matron, and so do the pages no
// handler takes yet (invitations). A results block outside a match is
// taken and changes nothing.
//
// What those pages reach outside this layer; the game installs them at
// start-up. A missing hook leaves that part of the page undone.
struct SystemHooks {
  // A gamer signed out: the front end's interface cache learns it.
  void (*pfnSignedOut)() = nullptr;
  // Whether save requests can be started now (a save manager exists and is
  // idle); the gamer's data is marked and every gamer's data saved.
  bool (*pfnIsSaveIdle)() = nullptr;
  void (*pfnSaveGamer)(uint64_t uGamerCode) = nullptr;
  // The platform is about to sleep (called with true).
  void (*pfnSleep)(bool bSleep) = nullptr;
  // The platform blocks the results of the running match: the front end's
  // results-allowed flag is cleared (only called while in a match).
  void (*pfnBlockResults)() = nullptr;
  // Whether no load is in progress (the interface cache's loading state);
  // an accepted invitation waits while one is. Without it, none is.
  bool (*pfnIsLoadIdle)() = nullptr;
};
void SetSystemHooks(const SystemHooks& hooks);
const SystemHooks& GetSystemHooks();

// The layer's one front-end standard dialog, which the front end supplies:
// made at Initialise, deleted at Shutdown, its cancel lock counted down on
// every logic pump; the layer's own notices wait while it is visible.
struct StandardDialogHooks {
  void (*pfnCreate)() = nullptr;
  void (*pfnDestroy)() = nullptr;
  bool (*pfnIsVisible)() = nullptr;
  void (*pfnTick)() = nullptr;
};
void SetStandardDialogHooks(const StandardDialogHooks& hooks);
bool IsStandardDialogVisible();

// The system pause: taken when the layer holds none, no network match
// object is active and the game is in a match; dropped only by its holder.
void PauseForSystem();
void UnpauseForSystem();
bool IsPausedForSystem();
// Set by the platform's sign-out notice; cleared by a new start-up and by
// the user manager.
bool IsSignedOut();
void ClearSignedOut();

// -- Invitations ---------------------------------------------------------------------
// An accepted invitation (the standing invitation check answered) is taken
// through these states, one step per pump while the lobby service exists:
// asked of the user when it needs confirming, held while a match's end
// sequence is open (the codas), the current session left, then held until
// the front end lets it join; the invited lobby is joined, the lobby
// service's error code kept as its result, and a new check is sent.
enum InviteState : int32_t {
  UIINVITE_PROCEEDFLAG_IDLE = 0,
  UIINVITE_PROCEEDFLAG_RECEIVED = 1,
  UIINVITE_PROCEEDFLAG_ASK_USER = 2,
  UIINVITE_PROCEEDFLAG_WAIT_CODA = 3,
  UIINVITE_PROCEEDFLAG_LEAVE_SESSION = 4,
  UIINVITE_PROCEEDFLAG_CANCEL = 5,
  UIINVITE_PROCEEDFLAG_WAIT_JOIN = 6,
  UIINVITE_PROCEEDFLAG_WAIT_LEAVE = 7,
  UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS = 8,
  UIINVITE_PROCEEDFLAG_JOIN = 9,
};
InviteState GetInviteState();
// An accepted invitation is being handled.
bool IsInviteActive();
bool IsInviteAwaitingUser();
void ConfirmInvite();
void LeaveForInvite();
void CancelInvite();
// Only while waiting for permission (reported otherwise: "We are not in the
// correct state to start joining a lobby!").
void ProceedWithInvite();
int32_t GetInviteResult();
void ClearInviteResult();
bool IsInviteReadyToJoin();
void ClearInviteReadyToJoin();
void SetInviteNeedsConfirm(bool bNeedsConfirm);
// The local gamer the accepted invitation named (empty before the join).
QebPlatform::Gamer GetInviteGamer();

// -- Joins ---------------------------------------------------------------------------
// A join the platform asks for outside an invitation (a game chosen in the
// platform's own menus) and the error of the last join. The join state is
// 0 with none, 2 once the platform asks for one and 3 once the front end
// has acknowledged it; the error code is 0 with none (the lobby service's
// codes otherwise: -1 a plain refusal, -16 and -17 the two full-lobby
// codes). The platform's join pages raise them through RequestJoin and
// SetJoinError; this platform's matron sends no join page yet.
void RequestJoin();
bool IsJoinRequested();
void AcknowledgeJoin();
int32_t GetJoinState();
// An accepted invitation is being handled (the join then follows it).
bool HasPendingInvite();
void SetJoinError(int32_t iError);
int32_t GetJoinError();
void ClearJoinError();
// Asks the running match to end so that the join can go ahead: once per
// join request, only while no online session is active and the game is in
// a match. Answers whether it asked.
bool RequestMatchExitForJoin();

// The dialog requests waiting to be shown: the priority queue (sorted by
// "Pri", ascending, stable) and the plain queue (arrival order), as their
// "DialogCode"s; for diagnostics and tests.
std::vector<uint32_t> GetPriDialogQueueCodes();
std::vector<uint32_t> GetDialogQueueCodes();
}  // namespace Platform
