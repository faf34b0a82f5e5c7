// The activity register: slots, handles, the full register, interest times
// and the interest names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "game/creatures/ZarnMan.h"
#include "game/match/ActivityMan.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Records stay packed: removing slot 0 puts the last record, handle 3, there, so the live ones are
// always slots 0 to count - 1. Slot 2 is then emptied to handle 0 and no owner.
TEST(ActivityManTest, RemovingMovesTheLastRecordIntoTheGapAndClearsItsSlot) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t a = pMan->AddActivity({11, 0});
  const int32_t b = pMan->AddActivity({12, 0});
  const int32_t c = pMan->AddActivity({13, 0});
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{1, 2, 3}));
  // Only the first activity gets an interest, so the update at 4.0 stamps slot 0 alone. After the
  // removal that 4.0 is read for the third activity, which has no interest of its own: start times
  // are kept per slot and do not travel with a moved record.
  pMan->SetInterest(a, Interest::kInterest_Low);
  pMan->LogicUpdate(4.0f);
  pMan->RemoveActivity(a);
  EXPECT_EQ(pMan->GetCount(), 2);
  EXPECT_EQ(pMan->GetRecord(0).m_Handle, c);
  EXPECT_EQ(pMan->GetRecord(2).m_Handle, 0);
  EXPECT_TRUE(pMan->GetRecord(2).GetOwner().IsNone());
  EXPECT_EQ(pMan->GetInterestStart(0), 4.0f);  // the start time stays with the slot
  EXPECT_EQ(pMan->GetInterestByOwner({13, 0}), Interest::kInterest_None);
  pMan->RemoveActivity(99);  // unknown: nothing happens
  EXPECT_EQ(pMan->GetCount(), 2);
}

// Handles come from a running count, not from the slot. The 256 adds return 1 to 256, and the
// refused one uses up no number. The add after the removal of handle 10 therefore returns 257, and
// an old copy of handle 10 can't name the newcomer.
TEST(ActivityManTest, TheRegisterHoldsAtMost256AndHandlesAreNeverReused) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  for (int32_t i = 0; i < ActivityMan::kMaxActivities; ++i) ASSERT_EQ(pMan->AddActivity({uint32_t(i), 0}), i + 1);
  EXPECT_EQ(pMan->AddActivity({999, 0}), -1);  // the 257th is refused
  EXPECT_EQ(pMan->GetCount(), 256);
  pMan->RemoveActivity(10);
  EXPECT_EQ(pMan->AddActivity({1000, 0}), 257);
}

// A start time of 0 means not stamped yet. A tick writes its own time only over a 0 and only for
// an activity with an interest, so the ticks at 2.0 and 3.0 leave 2.0.
TEST(ActivityManTest, InterestStartIsStampedAtTheNextTickAndResetBySetInterest) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t h = pMan->AddActivity({5, 1});
  pMan->LogicUpdate(1.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 0.0f);  // kInterest_None is not interesting
  pMan->SetInterest(h, Interest::kInterest_Low);
  pMan->LogicUpdate(2.0f);
  pMan->LogicUpdate(3.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 2.0f);
  // Setting the interest restarts the clock even when the value is the same: the start drops back
  // to 0 until the tick at 5.0 stamps it.
  pMan->SetInterest(h, Interest::kInterest_Low);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 0.0f);
  pMan->LogicUpdate(5.0f);
  EXPECT_EQ(pMan->GetInterestStartByOwner({5, 1}), 5.0f);
  // An owner that is not in the register gets the largest finite float, not 0, so it can't be
  // mistaken for an activity still waiting for its stamp.
  EXPECT_EQ(pMan->GetInterestStartByOwner({6, 1}), 3.4028235e38f);
  // Only flagged activities hold the turn.
  EXPECT_FALSE(pMan->IsActivityInProgress());
  pMan->SetActivityFlag(h, 1);
  EXPECT_TRUE(pMan->IsActivityInProgress());
  int32_t n = 0;
  // Both ends of the range count: an activity at Low is found with Low as the upper bound. The
  // number of owners comes back through n.
  const ActivityOwner* pOwners = pMan->GetOwnersByInterest(Interest::kInterest_VeryLow, Interest::kInterest_Low, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pOwners[0].m_Index, 5u);
}

