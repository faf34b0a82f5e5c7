// The engine library units "XSOgl" (OpenGL objects) and "XRender" (the
// render manager).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XSOglUnit;
extern XAutoInitUnit g_XRenderUnit;
inline constexpr GUID UNITID_XSOgl = {0x7FFF8BE9, 0xE272, 0x444E, {0xB1, 0xD6, 0x37, 0xC0, 0x27, 0x13, 0xDA, 0x38}};
inline constexpr GUID UNITID_XRender = {0x1A07829F, 0x9D56, 0x4D51, {0x85, 0xB3, 0xFB, 0x43, 0x9D, 0x69, 0xF9, 0x09}};

void QebOglRegisterClasses();
void QebOglRenderManagerRegisterClasses();
// The former name of QebOglRenderManagerRegisterClasses, kept for its callers.
inline void QebRenderRegisterClasses() { QebOglRenderManagerRegisterClasses(); }
