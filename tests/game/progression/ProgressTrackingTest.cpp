// Progress tracking: the fixed and learnt progress ids, the null, yes and
// real trackers, and a gamer's tracker over ProgressLocks groups and the
// saved "ProgressLocks" block.
#include <gtest/gtest.h>

#include <string>

#include "common/eventsystem/XID.h"
#include "game/app/GameOptions.h"
#include "game/progression/CriteriaMan.h"
#include "tests/support/TestCriteria.h"
#include "game/progression/ProgressTrackerImpl.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using ProgressTracking::ProgressTrackerImpl;

constexpr uint64_t kTrackedGamer = 0x7A7A;

// Not a plain lookup: a name that is not known yet is learnt and takes the next free id. A call in
// a test can therefore shift the ids of names first used later.
ProgressId Id(const char* pszName) { return ProgressTracking::GetCriteriaIndex(XString(pszName)); }

// Each test gets fresh criteria names, a save made from the program's template with one gamer in
// it, and empty resource groups. Tests add their groups and saved states first and make trackers
// afterwards, because a tracker reads the save in its constructor.
class ProgressTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names learnt by an earlier test in the same process would otherwise keep their ids, and the
    // first new name would not be 96.
    ProgressTracking::Shutdown();
    ProgressTracking::InitialiseCriteriaNames();
    // A failure here ends SetUp and skips the test body, but TearDown still runs, so it has to
    // cope with a null m_pGroups.
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kTrackedGamer);
    m_pGroups = new ResourceGroupMan;
    m_pGroups->Initialise();
  }
  void TearDown() override {
    // The trackers go first, while the groups and the save they were built from still exist.
    ProgressTracking::Shutdown();
    m_pGroups = nullptr;
    // Checked before the save system shuts down: every lock a test took on the save must have been
    // given back by now.
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // A ProgressLocks group of the given blocks.
  void AddLocks(const std::string& strBlocks) {
    // The size is read before the push, so the first group is named Locks0 and the second Locks1.
    // m_Trees holds a reference to each tree until the fixture is destroyed, which is after
    // TearDown.
    m_Trees.push_back(savetest::ParseTree("Locks" + std::to_string(m_Trees.size()) +
                                          " = { Type = \"ProgressLocks\"; " + strBlocks + " }"));
    // A failed ASSERT leaves only this helper; the calling test carries on without the group.
    ASSERT_TRUE(m_Trees.back());
    ASSERT_EQ(RGProgressLocks::GetController()->AddGroup(ResourceGroup{1, m_Trees.back()}), S_OK);
  }
  // Replaces the gamer's whole ProgressLocks block by editing a clone of the main data and setting
  // it back. Call it before making a tracker, since one that already exists has done its reading.
  static void SaveStates(const std::string& strStates) {
    QebPtr<QebScript::Datum> copy = SaveGame::CloneMainData(kTrackedGamer);
    // The template already brings a ProgressLocks block, so without this the data would hold two
    // children of that name.
    copy->RemoveChild("ProgressLocks");
    QebPtr<QebScript::Datum> locks = savetest::ParseTree("ProgressLocks = { " + strStates + " }");
    copy->AddChild(locks.Get());
    SaveGame::SetMainData(kTrackedGamer, copy.Get());
    SaveGame::Unlock();
  }
  static uint32_t Saved(const char* pszName) {
    // 99 lies outside the states 0 to 3, so a read that leaves the value untouched cannot pass for
    // a saved state.
    uint32_t u = 99;
    EXPECT_EQ(SaveGameHelper::GetProgressLock(Gamer(), pszName, u), S_OK);
    return u;
  }
  static QebPlatform::Gamer Gamer() { return QebPlatform::Gamer::CreateLocal(kTrackedGamer); }

  QebPtr<ResourceGroupMan> m_pGroups;
  std::vector<QebPtr<QebScript::Datum>> m_Trees;
};

