// A growable array of container references for engine code. Every non-null
// element holds one reference; slots beyond the count are null. Growth goes
// in steps of a grow count that starts at 4 and doubles after each growth,
// so an array filled one element at a time has the capacities 4, 8, 16, 32...
#pragma once

#include <cstdint>

class XContainer;

class QebCtrArray {
 public:
  // The capacity is a 16-bit field.
  static constexpr uint32_t kMaxCapacity = 0xFFFF;

  QebCtrArray() = default;
  QebCtrArray(const QebCtrArray& other);
  QebCtrArray& operator=(const QebCtrArray& other);
  ~QebCtrArray() { Clear(); }

  uint32_t GetCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  uint32_t GetGrowCount() const { return m_nGrowCount; }
  XContainer* operator[](uint32_t uIndex) const { return m_ppItems[uIndex]; }
  XContainer* const* begin() const { return m_ppItems; }
  XContainer* const* end() const { return m_ppItems + m_nCount; }

  // Grows so that at least uMinimum elements fit (next multiple of the grow
  // count above uMinimum); the count is kept.
  void Reserve(uint32_t uMinimum);
  // Makes the array hold exactly uCount elements (new ones null).
  void SetCapacity(uint32_t uCount);
  // Inserts at uPos (a new reference; null stored as is); returns the slot.
  XContainer** Insert(uint32_t uPos, XContainer* pObject);
  void PushBack(XContainer* pObject) { Insert(m_nCount, pObject); }
  // Releases the elements of [uFirst, uLast) and closes the gap.
  void Erase(uint32_t uFirst, uint32_t uLast);
  // Shrinks the item block to the count.
  void Compact();
  void Clear();

 private:
  void Reallocate(uint32_t uSlots);

  uint32_t m_nCount = 0;
  uint16_t m_nCapacity = 0;
  uint16_t m_nGrowCount = 4;
  XContainer** m_ppItems = nullptr;
};
