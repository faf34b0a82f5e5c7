// Trace points of the network game, the platform session layer and the
// match flow. Info and Warning write one line to the program's log through
// the engine's error callback (nothing when none is installed); markers
// produce nothing. They never fail or block, and may be called from any
// thread.
#pragma once

#include <cstdint>

class NetTrace {
 public:
  static void Info(const void* pTrace, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  static void Warning(const void* pTrace, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
};

// A marker at a game event ("StartStaticPlacement"); callers pass 0 and 0.
void TraceMarker(const char* pszEvent, int32_t nA, int32_t nB);
