// Counts every heap allocation of the benchmark program that includes this
// header (in exactly one of its files): the replacements take their memory
// from malloc, which the compiler cannot see when it pairs them.
// BenchAllocationCount() is the number made so far, from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<uint64_t> g_uBenchAllocations{0};

inline uint64_t BenchAllocationCount() { return g_uBenchAllocations.load(std::memory_order_relaxed); }

// The other files of the same program define BENCH_ALLOCATION_COUNT_READ_ONLY
// before the include: they read the count, and the replacements stay in one.
#ifndef BENCH_ALLOCATION_COUNT_READ_ONLY
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t uSize) {
  g_uBenchAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(uSize ? uSize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t uSize) { return operator new(uSize); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif  // BENCH_ALLOCATION_COUNT_READ_ONLY