TEST_F(ProgressTrackingTest, FixedNamesKeepTheirIdsAndNewNamesAreNumberedInOrder) {
  const struct {
    const char* pszName;
    // The rows pin the ends of the numbered runs: Campaign06 at 36 and Campaign30 at 60 leave
    // exactly one id for each mission between them. A name inserted among the fixed ones would
    // move all later ids and the first learnt id, 96.
    uint32_t uId;
  } kFixed[] = {{"INVALID", 0},
                {"NO_LOCK", 1},
                {"NEVER_UNLOCKED", 2},
                {"TrainingMission01", 3},
                {"TrainingBasic", 13},
                {"TrainingMission11", 14},
                {"TrainingAdvanced", 24},
                {"AllTrainingComplete", 25},
                {"Challenge01", 26},
                {"Campaign06", 36},
                {"Campaign30", 60},
                {"Campaign06Unlocked", 61},
                {"Challenge10Completed", 95}};
  // The second run shows that Shutdown forgets the learnt names: the same names get 96 and 97
  // again, though the test does not call InitialiseCriteriaNames in between.
  for (int run = 0; run < 2; ++run) {
    for (const auto& f : kFixed) EXPECT_EQ(static_cast<uint32_t>(Id(f.pszName)), f.uId) << f.pszName;
    EXPECT_EQ(static_cast<uint32_t>(Id("BrandNew")), 96u);
    EXPECT_EQ(static_cast<uint32_t>(Id("campaign06")), 97u);  // letter case makes a new name
    EXPECT_EQ(static_cast<uint32_t>(Id("BrandNew")), 96u);
    EXPECT_STREQ(ProgressTracking::GetCriteriaName(97), "campaign06");
    ProgressTracking::Shutdown();
    // Made inside the loop, so each run has to produce its own report.
    QebAssertCapture capture;
    ProgressTracking::GetTracker(Gamer());
    EXPECT_TRUE(capture.HasExpression("GetTracker() called while ProgressTracking not initialised"));
  }
}

TEST_F(ProgressTrackingTest, TheNullAndYesTrackersAnswerForEveryIdAndSaveNothing) {
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  ASSERT_TRUE(recorder.IsAttached());
  QebPtr<TallyMan> pTally = new TallyMan;
  // A gamer made without a code is served by the null tracker, for which only NO_LOCK counts as
  // complete and completions do not stick.
  const QebPlatform::Gamer invalid;
  EXPECT_TRUE(ProgressTracking::IsComplete(invalid, kProgressId_NoLock));
  EXPECT_FALSE(ProgressTracking::IsComplete(invalid, 36));
  const uint32_t uBefore = recorder.GetEventCount(kCE_ObjectiveCompleted);
  ProgressTracking::CompleteObjective(invalid, 36);
  EXPECT_FALSE(ProgressTracking::IsComplete(invalid, 36));
  EXPECT_EQ(recorder.GetEventCount(kCE_ObjectiveCompleted), uBefore + 1);  // tallied all the same

  GameOptions::SetBool("IgnoreLocks", true);
  bool bSet = false;
  // Confirms that the option took effect, so that a failure in the loop below points at the
  // tracker and not at the options.
  ASSERT_TRUE(GameOptions::GetBool("?IgnoreLocks", bSet) >= 0 && bSet);
  // 0 is INVALID, which a real tracker answers as not complete, and 500 is far past the names
  // known here: the yes tracker does not consult a table.
  for (uint32_t uId : {0u, 1u, 36u, 500u}) EXPECT_TRUE(ProgressTracking::IsComplete(Gamer(), uId)) << uId;
  EXPECT_FALSE(ProgressTracking::IsComplete(Gamer(), kProgressId_NeverUnlocked));
  // An invalid gamer still gets the null tracker; the option does not override that.
  EXPECT_FALSE(ProgressTracking::IsComplete(invalid, 36));
  ProgressTracking::CompleteObjective(Gamer(), 36);
  // The template's block is there but still empty, so the completion just above was not written.
  EXPECT_EQ(SaveGame::GetMainData(kTrackedGamer)->FindChild("ProgressLocks")->GetChildCount(), 0u);
  EXPECT_FALSE(ProgressTracking::IsCompleteForAnyone(36));  // nobody registered
  // TearDown does not reset options; left on, this would hand the yes tracker to the tests that
  // follow.
  GameOptions::SetBool("IgnoreLocks", false);
  pTally = nullptr;
  pCriteria = nullptr;
}

