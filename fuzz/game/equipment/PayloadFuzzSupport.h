// The payload manager the payload fuzz targets share: built once, with
// every pool, and kept for the life of the process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"

inline PayloadMan& PayloadFuzzManager() {
  static PayloadMan* s_pMan = [] {
    PayloadMan* p = new PayloadMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  return *s_pMan;
}

// The restore check every payload target makes: the payload's block as it
// stands goes into rGood; the block overwritten from its start with the
// input's bytes (a short input keeps the rest) is restored, which must read
// the whole block; the block saved after it is returned.
inline std::vector<uint8_t> RestoreFuzzedBlock(BasePayload* pPayload, const uint8_t* pBytes, size_t uBytes,
                                               std::vector<uint8_t>& rGood) {
  rGood.assign(pPayload->GetDataSize(), 0);
  pPayload->SaveData(rGood.data());
  std::vector<uint8_t> block = rGood;
  std::memcpy(block.data(), pBytes, uBytes < block.size() ? uBytes : block.size());
  if (pPayload->RestoreData(block.data()) != block.size()) std::abort();
  std::vector<uint8_t> now(pPayload->GetDataSize());
  pPayload->SaveData(now.data());
  return now;
}
