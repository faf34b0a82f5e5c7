// A fixed stack of 32-bit command words: the AI's turn plan, and the
// planners' own command sets.
//
// A command's operand (a node index or an equipment id) sits directly below
// it. The stack holds at most kCapacity entries: a push past them and a peek
// below the bottom are refused (reported, nothing written or read), so that
// a runaway plan can never write outside the stack.
#pragma once

#include <cstdint>

class AICommandStack {
 public:
  static constexpr int32_t kCapacity = 256;
  // What Peek answers for an entry that does not exist.
  static constexpr int32_t kNoEntry = -1;

  AICommandStack();

  // False (and nothing pushed) when the stack is full. The label names the
  // command for tracing only.
  bool Push(int32_t iValue, const char* pszLabel);
  // Drops n entries (never below empty).
  void Pop(int32_t n = 1);
  // The entry at top + k (k = 0, -1, -2, -3); kNoEntry below the bottom.
  int32_t Peek(int32_t k = 0) const;
  bool IsEmpty() const { return m_Top < 0; }
  int32_t Count() const { return m_Top + 1; }
  void Clear() { m_Top = -1; }
  bool IsFull() const { return m_Top + 1 >= kCapacity; }

 private:
  int32_t m_Top;
  int32_t m_Slots[kCapacity];
};
