#include "qeb/xbase/QebAssert.h"

#include <atomic>

#include "qeb/xbase/XTempString.h"

namespace {

// The re-entry flag: set while a report is being formatted. One flag for the
// whole process; a check failing on a second thread meanwhile returns at once.
std::atomic<bool> g_bAssertReporting{false};
std::atomic<QebAssertHook> g_pfnAssertHook{nullptr};

}  // namespace

void QebAssertFailed(const char* pszFile, int32_t iLine, const char* pszExpression) {
  if (g_bAssertReporting.exchange(true, std::memory_order_acq_rel)) return;

  if (!pszFile) pszFile = "";
  if (!pszExpression) pszExpression = "";
  // A report longer than 511 characters is cut; the formatter's own check
  // stays quiet while the flag is set.
  XTempString<512> report("ASSERT(%s) : Line=%d, File=%s", pszExpression, static_cast<int>(iLine), pszFile);

  if (QebAssertHook pfnHook = g_pfnAssertHook.load(std::memory_order_acquire))
    pfnHook(report, pszFile, iLine, pszExpression);

  g_bAssertReporting.store(false, std::memory_order_release);
}

bool QebAssertIsReporting() { return g_bAssertReporting.load(std::memory_order_relaxed); }

QebAssertHook QebSetAssertHook(QebAssertHook pfnHook) {
  return g_pfnAssertHook.exchange(pfnHook, std::memory_order_acq_rel);
}
