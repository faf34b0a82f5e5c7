// Hot loops over memory whose bounds are checked once, before the loop.
// In a sanitised build the sanitisers' check of every load in such a loop
// (a hash over a whole logical state, a digest's table rounds) is most of
// its time, and can find nothing the one check of the range has not.
//   QEB_UNCHECKED      marks the loop's function and every function it
//                      inlines (the sanitisers' attributes must match for
//                      a function to be inlined);
//   QebCheckReadable   checks the range the loop will read, once, as a
//                      checked read would: a range that reaches outside
//                      its object or into a freed one is reported by the
//                      address sanitiser at its first bad byte.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QEB_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEB_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(QEB_ADDRESS_SANITIZED)
#include <sanitizer/asan_interface.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define QEB_UNCHECKED __attribute__((no_sanitize("address", "undefined")))
#else
#define QEB_UNCHECKED
#endif

inline void QebCheckReadable(const void* p, size_t uSize) {
#if defined(QEB_ADDRESS_SANITIZED)
  if (uSize == 0) return;
  if (void* pBad = __asan_region_is_poisoned(const_cast<void*>(p), uSize)) {
    // A checked read of the first bad byte: the sanitiser's own report.
    [[maybe_unused]] const char c = *static_cast<const volatile char*>(pBad);
  }
#else
  static_cast<void>(p);
  static_cast<void>(uSize);
#endif
}
