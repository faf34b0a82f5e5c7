// Enumerators of the entries of a storage (archive storages hand them out
// through EnumElements).
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"

inline constexpr GUID IID_IXStorageEnum = {
    0x9E4C1B27, 0x53D8, 0x4A0F, {0xB6, 0x71, 0x2C, 0x8D, 0x0E, 0x95, 0x47, 0x3A}};

class IXStorageEnum : public IXUnknown {
 public:
  // Fills up to uCount records with the next entries (size, name, kind 2)
  // and reports how many it filled in *puFetched. The names stay valid
  // while the enumerator lives.
  virtual HRESULT Next(XStreamStats* pStats, uint32_t uCount, uint32_t* puFetched) = 0;
  // Steps over n entries.
  virtual HRESULT Skip(uint32_t uCount) = 0;
  // Back to before the first entry.
  virtual HRESULT Reset() = 0;
};
