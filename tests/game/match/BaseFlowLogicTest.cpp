// The flow logic and ender protocols, the brief logic, the turn ender's
// leaving-the-match rule and the family's logical data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

#include "MatchFlowTestSupport.h"
#include "game/app/GameState.h"
#include "game/match/BaseBriefLogic.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/RoundEnderCrates.h"
#include "game/match/TurnLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Init expects a newborn logic and Open an initialised one. A call out of turn is reported by an
// assert but still carried out; only a dead logic refuses to change its signal.
TEST(BaseFlowLogicTest, SignalsRunTheirCourseAndDeadIsFinal) {
  QebAssertCapture asserts;
  QebPtr<BaseFlowLogic> pLogic = new BaseFlowLogic;
  QebPtr<BaseFlowEnder> pEnder = new BaseFlowEnder;
  EXPECT_TRUE(pLogic->IsSignalled(BaseFlowLogic::kSignal_Born));
  // Init hands back the ender it was given and leaves the logic at initialising, not yet
  // initialised. That is why the Open below comes too early.
  EXPECT_EQ(pLogic->Init(pEnder.Get()), pEnder.Get());
  EXPECT_EQ(pLogic->GetSignal(), BaseFlowLogic::kSignal_Initialising);
  EXPECT_EQ(asserts.Count(), 0u);
  pLogic->Open();  // not at 3: reported, and done all the same
  EXPECT_TRUE(asserts.HasExpression("IsSignalled(kSignal_Init)"));
  EXPECT_EQ(pLogic->GetSignal(), BaseFlowLogic::kSignal_Opening);
  pLogic->Signal(BaseFlowLogic::kSignal_Dead);
  // The time is noted because a refused signal must not restamp it either.
  const float fTime = pLogic->GetSignalTime();
  pLogic->Signal(BaseFlowLogic::kSignal_Opened);
  EXPECT_EQ(pLogic->GetSignal(), BaseFlowLogic::kSignal_Dead);
  EXPECT_EQ(pLogic->GetSignalTime(), fTime);
  // Init on a dead logic keeps the ender but not the signal.
  QebPtr<BaseFlowEnder> pOther = new BaseFlowEnder;
  pLogic->Init(pOther.Get());
  EXPECT_TRUE(asserts.HasExpression("IsSignalled(kSignal_Born)"));
  EXPECT_EQ(pLogic->GetEnder(), pOther.Get());
  EXPECT_TRUE(pLogic->IsSignalled(BaseFlowLogic::kSignal_Dead));
  EXPECT_FALSE(pLogic->HasChildFlow());
}

// Asking an ender for a signal is not a plain comparison. 1, 3 and 4 all count as ended, 1 alone
// is also undecided, and 2 answers no to all three questions although it is not none.
TEST(BaseFlowLogicTest, EnderSignalsAndTheirMeaning) {
  struct Case {
    int32_t iEnd;
    bool bEnded, bUndecided, bNone;
  };
  const Case kCases[] = {
      {0, false, false, true}, {1, true, true, false}, {2, false, false, false},
      {3, true, false, false}, {4, true, false, false},
  };
  for (const Case& c : kCases) {
    QebPtr<BaseFlowEnder> pEnder = new BaseFlowEnder;
    pEnder->Signal(c.iEnd);
    EXPECT_EQ(pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended), c.bEnded) << c.iEnd;
    EXPECT_EQ(pEnder->IsSignalled(BaseFlowEnder::kEnd_Undecided), c.bUndecided) << c.iEnd;
    EXPECT_EQ(pEnder->IsSignalled(BaseFlowEnder::kEnd_None), c.bNone) << c.iEnd;
  }
  QebPtr<BaseFlowEnder> pEnder = new BaseFlowEnder;
  pEnder->Signal(3);
  // A 0 takes back the 3, but after the 4 neither the 0 nor the 2 gets through. Code that wants to
  // reuse an ender must therefore not have given it a 4.
  pEnder->Signal(0);  // clears an ordinary end
  EXPECT_EQ(pEnder->GetEndSignal(), 0);
  pEnder->Signal(4);
  pEnder->Signal(0);  // but never a final one
  pEnder->Signal(2);
  EXPECT_EQ(pEnder->GetEndSignal(), 4);
}

