// The instant replay's viewing sequence: when the turn logic decides that a
// turn earns a replay, the sequence keeps the whole match state, fades to
// black, plays the turn again from its recorded input (the replay manager's
// playback), watches for the viewer ending it, then fades out, puts the
// match back exactly as it was before and fades in again.
//
// A small state machine that the game's task manager runs once per logic
// tick (Pump), after the task tree and before the tick's snapshot work, so
// that a capture or restore a step queues completes at the end of the same
// tick. The in-game clock is held from Start until the replayed turn has
// faded in and half a second has passed, and again while the match is put
// back. Nothing of the replay survives it: the match state is restored
// from the snapshot taken before it.
//
// The steps, in order (each fade 0.5 s from or to black):
//   1 Capture       menu lock, GUI cache's in-game flag off, capture queued,
//                   fade to black
//   2 BeginPlayback (fade done, capture taken) resync, the viewer's
//                   temporary peep with the team's bindings, the playback
//                   begins, every task one graphical update
//   3 Settle        (playback running) two ticks of destruction, fade in
//   4 FadeIn        (fade done) a half-second deadline
//   5 Hold          (deadline passed)
//   6 Release       the clock runs
//   7 Watch         until the viewer presses something, the playback ends,
//                   an interrupt comes or a skip is requested; a press or an
//                   interrupt holds the clock at once, as a skip does, so
//                   that the replay stops at the tick it was ended in
//   8 WaitSkip      (skip requested)
//   9 FadeOut       fade to black
//  10 EndPlayback   (fade done) the playback ends, the temporary peep goes,
//                   the clock is held, the pre-replay restore queued
//  11 Restore       (restore done) resync, fade in, the clock runs
//  12 Finish        (fade done) menu unlocked, in-game flag on, the
//                   pre-replay snapshot's buffers freed; idle again
//
// A match replay (ReplayFileMan) holds what the viewer did: a replay the
// viewer ended early is recorded with the frame of the replayed turn it was
// ended in, and while a match replay plays, the viewer's presses and the
// interrupts are not read: the replay ends where the recording's did.
#pragma once

#include <cstdint>

class DataSnapshot;

namespace Replay {

inline constexpr uint32_t kStepCount = 12;
inline constexpr float kFadeSeconds = 0.5f;
inline constexpr float kHoldSeconds = 0.5f;
// The whole match state the sequence keeps while the replay plays.
inline constexpr uint16_t kSnapshotFlags = 0xF81D;
inline constexpr uint32_t kNoPeep = 100;

// Starts the sequence for the team peep whose recorded turn is replayed.
// Calling it while a sequence runs is reported and ignored.
void Start(uint32_t uTeamPeep);
bool IsActive();
// Ends the replay early: the playback stops at once and the steps that
// follow finish the sequence in order. Nothing when a skip is already
// requested.
void Skip();
// Runs the current step, if any; true when the clock is not held.
bool Pump();
// The task manager's step: busy (true) while the sequence holds the clock.
bool PumpStep(float fTime, float fDelta);

// The current step (1 to 12), 0 when idle, and its name.
uint32_t GetStep();
const char* GetStepName(uint32_t uStep);
bool IsClockHeld();
bool IsSkipRequested();
bool IsPlaybackStarted();
// The viewer's temporary peep (kNoPeep when none is held).
uint32_t GetTempPeep();
// The logical frame the match is held at from the capture on (the one it
// is put back to).
uint32_t GetHeldFrame();
DataSnapshot& GetPreReplaySnapshot();
// The engine seconds the hold step waits on; a test gives its own clock
// (null: the engine timer).
void SetClock(float (*pfnClock)());
// Back to idle, everything released (a match is left while replaying).
void Abort();
// True from the tick the match is set back to the replayed turn's start
// until the tick it is put back as it was (steps 3 to 10): the logical
// frame is the replayed turn's then, and nothing that happens is the
// match's own.
bool IsMatchSetBack();

}  // namespace Replay
