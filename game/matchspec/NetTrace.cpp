/*
 * Formats a trace text and passes it as a single line to the engine's error callback, Info at
 * level 10 and Warning at level 30. Both forward their argument list to NetTraceForward; their
 * first parameter is not used.
 */
#include "game/matchspec/NetTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qeb/xbase/QebErrorCallback.h"

namespace {

// One line to the program's log: the trailing line break of the trace
// texts is dropped.
void NetTraceForward(int32_t iLevel, const char* pszFormat, va_list args) {
  if (pszFormat == nullptr || QebGetErrorCallback() == nullptr) return;
  char szLine[1024];
  const int iLength = std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
  if (iLength <= 0) return;
  // The length is measured again because vsnprintf returns that of the uncut text: 2000 characters
  // give 2000, but szLine holds 1023.
  size_t uEnd = std::strlen(szLine);
  while (uEnd > 0 && (szLine[uEnd - 1] == '\n' || szLine[uEnd - 1] == '\r')) szLine[--uEnd] = '\0';
  QebErrorCallback(iLevel, szLine);
}

}  // namespace

void NetTrace::Info(const void*, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  NetTraceForward(10, pszFormat, args);
  va_end(args);
}

void NetTrace::Warning(const void*, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  NetTraceForward(30, pszFormat, args);
  va_end(args);
}

void TraceMarker(const char*, int32_t, int32_t) {}