// Each stage has one current ender, and the newest one made takes the place.
TEST(BaseFlowLogicTest, StageEndersAreSingletons) {
  QebAssertCapture asserts;
  {
    QebPtr<BaseTurnEnder> pFirst = new BaseTurnEnder;
    EXPECT_EQ(BaseTurnEnder::GetInstance(), pFirst.Get());
    // Making a second ender while the first lives is reported by an assert, which the capture
    // above collects, and the second one still takes over.
    QebPtr<BaseTurnEnder> pSecond = new BaseTurnEnder;
    EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == 0"));
    EXPECT_EQ(BaseTurnEnder::GetInstance(), pSecond.Get());  // replaces the first
    // Destroying the current ender leaves no instance at all. The first one is still alive here
    // but does not get its place back.
    pSecond = nullptr;
    EXPECT_EQ(BaseTurnEnder::GetInstance(), nullptr);
  }
  // A derived ender registers under its stage's base class, so code that asks for the round ender
  // finds the crates version without knowing its type.
  QebPtr<RoundEnderCrates> pCrates = new RoundEnderCrates;
  EXPECT_EQ(BaseRoundEnder::GetInstance(), pCrates.Get());
  pCrates = nullptr;
  EXPECT_EQ(BaseRoundEnder::GetInstance(), nullptr);
  QebPtr<BaseMatchEnder> pMatch = new BaseMatchEnder;
  EXPECT_EQ(BaseMatchEnder::GetInstance(), pMatch.Get());
}

// The first update takes the logic from initialising to 3. After Open, each update moves it on by
// one signal, 5, 6 and 7, without anybody closing it, and there it rests.
TEST(BaseFlowLogicTest, BriefLogicChangesOneSignalPerTick) {
  QebPtr<BaseBriefLogic> pBrief = new BaseBriefLogic;
  QebPtr<BaseFlowEnder> pEnder = new BaseFlowEnder;
  pBrief->Init(pEnder.Get());
  std::vector<int32_t> signals;
  pBrief->LogicUpdate(0.0f);
  signals.push_back(pBrief->GetSignal());
  // Open sets the opening signal at once, between two updates, so that signal never gets into the
  // list.
  pBrief->Open();  // opened in the tick it became initialised
  for (int i = 0; i < 5; ++i) {
    pBrief->LogicUpdate(0.0f);
    signals.push_back(pBrief->GetSignal());
  }
  EXPECT_EQ(signals, (std::vector<int32_t>{3, 5, 6, 7, 7, 7}));
}

// Leaving the match turns only an unended turn into a final end: 0 and 2 become 4. The values that
// already count as ended, 1, 3 and 4, keep their meaning.
TEST(BaseFlowLogicTest, TurnEnderEndsTheTurnForGoodWhenTheGameLeavesTheMatch) {
  GameState* pState = GameState::GetInstance();
  pState->Reset();
  pState->RequestState(kGameState_InMatch);
  struct Case {
    int32_t iBefore, iAfter;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 1}, Case{2, 4}, Case{3, 3}, Case{4, 4}}) {
    // Each case needs a new ender, since one that has reached 4 accepts no other signal.
    QebPtr<BaseTurnEnder> pEnder = new BaseTurnEnder;
    pEnder->Signal(c.iBefore);
    // The previous case left the game in the front end, so the state is put back first. The update
    // that follows is the control: inside the match it must change nothing.
    pState->RequestState(kGameState_InMatch);
    pEnder->LogicUpdate(0.0f);
    EXPECT_EQ(pEnder->GetEndSignal(), c.iBefore);  // still in the match
    pState->RequestState(kGameState_FrontEnd);
    pEnder->LogicUpdate(0.0f);
    EXPECT_EQ(pEnder->GetEndSignal(), c.iAfter) << c.iBefore;
  }
  // The game state is shared by the whole process, so it is reset for the tests that come after.
  pState->Reset();
}

