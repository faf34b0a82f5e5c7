// A training mission as `zarns` draws it off screen (800 x 600): the target
// practice played as "Training1" (tests/shell/TrainingMissionData.h). As
// the round starts, the HUD shows the training's intro panel low in the
// middle: "Training" in gold over the mission's title and its gold medal
// time ("Training 1", "01:00.00"), on a dark plate (tick 40); the first hot
// seat takes it away (tick 80, "Get ready!" in its place). The intro's
// picture is tests/shell/golden/MissionIntroTick000040.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/TrainingMissionData.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using shelltest::TickPictureName;

constexpr uint32_t kIntroTick = 40;
constexpr uint32_t kHotSeatTick = 80;

// The intro panel's box in the picture (its plate, 760 x 200 UI units at
// 200 below the middle: the UI's 1920 units across are 800 pixels).
struct MissionIntroBox {
  unsigned x0, y0, x1, y1;
};
constexpr MissionIntroBox kIntro = {245, 345, 555, 425};

// Gold pixels of the box (the panel's heading and caption).
size_t CountGold(const goldentest::Picture& picture, const MissionIntroBox& box) {
  size_t uCount = 0;
  for (unsigned y = box.y0; y < box.y1 && y < picture.uHeight; ++y)
    for (unsigned x = box.x0; x < box.x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y), r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      uCount += (r > 200 && g > 150 && b < 110) ? 1u : 0u;
    }
  return uCount;
}

}  // namespace

TEST(ZarnsMissionIntroTest, ATrainingMissionShowsItsIntroPanelUntilTheFirstHotSeat) {
  zarnstest::ScratchData data("mission_intro");
  ASSERT_TRUE(shelltest::PlayTheTargetPracticeAsATrainingMission(data))
      << "the game options or the world are not as expected";
  const shelltest::DrawnTicksRun run = shelltest::RunDrawnToTicks(data, {}, {"/AA:None"}, {kIntroTick, kHotSeatTick});
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  size_t uAt = 0;
  for (const char* pszLine : {"HUD: the mission's intro panel 'MNU_TrainingIntro' shows", "HUD state 9 -> 10"}) {
    const size_t uFound = strLog.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << "not logged in its place: " << pszLine << "\n" << strLog;
    uAt = uFound + 1;
  }
  goldentest::Picture intro, hotSeat;
  ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kIntroTick), intro)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kHotSeatTick), hotSeat)) << strLog;
  EXPECT_GT(CountGold(intro, kIntro), 60u) << "the intro's gold heading and caption";
  EXPECT_LT(CountGold(hotSeat, kIntro), 10u) << "the intro is gone in the hot seat";
  goldentest::ExpectGoldenPicture(run.pictures / TickPictureName(kIntroTick), "MissionIntroTick000040.png",
                                  "off screen", 8, 0.01);
}
