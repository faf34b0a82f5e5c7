// The front end's engine-object item as `zarns` runs it: a flow that opens
// on a scene holding one engine-object item, whose UI 3-D scene resource
// names the creature's mesh ("Zarn", registered by the in-game bundle at
// boot) and whose default animation is its "Breathe" loop. The item draws
// the mesh through the 3-D scratch camera into its rectangle of the
// capture surface and shows that rectangle as a quad in the middle of the
// screen. In a window the creature stands there upright, facing right (+x,
// its tail on the left), breathing: two frames half a second apart are the
// golden pictures tests/shell/golden/FrontEndEngineObjectFrame000200.png
// and ...000230.png. Without a window the same scene runs to the run's
// time limit and the program ends cleanly: the item hands its capture back
// after the render manager has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Start -> Show (the scene below), where the run stays.
const char* const kShowFlow = R"({"system": {"version": 1.0, "loopMax": 2}, "list": {
 "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
       "m_LinkName": "Show", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425569}}}},
 "1": {"m_id": 655425569, "m_Name": "Show", "m_MenuFilename": "PQX_EngineObject.scn", "m_MusicName": "None"}}})";

// The item: type 7019, index 3; its resource the 3-D scene resource 2
// ((9001 << 16) | 2); 600 x 600 UI units in the middle of the screen.
const char* const kShowScene = R"({"scene": {"m_filename": "PQX_EngineObject.scn", "loopMax": 4, "list": {
 "3": {"general": {"m_id": 459997187, "m_Name": "QEB_Zarn", "m_ParentID": 0, "m_ResID": 589889538, "m_Layer": 1,
       "m_Rect": {"x": 0, "y": 0, "w": 600, "h": 600}, "m_Scale": {"x": 1, "y": 1, "z": 1},
       "m_Colours": {"0": {"r": 1, "g": 1, "b": 1, "a": 1}, "1": {"r": 1, "g": 1, "b": 1, "a": 1},
                     "2": {"r": 1, "g": 1, "b": 1, "a": 1}, "3": {"r": 1, "g": 1, "b": 1, "a": 1}}},
       "flags": {"m_bActive": true, "m_bParentActive": true},
       "qeb": {"m_bDefaultLooping": true, "m_bAutoZ": true, "m_DefaultAnimName": "Breathe",
               "m_CameraPositionX": 0, "m_CameraPositionY": 0, "m_CameraPositionZ": 0, "m_ParentQEBID": 0,
               "m_CompositeMode": 0}}}}})";

// The data with the scene, its flow and the mesh's resource line.
void PrepareShow(const ScratchData& data, const std::string& strConfig) {
  data.Write("Scripts/GameOptions.txt", zarnstest::OptionsWithoutAutoExec(data));
  data.Write("UIData/system/system.flw", kShowFlow);
  data.Write("UIData/menus/PQX_EngineObject.scn", kShowScene);
  std::string strList = data.Read("UIData/system/ui_reslist.txt");
  const size_t uEnd = strList.rfind("[END]");
  ASSERT_NE(uEnd, std::string::npos) << strList;
  strList.insert(uEnd, "[DIR] meshes/\n[MESH] 2 Zarn.xDesc\n");
  data.Write("UIData/system/ui_reslist.txt", strList);
  data.Write("Default.cfg", strConfig);
}

void ExpectTheMeshWasMade(const std::string& strLog) {
  EXPECT_NE(strLog.find("Flow scene 'Show' entered"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("Problem "), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
}

// The item's quad on the 800 x 600 picture (the UI's 1920 x 1080 at 5/12,
// 75 rows below the top), and the creature's pink skin inside it.
struct Box {
  unsigned x0, y0, x1, y1;
};
constexpr Box kItem = {275, 175, 525, 425};

bool IsSkin(unsigned c) {
  const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
  return r > 180 && r > g + 40 && r > b + 30;
}

// Skin pixels inside the box and outside it, and the mean column of
// those inside.
struct SkinCount {
  size_t uInside = 0, uOutside = 0;
  double fMeanX = 0.0;
};
SkinCount CountSkin(const goldentest::Picture& picture) {
  SkinCount count;
  double fSumX = 0.0;
  for (unsigned y = 0; y < picture.uHeight; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x) {
      if (!IsSkin(picture.RGB(x, y))) continue;
      const bool bInside = x >= kItem.x0 && x < kItem.x1 && y >= kItem.y0 && y < kItem.y1;
      (bInside ? count.uInside : count.uOutside) += 1;
      if (bInside) fSumX += x;
    }
  if (count.uInside) count.fMeanX = fSumX / static_cast<double>(count.uInside);
  return count;
}

TEST(ZarnsEngineObjectItemTest, InAWindowTheItemShowsTheCreatureMeshBreathingInItsRectangle) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("engine_object_window", ScratchData::Copy::kHardLinks);
  PrepareShow(data, "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "200,230", "Frame000230.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ExpectTheMeshWasMade(run.strOutput);
  goldentest::Picture first, second;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame000200.png", first));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame000230.png", second));
  ASSERT_EQ(first.uWidth, 800u);
  ASSERT_EQ(first.uHeight, 600u);
  // The creature is there, in the item's rectangle only; its body sits
  // right of the middle and its tail (skin too) reaches left, so skin
  // keeps to the middle third of the rectangle.
  const SkinCount skin = CountSkin(first);
  EXPECT_GT(skin.uInside, 400u);
  EXPECT_EQ(skin.uOutside, 0u);
  EXPECT_GT(skin.fMeanX, 350.0);
  EXPECT_LT(skin.fMeanX, 450.0);
  // It breathes: the two frames differ inside the rectangle, and nowhere
  // else.
  size_t uInside = 0, uOutside = 0;
  for (unsigned y = 0; y < first.uHeight; ++y)
    for (unsigned x = 0; x < first.uWidth; ++x)
      if (first.RGB(x, y) != second.RGB(x, y))
        (x >= kItem.x0 && x < kItem.x1 && y >= kItem.y0 && y < kItem.y1 ? uInside : uOutside) += 1;
  EXPECT_GT(uInside, 0u);
  EXPECT_EQ(uOutside, 0u);
  goldentest::ExpectGoldenPicture(shots / "Frame000200.png", "FrontEndEngineObjectFrame000200.png", "in_a_window", 3,
                                  0.002);
  goldentest::ExpectGoldenPicture(shots / "Frame000230.png", "FrontEndEngineObjectFrame000230.png", "in_a_window", 3,
                                  0.002);
}

TEST(ZarnsEngineObjectItemTest, WithoutAWindowTheSceneRunsToItsTimeLimitAndTheProgramEndsCleanly) {
  ScratchData data("engine_object_headless", ScratchData::Copy::kHardLinks);
  // The scene is entered within half a second of the start on a quiet
  // machine; the limit leaves it a few seconds of frames after that,
  // stretched by the load.
  PrepareShow(data, "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(3.0) + "\n");
  const RunResult run = data.Run({}, {"LP_NUM_THREADS=2"}, 120.0);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  ExpectTheMeshWasMade(run.strOutput);
  EXPECT_NE(run.strOutput.find("The run's time limit is up"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
}

}  // namespace
