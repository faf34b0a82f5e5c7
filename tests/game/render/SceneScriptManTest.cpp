/*
 * Checks that scene layer names are looked up by exact text in the SceneLayerNames table, and that
 * the shipped scene script parses and defines every one of them. The first test covers the table
 * alone; the second reads the script from the data folder and searches the parsed result, so a
 * name changed on one side only makes it fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "game/render/SceneScriptMan.h"
#include "qeb/xrm/SceneScript.h"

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
      // A null name is replaced for the message, since a null char pointer must not be streamed.
      EXPECT_EQ(pszFound, nullptr) << (c.pszName ? c.pszName : "(null)");
    } else {
      // Compares addresses, not text: the answer must be the table's own string, not the pointer
      // passed in.
      EXPECT_EQ(pszFound, SceneLayerNames[c.iIndex]) << c.pszName;
    }
  }
  // Every layer name has the pass:layer form or is a bare layer name, and
  // each is listed once.
  for (uint32_t i = 0; i < kSceneLayerNameCount; ++i) {
    // With a duplicate, the search would stop at the earlier entry and the later index would fail
    // here.
    EXPECT_EQ(FindSceneLayerName(SceneLayerNames[i]), SceneLayerNames[i]) << i;
    EXPECT_EQ(std::strchr(SceneLayerNames[i], '/'), nullptr) << SceneLayerNames[i];
  }
  // The script's path sits in the same array but outside the layer count, which is why the lookup
  // above rejects it.
  EXPECT_STREQ(SceneLayerNames[kSceneScriptPath], "bootCommon:/Scripts/SceneScript.xss");
}

namespace {
// The game's own scene script, as the data folder ships it.
std::string SceneScriptManReadDefault() {
  // Without the variable the path is relative to the working directory. A file that cannot be
  // opened gives an empty string, which the caller asserts against.
  const char* pszRoot = std::getenv("QEB_SOURCE_DIR");
  std::ifstream in(std::string(pszRoot ? pszRoot : ".") + "/data/Scripts/SceneScript.xss", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(SceneScriptManTest, TheDefaultScriptParsesAndHoldsEveryLayerName) {
  const std::string strText = SceneScriptManReadDefault();
  ASSERT_FALSE(strText.empty());
  auto* pScript = new SceneScript(1280, 720);
  // The script is reference counted and held by a raw pointer. Only EXPECT checks follow, so a
  // failure cannot return early and skip the Release at the end.
  pScript->AddRef();
  EXPECT_EQ(pScript->Parse(strText.c_str()), 0) << pScript->GetErrorLineBefore() << ">>>"
                                                << pScript->GetErrorLineAfter();
  for (uint32_t i = 0; i < kSceneLayerNameCount; ++i)
    EXPECT_NE(pScript->FindLayer(SceneLayerNames[i]), nullptr) << SceneLayerNames[i];
  for (const char* pszPass : {"Pass_OMGOccluder", "BakePass", "RandomGenerationPreview", "FishTankPass",
                              "WaterReflectionPassBack", "WaterReflectionPassFront", "UIPass", "DamagePass"})
    EXPECT_NE(pScript->FindPass(pszPass), nullptr) << pszPass;
  EXPECT_NE(pScript->FindLayer("UIPass:PPL_NEWGUI_7_OVERLAY"), nullptr);
  EXPECT_NE(pScript->FindLayer("DamagePass:Damage"), nullptr);
  pScript->Release();
}
