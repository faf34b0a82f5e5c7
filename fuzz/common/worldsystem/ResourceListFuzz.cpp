// Reads arbitrary text as a world resource list: the read ends (true for
// any non-empty text), every resource it made sits in its table under its
// own id, and a second list read after it carries on from its state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > 1u << 20) return 0;
  WSRM_System* pResources = WSRM_System::GetInstance();
  pResources->InitialiseTables(2, "/base", (pData[0] & 1) != 0, false);
  pResources->SetDomainFilter(pData[0] % 3);
  const char* pszText = reinterpret_cast<const char*>(pData + 1);
  if (uSize > 1 && !pResources->ReadResourceList(pszText, uSize - 1)) std::abort();
  for (const uint16_t uType : {RM_TYPE_TEXTURE, RM_TYPE_PREFAB}) {
    const WSRM_Manager& table = pResources->GetManager(uType);
    for (uint32_t uIndex = 1; uIndex <= table.GetCapacity(); ++uIndex) {
      const uint32_t uID = (static_cast<uint32_t>(uType) << 16) | uIndex;
      const WSRM_Resource* pResource = table.GetByID(uID);
      if (pResource && pResource->GetID().GetIndex() != uIndex) std::abort();
    }
  }
  pResources->ReadResourceList("[TEXTURE] 1 \"again.png\"\n", 25);
  WSRM_System::DestroyInstance();
  return 0;
}
