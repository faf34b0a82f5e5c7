#include "common/ui/cVUZ_Report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::atomic<cVUZ_LogCallback> s_pfnLog{nullptr};
std::mutex s_StatusLock;
std::string s_strStatus;

// The moment of the report in the compiler's __DATE__ and __TIME__ forms
// ("Dec  4 2026", "17:05:09"), with English month names whatever the locale.
void FormatReportTime(char (&szDate)[16], char (&szTime)[16]) {
  static const char* const c_apszMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(szDate, sizeof(szDate), "%s %2d %d", c_apszMonths[local.tm_mon % 12], local.tm_mday,
                local.tm_year + 1900);
  std::snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void Report(const char* pszKind, const char* pszFormat, va_list args) {
  char szText[1024];
  std::vsnprintf(szText, sizeof(szText), pszFormat ? pszFormat : "", args);
  char szDate[16];
  char szTime[16];
  FormatReportTime(szDate, szTime);
  char szLine[1200];
  std::snprintf(szLine, sizeof(szLine), "[%s] [%s] --> ### %s ### --> [ %s ]", szDate, szTime, pszKind, szText);
  if (cVUZ_LogCallback pfn = s_pfnLog.load()) pfn(szLine);
}

}  // namespace

cVUZ_LogCallback cVUZ_SetLogCallback(cVUZ_LogCallback pfnCallback) { return s_pfnLog.exchange(pfnCallback); }

void cVUZ_ReportWarning(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  Report("WARNING", pszFormat, args);
  va_end(args);
}

void cVUZ_ReportError(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  Report("ERROR", pszFormat, args);
  va_end(args);
}

void cVUZ_ShowStatus(const char* pszText) {
  std::lock_guard<std::mutex> lock(s_StatusLock);
  s_strStatus = pszText ? pszText : "";
}

std::string cVUZ_GetStatus() {
  std::lock_guard<std::mutex> lock(s_StatusLock);
  return s_strStatus;
}
