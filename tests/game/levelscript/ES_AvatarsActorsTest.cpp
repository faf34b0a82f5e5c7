// The actors that work on the event system itself, on progress and on the
// pause, and the inventory actor's refusals.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/InGameHelper.h"
#include "game/input/UserMan.h"
#include "game/levelscript/ES_AvatarsActors.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "game/progression/ProgressTracking.h"
#include "game/saves/SaveGame.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"
#include "tests/game/levelscript/LevelScriptTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

// Runs the actors either by calling Execute directly or as events of a sequence driven by
// ES_System::Update, then judges them by sequence position, captured asserts and game state.
// lstest::Make fetches each actor from the registry by family and index and feeds it arguments as
// a world file would. The fixture starts a new event system for each test, but the save, user,
// progress and pause state and the step counter live outside it. Tests that use those set them up
// and put them back themselves.
constexpr uint16_t kActorFamily = ES_Types::ES_TYPE_FUNC_ACTOR;

class ES_AvatarsActorsTest : public lstest::LevelScriptTest {
 protected:
  // A step that never completes, so the sequence stays where it is put.
  static std::unique_ptr<ES_BaseFunction> Waiting() {
    auto p = std::make_unique<estest::Step>();
    p->SetCompletes(false);
    return p;
  }

};

// The actor sits at position 0 and sets position 2. It then completes, and the step past a
// completed event is taken from the new position, so the sequence ends at 3, not 2. EventPosition
// therefore names the event before the one that becomes current.
TEST_F(ES_AvatarsActorsTest, SetSequencePositionOnItsOwnSequenceMakesTheEventAfterThePositionCurrent) {
  ES_System* pSystem = ES_System::GetInstance();
  ES_EventSequence* pSequence = pSystem->AddSequence("Own");
  Json::Value args;
  // The fixture has just started the system, so the sequence added above is the first one and has
  // index 0.
  args["EventSequence"] = 0;
  args["EventPosition"] = 2;
  pSequence->AddEvent(lstest::Make<ES_SetSequencePosition>(kActorFamily, 20, args));
  // These fill positions 1 to 4. Because none of them completes, the sequence cannot run on past
  // the position under test within the same update.
  for (int i = 0; i < 4; ++i) pSequence->AddEvent(Waiting());
  pSystem->Update(1.0f, ES_EVENT_IN_TURN);
  EXPECT_EQ(pSequence->GetPosition(), 3u);
  for (const QebAssertRecord& r : m_Asserts.Records()) ADD_FAILURE() << r.strReport;
}

// The test leaves open whether the step at position 1 still runs in the update that pauses: it
// asks only for a position of at least 1. What must hold is that two later updates change neither
// the position nor the number of runs.
TEST_F(ES_AvatarsActorsTest, PauseSequenceOnItsOwnSequenceStepsPastItselfThenHolds) {
  ES_System* pSystem = ES_System::GetInstance();
  ES_EventSequence* pSequence = pSystem->AddSequence("Own");
  Json::Value args;
  args["EventSequence"] = 0;
  args["Pause"] = true;
  pSequence->AddEvent(lstest::Make<ES_PauseSequence>(kActorFamily, 19, args));
  pSequence->AddEvent(std::make_unique<estest::Step>());
  pSequence->AddEvent(Waiting());
  // The counter is global and keeps the runs of earlier tests, so it is set to zero before
  // anything is counted.
  estest::g_iExecutions = 0;
  pSystem->Update(1.0f, ES_EVENT_IN_TURN);
  EXPECT_TRUE(pSequence->IsPaused());
  const uint32_t uHeld = pSequence->GetPosition();
  EXPECT_GE(uHeld, 1u);
  const int iRuns = estest::g_iExecutions;
  pSystem->Update(2.0f, ES_EVENT_IN_TURN);
  pSystem->Update(3.0f, ES_EVENT_IN_TURN);
  EXPECT_EQ(pSequence->GetPosition(), uHeld);
  EXPECT_EQ(estest::g_iExecutions, iRuns);
}

