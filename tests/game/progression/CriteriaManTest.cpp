// The criteria manager: which gamer records and deferred criteria each
// update serves, how events are queued and delivered (immediate ones at
// once, deferred ones on the update, the mission filter), slots, the save
// pass and the written state nodes; and the criterion base: the type table,
// the factory, the saved completion and the changed flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/CriteriaMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/TestCriteria.h"

using test_criteria::ParseBlock;
using test_criteria::TestCriterion;

namespace {

// A gamer is identified by its code alone: two calls with the same number name the same record,
// which the tests rely on when they add with one object and initialise with another.
QebPlatform::Gamer Gamer(uint64_t uCode) { return QebPlatform::Gamer::CreateLocal(uCode); }

// Each test builds a record in the same order: Add the criteria, InitialiseGamer to close the
// record, then one Tick that only opens the record window. Queued events and slice updates are
// seen from the second Tick on, so a test that leaves out the first one is off by a tick.
class CriteriaManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever save state an earlier test left behind, so that Initialise starts from
    // nothing.
    SaveGame::Shutdown();
    SaveGame::Initialise();
    m_pCriteria = new CriteriaMan;
  }
  void TearDown() override {
    // The manager is let go while the save system is still up, the reverse of the order in SetUp.
    m_pCriteria = nullptr;
    SaveGame::Shutdown();
    // The current mission id lives in a global cache, so it is dropped after each test to keep one
    // test's mission from filtering the next one's events.
    NUI_Cache::Destroy();
  }
  // Adds a criterion of the test kind from its block text (the inside of
  // the block, after the type name).
  int32_t Add(const QebPlatform::Gamer& gamer, const std::string& strBlock, bool bImmediate = false,
              int32_t iFilter = -1, uint32_t uIndex = 1, const char* pszOwner = "M") {
    // Whether a criterion is immediate follows from its type name, not from an argument of
    // AddCriterion. Both names must therefore make a TestCriterion while m_Kind is in force, or
    // Last() would not find the new object.
    QebPtr<QebScript::Datum> pBlock =
        ParseBlock(std::string(bImmediate ? "CurrentMission" : "CrateCollected") + " = { " + strBlock + " }");
    // Returns the slot taken, or -1 when nothing was added. The index becomes part of the
    // criterion's name and so selects its saved node: index 2 reads CrateCollected2.
    return m_pCriteria->AddCriterion(gamer, "Milestones", pszOwner, uIndex, pBlock.Get(), iFilter);
  }
  // Gives the criterion made most recently, so it has to be called straight after the Add it
  // belongs to. The log must not be empty.
  static TestCriterion* Last() { return TestCriterion::Log().back(); }
  void Tick(uint32_t uTicks = 1) {
    for (uint32_t u = 0; u < uTicks; ++u) m_pCriteria->LogicalUpdate(1.0f / 60.0f);
  }

  // Declared before the manager, so the test kind is installed before any criterion is made and
  // outlives the manager on destruction.
  test_criteria::TestKindScope m_Kind;
  QebPtr<CriteriaMan> m_pCriteria;
};

TEST_F(CriteriaManTest, TheFirstUpdateServesNoRecordAndLaterOnesServeTenAtATime) {
  struct Case {
    uint32_t uRecords;
    std::vector<std::vector<uint32_t>> served;  // records updated by ticks 1, 2, 3, 4
  };
  // With 12 records the window after the opening tick is the short one, 10 and 11, and only then
  // come 0 to 9. With 3 records there is a single window, so each later tick serves all of them.
  const Case aCases[] = {
      {3, {{}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
      {12, {{}, {10, 11}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11}}},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.uRecords);
    // Both rows share one manager. The second row again expects an empty first tick, so removing
    // the gamers must also reset the record window.
    m_pCriteria->RemoveAllGamers();
    TestCriterion::Log().clear();
    std::vector<TestCriterion*> criteria;
    for (uint32_t g = 0; g < c.uRecords; ++g) {
      ASSERT_EQ(Add(Gamer(100 + g), ""), 0);
      criteria.push_back(Last());
      m_pCriteria->InitialiseGamer(Gamer(100 + g));
    }
    for (const std::vector<uint32_t>& expected : c.served) {
      // The update counters only grow, so a record counts as served by this tick when its counter
      // differs from the copy taken just before.
      std::vector<uint32_t> before;
      for (TestCriterion* p : criteria) before.push_back(p->m_uUpdates);
      Tick();
      std::vector<uint32_t> served;
      for (uint32_t g = 0; g < c.uRecords; ++g)
        if (criteria[g]->m_uUpdates != before[g]) served.push_back(g);
      EXPECT_EQ(served, expected);
    }
  }
}

