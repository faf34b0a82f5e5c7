// Reads arbitrary bytes as the UI resource list ("ui_reslist.txt"): every
// resource made is reachable by its XID under its own type, names stay
// within their limit, and every cursor entry names a texture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "qeb/xbase/QebAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  }
  if (uSize > 1u << 20) return 0;
  cRM_System* pSystem = cRM_System::GetInstance();
  pSystem->DestroyAllResources();
  pSystem->Reset();
  pSystem->Initialise(nullptr, 2, false);
  const std::string strBase = "root:/UIData/";
  pSystem->ReadResourceBuffer(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), strBase);
  for (uint16_t uType = cRM_System::kTypeScene; uType < cRM_System::kTypeMax; ++uType) {
    cRM_Manager* pManager = pSystem->GetManager(uType);
    if (!pManager) continue;
    for (uint32_t i = 1; i <= pManager->GetHighest(); ++i) {
      cRM_Resource* pResource = pManager->GetSlot(i);
      if (!pResource) continue;
      if (pResource->GetID().GetType() != uType || pResource->GetID().GetIndex() != i) std::abort();
      if (pSystem->GetResource(pResource->GetID()) != pResource) std::abort();
      // The base path, a folder and a name of at most 1023 bytes each.
      if (pResource->GetFileName().size() > strBase.size() + 2 * 1023) std::abort();
    }
  }
  for (int32_t i = 0; i < cRM_System::kMaxCursors; ++i) {
    const XID cursor = pSystem->GetCursorEntry(i);
    if (cursor.GetIndex() != 0 && !pSystem->GetCursorResource(i)) std::abort();
  }
  return 0;
}
