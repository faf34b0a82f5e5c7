/*
 * Checks the single GameState instance: its state names, changes of state, observers, locks,
 * script hook and start values. A change takes two steps: RequestState records the wanted state,
 * and ApplyRequestedState makes it current and calls the observers if it differs. The instance
 * lives as long as the process, so the fixture resets it around each test and clears the list the
 * observers write to. The start-up tests at the end avoid the fixture, because a Reset would hide
 * the values the object was built with.
 */
#include "game/app/GameState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Records the observer calls in order. Each observer adds its own offset to its context, so an
// entry names both: 102 is ObserverB with context 2, and 203 is ObserverC with context 3.
std::vector<uint32_t> g_Calls;
void ObserverA(uint32_t uContext) { g_Calls.push_back(uContext); }
void ObserverB(uint32_t uContext) { g_Calls.push_back(100 + uContext); }
void ObserverC(uint32_t uContext) { g_Calls.push_back(200 + uContext); }

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GameState::GetInstance(), nullptr);
    // The tests rely on Reset to empty the observer list as well: they expect the first observer
    // they add at index 0.
    GameState::GetInstance()->Reset();
    g_Calls.clear();
  }
  void TearDown() override { GameState::GetInstance()->Reset(); }
  GameState& State() { return *GameState::GetInstance(); }
};

TEST_F(GameStateTest, NamesOfEveryStateAndOfInvalidOnes) {
  // The names stand in the order of the states' numbers, 0 to 6, since the loop uses the index as
  // the state.
  const char* const kNames[] = {"kGameState_Boot",    "kGameState_Attract", "kGameState_TrcCheck",
                                "kGameState_FrontEnd", "kGameState_InMatch", "kGameState_Restart",
                                "kGameState_Exit"};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_STREQ(GameState::GetStateName(i), kNames[i]);
    EXPECT_EQ(GameState::FindStateByName(kNames[i]), i);
  }
  EXPECT_EQ(GameState::FindStateByName("KGAMESTATE_frontend"), kGameState_FrontEnd);
  // Letter case is ignored, but the prefix is not optional: the short name is not found.
  EXPECT_EQ(GameState::FindStateByName("FrontEnd"), -1);
  for (int32_t iBad : {7, -1, 1000}) {
    // A new capture for each number, so the report for one cannot satisfy the check for the next.
    // The first, 7, is the number just past the last state.
    QebAssertCapture capture;
    EXPECT_STREQ(GameState::GetStateName(iBad), "[INVALID GAMESTATE]");
    EXPECT_TRUE(capture.HasExpression("false"));
  }
}

TEST_F(GameStateTest, StartsInBootWithAttractRequested) {
  EXPECT_TRUE(State().IsCurrentState(kGameState_Boot));
  EXPECT_TRUE(State().IsRequestedState(kGameState_Attract));
  EXPECT_TRUE(State().IsChangePending());
  State().ApplyRequestedState();
  EXPECT_TRUE(State().IsCurrentState(kGameState_Attract));
  EXPECT_FALSE(State().IsChangePending());
}

TEST_F(GameStateTest, RequestsAndTheStickyExit) {
  State().ApplyRequestedState();  // attract, nothing pending
  // Requesting what is already requested changes nothing, not even the flag.
  State().RequestState(kGameState_Attract);
  EXPECT_FALSE(State().IsChangePending());
  State().RequestState(kGameState_FrontEnd);
  EXPECT_TRUE(State().IsRequestedState(kGameState_FrontEnd));
  EXPECT_TRUE(State().IsChangePending());
  State().RequestState(kGameState_Exit);
  // Applying makes Exit current and clears the flag, so the pending change seen below comes from
  // the later request alone.
  State().ApplyRequestedState();
  // Exit stays requested: a later request only marks a change pending.
  State().RequestState(kGameState_FrontEnd);
  EXPECT_TRUE(State().IsRequestedState(kGameState_Exit));
  EXPECT_TRUE(State().IsChangePending());
  EXPECT_TRUE(State().IsCurrentState(kGameState_Exit));
}

TEST_F(GameStateTest, ObserversAreToldOfRealChangesInOrder) {
  EXPECT_EQ(State().AddObserver(&ObserverA, 1), 0);
  EXPECT_EQ(State().AddObserver(&ObserverB, 2), 1);
  EXPECT_EQ(State().AddObserver(&ObserverA, 1), 0);  // the same pair answers its index
  EXPECT_EQ(State().GetObserverCount(), 2);
  State().ApplyRequestedState();
  EXPECT_EQ(g_Calls, (std::vector<uint32_t>{1, 102}));
  // Applying the current state again clears the flag and tells nobody.
  State().RequestState(kGameState_FrontEnd);
  // The requested state is now the current one again, yet the flag stays set: a request is
  // compared with the last requested state, not with the current one.
  State().RequestState(kGameState_Attract);
  EXPECT_TRUE(State().IsChangePending());
  g_Calls.clear();
  State().ApplyRequestedState();
  EXPECT_FALSE(State().IsChangePending());
  EXPECT_TRUE(g_Calls.empty());

  // Removal moves the last entry into the hole.
  EXPECT_EQ(State().AddObserver(&ObserverC, 3), 2);
  // Removal goes by the function alone, without its context. The list A, B, C becomes C, B, which
  // is why 203 comes before 102 below.
  State().RemoveObserver(&ObserverA);
  EXPECT_FALSE(State().FindObserver(&ObserverA));
  EXPECT_TRUE(State().FindObserver(&ObserverC));
  State().RequestState(kGameState_InMatch);
  State().ApplyRequestedState();
  EXPECT_EQ(g_Calls, (std::vector<uint32_t>{203, 102}));
}

