// The world system's report line: warnings and notes of the world system
// and its resource manager go through one callback that the host installs
// (the shell sends them to the program's log). Without a callback nothing
// is reported. Any thread may report; the host's callback must be
// thread-safe when it is installed.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

// Level 1 is the world system's "cannot run this step" report; higher
// levels follow the program log's levels (20 note, 30 warning, 50 error).
using WS_ReportCallback = void (*)(int32_t iLevel, const char* pszText);

void WS_SetReportCallback(WS_ReportCallback pfnCallback);
WS_ReportCallback WS_GetReportCallback();
// Formats into 1,024 bytes (longer text is cut) and hands it to the callback.
void WS_Report(int32_t iLevel, const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
