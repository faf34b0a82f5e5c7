// The engine library units "Xrm" (resources) and "XZip" (zip archives).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XrmUnit;
extern XAutoInitUnit g_XZipUnit;
inline constexpr GUID UNITID_Xrm = {0x8E3A5F10, 0xC7D2, 0x4B86, {0x95, 0x0B, 0x71, 0xEC, 0x3D, 0x2A, 0x68, 0x04}};
inline constexpr GUID UNITID_XZip = {0x2D9C41B7, 0x5E08, 0x4A7F, {0xB3, 0x6C, 0x0F, 0x85, 0xD4, 0x19, 0xE2, 0x5B}};

// Hand the units' class records to the class manager.
void QebResourceRegisterClasses();
void QebZipRegisterClasses();
