/*
 * Tracks the stack by the index of its top entry, with -1 for empty, so the bounds checks in
 * pushing, popping and peeking are comparisons against that index.
 */
#include "game/ai/AICommandStack.h"

#include "qeb/xbase/QebAssert.h"

AICommandStack::AICommandStack() : m_Top(-1) {
  for (int32_t& v : m_Slots) v = 0;
}

bool AICommandStack::Push(int32_t iValue, const char*) {
  if (IsFull()) {
    QebAssertFailed("AICommandStack", __LINE__, "m_Top + 1 < kCapacity && \"AI command stack overflow\"");
    return false;
  }
  m_Slots[++m_Top] = iValue;
  return true;
}

void AICommandStack::Pop(int32_t n) {
  if (n <= 0) return;
  // With three entries the top is 2: dropping 2 leaves 0, dropping 3 or more gives -1.
  m_Top = n > m_Top ? -1 : m_Top - n;
}

int32_t AICommandStack::Peek(int32_t k) const {
  const int32_t i = m_Top + k;
  if (k > 0 || i < 0) {
    QebAssertFailed("AICommandStack", __LINE__, "m_Top + k >= 0 && \"AI command stack peeked below the bottom\"");
    return kNoEntry;
  }
  return m_Slots[i];
}
