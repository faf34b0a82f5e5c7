// Installs the game's level-script functions in the event system's function
// registry: the spawners ahead of the control flow, then the actors and the
// querists, the order the world editor's menus list them in. Called once at
// start-up, before the event system is initialised.
#pragma once

namespace ES_LevelScriptFunctions {
void Install();
}  // namespace ES_LevelScriptFunctions
