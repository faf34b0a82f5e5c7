// The process-wide entropy pool.
//
// Timing samples are stirred in whenever a host file is opened or closed
// and before every draw (QebStirEntropy of the core hands them here). Each
// sample byte whose two lowest bits differ contributes its lowest bit; eight
// such bits make one byte that is XORed into the 4096-byte pool.
//
// A draw mixes the pool with the Tiger hash and hands out pool bytes XORed
// with bytes of the operating system's random source (getrandom), so keys
// and nonces never rest on the timing pool alone. The pool is locked: any
// thread may stir and draw.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr uint32_t kEntropyPoolSize = 4096;

// Feeds n bytes of raw samples.
void QebAddEntropy(const void* pBytes, uint32_t nCount);
// Feeds one sample value as QebAddEntropy feeds one byte.
void QebAddEntropySample(uint8_t uSample);
// XORs one byte straight into the pool at the index and advances it.
void QebAddEntropyByte(uint8_t uByte);
// Accumulator bytes mixed in so far, less what draws took (never below 0).
uint32_t QebGetEntropyByteCount();
// Fills n bytes with random bytes. E_FAIL (and zeroed bytes) when the
// operating system's random source is unavailable.
HRESULT QebGetEntropyBytes(void* pDest, uint32_t nCount);

// Makes sure the pool receives the core's timing samples (idempotent).
void QebRegisterEntropyPool();

// --- for tests --------------------------------------------------------------

// Replaces the operating system's random source (null restores it).
using QebEntropySystemSource = bool (*)(void* pDest, uint32_t nCount);
void QebSetEntropySystemSourceForTesting(QebEntropySystemSource pfnSource);
// Copies the pool (4096 bytes) and its index.
void QebGetEntropyPoolForTesting(uint8_t* pPool, uint32_t* puIndex, uint32_t* puBitCount);
// Empties the pool and its counters.
void QebResetEntropyPoolForTesting();
