// The game's connection to the online platform: the process-wide owner of
// the platform's session objects (its global portal, the peer-to-peer match
// object of a network match), the start-up machine that opens them one after
// another, and the count of matches opened while an invitation may arrive.
//
// Start-up: GameApp::Init calls Initialise once after the command line is
// read (it sets the trace levels of the platform realms, reads
// "bootScripts:/Platform.txt" and runs the first start-up step), then
// SetLaunchLobbyId when the command line named a lobby. Shutdown: the game
// calls Shutdown, then Pump(false) until IsPumpIdle.
//
// This build has no platform core to open the root session (the matron)
// with: the first start-up step reports that once and the layer stays idle
// and offline, so the game runs without online services.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformPortal.h"

namespace QebScript {
class Datum;
}

// Matches opened and not yet ended. The game flow adds one when a match
// opens and takes one away when the match is over.
extern int32_t g_InviteCodaCount;

namespace Platform {
// -- Life cycle ----------------------------------------------------------------
// The start-up machine's steps; kStep_None when idle.
enum Step : int32_t {
  kStep_None = 0,
  kStep_OpenMatron,
  kStep_WaitMatron,
  kStep_WaitBridge,
  kStep_WaitPortal,
  kStep_WaitStorage,
  kStep_Watch,
};

// Sets the trace levels, loads the configuration and runs the first step.
// A second call without Shutdown reports "g_Pump == 0" and does nothing
// more; a missing or unreadable configuration reports "g_Config != 0" and
// start-up goes on without it.
void Initialise();
// The lobby reported with the first invitation check (0: none).
void SetLaunchLobbyId(uint64_t uLobbyId);
uint64_t GetLaunchLobbyId();
// One pump: runs the pending step. With bWithNetGame (the logic tick) the
// network game's message handling follows, when there is a network game.
void Pump(bool bWithNetGame);
// Starts the shutdown: drops the configuration and the match search; the
// caller pumps until IsPumpIdle.
void Shutdown();
bool IsPumpIdle();
Step GetPumpStep();
// The pumps run since the program started, and those run by the logic
// tick (with the network game), for diagnostics.
uint32_t GetPumpCount();
uint32_t GetLogicPumpCount();
// The tree read from "bootScripts:/Platform.txt" (null when not initialised
// or when the file could not be read). No reference is added.
QebScript::Datum* GetConfig();
// True once Initialise has found that this build cannot open the platform.
bool IsOffline();

// -- Front-end services -------------------------------------------------------------
// The UI lock, held while a front-end screen transition or a game-flow change
// is in progress. Locking twice reports "!g_UiLock", unlocking an open lock
// reports "g_UiLock"; the lock is set (cleared) either way.
void LockUi();
void UnlockUi();
bool IsUiLocked();

// -- Handles ---------------------------------------------------------------------
// A copy of the game's global portal handle (copies share the portal);
// empty until a portal is installed.
QebPlatform::Portal GetPortal();
// Installs (or, with an empty handle, drops) the global portal.
void SetPortal(const QebPlatform::Portal& portal);

// A copy of the handle of the current network match's peer-to-peer match
// object; empty when no network match is open.
QebPlatform::Confab GetConfab();
// The network layer installs (or, with an empty handle, drops) the match object.
void SetConfab(const QebPlatform::Confab& confab);

// One more open match.
void AddInviteCoda();
// One match fewer. Taking one away at 0 is reported and keeps the count at 0.
void RemoveInviteCoda();
}  // namespace Platform