TEST_F(ProgressTrackingTest, GamerTrackersAreMadeOnceAndTheNextCampaignMissionIsCompleted) {
  ProgressTracking::ProgressTracker* pFirst = ProgressTracking::GetTracker(Gamer());
  // Gamer() builds a new object on each call, so equal pointers mean that trackers are found by
  // the gamer's identity and not by the object passed in.
  EXPECT_EQ(ProgressTracking::GetTracker(Gamer()), pFirst);
  EXPECT_EQ(ProgressTracking::GetGamerCount(), 1u);
  // Adding a gamer who already has a tracker must keep it; the pointer taken earlier stays good.
  ProgressTracking::AddGamer(Gamer());
  EXPECT_EQ(ProgressTracking::GetTracker(Gamer()), pFirst);
  for (const char* psz : {"Campaign06", "Campaign07", "Campaign08", "Campaign09"})
    ProgressTracking::CompleteObjective(Gamer(), Id(psz));
  // Takes the first campaign mission not yet complete and completes that one alone: with 06 to 09
  // done it is Campaign10, and Campaign11 stays closed.
  ProgressTracking::CompleteNextCampaignMission(Gamer());
  EXPECT_TRUE(ProgressTracking::IsComplete(Gamer(), Id("Campaign10")));
  EXPECT_FALSE(ProgressTracking::IsComplete(Gamer(), Id("Campaign11")));
  for (uint32_t uId = kProgressId_FirstCampaign; uId <= kProgressId_LastCampaign; ++uId)
    ProgressTracking::CompleteObjective(Gamer(), uId);
  // The managers are made only after the loop, so its completions do not reach the recorder.
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  ASSERT_TRUE(recorder.IsAttached());
  QebPtr<TallyMan> pTally = new TallyMan;
  const uint32_t uBefore = recorder.GetEventCount(kCE_ObjectiveCompleted);
  // With no mission left nothing is completed, so no event is sent. A plain CompleteObjective
  // would send one even for a gamer without a real tracker.
  ProgressTracking::CompleteNextCampaignMission(Gamer());
  EXPECT_EQ(recorder.GetEventCount(kCE_ObjectiveCompleted), uBefore);
  EXPECT_TRUE(ProgressTracking::IsCompleteForAnyone(Id("Campaign30")));
  ProgressTracking::RemoveGamer(Gamer());
  EXPECT_EQ(ProgressTracking::GetGamerCount(), 0u);
  pTally = nullptr;
  pCriteria = nullptr;
}

