// The program's start and stop, as far as the landed subsystems go.
#pragma once

#include <iosfwd>

namespace shell {

// Chooses Qt's platform: the one the environment names, otherwise the
// offscreen platform when there is no display.
const char* ChooseQtPlatform();

// Starts the Qt application, brings up what has landed, runs the event loop
// until it has nothing left to do and shuts down. Writes what it did to log.
int RunProgram(int argc, char** argv, std::ostream& log);

}  // namespace shell
