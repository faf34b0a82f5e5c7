/*
 * Holds two function pointers, both null until set, and sends log records and "changed" marks
 * through them, with a fallback when one is null.
 */
#include "editor/WE_WorldToolsHost.h"

#include <QtGlobal>
#include <cstdarg>
#include <cstdio>

namespace WE_WorldToolsHost {

namespace {
LogSink g_pfnSink = nullptr;
WorldChangedMark g_pfnMark = nullptr;
}  // namespace

void SetLogSink(LogSink pfnSink) { g_pfnSink = pfnSink; }
void SetWorldChangedMark(WorldChangedMark pfnMark) { g_pfnMark = pfnMark; }

void Log(int iLevel, const char* pszSource, const char* pszFormat, ...) {
  char szMessage[1024] = {};
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
  va_end(args);
  const char* pszFrom = pszSource ? pszSource : "System";
  if (g_pfnSink) {
    // The sink gets a pointer into this call's stack buffer, so it must copy the text to keep it.
    g_pfnSink(iLevel, pszFrom, szMessage);
  } else if (iLevel >= 30) {
    qWarning("%s: %s", pszFrom, szMessage);
  } else {
    qInfo("%s: %s", pszFrom, szMessage);
  }
}

bool MarkWorldChanged() { return g_pfnMark ? g_pfnMark() : false; }

}  // namespace WE_WorldToolsHost
