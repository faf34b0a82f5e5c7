// The engine library units "XSOgl" (OpenGL objects) and "XRender" (the
// render manager).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XSOglUnit;
extern XAutoInitUnit g_XRenderUnit;
inline constexpr GUID UNITID_XSOgl = {0x4F61B2D8, 0x97A3, 0x4C05, {0xA8, 0x1E, 0x6D, 0x30, 0xF5, 0xC2, 0x49, 0x87}};
inline constexpr GUID UNITID_XRender = {0xA9C0E437, 0x1B6F, 0x4D28, {0x93, 0x5A, 0x2E, 0x87, 0x0D, 0xB4, 0x61, 0xF3}};

void QebOglRegisterClasses();
void QebOglRenderManagerRegisterClasses();
// The former name of QebOglRenderManagerRegisterClasses, kept for its callers.
inline void QebRenderRegisterClasses() { QebOglRenderManagerRegisterClasses(); }
