// What the shell lends the editor's world tools (the match-spec level data
// and metadata), which sit below it and so cannot call it: a log sink for
// records with a level and a source name, and the "world changed" mark of
// its editor window. The shell installs both when its editor part starts;
// without them records go to Qt's message output and there is no window to
// mark. GUI thread only.
#pragma once

namespace WE_WorldToolsHost {

// Levels as the shell's log: 10 debug, 20 information, 30 warning, 40 error.
using LogSink = void (*)(int iLevel, const char* pszSource, const char* pszMessage);
// Marks the edited world as changed; false when there is no window to mark.
using WorldChangedMark = bool (*)();

void SetLogSink(LogSink pfnSink);
void SetWorldChangedMark(WorldChangedMark pfnMark);

// One record; the message is formatted into at most 1,023 characters.
void Log(int iLevel, const char* pszSource, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
// True when a window was marked.
bool MarkWorldChanged();

}  // namespace WE_WorldToolsHost
