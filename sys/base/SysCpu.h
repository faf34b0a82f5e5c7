// The processor: identification and the floating-point exception mask.
#pragma once

#include <cstdint>

namespace sys {

// Runs the CPUID instruction for a leaf and sub-leaf. False (registers 0)
// when the processor has no such instruction or does not report the leaf.
bool Cpuid(uint32_t uLeaf, uint32_t uSubleaf, uint32_t& uEax, uint32_t& uEbx, uint32_t& uEcx, uint32_t& uEdx) noexcept;

// Unmasks (true) or masks (false) the divide-by-zero floating-point
// exception of the calling thread; every other exception stays masked.
// Returns false when the platform cannot change the mask.
bool SetFloatDivideByZeroTrap(bool bEnable) noexcept;
// True when divide-by-zero traps on the calling thread.
bool IsFloatDivideByZeroTrapped() noexcept;

}  // namespace sys
