// The activity register: slots, handles, the full register, interest times
// and the interest names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/match/ActivityMan.h"
#include "game/tasktree/Property.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(ActivityManTest, RemovingMovesTheLastRecordIntoTheGapAndClearsItsSlot) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t a = pMan->AddActivity({11, 0});
  const int32_t b = pMan->AddActivity({12, 0});
  const int32_t c = pMan->AddActivity({13, 0});
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{1, 2, 3}));
  pMan->SetInterest(a, Interest::kInterest_Low);
  pMan->LogicUpdate(4.0f);
  pMan->RemoveActivity(a);
  EXPECT_EQ(pMan->GetCount(), 2);
  EXPECT_EQ(pMan->GetRecord(0).m_Handle, c);
  EXPECT_EQ(pMan->GetRecord(2).m_Handle, 0);
  EXPECT_TRUE(pMan->GetRecord(2).m_Owner.IsNone());
  EXPECT_EQ(pMan->GetInterestStart(0), 4.0f);  // the start time stays with the slot
  EXPECT_EQ(pMan->GetInterestByOwner({13, 0}), Interest::kInterest_None);
  pMan->RemoveActivity(99);  // unknown: nothing happens
  EXPECT_EQ(pMan->GetCount(), 2);
}

TEST(ActivityManTest, TheRegisterHoldsAtMost256AndHandlesAreNeverReused) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  for (int32_t i = 0; i < ActivityMan::kMaxActivities; ++i) ASSERT_EQ(pMan->AddActivity({uint32_t(i), 0}), i + 1);
  EXPECT_EQ(pMan->AddActivity({999, 0}), -1);  // the 257th is refused
  EXPECT_EQ(pMan->GetCount(), 256);
  pMan->RemoveActivity(10);
  EXPECT_EQ(pMan->AddActivity({1000, 0}), 257);
}

TEST(ActivityManTest, InterestStartIsStampedAtTheNextTickAndResetBySetInterest) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t h = pMan->AddActivity({5, 1});
  pMan->LogicUpdate(1.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 0.0f);  // kInterest_None is not interesting
  pMan->SetInterest(h, Interest::kInterest_Low);
  pMan->LogicUpdate(2.0f);
  pMan->LogicUpdate(3.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 2.0f);
  pMan->SetInterest(h, Interest::kInterest_Low);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 0.0f);
  pMan->LogicUpdate(5.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 5.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({6, 1}), 3.4028235e38f);
  // Only flagged activities hold the turn.
  EXPECT_FALSE(pMan->IsActivityInProgress());
  pMan->SetActivityFlag(h, 1);
  EXPECT_TRUE(pMan->IsActivityInProgress());
  int32_t n = 0;
  const ActivityOwner* pOwners = pMan->GetOwnersByInterest(Interest::kInterest_VeryLow, Interest::kInterest_Low, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pOwners[0].m_Handle, 5u);
}

TEST(ActivityManTest, InsideASimulationNothingChanges) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t h = pMan->AddActivity({5, 0});
  Property::SetSimulationUpdate(true);
  EXPECT_EQ(pMan->AddActivity({6, 0}), -1);
  pMan->SetInterest(h, Interest::kInterest_Max);
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(pMan->GetInterestByOwner({5, 0}), Interest::kInterest_None);
  EXPECT_EQ(pMan->GetCount(), 1);
}

TEST(ActivityManTest, ARestoredBlockWithABadCountIsRefusedWhole) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  pMan->AddActivity({1, 0});
  std::vector<uint8_t> block(pMan->GetDataSize());
  pMan->SaveData(block.data());
  const int32_t iBad = 300;
  std::memcpy(block.data(), &iBad, 4);
  pMan->AddActivity({2, 0});
  EXPECT_EQ(pMan->RestoreData(block.data()), 6153u);
  EXPECT_EQ(pMan->GetCount(), 2);  // unchanged
}

TEST(ActivityManTest, InterestNames) {
  EXPECT_EQ(Interest::FromShortName("medium"), 5);
  EXPECT_EQ(Interest::FromShortName("kInterest_Medium"), 11);
  EXPECT_EQ(Interest::FromName("KINTEREST_ZARNMOVING"), 10);
  EXPECT_STREQ(Interest::GetName(12), "[unknown interest id]");
  EXPECT_STREQ(Interest::GetShortName(7), "ZarnFiring");
  QebPtr<ActivityMan> pMan = new ActivityMan;
  EXPECT_EQ(pMan->GetDataSize(), 6153u);
}

}  // namespace
