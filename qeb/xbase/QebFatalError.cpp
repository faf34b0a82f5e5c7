/*
 * Reports fatal errors and counts callers in and out of a gate that closes once. QebFatalError
 * packs its arguments and passes them to QebRaiseFatalError, which logs before it picks the
 * handler or process exit. The handler, the gate flag and the count are file-level atomics.
 */
#include "qeb/xbase/QebFatalError.h"

#include <atomic>

#include "qeb/xbase/XLog.h"
#include "sys/base/SysProcess.h"

namespace {

std::atomic<QebFatalErrorHandler> s_pfnFatalErrorHandler{nullptr};
std::atomic<bool> s_bGateClosed{false};
std::atomic<int32_t> s_nGateCount{0};

}  // namespace

void QebRaiseFatalError(const QebFatalErrorInfo* pInfo) {
  const char* pszMessage = (pInfo != nullptr && pInfo->pszMessage != nullptr) ? pInfo->pszMessage : "";
  const uint32_t uCode = pInfo != nullptr ? pInfo->uCode : 0;
  QebDebugPrintf(0, "FATAL ERROR: %s (%08x)\n", pszMessage, uCode);
  // Loaded once into a local, so a handler swapped out meanwhile cannot turn null between test and
  // call.
  if (QebFatalErrorHandler pfnHandler = s_pfnFatalErrorHandler.load()) {
    pfnHandler(pInfo);
    return;
  }
  sys::ExitProcessNow(kQebFatalErrorExitCode);
}

void QebFatalError(const char* pszMessage, uint32_t uCode) {
  // Lives on this stack frame: a handler must not keep the pointer.
  const QebFatalErrorInfo info = {pszMessage, uCode};
  QebRaiseFatalError(&info);
}

QebFatalErrorHandler QebSetFatalErrorHandler(QebFatalErrorHandler pfnHandler) {
  return s_pfnFatalErrorHandler.exchange(pfnHandler);
}

HRESULT QebUpdateGateEnter(void** ppToken) {
  if (s_bGateClosed.load()) return E_FAIL;
  if (ppToken != nullptr) *ppToken = nullptr;
  s_nGateCount.fetch_add(1);
  return S_OK;
}

void QebUpdateGateLeave(void*) { s_nGateCount.fetch_sub(1); }

void QebUpdateGateClose() { s_bGateClosed.store(true); }

bool QebUpdateGateIsIdle() { return s_bGateClosed.load() && s_nGateCount.load() == 0; }
