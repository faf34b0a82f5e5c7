// The engine library unit "XWad" (WAD archives).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XWadUnit;
inline constexpr GUID UNITID_XWad = {
    0x9478E02E, 0x4752, 0x47A1, {0xBC, 0x85, 0xF7, 0xEE, 0x7E, 0x15, 0xA1, 0x6D}};

// Hands the unit's class record (the WAD system) to the class manager.
void QebWadRegisterClasses();