// The block runs from the most derived class down: bytes 0 to 31 are the turn logic's own, 32 its
// base's, 33 to 40 the flow logic's, and 41 the flags.
TEST(BaseFlowLogicTest, LogicalDataIsOwnBlockFirstWithTheFamilySizes) {
  QebAssertCapture asserts;
  matchflow_test::RegisterFlowClasses();
  QebPtr<TurnLogic> pTurn = new TurnLogic;
  // 32 + 1 + 8 above the entity, then the task object's flags byte.
  EXPECT_EQ(pTurn->GetDataSize(), 42u);
  std::vector<uint8_t> data(pTurn->GetDataSize());
  EXPECT_EQ(pTurn->SaveData(data.data()), 42u);
  int32_t iMain, iSignal;
  std::memcpy(&iMain, data.data(), 4);
  // The signal opens the flow logic's part, at 32 + 1 = 33. The offset isn't a multiple of four,
  // so it is copied out rather than read through a pointer.
  std::memcpy(&iSignal, data.data() + 33, 4);
  EXPECT_EQ(iMain, TurnLogic::kMainState_Born);
  EXPECT_EQ(iSignal, BaseFlowLogic::kSignal_Born);
  // The vector started out as zeros, so the 0xCD was written by SaveData.
  EXPECT_EQ(data[32], 0xCD);  // the turn logic base's block keeps the fill
  EXPECT_EQ(pTurn->GetDataMemberName(0), "TurnLogic");
  // Byte 40 lies in the flow logic's part but still goes by the name of the object's class. Only
  // the flags byte at 41 has no name.
  EXPECT_EQ(pTurn->GetDataMemberName(40), "TurnLogic");
  EXPECT_EQ(pTurn->GetDataMemberName(41), "");
  std::string strText;
  pTurn->GetChecksumText(strText);
  char szOwn[16];
  std::snprintf(szOwn, sizeof(szOwn), " %08x ", pTurn->GetDataChecksum());
  // The text opens with the object's own checksum: a space, eight hex digits and a space, ten
  // characters in all.
  EXPECT_EQ(strText.substr(0, 10), szOwn);
  // A restore brings the blocks back; a compare counts the bytes that differ.
  std::vector<uint8_t> changed = data;
  // The two main states differ only in their lowest byte, so writing that one byte is enough to
  // make a valid changed block, and the compare counts exactly 1.
  changed[0] = TurnLogic::kMainState_Sync;
  uint32_t uDiff = 0;
  EXPECT_EQ(pTurn->CompareData(data.data(), changed.data(), &uDiff, 0), 42u);
  EXPECT_EQ(uDiff, 1u);
  EXPECT_EQ(pTurn->RestoreData(changed.data()), 42u);
  EXPECT_EQ(pTurn->GetMainState(), TurnLogic::kMainState_Sync);
  QebPtr<RoundEnderCrates> pCrates = new RoundEnderCrates;
  EXPECT_EQ(pCrates->GetDataSize(), 7u);
  QebPtr<BaseMatchEnder> pMatch = new BaseMatchEnder;
  EXPECT_EQ(pMatch->GetDataSize(), 6u);
}

