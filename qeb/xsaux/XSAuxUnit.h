// The engine library unit "XSAux": the scene library's content tools.
#pragma once

#include <cstdint>

#include "qeb/xbase/XAutoInit.h"

class QebClass;

extern XAutoInitUnit g_XSAuxUnit;
inline constexpr GUID UNITID_XSAux = {
    0x4309A7F9, 0xB72C, 0x4BD1, {0xA5, 0x01, 0x00, 0xA6, 0xA9, 0xE2, 0x5C, 0xA1}};

// Hands the unit's class records to the class manager in the library's
// registration order (the twelfth list of the program), then places the
// tool actions' binding lists.
void XSAux_RegisterClasses();
// The records that XSAux_RegisterClasses hands over, in that order.
uint32_t XSAux_GetClassList(QebClass* const** pppClasses);
