#include <gtest/gtest.h>

#include "game/saves/ProfileMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(ProfileManTest, KeepsNetworkAndLocalMatchEndsApart) {
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
  QebPtr<ProfileMan> pProfile(new ProfileMan);
  EXPECT_EQ(ProfileMan::GetInstance(), pProfile.Get());
  EXPECT_EQ(pProfile->GetLastLocalOutcome(), ProfileMan::kNoOutcome);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), ProfileMan::kNoOutcome);

  pProfile->OnLocalMatchEnd(3);
  pProfile->OnNetworkMatchEnd(2);
  pProfile->OnLocalMatchEnd(2);
  EXPECT_EQ(pProfile->GetLocalMatchEndCount(), 2u);
  EXPECT_EQ(pProfile->GetNetworkMatchEndCount(), 1u);
  EXPECT_EQ(pProfile->GetLastLocalOutcome(), 2);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), 2);
  pProfile->OnNetworkMatchEnd(3);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), 3);
  EXPECT_EQ(pProfile->GetLocalMatchEndCount(), 2u);

  pProfile = nullptr;
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
}

TEST(ProfileManTest, ASecondManagerIsReportedAndTheFirstLeavesItAlone) {
  QebPtr<ProfileMan> pFirst(new ProfileMan);
  QebAssertCapture asserts;
  QebPtr<ProfileMan> pSecond(new ProfileMan);
  EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pFirst = nullptr;  // not the instance: leaves it in place
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pSecond = nullptr;
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
}

}  // namespace
