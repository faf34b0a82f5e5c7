// The game's library unit ("Game", the first unit to start). Every game
// library's class records name it as their unit, so it sits at the bottom of
// the game's libraries, below the task tree; the registration of the game's
// classes (game/app/GameClassRegistry) builds on it.
#pragma once

#include "qeb/xbase/XAutoInit.h"

// The game's library unit (no modules; logs to channel set A). It is linked
// into every program that calls GameRegisterClasses.
extern XAutoInitUnit g_GameUnit;
inline constexpr GUID UNITID_Game = {
    0xA6D5FA1B, 0xAE15, 0x445D, {0xB2, 0x14, 0x7D, 0xDE, 0x2A, 0x31, 0x22, 0xFC}};
