// The program's player of the front end's movie items: a movie item that
// a timeline starts shows its movie over the whole screen through the
// GUI's video item "FrontEndMovie", until the movie manager's own update
// finds the movie over. A movie asked for while the boot has not yet
// started the movie service waits for it; one that has not started within
// kMaxStartTicks logic ticks (no service, an item never drawn) is given
// up: it must not hold the front end for ever.
#pragma once

#include <cstdint>

namespace FeMoviePlayer {

// Installs the player for the front end's movie items (start-up).
void Install();
// Forgets the movie shown (shutdown, tests).
void Reset();

inline constexpr uint32_t kMaxStartTicks = 60u * 10u;

}  // namespace FeMoviePlayer
