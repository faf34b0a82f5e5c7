/*
 * Keeps addresses and their marks in two parallel sorted vectors, with an open-addressed hash
 * table that turns an address into its index in them. Lookups and mark changes go through the hash
 * alone. Adding or removing the last entry patches one probe chain, while a change further down
 * shifts later indices and rebuilds the table.
 */
#include "game/matchspec/AddrMap.h"

#include <algorithm>

uint32_t AddrMap::HashOf(uintptr_t uKey) {
  // Fibonacci hashing: the high bits of the product mix every address bit.
  return static_cast<uint32_t>((static_cast<uint64_t>(uKey) * 0x9E3779B97F4A7C15ull) >> 32);
}

uint32_t AddrMap::HashFind(uintptr_t uKey) const {
  // No table exists until the first insert. After that the probe loop ends because Rebuild's
  // sizing leaves more than half the slots empty.
  if (m_Slots.empty()) return kNoIndex;
  uint32_t i = HashOf(uKey) & m_uMask;
  for (;;) {
    const Slot& slot = m_Slots[i];
    if (slot.uIndex1 == 0) return kNoIndex;
    if (slot.uKey == uKey) return slot.uIndex1 - 1;
    i = (i + 1) & m_uMask;
  }
}

void AddrMap::HashInsert(uintptr_t uKey, uint32_t uIndex) {
  uint32_t i = HashOf(uKey) & m_uMask;
  while (m_Slots[i].uIndex1 != 0) i = (i + 1) & m_uMask;
  m_Slots[i] = Slot{uKey, uIndex + 1};
}

void AddrMap::HashErase(uintptr_t uKey) {
  uint32_t i = HashOf(uKey) & m_uMask;
  while (m_Slots[i].uIndex1 != 0 && m_Slots[i].uKey != uKey) i = (i + 1) & m_uMask;
  if (m_Slots[i].uIndex1 == 0) return;
  // Backward-shift deletion keeps every probe chain unbroken.
  uint32_t hole = i;
  uint32_t j = i;
  for (;;) {
    j = (j + 1) & m_uMask;
    if (m_Slots[j].uIndex1 == 0) break;
    // With 16 slots, hole 14 and j 1, a key with home 15 stays, since its probe never crosses slot
    // 14; one with home 14 must move, or the emptied slot would cut it off.
    uint32_t home = HashOf(m_Slots[j].uKey) & m_uMask;
    // Move j into the hole when its home does not lie cyclically in (hole, j].
    bool between = (hole <= j) ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!between) {
      m_Slots[hole] = m_Slots[j];
      hole = j;
    }
  }
  m_Slots[hole] = Slot{};
}

void AddrMap::Rebuild() {
  // The size stays a power of two so that the mask can replace a modulo: 7 keys fit in 16 slots, 8
  // need 18 and so get 32.
  uint32_t want = 16;
  while (want < m_Keys.size() * 2 + 2) want *= 2;
  m_Slots.assign(want, Slot{});
  m_uMask = want - 1;
  for (uint32_t k = 0; k < m_Keys.size(); ++k) HashInsert(m_Keys[k], k);
}

int32_t AddrMap::Insert(const void* pAddress, uint8_t uMark) {
  uintptr_t key = reinterpret_cast<uintptr_t>(pAddress);
  if (HashFind(key) != kNoIndex) return kResult_Exists;
  if (m_Keys.empty() || m_Keys.back() < key) {
    // Construction registers fields in address order: the common case.
    m_Keys.push_back(key);
    m_Marks.push_back(uMark);
    // Also true for the very first key, which creates the table.
    if ((m_Keys.size() * 2 + 2) > m_Slots.size())
      Rebuild();
    else
      HashInsert(key, static_cast<uint32_t>(m_Keys.size() - 1));
    return kResult_Success;
  }
  auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key);
  // Taken before the insert below, which invalidates the iterator.
  size_t pos = static_cast<size_t>(it - m_Keys.begin());
  m_Keys.insert(it, key);
  m_Marks.insert(m_Marks.begin() + static_cast<std::ptrdiff_t>(pos), uMark);
  Rebuild();
  return kResult_Success;
}

int32_t AddrMap::Remove(const void* pAddress) {
  uintptr_t key = reinterpret_cast<uintptr_t>(pAddress);
  uint32_t index = HashFind(key);
  if (index == kNoIndex) return kResult_NotFound;
  // No other entry's index changes here, so the remaining slots stay valid.
  if (index + 1 == m_Keys.size()) {
    // Destruction unregisters in reverse order: the common case.
    HashErase(key);
    m_Keys.pop_back();
    m_Marks.pop_back();
    return kResult_Success;
  }
  m_Keys.erase(m_Keys.begin() + index);
  m_Marks.erase(m_Marks.begin() + index);
  Rebuild();
  return kResult_Success;
}

uint32_t AddrMap::IndexOf(const void* pAddress) const {
  return HashFind(reinterpret_cast<uintptr_t>(pAddress));
}

int32_t AddrMap::Find(const void* pAddress, uint8_t& uMark) const {
  uint32_t index = HashFind(reinterpret_cast<uintptr_t>(pAddress));
  if (index == kNoIndex) return kResult_NotFound;
  uMark = m_Marks[index];
  return kResult_Success;
}

int32_t AddrMap::Set(const void* pAddress, uint8_t uMark) {
  uint32_t index = HashFind(reinterpret_cast<uintptr_t>(pAddress));
  if (index == kNoIndex) return kResult_NotFound;
  m_Marks[index] = uMark;
  return kResult_Success;
}

void AddrMap::SetMarks(const std::vector<uint8_t>& marks) {
  // A vector of another length is ignored, which keeps the marks parallel to the keys.
  if (marks.size() == m_Marks.size()) m_Marks = marks;
}
