/*
 * Maps strings to 16-bit values through chained buckets. Links are one-based entry numbers rather
 * than pointers, so the entry array can grow and move without breaking a chain. Insert and Find
 * pick a chain by masking the hash, then compare keys along it.
 */
#include "qeb/xbase/XStringIndexTable.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

XStringIndexTable::XStringIndexTable(uint32_t uBucketCount) {
  // A power of two lets a mask select the bucket: a request for 5 gives 8 buckets and mask 7.
  uint32_t n = 1;
  while (n < uBucketCount && n < 0x80000000u) n <<= 1;
  m_Buckets.assign(n, 0);
  m_uMask = n - 1;
  m_Entries.reserve(8);
}

uint32_t XStringIndexTable::Hash(const char* pszKey) {
  uint32_t h = 5381;
  for (const char* p = pszKey; *p; ++p)
    h = (h * 33u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
  return h;
}

HRESULT XStringIndexTable::Insert(const XString& key, uint16_t uValue) {
  const uint32_t uBucket = Hash(key.c_str()) & m_uMask;
  uint16_t uLast = 0;  // the chain's last entry number, 0 while at the bucket
  for (uint16_t uNumber = m_Buckets[uBucket]; uNumber != 0; uNumber = m_Entries[uNumber - 1u].uNext) {
    Entry& rEntry = m_Entries[uNumber - 1u];
    if (QebStrcmp(rEntry.key.c_str(), key.c_str()) == 0) {
      rEntry.uValue = uValue;
      return S_OK;
    }
    uLast = uNumber;
  }
  // Tested only after the chain has no match, so a full table still accepts new values for
  // existing keys.
  if (m_Entries.size() >= kMaxEntries) {
    QEB_ASSERT(m_Entries.size() < kMaxEntries && "XStringIndexTable is full");
    return E_OUTOFMEMORY;
  }
  m_Entries.push_back(Entry{key, uValue, 0});
  // The size after the push is the new entry's number; the limit above keeps it within 16 bits.
  const uint16_t uNew = static_cast<uint16_t>(m_Entries.size());
  if (uLast == 0)
    m_Buckets[uBucket] = uNew;
  else
    m_Entries[uLast - 1u].uNext = uNew;
  return S_OK;
}

HRESULT XStringIndexTable::Find(const char* pszKey, uint16_t& uValue) const {
  if (!pszKey) return E_FAIL;
  uint16_t uNumber = m_Buckets[Hash(pszKey) & m_uMask];
  while (uNumber != 0) {
    const Entry& rEntry = m_Entries[uNumber - 1u];
    if (QebStrcmp(rEntry.key.c_str(), pszKey) == 0) {
      uValue = rEntry.uValue;
      return S_OK;
    }
    uNumber = rEntry.uNext;
  }
  return E_FAIL;
}