TEST_F(CriteriaManTest, DeferredCriteriaAreUpdatedFiftyPerTickAndThePassCompletesOnTheLastSlice) {
  const QebPlatform::Gamer gamer = Gamer(7);
  std::vector<TestCriterion*> criteria;
  for (uint32_t u = 0; u < 120; ++u) {
    ASSERT_EQ(Add(gamer, "", false, -1, u + 1), static_cast<int32_t>(u));
    criteria.push_back(Last());
  }
  m_pCriteria->InitialiseGamer(gamer);
  Tick();  // opens the record window
  // Asked for after the window is open, so the next tick already handles the first slice of the
  // pass.
  m_pCriteria->PrepareSave();
  EXPECT_FALSE(m_pCriteria->IsSavePassComplete());
  const uint32_t aSlices[3][2] = {{0, 50}, {50, 100}, {100, 120}};
  for (uint32_t t = 0; t < 3; ++t) {
    Tick();
    for (uint32_t u = 0; u < 120; ++u)
      EXPECT_EQ(criteria[u]->m_uUpdates, u < aSlices[t][1] ? 1u : 0u) << "tick " << t << " criterion " << u;
    EXPECT_EQ(m_pCriteria->IsSavePassComplete(), t == 2) << t;
  }
}

TEST_F(CriteriaManTest, FiftyEventsAreDeliveredPerTickAndTheRecordsAreKeptForReuse) {
  const QebPlatform::Gamer gamer = Gamer(8);
  ASSERT_EQ(Add(gamer, "Scalars = 1;"), 0);
  TestCriterion* pDeferred = Last();
  m_pCriteria->InitialiseGamer(gamer);
  Tick();
  for (uint32_t u = 0; u < 60; ++u) {
    // The value points at the loop variable, which changes with the next event. The check of
    // values 0 to 59 below holds only if the queue copies the number when the event is sent.
    const CriterionValue value{CriterionValue::kCVT_uint32, &u};
    m_pCriteria->SendEvent(gamer, kCE_ZarnKilled, &value, 1);
  }
  EXPECT_EQ(m_pCriteria->FindGamer(gamer)->m_uQueuedCount, 60u);
  EXPECT_TRUE(pDeferred->m_Events.empty());
  Tick();
  ASSERT_EQ(pDeferred->m_Events.size(), 50u);
  Tick();
  ASSERT_EQ(pDeferred->m_Events.size(), 60u);
  // Posting order is kept across the two ticks.
  for (uint32_t u = 0; u < 60; ++u) EXPECT_EQ(pDeferred->m_Events[u].values[0].m_uValue, u) << u;
  const CriteriaMan::GamerCriteria* pRecord = m_pCriteria->FindGamer(gamer);
  EXPECT_EQ(pRecord->m_uQueuedCount, 0u);
  // The count of waiting events falls to 0 but the 60 event objects stay in the queue. A free one
  // is marked with kNumCriterionEvents, an id no real event has, so the count and not the vector's
  // size tells how many events wait.
  EXPECT_EQ(pRecord->m_Queue.size(), 60u);
  for (const auto& pEvent : pRecord->m_Queue) EXPECT_EQ(pEvent->m_eEvent, static_cast<uint32_t>(kNumCriterionEvents));
}

