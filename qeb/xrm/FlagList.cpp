/*
 * Stores flag i as bit i & 31 of word i >> 5 and finds set or clear flags without rescanning from
 * the start. Set and Clear only lower a hint and the Find methods move it forward, so no matching
 * flag lies below its hint.
 */
#include "qeb/xrm/FlagList.h"

#include "qeb/xbase/QebAssert.h"

bool FlagList::CheckIndex(uint32_t uFlagIndex) const {
  if (uFlagIndex < m_uNumFlags) return true;
  QebAssertFailed("FlagList", __LINE__, "uFlagIndex < m_uNumFlags");
  return false;
}

bool FlagList::Get(uint32_t uFlagIndex) const {
  return CheckIndex(uFlagIndex) && ((m_Words[uFlagIndex >> 5] >> (uFlagIndex & 31u)) & 1u) != 0;
}

void FlagList::Set(uint32_t uFlagIndex) {
  if (!CheckIndex(uFlagIndex)) return;
  m_Words[uFlagIndex >> 5] |= 1u << (uFlagIndex & 31u);
  if (m_uSetHint == kNone || uFlagIndex < m_uSetHint) m_uSetHint = uFlagIndex;
}

void FlagList::Clear(uint32_t uFlagIndex) {
  if (!CheckIndex(uFlagIndex)) return;
  m_Words[uFlagIndex >> 5] &= ~(1u << (uFlagIndex & 31u));
  if (m_uClearHint == kNone || uFlagIndex < m_uClearHint) m_uClearHint = uFlagIndex;
}

uint32_t FlagList::Append(bool bValue) {
  // The count grows first, or CheckIndex would refuse the new index. Clear is called even though
  // the bit is already 0, to lower the clear hint.
  const uint32_t uIndex = m_uNumFlags++;
  if ((uIndex >> 5) >= m_Words.size()) m_Words.push_back(0);
  if (bValue)
    Set(uIndex);
  else
    Clear(uIndex);
  return uIndex;
}

uint32_t FlagList::FindClear() {
  // From the hint on; a hint past a set flag is moved forward word by word.
  const uint32_t uFrom = m_uClearHint == kNone ? 0 : m_uClearHint;
  m_uClearHint = kNone;
  for (uint32_t i = uFrom; i < m_uNumFlags;) {
    // With word 0x0000000F and i = 1, the first clear bit is 3 places on, so flag 4 is found.
    const uint32_t uWord = ~m_Words[i >> 5] >> (i & 31u);
    if (uWord != 0) {
      const uint32_t uFound = i + static_cast<uint32_t>(__builtin_ctz(uWord));
      // Unused bits of the last word also look clear, hence the bound; FindSet needs none, as they
      // stay 0.
      if (uFound < m_uNumFlags) m_uClearHint = uFound;
      break;
    }
    i = (i | 31u) + 1;
  }
  return m_uClearHint;
}

uint32_t FlagList::FindSet() {
  const uint32_t uFrom = m_uSetHint == kNone ? 0 : m_uSetHint;
  m_uSetHint = kNone;
  for (uint32_t i = uFrom; i < m_uNumFlags;) {
    const uint32_t uWord = m_Words[i >> 5] >> (i & 31u);
    if (uWord != 0) {
      m_uSetHint = i + static_cast<uint32_t>(__builtin_ctz(uWord));
      break;
    }
    i = (i | 31u) + 1;
  }
  return m_uSetHint;
}

void FlagList::Reset() {
  m_Words.clear();
  m_uNumFlags = 0;
  m_uClearHint = m_uSetHint = kNone;
}
