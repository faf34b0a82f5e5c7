// The effects' log lines (start-up notes, files that could not be read).
// They go to the sink the program installs (its own log), or to the
// engine's message log while there is none. Any thread.
#pragma once

namespace EffectsLog {

using Sink = void (*)(const char* pszLine);

void Line(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// Returns the previous sink.
Sink SetSink(Sink pfnSink);

}  // namespace EffectsLog
