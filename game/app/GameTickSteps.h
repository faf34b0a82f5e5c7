// The steps that other subsystems run inside the game task manager's logic
// tick and graphical pass (TaskMan::TickStep), installed together by the
// program at start-up so that no step is left empty.
//
// A step whose subsystem is still a least form runs that least form, and
// Install names it once in the start-up log ("<name>: least form, <what it
// cannot do>"); nothing is logged per tick.
#pragma once

#include <cstdint>

namespace GameTickSteps {

using LogLine = void (*)(const char* pszLine);

// Installs every step that has no entry yet, the task manager's
// network-game query (the MatchSpec's network flag while a match is set up)
// and the state sources of the snapshot work at the end of the tick (the
// world system's state, the logical input's description). Each least form
// is named once through pfnLog (may be null).
void Install(LogLine pfnLog);
// Empties the steps that Install filled (at shutdown); the entries that
// their subsystems installed themselves stay theirs.
void Uninstall();
// The number of steps without an entry.
uint32_t CountEmptySteps();

}  // namespace GameTickSteps
