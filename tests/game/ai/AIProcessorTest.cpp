// The turn processor: the plan a turn starts with, the two paths that run
// it, re-planning, and the command stack's bounds.
#include <gtest/gtest.h>

#include "game/ai/AICommands.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIProcessor.h"
#include "game/app/GameOptions.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Gives each test a new AIMan over a locked two-team match in which team 0, the current team, has
// an AI character. The tests drive the manager's processor directly and judge it by its command
// stack and by the assertions captured on the way.
class AIProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before every test while the class registry outlives them, so the class is
    // registered only if an earlier test has not done it.
    if (Qebmo::GetInstance()->FindClass(CLSID_AIMan) == nullptr) Qebmo::GetInstance()->RegisterClass(&AIMan::c_class);
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetTeamZarnCount(0, 1);
    MatchSpec::SetTeamZarnCount(1, 1);
    MatchSpec::SetTeamAICharacter(0, "Tapezarn");
    // The time tests rest on this: 20 s less 1.5 s leaves 18.5 s, which is above the 15 s cap.
    MatchSpec::SetTurnTimeSecs(20);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pStats = new BaseTurnStats;
    m_pStats->SetCurrentTeamIndex(0);
    m_pAI = AIMan::Create();
    ASSERT_NE(m_pAI, nullptr);
  }
  void TearDown() override {
    AIMan::Destroy();
    m_pStats = nullptr;
    MatchSpec::Kill();
    GameOptions::Release();
  }
  // Looked up through m_pAI at each call, so a test that replaces the manager reaches the new
  // processor.
  AIProcessor& Processor() { return m_pAI->GetProcessor(); }
  // The stack from the top down.
  std::vector<int32_t> Plan() {
    std::vector<int32_t> v;
    const AICommandStack& s = Processor().GetStack();
    // Peek counts down from the top with zero or negative offsets. Stopping at Count() avoids the
    // assertion of a peek below the bottom; the limit of 4 means that longer plans show only their
    // top.
    for (int32_t k = 0; k < s.Count() && k < 4; ++k) v.push_back(s.Peek(-k));
    return v;
  }
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
  AIMan* m_pAI = nullptr;
};

TEST_F(AIProcessorTest, ATurnStartsWithSixCommandsAndEndsAtItsResetWithoutAnEnemy) {
  Processor().StartTurn();
  ASSERT_EQ(Processor().GetStack().Count(), 6);
  // Only the top four of the six commands are compared.
  EXPECT_EQ(Plan(), (std::vector<int32_t>{kAICommand_Think_Reset, kAICommand_Think_AssessSituation,
                                          kAICommand_Think_CrateSearch, kAICommand_Think_FindBestShot}));
  // The acting path does nothing while a think command is on top.
  Processor().RealtimeUpdate();
  EXPECT_EQ(Processor().GetStack().Count(), 6);
  // This round has no creature, so the reset finds no enemy: the plan is
  // emptied and the turn runs out without action.
  m_pAI->LogicalUpdate(0.0f);
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  // A plan left over at the next start is reported; the new one goes on top.
  Processor().PushCommand(kAICommand_Shot_TakeShot, "test");
  // Cleared so that the assertion found below can only come from this StartTurn.
  m_Asserts.Clear();
  Processor().StartTurn();
  EXPECT_TRUE(m_Asserts.HasExpression("AIProcessor::StartTurn() - Stack not empty!"));
  // One leftover command plus the six of a new plan.
  EXPECT_EQ(Processor().GetStack().Count(), 7);
  Processor().TurnEnded(true);
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
}

TEST_F(AIProcessorTest, ReplanningOutsideTheTurnStopsTheAIInsideItPlansTheShotAgain) {
  Processor().StartTurn();
  Processor().SetInTurn(false);
  Processor().RedoPlan();
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  Processor().StartTurn();
  Processor().SetInTurn(true);
  Processor().RedoPlan();
  // Three entries from a helper that returns up to four: the old six commands were replaced, not
  // covered.
  EXPECT_EQ(Plan(), (std::vector<int32_t>{kAICommand_Wait_ZarnIdle, kAICommand_Think_FindBestShot,
                                          kAICommand_Shot_TakeShot}));
  // With no move time left the shot is found without a new search.
  for (int i = 0; i < 60 * 19; ++i) Processor().RealtimeUpdate();
  // Each update counts 1/60 s, so 19 s have passed; 20 - 19 - 1.5 is negative and is returned as
  // 0.
  EXPECT_EQ(Processor().GetRemainingMoveTime("test", -1.0f), 0.0f);
  Processor().RedoPlan();
  EXPECT_EQ(Plan()[1], kAICommand_Think_RedoFindBestShot);
  // The call made outside the turn counts too, although it only emptied the stack.
  EXPECT_EQ(Processor().GetPlansRedone(), 3u);
}

