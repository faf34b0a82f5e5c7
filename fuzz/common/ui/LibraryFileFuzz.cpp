// Loads arbitrary text as a front-end library file, item blocks included:
// it loads or is refused, and a loaded scene holds a consistent item tree
// that updates, draws and saves.
#include <cstddef>
#include <cstdint>

#include "UISceneFuzzCheck.h"
#include "common/ui/cVI2_2DSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  if (p2D->LoadLibraryFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.lib", &scene))
    UISceneFuzzCheck::Check(scene);
  return 0;
}
