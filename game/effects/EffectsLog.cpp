/*
 * Formats one log line and gives it either to an installed sink or, when there is none, to the
 * engine's log stream. The sink takes the line's place in the log rather than adding to it, and
 * receives the text without a newline.
 */
#include "game/effects/EffectsLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XLog.h"

namespace EffectsLog {

namespace {
std::atomic<Sink> g_EffectsLogSink{nullptr};
}

void Line(const char* pszFormat, ...) {
  char szLine[600];
  va_list args;
  va_start(args, pszFormat);
  // One byte less than the buffer is offered, so a long line is cut at 598 characters and there is
  // still room for the newline added below.
  std::vsnprintf(szLine, sizeof(szLine) - 1, pszFormat, args);
  va_end(args);
  // The sink is loaded once into a local, so a swap on another thread cannot change it between the
  // test and the call.
  if (const Sink pfnSink = g_EffectsLogSink.load()) {
    pfnSink(szLine);
    return;
  }
  std::strncat(szLine, "\n", sizeof(szLine) - std::strlen(szLine) - 1);
  // With no sink and the log not started, the line is dropped.
  if (XEventLogStream* pStream = QebIsLogStarted() ? QebLogMessageA() : nullptr)
    pStream->Write(szLine, static_cast<uint32_t>(std::strlen(szLine)), nullptr);
}

// Returns the sink that was installed before, so a caller can put it back; null brings back the
// engine's log.
Sink SetSink(Sink pfnSink) { return g_EffectsLogSink.exchange(pfnSink); }

}  // namespace EffectsLog
