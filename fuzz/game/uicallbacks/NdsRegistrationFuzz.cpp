// Loads arbitrary text as the data-binding database after the game's own
// registrar and checks it against the game's primers: a field without a
// primer, a primer without a field, a field index of 0 or past the table
// are reported or refused, never a crash; the count of unmatched ones
// agrees with the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/NDS_MasterRegister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static cNDS_System* s_pDB = [] {
    auto* pDB = new cNDS_System();
    pDB->Initialise({&NDS_MasterRegister});
    return pDB;
  }();
  s_pDB->LoadFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.jsn");
  uint32_t uExpected = 0;
  for (uint32_t u = 1; u < cNDS_System::kFieldSlots; ++u) {
    const uint16_t uIndex = static_cast<uint16_t>(u);
    const cNDS_Field* pField = s_pDB->GetFieldByIndex(uIndex);
    const cVI2_CBFunction pfnRegistered =
        s_pDB->GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex));
    uExpected += (pField != nullptr) != (pfnRegistered != nullptr);
    // A field holds the primer registered for its index, or none.
    if (pField && reinterpret_cast<cVI2_CBFunction>(pField->GetCallback()) != pfnRegistered) std::abort();
  }
  if (s_pDB->GetFieldByIndex(0) != nullptr) std::abort();
  if (NDS_CheckRegistration(*s_pDB) != uExpected) std::abort();
  return 0;
}
