// A growable list of flags (32 to a word) with two search hints: the lowest
// index that may be clear and the lowest that may be set. A bitmap's layer
// keeps one to know which slots of its shared sprite set are in use.
//
// One thread at a time (the graphical resource manager's).
#pragma once

#include <cstdint>
#include <vector>

class FlagList {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  uint32_t GetNumFlags() const { return m_uNumFlags; }
  bool IsEmpty() const { return m_uNumFlags == 0; }
  // A flag outside the list reports "uFlagIndex < m_uNumFlags" and reads
  // clear / is not written.
  bool Get(uint32_t uFlagIndex) const;
  // Setting lowers the set hint to the index, clearing the clear hint.
  void Set(uint32_t uFlagIndex);
  void Clear(uint32_t uFlagIndex);
  // Adds one flag with the value; its index.
  uint32_t Append(bool bValue);
  // The first clear / set flag from the hint on, stored back as the hint;
  // kNone when there is none.
  uint32_t FindClear();
  uint32_t FindSet();
  void Reset();

 private:
  bool CheckIndex(uint32_t uFlagIndex) const;

  std::vector<uint32_t> m_Words;
  uint32_t m_uNumFlags = 0;
  uint32_t m_uClearHint = kNone;
  uint32_t m_uSetHint = kNone;
};
