/*
 * Keeps the smallest value at index 0 of an array tree in which the children of entry i sit at 2i
 * + 1 and 2i + 2. Insert and Decrease repair the order upward, Pop repairs it downward.
 */
#include "game/ai/AIHeap.h"

#include <utility>

#include "qeb/xbase/QebAssert.h"

void AIHeap::Reset() {
  for (Entry& e : m_Heap) e = {0, 0};
  m_NumElements = 0;
}

bool AIHeap::Insert(int32_t iKey, uint32_t uValue) {
  if (m_NumElements >= kAiMaxHeapSize) {
    QebAssertFailed("AIHeap", __LINE__, "m_NumElements < kAiMaxHeapSize");
    return false;
  }
  m_Heap[m_NumElements] = {uValue, iKey};
  SiftUp(m_NumElements++);
  return true;
}

// Equal values move up, so of two equal values the later one pops first.
void AIHeap::SiftUp(uint32_t i) {
  while (i > 0) {
    const uint32_t p = (i - 1) / 2;
    if (m_Heap[i].m_Val > m_Heap[p].m_Val) return;
    std::swap(m_Heap[i], m_Heap[p]);
    i = p;
  }
}

// A child equal to its parent still moves up, and the right child wins a tie with the left: with 5
// above 3 and 3, the right 3 rises.
void AIHeap::SiftDown(uint32_t i) {
  for (;;) {
    uint32_t choice = i;
    const uint32_t l = 2 * i + 1;
    const uint32_t r = 2 * i + 2;
    if (l < m_NumElements && m_Heap[l].m_Val <= m_Heap[choice].m_Val) choice = l;
    if (r < m_NumElements && m_Heap[r].m_Val <= m_Heap[choice].m_Val) choice = r;
    if (choice == i) return;
    std::swap(m_Heap[i], m_Heap[choice]);
    i = choice;
  }
}

int32_t AIHeap::Pop() {
  if (m_NumElements == 0) return -1;
  const int32_t iKey = m_Heap[0].m_Key;
  // The last entry fills the root. With a single entry this is a self-assignment, and the sift
  // ends at once because the count is 0.
  m_Heap[0] = m_Heap[--m_NumElements];
  SiftDown(0);
  return iKey;
}

void AIHeap::Decrease(int32_t iKey, uint32_t uValue) {
  uint32_t m = 0;
  while (m < m_NumElements && m_Heap[m].m_Key != iKey) ++m;
  if (m >= m_NumElements) {
    QebAssertFailed("AIHeap", __LINE__, "m<m_NumElements");
    return;
  }
  if (uValue >= m_Heap[m].m_Val) QebAssertFailed("AIHeap", __LINE__, "Val < m_Heap[m].Val");
  m_Heap[m].m_Val = uValue;
  SiftUp(m);
}
