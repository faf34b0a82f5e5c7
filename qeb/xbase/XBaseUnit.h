// The library unit "XBase": the core runtime's start-up modules and its
// class-registration routine.
#pragma once

#include "qeb/xbase/XAutoInit.h"

// Hands the unit's class records to the class manager, in the unit's order.
// The application calls it (with the other units' routines) before
// QebInitialise. The records of the publishers and the browse manager belong
// to this unit but live in the container library, whose routine hands them
// over.
void QebCoreRegisterClasses();
// The former name of QebCoreRegisterClasses.
inline void QebBaseRegisterClasses() { QebCoreRegisterClasses(); }
