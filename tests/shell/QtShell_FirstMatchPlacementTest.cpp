// The program as `zarns` runs it, on the data folder's own first match:
// every creature of the match is placed automatically onto the baked
// island, standing on its land rather than in the sea, and two runs place
// them at the same spots: the suite's shared play of the first match
// (FirstMatchRun.h), on every job thread and on one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "tests/game/app/FirstWorldTestSupport.h"
#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kPlacedText = "BaseZarnPlacerLogic: creature ";

TEST(QtShellFirstMatchPlacementTest, EveryCreatureStandsOnTheIslandAtTheSameSpotInTwoRuns) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  const std::vector<std::string> first = shelltest::LinesFrom(run.strManyLog, {kPlacedText});
  EXPECT_EQ(shelltest::LinesFrom(run.strOneLog, {kPlacedText}), first);
  ASSERT_EQ(first.size(), 8u);  // two teams of four, every one placed by the search

  // The island of the baked world, as the program loads it.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(apptest::LoadFirstWorld(bytes));
  WS_System* pWorld = WS_System::GetInstance();
  const WS_CollisionManager& collision = pWorld->GetCollisionManager();
  std::vector<int32_t> indices;
  for (const std::string& strLine : first) {
    int iIndex = -1;
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(
        std::sscanf(strLine.c_str(), "BaseZarnPlacerLogic: creature %d placed at (%f, %f)", &iIndex, &x, &y),
        3)
        << strLine;
    indices.push_back(iIndex);
    const int32_t ix = static_cast<int32_t>(std::floor(x)), iy = static_cast<int32_t>(std::floor(y));
    // Free where it stands, land under its feet: the creature's body (36
    // high, 16 of it below its position) rests on the land, lifted by half
    // its height at most.
    EXPECT_EQ(collision.IsPixelSolid(ix, iy), 0u) << strLine;
    int32_t iGround = iy;
    while (iGround > iy - 200 && collision.IsPixelSolid(ix, iGround) == 0) --iGround;
    EXPECT_GE(iGround, iy - 40) << strLine;
    EXPECT_LE(iGround, iy - 16) << strLine;
    // On the island, well above the sea.
    EXPECT_GE(x, 200.0f) << strLine;
    EXPECT_LE(x, 1400.0f) << strLine;
    EXPECT_GE(iGround, -300) << strLine;
  }
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
