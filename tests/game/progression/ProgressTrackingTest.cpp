#include <gtest/gtest.h>

#include <vector>

#include "game/progression/ProgressTracking.h"

namespace {

TEST(ProgressTrackingTest, MissionsWonAreKeptOnceInTheOrderFirstWon) {
  ProgressTracking* pProgress = ProgressTracking::GetInstance();
  pProgress->Clear();
  for (uint32_t uMission : {5u, 2u, 5u, 9u, 2u}) pProgress->OnMissionCompleted(uMission);
  EXPECT_EQ(pProgress->GetCompletedMissions(), (std::vector<uint32_t>{5, 2, 9}));
  EXPECT_TRUE(pProgress->IsMissionCompleted(9));
  EXPECT_FALSE(pProgress->IsMissionCompleted(3));
  pProgress->Clear();
}

}  // namespace
