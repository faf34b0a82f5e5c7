// Loads arbitrary text as the data-binding database: it loads or is
// refused, every record sits in the slot its id names, and a field's
// context lookup never leaves the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static cNDS_System* s_pDB = [] {
    auto* pDB = new cNDS_System();
    pDB->Initialise({});
    return pDB;
  }();
  s_pDB->LoadFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.jsn");
  for (uint32_t i = 0; i < cNDS_System::kContextSlots; ++i) {
    const cNDS_Context* pContext = s_pDB->GetContextByIndex(static_cast<uint16_t>(i));
    if (pContext && (pContext->m_ID.GetIndex() != i || s_pDB->GetContext(pContext->m_ID) != pContext))
      std::abort();
  }
  uint32_t uSearched = 0;
  for (uint32_t i = 0; i < cNDS_System::kFieldSlots; ++i) {
    const cNDS_Field* pField = s_pDB->GetFieldByIndex(static_cast<uint16_t>(i));
    if (!pField) continue;
    if (pField->m_ID.GetIndex() != i || s_pDB->GetField(pField->m_ID) != pField) std::abort();
    pField->GetContext();
    // A field of a known context is found by its name (a few per input,
    // each search walks the table).
    if (++uSearched <= 16 && s_pDB->FindField(pField->m_ContextID, pField->m_Name.c_str()) == nullptr &&
        pField->m_Name.IsNotEmpty() && pField->GetContext())
      std::abort();
  }
  return 0;
}
