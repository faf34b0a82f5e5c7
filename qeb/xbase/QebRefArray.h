// QebRefArray<T>: a growable array of engine-object pointers in which every
// occupied slot holds one reference.
//
// The element count is limited to 16 bits (kMaxArrayElementCount). Growth
// steps double: with the initial grow count of 4, appending one element at a
// time gives capacities 4, 8, 16, 32, ... up to the limit. Slots at and beyond
// the count are always null. One thread at a time.
//
// Asking for more than the limit is a caller error: it is reported, and the
// array refuses the element instead of writing beyond its block.
#pragma once

#include <cstdint>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr uint32_t kMaxArrayElementCount = 0xFFFF;

template <class T = IXUnknown>
class QebRefArray {
 public:
  QebRefArray() = default;
  QebRefArray(const QebRefArray& other) {
    Resize(other.m_nCount);
    for (uint32_t i = 0; i < m_nCount; ++i) m_pData[i] = other.m_pData[i].Get();
  }
  QebRefArray& operator=(const QebRefArray& other) {
    if (this == &other) return *this;
    Resize(other.m_nCount);
    for (uint32_t i = 0; i < m_nCount; ++i) m_pData[i] = other.m_pData[i].Get();
    return *this;
  }
  ~QebRefArray() { Clear(); }

  uint32_t GetCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  // The next growth step; 0 stands for 0x10000.
  uint32_t GetGrowCount() const { return m_nGrowCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  T* operator[](uint32_t uIndex) const {
    QEB_ASSERT(uIndex < m_nCount);
    return uIndex < m_nCount ? m_pData[uIndex].Get() : nullptr;
  }
  QebPtr<T>* GetData() const { return m_pData; }

  // Releases every element (last first), frees the block and starts again
  // with grow count 4.
  void Clear() {
    DestroyBlock(m_pData);
    m_pData = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    m_nGrowCount = 4;
  }

  // Sets the count. Growing beyond the capacity replaces the block by one of
  // exactly n slots; shrinking releases the elements from n on and keeps the
  // block.
  void Resize(uint32_t nEltCount) {
    QEB_ASSERT(nEltCount <= kMaxArrayElementCount);
    if (nEltCount > kMaxArrayElementCount) nEltCount = kMaxArrayElementCount;
    if (nEltCount > m_nCapacity) {
      QebPtr<T>* pNew = new QebPtr<T>[nEltCount];
      for (uint32_t i = 0; i < m_nCount; ++i) pNew[i] = m_pData[i].Get();
      DestroyBlock(m_pData);
      m_pData = pNew;
      m_nCapacity = static_cast<uint16_t>(nEltCount);
    } else {
      for (uint32_t i = nEltCount; i < m_nCount; ++i) m_pData[i].Release();
    }
    m_nCount = nEltCount;
  }

  // Makes room for at least nMinCapacity elements in steps of the grow
  // count, which doubles after every growth.
  void Reserve(uint32_t nMinCapacity) {
    if (m_nCapacity >= nMinCapacity) return;
    QEB_ASSERT(m_nCapacity < kMaxArrayElementCount);
    QEB_ASSERT((m_nGrowCount & ~(m_nGrowCount - 1)) == m_nGrowCount);
    const uint32_t uGrow = m_nGrowCount != 0 ? m_nGrowCount : 0x10000u;
    uint32_t uNewCapacity = ((nMinCapacity + uGrow) / uGrow) * uGrow;
    if (!(static_cast<int>(uNewCapacity) > static_cast<int>(nMinCapacity)))
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "(int)uNewCapacity > nMinCapacity");
    if (uNewCapacity > kMaxArrayElementCount) uNewCapacity = kMaxArrayElementCount;
    const uint32_t nOldCount = m_nCount;
    Resize(uNewCapacity);
    Resize(nOldCount);
    m_nGrowCount = static_cast<uint16_t>(m_nGrowCount << 1);
  }

  // Appends the object with a reference. Returns false (reported) when the
  // array is full.
  bool PushBack(T* pObject) {
    Reserve(m_nCount + 1);
    if (m_nCount >= m_nCapacity) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_nCount < kMaxArrayElementCount");
      return false;
    }
    m_pData[m_nCount] = pObject;
    ++m_nCount;
    return true;
  }

  // Inserts the object before the element at uIndex (uIndex == count
  // appends); the following elements move up one slot. Returns the slot, or
  // null (reported) when the array is full. An index beyond the count is
  // reported and taken as the count.
  QebPtr<T>* Insert(uint32_t uIndex, T* pObject) {
    if (uIndex > m_nCount) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "(pPos - m_pData)<0xffffffff");
      uIndex = m_nCount;
    }
    Reserve(m_nCount + 1);
    if (m_nCount >= m_nCapacity) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_nCount < kMaxArrayElementCount");
      return nullptr;
    }
    for (uint32_t i = m_nCount; i > uIndex; --i) m_pData[i] = std::move(m_pData[i - 1]);
    m_pData[uIndex] = pObject;
    ++m_nCount;
    return &m_pData[uIndex];
  }

  // Releases the elements [uFirst, uLast) and moves the following ones down.
  // A reversed range is reported and erases nothing; a range beyond the
  // count is reported and cut at the count. Returns the slot of uFirst.
  QebPtr<T>* Erase(uint32_t uFirst, uint32_t uLast) {
    if (uLast < uFirst) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "(pEnd - pStart)<0xffffffff");
      return m_pData != nullptr ? &m_pData[uFirst < m_nCount ? uFirst : m_nCount] : nullptr;
    }
    if (uLast > m_nCount) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "(pEndCtr - pEnd)<0xffffffff");
      uLast = m_nCount;
      if (uFirst > uLast) uFirst = uLast;
    }
    for (uint32_t i = uFirst; i < uLast; ++i) m_pData[i].Release();
    const uint32_t uRemoved = uLast - uFirst;
    for (uint32_t i = uLast; i < m_nCount; ++i) m_pData[i - uRemoved] = std::move(m_pData[i]);
    m_nCount -= uRemoved;
    return m_pData != nullptr ? &m_pData[uFirst] : nullptr;
  }

  // Index of the first slot holding the object, or -1.
  int32_t Find(const T* pObject) const {
    for (uint32_t i = 0; i < m_nCount; ++i)
      if (m_pData[i].Get() == pObject) return static_cast<int32_t>(i);
    return -1;
  }

 private:
  // Releases every non-null slot from the last to the first, then frees.
  static void DestroyBlock(QebPtr<T>* pBlock) { delete[] pBlock; }

  uint32_t m_nCount = 0;
  uint16_t m_nCapacity = 0;
  uint16_t m_nGrowCount = 4;
  QebPtr<T>* m_pData = nullptr;
};
