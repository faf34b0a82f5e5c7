// The criterion of finishing a level with every driven vehicle kept, on a
// round with a real vehicle: the level's end counts the match's tank as
// kept only while it is in play with a human team's creature inside.
#include <gtest/gtest.h>

#include <string>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/progression/FinishLevelWithAllVehiclesCriterion.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"

namespace {

struct KeptTankCase {
  const char* pszWhat;
  bool bEnter;   // the current creature (a human team's) gets in
  bool bLeave;   // and out again
  bool bDestroy;  // the tank is destroyed under its driver
  bool bComplete;
};

const KeptTankCase kKeptTankCases[] = {
    {"driven by the player's creature", true, false, false, true},
    {"never entered: no driver", false, false, false, false},
    {"entered and left again", true, true, false, false},
    {"driven, then destroyed", true, false, true, false},
};

// Each case plays its own round.
class FinishLevelWithAllVehiclesMatchTest : public vehicletest::VehicleMatchTest,
                                            public ::testing::WithParamInterface<KeptTankCase> {};

TEST_P(FinishLevelWithAllVehiclesMatchTest, TheLevelsEndCountsTheTankKeptOnlyWhileAHumanDriverIsInIt) {
  const KeptTankCase& c = GetParam();
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pZarn, nullptr);
  if (c.bEnter) {
    WalkUpTo(pZarn, pTank);
    Tick(60);
    PressEnterExit();
    ASSERT_TRUE(TickUntil([&] { return pZarn->IsInVehicle(); }, 30));
  }
  if (c.bLeave) {
    Tick(30);
    PressEnterExit();
    ASSERT_TRUE(TickUntil([&] { return !pZarn->IsInVehicle(); }, 30));
  }
  if (c.bDestroy) {
    ASSERT_TRUE(VehicleMan::GetInstance()->ScheduleVehicleDeath(pTank->GetVehicleIndex()));
    ASSERT_TRUE(TickUntil([&] { return pTank->IsOutOfPlay() && !pZarn->IsInVehicle(); }, 900));
  }
  FinishLevelWithAllVehiclesCriterion criterion(QebPlatform::Gamer::CreateLocal(0xF1A7), 1, -1);
  criterion.Receive(kCE_LevelStarted, {});
  EXPECT_EQ(criterion.CountHumanDrivenVehicles(), c.bComplete ? 1u : 0u);
  criterion.Receive(kCE_LevelCompleted, {});
  EXPECT_EQ(criterion.IsComplete(false), c.bComplete);
  EXPECT_EQ(criterion.IsComplete(true), c.bComplete);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishLevelWithAllVehiclesMatchTest, ::testing::ValuesIn(kKeptTankCases),
                         [](const ::testing::TestParamInfo<KeptTankCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
