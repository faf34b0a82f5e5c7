// The library unit "XMath" and the log streams of its context.
#pragma once

#include "qeb/xbase/XAutoInit.h"

class XEventLogStream;

inline constexpr GUID UNITID_XMath = {0x30EFC2E6, 0x7073, 0x4983, {0xB4, 0x95, 0xA6, 0x0B, 0x65, 0xEE, 0x48, 0x24}};

extern XAutoInitUnit g_XMathUnit;

// The unit's class-registration routine. The unit has no class records, so
// it registers nothing; it keeps the unit's place in the program's order.
void QebMathRegisterClasses();

// The unit's own log streams while it is initialised, else the engine's.
XEventLogStream* XMathLogMessage();
XEventLogStream* XMathLogConsole();
XEventLogStream* XMathLogWarning();
XEventLogStream* XMathLogError();