// The register marks its writes, so the per-tick checksums keep its hash
// while nothing changes: after each write the kept hash is the fresh one
// and no kept hash is stale. Setting a value again leaves no mark, but a
// value of -0 over 0 (equal as numbers, not as bytes) must.
TEST(ActivityManTest, TheTickSumsKeptHashFollowsEveryWriteToTheRegister) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  pMan->Initialize();
  // The kept hashes rely on these marks, so the steps below would prove nothing without them.
  ASSERT_TRUE(pMan->MarksLogicalWrites());
  int32_t a = -1, b = -1;
  float fNow = 0.0f;
  // The steps run in order on one register. The lambdas capture by reference because a and b get
  // their handles only in the "added" step, and every later step that uses them needs it to have
  // run.
  const std::pair<const char*, std::function<void()>> kSteps[] = {
      {"quiet", [] {}},
      {"added",
       [&] {
         a = pMan->AddActivity({5, 1});
         b = pMan->AddActivity({6, 1});
       }},
      {"interest", [&] { pMan->SetInterest(a, Interest::kInterest_Low); }},
      {"the same interest", [&] { pMan->SetInterest(a, Interest::kInterest_Low); }},
      {"flagged", [&] { pMan->SetActivityFlag(b, 1); }},
      {"flagged again", [&] { pMan->SetActivityFlag(b, 1); }},
      {"a zero value", [&] { pMan->SetActivityValue(a, 0.0f); }},
      {"a negative zero",
       [&] {
         pMan->SetActivityValue(a, -0.0f);
         // A comparison with 0 would pass for either sign, so only the sign bit shows that the
         // write got through. Record 0 belongs to a, which was added first.
         EXPECT_TRUE(std::signbit(pMan->GetRecord(0).m_Value));
       }},
      {"a value", [&] { pMan->SetActivityValue(b, 2.5f); }},
      {"an owner",
       [&] {
         pMan->SetActivityOwner(b, {7, 2});
       }},
      {"a tick", [&] { pMan->LogicUpdate(fNow += 1.0f); }},
      {"removed", [&] { pMan->RemoveActivity(a); }},
      {"cleared", [&] { pMan->Clear(); }},
  };
  uint32_t uTick = 0;
  for (const auto& [pszWhat, write] : kSteps) {
    write();
    // The fresh hash is worked out from the present state, which makes it the yardstick for the
    // kept one. A write that left no mark would show up as a difference here.
    const uint32_t uFresh = TickSums::StateHash(uTick, pMan.Get());
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pMan.Get()), uFresh) << pszWhat;
    uint32_t uStale = 0;
    // The second call asks for a check of the kept hashes and gets the number of stale ones
    // through its last argument.
    TickSums::KeptStateHash(uTick, pMan.Get(), true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat;
    ++uTick;
  }
}

// During a simulation an add returns -1, the same answer as from a full register, and a new
// interest is dropped without a report.
TEST(ActivityManTest, InsideASimulationNothingChanges) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  const int32_t h = pMan->AddActivity({5, 0});
  Property::SetSimulationUpdate(true);
  EXPECT_EQ(pMan->AddActivity({6, 0}), -1);
  pMan->SetInterest(h, Interest::kInterest_Max);
  // The switch is static and outlives this test, so it has to be turned off again or later tests
  // would find their registers frozen.
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(pMan->GetInterestByOwner({5, 0}), Interest::kInterest_None);
  EXPECT_EQ(pMan->GetCount(), 1);
}

// The return value does not tell a refusal: it is the block's size either way. The proof is the
// count, which stays at 2 although the block was saved with one activity.
TEST(ActivityManTest, ARestoredBlockWithABadCountIsRefusedWhole) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  pMan->AddActivity({1, 0});
  std::vector<uint8_t> block(pMan->GetDataSize());
  pMan->SaveData(block.data());
  const int32_t iBad = 300;
  // The count is the first four bytes of the block, and 300 is beyond the 256 records there are.
  std::memcpy(block.data(), &iBad, 4);
  pMan->AddActivity({2, 0});
  EXPECT_EQ(pMan->RestoreData(block.data()), 6153u);
  EXPECT_EQ(pMan->GetCount(), 2);  // unchanged
}

// Owners are logical references: the source sits in what was a padding
// byte of the record, so the block keeps its layout, and a block naming a
// source this build does not know is refused whole.
TEST(ActivityManTest, AnOwnersSourceIsSavedInTheRecordAndAnUnknownSourceIsRefused) {
  QebPtr<ActivityMan> pMan = new ActivityMan;
  pMan->AddActivity(ActivityOwner::Of(kActivitySource_Explosion, 0, 3));
  pMan->AddActivity(ActivityOwner::Of(kActivitySource_Zarn, 7, ZarnMan::kDeathActivityWord));
  std::vector<uint8_t> block(pMan->GetDataSize());
  pMan->SaveData(block.data());
  // The records start 8 bytes into the block. Within a record the source is at byte 5, the owner's
  // index at 16 and its word at 20.
  const size_t uSecond = 8 + sizeof(ActivityMan::Record);
  EXPECT_EQ(block[8 + 5], kActivitySource_Explosion);
  EXPECT_EQ(block[8 + 6], 0u);
  EXPECT_EQ(block[8 + 20], 3u);  // the word: the explosion's slot
  EXPECT_EQ(block[uSecond + 5], kActivitySource_Zarn);
  EXPECT_EQ(block[uSecond + 16], 7u);
  EXPECT_EQ(block[2 * sizeof(ActivityMan::Record) + 8 + 16], 0xFFu);  // a free record names no owner
  EXPECT_EQ(block[2 * sizeof(ActivityMan::Record) + 8 + 5], kActivitySource_Trackable);

  QebPtr<ActivityMan> pCopy;
  {
    // The old register is let go before the next one is made, so that two never exist side by
    // side.
    pMan = nullptr;
    pCopy = new ActivityMan;
  }
  EXPECT_EQ(pCopy->RestoreData(block.data()), 6153u);
  EXPECT_EQ(pCopy->GetCount(), 2);
  EXPECT_EQ(pCopy->GetRecord(1).GetOwner(), ActivityOwner::Of(kActivitySource_Zarn, 7, ZarnMan::kDeathActivityWord));
  EXPECT_EQ(pCopy->GetInterestByOwner(ActivityOwner::Of(kActivitySource_Zarn, 7)), Interest::kInterest_None);

  // Unknown sources, in a live record or a free one, are refused whole.
  for (size_t uAt : {size_t(8 + 5), size_t(8 + 100 * sizeof(ActivityMan::Record) + 5)}) {
    std::vector<uint8_t> bad = block;
    // The number of sources is one past the last valid source. The two offsets hit record 0, which
    // is live, and record 100, which is free because the block holds only two activities.
    bad[uAt] = kNumActivitySources;
    QebPtr<ActivityMan> pOther;
    pCopy = nullptr;
    pOther = new ActivityMan;
    // This owner is in no saved record, so finding it alone afterwards shows that nothing of the
    // bad block was taken over.
    pOther->AddActivity(ActivityOwner::Of(kActivitySource_Turn, 0));
    EXPECT_EQ(pOther->RestoreData(bad.data()), 6153u);
    ASSERT_EQ(pOther->GetCount(), 1) << uAt;
    EXPECT_EQ(pOther->GetRecord(0).GetOwner(), ActivityOwner::Of(kActivitySource_Turn, 0));
    pCopy = pOther;
  }
}

