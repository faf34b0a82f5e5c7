// XtsVector<T>: a thread-safe vector of small values on a shared memory block.
//
// Copies share the block; every change goes through QebRefmemSetSize, which
// gives the vector its own copy first. Elements are real objects: a copy
// from a shared block copy-constructs them, cutting destroys the dropped
// ones, and the last owner's release destroys every element once, in order.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebRefmem.h"

template <class T>
class XtsVector {
 public:
  XtsVector() : m_pData(nullptr) {}
  XtsVector(const XtsVector& other) : m_pData(nullptr) { QebRefmemAttach(&m_pData, other.m_pData); }
  XtsVector(XtsVector&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
  ~XtsVector() { Release(); }
  XtsVector& operator=(const XtsVector& other) {
    QebRefmemAssign(&m_pData, other.m_pData, Ops());
    return *this;
  }
  XtsVector& operator=(XtsVector&& other) noexcept {
    if (this != &other) {
      Release();
      m_pData = other.m_pData;
      other.m_pData = nullptr;
    }
    return *this;
  }

  uint32_t GetCount() const { return QebRefmemGetTailSize(&m_pData) / static_cast<uint32_t>(sizeof(T)); }
  bool IsEmpty() const { return GetCount() == 0; }

  // The element at index. An index at or beyond the count is reported and
  // gives a default element that is not part of the vector.
  const T& operator[](uint32_t uIndex) const {
    if (uIndex >= GetCount()) {
      ReportIndex(__LINE__);
      return Empty();
    }
    return Elements()[uIndex];
  }
  // A writable element; the vector gets its own block first. Out of range:
  // reported, and the write goes to a scratch element.
  T& GetMutable(uint32_t uIndex) {
    if (uIndex >= GetCount()) {
      ReportIndex(__LINE__);
      return Scratch() = T();
    }
    MakeUnique();
    return Elements()[uIndex];
  }
  // Writable ranges: either end gives the vector its own block first, so
  // that begin() and end() name the same block whichever is asked first.
  T* begin() { MakeUnique(); return Elements(); }
  T* end() { MakeUnique(); return Elements() + GetCount(); }
  const T* begin() const { return Elements(); }
  const T* end() const { return Elements() + GetCount(); }

  // Grows with default elements or cuts (destroying the dropped ones).
  void SetCount(uint32_t uCount) {
    uint32_t uBytes = uCount * static_cast<uint32_t>(sizeof(T));
    uint32_t uStop = QebRefmemGetStopSize(&m_pData);
    if (uStop < uBytes) uStop = uBytes;
    QebRefmemSetSize(&m_pData, nullptr, uBytes, uStop, Ops());
  }
  // Appends a copy; the capacity grows by half (at least one element).
  void Add(const T& value) {
    T copy(value);  // the value may be an element of this vector
    uint32_t uCount = GetCount();
    uint32_t uStop = QebRefmemGetStopSize(&m_pData);
    uint32_t uNeed = (uCount + 1) * static_cast<uint32_t>(sizeof(T));
    if (uStop < uNeed) uStop = uNeed + (uCount / 2) * static_cast<uint32_t>(sizeof(T));
    QebRefmemSetSize(&m_pData, nullptr, uNeed, uStop, Ops());
    Elements()[uCount] = std::move(copy);
  }
  // Drops this owner's share (the destructor does the same).
  void Release() { QebRefmemRelease(&m_pData, Ops()); }
  // The owners of the block, 0 without one.
  uint32_t GetShareCount() const { return QebRefmemGetCount(&m_pData); }

 private:
  T* Elements() const { return static_cast<T*>(m_pData); }
  // An index at or beyond the count, reported with the check's own text.
  static void ReportIndex(int32_t iLine) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, "uIndex < QebRefmemGetTailSize(&m_pData)");
  }
  void MakeUnique() {
    if (m_pData && QebRefmemGetCount(&m_pData) > 1)
      QebRefmemSetSize(&m_pData, nullptr, QebRefmemGetTailSize(&m_pData), QebRefmemGetStopSize(&m_pData), Ops());
  }
  // What a read out of range sees: a default element, never written.
  static const T& Empty() {
    static const T s_Empty{};
    return s_Empty;
  }
  // Where a write out of range goes.
  static T& Scratch() {
    static thread_local T s_Scratch{};
    return s_Scratch;
  }
  static const QebRefmemElementOps* Ops() {
    static_assert(alignof(T) <= kQebRefmemHeaderSize, "element alignment beyond the block header");
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) {
      return nullptr;
    } else {
      static const QebRefmemElementOps s_Ops = {
          static_cast<uint32_t>(sizeof(T)),
          [](void* p, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) ::new (static_cast<T*>(p) + i) T();
          },
          [](void* d, const void* s, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) ::new (static_cast<T*>(d) + i) T(static_cast<const T*>(s)[i]);
          },
          [](void* d, void* s, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) {
              ::new (static_cast<T*>(d) + i) T(std::move(static_cast<T*>(s)[i]));
              static_cast<T*>(s)[i].~T();
            }
          },
          [](void* p, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) static_cast<T*>(p)[i].~T();
          },
      };
      return &s_Ops;
    }
  }

  void* m_pData;
};
