// The engine library unit "QebHelp": application bases, the command line
// and the Rm shortcuts.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_QebHelpUnit;
inline constexpr GUID UNITID_QebHelp = {0xF0AB50A7, 0x9163, 0x4025, {0xB5, 0xB6, 0x84, 0xFF, 0x8B, 0x81, 0x5A, 0x89}};

// Hands the class records of QebTaskAppBase, QebAppBase and Qeb3dAppBase to
// the class manager; the game's module registration calls it.
void QebAppBaseRegisterClasses();
