/*
 * Keeps one error callback for all threads in an atomic, so it can be swapped while others report.
 */
#include "qeb/xbase/QebErrorCallback.h"

#include <atomic>

namespace {
std::atomic<QebErrorCallbackFunc> s_pfnErrorCallback{nullptr};
}  // namespace

QebErrorCallbackFunc QebSetErrorCallback(QebErrorCallbackFunc pfnCallback) {
  return s_pfnErrorCallback.exchange(pfnCallback);
}

QebErrorCallbackFunc QebGetErrorCallback() { return s_pfnErrorCallback.load(); }

bool QebErrorCallback(int32_t iLevel, const char* pszText) {
  // A single load serves test and call, so a concurrent reset to null cannot come between them.
  const QebErrorCallbackFunc pfnCallback = s_pfnErrorCallback.load();
  if (!pfnCallback) return false;
  pfnCallback(iLevel, pszText ? pszText : "");
  return true;
}
