// Loads arbitrary text as a front-end scene file, item blocks included:
// it loads or is refused, and a loaded scene holds a consistent item tree
// that updates, draws and saves. The boot's checks of a scene file (what
// it lacks to be a scene, what a callback waits on in it) answer for any
// text without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "UISceneFuzzCheck.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  const char* pszText = reinterpret_cast<const char*>(pData);
  Json::Value document;
  std::string strErrors;
  if (cVI2_JsonRead::Parse(pszText, pszText + uSize, document, &strErrors))
    static_cast<void>(cVI2_2DSystem::DescribeUnusableSceneDocument(document));
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  if (p2D->LoadSceneFromText(pszText, static_cast<uint32_t>(uSize), "fuzz.scn", &scene)) {
    UISceneFuzzCheck::Check(scene);
    // Needs of the shipped callbacks' kinds: an item by name and a user
    // event on it.
    static constexpr cVI2_SceneNeed kNeeds[] = {{"Fade_Poly", 10}, {"MNU_Quit", 9}, {"MNU_Master", 9}};
    static_cast<void>(scene.DescribeUnmetNeed(kNeeds));
  }
  return 0;
}