// A match logic with a turn logic, the stage's enders and the match
// statistics under it, as the match has them: the signals and setters mark
// what they change, so the per-tick checksums keep the hashes of a quiet
// stage. After each step the kept hash is the fresh one, no kept hash is
// stale, and a step that changes no byte leaves no mark.
TEST(BaseFlowLogicTest, TheFlowsWritesMarkWhatTheyChangeForTheTickSums) {
  QebAssertCapture asserts;
  QebPtr<BaseMatchLogic> pLogic = new BaseMatchLogic;
  QebPtr<BaseTurnEnder> pTurnEnder = new BaseTurnEnder;
  QebPtr<RoundEnderCrates> pRoundEnder = new RoundEnderCrates;
  QebPtr<TurnLogic> pTurn = new TurnLogic;
  QebPtr<BaseMatchStats> pStats = new BaseMatchStats;
  pLogic->AddChild(pTurnEnder.Get());
  pLogic->AddChild(pRoundEnder.Get());
  // Linked without their Initialize, which wants a running match.
  TaskMan::LinkChild(pLogic.Get(), pTurn.Get());
  TaskMan::LinkChild(pLogic.Get(), pStats.Get());
  for (BaseFlowEnder* pEnder : {static_cast<BaseFlowEnder*>(pTurnEnder.Get()), static_cast<BaseFlowEnder*>(pRoundEnder.Get())})
    EXPECT_TRUE(pEnder->MarksLogicalWrites());
  ASSERT_TRUE(pLogic->MarksLogicalWrites());
  ASSERT_TRUE(pTurn->MarksLogicalWrites());
  ASSERT_TRUE(pStats->MarksLogicalWrites());
  // bMarks tells whether the step should leave a mark on at least one of the five objects.
  struct Step {
    const char* pszWhat;
    std::function<void()> write;
    bool bMarks;
  };
  // The order matters, as each step builds on the state the earlier ones left. Ending the turn
  // again leaves no mark because the value is already there; going on after a final end and
  // signalling a dead logic leave none because the write is refused.
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"the match logic initialised as an object", [&] { pLogic->Initialize(); }, false},
      {"a quiet update", [&] { pLogic->LogicUpdate(0.0f); }, false},
      {"the logic initialised", [&] { pLogic->Init(pTurnEnder.Get()); }, true},
      {"the update that takes the match's first state", [&] { pLogic->LogicUpdate(0.0f); }, true},
      {"the logic opened", [&] { pLogic->Open(); }, true},
      {"the turn ended", [&] { pTurnEnder->Signal(BaseFlowEnder::kEnd_Ended); }, true},
      {"the turn ended again", [&] { pTurnEnder->Signal(BaseFlowEnder::kEnd_Ended); }, false},
      {"the round stopped for good", [&] { pRoundEnder->Signal(BaseFlowEnder::kEnd_Final); }, true},
      {"the round asked to go on after that", [&] { pRoundEnder->Signal(BaseFlowEnder::kEnd_None); }, false},
      {"the logic dead", [&] { pLogic->Signal(BaseFlowLogic::kSignal_Dead); }, true},
      {"the dead logic signalled", [&] { pLogic->Signal(BaseFlowLogic::kSignal_Opened); }, false},
      {"the turn's sub state", [&] { pTurn->SetSubState(pTurn->GetSubState() + 1); }, true},
      {"the same sub state", [&] { pTurn->SetSubState(pTurn->GetSubState()); }, false},
      {"the match time", [&] { pStats->SetMatchTime(12.5f); }, true},
      {"the same match time", [&] { pStats->SetMatchTime(12.5f); }, false},
      {"the match over", [&] { pStats->SetMatchOver(); }, true},
      {"the match over again", [&] { pStats->SetMatchOver(); }, false},
      {"a winner", [&] { pStats->SetWinningAlliance(2); }, true},
      {"a restart refused", [&] { pStats->SetRestartRefused(true); }, true},
  };
  uint32_t uTick = 0;
  // A first hash before the steps gives every object a kept one, so that the "nothing" step starts
  // from a quiet stage.
  TickSums::KeptStateHash(uTick++, pLogic.Get());
  for (const Step& step : steps) {
    step.write();
    // The marks have to be read before the hashes below are taken: hashing uses them up, and each
    // step must be judged by its own marks alone.
    bool bMarked = false;
    for (const TaskObject* pObject : std::initializer_list<const TaskObject*>{
             pLogic.Get(), pTurnEnder.Get(), pRoundEnder.Get(), pTurn.Get(), pStats.Get()})
      bMarked = bMarked || pObject->IsLogicalDataMarked();
    EXPECT_EQ(bMarked, step.bMarks) << step.pszWhat;
    // The hash is taken from the match logic, the root, and has to follow writes to its children
    // as well. A missed mark in the turn logic or the statistics would make the two sides differ.
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pLogic.Get()), TickSums::StateHash(uTick, pLogic.Get()))
        << step.pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, pLogic.Get(), true, &uStale);
    EXPECT_EQ(uStale, 0u) << step.pszWhat;
    ++uTick;
  }
}

}  // namespace
