// A block of plain values that starts all zero, taken from calloc rather
// than cleared after new[]: a large block comes straight from the system
// as pages that are made real only when first touched, so the parts of a
// big table that a run never writes cost it neither memory nor the time to
// clear them. For types whose all-zero bytes are their value-initialised
// value (integers, floats, pointers and plain structs of them).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct QebFreeBlock {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using QebZeroedBlock = std::unique_ptr<T[], QebFreeBlock>;

// Null when the memory is not there.
template <typename T>
QebZeroedBlock<T> QebAllocateZeroed(size_t uCount, std::nothrow_t) {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "a zeroed block holds plain values only");
  return QebZeroedBlock<T>(static_cast<T*>(std::calloc(uCount, sizeof(T))));
}

// Throws std::bad_alloc when the memory is not there, as new[] does.
template <typename T>
QebZeroedBlock<T> QebAllocateZeroed(size_t uCount) {
  QebZeroedBlock<T> pBlock = QebAllocateZeroed<T>(uCount, std::nothrow);
  if (!pBlock) throw std::bad_alloc();
  return pBlock;
}