TEST(ActivityManTest, OwnersAreFoundThroughTheirSourcesResolverAndPeekedWithTheirWord) {
  struct Spot : BaseEntity {
    uint32_t m_uArgument = 0;
    void Peek(uint32_t, TrackableQuery& query, uint32_t uArgument) override {
      m_uArgument = uArgument;
      query.SetVector2(4.0f, 5.0f);
    }
  };
  // A lambda without captures can still use a static, which is how the resolver below reaches the
  // object.
  static Spot* s_pSpot = nullptr;
  QebPtr<Spot> pSpot = new Spot;
  s_pSpot = pSpot.Get();
  ActivityMan::SetOwnerResolver(kActivitySource_Crate,
                                [](uint32_t uIndex) -> Trackable* { return uIndex == 261 ? s_pSpot : nullptr; });
  TrackableQuery query;
  // The index 261 goes to the resolver and the word 9 goes on to the object's Peek. 261 does not
  // fit in a byte: cut down to one it would be 5, and the resolver would find nothing.
  ASSERT_TRUE(ActivityMan::PeekOwner(ActivityOwner::Of(kActivitySource_Crate, 261, 9), 0, query));
  EXPECT_EQ(pSpot->m_uArgument, 9u);
  float x = 0.0f, y = 0.0f;
  query.GetVector2(x, y);
  EXPECT_EQ(x, 4.0f);
  EXPECT_EQ(y, 5.0f);
  EXPECT_EQ(ActivityMan::ResolveOwner(ActivityOwner::Of(kActivitySource_Crate, 262)), nullptr);
  // A handle still finds a plain trackable (fixtures without a manager).
  EXPECT_EQ(ActivityMan::ResolveOwner({pSpot->GetHandle(), 0}), pSpot.Get());
  EXPECT_EQ(ActivityMan::ResolveOwner(ActivityOwner::None()), nullptr);
  ActivityOwner unknown = ActivityOwner::Of(kActivitySource_Crate, 261);
  unknown.m_Source = kNumActivitySources;
  EXPECT_EQ(ActivityMan::ResolveOwner(unknown), nullptr);
  // Without its manager a source finds nothing.
  ActivityMan::SetOwnerResolver(kActivitySource_Crate, nullptr);
  EXPECT_EQ(ActivityMan::ResolveOwner(ActivityOwner::Of(kActivitySource_Crate, 261)), nullptr);
  EXPECT_FALSE(ActivityMan::PeekOwner(ActivityOwner::Of(kActivitySource_Crate, 261), 0, query));
  // The static outlives the object it points to, so it is cleared before pSpot lets go.
  s_pSpot = nullptr;
}

TEST(ActivityManTest, InterestNames) {
  // The two lookups take different spellings: the short name gives 5, whatever its case, while the
  // full name passed to the short lookup does not.
  EXPECT_EQ(Interest::FromShortName("medium"), 5);
  EXPECT_EQ(Interest::FromShortName("kInterest_Medium"), 11);
  EXPECT_EQ(Interest::FromName("KINTEREST_ZARNMOVING"), 10);
  EXPECT_STREQ(Interest::GetName(12), "[unknown interest id]");
  EXPECT_STREQ(Interest::GetShortName(7), "ZarnFiring");
  QebPtr<ActivityMan> pMan = new ActivityMan;
  // 8 bytes in front, 256 records of 24 bytes (6144) and one more byte make 6153.
  EXPECT_EQ(pMan->GetDataSize(), 6153u);
}

}  // namespace
