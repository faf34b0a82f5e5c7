// Trace points of the network game, the platform session layer and the
// match flow. They take their arguments and return at once: no output,
// file, buffer or state is produced. They never fail, allocate or block,
// and may be called from any thread.
#pragma once

#include <cstdint>

class NetTrace {
 public:
  static void Info(const void* pTrace, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  static void Warning(const void* pTrace, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
};

// A marker at a game event ("StartStaticPlacement"); callers pass 0 and 0.
void TraceMarker(const char* pszEvent, int32_t nA, int32_t nB);