// A criterion is handed only the events its kind takes, and every level
// start; an id beyond the table goes only to a kind that takes every event.
// Immediate and deferred criteria alike; one that takes none of a batch's
// events is passed over.
TEST_F(CriteriaManTest, EachCriterionIsHandedOnlyTheEventsOfItsKindsMaskAndEveryLevelStart) {
  const QebPlatform::Gamer gamer = Gamer(9);
  const uint32_t uKills = Criterion::EventBit(kCE_ZarnKilled);
  const uint32_t uDamage = Criterion::EventBit(kCE_ZarnDamaged);
  ASSERT_GE(Add(gamer, "Events = " + std::to_string(uKills) + ";"), 0);
  TestCriterion* pKills = Last();
  ASSERT_GE(Add(gamer, "Events = " + std::to_string(Criterion::EventBit(kCE_RankReached)) + ";"), 0);
  TestCriterion* pRanks = Last();
  ASSERT_GE(Add(gamer, ""), 0);
  TestCriterion* pAll = Last();
  ASSERT_GE(Add(gamer, "Events = " + std::to_string(uDamage) + ";", true), 0);
  TestCriterion* pImmediate = Last();
  m_pCriteria->InitialiseGamer(gamer);
  Tick();
  // The enumerators are cast so that the list has one element type together with the plain id 40,
  // which stands for an event outside the table.
  for (const uint32_t uEvent : {uint32_t{kCE_LevelStarted}, uint32_t{kCE_ZarnKilled}, uint32_t{kCE_ZarnDamaged}, 40u})
    m_pCriteria->SendEvent(gamer, uEvent, nullptr, 0);
  Tick();
  // Keeps the order of delivery, so the comparisons below check the sequence as well as the
  // selection.
  const auto Ids = [](const TestCriterion* p) {
    std::vector<uint32_t> ids;
    for (const auto& event : p->m_Events) ids.push_back(event.uEvent);
    return ids;
  };
  EXPECT_EQ(Ids(pKills), (std::vector<uint32_t>{kCE_LevelStarted, kCE_ZarnKilled}));
  EXPECT_EQ(Ids(pRanks), (std::vector<uint32_t>{kCE_LevelStarted}));
  EXPECT_EQ(Ids(pAll), (std::vector<uint32_t>{kCE_LevelStarted, kCE_ZarnKilled, kCE_ZarnDamaged, 40u}));
  EXPECT_EQ(Ids(pImmediate), (std::vector<uint32_t>{kCE_LevelStarted, kCE_ZarnDamaged}));
  // A batch of kills only: the rank criterion is passed over, the others
  // still take their share.
  m_pCriteria->SendEvent(gamer, kCE_ZarnKilled, nullptr, 0);
  Tick();
  EXPECT_EQ(pRanks->m_Events.size(), 1u);
  EXPECT_EQ(pKills->m_Events.size(), 3u);
  EXPECT_EQ(pAll->m_Events.size(), 5u);
}