// Saved states 0 to 3, a corrupt one, quests, acknowledgement and the
// completions, over one group.
TEST_F(ProgressTrackingTest, ATrackerReadsSavedStatesAndWritesEachChange) {
  // A quest is complete when all the names under its Criteria are. Outer needs Inner and ObjB, and
  // Inner needs ObjA, so Outer rests on ObjA through two levels.
  AddLocks(
      "Objective = { Name = \"ObjA\"; } Objective = { Name = \"ObjB\"; } Objective = { Name = \"ObjDone\"; } "
      "Objective = { Name = \"ObjBad\"; } "
      "Quest = { Name = \"Free\"; Criteria = { R = \"NO_LOCK\"; } } "
      "Quest = { Name = \"Inner\"; Criteria = { R = \"ObjA\"; } } "
      "Quest = { Name = \"Outer\"; Criteria = { R = \"Inner\"; S = \"ObjB\"; } }");
  // 7 is outside the states 0 to 3; the tracker reports it and treats ObjBad as not complete.
  SaveStates("ObjDone = 2; ObjBad = 7;");
  // Has to exist before the tracker, whose constructor makes the corrupt-data report.
  QebAssertCapture capture;
  QebPtr<ProgressTrackerImpl> pTracker = new ProgressTrackerImpl(Gamer());
  EXPECT_TRUE(capture.HasExpression("Saved Progress Data seems to be corrupt"));
  EXPECT_FALSE(pTracker->IsComplete(Id("ObjBad")));
  EXPECT_FALSE(pTracker->IsComplete(Id("ObjA")));
  EXPECT_TRUE(pTracker->IsComplete(kProgressId_NoLock));
  // Saved 2: complete and not acknowledged; written again it is 3.
  EXPECT_TRUE(pTracker->IsComplete(Id("ObjDone")));
  pTracker->CompleteObjective(Id("ObjDone"));
  EXPECT_EQ(Saved("ObjDone"), 3u);
  // A quest of complete requirements seeks attention until acknowledged.
  EXPECT_TRUE(pTracker->IsComplete(Id("Free")));
  EXPECT_TRUE(pTracker->IsSeekingAttention(Id("Free")));
  pTracker->Acknowledge(Id("Free"));
  EXPECT_FALSE(pTracker->IsSeekingAttention(Id("Free")));
  EXPECT_EQ(Saved("Free"), 3u);
  // A quest cannot be completed as an objective; forcing it completes its
  // requirements through the nested quest and leaves its own state.
  pTracker->CompleteObjective(Id("Outer"));
  EXPECT_TRUE(capture.HasExpression("Attempting to complete objective on criteria with requirements"));
  EXPECT_FALSE(pTracker->IsComplete(Id("Outer")));
  pTracker->ForceComplete(Id("Outer"));
  EXPECT_EQ(Saved("ObjA"), 3u);
  EXPECT_EQ(Saved("ObjB"), 3u);
  // The saved state is still 0, so the answer on the next line comes from the requirements and not
  // from a stored completion.
  EXPECT_EQ(Saved("Outer"), 0u);
  EXPECT_TRUE(pTracker->IsComplete(Id("Outer")));
  // An id past the table is reported and answers as entry 0.
  EXPECT_FALSE(pTracker->IsComplete(pTracker->GetEntryCount() + 5));
  EXPECT_TRUE(capture.HasExpression("Trying to check progress ID not listed in ProgressLocks.txt"));
  // Ids past the bound are refused; nameless entries are never written.
  pTracker->CompleteObjective(ProgressTrackerImpl::kMaxProgressId + 1);
  EXPECT_LE(pTracker->GetEntryCount(), ProgressTrackerImpl::kMaxProgressId + 1);
  // Id learns this name only now, and no block declares it.
  pTracker->CompleteObjective(Id("Undeclared"));
  pTracker->CompleteAll();
  EXPECT_FALSE(pTracker->IsComplete(kProgressId_NeverUnlocked));
  for (const char* psz : {"INVALID", "NO_LOCK", "ObjA", "Inner", "Outer", "Free"})
    EXPECT_EQ(Saved(psz), 3u) << psz;
  EXPECT_EQ(SaveGame::GetMainData(kTrackedGamer)->Find("ProgressLocks")->FindChild(""), nullptr);
  EXPECT_EQ(Saved("NEVER_UNLOCKED"), 0u);
  // A new tracker reads what the old one wrote.
  QebPtr<ProgressTrackerImpl> pAgain = new ProgressTrackerImpl(Gamer());
  EXPECT_TRUE(pAgain->IsComplete(Id("ObjB")));
  // CompleteAll saved Outer as 3, so the new tracker finds it already acknowledged.
  EXPECT_FALSE(pAgain->IsSeekingAttention(Id("Outer")));
}

