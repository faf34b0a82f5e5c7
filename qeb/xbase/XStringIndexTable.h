// XStringIndexTable: a compact hash table from XString keys to 16-bit
// values. Buckets and chains hold 16-bit entry numbers (1 and up, 0 for
// none) into one growing array, so a table holds at most 65,535 entries.
// Keys are never removed. A table belongs to one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"

class XStringIndexTable {
 public:
  static constexpr uint32_t kMaxEntries = 65535;

  // uBucketCount rounded up to a power of two (0 gives 1).
  explicit XStringIndexTable(uint32_t uBucketCount);

  // Sets the value of the key, adding the key when it is new. A new key in
  // a full table is reported and refused with E_OUTOFMEMORY.
  HRESULT Insert(const XString& key, uint16_t uValue);
  // S_OK and the key's value, or E_FAIL (the value untouched).
  HRESULT Find(const char* pszKey, uint16_t& uValue) const;

  uint32_t GetBucketCount() const { return static_cast<uint32_t>(m_Buckets.size()); }
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }

  // DJB2 in its xor form over the key's bytes, each byte sign-extended (as
  // the engine's other name hashes do), 32-bit wrap-around.
  static uint32_t Hash(const char* pszKey);

 private:
  struct Entry {
    XString key;
    uint16_t uValue;
    uint16_t uNext;  // entry number, 0 for none
  };

  std::vector<uint16_t> m_Buckets;
  uint32_t m_uMask;
  std::vector<Entry> m_Entries;
};