// Only index 0 exists, so index 7 trips the range check of the list and then the actors' own null
// check. Both actors still return true, which means a bad index completes the event instead of
// holding up its sequence.
TEST_F(ES_AvatarsActorsTest, SequenceActorsAimedPastTheListReportAndDoNothing) {
  ES_System* pSystem = ES_System::GetInstance();
  pSystem->AddSequence("Only")->AddEvent(Waiting());
  Json::Value args;
  args["EventSequence"] = 7;
  EXPECT_TRUE(lstest::Make<ES_PauseSequence>(kActorFamily, 19, args)->Execute());
  EXPECT_TRUE(lstest::Make<ES_SetSequencePosition>(kActorFamily, 20, args)->Execute());
  EXPECT_TRUE(m_Asserts.HasExpression("seqIndex < m_EventSequences.size()"));
  EXPECT_TRUE(m_Asserts.HasExpression("pEventSequence != NULL"));
  // The one real sequence must stay unpaused: a bad index does not fall back to sequence 0.
  EXPECT_FALSE(pSystem->GetSequence(0)->IsPaused());
}

TEST_F(ES_AvatarsActorsTest, UnlockMissionCompletesTheNamedCriterionAndATypeWithoutNameCompletesNothing) {
  // The id is written with two digits, so type 0 with id 3 gives "CampaignMission03". Types 3 and
  // -1 lie on either side of the known 0 to 2 and give an empty name.
  struct Row {
    int32_t iType, iId;
    const char* pszName;
  } const rows[] = {{0, 3, "CampaignMission03"}, {1, 7, "TrainingMission07"}, {2, 12, "Challenge12Unlocked"},
                    {3, 7, ""}, {-1, 1, ""}};
  // Progress is shared by the whole process. Shutting it down first keeps criteria completed
  // elsewhere from making a row pass.
  ProgressTracking::Shutdown();
  ProgressTracking::InitialiseCriteriaNames();
  // The primary user is a signed-in gamer with a new save.
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(0x0A11);
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  SaveGame::AddGamer(gamer.GetCode());
  // The user table outlives this test, so the primary index, the sibling in slot 0 and its active
  // flag are kept here and restored at the end.
  const PeepIndex uPrimaryBefore = UserMan::GetPrimaryPeep();
  const Sibling before = UserMan::GetPeepSibling(0);
  const bool bWasActive = UserMan::IsPeepActive(0);
  UserMan::SetPeep(0, true, Sibling(gamer, 0));
  UserMan::SetPrimaryPeep(0);
  for (const Row& r : rows) {
    EXPECT_STREQ(ES_UnlockMission::CriterionName(r.iType, r.iId).c_str(), r.pszName);
    Json::Value args;
    args["MissionType"] = r.iType;
    args["MissionID"] = r.iId;
    EXPECT_TRUE(lstest::Make<ES_UnlockMission>(kActorFamily, 18, args)->Execute());
    // The expected result depends on the name: rows with a name must be complete, and rows with an
    // empty one must not be, although Execute returned true for them as well.
    EXPECT_EQ(ProgressTracking::IsComplete(gamer, ProgressTracking::GetCriteriaIndex(XString(r.pszName))),
              *r.pszName != '\0')
        << r.pszName;
  }
  ProgressTracking::Shutdown();
  UserMan::SetPeep(0, bWasActive, before);
  UserMan::SetPrimaryPeep(uPrimaryBefore);
  SaveGame::Shutdown();
  SaveGame::SetTemplate(nullptr);
}

// Pausing is not counted per call. If it were, two pauses and one unpause would leave one pause
// standing and the game still paused. A further unpause on a running game also changes nothing.
TEST_F(ES_AvatarsActorsTest, PauseGameTwiceTakesOnePauseAndUnpauseGivesItBack) {
  // The pause state is global. Starting from a paused game would make each later check
  // meaningless, so the test stops here in that case.
  ASSERT_FALSE(InGameHelper::IsPaused());
  auto pPause = lstest::Make<ES_PauseGame>(kActorFamily, 8);
  auto pUnpause = lstest::Make<ES_UnpauseGame>(kActorFamily, 9);
  EXPECT_TRUE(pPause->Execute());
  EXPECT_TRUE(pPause->Execute());
  EXPECT_TRUE(InGameHelper::IsPaused());
  EXPECT_TRUE(pUnpause->Execute());
  EXPECT_FALSE(InGameHelper::IsPaused());
  EXPECT_TRUE(pUnpause->Execute());
  EXPECT_FALSE(InGameHelper::IsPaused());
}