// The fixed ids keep their meaning when the descriptors name them: NO_LOCK
// stays complete and NEVER_UNLOCKED closed, whatever the save holds for
// them, and each such block is reported.
TEST_F(ProgressTrackingTest, BlocksNamingTheFixedIdsAreIgnored) {
  AddLocks(
      "Objective = { Name = \"NO_LOCK\"; } Quest = { Name = \"NEVER_UNLOCKED\"; Criteria = { R = \"NO_LOCK\"; } } "
      "Objective = { Name = \"INVALID\"; } Quest = { Name = \"Free\"; Criteria = { R = \"NO_LOCK\"; } }");
  // 2 and 3 mean complete for other names, so a tracker that took these values would open INVALID
  // and NEVER_UNLOCKED. The quest block above would open NEVER_UNLOCKED as well, since its one
  // requirement is NO_LOCK.
  SaveStates("NO_LOCK = 1; NEVER_UNLOCKED = 3; INVALID = 2;");
  QebAssertCapture capture;
  QebPtr<ProgressTrackerImpl> pTracker = new ProgressTrackerImpl(Gamer());
  EXPECT_TRUE(pTracker->IsComplete(kProgressId_NoLock));
  EXPECT_TRUE(pTracker->IsComplete(Id("Free")));
  EXPECT_FALSE(pTracker->IsComplete(kProgressId_NeverUnlocked));
  EXPECT_FALSE(pTracker->IsComplete(kProgressId_Invalid));
  // Counted one by one, because HasExpression cannot tell one report from three. Ids 0, 1 and 2
  // fail the condition, while Free has a learnt id of 96 or more and passes.
  uint32_t uReports = 0;
  for (const QebAssertRecord& r : capture.Records())
    if (r.strExpression == "id > kProgressId_NeverUnlocked") ++uReports;
  EXPECT_EQ(uReports, 3u);
}

// Requirements that lead back to their quest count as not complete, are
// reported once, and stop both walks.
TEST_F(ProgressTrackingTest, RequirementCyclesAreNotCompleteAndEndTheWalks) {
  // QA needs QB, and QB needs QA and Leaf, which makes a cycle of two with a way out to an
  // objective. Self is the shortest cycle, a quest that requires itself.
  AddLocks(
      "Quest = { Name = \"QA\"; Criteria = { R = \"QB\"; } } Quest = { Name = \"QB\"; Criteria = { R = "
      "\"QA\"; S = "
      "\"Leaf\"; } } Quest = { Name = \"Self\"; Criteria = { R = \"Self\"; } } Objective = { Name = "
      "\"Leaf\"; }");
  QebAssertCapture capture;
  QebPtr<ProgressTrackerImpl> pTracker = new ProgressTrackerImpl(Gamer());
  EXPECT_FALSE(pTracker->IsComplete(Id("QA")));
  // Asked again on purpose: the answer must stay the same and the cycle must not be reported a
  // second time.
  EXPECT_FALSE(pTracker->IsComplete(Id("QA")));
  EXPECT_FALSE(pTracker->IsComplete(Id("Self")));
  // The walk goes from QA to QB, stops where QB leads back to QA, and still goes on to Leaf, which
  // is why Leaf ends up saved as 3.
  pTracker->ForceComplete(Id("QA"));
  pTracker->ForceComplete(Id("Self"));
  EXPECT_EQ(Saved("Leaf"), 3u);
  EXPECT_FALSE(pTracker->IsComplete(Id("Self")));
  uint32_t uCycleReports = 0;
  for (const QebAssertRecord& r : capture.Records())
    if (r.strExpression.find("cycle") != std::string::npos) ++uCycleReports;
  EXPECT_EQ(uCycleReports, 2u);  // one per quest met inside its own cycle
}

