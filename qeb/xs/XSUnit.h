// The engine library unit "XS": scene graph, shaders and display.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XSUnit;
inline constexpr GUID UNITID_XS = {0x0B8D6E35, 0x61F2, 0x4C9A, {0xB4, 0x17, 0x2E, 0x93, 0xC0, 0x58, 0x7D, 0x6A}};

// Hands the unit's class records to the class manager.
void QebSceneRegisterClasses();
