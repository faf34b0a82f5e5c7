// Processor features and the floating-point exception choice.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

// Bits of the processor feature word.
inline constexpr uint32_t kQebCpuSSE = 0x01;    // CPUID leaf 1, EDX bit 25
inline constexpr uint32_t kQebCpuSSE2 = 0x02;   // EDX bit 26
inline constexpr uint32_t kQebCpuBit31 = 0x04;  // EDX bit 31
inline constexpr uint32_t kQebCpuBit30 = 0x08;  // EDX bit 30

// Start callback of the "CPU_id" module: ORs the features of CPUID leaf 1
// into the feature word. Returns 0.
HRESULT QebDetectCpuFeatures();
// The feature word (0 before the engine starts).
uint32_t QebGetCpuFeatures();
// The feature bits for a value of EDX of CPUID leaf 1.
uint32_t QebCpuFeaturesFromEdx(uint32_t uEdx);
// Runs CPUID; false (registers 0) when the leaf is not available.
bool QebCpuid(uint32_t uLeaf, uint32_t uSubleaf, uint32_t* puEax, uint32_t* puEbx, uint32_t* puEcx, uint32_t* puEdx);

// Unmasks the divide-by-zero exception (true) or masks every exception
// (false) on the calling thread, and remembers the choice.
void QebSetFloatExceptions(bool bEnable);
bool QebGetFloatExceptions();
