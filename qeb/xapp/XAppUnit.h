// The engine library unit "XApp": tasks, services, messages and the task
// manager.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XAppUnit;
inline constexpr GUID UNITID_XApp = {0x3E1C7A52, 0x9B4D, 0x4F60, {0xA1, 0xD8, 0x5C, 0x2B, 0x7E, 0x90, 0xF4, 0x13}};

// Hands the unit's class records to the class manager, in the unit's order.
// The application calls it (with the other units' routines) before the
// engine starts.
void QebAppRegisterClasses();
