// The program's player of the front end's movie items: a movie item that
// a timeline starts shows its movie over the whole screen through the
// GUI's video item "FrontEndMovie", until the movie manager's own update
// finds the movie over (or the item has not started its movie within
// kMaxStartTicks logic ticks: an item that is never drawn must not hold the
// front end for ever).
#pragma once

#include <cstdint>

namespace FeMoviePlayer {

// Installs the player for the front end's movie items (start-up).
void Install();
// Forgets the movie shown (shutdown, tests).
void Reset();

inline constexpr uint32_t kMaxStartTicks = 60u * 10u;

}  // namespace FeMoviePlayer