TEST_F(CriteriaManTest, ImmediateCriteriaGetTheSendersValuesAtOnceAndDeferredOnesSevenEntries) {
  // Filter 7 fails for 0x00030005 and passes for 0x00020007 further down, so the filter is not
  // matched against the whole id; the low part, 5 and then 7, decides.
  NUI_Cache::Create()->SetCurrentMissionID(0x00030005);
  const QebPlatform::Gamer gamer = Gamer(9);
  ASSERT_EQ(Add(gamer, "Scalars = 2;"), 0);
  TestCriterion* pDeferred = Last();
  ASSERT_EQ(Add(gamer, "", false, 7), 1);  // filtered to mission 7
  TestCriterion* pFiltered = Last();
  ASSERT_EQ(Add(gamer, "", true, 7), 2);  // immediate, filter ignored when sent
  TestCriterion* pImmediate = Last();
  m_pCriteria->InitialiseGamer(gamer);
  const CriteriaMan::GamerCriteria* pRecord = m_pCriteria->FindGamer(gamer);
  // The record takes the size of its event storage from what its criteria ask for, here the 2 of
  // the first block.
  EXPECT_EQ(pRecord->m_uMaxScalarValues, 2u);
  // Both lists hold slot numbers, not criteria: slot 2 is immediate, slots 0 and 1 are deferred.
  EXPECT_EQ(pRecord->m_Immediate, (std::vector<uint32_t>{2}));
  EXPECT_EQ(pRecord->m_Deferred, (std::vector<uint32_t>{0, 1}));

  const uint32_t uKind = 3, uTeam = 1;
  const CriterionValue aValues[2] = {{CriterionValue::kCVT_uint32, &uKind}, {CriterionValue::kCVT_uint32, &uTeam}};
  m_pCriteria->SendEvent(gamer, kCE_CrateCollected, aValues, 2);
  ASSERT_EQ(pImmediate->m_Events.size(), 1u);
  // An immediate criterion sees exactly the two values sent, while the deferred one below gets
  // seven entries, the unused ones unset. A kind must therefore not take the number of entries for
  // the number of values sent.
  EXPECT_EQ(pImmediate->m_Events[0].values.size(), 2u);
  EXPECT_TRUE(pDeferred->m_Events.empty());

  Tick();  // opens the window: nothing delivered yet
  EXPECT_TRUE(pDeferred->m_Events.empty());
  Tick();
  ASSERT_EQ(pDeferred->m_Events.size(), 1u);
  const test_criteria::RecordedEvent& event = pDeferred->m_Events[0];
  EXPECT_EQ(event.uEvent, static_cast<uint32_t>(kCE_CrateCollected));
  ASSERT_EQ(event.values.size(), 7u);
  EXPECT_EQ(event.values[0].m_uValue, 3u);
  EXPECT_EQ(event.values[1].m_uValue, 1u);
  for (uint32_t u = 2; u < 7; ++u) EXPECT_EQ(event.values[u].m_eType, CriterionValue::kCVT_Unset) << u;
  // The mission filter holds back queued events only; the slice update runs.
  EXPECT_TRUE(pFiltered->m_Events.empty());
  EXPECT_EQ(pFiltered->m_uUpdates, 1u);
  // The immediate one is updated only where its filter passes.
  EXPECT_EQ(pImmediate->m_uUpdates, 0u);

  NUI_Cache::GetInstance()->SetCurrentMissionID(0x00020007);
  m_pCriteria->SendEvent(gamer, kCE_CrateCollected, aValues, 2);
  Tick();
  // Two events were sent but one arrives: the event held back in the other mission is passed over
  // for good and not delivered once the filter matches.
  EXPECT_EQ(pFiltered->m_Events.size(), 1u);
  EXPECT_EQ(pImmediate->m_uUpdates, 1u);
}

