// The key script that takes the normal start into a local match of the
// keyboard's person and a pad's. Kept apart from the test support so that
// the benchmarks, which have no test framework, drive the same road.
#pragma once

#include "tests/shell/StartScreenKeys.h"

// The keyboard's person and a pad's seated in the local lobby by keys, the
// pad plugged in as the menu shows: Return at the start screen and, 100
// frames after the menu is shown, at "Local Match"; the lobby seats the
// keyboard's person (the primary player) itself, four taps of Down reach
// "Add Pad Player", whose Return opens pad discovery, where the pad's start
// joins.
// Each scene's keys wait for the scene (the menu comes after a threaded
// preload, later on a loaded machine); the lines added after these count
// from the frame the lobby is shown again, its focus kept on "Add Pad
// Player". The lines are of the front end's clock only.
#define ZARNS_PAD_TEAM_SEATED_KEYS                                   \
  ZARNS_START_SCREEN_KEYS                                            \
  "ui 70 wait Front End\n"                                           \
  "ui 0 pad 0 attach\n"                                              \
  "ui 100 28 down\nui 110 28 up\n"                                   \
  "ui 110 wait Local Lobby\n"                                        \
  "ui 200 208 down\nui 203 208 up\nui 300 208 down\nui 303 208 up\n" \
  "ui 400 208 down\nui 403 208 up\nui 500 208 down\nui 503 208 up\n" \
  "ui 600 28 down\nui 610 28 up\n"                                   \
  "ui 610 wait Pad Discovery\n"                                      \
  "ui 100 pad 0 button start down\nui 110 pad 0 button start up\n"   \
  "ui 110 wait Local Lobby\n"

namespace shelltest {

inline constexpr const char* kPadTeamSeatedKeys = ZARNS_PAD_TEAM_SEATED_KEYS;

// The match of the two started: back in the lobby, two taps of Up reach the
// start button, and Return starts the match.
inline constexpr const char* kPadTeamLobbyKeys = ZARNS_PAD_TEAM_SEATED_KEYS
    "ui 100 200 down\nui 103 200 up\nui 200 200 down\nui 203 200 up\n"
    "ui 300 28 down\nui 310 28 up\n";

}  // namespace shelltest
