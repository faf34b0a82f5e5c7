// The front end's error and warning reports. Each formats a stamped line,
// "[date] [time] --> ### ERROR ### --> [ text ]", and hands it to the one
// process-wide output hook; the hook discards text until the program
// installs one (the shell sends it to its log). The stamp is the date and
// time of the report in the forms "Aug 19 2016" and "18:05:17".
//
// Beside the reports: the text of the UI's loading status line.
//
// Thread safety: the reports may run on any thread (formatting is per
// thread); the hook must accept lines from any thread.
#pragma once

#include <string>

#include "qeb/xbase/QebDefs.h"

class cVUZ_String;

using VUZ_OutputHook = void (*)(const char* pszText);
// Installs the output hook (null: discard); returns the previous one.
VUZ_OutputHook VUZ_SetOutputHook(VUZ_OutputHook pfnHook);

void VUZ_Error(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void VUZ_Warning(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// "[date] [time] --> ### ERROR ### File: <file> Line: <line>\nComment: <comment>",
// cut to 4095 bytes.
void VUZ_ErrorAt(const char* pszFile, int iLine, const char* pszComment);
// A plain progress line (at most 8095 bytes).
void VUZ_Print(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void VUZ_PrintString(const cVUZ_String& str);
// Debug lines (what a menu's activator or an item's monitor did) go to a
// hook of their own, unstamped; without one they are not even formatted.
VUZ_OutputHook VUZ_SetDebugHook(VUZ_OutputHook pfnHook);
bool VUZ_IsDebugOn();
void VUZ_Debug(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);

// The stamp of reports and info lines: the current local date ("Mmm dd
// yyyy", day padded with a space) and time ("hh:mm:ss"), English month names
// whatever the locale.
void VUZ_GetStamp(char (&szDate)[16], char (&szTime)[16]);

// The UI's loading status line (not part of the reports; the start-up shows
// what it is loading).
void cVUZ_ShowStatus(const char* pszText);
// The text shown last on the status line.
std::string cVUZ_GetStatus();