TEST_F(CriteriaManTest, ValuesPastTheRecordAreReportedAndDroppedAndTextsAreCopied) {
  const QebPlatform::Gamer gamer = Gamer(10);
  // Room for seven numbers and one text per event; the event below carries eight numbers and two
  // texts, one too many of each.
  ASSERT_EQ(Add(gamer, "Scalars = 7; Strings = 1;"), 0);
  TestCriterion* pDeferred = Last();
  m_pCriteria->InitialiseGamer(gamer);
  Tick();
  uint32_t au[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  XString strName("Bazooka");
  std::vector<CriterionValue> values;
  // Taken by reference so that each value points into the array; a copy would leave pointers to a
  // loop variable that is gone.
  for (uint32_t& u : au) values.push_back({CriterionValue::kCVT_uint32, &u});
  values.push_back({CriterionValue::kCVT_xstringP, &strName});
  values.push_back({CriterionValue::kCVT_xstringP, &strName});
  QebAssertCapture capture;
  m_pCriteria->SendEvent(gamer, kCE_WeaponFired, values.data(), static_cast<uint32_t>(values.size()));
  EXPECT_TRUE(capture.HasExpression("uScalarCount < kMaxScalarValues"));
  EXPECT_TRUE(capture.HasExpression("uStringCount < uStringSlots"));
  strName = "changed";  // the queued text is a copy
  Tick();
  ASSERT_EQ(pDeferred->m_Events.size(), 1u);
  const std::vector<test_criteria::StoredValue>& got = pDeferred->m_Events[0].values;
  // Seven number entries followed by the one text, which therefore sits at index 7. The number 7
  // and the second text are dropped without disturbing the rest.
  ASSERT_EQ(got.size(), 8u);
  for (uint32_t u = 0; u < 7; ++u) EXPECT_EQ(got[u].m_uValue, u);
  EXPECT_EQ(got[7].m_eType, CriterionValue::kCVT_xstringP);
  EXPECT_EQ(got[7].m_Text, "Bazooka");
  // A missing entry reads unset, and a wrong type reads null with a report.
  const CriterionValues view(values.data(), 2);
  // The view covers only the first two values, so entry 5 is missing for it although the vector
  // behind it holds ten.
  EXPECT_EQ(CriterionValueAt(view, 5).m_eType, CriterionValue::kCVT_Unset);
  EXPECT_EQ(CriterionUint32At(view, 5), nullptr);
  EXPECT_EQ(values[0].GetFloat(), nullptr);
  EXPECT_TRUE(capture.HasExpression("m_eType == kCVT_float32 && \"Invalid type retrieval call!\""));
}

TEST_F(CriteriaManTest, SlotsAreReusedAndInitialisationClosesTheRecord) {
  const QebPlatform::Gamer gamer = Gamer(11);
  ASSERT_EQ(Add(gamer, ""), 0);
  ASSERT_EQ(Add(gamer, "", true), 1);
  ASSERT_EQ(Add(gamer, ""), 2);
  m_pCriteria->RemoveCriterion(gamer, 1);
  EXPECT_EQ(TestCriterion::RemovedCount(), 1u);
  EXPECT_TRUE(m_pCriteria->FindGamer(gamer)->m_Immediate.empty());
  EXPECT_EQ(Add(gamer, ""), 1);
  // The new criterion takes the freed slot 1 but goes to the end of the delivery list, so slot
  // order and delivery order differ from here on.
  EXPECT_EQ(m_pCriteria->FindGamer(gamer)->m_Deferred, (std::vector<uint32_t>{0, 2, 1}));
  // An unknown type name, a kind that is not built: -1, nothing changes.
  QebAssertCapture capture;
  // Differs from a valid name only in its first letter: type names are matched by case.
  QebPtr<QebScript::Datum> pBad = ParseBlock("crateCollected = { }");
  EXPECT_EQ(m_pCriteria->AddCriterion(gamer, "Milestones", "M", 4, pBad.Get(), -1), -1);
  EXPECT_TRUE(capture.HasExpression("eReturnValue != kCT_Invalid && \"Invalid criterion type!\""));
  m_pCriteria->InitialiseGamer(gamer);
  // Once the gamer is initialised, even a valid block is refused with -1 and the list of criteria
  // does not grow.
  EXPECT_EQ(Add(gamer, ""), -1);
  EXPECT_EQ(m_pCriteria->FindGamer(gamer)->m_Criteria.size(), 3u);
  // Queries of what does not exist answer false and leave outputs alone.
  CriterionValue current, maximum;
  m_pCriteria->GetProgress(Gamer(99), 0, current, maximum);
  m_pCriteria->GetProgress(gamer, 17, current, maximum);
  EXPECT_EQ(current.m_eType, CriterionValue::kCVT_Unset);
  // Slot -1 is what a failed Add returns, so a caller may pass that result on and gets false.
  EXPECT_FALSE(m_pCriteria->IsComplete(gamer, -1, false));
  m_pCriteria->SendEvent(Gamer(99), kCE_LevelStarted, nullptr, 0);
  m_pCriteria->RemoveAllGamers();
  EXPECT_EQ(m_pCriteria->GetGamerCount(), 0u);
  // One from RemoveCriterion and the three still held at the end; the refused adds contribute
  // nothing.
  EXPECT_EQ(TestCriterion::RemovedCount(), 4u);
}

TEST_F(CriteriaManTest, TheTypeTableAndTheFactory) {
  struct Case {
    const char* pszName;
    int32_t iType;
  };
  QebAssertCapture capture;
  const Case aCases[] = {{"CrateCollected", kCT_CrateCollected},   {"CurrentMission", kCT_CurrentMission},
                         {"KillZarnWithOilDrum", 29},               {"DontDamageVehicles", 26},
                         {"KillTotalNumZarns", 35},                 {"EnterAllVehiclesOfType", 47},
                         {"crateCollected", kCT_Invalid},           {"KillZarnWithOilBarrel", kCT_Invalid},
                         {"", kCT_Invalid}};
  for (const Case& c : aCases) EXPECT_EQ(Criterion::GetTypeFromName(c.pszName), c.iType) << c.pszName;
  // One report for each of the three names that are not in the table, and none for the six that
  // are.
  EXPECT_EQ(capture.Count(), 3u);
  EXPECT_TRUE(capture.HasExpression("eReturnValue != kCT_Invalid && \"Invalid criterion type!\""));
  capture.Clear();
  EXPECT_EQ(CriteriaFactory::Create(Gamer(1), 1, kCT_Invalid, -1), nullptr);
  EXPECT_TRUE(capture.HasExpression("0 && \"Invalid criterion type!\""));
  EXPECT_EQ(CriteriaFactory::Create(Gamer(1), 1, 49, -1), nullptr);
  EXPECT_TRUE(capture.HasExpression("0 && \"Unhandled type!\""));
  // SetMaker hands back the maker it replaces. It is kept and put back below because the table is
  // shared, and a null left there would reach later tests.
  const CriteriaFactory::Maker pfnUseWeapon = CriteriaFactory::SetMaker(kCT_UseWeapon, nullptr);
  EXPECT_EQ(CriteriaFactory::Create(Gamer(1), 1, kCT_UseWeapon, -1), nullptr);  // no kind installed
  CriteriaFactory::SetMaker(kCT_UseWeapon, pfnUseWeapon);
  // The caller owns what Create returns, so it is held in a unique_ptr here.
  std::unique_ptr<Criterion> pMade(CriteriaFactory::Create(Gamer(1), 3, TestCriterion::kType, -1));
  ASSERT_NE(pMade, nullptr);
  EXPECT_STREQ(pMade->GetName().c_str(), "CrateCollected3");
}

TEST_F(CriteriaManTest, SavedCompletionCountsButIsNotNewAndTheChangedFlagFollowsSetComplete) {
  const uint64_t uCode = 0x51;
  // The save has to exist before the criteria are added, since a criterion reads its node while it
  // is being added. Only index 2 has a node, so index 1 starts fresh.
  ASSERT_TRUE(savetest::AddGamerWith(
      uCode, "Milestones = { M = { CrateCollected2 = { Completed = true; Count = 4; } } }"));
  const QebPlatform::Gamer gamer = Gamer(uCode);
  ASSERT_EQ(Add(gamer, "", false, -1, 1), 0);
  TestCriterion* pFresh = Last();
  ASSERT_EQ(Add(gamer, "", false, -1, 2), 1);
  TestCriterion* pSaved = Last();
  EXPECT_TRUE(pSaved->IsComplete(false));
  EXPECT_FALSE(pSaved->IsComplete(true));
  EXPECT_TRUE(m_pCriteria->IsComplete(gamer, 1, false));
  EXPECT_EQ(pSaved->m_uCount, 4u);
  EXPECT_STREQ(pSaved->GetSection().c_str(), "Milestones");
  EXPECT_STREQ(pSaved->GetOwner().c_str(), "M");
  // Every criterion is written at the first save after its creation.
  EXPECT_TRUE(pFresh->IsChanged());
  // A new criterion starts out as changed, so the flag is cleared first; otherwise the two checks
  // below could not tell what ForceComplete did.
  pFresh->ClearChanged();
  // The criterion is already incomplete, so setting it to false is no change and the flag stays
  // down.
  pFresh->ForceComplete(false);
  EXPECT_FALSE(pFresh->IsChanged());
  pFresh->ForceComplete(true);
  EXPECT_TRUE(pFresh->IsChanged());
}

TEST_F(CriteriaManTest, ChangedStatesAreWrittenOnceThroughOneCopyAndBadNamesAreRefused) {
  const uint64_t uCode = 0x52;
  ASSERT_TRUE(savetest::AddGamerWith(uCode, "Other = 1;"));
  const QebPlatform::Gamer gamer = Gamer(uCode);
  ASSERT_EQ(Add(gamer, "CompleteAt = 1;", false, -1, 1, "First"), 0);
  ASSERT_EQ(Add(gamer, "", false, -1, 2, "First"), 1);
  QebAssertCapture capture;
  ASSERT_EQ(Add(gamer, "", false, -1, 1, "Bad.Name"), 2);
  m_pCriteria->InitialiseGamer(gamer);
  m_pCriteria->SendEvent(gamer, kCE_LevelCompleted, nullptr, 0);
  // The first tick opens the window and the second delivers the queued event, which completes the
  // first criterion at a count of 1.
  Tick(2);
  m_pCriteria->WriteChangedStates();
  // The node of the milestone the save could not carry is refused.
  EXPECT_TRUE(capture.HasExpression("CheckKeyName"));
  const QebScript::Datum* pFirst = SaveGameHelper::GetNestedDatum(uCode, "Milestones", "First", "CrateCollected1");
  ASSERT_NE(pFirst, nullptr);
  bool bCompleted = false;
  EXPECT_GE(QebScript::ToBool(pFirst, "Completed", bCompleted), 0);
  EXPECT_TRUE(bCompleted);
  uint32_t uCount = 0;
  EXPECT_GE(QebScript::ToNumber(pFirst, "Count", uCount), 0);
  EXPECT_EQ(uCount, 1u);
  // This one never completed, yet it has a node because a new criterion counts as changed.
  EXPECT_NE(SaveGameHelper::GetNestedDatum(uCode, "Milestones", "First", "CrateCollected2"), nullptr);
  // Only First is there: the refused owner leaves no empty node behind, and it does not stop the
  // valid ones from being written.
  EXPECT_EQ(SaveGame::GetMainData(uCode)->Find("Milestones")->GetChildCount(), 1u);
  EXPECT_NE(SaveGame::GetMainData(uCode)->Find("Other"), nullptr);
  // Nothing changed since: the next write leaves the tree as it is.
  QebScript::Datum* pMain = SaveGame::GetMainData(uCode);
  m_pCriteria->WriteChangedStates();
  // The same root pointer shows that no new tree was put in place of the old one.
  EXPECT_EQ(SaveGame::GetMainData(uCode), pMain);
  // Every lock taken by the two writes has been given back.
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
}

TEST_F(CriteriaManTest, WithoutRecordsTheSavePassIsCompleteAndAnUninitialisedRecordHoldsNothingBack) {
  EXPECT_TRUE(m_pCriteria->IsSavePassComplete());
  ASSERT_EQ(Add(Gamer(12), ""), 0);
  m_pCriteria->PrepareSave();
  // The gamer's record exists but is not initialised, so a save does not wait for it; after
  // InitialiseGamer the same request does.
  EXPECT_TRUE(m_pCriteria->IsSavePassComplete());
  m_pCriteria->InitialiseGamer(Gamer(12));
  m_pCriteria->PrepareSave();
  EXPECT_FALSE(m_pCriteria->IsSavePassComplete());
  // One tick to open the window and one for the single criterion, which fits in the first slice of
  // fifty.
  Tick(2);
  EXPECT_TRUE(m_pCriteria->IsSavePassComplete());
}


}  // namespace
