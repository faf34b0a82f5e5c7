// The game's connection to the online platform: its global portal.
#pragma once

#include "qeb/qebplatform/QebPlatformGamer.h"

namespace Platform {
// A copy of the game's global portal handle (copies share the portal).
QebPlatform::Portal GetPortal();
}  // namespace Platform
