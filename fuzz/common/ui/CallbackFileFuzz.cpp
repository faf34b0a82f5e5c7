// Loads arbitrary text as the UI's callback database: it loads or is
// refused, and every record it keeps is found again by its own id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/ui/cVI2_CBSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static cVI2_CBSystem* s_pDB = [] {
    auto* pDB = new cVI2_CBSystem();
    pDB->Initialise({});
    return pDB;
  }();
  s_pDB->LoadFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.jsn");
  for (int32_t iType = 1; iType < VI2_CBTYPE_MAX; ++iType) {
    for (uint32_t i = 0; i < cVI2_CBSystem::kListLength; ++i) {
      const cVI2_CBRecord* pRecord = s_pDB->Get(iType, i);
      if (pRecord && s_pDB->Find(pRecord->m_ID) != pRecord) std::abort();
    }
  }
  return 0;
}
