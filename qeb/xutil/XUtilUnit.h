// The engine library unit "XUtil": the developer services (HTTP server,
// telnet consoles, directory-change watcher, event-log pipe).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XUtilUnit;

inline constexpr GUID UNITID_XUtil = {
    0x5FB64FA7, 0x3C1C, 0x4240, {0x93, 0x99, 0x13, 0x83, 0xBD, 0x88, 0x31, 0xB6}};

// Hands the library's class records to the class manager, in the unit's
// order (XEventLogPipeConnection, XHttpServer, XTelnetConsole); the
// application calls it with the other units' registration routines before
// the engine starts. TelnetService's record belongs to the XApp unit but
// lives in this library, so it is registered here, after the unit's own.
void QebDevServerRegisterClasses();
// The former name of QebDevServerRegisterClasses, kept for its callers.
inline void QebUtilRegisterClasses() { QebDevServerRegisterClasses(); }
