// Time texts for the front end: a time in milliseconds or seconds shown in
// one of nine styles (0-8). Unknown styles write nothing.
//
//   0 "dd:hh:mm:ss.cc"  1 "hh:mm:ss.cc"  2 "mm:ss.cc"  3 "ss.cc"  4 "c"
//   5 "dd:hh:mm:ss"     6 "hh:mm:ss" (hours include days)  7 "mm:ss"  8 "s"
//
// Styles that drop a larger unit show exactly one of it as 24 hours, 60
// minutes or 60 seconds, and report any other non-zero dropped unit.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class StringFormatHelper {
 public:
  static void FormatTime(uint32_t uMilliseconds, XString& strOut, int32_t iStyle);
  // Truncated; negative, not-a-number and too large values give 0.
  static void FormatTime(float fMilliseconds, XString& strOut, int32_t iStyle);
  static void FormatTimeSeconds(uint32_t uSeconds, XString& strOut, int32_t iStyle);
  static void FormatTimeSeconds(float fSeconds, XString& strOut, int32_t iStyle);
};
