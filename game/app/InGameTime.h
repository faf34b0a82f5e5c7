// The game clock's control.
//
// Pauses and resumes the match by reference counts, runs the game faster
// than real time by reference counts, and owns the camera proxy that takes
// over the camera while the match is paused in full mode. TaskMan's logic
// tick asks IsPaused: while paused, the logical time and frame stand still.
// Only the transitions 0 -> 1 and 1 -> 0 of each count have effects; nested
// requests only count.
//
// The services above the game application that a pause reaches (sound
// groups, particles, the pad interaction manager, the background manager,
// the world system) are installed as hooks by their subsystems; a missing
// hook means the service does not exist.
#pragma once

#include <cstdint>

class CameraProxy;

namespace InGameTime {

enum PauseMode : int32_t {
  kMode_Partial = 0,
  kMode_Full = 1,
};

struct Hooks {
  // Sound groups 1 and 4 of the sound resource manager.
  void (*pfnPauseSound)(bool bPaused) = nullptr;
  // The particle service's paused flag.
  void (*pfnSetParticlesPaused)(bool bPaused) = nullptr;
  // The pad interaction manager's paused flag.
  void (*pfnSetPadPaused)(bool bPaused) = nullptr;
  // Resumes the background manager (partial pauses keep scenery moving).
  void (*pfnResumeBackground)() = nullptr;
  // Tells the world system that the game is paused (or runs again).
  void (*pfnSetWorldPaused)(bool bPaused) = nullptr;
  // Whether the network setup is shutting down (unbalanced Unpause is then
  // expected).
  bool (*pfnIsNetShuttingDown)() = nullptr;
  // Whether the running match is a network game.
  bool (*pfnIsNetworkGame)() = nullptr;
};
void SetHooks(const Hooks& rHooks);
const Hooks& GetHooks();

// Adds (drops) one pause request.
void Pause();
void Unpause();
bool IsPaused();
int32_t GetPauseRefs();

// A change to a partial mode while paused is reported and made all the same.
void SetPauseMode(int32_t iMode);
int32_t GetPauseMode();

// Adds (drops) one fast-running request; the engine application's time
// scale follows at once.
void StartFast();
void StopFast();
int32_t GetFastRefs();
void SetFastSpeed(float fSpeed);
float GetFastSpeed();

// The loading screen's pause request: raising it adds one pause request,
// lowering it drops that one; raising (lowering) it twice counts once.
void SetLoadingPauseRequest(bool bRaise);
bool IsLoadingPauseRequested();

// Both counts := 0 (the loading request with them), time scale := 1.0.
void ResetClock();

// The round's sound cue for the paused game: opened when a round's world is
// ready, updated and stopped from the round's closing states and closed when
// the round ends. No sound is attached to it yet, so it never plays; its
// state tells tools and tests where the round is.
struct RoundCue {
  bool m_bOpen = false;
  bool m_bStopped = false;
  uint32_t m_Updates = 0;
  uint32_t m_Opened = 0;  // rounds that opened it
};
// The in-game time of a round: StartRound when the round's world is built
// (creates the camera proxy and opens the cue), ResetClock when play opens,
// StopRound when the round's subtree is finished (closes the cue; the
// camera proxy goes with DestroyCameraProxy when the world is torn down).
void StartRound();
void StopRound();
void UpdatePauseSound();
void StopPauseSound();
const RoundCue& GetRoundCue();

// The round's camera proxy, linked straight under the task tree's root and
// suspended.
void CreateCameraProxy();
void DestroyCameraProxy();
CameraProxy* GetCameraProxy();

// Installs IsPaused as TaskMan's paused query.
void Install();

}  // namespace InGameTime
