/*
 * Formats each report on the caller's stack and passes it to the callback held in one atomic
 * pointer, so installing and reporting need no lock.
 */
#include "common/worldsystem/WS_Report.h"

#include <atomic>
#include <cstdarg>

#include "qeb/xbase/StandardWrappers.h"

namespace WS_ReportImpl {
std::atomic<WS_ReportCallback> s_pfnCallback{nullptr};
}  // namespace WS_ReportImpl

void WS_SetReportCallback(WS_ReportCallback pfnCallback) { WS_ReportImpl::s_pfnCallback.store(pfnCallback); }

WS_ReportCallback WS_GetReportCallback() { return WS_ReportImpl::s_pfnCallback.load(); }

void WS_Report(int32_t iLevel, const char* pszFormat, ...) {
  // Loaded once: the null test and the call below use the same pointer even if another thread
  // replaces it meanwhile.
  const WS_ReportCallback pfnCallback = WS_ReportImpl::s_pfnCallback.load();
  if (!pfnCallback || !pszFormat) return;
  char szText[1024];
  va_list args;
  va_start(args, pszFormat);
  // A cut text is still reported: the first 1,023 characters say enough.
  (void)QebVsnprintf(szText, static_cast<int>(sizeof(szText)), pszFormat, args);
  va_end(args);
  pfnCallback(iLevel, szText);
}
