// A bounded min-heap of (value, key) pairs kept as an implicit tree in an
// array: the open list of the A* planner. Values compare as unsigned
// integers; an insertion beyond kAiMaxHeapSize entries is refused.
#pragma once

#include <cstdint>

class AIHeap {
 public:
  static constexpr uint32_t kAiMaxHeapSize = 256;

  AIHeap() { Reset(); }
  void Reset();
  bool IsEmpty() const { return m_NumElements == 0; }
  uint32_t GetCount() const { return m_NumElements; }
  // False (the pair dropped) when the heap is full.
  bool Insert(int32_t iKey, uint32_t uValue);
  // The key of the smallest value, or -1 when empty.
  int32_t Pop();
  // Lowers the value of the first element with the key.
  void Decrease(int32_t iKey, uint32_t uValue);

 private:
  struct Entry {
    uint32_t m_Val;
    int32_t m_Key;
  };
  void SiftUp(uint32_t i);
  void SiftDown(uint32_t i);

  Entry m_Heap[kAiMaxHeapSize];
  uint32_t m_NumElements;
};