TEST_F(AIProcessorTest, RemainingMoveTimeIsTheTurnLessOneAndAHalfSecondsAtMostFifteen) {
  Processor().StartTurn();
  EXPECT_FLOAT_EQ(Processor().GetRemainingMoveTime("test", -1.0f), 15.0f);
  // A limit of 4 s cuts the 18.5 s further, while -1 leaves just the 15 s cap.
  EXPECT_FLOAT_EQ(Processor().GetRemainingMoveTime("test", 4.0f), 4.0f);
  for (int i = 0; i < 60 * 10; ++i) Processor().RealtimeUpdate();
  // 20 - 10 - 1.5 = 8.5, now under the cap. The tolerance allows for rounding summed over 600
  // steps.
  EXPECT_NEAR(Processor().GetRemainingMoveTime("test", -1.0f), 8.5f, 1e-3f);
}

TEST_F(AIProcessorTest, ThinkCommandsMapToTheirSimulationModes) {
  struct Case {
    int32_t iCommand;
    AISimMode mode;
  };
  // The Think commands are spread over three modes, so the mode can't be told from the prefix; the
  // Pad, Shot and Debug commands here have none.
  const Case kCases[] = {
      {kAICommand_Think_Search, AISimMode::kTraversal},     {kAICommand_Think_AssessSituation, AISimMode::kTraversal},
      {kAICommand_Think_ScoreDynamiteWalk, AISimMode::kTraversal}, {kAICommand_Think_TestEquip, AISimMode::kShot},
      {kAICommand_Think_ChooseShot, AISimMode::kShot},      {kAICommand_Think_Reset, AISimMode::kLegacy},
      {kAICommand_Think_FindBestShot, AISimMode::kLegacy},  {kAICommand_Pad_CancelHotseat, AISimMode::kInvalid},
      {kAICommand_Shot_TakeShot, AISimMode::kInvalid},      {kAICommand_Debug_ViewShotAnalysis, AISimMode::kInvalid},
  };
  for (const Case& c : kCases) EXPECT_EQ(AIProcessor::GetSimMode(c.iCommand), c.mode) << std::hex << c.iCommand;
}

TEST_F(AIProcessorTest, TheCommandStackRefusesAPushPastItsEndAndAPeekBelowItsBottom) {
  AICommandStack stack;
  EXPECT_EQ(stack.Peek(0), AICommandStack::kNoEntry);
  EXPECT_TRUE(m_Asserts.Count() > 0);
  // Each entry's value equals its height above the bottom, which the peeks below rely on.
  for (int32_t i = 0; i < AICommandStack::kCapacity; ++i) ASSERT_TRUE(stack.Push(i, "test"));
  m_Asserts.Clear();
  EXPECT_FALSE(stack.Push(999, "test"));
  EXPECT_EQ(m_Asserts.Count(), 1u);
  EXPECT_EQ(stack.Peek(0), AICommandStack::kCapacity - 1);
  EXPECT_EQ(stack.Peek(-3), AICommandStack::kCapacity - 4);
  // Leaves only the bottom entry, 0.
  stack.Pop(AICommandStack::kCapacity - 1);
  EXPECT_EQ(stack.Peek(0), 0);
  EXPECT_EQ(stack.Peek(-1), AICommandStack::kNoEntry);
  // Popping more than the one entry left empties the stack.
  stack.Pop(5);
  EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(AIProcessorTest, APlanThatOverflowsItsStackIsAbortedAndMadeAgain) {
  // Set because re-planning outside the turn would empty the stack instead of making a new plan.
  Processor().SetInTurn(true);
  for (int32_t i = 0; i < AICommandStack::kCapacity; ++i)
    ASSERT_TRUE(Processor().PushCommand(kAICommand_Think_Start, "test"));
  EXPECT_FALSE(Processor().PushCommand(kAICommand_Think_Start, "test"));
  // The refused push left the full stack in place; this update replaces it.
  Processor().Update();
  EXPECT_EQ(Processor().GetPlansRedone(), 1u);
  EXPECT_EQ(Plan(), (std::vector<int32_t>{kAICommand_Wait_ZarnIdle, kAICommand_Think_FindBestShot,
                                          kAICommand_Shot_TakeShot}));
}

TEST_F(AIProcessorTest, MissingTimingOptionsTakeTheirDefaults) {
  EXPECT_FLOAT_EQ(Processor().GetEquipSwapDelay(), 0.5f);
  EXPECT_FLOAT_EQ(Processor().GetHotSeatTimeOut(), 2.0f);
  // The options are in place before the new manager is created, and m_pAI must be reassigned
  // because Processor() goes through it.
  AIMan::Destroy();
  GameOptions::Create();
  GameOptions::SetFloat("AIEquipSwapDelay", 1.25f);
  GameOptions::SetFloat("AIHotSeatTimeOut", 4.0f);
  m_pAI = AIMan::Create();
  ASSERT_NE(m_pAI, nullptr);
  EXPECT_FLOAT_EQ(Processor().GetEquipSwapDelay(), 1.25f);
  EXPECT_FLOAT_EQ(Processor().GetHotSeatTimeOut(), 4.0f);
}

}  // namespace