TEST_F(GameStateTest, ASixthObserverIsReportedAndNotStored) {
  GameState::ObserverCallback apfn[] = {&ObserverA, &ObserverB, &ObserverC};
  // Five registrations fill the array. ObserverA and ObserverB are each used twice, but with
  // different contexts (0 and 3, 1 and 4), so they count as new pairs and take entries of their
  // own.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(State().AddObserver(apfn[i % 3], i), static_cast<int32_t>(i));
  QebAssertCapture capture;
  EXPECT_EQ(State().AddObserver(&ObserverA, 99), -1);
  // The expected string is the source text of the asserted expression, so renaming these members
  // in GameState means changing it here as well.
  EXPECT_TRUE(capture.HasExpression("m_ObserverCount != sizeof(m_ObserverArray) / sizeof(m_ObserverArray[0])"));
  EXPECT_EQ(State().GetObserverCount(), 5);
}

TEST_F(GameStateTest, LocksAreCountedAndApplyingWhileLockedIsReported) {
  State().LockState();
  State().LockState();
  {
    // The capture ends with this block, which keeps the report about applying under a lock apart
    // from the one about unlocking.
    QebAssertCapture capture;
    State().ApplyRequestedState();
    EXPECT_TRUE(capture.HasExpression("m_StateLocks == 0"));
  }
  EXPECT_TRUE(State().IsCurrentState(kGameState_Attract));  // applied all the same
  State().UnlockState();
  State().UnlockState();
  QebAssertCapture capture;
  // The two locks have been undone by two unlocks, so this third one takes the count below zero.
  State().UnlockState();
  EXPECT_TRUE(capture.HasExpression("m_StateLocks >= 0"));
}

TEST_F(GameStateTest, ScriptHookRequestsNamedStates) {
  // The script system has to run before the first Datum is made. The inner block releases the
  // argument objects before the system is shut down.
  QebScript::Datum::InitSystem();
  {
    QebPtr<QebScript::Datum> pArgs(new QebScript::Datum());
    QebScript::InsertText(pArgs.Get(), "GameState", "kgamestate_inmatch");
    EXPECT_EQ(GameState::ScriptGameStateHook(pArgs.Get()), S_OK);
    EXPECT_TRUE(State().IsRequestedState(kGameState_InMatch));

    QebPtr<QebScript::Datum> pBad(new QebScript::Datum());
    QebScript::InsertText(pBad.Get(), "GameState", "Lobby");
    // An unknown name and a missing argument object both fail, and the request made before them
    // stays in force.
    EXPECT_EQ(GameState::ScriptGameStateHook(pBad.Get()), E_FAIL);
    EXPECT_EQ(GameState::ScriptGameStateHook(nullptr), E_FAIL);
    EXPECT_TRUE(State().IsRequestedState(kGameState_InMatch));
  }
  QebScript::Datum::ShutdownSystem();
}

}  // namespace

namespace {

// Read while this file's static initialisers run, in whatever order the
// linker placed them relative to the game state's own file.
struct StaticInitSnapshot {
  bool bInstance = false;
  bool bStartValues = false;
  // The results are kept as flags for a later test to check, since no test is running yet while
  // static objects are built.
  StaticInitSnapshot() {
    GameState* pState = GameState::GetInstance();
    bInstance = pState != nullptr;
    // The instance flag comes first in the chain, so a null pointer is never followed.
    bStartValues = bInstance && pState->IsCurrentState(kGameState_Boot) &&
                   pState->IsRequestedState(kGameState_Attract) && pState->IsChangePending() &&
                   pState->GetStateLocks() == 0 && pState->GetObserverCount() == 0;
  }
};
// Building this object is what takes the snapshot, before main starts.
const StaticInitSnapshot g_StaticInitSnapshot;

}  // namespace

TEST(GameStateStartupTest, TheInstanceAndItsStartValuesExistDuringStaticInitialisation) {
  EXPECT_TRUE(g_StaticInitSnapshot.bInstance);
  EXPECT_TRUE(g_StaticInitSnapshot.bStartValues);
}

TEST(GameStateStartupDeathTest, AFreshProcessStartsInBootWithAttractRequested) {
  // Without any Reset: the values the static object is built with.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for the child, so the child sees an instance
  // that no earlier test has touched. The check needs both the exit code 0 and the text on stderr.
  // _Exit ends the child at once, without running static destructors or exit handlers.
  EXPECT_EXIT(
      {
        GameState* pState = GameState::GetInstance();
        const bool bOk = pState != nullptr && pState->GetCurrentState() == kGameState_Boot &&
                         pState->GetRequestedState() == kGameState_Attract && pState->IsChangePending() &&
                         pState->GetStateLocks() == 0 && pState->GetObserverCount() == 0;
        std::fprintf(stderr, "start values %s\n", bOk ? "ok" : "wrong");
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "start values ok");
}
