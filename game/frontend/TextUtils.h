// Small helpers for the front end's text fields and for start-up: where a
// substring stands in a laid-out text, a race time formatter and the
// program's build information.
#pragma once

#include <cstdint>

class XTextInstance;

// The horizontal offset, in GUI units, of the first occurrence of the
// substring in the text that the instance shows: from the text's centre to
// the substring's centre for centred text, from the text's start to the
// substring's start for left-aligned text (other alignments are reported
// and give 0). 0 when the substring does not occur; null texts are
// reported and give 0.
float GetSubstringOffset(const char* pszText, const char* pszSubstring, const XTextInstance* pTextInstance);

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
