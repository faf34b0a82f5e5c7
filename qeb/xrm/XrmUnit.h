// The engine library units "Xrm" (resources) and "XZip" (zip archives).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XrmUnit;
extern XAutoInitUnit g_XZipUnit;
inline constexpr GUID UNITID_Xrm = {0xD0521620, 0x6563, 0x4ADE, {0xA9, 0xE3, 0x24, 0xB7, 0xE2, 0x49, 0x51, 0x84}};
inline constexpr GUID UNITID_XZip = {0x1FB19B7C, 0xD8A8, 0x4CE2, {0xAD, 0x06, 0x59, 0x36, 0x56, 0xBB, 0x19, 0x61}};

// Hand the units' class records to the class manager. Resource instances
// are not typed objects of the registry and are not registered.
void QebResourceRegisterClasses();
void QebZipRegisterClasses();