// A mission's unlock is completed by its object id: the missions group's
// record at the 1-based index; any other id, or a record without
// "Unlocks", completes nothing.
TEST_F(ProgressTrackingTest, AMissionUnlockCompletesOnlyTheNamedIdOfItsRecord) {
  const QebPtr<QebScript::Datum> missions = savetest::ParseTree(
      "D = { M1 = { Mission = { Index = 1; Type = \"campaign\"; Unlocks = \"OpenM2\"; } } "
      "M2 = { Mission = { Index = 2; Type = \"campaign\"; } } }");
  for (const char* pszName : {"M1", "M2"})
    ASSERT_EQ(RGCampaign::GetController()->AddGroup(ResourceGroup{1, missions->FindChild(pszName)}), S_OK);
  // In order: type 0, index 0 below the first record, an unrelated type, M2 which has no Unlocks,
  // and index 9 past the two records.
  const uint32_t kNone[] = {XID(0, 1).ToU32(), XID(ProgressTracking::kMissionXIDType, 0).ToU32(),
                            XID(77, 1).ToU32(), XID(ProgressTracking::kMissionXIDType, 2).ToU32(),
                            XID(ProgressTracking::kMissionXIDType, 9).ToU32()};
  // New names are numbered in order, so two probes one apart prove that no name was learnt between
  // them. Had M1's record been used, OpenM2 would have taken the number in between.
  const uint32_t uNamesBefore = static_cast<uint32_t>(Id("ProbeBefore"));
  for (uint32_t uXID : kNone) ProgressTracking::CompleteMissionUnlock(Gamer(), uXID);
  EXPECT_EQ(static_cast<uint32_t>(Id("ProbeAfter")), uNamesBefore + 1);  // no name was looked up
  ProgressTracking::CompleteMissionUnlock(Gamer(), XID(ProgressTracking::kMissionXIDType, 1).ToU32());
  // No ProgressLocks group declares OpenM2 here; the completion holds all the same.
  EXPECT_TRUE(ProgressTracking::IsComplete(Gamer(), Id("OpenM2")));
}


// The functions over the registered gamers reach each real tracker.
TEST_F(ProgressTrackingTest, TheCallsForEveryoneReachEveryRegisteredTracker) {
  AddLocks("Objective = { Name = \"ObjA\"; } Quest = { Name = \"Free\"; Criteria = { R = \"NO_LOCK\"; } }");
  const QebPlatform::Gamer other = QebPlatform::Gamer::CreateLocal(kTrackedGamer + 1);
  // The second gamer needs main data of their own before a tracker can read or write states there.
  SaveGame::AddGamer(other.GetCode());
  EXPECT_FALSE(ProgressTracking::IsSeekingAttentionForAnyone(Id("Free")));  // nobody registered yet
  ProgressTracking::AddGamer(Gamer());
  ProgressTracking::AddGamer(other);
  EXPECT_TRUE(ProgressTracking::IsSeekingAttentionForAnyone(Id("Free")));
  ProgressTracking::AcknowledgeForEveryone(Id("Free"));
  EXPECT_FALSE(ProgressTracking::IsSeekingAttentionForAnyone(Id("Free")));
  EXPECT_FALSE(ProgressTracking::IsCompleteForAnyone(Id("ObjA")));
  ProgressTracking::CompleteObjectiveForEveryone(Id("ObjA"));
  // Each gamer is checked separately, since the ForAnyone calls would be satisfied by one tracker
  // alone. The saved 3 shows that the acknowledgement reached both saves.
  for (const QebPlatform::Gamer& g : {Gamer(), other}) {
    EXPECT_TRUE(ProgressTracking::IsComplete(g, Id("ObjA")));
    uint32_t u = 0;
    EXPECT_EQ(SaveGameHelper::GetProgressLock(g, "Free", u), S_OK);
    EXPECT_EQ(u, 3u);
  }
  // A refreshed tracker reads the states back from the save.
  ProgressTracking::RefreshGamer(other);
  EXPECT_TRUE(ProgressTracking::IsComplete(other, Id("ObjA")));
  EXPECT_FALSE(ProgressTracking::IsSeekingAttention(other, Id("Free")));
}

}  // namespace
