// What the scene-file and library-file fuzz targets ask of a loaded scene:
// every item of the table hangs in the tree under the root, once, and the
// scene updates, draws and saves.
#pragma once

#include <json/json.h>

#include <cstdlib>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"

namespace UISceneFuzzCheck {
inline void Check(cVI2_2DScene& scene) {
  if (!scene.GetRoot()) std::abort();
  if (static_cast<uint32_t>(scene.GetRoot()->CountNodes()) != scene.CountItems()) std::abort();
  if (scene.GetTableLength() > cVI2_2DScene::kMaxItems) std::abort();
  scene.Update(1.0, 1.0f / 60.0f);
  scene.Render();
  Json::Value block;
  if (!scene.SaveJSON(block)) std::abort();
}
}  // namespace UISceneFuzzCheck
