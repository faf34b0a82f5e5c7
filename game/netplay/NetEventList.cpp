/*
 * Stores events in a fixed array of slots and finds them by linear passes, helped by a lower bound
 * for the first free slot and a cached list of the slots due in one frame. Add, Purge and Clear
 * drop that cached list, while TakeDue walks along it and frees what it hands out. Free does not
 * touch the bound, so its callers must lower it themselves.
 */
#include "game/netplay/NetEventList.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

NetEventList::NetEventList() : m_Entries(kCapacity) { m_Due.reserve(64); }

void NetEventList::Free(Entry& entry) {
  entry.pData.reset();
  entry.bActive = false;
  entry.uLength = 0;
  --m_uActive;
}

bool NetEventList::Add(int32_t iType, int32_t iFrame, uint32_t uSequence, const uint8_t* pData, uint32_t uLength) {
  uint32_t i = m_uFirstFree;
  while (i < kCapacity && m_Entries[i].bActive) ++i;
  if (i == kCapacity) return false;
  Entry& entry = m_Entries[i];
  entry.bActive = true;
  entry.iType = iType;
  entry.iFrame = iFrame;
  entry.uSequence = uSequence;
  entry.pData.reset(new uint8_t[uLength + 1]);
  if (uLength != 0) std::memcpy(entry.pData.get(), pData, uLength);
  entry.uLength = uLength;
  ++m_uActive;
  // The search has just shown every slot up to i to be in use, so the next one can start behind
  // it.
  m_uFirstFree = i + 1;
  m_bDueValid = false;
  return true;
}

void NetEventList::Purge(int32_t iFrame) {
  if (m_uActive == 0) return;
  for (uint32_t i = 0; i < kCapacity; ++i) {
    Entry& entry = m_Entries[i];
    if (!entry.bActive || entry.iFrame >= iFrame) continue;
    Free(entry);
    if (i < m_uFirstFree) m_uFirstFree = i;
  }
  m_bDueValid = false;
}

uint32_t NetEventList::Advance(uint32_t& uSequence, int32_t& iLastComplete) const {
  if (m_uActive == 0) return 0;
  // One pass finds the slots of the next sequence numbers; a number held
  // twice counts at its lowest slot, as a search from the start finds it.
  int32_t frames[kMaxAdvance];
  bool found[kMaxAdvance] = {};
  for (uint32_t i = 0; i < kCapacity; ++i) {
    const Entry& entry = m_Entries[i];
    if (!entry.bActive) continue;
    // uSequence is the next number expected. The unsigned difference also works across the wrap:
    // expecting 4294967295, an entry numbered 1 is 2 ahead, while an older entry gives a huge
    // value and is skipped.
    const uint32_t uAhead = entry.uSequence - uSequence;
    if (uAhead < kMaxAdvance && !found[uAhead]) {
      found[uAhead] = true;
      frames[uAhead] = entry.iFrame;
    }
  }
  uint32_t n = 0;
  while (n < kMaxAdvance && found[n]) ++n;
  if (n == 0) return 0;
  // Expecting 7 with 7, 8 and 10 held, n is 2: uSequence becomes 9 and iLastComplete the frame of
  // entry 8. The entries stay in the list.
  uSequence += n;
  iLastComplete = frames[n - 1];
  return n;
}

bool NetEventList::TakeDue(int32_t iFrame, int32_t& iType, uint8_t* pOut, uint32_t& uLength) {
  if (!m_bDueValid || m_iDueFrame != iFrame) {
    m_Due.clear();
    m_uDueNext = 0;
    if (m_uActive != 0)
      for (uint32_t i = 0; i < kCapacity; ++i)
        if (m_Entries[i].bActive && m_Entries[i].iFrame == iFrame) m_Due.push_back(i);
    // In the order the sender made them: a slot says only when an entry
    // came and which slots were free then.
    std::stable_sort(m_Due.begin(), m_Due.end(), [this](uint32_t a, uint32_t b) {
      // The signed difference keeps the order across the wrap: 4294967295 sorts before 0, because
      // their difference is -1.
      return static_cast<int32_t>(m_Entries[a].uSequence - m_Entries[b].uSequence) < 0;
    });
    m_iDueFrame = iFrame;
    m_bDueValid = true;
  }
  while (m_uDueNext < m_Due.size()) {
    const uint32_t i = m_Due[m_uDueNext++];
    Entry& entry = m_Entries[i];
    if (!entry.bActive || entry.iFrame != iFrame) continue;
    if (entry.uLength > kMaxTaken) {
      QEB_ASSERT(!"g_NetEventList[i].Len<=Max");
      continue;
    }
    iType = entry.iType;
    uLength = entry.uLength;
    if (uLength != 0) std::memcpy(pOut, entry.pData.get(), uLength);
    // The cached list stays valid, since m_uDueNext has already moved past this slot.
    Free(entry);
    if (i < m_uFirstFree) m_uFirstFree = i;
    return true;
  }
  return false;
}

void NetEventList::Clear() {
  for (Entry& entry : m_Entries)
    if (entry.bActive) Free(entry);
  m_uFirstFree = 0;
  m_bDueValid = false;
}
