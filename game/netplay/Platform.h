// The game's connection to the online platform: its global portal, the
// peer-to-peer match object of a network match, and the count of matches
// opened while an invitation may arrive.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformGamer.h"

// Matches opened and not yet ended. The game flow adds one when a match
// opens and takes one away when the match is over.
extern int32_t g_InviteCodaCount;

namespace Platform {
// A copy of the game's global portal handle (copies share the portal).
QebPlatform::Portal GetPortal();

// A copy of the handle of the current network match's peer-to-peer match
// object; empty when no network match is open.
QebPlatform::Confab GetConfab();
// The network layer installs (or, with an empty handle, drops) the match object.
void SetConfab(const QebPlatform::Confab& confab);

// One more open match.
void AddInviteCoda();
// One match fewer. Taking one away at 0 is reported and keeps the count at 0.
void RemoveInviteCoda();
}  // namespace Platform
