// The engine library unit "XCtr": containers, field descriptors, shared
// multi-field arrays and actions.
//
// Modules, in start order:
//   "MFImpl"     (90): makes the shared empty arrays that every multi-field
//                      member starts at / frees them.
//   "XAction"    (10): nothing at start / frees the table of action classes
//                      and lets go of the container classes' events.
//   "XContainer"  (0): nothing at start / deletes the field descriptors of
//                      every container class, empties the class tables and
//                      cuts the class events.
//
// The unit record and its modules live in the same object file as the
// class-registration routine, so a program that registers the unit's classes
// always links them.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XCtrUnit;
inline constexpr GUID UNITID_XCtr = {
    0x11AE4876, 0x1A6F, 0x435F, {0x8F, 0x5C, 0xD2, 0x85, 0x23, 0x42, 0xB4, 0x55}};

// Hands the unit's class records to the class manager, in the unit's order.
// The application calls it (with the other units' routines) before the
// engine starts.
void QebContainerRegisterClasses();
