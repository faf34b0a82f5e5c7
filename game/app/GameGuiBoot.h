// The GUI boot step: starts the in-game GUI core with the game's channels
// and options and arranges its shutdown with the game's GUI resources.
//
// Main thread only.
#pragma once

#include "qeb/xbase/QebDefs.h"

namespace Gui {
struct InitParams;
}

// The core's start-up parameters as the game gives them at boot.
void GameGuiBuildParams(Gui::InitParams& params);
// Starts the core once (later calls do nothing); S_OK.
HRESULT GameGuiBoot();