// Each row breaks one rule: the id's type, the equipment, then the team index. Team indices 0 and
// 7 both fail the range check of the array, so 0 is not taken as the first team. Execute returns
// true for all of them, so a refusal does not block the sequence.
TEST_F(ES_AvatarsActorsTest, EditInventoryRefusesIdsThatNameNoTeamAndEquipmentWithoutAmmunition) {
  struct Row {
    uint32_t uId;
    int32_t iEquip;
    const char* pszReport;
  } const rows[] = {
      {XID(ES_Types::GAME_CRATE, 1).ToU32(), 1, "Alter inventory requires a TEAM or ZARN XID!"},
      {XID(ES_Types::GAME_TEAM, 1).ToU32(), 0, "Cannot give ammo to this equip!!"},
      {XID(ES_Types::GAME_TEAM, 0).ToU32(), 1, "(0 <= nIndex) && (nIndex < size)"},
      {XID(ES_Types::GAME_TEAM, 7).ToU32(), 1, "(0 <= nIndex) && (nIndex < size)"},
  };
  for (const Row& r : rows) {
    // The last two rows expect the same text, so without this the report of one would satisfy the
    // other.
    m_Asserts.Clear();
    Json::Value args;
    args["TeamID"] = r.uId;
    args["Equip"] = r.iEquip;
    args["Ammo"] = 3;
    EXPECT_TRUE(lstest::Make<ES_AlterInventory>(kActorFamily, 6, args)->Execute());
    EXPECT_TRUE(m_Asserts.HasExpression(r.pszReport)) << r.pszReport;
  }
}

// The second run is compared with the first, not with a literal: whatever text the first lookup
// left in the actor must survive being looked up again.
TEST_F(ES_AvatarsActorsTest, ALocalisedMessageKeepsItsTextAndIsLocalisedAgainOnTheNextRun) {
  Json::Value args;
  args["Message"] = "TXT_NotAKey";
  args["LocaliseMessage"] = true;
  auto p = lstest::Make<ES_DisplayCommentaryMessage>(kActorFamily, 3, args);
  EXPECT_TRUE(p->Execute());
  const XString strFirst = p->GetMessage();
  EXPECT_TRUE(p->Execute());
  // A text the library does not know comes back as it was.
  EXPECT_STREQ(p->GetMessage().c_str(), strFirst.c_str());
}

TEST_F(ES_AvatarsActorsTest, AnExplosionsSoundNameTooLongForTheExplosionIsCutAndReported) {
  // 62 is the longest name accepted, 63 the first one cut, and 200 stands well past the limit.
  for (size_t uLength : {62u, 63u, 200u}) {
    m_Asserts.Clear();
    Json::Value args;
    args["SoundName"] = std::string(uLength, 'b');
    EXPECT_TRUE(lstest::Make<ES_TriggerExplosion>(kActorFamily, 1, args)->Execute());
    // Comparing the two booleans checks both directions: 62 must give no report, 63 and 200 must
    // give one.
    EXPECT_EQ(m_Asserts.HasExpression("SoundName.GetLength() <= 62"), uLength > 62) << uLength;
    // The explosion itself never sees a name it would refuse.
    EXPECT_FALSE(m_Asserts.HasExpression("name.GetLength()<kMaxNameLen")) << uLength;
  }
}

