// The engine library unit "XXml": the XML object archive (the XML object
// writer and reader). Its code lives in the stream library; the unit has a
// record of its own so that its classes name it and its module starts with
// the others.
//
// Modules, in start order:
//   "XXml_tagging" (0): reads the integer setting "XXml.TaggingEnabled"
//                       (0 when the table has none) into the XML writer's
//                       tagging switch / nothing at shut-down.
//
// The unit record and its module live in the same object file as the
// class-registration routine, so a program that registers the unit's classes
// always links them.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XXmlUnit;
// This id was made for this unit (no other id is known for it).
inline constexpr GUID UNITID_XXml = {
    0xBE031D1A, 0x81D5, 0x48BB, {0x89, 0xB6, 0xFF, 0x29, 0x47, 0xD1, 0xC1, 0x1B}};

// The XML writer's tagging switch: true once the unit has started with a
// non-zero "XXml.TaggingEnabled". Nothing attaches instance tags to objects
// yet, so the writer's ids do not depend on it.
bool XXmlIsTaggingEnabled();

// Hands the unit's class records (XXmlObjectOut, XXmlObjectIn) to the class
// manager, in the unit's order. The application calls it with the other
// units' routines before the engine starts.
void QebXmlRegisterClasses();
