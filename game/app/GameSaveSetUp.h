// The boot's save-data step: the save document at its version, the save
// manager's links into the running game (sound levels, user schemes,
// rewards, mouse), and, until a sign-in screen does it, the signed-in
// gamer's set-up and load (its save, or the template written as its first
// save).
#pragma once

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebDefs.h"

namespace GameSaveSetUp {

HRESULT Run();
// The gamer the platform signed in, else the primary user's (invalid when
// there is none).
QebPlatform::Gamer SignedInGamer();
// The hooks alone (tests of the save manager in a running game use them).
void InstallHooks();

}  // namespace GameSaveSetUp
