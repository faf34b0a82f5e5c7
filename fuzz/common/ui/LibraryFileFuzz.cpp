// Loads arbitrary text as a front-end library file, item blocks included:
// it loads or is refused, and a loaded scene holds a consistent item tree
// that updates, draws and saves.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

namespace LibraryFileFuzz {
// Every item of the table hangs in the tree under the root, once.
void Check(cVI2_2DScene& scene) {
  if (!scene.GetRoot()) std::abort();
  if (static_cast<uint32_t>(scene.GetRoot()->CountNodes()) != scene.CountItems()) std::abort();
  if (scene.GetTableLength() > cVI2_2DScene::kMaxItems) std::abort();
  scene.Update(1.0, 1.0f / 60.0f);
  scene.Render();
  Json::Value block;
  if (!scene.SaveJSON(block)) std::abort();
}
}  // namespace LibraryFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  if (p2D->LoadLibraryFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), "fuzz.lib", &scene))
    LibraryFileFuzz::Check(scene);
  return 0;
}
