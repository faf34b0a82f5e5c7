// The engine library unit "XSPx": the particle library.
#pragma once

#include <cstdint>

#include "qeb/xbase/XAutoInit.h"

class QebClass;

extern XAutoInitUnit g_XSPxUnit;
inline constexpr GUID UNITID_XSPx = {0x9B360077, 0x0A6D, 0x41ED, {0xAB, 0xED, 0xDD, 0x49, 0x9C, 0xDF, 0xAD, 0xA3}};

// Hands the library's classes to the class manager: the seven emitter
// definition classes, the emitter light data and the particle service.
void XSPx_RegisterClasses();
uint32_t XSPx_GetClassList(QebClass* const** pppClasses);
