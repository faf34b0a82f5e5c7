/*
 * Turns CPUID leaf 1 into an atomic feature word, and pairs a floating-point trap set per thread
 * with one flag shared by all threads.
 */
#include "qeb/xbase/QebCpu.h"

#include <atomic>

#include "sys/base/SysCpu.h"

namespace {

std::atomic<uint32_t> s_uCpuFeatures{0};
std::atomic<bool> s_bFloatExceptions{false};

}  // namespace

// For example, EDX 0x06000000 has bits 25 and 26 set and gives 0x03.
uint32_t QebCpuFeaturesFromEdx(uint32_t uEdx) {
  uint32_t uFeatures = 0;
  if (uEdx & (1u << 25)) uFeatures |= kQebCpuSSE;
  if (uEdx & (1u << 26)) uFeatures |= kQebCpuSSE2;
  if (uEdx & (1u << 31)) uFeatures |= kQebCpuBit31;
  if (uEdx & (1u << 30)) uFeatures |= kQebCpuBit30;
  return uFeatures;
}

HRESULT QebDetectCpuFeatures() {
  uint32_t a = 0, b = 0, c = 0, d = 0;
  // ORing only adds bits, so a repeated or failed detection clears nothing found earlier.
  if (sys::Cpuid(1, 0, a, b, c, d)) s_uCpuFeatures.fetch_or(QebCpuFeaturesFromEdx(d));
  return S_OK;
}

uint32_t QebGetCpuFeatures() { return s_uCpuFeatures.load(); }

bool QebCpuid(uint32_t uLeaf, uint32_t uSubleaf, uint32_t* puEax, uint32_t* puEbx, uint32_t* puEcx, uint32_t* puEdx) {
  uint32_t a = 0, b = 0, c = 0, d = 0;
  const bool bOk = sys::Cpuid(uLeaf, uSubleaf, a, b, c, d);
  if (puEax) *puEax = a;
  if (puEbx) *puEbx = b;
  if (puEcx) *puEcx = c;
  if (puEdx) *puEdx = d;
  return bOk;
}

void QebSetFloatExceptions(bool bEnable) {
  sys::SetFloatDivideByZeroTrap(bEnable);
  s_bFloatExceptions.store(bEnable);
}

// Answers the last choice stored by any thread, which may differ from the calling thread's own
// trap state.
bool QebGetFloatExceptions() { return s_bFloatExceptions.load(); }
