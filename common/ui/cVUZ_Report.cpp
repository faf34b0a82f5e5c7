#include "common/ui/cVUZ_Report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<cVUZ_LogCallback> s_pfnLog{nullptr};
std::mutex s_StatusLock;
std::string s_strStatus;

void Report(const char* pszKind, const char* pszFormat, va_list args) {
  char szText[1024];
  std::vsnprintf(szText, sizeof(szText), pszFormat ? pszFormat : "", args);
  char szLine[1200];
  std::snprintf(szLine, sizeof(szLine), "[%s] [%s] --> ### %s ### --> [ %s ]", __DATE__, __TIME__, pszKind,
                szText);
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
