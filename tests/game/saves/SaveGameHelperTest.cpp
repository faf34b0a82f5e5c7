#include <gtest/gtest.h>

#include "game/saves/SaveGameHelper.h"

namespace {

TEST(SaveGameHelperTest, WritesThePrimaryGamersMatchData) {
  SaveGameHelper::Clear();
  SaveGameHelper::SetPrimaryGamer(0x1122334455667788ull);
  SaveGameHelper::SetInMatch(true);
  SaveGameHelper::SetLastTheme("Farm");
  SaveGameHelper::SetLastPlayed(7, 2);
  SaveGameHelper::SetPrimaryGamer(42);
  SaveGameHelper::SetLastTheme("Arctic");
  const SaveGameHelper::MatchData* pFirst = SaveGameHelper::Find(0x1122334455667788ull);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(pFirst->m_bInMatch);
  EXPECT_EQ(pFirst->m_LastTheme, "Farm");
  EXPECT_EQ(pFirst->m_LastPlayedMission, 7u);
  EXPECT_EQ(pFirst->m_LastPlayedType, 2u);
  EXPECT_EQ(pFirst->m_LastPlayedCount, 1u);
  ASSERT_NE(SaveGameHelper::Find(42), nullptr);
  EXPECT_EQ(SaveGameHelper::Find(42)->m_LastTheme, "Arctic");
  EXPECT_FALSE(SaveGameHelper::Find(42)->m_bInMatch);
  EXPECT_EQ(SaveGameHelper::Find(43), nullptr);
  SaveGameHelper::Clear();
  EXPECT_EQ(SaveGameHelper::Find(42), nullptr);
}

}  // namespace

#include "game/input/UserMan.h"

namespace {

TEST(SaveGameHelperTest, TheSignedInPrimaryUserIsTheGamerWritten) {
  SaveGameHelper::Clear();
  UserMan::GetInstance()->Clear();
  SaveGameHelper::SetPrimaryGamer(5);
  EXPECT_EQ(SaveGameHelper::GetPrimaryGamer(), 5u);  // nobody signed in
  UserMan::GetInstance()->SetPeep(1, true, Sibling());
  UserMan::GetInstance()->SetPrimaryPeep(1);
  const uint64_t uGamer = UserMan::GetInstance()->GetPeepSibling(1).GetGamerCode();
  EXPECT_EQ(SaveGameHelper::GetPrimaryGamer(), uGamer);
  SaveGameHelper::SetInMatch(true);
  ASSERT_NE(SaveGameHelper::Find(uGamer), nullptr);
  EXPECT_TRUE(SaveGameHelper::Find(uGamer)->m_bInMatch);
  UserMan::GetInstance()->Clear();
  SaveGameHelper::Clear();
}

}  // namespace

namespace {

TEST(SaveGameHelperTest, TrainingKeepsTheBestTimeAndCompletionsArePerGamer) {
  SaveGameHelper::Clear();
  UserMan::GetInstance()->Clear();
  SaveGameHelper::SetPrimaryGamer(7);
  EXPECT_FALSE(SaveGameHelper::GetTrainingCompleted(3));
  EXPECT_EQ(SaveGameHelper::GetTrainingMedalTime(3), -1.0f);
  // The medal time is the best one: a slower run keeps it, a faster one
  // replaces it; a time that is no time changes nothing.
  static const struct {
    float fTime;
    float fMedal;
  } kRuns[] = {{42.5f, 42.5f}, {50.0f, 42.5f}, {30.25f, 30.25f}, {-1.0f, 30.25f}, {30.5f, 30.25f}};
  for (const auto& run : kRuns) {
    SaveGameHelper::RecordTrainingResult(3, run.fTime);
    EXPECT_TRUE(SaveGameHelper::GetTrainingCompleted(3));
    EXPECT_EQ(SaveGameHelper::GetTrainingMedalTime(3), run.fMedal) << run.fTime;
  }
  SaveGameHelper::RecordTrainingResult(4, -2.0f);
  EXPECT_FALSE(SaveGameHelper::GetTrainingCompleted(4));

  SaveGameHelper::SetCampaignCompleted(11);
  SaveGameHelper::SetChallengeCompleted(12);
  EXPECT_TRUE(SaveGameHelper::GetCampaignCompleted(11));
  EXPECT_FALSE(SaveGameHelper::GetCampaignCompleted(12));
  EXPECT_TRUE(SaveGameHelper::GetChallengeCompleted(12));
  // Another gamer has none of it.
  SaveGameHelper::SetPrimaryGamer(8);
  EXPECT_FALSE(SaveGameHelper::GetTrainingCompleted(3));
  EXPECT_FALSE(SaveGameHelper::GetCampaignCompleted(11));
  SaveGameHelper::Clear();
}

}  // namespace
