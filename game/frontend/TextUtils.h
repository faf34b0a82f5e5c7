// Small helpers for the front end's text fields and for start-up: a race
// time formatter and the program's build information.
#pragma once

#include <cstdint>

// Writes a time of ms milliseconds as "m:ss.hh" (minutes, seconds,
// hundredths, each truncated) into a 12-character buffer and returns it.
// A text that does not fit is reported ("n != -1") and cut.
inline constexpr uint32_t kRaceTimeBufferSize = 12;
char* FormatRaceTime(float fMilliseconds, char* pszBuffer);

// The build label ("MS#1"), the build number (1058), the build id handed to
// the crash log, and a spare value (0).
const char* GetBuildLabel();
uint32_t GetBuildNumber();
int32_t GetCrashReportBuildId();
uint32_t GetSpareBuildValue();
// Nothing to set up: the values are fixed in the program.
void InitBuildInformation();
