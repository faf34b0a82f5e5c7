/*
 * Holds the installed callback and its context in two file-local variables, which are set together
 * and used by QebNotifyAudioLoading.
 */
#include "qeb/xsound/XAudioLoadingCallback.h"

namespace {
XAudioLoadingCallback g_pfnCallback = nullptr;
void* g_pContext = nullptr;
}  // namespace

XAudioLoadingCallback QebSetAudioLoadingCallback(XAudioLoadingCallback pfnCallback, void* pContext) {
  const XAudioLoadingCallback pfnPrevious = g_pfnCallback;
  g_pfnCallback = pfnCallback;
  // Emptying the slot drops the context too, so no old pointer stays behind.
  g_pContext = pfnCallback ? pContext : nullptr;
  return pfnPrevious;
}

XAudioLoadingCallback QebGetAudioLoadingCallback() { return g_pfnCallback; }
void* QebGetAudioLoadingContext() { return g_pContext; }

int32_t QebNotifyAudioLoading(uint32_t uLoaded) {
  return g_pfnCallback ? g_pfnCallback(g_pContext, uLoaded) : 0;
}
