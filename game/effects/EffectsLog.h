// The effects' log lines (start-up notes, files that could not be read).
// They go to the engine's message log; a test may add a sink that sees
// every line. Any thread.
#pragma once

namespace EffectsLog {

using Sink = void (*)(const char* pszLine);

void Line(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// Returns the previous sink.
Sink SetSink(Sink pfnSink);

}  // namespace EffectsLog
