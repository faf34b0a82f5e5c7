// The engine library unit "XS": scene graph, shaders and display.
#pragma once

#include <cstdint>

#include "qeb/xbase/XAutoInit.h"

class QebClass;

extern XAutoInitUnit g_XSUnit;
inline constexpr GUID UNITID_XS = {0xEDE0E1A0, 0xBA5A, 0x4DE2, {0xAC, 0x80, 0x0A, 0x2D, 0x64, 0x1F, 0x7E, 0xBA}};

// Hands the unit's class records to the class manager, in the library's
// registration order.
void XS_RegisterClasses();
// The records that XS_RegisterClasses hands over, in that order.
uint32_t XS_GetClassList(QebClass* const** pppClasses);

// Called by scene and resource code with its source file and line before it
// changes shared objects: a hook for tracing tools that does nothing here.
void QebTraceSourceLocation(const char* pszFile, int32_t iLine);
