// The engine library unit "XSAnim": animation data, scheduling and paper
// animation.
#pragma once

#include <cstdint>

#include "qeb/xbase/XAutoInit.h"

class QebClass;

extern XAutoInitUnit g_XSAnimUnit;
inline constexpr GUID UNITID_XSAnim = {
    0x5D926D9D, 0xFE12, 0x4F9C, {0x8E, 0xCE, 0xEF, 0xC3, 0x1B, 0xF4, 0xAC, 0xAC}};

// Hands the unit's class records to the class manager, in the library's
// registration order (the eleventh list of the program).
void XSAnim_RegisterClasses();
// The records that XSAnim_RegisterClasses hands over, in that order.
uint32_t XSAnim_GetClassList(QebClass* const** pppClasses);
