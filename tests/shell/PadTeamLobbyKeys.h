// The key script that takes the normal start into a local match of the
// keyboard's person and a pad's. Kept apart from the test support so that
// the benchmarks, which have no test framework, drive the same road.
#pragma once

namespace shelltest {

// The keyboard's person and a pad's reach a match from the lobby by keys,
// the pad plugged in before the menu: Return at the start screen and at
// "Local Match"; in the lobby "Add Player" seats the keyboard's person,
// four taps of Down reach "Add Pad Player", whose Return opens pad
// discovery, where the pad's start joins; back in the lobby (the focus kept
// on "Add Pad Player") two taps of Up reach the start button, and Return
// starts the match. The lines are of the front end's clock only.
inline constexpr const char* kPadTeamLobbyKeys =
    "ui 900      28 down\nui 910 28 up\n"
    "ui 2000     pad 0 attach\n"
    "ui 6000     28 down\nui 6010 28 up\n"
    "ui 6300     28 down\nui 6310 28 up\n"
    "ui 6400     208 down\nui 6403 208 up\nui 6500 208 down\nui 6503 208 up\n"
    "ui 6600     208 down\nui 6603 208 up\nui 6700 208 down\nui 6703 208 up\n"
    "ui 6800     28 down\nui 6810 28 up\n"
    "ui 7100     pad 0 button start down\nui 7110 pad 0 button start up\n"
    "ui 7600     200 down\nui 7603 200 up\nui 7700 200 down\nui 7703 200 up\n"
    "ui 7800     28 down\nui 7810 28 up\n";

}  // namespace shelltest
