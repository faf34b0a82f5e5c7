// The UI framework's reports: warnings and errors formatted as
// "[date] [time] --> ### WARNING ### --> [ text ]" (and "### ERROR ###")
// with the build date and time and handed to the UI log callback, and the
// loading text of the UI status line.
#pragma once

#include <string>

#include "qeb/xbase/QebDefs.h"

using cVUZ_LogCallback = void (*)(const char* pszLine);
// Returns the previous callback.
cVUZ_LogCallback cVUZ_SetLogCallback(cVUZ_LogCallback pfnCallback);

void cVUZ_ReportWarning(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void cVUZ_ReportError(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void cVUZ_ShowStatus(const char* pszText);
// The text shown last on the status line.
std::string cVUZ_GetStatus();
