// Loads arbitrary text as the data-binding database: it loads or is
// refused, every record sits in the slot its id names, and a field's
// context lookup never leaves the table. An input that starts with '#'
// names in its next four bytes two primer indices (0 and indices past the
// table included), one registered before the load and one after it
// (reported with its field when the text declared one); a field's primer
// is then the one registered for its index or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace {
int NdsFileFuzzPrimer(cNDS_Query* pQuery) { return pQuery ? 1 : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static cNDS_System* s_pDB = [] {
    auto* pDB = new cNDS_System();
    pDB->Initialise({});
    return pDB;
  }();
  uint16_t auIndex[2] = {0, 0};
  if (uSize >= 5 && pData[0] == '#') {
    auIndex[0] = static_cast<uint16_t>(pData[1] | (pData[2] << 8));
    auIndex[1] = static_cast<uint16_t>(pData[3] | (pData[4] << 8));
    pData += 5;
    uSize -= 5;
  }
  cVI2_CBRegistry& reg = s_pDB->GetRegistry();
  reg.Clear();
  const auto Register = [&reg](uint16_t uIndex) {
    return reg.RegisterCallback(&NdsFileFuzzPrimer, static_cast<int32_t>(XID(cNDS_System::kFieldType, uIndex).ToU32()), 0);
  };
  const bool bFirst = Register(auIndex[0]);
  s_pDB->LoadFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.jsn");
  const bool bSecond = Register(auIndex[1]);
  // Index 0 and indices past the table are refused.
  for (const auto& [bTaken, uIndex] : {std::pair{bFirst, auIndex[0]}, std::pair{bSecond, auIndex[1]}})
    if (bTaken && (uIndex == 0 || uIndex >= cVI2_CBRegistry::kCapacity)) std::abort();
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
    // Its primer is the registered one, or none.
    const cNDS_DataCallback pfn = pField->GetCallback();
    const bool bRegistered = (bFirst && i == auIndex[0]) || (bSecond && i == auIndex[1]);
    if (bRegistered ? pfn != &NdsFileFuzzPrimer : pfn != nullptr) std::abort();
    pField->GetContext();
    // A field of a known context is found by its name (a few per input,
    // each search walks the table).
    if (++uSearched <= 16 && s_pDB->FindField(pField->m_ContextID, pField->m_Name.c_str()) == nullptr &&
        pField->m_Name.IsNotEmpty() && pField->GetContext())
      std::abort();
  }
  return 0;
}
