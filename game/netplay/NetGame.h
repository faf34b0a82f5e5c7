// The lock-step network game: keeps the devices of an online match in step
// by sending the turn player's input and the results that receivers must
// not recompute (land damage, equipment choice, surrender, the GUI lock) as
// events stamped with their logical frame.
//
// The turn's events travel through NetEventStream and the repair between
// turns through CNetSync. A turn goes to the device that plays it: that
// device's player's channel changes leave through the "NetGame" target,
// and on the others the turn player's peep reads them from the "NetGame"
// source. The turn's end comes back as "TurnOver" (or "TurnDone" from a
// device that leaves), and every device then runs a repair before the next.
//
// Outside network play the hooks take their local paths: an explosion
// queues its land damage at once with order 0, a turn needs no
// confirmation, the MatchSpec is not shipped (ReceiveMatchSpec answers 2),
// and the bake wait holds the in-game clock until the world's baker has
// finished.
//
// All state is per process; logic thread only.
#pragma once

#include <cstdint>

namespace QebPlatform {
class Confab;
}

namespace NetGame {

// The frame stamp of an event raised now: the logical frame, less one while
// the tick's tree phase runs (the counter has already advanced for the tick
// being simulated); 0 without a game task manager.
int32_t GetFrameStamp();

// -- Hooks of other subsystems (installed at start-up) ----------------------------
// The explosion manager's queue of land damage (order within the frame,
// coordinates, radius and strength as wire values, override-indestructible).
using LandDamageQueue = void (*)(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius,
                                 uint16_t uStrength, bool bOverrideIndestructible);
void SetLandDamageQueue(LandDamageQueue pfnQueue);
// The world's baker: kBake_NoWorld, kBake_NoBaker, kBake_Running or
// kBake_Finished.
enum BakeState : int32_t {
  kBake_NoWorld = -2,
  kBake_NoBaker = -1,
  kBake_Running = 0,
  kBake_Finished = 1,
};
using BakeQuery = BakeState (*)();
void SetBakeQuery(BakeQuery pfnQuery);
// The world's destruction manager: a laser strike's destruction record
// (kDestructionRecordSize bytes) added at its time, and a girder record
// (kGirderRecordSize bytes) baked at that time. None installed: received
// ones reach no world.
struct WorldHooks {
  void (*pfnAddDestruction)(float fTime, const uint8_t* pRecord) = nullptr;
  void (*pfnBakeGirder)(float fTime, const uint8_t* pRecord) = nullptr;
};
void SetWorldHooks(const WorldHooks& hooks);
// Tells the players that one left (by name): the commentary's line.
using PlayerLeftNotice = void (*)(const char* pszName);
void SetPlayerLeftNotice(PlayerLeftNotice pfnNotice);
// The turn statistics: whether the turn is in its hot-seat time, and the
// request that ends it (none installed: no turn statistics).
struct TurnStatsHooks {
  bool (*pfnIsInHotSeatTime)() = nullptr;
  void (*pfnRequestEndOfHotSeat)() = nullptr;
};
void SetTurnStatsHooks(const TurnStatsHooks& hooks);

// The lock-step states, one step per Update.
enum State : int32_t {
  kState_None = 0,
  kState_Idle,
  kState_FirstSync,
  kState_AwaitTurn,
  kState_BeginLocalTurn,
  kState_LocalTurn,
  kState_LocalTurnOver,
  kState_BeginRemoteTurn,
  kState_RemoteTurn,
  kState_RemoteTurnOver,
  kState_TurnSync,
  kState_AwaitSync,
};
State GetState();

// -- Match lifetime and tick -------------------------------------------------------
// The lobby hands over the match object when a match is entered.
void Init(const QebPlatform::Confab& confab, bool bIsMaster);
void Shutdown();
// A match object is held (valid) / held and starting or running (active).
bool HasConfab();
bool IsConfabActive();
// Whether the player who plays a team is still in the match. Only a match
// entered with a match object can lose one: there, a team played on another
// device counts while its rival is a playing member of the match object,
// and no longer once it has left or the match object has failed; a team
// played on this device always counts. Without such a match (never
// entered, or a local game) every team's player counts.
bool IsTeamRivalPresent(int32_t iTeam);
// At the end of the logic tick's platform pump: the repair run, the time
// control and the bake poll.
void Update();
void ResetExplosionOrder();
void Receive();
void SendInputFrame();
void SendState();

// The local player's channel change during its own turn (iChannel below
// 127): kept as the channel's value when it differs, and sent with the
// tick's input when the channel is one the turn records.
void OnLocalInput(int32_t iChannel, float fValue, bool bRecorded);
// The turn's value of an input channel: the local player's own in its turn,
// the turn player's as received in a remote turn.
float GetChannelValue(int32_t iChannel);

// -- Turns -------------------------------------------------------------------------
void StartTurn(int32_t iTeam);
// bFinalSignal: the turn ender holds its final signal (the match is over),
// which ends network play instead of a turn sync.
void EndTurn(bool bFinalSignal);
bool IsTurnRivalLocal();
// The turn player ends its hot-seat time (only while the turn is in it):
// sent to the others when the turn player is this device's; outside network
// play the request stands at once. Applied by SendState.
void RequestEndOfHotSeat();
bool IsEndOfHotSeatRequested();
// Bit n (0-7) of the network turn-flag byte. Least form: the byte is held
// here and no turn message sets it yet, so outside tests every bit is clear.
bool TestTurnFlag(int32_t n);
void SetTurnFlag(int32_t n, bool bSet);
bool IsAwaitingTurnSync();
bool IsTurnStarted();
// Whether the turn's input comes from the network: never outside network
// play, where the turn's team plays with local input.
bool GetTurnInputFlag();

// -- Results receivers must not recompute (true: the caller skips its own) -------
bool OnExplosion(float fX, float fY, float fRadius, float fStrength, bool bOverrideIndestructible);
// The explosion manager's land damage at a world position: x and y are
// clamped to the signed 16-bit range and the radius to the unsigned one
// before they are truncated (a far-off point stays at the edge instead of
// wrapping round to the other side), then it travels as OnExplosion's.
bool MakeLandDamageEvent(float fX, float fY, float fRadius, float fStrength, bool bOverrideIndestructible);
bool OnGirderPlaced(float fValue, const void* pGirderRecord);
bool OnVEVEvivud(float fTime, const void* pDestructionRecord);
uint16_t GetExplosionOrder();

// -- Other events ------------------------------------------------------------------------
void SendEquipSelected(uint8_t uEquipId, uint8_t uKind);
bool TakeRemoteEquipSelection(int32_t* pEquipId, int32_t iKind);
void SendCraftingEvent(const void* pData, uint16_t uLength);
// The oldest "CraftingData" message (copied up to the capacity; its whole
// size in *pSize); false when none waits.
bool TakeCraftingEvent(uint8_t* pOut, uint32_t uCapacity, uint32_t* pSize);
void ClearCraftingEvents();
void SendSurrender(int32_t iTeam);
bool TakeSurrender(int32_t* pTeam);

// -- GUI lock ---------------------------------------------------------------------------
void SetGuiLock(int32_t iBit, bool bOn, bool bApplyNow);
bool IsGuiLocked();
bool IsLocalGuiLocked();
bool IsLocalGuiLockBitSet(int32_t iBit);
// Bit n (0-7) of the applied (effective) lock bits, the match's pause
// reasons as every device sees them; false outside 0..7.
bool IsGuiLockBitSet(int32_t iBit);

// -- Match set-up --------------------------------------------------------------------
// On the confab's master: the match set-up, serialised, to every device.
void SendMatchSpec();
// 2 when no match object runs (or the master's set-up does not read), 1
// when the MatchSpec is here (read into the match set-up on arrival), 0
// while it is awaited.
int32_t ReceiveMatchSpec();
bool IsMatchSpecReceived();
// The received set-up's bytes (null and 0 before one came).
const uint8_t* GetMatchSpecBuffer(uint32_t* pSize);

// -- Baking ------------------------------------------------------------------------
// Holds the in-game clock (hold reason 1) while the baker has not finished.
void OnWaitingForBake();
// From Update: releases the hold once the baker reports finished.
void PollBake();
void SetBakeHold(bool bHold);
bool IsWaitingForBake();

bool HasOverflowed();
void ClearOverflow();

// Back to the state of a program that never entered network play (hooks
// stay installed).
void ResetAll();

}  // namespace NetGame
