// The pause menu's four buttons: resume, restart, surrender and quit. Each
// acts only on the user's action and ends the pause the in-match scene set
// up (the cache's pause, the in-game clock's pause reference and the event
// system's suspension) before or after its own work; quit and restart also
// report an analytics event named after the match kind.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_pause {

inline constexpr uint16_t kFieldPauseResume = 0x9C;
inline constexpr uint16_t kFieldPauseRestart = 0x9D;
inline constexpr uint16_t kFieldPauseSurrender = 0x9E;
inline constexpr uint16_t kFieldPauseQuit = 0x9F;

inline constexpr const char* kRestartFailureTitle = "FE.TrainingFailed.Title";

// Releases the pause: always 1.
int NDSPRIMER_PauseResume(cNDS_Query* pQuery);
// Ends the round for a restart and releases the pause: 0 (1 for a null
// query).
int NDSPRIMER_PauseRestart(cNDS_Query* pQuery);
// The current team gives up, when it may: always 1.
int NDSPRIMER_PauseSurrender(cNDS_Query* pQuery);
// Leaves the match: always 1.
int NDSPRIMER_PauseQuit(cNDS_Query* pQuery);

// The pause release every button shares.
void ReleasePause();

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_pause
