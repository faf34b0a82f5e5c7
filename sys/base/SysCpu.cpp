/*
 * Queries CPUID on x86 and switches the calling thread's divide-by-zero trap through glibc; other
 * builds get fixed answers.
 */
#include "sys/base/SysCpu.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace sys {

bool Cpuid(uint32_t uLeaf, uint32_t uSubleaf, uint32_t& uEax, uint32_t& uEbx, uint32_t& uEcx, uint32_t& uEdx) noexcept {
  uEax = uEbx = uEcx = uEdx = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Zero means that the leaf is above the highest one the processor reports; the outputs then keep
  // the zeros set above.
  if (__get_cpuid_count(uLeaf, uSubleaf, &a, &b, &c, &d) == 0) return false;
  uEax = a;
  uEbx = b;
  uEcx = c;
  uEdx = d;
  return true;
#else
  (void)uLeaf;
  (void)uSubleaf;
  return false;
#endif
}

bool SetFloatDivideByZeroTrap(bool bEnable) noexcept {
#if defined(__GLIBC__) && defined(FE_DIVBYZERO)
  // Every other exception stays masked.
  fedisableexcept(FE_ALL_EXCEPT);
  // feenableexcept returns the previous mask, or -1 on failure.
  if (bEnable) return feenableexcept(FE_DIVBYZERO) != -1;
  return true;
#else
  return !bEnable;
#endif
}

bool IsFloatDivideByZeroTrapped() noexcept {
#if defined(__GLIBC__) && defined(FE_DIVBYZERO)
  return (fegetexcept() & FE_DIVBYZERO) != 0;
#else
  return false;
#endif
}

}  // namespace sys