TEST_F(ES_AvatarsActorsTest, AnExplosionTakesItsDefaultsAndTurnsTheScriptsYAxis) {
  ExplosionDesc defaults;
  // FillDesc is called directly, so the values can be read without running Execute. No arguments
  // are passed, so these are the actor's own defaults.
  lstest::Make<ES_TriggerExplosion>(kActorFamily, 1)->FillDesc(defaults);
  EXPECT_EQ(defaults.m_ShockRangeMin, 1.0f);
  EXPECT_EQ(defaults.m_ShockRangeMax, 10.0f);
  EXPECT_EQ(defaults.m_ShockDamageMin, 1.0f);
  EXPECT_EQ(defaults.m_ShockDamageMax, 45.0f);
  EXPECT_EQ(defaults.m_PushRangeMin, 1.0f);
  EXPECT_EQ(defaults.m_PushRangeMax, 20.0f);
  EXPECT_EQ(defaults.m_PushForceMin, 1.0f);
  EXPECT_EQ(defaults.m_PushForceMax, 10.0f);
  EXPECT_EQ(defaults.m_LandGougeRadius, 10.0f);
  EXPECT_EQ(defaults.m_ParticleHash, ExplosionDesc::HashParticleName("PFX_MediumExplosion"));
  EXPECT_STREQ(defaults.m_SoundName, "Zarns/Weapons/Explosion");

  Json::Value args;
  args["ExplosionCoordinates"]["x"] = 100.0f;
  args["ExplosionCoordinates"]["y"] = 50.0f;
  args["EpicentreOffset"]["x"] = 10.0f;
  args["EpicentreOffset"]["y"] = 5.0f;
  args["ParticleName"] = "";
  ExplosionDesc moved;
  // Only the coordinate's y is negated; the offset is added as it stands. That gives x = 100 + 10
  // = 110 and y = -50 + 5 = -45, whereas negating the sum would give -55. An empty particle name
  // gives hash 0 instead of the default effect.
  lstest::Make<ES_TriggerExplosion>(kActorFamily, 1, args)->FillDesc(moved);
  EXPECT_EQ(moved.GetPosition().x, 110.0f);
  EXPECT_EQ(moved.GetPosition().y, -45.0f);
  EXPECT_EQ(moved.m_ParticleHash, 0u);
}

// The two enabled updates move the position from 0 to 1 and from 1 to 2, so each animation actor
// takes an update of its own and does not chain the next event.
TEST_F(ES_AvatarsActorsTest, TheAnimationActorsRunOnEveryUpdateOnlyWhileUpdatesAreEnabled) {
  ES_System* pSystem = ES_System::GetInstance();
  ES_EventSequence* pSequence = pSystem->AddSequence("Animate");
  // An in-turn event: the every-update calls run it too.
  Json::Value args;
  args["ID"] = XID(ES_Types::WS_TYPE_NODE_QEB_OBJECT, 3).ToU32();
  pSequence->AddEvent(lstest::Make<ES_PlayQEBAnimation>(kActorFamily, 16, args));
  pSequence->AddEvent(lstest::Make<ES_StopQEBAnimation>(kActorFamily, 17, args));
  pSequence->AddEvent(Waiting());
  pSystem->SetUpdateEnabled(false);
  pSystem->Update(1.0f, ES_EVENT_EVERY_UPDATE);
  EXPECT_EQ(pSequence->GetPosition(), 0u);
  pSystem->SetUpdateEnabled(true);
  pSystem->Update(2.0f, ES_EVENT_EVERY_UPDATE);
  EXPECT_EQ(pSequence->GetPosition(), 1u);
  pSystem->Update(3.0f, ES_EVENT_EVERY_UPDATE);
  EXPECT_EQ(pSequence->GetPosition(), 2u);
  // No object under the id: each run reports it and does nothing else.
  EXPECT_EQ(m_Asserts.Count(), 2u);
  EXPECT_TRUE(m_Asserts.HasExpression("entity"));
}

// One update runs the actor at 0 and the step at 1, then stops at the waiting event at 2. Without
// chaining the count would be 0 and the position 1.
TEST_F(ES_AvatarsActorsTest, SetVisibilityChainsTheNextEventIntoTheSameStep) {
  ES_System* pSystem = ES_System::GetInstance();
  ES_EventSequence* pSequence = pSystem->AddSequence("Show");
  pSequence->AddEvent(lstest::Make<ES_SetVisibility>(kActorFamily, 15));
  pSequence->AddEvent(std::make_unique<estest::Step>());
  pSequence->AddEvent(Waiting());
  estest::g_iExecutions = 0;
  pSystem->Update(1.0f, ES_EVENT_IN_TURN);
  EXPECT_EQ(estest::g_iExecutions, 1);
  EXPECT_EQ(pSequence->GetPosition(), 2u);
}

}  // namespace
