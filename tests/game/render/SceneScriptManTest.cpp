#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/render/SceneScriptMan.h"

TEST(SceneScriptManTest, LayerNamesAreFoundExactlyAndAnswerTheTablesOwnText) {
  struct Case {
    const char* pszName;
    int32_t iIndex;  // -1: not a layer name
  } const kCases[] = {
      {"FWDP_Transparent:WS_RenderGeometry_Wind", 0},
      {"DRL_RenderGeometry_GuiBG", 12},
      {"PostProcessA:PPL_Fade", 22},
      {"LoadingScreen:FINAL_LoadingScreen", 26},
      {"postprocessa:ppl_fade", -1},                // the case counts
      {"PostProcessA:PPL_Fade ", -1},               // so does every character
      {"bootCommon:/Scripts/SceneScript.xss", -1},  // the script's path is no layer
      {"", -1},
      {nullptr, -1},
  };
  for (const Case& c : kCases) {
    const char* pszFound = FindSceneLayerName(c.pszName);
    if (c.iIndex < 0) {
      EXPECT_EQ(pszFound, nullptr) << (c.pszName ? c.pszName : "(null)");
    } else {
      EXPECT_EQ(pszFound, SceneLayerNames[c.iIndex]) << c.pszName;
    }
  }
  // Every layer name has the pass:layer form or is a bare layer name, and
  // each is listed once.
  for (uint32_t i = 0; i < kSceneLayerNameCount; ++i) {
    EXPECT_EQ(FindSceneLayerName(SceneLayerNames[i]), SceneLayerNames[i]) << i;
    EXPECT_EQ(std::strchr(SceneLayerNames[i], '/'), nullptr) << SceneLayerNames[i];
  }
  EXPECT_STREQ(SceneLayerNames[kSceneScriptPath], "bootCommon:/Scripts/SceneScript.xss");
}
