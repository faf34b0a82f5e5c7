/*
 * Formats reports, progress lines and debug lines into local buffers and passes the finished text
 * to a hook. Errors, warnings and plain prints go through Deliver to the output hook, while debug
 * lines have a separate one. Both hooks are atomic pointers that can be exchanged while other
 * threads report. The status text is kept apart from this: it is stored under a mutex until
 * someone asks for it and reaches no hook.
 */
#include "common/ui/cVUZ_Report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/StandardWrappers.h"

namespace cVUZ_ReportDetail {

std::atomic<VUZ_OutputHook> g_pfnOutputHook{nullptr};
std::atomic<VUZ_OutputHook> g_pfnDebugHook{nullptr};
std::mutex g_StatusLock;
std::string g_strStatus;

constexpr int kReportBufferSize = 4096;
constexpr int kPrintBufferSize = 8096;

void Deliver(const char* pszText) {
  // A single load serves both the test and the call, so a hook being removed at the same time
  // cannot turn into a call through null. Without a hook the text is dropped.
  if (VUZ_OutputHook pfn = g_pfnOutputHook.load()) pfn(pszText);
}

// Works on the caller's argument list; VUZ_Error and VUZ_Warning start it and end it around this
// call. With a null format the zeroed buffer gives an empty message, and the line is still
// delivered.
void Report(const char* pszKind, const char* pszFormat, va_list args) {
  char szMessage[kReportBufferSize] = {};
  if (pszFormat) QebVsnprintf(szMessage, kReportBufferSize, pszFormat, args);
  char szDate[16];
  char szTime[16];
  VUZ_GetStamp(szDate, szTime);
  cVUZ_String strLine;
  strLine.Format("[%s] [%s] --> ### %s ### --> [ %s ]", szDate, szTime, pszKind, szMessage);
  Deliver(strLine.c_str());
}

}  // namespace cVUZ_ReportDetail

using namespace cVUZ_ReportDetail;

VUZ_OutputHook VUZ_SetOutputHook(VUZ_OutputHook pfnHook) { return g_pfnOutputHook.exchange(pfnHook); }

// The parameters are references to arrays so that sizeof gives 16 and callers cannot pass a
// shorter buffer. "Aug 19 2016" needs 12 bytes with its terminator, "18:05:17" needs 9.
void VUZ_GetStamp(char (&szDate)[16], char (&szTime)[16]) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int64_t iNow = static_cast<int64_t>(std::time(nullptr));
  const struct tm* pTime = QebLocaltime(&iNow);
  // The placeholders have the same widths as a real stamp, so report lines keep their layout when
  // the time cannot be converted.
  if (!pTime) {
    std::snprintf(szDate, sizeof(szDate), "??? ?? ????");
    std::snprintf(szTime, sizeof(szTime), "??:??:??");
    return;
  }
  // tm_mon counts from 0 and tm_year from 1900: 7 and 116 give "Aug" and 2016.
  std::snprintf(szDate, sizeof(szDate), "%s %2d %04d", kMonths[pTime->tm_mon % 12], pTime->tm_mday,
                pTime->tm_year + 1900);
  std::snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", pTime->tm_hour, pTime->tm_min, pTime->tm_sec);
}

void VUZ_Error(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  Report("ERROR", pszFormat, args);
  va_end(args);
}

void VUZ_Warning(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  Report("WARNING", pszFormat, args);
  va_end(args);
}

void VUZ_ErrorAt(const char* pszFile, int iLine, const char* pszComment) {
  char szDate[16];
  char szTime[16];
  VUZ_GetStamp(szDate, szTime);
  char szLine[kReportBufferSize] = {};
  // Null names and comments are replaced by empty text, because a null argument for %s is
  // undefined.
  QebSnprintf(szLine, kReportBufferSize, "[%s] [%s] --> ### ERROR ### File: %s Line: %d\nComment: %s", szDate,
              szTime, pszFile ? pszFile : "", iLine, pszComment ? pszComment : "");
  Deliver(szLine);
}

void VUZ_Print(const char* pszFormat, ...) {
  char szLine[kPrintBufferSize] = {};
  // A null format still delivers a line, an empty one; VUZ_Debug delivers nothing in that case.
  if (pszFormat) {
    va_list args;
    va_start(args, pszFormat);
    QebVsnprintf(szLine, kPrintBufferSize, pszFormat, args);
    va_end(args);
  }
  Deliver(szLine);
}

void VUZ_PrintString(const cVUZ_String& str) { Deliver(str.c_str()); }

VUZ_OutputHook VUZ_SetDebugHook(VUZ_OutputHook pfnHook) { return g_pfnDebugHook.exchange(pfnHook); }

bool VUZ_IsDebugOn() { return g_pfnDebugHook.load() != nullptr; }

void VUZ_Debug(const char* pszFormat, ...) {
  // The hook is read once and kept, so this line goes to the hook that was installed when the call
  // began.
  const VUZ_OutputHook pfnHook = g_pfnDebugHook.load();
  if (!pfnHook || !pszFormat) return;
  char szLine[kPrintBufferSize] = {};
  va_list args;
  va_start(args, pszFormat);
  QebVsnprintf(szLine, kPrintBufferSize, pszFormat, args);
  va_end(args);
  pfnHook(szLine);
}

void cVUZ_ShowStatus(const char* pszText) {
  std::lock_guard<std::mutex> lock(g_StatusLock);
  // Null clears the status; assigning a null pointer to a std::string would be undefined.
  g_strStatus = pszText ? pszText : "";
}

// Returns a copy made under the lock, so the caller's text stays the same when another thread
// shows a new status.
std::string cVUZ_GetStatus() {
  std::lock_guard<std::mutex> lock(g_StatusLock);
  return g_strStatus;
}
