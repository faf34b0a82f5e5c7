#include "game/tasktree/TickSums.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebUncheckedReads.h"

namespace {

bool g_bTickSumsPaused = false;

// A logical object whose block is its value; without logical data it and
// its subtree are left out. Its data is untouched while it is not active
// (as a pool's spare), so its hash is kept while it rests.
class SumObject : public TaskObject {
 public:
  explicit SumObject(uint32_t uValue) : m_Value(uValue) {}
  bool HasLogicalData() override { return m_bLogical; }
  bool KeepsDataWhileResting() const override { return bKeepsWhileResting; }
  uint32_t GetDataSize() override { return 4 + TaskObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, &m_Value, 4);
    return 4 + TaskObject::SaveData(p + 4);
  }
  uint32_t RestoreData(const uint8_t* p) override {
    std::memcpy(&m_Value, p, 4);
    return 4 + TaskObject::RestoreData(p + 4);
  }
  // Its logical data comes or goes, marked as the program's classes do.
  void SetLogical(bool bLogical) {
    m_bLogical = bLogical;
    MarkLogicalDataWritten();
  }
  uint32_t m_Value;
  bool m_bLogical = true;
  bool bKeepsWhileResting = true;
};

// One change made to the tree, named.
struct Step {
  const char* pszWhat;
  std::function<void()> change;
};

class TickSumsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bTickSumsPaused = false;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    TaskMan::SetPausedQuery([] { return g_bTickSumsPaused; });
    // root(1) -> a(2) (-> a1(3), hidden(4) -> under(5)), b(6)
    m_pRoot = new SumObject(1);
    m_pA = new SumObject(2);
    m_pA1 = new SumObject(3);
    m_pHidden = new SumObject(4);
    m_pUnder = new SumObject(5);
    m_pB = new SumObject(6);
    m_pHidden->m_bLogical = false;
    m_pTaskMan->SetRoot(m_pRoot);
    m_pRoot->AddChild(m_pA);
    m_pA->AddChild(m_pA1);
    m_pA->AddChild(m_pHidden);
    m_pHidden->AddChild(m_pUnder);
    m_pRoot->AddChild(m_pB);
    m_Path = (std::filesystem::temp_directory_path() / ("ticksums_" + std::to_string(::getpid()) + ".txt")).string();
  }
  void TearDown() override {
    TickSums::Close();
    TickSums::SetSweep(TickSums::kSweepTicks);
    TaskMan::SetPausedQuery(nullptr);
    m_pTaskMan = nullptr;
    std::filesystem::remove(m_Path);
  }
  void Tick() { m_pTaskMan->LogicalUpdate(0.0f); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_Path);
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
  }
  static std::string Line(uint32_t uRound, uint32_t uTick, uint32_t uHash, uint32_t uChain) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%u %u %08x %08x", uRound, uTick, uHash, uChain);
    return sz;
  }

  // A restore of the object's block with another value, its flags as they are.
  static void RestoreValue(SumObject& rObject, uint32_t uValue) {
    uint8_t block[5];
    std::memcpy(block, &uValue, 4);
    block[4] = rObject.GetFlags();
    rObject.RestoreData(block);
  }
  // Each step made in turn, a tick each: the kept hash (with the check or
  // without) is the fresh one, and nothing counts as stale.
  void ExpectTheFreshHashAfterEachStep(const std::vector<Step>& steps, bool bCheck) const {
    uint32_t uTick = 0;
    for (const Step& step : steps) {
      step.change();
      uint32_t uStale = 1;
      EXPECT_EQ(TickSums::KeptStateHash(uTick, m_pRoot.Get(), bCheck, &uStale),
                TickSums::StateHash(uTick, m_pRoot.Get()))
          << step.pszWhat;
      EXPECT_EQ(uStale, 0u) << step.pszWhat;
      ++uTick;
    }
  }

  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<SumObject> m_pRoot, m_pA, m_pA1, m_pHidden, m_pUnder, m_pB;
  std::string m_Path;
};

// The hash reads every logical block in snapshot order with the tick, and
// nothing of an object without logical data or below it.
TEST_F(TickSumsTest, TheStateHashFollowsEveryLogicalBlockItsOrderAndTheTick) {
  TaskObject* pRoot = m_pRoot.Get();
  const uint32_t uHash = TickSums::StateHash(7, pRoot);
  EXPECT_EQ(TickSums::StateHash(7, pRoot), uHash);
  EXPECT_NE(TickSums::StateHash(8, pRoot), uHash);
  for (SumObject* p : {m_pRoot.Get(), m_pA.Get(), m_pA1.Get(), m_pB.Get()}) {
    const uint32_t uWas = p->m_Value;
    p->m_Value = uWas + 1;
    EXPECT_NE(TickSums::StateHash(7, pRoot), uHash) << uWas;
    p->m_Value = uWas;
  }
  m_pUnder->m_Value = 50;
  m_pHidden->m_Value = 40;
  EXPECT_EQ(TickSums::StateHash(7, pRoot), uHash);
  // Two blocks swapped are another state.
  std::swap(m_pA1->m_Value, m_pB->m_Value);
  EXPECT_NE(TickSums::StateHash(7, pRoot), uHash);
  std::swap(m_pA1->m_Value, m_pB->m_Value);
  // The chain remembers every hash: equal ends need equal histories.
  const uint32_t c1 = TickSums::Chain(TickSums::Chain(TickSums::kChainStart, 10), 20);
  const uint32_t c2 = TickSums::Chain(TickSums::Chain(TickSums::kChainStart, 11), 20);
  EXPECT_NE(c1, c2);
}

// Nothing is written outside a running round; each tick of a round is one
// line (a paused tick none), the tick that ends the round is the last, and
// the next round counts from tick 0 with a fresh chain.
TEST_F(TickSumsTest, EachTickOfARunningRoundIsOneLineWithItsHashAndChain) {
  ASSERT_TRUE(TickSums::Open(m_Path));
  std::vector<std::string> expected;
  uint32_t uChain = TickSums::kChainStart;
  const auto Expect = [&](uint32_t uRound, uint32_t uTick) {
    const uint32_t uHash = TickSums::StateHash(uTick, m_pRoot.Get());
    uChain = TickSums::Chain(uChain, uHash);
    expected.push_back(Line(uRound, uTick, uHash, uChain));
  };
  Tick();
  TickSums::OnRoundRunning(m_pTaskMan->GetLogicalFrame());
  Tick();  // tick 0
  Expect(1, 0);
  m_pA1->m_Value = 30;
  Tick();  // tick 1
  Expect(1, 1);
  g_bTickSumsPaused = true;
  Tick();  // paused: nothing
  g_bTickSumsPaused = false;
  TickSums::OnRoundOver();
  Tick();  // tick 2, the last
  Expect(1, 2);
  Tick();  // over: nothing
  TickSums::OnRoundRunning(m_pTaskMan->GetLogicalFrame());
  Tick();  // round 2, tick 0, a fresh chain
  uChain = TickSums::kChainStart;
  Expect(2, 0);
  TickSums::Close();
  EXPECT_EQ(Lines(), expected);
  EXPECT_NE(expected[0].substr(4), expected[3].substr(4));  // another state
}

TEST_F(TickSumsTest, AFileThatCannotBeMadeIsRefusedAndNothingIsWritten) {
  EXPECT_FALSE(TickSums::Open("/nonexistent-folder/ticksums.txt"));
  EXPECT_FALSE(TickSums::IsOpen());
  TickSums::OnRoundRunning(m_pTaskMan->GetLogicalFrame());
  Tick();  // no file: nothing to write, nothing breaks
  TickSums::OnRoundOver();
  Tick();
  EXPECT_FALSE(TickSums::IsOpen());
}


// The kept hashes of resting objects give the state hash a fresh reading
// gives, through every way the tree or its data changes: an object leaving
// play and coming back, a restore writing a resting object, a new object, an
// object whose logical data comes or goes, and an object taken out.
TEST_F(TickSumsTest, KeptHashesGiveTheFreshHashWhateverChangesInTheTree) {
  QebPtr<SumObject> pNew;
  const std::vector<Step> steps = {
      {"nothing", [] {}},
      {"a leaves play", [&] { m_pA->SuspendNow(); }},
      {"a rests", [] {}},
      {"a restored with another value", [&] { RestoreValue(*m_pA, 77); }},
      {"a back in play", [&] { m_pA->Resume(); }},
      {"a new object under b",
       [&] {
         pNew = new SumObject(9);
         m_pB->AddChild(pNew.Get());
       }},
      {"the hidden object's data appears", [&] { m_pHidden->SetLogical(true); }},
      {"a1's data goes", [&] { m_pA1->SetLogical(false); }},
      {"the new object taken out", [&] { TaskMan::RemoveChild(m_pB.Get(), pNew.Get()); }},
      {"b leaves play", [&] { m_pB->SuspendNow(); }},
  };
  ExpectTheFreshHashAfterEachStep(steps, true);
}

// Without the check and the sweep, the marks alone bring objects into the
// walk: each change is in the same tick's hash, whether it lands on an
// object in play (read every tick, marked or not), on a resting one (its
// mark or its flags call it in), or makes logical data appear or go (the
// subtree joins or leaves the order).
TEST_F(TickSumsTest, TheMarkedWalkGivesTheFreshHashInTheTickOfEachChange) {
  QebPtr<SumObject> pNew;
  const std::vector<Step> steps = {
      {"nothing", [] {}},
      {"a's value written in play without a mark", [&] { m_pA->m_Value = 20; }},
      {"a leaves play", [&] { m_pA->SuspendNow(); }},
      {"a restored with another value while it rests", [&] { RestoreValue(*m_pA, 21); }},
      {"the hidden object's data appears under a resting parent", [&] { m_pHidden->SetLogical(true); }},
      {"the object under it written in play", [&] { m_pUnder->m_Value = 50; }},
      {"a back in play", [&] { m_pA->Resume(); }},
      {"a new object under b",
       [&] {
         pNew = new SumObject(9);
         m_pB->AddChild(pNew.Get());
       }},
      {"the new object's data goes", [&] { pNew->SetLogical(false); }},
      {"the new object's data comes back", [&] { pNew->SetLogical(true); }},
      {"a1's data goes", [&] { m_pA1->SetLogical(false); }},
      {"b leaves play and its new child with it", [&] { m_pB->SuspendNow(); }},
  };
  TickSums::SetSweep(0);
  ExpectTheFreshHashAfterEachStep(steps, false);
}

// A write to a resting object that leaves no mark makes the kept hash lie;
// the check reads the object afresh, counts it, names its place in snapshot
// order, and the hash it gives is the true one.
TEST_F(TickSumsTest, TheCheckFindsAWriteToARestingObjectThatLeftNoMark) {
  m_pA1->SuspendNow();
  TaskObject* pRoot = m_pRoot.Get();
  TickSums::KeptStateHash(0, pRoot);  // a1's hash is kept from here on
  m_pA1->m_Value = 31;                // behind the kept hash
  const uint32_t uTrue = TickSums::StateHash(1, pRoot);
  EXPECT_NE(TickSums::KeptStateHash(1, pRoot), uTrue);
  uint32_t uStale = 0, uFirst = TickSums::kNoObject;
  const char* pszClass = nullptr;
  EXPECT_EQ(TickSums::KeptStateHash(1, pRoot, true, &uStale, &uFirst, &pszClass), uTrue);
  EXPECT_EQ(uStale, 1u);
  EXPECT_EQ(uFirst, 2u);  // root, a, a1
  ASSERT_NE(pszClass, nullptr);
  EXPECT_STREQ(pszClass, "TaskObject");
  // The check kept the fresh hash: the next tick agrees again.
  EXPECT_EQ(TickSums::KeptStateHash(2, pRoot), TickSums::StateHash(2, pRoot));
  // A class that marks its writes is kept in play too, and read again after
  // each mark.
  struct MarkedObject : SumObject {
    MarkedObject() : SumObject(12) {}
    bool MarksLogicalWrites() const override { return true; }
    void Set(uint32_t u) {
      m_Value = u;
      MarkLogicalDataWritten();
    }
  };
  QebPtr<MarkedObject> pMarked = new MarkedObject;
  m_pB->AddChild(pMarked.Get());
  EXPECT_EQ(TickSums::KeptStateHash(3, pRoot), TickSums::StateHash(3, pRoot));
  pMarked->Set(13);
  EXPECT_EQ(TickSums::KeptStateHash(4, pRoot), TickSums::StateHash(4, pRoot));
  pMarked->m_Value = 14;  // unmarked: only the check sees it
  uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(5, pRoot, true, &uStale), TickSums::StateHash(5, pRoot));
  EXPECT_EQ(uStale, 1u);
  // Logical data that appears without a mark is a write the check finds
  // too: the object and its subtree join the sums.
  m_pHidden->m_bLogical = true;
  uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(6, pRoot, true, &uStale), TickSums::StateHash(6, pRoot));
  EXPECT_EQ(uStale, 1u);
  // A class that does not say its resting objects stay untouched (the
  // default) is read every tick: a write to one never hides.
  QebPtr<SumObject> pPlain = new SumObject(60);
  pPlain->bKeepsWhileResting = false;
  m_pB->AddChild(pPlain.Get());
  pPlain->SuspendNow();
  EXPECT_EQ(TickSums::KeptStateHash(7, pRoot), TickSums::StateHash(7, pRoot));
  pPlain->m_Value = 61;
  EXPECT_EQ(TickSums::KeptStateHash(8, pRoot), TickSums::StateHash(8, pRoot));
}

// A pool's spare keeps its hash while it was never in play; once it was
// (resumed, active at a tick's end, or restored), what it does while it
// rests again is read every tick. Each case writes the spare behind every
// mark after it was in play; the kept hash must still be the fresh one.
TEST_F(TickSumsTest, ASpareKeepsItsHashOnlyUntilItWasInPlay) {
  struct Spare : SumObject {
    Spare() : SumObject(40) {}
    bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  };
  struct Case {
    const char* pszWhat;
    bool bSuspendFirst;  // set aside before the first tick, as a pool does
    std::function<void(Spare&)> putInPlay;
  };
  const Case cases[] = {
      {"in play and back within one tick", true,
       [](Spare& r) {
         r.Resume();
         r.m_Value = 41;  // written while in play: the flags are the same again at the tick's end
         r.SuspendNow();
       }},
      {"active at a tick's end", false, [](Spare&) {}},
      {"restored", true,
       [](Spare& r) {
         uint8_t block[5];
         const uint32_t uValue = 42;
         std::memcpy(block, &uValue, 4);
         block[4] = r.GetFlags();
         r.RestoreData(block);
       }},
  };
  TaskObject* pRoot = m_pRoot.Get();
  uint32_t uTick = 0;
  for (const Case& c : cases) {
    QebPtr<Spare> pSpare = new Spare;
    m_pB->AddChild(pSpare.Get());
    if (c.bSuspendFirst) {
      pSpare->SuspendNow();
      // Never in play: its hash is kept, so an unmarked write hides from
      // all but the check.
      TickSums::KeptStateHash(uTick++, pRoot);
      pSpare->m_Value = 43;
      uint32_t uStale = 0;
      TickSums::KeptStateHash(uTick++, pRoot, true, &uStale);
      EXPECT_EQ(uStale, 1u) << c.pszWhat;
    }
    c.putInPlay(*pSpare);
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot)) << c.pszWhat;
    ++uTick;
    pSpare->SuspendNow();
    TickSums::KeptStateHash(uTick++, pRoot);
    pSpare->m_Value += 5;  // resting again, unmarked
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot)) << c.pszWhat;
    ++uTick;
    TaskMan::RemoveChild(m_pB.Get(), pSpare.Get());
  }
}

// A write behind the marks cannot stay out of the sums: the sweep reads each
// kept hash again within kSweepTicks ticks, counts it stale, and the sums
// are the true ones from then on. Without the sweep the kept hash lies for
// as long. A round written to a file tells the report hook of the tick the
// sweep found it, without the check.
uint32_t g_uSweepReports = 0;
uint32_t g_uSweepReportedTick = 0;
TEST_F(TickSumsTest, TheSweepBringsAWriteBehindTheMarksIntoTheSumsWithinItsTicks) {
  TaskObject* pRoot = m_pRoot.Get();
  for (const bool bSweep : {false, true}) {
    TickSums::SetSweep(bSweep ? TickSums::kSweepTicks : 0);
    // Every place of the order, from first to last, at each phase of the sweep.
    for (SumObject* pWritten : {m_pRoot.Get(), m_pA1.Get(), m_pB.Get()}) {
      pWritten->SuspendNow();
      uint32_t uTick = 1000;
      TickSums::KeptStateHash(uTick++, pRoot);  // its hash is kept from here on
      pWritten->m_Value += 100;                 // behind the kept hash
      uint32_t uFirstTrue = 0, uStaleSeen = 0;
      for (uint32_t k = 0; k < TickSums::kSweepTicks; ++k, ++uTick) {
        uint32_t uStale = 0;
        const bool bTrue = TickSums::KeptStateHash(uTick, pRoot, false, &uStale) == TickSums::StateHash(uTick, pRoot);
        uStaleSeen += uStale;
        if (bTrue && uFirstTrue == 0) uFirstTrue = uTick;
        if (uFirstTrue != 0) {
          EXPECT_TRUE(bTrue) << "tick " << uTick << " after the sweep read it";
        }
      }
      if (bSweep) {
        EXPECT_NE(uFirstTrue, 0u) << "object at value " << pWritten->m_Value;
        EXPECT_EQ(uStaleSeen, 1u);
      } else {
        EXPECT_EQ(uFirstTrue, 0u);
        EXPECT_EQ(uStaleSeen, 0u);
      }
      pWritten->Resume();  // marked: read again, true again
      EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot));
    }
  }
  // Through the task manager's ticks of a round: the hook hears of it.
  ASSERT_TRUE(TickSums::Open(m_Path));
  g_uSweepReports = 0;
  TickSums::SetCheck(0, [](uint32_t, uint32_t uTick, uint32_t uStale, uint32_t, const char*) {
    g_uSweepReports += uStale;
    g_uSweepReportedTick = uTick;
  });
  m_pB->SuspendNow();
  Tick();
  TickSums::OnRoundRunning(m_pTaskMan->GetLogicalFrame());
  Tick();
  m_pB->m_Value = 66;  // behind the kept hash
  for (uint32_t k = 0; k <= TickSums::kSweepTicks; ++k) Tick();
  EXPECT_EQ(g_uSweepReports, 1u);
  EXPECT_EQ(TickSums::GetStaleTicks(), 1u);
  EXPECT_EQ(TickSums::GetCheckedTicks(), 0u);
  TickSums::Close();
  const std::vector<std::string> lines = Lines();
  ASSERT_GT(lines.size(), g_uSweepReportedTick);
  // From the tick the sweep found it on, the line holds the true hash (the
  // state is as it was then).
  uint32_t uRound = 0, uTick = 0, uHash = 0;
  ASSERT_EQ(std::sscanf(lines[g_uSweepReportedTick].c_str(), "%u %u %x", &uRound, &uTick, &uHash), 3);
  EXPECT_EQ(uTick, g_uSweepReportedTick);
  EXPECT_EQ(uHash, TickSums::StateHash(uTick, pRoot));
  uint32_t uEarlier = 0;
  ASSERT_EQ(std::sscanf(lines[g_uSweepReportedTick - 1].c_str(), "%u %u %x", &uRound, &uTick, &uEarlier), 3);
  EXPECT_NE(uEarlier, TickSums::StateHash(uTick, pRoot));
  TickSums::SetCheck(0, nullptr);
}

// An object the logical walk updated before any sums were taken (as before
// a round runs) is no untouched spare either: set aside afterwards, what is
// written to it is read.
TEST_F(TickSumsTest, ASpareTheLogicalWalkUpdatedIsReadWhileItRests) {
  struct Spare : SumObject {
    Spare() : SumObject(50) {}
    bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  };
  QebPtr<Spare> pSpare = new Spare;
  m_pB->AddChild(pSpare.Get());
  Tick();
  pSpare->SuspendNow();
  TaskObject* pRoot = m_pRoot.Get();
  TickSums::KeptStateHash(0, pRoot);
  pSpare->m_Value = 51;
  EXPECT_EQ(TickSums::KeptStateHash(1, pRoot), TickSums::StateHash(1, pRoot));
}

// An object whose logical data is its flags byte alone keeps its hash in
// play too: every way the flags change marks it, so each change is read
// (the kept hash is the fresh one), and a change behind the marks is a
// stale hash the check finds, which shows the hash was kept.
TEST_F(TickSumsTest, AnObjectOfFlagsAloneIsKeptAndReadAgainAtEachChangeOfItsFlags) {
  struct FlagsOnly : TaskObject {
    void SetFlagsBehindTheMarks(uint8_t uFlags) { m_Flags = uFlags; }
  };
  QebPtr<FlagsOnly> pFlags = new FlagsOnly;
  m_pB->AddChild(pFlags.Get());
  ASSERT_EQ(pFlags->GetDataSize(), TaskObject::kBaseSnapshotDataSize);
  const uint8_t uRestored = TaskObject::kActive | TaskObject::kRestoreFlags;
  const Step steps[] = {
      {"nothing", [] {}},
      {"suspended", [&] { pFlags->SuspendNow(); }},
      {"resumed", [&] { pFlags->Resume(); }},
      {"suspended, deferred",
       [&] {
         pFlags->EnableDeferredSuspend();
         pFlags->Suspend();
       }},
      {"resumed again", [&] { pFlags->Resume(); }},
      {"finished", [&] { pFlags->Finish(); }},
      {"suspension propagates", [&] { pFlags->SetSuspendPropagates(); }},
      {"restore flags off", [&] { pFlags->SetRestoreFlags(false); }},
      {"restore flags on", [&] { pFlags->SetRestoreFlags(true); }},
      {"restored", [&] { pFlags->RestoreData(&uRestored); }},
      {"a tick", [&] { Tick(); }},
  };
  TaskObject* pRoot = m_pRoot.Get();
  uint32_t uTick = 0;
  uint8_t uLast = pFlags->GetFlags();
  for (const Step& step : steps) {
    step.change();
    uint32_t uStale = 1;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true, &uStale), TickSums::StateHash(uTick, pRoot))
        << step.pszWhat;
    EXPECT_EQ(uStale, 0u) << step.pszWhat;
    ++uTick;
    // Each change is one: the flags differ from the step before.
    const std::string strWhat = step.pszWhat;
    if (strWhat != "nothing" && strWhat != "a tick") {
      EXPECT_NE(pFlags->GetFlags(), uLast) << strWhat;
    }
    uLast = pFlags->GetFlags();
  }
  pFlags->SetFlagsBehindTheMarks(static_cast<uint8_t>(uLast ^ TaskObject::kFinished));
  EXPECT_NE(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot));
  uint32_t uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true, &uStale), TickSums::StateHash(uTick, pRoot));
  EXPECT_EQ(uStale, 1u);
}

// A logical object whose two blocks (a 70-byte one, then a value) stand
// before its flags and are hashed where they lie, as the program's classes
// do; it counts how often its bytes were copied and streamed.
class BlockObject : public TaskObject {
 public:
  explicit BlockObject(uint32_t uValue) : m_Value(uValue) {
    for (uint32_t i = 0; i < sizeof m_Extra; ++i) m_Extra[i] = static_cast<uint8_t>(uValue * 31 + i);
  }
  uint32_t GetDataSize() override { return sizeof m_Extra + 4 + TaskObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    ++m_uSaved;
    std::memcpy(p, m_Extra, sizeof m_Extra);
    std::memcpy(p + sizeof m_Extra, &m_Value, 4);
    return sizeof m_Extra + 4 + TaskObject::SaveData(p + sizeof m_Extra + 4);
  }
  void StreamData(TickSums::Stream& rStream) override {
    ++m_uStreamed;
    rStream.Add(m_Extra, sizeof m_Extra);
    rStream.Add(&m_Value, 4);
    TaskObject::StreamData(rStream);
  }
  void Write() { MarkLogicalDataWritten(); }
  uint8_t m_Extra[70];
  uint32_t m_Value;
  uint32_t m_uSaved = 0, m_uStreamed = 0;
};

// A class that adds a block of its own by hand, SaveData alone: the stream
// it inherits leaves its bytes out.
class HandWrittenObject : public BlockObject {
 public:
  explicit HandWrittenObject(uint32_t uValue) : BlockObject(uValue) {}
  uint32_t GetDataSize() override { return sizeof m_Own + BlockObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, m_Own, sizeof m_Own);
    return sizeof m_Own + BlockObject::SaveData(p + sizeof m_Own);
  }
  uint8_t m_Own[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
};

// A class whose summed form is short in one state but whose stream forgets
// it: the stream and the copy agree until that state.
class ShortFormObject : public BlockObject {
 public:
  explicit ShortFormObject(uint32_t uValue) : BlockObject(uValue) {}
  uint32_t SaveSummedData(uint8_t* p) override { return m_bShort ? SaveUnusedEntry(p, 7) : SaveData(p); }
  bool m_bShort = false;
};

// Another object's summed bytes, copied: its twin's hash the way every
// object was hashed before the blocks were read in place.
class CopiedTwin : public TaskObject {
 public:
  explicit CopiedTwin(TaskObject* pOf) : m_pOf(pOf) {}
  uint32_t GetDataSize() override { return m_pOf->GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override { return m_pOf->SaveSummedData(p); }
  TaskObject* m_pOf;
};

// The tree's twin of copies, in the same shape.
QebPtr<TaskObject> CopiedTree(TaskObject* pRoot) {
  QebPtr<TaskObject> pTwin = new CopiedTwin(pRoot);
  for (TaskObject* pChild = pRoot->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    pTwin->AddChild(CopiedTree(pChild).Get());
  return pTwin;
}

// Blocks hashed where they lie give the sums their copy gives, state after
// state: a class with its own stream is copied once (its first read, which
// compares) and streamed after, and a class that writes a block by hand
// without a stream of its own is copied every time, its own bytes counted.
TEST_F(TickSumsTest, BlocksHashedWhereTheyLieGiveTheSumsOfTheirCopy) {
  QebPtr<BlockObject> pRoot = new BlockObject(1);
  QebPtr<BlockObject> pStreamed = new BlockObject(2);
  QebPtr<HandWrittenObject> pHand = new HandWrittenObject(3);
  pRoot->AddChild(pStreamed.Get());
  pRoot->AddChild(pHand.Get());
  pStreamed->AddChild(new BlockObject(4));
  const QebPtr<TaskObject> pTwin = CopiedTree(pRoot.Get());
  const Step steps[] = {
      {"nothing", [] {}},
      {"a byte of the first block", [&] { pStreamed->m_Extra[69] ^= 0x40; }},
      {"the second block", [&] { ++pRoot->m_Value; }},
      {"the flags", [&] { pStreamed->SuspendNow(); }},
      {"the hand-written block", [&] { pHand->m_Own[4] ^= 1; }},
      {"the hand-written object's inherited block", [&] { pHand->m_Extra[0] ^= 1; }},
  };
  std::vector<uint32_t> seen;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.pszWhat);
    step.change();
    pStreamed->Write();
    pHand->Write();
    pRoot->Write();
    const uint32_t uCopied = TickSums::StateHash(5, pTwin.Get());
    EXPECT_EQ(TickSums::StateHash(5, pRoot.Get()), uCopied);
    EXPECT_EQ(TickSums::KeptStateHash(5, pRoot.Get()), uCopied);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), uCopied), 0);
    seen.push_back(uCopied);
  }
  // Copied by the first read (and by the twins), streamed by every read.
  const uint32_t uSavedOnce = pStreamed->m_uSaved;
  const uint32_t uHandSaved = pHand->m_uSaved;
  EXPECT_EQ(TickSums::StateHash(5, pRoot.Get()), seen.back());
  EXPECT_EQ(pStreamed->m_uSaved, uSavedOnce);
  EXPECT_GT(pStreamed->m_uStreamed, 0u);
  EXPECT_EQ(pHand->m_uSaved, uHandSaved + 1);
}

// A logical object whose summed form holds more than its whole block: while
// the sums read it, the count words a class writes before tables whose
// entries in use its block does not count itself (as many as a summed form
// may add); its whole block is its value alone.
class CountedObject : public TaskObject {
 public:
  uint32_t GetDataSize() override { return 4 + TaskObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, &m_Value, 4);
    uint32_t uOwn = 4;
    if (TickSums::IsSumming()) {
      std::memcpy(p + uOwn, m_Counts, sizeof m_Counts);
      uOwn += sizeof m_Counts;
    }
    return uOwn + TaskObject::SaveData(p + uOwn);
  }
  void StreamData(TickSums::Stream& rStream) override {
    rStream.Add(&m_Value, 4);
    if (TickSums::IsSumming()) rStream.Add(m_Counts, sizeof m_Counts);
    TaskObject::StreamData(rStream);
  }
  void Write() { MarkLogicalDataWritten(); }
  uint32_t m_Value = 7;
  uint8_t m_Counts[TickSums::kSummedGrowthMost] = {};
};

// Every byte of a summed form longer than the whole block counts, on the
// first read (which copies it) and on every later one (the stream).
TEST_F(TickSumsTest, ASummedFormLongerThanItsWholeBlockCountsEveryByte) {
  QebPtr<CountedObject> p = new CountedObject;
  std::vector<uint32_t> seen;
  for (uint32_t i = 0; i <= TickSums::kSummedGrowthMost; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) p->m_Counts[i - 1] ^= 0x10;
    p->Write();
    const uint32_t uFresh = TickSums::StateHash(5, p.Get());
    EXPECT_EQ(TickSums::StateHash(5, p.Get()), uFresh);
    EXPECT_EQ(TickSums::KeptStateHash(5, p.Get()), uFresh);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), uFresh), 0);
    seen.push_back(uFresh);
  }
}

// A stream that agreed with the copy at the first read but not in a later
// state gives wrong sums until the check compares the two: it counts as a
// stale hash, the copy's value counts, and the object is copied from then
// on.
TEST_F(TickSumsTest, TheCheckFindsAStreamThatDiffersFromItsCopy) {
  QebPtr<BlockObject> pRoot = new BlockObject(1);
  QebPtr<ShortFormObject> pShort = new ShortFormObject(2);
  pRoot->AddChild(pShort.Get());
  const QebPtr<TaskObject> pTwin = CopiedTree(pRoot.Get());
  uint32_t uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(3, pRoot.Get(), true, &uStale), TickSums::StateHash(3, pTwin.Get()));
  EXPECT_EQ(uStale, 0u);
  pShort->m_bShort = true;
  pShort->Write();
  const uint32_t uCopied = TickSums::StateHash(3, pTwin.Get());
  EXPECT_NE(TickSums::KeptStateHash(3, pRoot.Get()), uCopied);
  pShort->Write();
  uint32_t uFirstStale = TickSums::kNoObject;
  const char* pszClass = "";
  EXPECT_EQ(TickSums::KeptStateHash(3, pRoot.Get(), true, &uStale, &uFirstStale, &pszClass), uCopied);
  EXPECT_EQ(uStale, 1u);
  EXPECT_EQ(uFirstStale, 1u);
  pShort->Write();
  EXPECT_EQ(TickSums::KeptStateHash(3, pRoot.Get()), uCopied);
  pShort->m_bShort = false;
  pShort->Write();
  EXPECT_EQ(TickSums::KeptStateHash(3, pRoot.Get(), true, &uStale), TickSums::StateHash(3, pTwin.Get()));
  EXPECT_EQ(uStale, 0u);
}

// A class whose update writes its block in many places holds a watch over
// it: the object is marked, and read again, exactly when a byte of the block
// differs at the update's end (however often it was written inside), and
// its kept hash is used, the object not read at all, when none does. A write
// outside the watch leaves no mark; the check finds the stale hash.
TEST_F(TickSumsTest, AWatchedUpdateMarksItsObjectOnlyWhenItsBlockChanged) {
  struct WatchedObject : BlockObject {
    WatchedObject() : BlockObject(7) {}
    bool MarksLogicalWrites() const override { return true; }
    void Update(const std::function<void(WatchedObject&)>& write) {
      const auto watch = WatchLogical(m_Value);
      const auto extraWatch = WatchLogical(m_Extra);
      write(*this);
    }
  };
  TickSums::SetSweep(0);  // only the marks call an object in
  QebPtr<WatchedObject> pWatched = new WatchedObject;
  m_pB->AddChild(pWatched.Get());
  TaskObject* pRoot = m_pRoot.Get();
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, pRoot);  // read once: kept from here on
  ASSERT_FALSE(pWatched->IsLogicalDataMarked());
  struct Case {
    const char* pszWhat;
    std::function<void(WatchedObject&)> write;
    bool bChanged;
  };
  const Case cases[] = {
      {"nothing written", [](WatchedObject&) {}, false},
      {"the same value written",
       [](WatchedObject& r) {
         const uint32_t uSame = r.m_Value;
         r.m_Value = uSame;
       },
       false},
      {"written and put back", [](WatchedObject& r) {
         r.m_Value += 5;
         r.m_Extra[69] ^= 1;
         r.m_Value -= 5;
         r.m_Extra[69] ^= 1;
       }, false},
      {"a new value", [](WatchedObject& r) { r.m_Value = 8; }, true},
      {"the last byte of the other block", [](WatchedObject& r) { r.m_Extra[69] ^= 0x80; }, true},
      {"a zero",
       [](WatchedObject& r) {
         const float f = 0.0f;
         std::memcpy(&r.m_Value, &f, 4);
       },
       true},
      {"a negative zero over the zero (equal as numbers)",
       [](WatchedObject& r) {
         const float f = -0.0f;
         std::memcpy(&r.m_Value, &f, 4);
       },
       true},
  };
  for (const Case& c : cases) {
    pWatched->Update(c.write);
    EXPECT_EQ(pWatched->IsLogicalDataMarked(), c.bChanged) << c.pszWhat;
    const uint32_t uStreamed = pWatched->m_uStreamed;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot)) << c.pszWhat;
    // StateHash streamed it once; the kept hash read it only when marked.
    EXPECT_EQ(pWatched->m_uStreamed - uStreamed, c.bChanged ? 2u : 1u) << c.pszWhat;
    EXPECT_FALSE(pWatched->IsLogicalDataMarked()) << c.pszWhat;
    ++uTick;
  }
  pWatched->m_Value = 99;  // outside the watch
  EXPECT_FALSE(pWatched->IsLogicalDataMarked());
  EXPECT_NE(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot));
  uint32_t uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true, &uStale), TickSums::StateHash(uTick, pRoot));
  EXPECT_EQ(uStale, 1u);
}

// The marks of a wide order are looked at a block of places at a time: a
// marked object at any place (either side of a block's edge, several in one
// block, the last place) is read, and it alone; a write that left no mark is
// read by the sweep at the tick of its own place and at no other, whether
// its block holds marks or not.
TEST_F(TickSumsTest, AMarkOrASweptPlaceAnywhereInAWideOrderIsReadAndNothingElse) {
  struct MarkingObject : BlockObject {
    explicit MarkingObject(uint32_t uValue) : BlockObject(uValue) {}
    bool MarksLogicalWrites() const override { return true; }
  };
  constexpr uint32_t kChildren = 300;  // places 1 to 300, after the root's 0
  QebPtr<MarkingObject> pWideRoot = new MarkingObject(1);
  std::vector<QebPtr<MarkingObject>> children;
  for (uint32_t k = 0; k < kChildren; ++k) {
    children.push_back(new MarkingObject(100 + k));
    pWideRoot->AddChild(children.back().Get());
  }
  TaskObject* pRoot = pWideRoot.Get();
  const auto streamed = [&] {
    std::vector<uint32_t> counts;
    for (const auto& p : children) counts.push_back(p->m_uStreamed);
    return counts;
  };
  TickSums::SetSweep(0);
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, pRoot);  // read once: kept from here on
  struct Case {
    const char* pszWhat;
    std::vector<uint32_t> written;  // children, by their index
  };
  const Case cases[] = {
      {"nothing", {}},
      {"the first child", {0}},
      {"the last place of the first block", {62}},
      {"the first place of the second block", {63}},
      {"both sides of the edge", {62, 63, 64}},
      {"the next edge", {126, 127}},
      {"spread over the order", {0, 150, 299}},
      {"the last place", {kChildren - 1}},
  };
  for (const Case& c : cases) {
    for (const uint32_t k : c.written) {
      children[k]->m_Value += 7;
      children[k]->Write();
    }
    const std::vector<uint32_t> before = streamed();
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot)) << c.pszWhat;
    const std::vector<uint32_t> after = streamed();
    uint32_t uWrongReads = 0;
    for (uint32_t k = 0; k < kChildren; ++k) {
      const bool bWritten = std::find(c.written.begin(), c.written.end(), k) != c.written.end();
      // StateHash streamed each once; the kept hash read the marked alone.
      if (after[k] - before[k] != (bWritten ? 2u : 1u)) ++uWrongReads;
    }
    EXPECT_EQ(uWrongReads, 0u) << c.pszWhat;
    ++uTick;
  }
  // The sweep at every 100th place: a write behind the marks at place p is
  // read at the first tick t with t % 100 == p % 100.
  constexpr uint32_t kSweep = 100;
  TickSums::SetSweep(kSweep);
  for (const uint32_t k : {0u, 62u, 63u, 98u, 99u, 150u, kChildren - 1}) {
    SCOPED_TRACE(k);
    // A mark elsewhere in the same block, or none in it.
    const uint32_t uMarkedToo = k % 2 == 0 ? (k + 1) % kChildren : kChildren;
    uTick = (uTick / kSweep + 1) * kSweep;
    children[k]->m_Value += 1000;  // behind the kept hash
    uint32_t uFirstTrue = 0, uStaleSeen = 0, uWrongReads = 0;
    for (uint32_t t = uTick; t < uTick + kSweep; ++t) {
      if (uMarkedToo < kChildren) children[uMarkedToo]->Write();
      const std::vector<uint32_t> before = streamed();
      uint32_t uStale = 0;
      const bool bTrue = TickSums::KeptStateHash(t, pRoot, false, &uStale) == TickSums::StateHash(t, pRoot);
      const std::vector<uint32_t> after = streamed();
      for (uint32_t j = 0; j < kChildren; ++j) {
        const bool bRead = (j + 1) % kSweep == t % kSweep || j == uMarkedToo;
        if (after[j] - before[j] != (bRead ? 2u : 1u)) ++uWrongReads;
      }
      uStaleSeen += uStale;
      if (bTrue && uFirstTrue == 0) uFirstTrue = t;
      if (uFirstTrue != 0) {
        EXPECT_TRUE(bTrue) << "tick " << t;
      }
    }
    EXPECT_EQ(uFirstTrue, uTick + (k + 1) % kSweep);
    EXPECT_EQ(uStaleSeen, 1u);
    EXPECT_EQ(uWrongReads, 0u);
    uTick += kSweep;
  }
}

// A BlockObject with a block of 200 bytes before its own, hashed where it
// lies.
struct WideObject : BlockObject {
  explicit WideObject(uint32_t uValue) : BlockObject(uValue) {
    for (uint32_t i = 0; i < sizeof m_Wide; ++i) m_Wide[i] = static_cast<uint8_t>(uValue + 3 * i);
  }
  uint32_t GetDataSize() override { return sizeof m_Wide + BlockObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, m_Wide, sizeof m_Wide);
    return sizeof m_Wide + BlockObject::SaveData(p + sizeof m_Wide);
  }
  void StreamData(TickSums::Stream& rStream) override {
    rStream.Add(m_Wide, sizeof m_Wide);
    BlockObject::StreamData(rStream);
  }
  uint8_t m_Wide[200];
};

// An object of the class that marks every write of its data, and whose
// logical data can go.
template <class Base>
struct Marking : Base {
  explicit Marking(uint32_t uValue) : Base(uValue) {}
  bool MarksLogicalWrites() const override { return true; }
  bool HasLogicalData() override { return bLogical; }
  bool bLogical = true;
};

// Objects of every way of reading, side by side, that mark their writes:
// streamed ones whose bytes all wait in the stream's buffer, streamed ones
// with a block hashed where it lies, and hand-written ones that are copied.
// A streamed object's hash is taken only after the next object is read, so
// each must still land in its own place whatever follows it: another
// streamed object, a copied one, the order's end, or an object whose logical
// data went (the order is made again in the middle of the reads); and the
// stale hashes the sweep finds are counted in the order of their places.
TEST_F(TickSumsTest, ObjectsOfEveryWayReadOneAfterAnotherEachGiveTheirOwnPart) {
  enum Way { kBuffered, kWide, kCopied };
  // Places 1 to 12, after the root's 0.
  const Way ways[] = {kBuffered, kBuffered, kCopied, kWide,   kWide,     kCopied,
                      kCopied,   kBuffered, kWide,   kCopied, kBuffered, kWide};
  QebPtr<Marking<BlockObject>> pWideRoot = new Marking<BlockObject>(1);
  std::vector<BlockObject*> children;
  std::vector<std::function<void(bool)>> setLogical;
  std::vector<std::function<void()>> dropUnmarked;
  std::vector<QebPtr<TaskObject>> held;
  for (uint32_t k = 0; k < std::size(ways); ++k) {
    const auto add = [&](auto* p) {
      held.push_back(p);
      children.push_back(p);
      setLogical.push_back([p](bool b) {
        p->bLogical = b;
        p->Write();
      });
      dropUnmarked.push_back([p] { p->bLogical = false; });
      pWideRoot->AddChild(p);
    };
    if (ways[k] == kBuffered) add(new Marking<BlockObject>(10 + k));
    if (ways[k] == kWide) add(new Marking<WideObject>(10 + k));
    if (ways[k] == kCopied) add(new Marking<HandWrittenObject>(10 + k));
  }
  TaskObject* pRoot = pWideRoot.Get();
  TickSums::SetSweep(0);
  uint32_t uTick = 0;
  EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true), TickSums::StateHash(uTick, pRoot));
  ++uTick;
  struct Case {
    const char* pszWhat;
    std::vector<uint32_t> written;  // children, by their index
    int32_t iGoes = -1;             // a child whose logical data goes (comes back the tick after)
  };
  const Case cases[] = {
      {"two buffered ones in a row", {0, 1}},
      {"a buffered one, then a copied one", {1, 2}},
      {"a copied one, then wide ones", {2, 3, 4}},
      {"two copied ones, then a buffered one", {5, 6, 7}},
      {"a wide one, then a copied one", {8, 9}},
      {"the last two", {10, 11}},
      {"the last alone", {11}},
      {"the first alone", {0}},
      {"every one", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"a streamed one just before one whose data goes", {3}, 4},
      {"a buffered one just before one whose data goes", {0, 1}, 2},
      {"a streamed one just before a copied one whose data goes", {4}, 5},
      {"one whose data goes, the last one written", {10}, 11},
      {"a buffered one whose data goes just after a buffered one", {0}, 1},
      {"a buffered one whose data goes with two streamed ones waiting", {0, 1}, 7},
      {"a buffered one whose data goes, the first read", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    for (const uint32_t k : c.written) {
      children[k]->m_Value += 7;
      children[k]->m_Extra[69] ^= 0x11;
      children[k]->Write();
    }
    if (c.iGoes >= 0) setLogical[c.iGoes](false);
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot));
    ++uTick;
    if (c.iGoes >= 0) setLogical[c.iGoes](true);
    // Nothing written: every kept hash holds.
    uint32_t uStale = 0;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true, &uStale), TickSums::StateHash(uTick, pRoot));
    EXPECT_EQ(uStale, 0u);
    ++uTick;
  }
  // Writes behind the marks found by the sweep at every 6th place in one
  // tick: both are counted, the first by its place, whichever way each is
  // read.
  constexpr uint32_t kSweep = 6;
  TickSums::SetSweep(kSweep);
  struct Behind {
    uint32_t uFirst, uSecond;  // children, 6 places apart
  };
  // Buffered and buffered, wide and copied, buffered and copied, copied and
  // wide (twice).
  for (const Behind& b : {Behind{1, 7}, Behind{3, 9}, Behind{0, 6}, Behind{2, 8}, Behind{5, 11}}) {
    SCOPED_TRACE(testing::Message() << b.uFirst << " and " << b.uSecond);
    ASSERT_EQ(b.uSecond, b.uFirst + kSweep);
    children[b.uFirst]->m_Value += 1000;
    children[b.uSecond]->m_Value += 1000;
    uTick = (uTick / kSweep + 1) * kSweep + (b.uFirst + 1) % kSweep;  // the tick that sweeps their places
    uint32_t uStale = 0, uFirstStale = TickSums::kNoObject;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, false, &uStale, &uFirstStale),
              TickSums::StateHash(uTick, pRoot));
    EXPECT_EQ(uStale, 2u);
    EXPECT_EQ(uFirstStale, b.uFirst + 1);
    ++uTick;
  }
  // Logical data that goes without a mark, found by the sweep whichever way
  // the object is read: one stale hash at its place, the order made again,
  // and then the data back (marked) with every kept hash holding.
  for (const uint32_t k : {0u, 3u, 2u}) {
    SCOPED_TRACE(testing::Message() << "the data of " << k << " goes unmarked");
    uTick = (uTick / kSweep + 1) * kSweep + (k + 1) % kSweep;
    dropUnmarked[k]();
    uint32_t uStale = 0, uFirstStale = TickSums::kNoObject;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, false, &uStale, &uFirstStale),
              TickSums::StateHash(uTick, pRoot));
    EXPECT_EQ(uStale, 1u);
    EXPECT_EQ(uFirstStale, k + 1);
    ++uTick;
    setLogical[k](true);
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot, true, &uStale), TickSums::StateHash(uTick, pRoot));
    EXPECT_EQ(uStale, 0u);
    ++uTick;
  }
}

// A tick's line is printf's "%u %u %08x %08x\n" to the byte at every width
// of its numbers: one digit, each power of ten, the largest values, and
// hex values with leading zeros.
TEST(TickSumsLineTest, ALineIsWhatPrintfWritesAtEveryWidth) {
  const uint32_t kValues[] = {0u, 9u, 10u, 99u, 100u, 999999999u, 1000000000u, 0x0000000Fu, 0x00ABCDEFu,
                              0x80000000u, 4294967295u};
  for (const uint32_t uA : kValues)
    for (const uint32_t uB : kValues) {
      char szExpected[64];
      const int iExpected = std::snprintf(szExpected, sizeof szExpected, "%u %u %08x %08x\n", uA, uB, uB, uA);
      char szLine[TickSums::kLineMax + 1];
      const uint32_t uLength = TickSums::FormatLine(szLine, uA, uB, uB, uA);
      EXPECT_EQ(uLength, static_cast<uint32_t>(iExpected)) << szExpected;
      EXPECT_STREQ(szLine, szExpected);
    }
}

// The bytes' hash reads every byte in its place: each of the stripes, the
// words after them and the last bytes change it, and so does the length.
TEST(TickSumsHashTest, EveryByteAndTheLengthChangeTheHash) {
  std::vector<uint8_t> bytes(77);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  const uint64_t uHash = TickSums::HashBytes(bytes.data(), 77);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] ^= 0x10;
    EXPECT_NE(TickSums::HashBytes(bytes.data(), 77), uHash) << i;
    bytes[i] ^= 0x10;
  }
  EXPECT_NE(TickSums::HashBytes(bytes.data(), 76), uHash);
  std::vector<uint8_t> zeros(64, 0);
  EXPECT_NE(TickSums::HashBytes(zeros.data(), 64), TickSums::HashBytes(zeros.data(), 63));
}

// The ways of hashing this host has, the plain loop first.
std::vector<TickSums::HashWay> HostWays() {
  std::vector<TickSums::HashWay> ways;
  for (const TickSums::HashWay eWay :
       {TickSums::HashWay::kPlain, TickSums::HashWay::kAvx2, TickSums::HashWay::kAvx512})
    if (TickSums::HasHashWay(eWay)) ways.push_back(eWay);
  return ways;
}

// The hash is part of the tick-sum files' format (the first match's golden
// holds its values): the same bytes give the same value wherever they lie,
// whatever their alignment and the way it is made, and the value stays the
// one the files were made with.
TEST(TickSumsHashTest, TheHashOfTheSameBytesIsFixedAtEveryAlignment) {
  std::vector<uint8_t> buffer(200 + 8);
  for (size_t uOffset = 0; uOffset < 8; ++uOffset) {
    SCOPED_TRACE(uOffset);
    for (size_t i = 0; i < 200; ++i) buffer[uOffset + i] = static_cast<uint8_t>(i * 7 + 1);
    EXPECT_EQ(TickSums::HashBytes(buffer.data() + uOffset, 77), 0xD50666002AA8016Aull);
    EXPECT_EQ(TickSums::HashBytes(buffer.data() + uOffset, 200), 0xE587D5BA295C0BE9ull);
    for (const TickSums::HashWay eWay : HostWays()) {
      EXPECT_EQ(TickSums::HashBytesBy(eWay, buffer.data() + uOffset, 77), 0xD50666002AA8016Aull);
      EXPECT_EQ(TickSums::HashBytesBy(eWay, buffer.data() + uOffset, 200), 0xE587D5BA295C0BE9ull);
    }
  }
}

// A host with the widest vector unit, one with a narrower one and one with
// none write the same sums: every way gives the plain loop's value at every
// length (no stripe, whole stripes, a part stripe of each size, part words)
// and alignment.
TEST(TickSumsHashTest, EveryWayGivesThePlainLoopsValueAtEveryLength) {
  const std::vector<TickSums::HashWay> ways = HostWays();
  std::vector<uint8_t> buffer(4096 + 8);
  uint32_t uSeed = 12345;
  for (uint8_t& b : buffer) {
    uSeed = uSeed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(uSeed >> 16);
  }
  std::vector<uint32_t> sizes;
  for (uint32_t u = 0; u <= 200; ++u) sizes.push_back(u);
  for (uint32_t u : {255u, 256u, 257u, 1000u, 4095u, 4096u}) sizes.push_back(u);
  for (const uint32_t uSize : sizes)
    for (size_t uOffset = 0; uOffset < 8; ++uOffset) {
      const uint64_t uPlain =
          TickSums::HashBytesBy(TickSums::HashWay::kPlain, buffer.data() + uOffset, uSize);
      EXPECT_EQ(TickSums::HashBytes(buffer.data() + uOffset, uSize), uPlain) << uSize << " at " << uOffset;
      for (const TickSums::HashWay eWay : ways)
        EXPECT_EQ(TickSums::HashBytesBy(eWay, buffer.data() + uOffset, uSize), uPlain)
            << uSize << " at " << uOffset << " by way " << static_cast<int>(eWay);
    }
}

// A stream of pieces gives the one-shot hash of their concatenation however
// the bytes are split (empty pieces, a part stripe filled by the next piece
// or by many, pieces that bring whole stripes, small pieces gathered and big
// ones read where they lie, one byte at a time), by every
// way, with each piece in a place of its own; the hash so far is the
// prefix's, and adding on after asking for it changes nothing.
TEST(TickSumsHashTest, AStreamGivesTheOneShotValueHoweverTheBytesAreSplit) {
  std::vector<uint8_t> bytes(4096 + 300);
  uint32_t uSeed = 99;
  for (uint8_t& b : bytes) {
    uSeed = uSeed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(uSeed >> 16);
  }
  struct Split {
    const char* pszWhat;
    std::vector<uint32_t> pieces;
  };
  std::vector<Split> splits = {
      {"nothing", {}},
      {"empty pieces", {0, 0, 0}},
      {"one byte", {1}},
      {"a part stripe and its rest", {63, 1}},
      {"a part stripe filled, then a whole and a part", {40, 24, 64, 3}},
      {"a part stripe filled with whole stripes after", {5, 200}},
      {"whole stripes, then a part", {128, 17}},
      {"a part stripe over three pieces", {20, 0, 20, 30, 7}},
      {"an object's blocks", {312, 40, 96, 24, 1}},
      {"a big block first", {1500, 3}},
      {"small blocks around big ones", {7, 700, 2, 64, 1030, 5}},
      {"pieces that just fill and just pass half a kilobyte", {500, 12, 1, 511, 2, 512, 512}},
      {"a part stripe, then a piece of whole stripes", {17, 576, 63, 1}},
      {"one byte at a time", std::vector<uint32_t>(150, 1)},
      {"blocks either side of the size hashed where it lies", {127, 128, 1, 129, 5, 255}},
      {"a part stripe, then a block hashed where it lies", {3, 130, 61, 200}},
  };
  for (uint32_t uSplit = 0; uSplit < 6; ++uSplit) {
    Split random{"random pieces", {}};
    for (uint32_t uLeft = 4096 + uSplit * 50; uLeft != 0;) {
      uSeed = uSeed * 1103515245u + 12345u;
      const uint32_t uPiece = std::min(uLeft, (uSeed >> 16) % (uSplit < 3 ? 80u : 700u));
      random.pieces.push_back(uPiece);
      uLeft -= uPiece;
    }
    splits.push_back(random);
  }
  std::vector<TickSums::HashWay> ways = HostWays();
  for (const Split& split : splits) {
    SCOPED_TRACE(split.pszWhat);
    for (size_t uRun = 0; uRun < 2 * (ways.size() + 1); ++uRun) {
      // The last way is the stream's default, the widest the host has; each
      // way once fresh and once restarted after other bytes (whole stripes
      // in its lanes and a part stripe in its buffer).
      const size_t uWay = uRun % (ways.size() + 1);
      const bool bRestarted = uRun > ways.size();
      TickSums::Stream stream = uWay < ways.size() ? TickSums::Stream(ways[uWay]) : TickSums::Stream();
      if (bRestarted) {
        stream.Add(bytes.data() + 1000, 300);
        stream.Add(bytes.data() + 7, 5);
        stream.Restart();
      }
      SCOPED_TRACE(testing::Message() << "way " << uWay << (bRestarted ? ", restarted" : ""));
      uint32_t uAt = 0;
      for (const uint32_t uPiece : split.pieces) {
        const std::vector<uint8_t> piece(bytes.begin() + uAt, bytes.begin() + uAt + uPiece);
        stream.Add(piece.data(), uPiece);
        uAt += uPiece;
        if (uAt % 7 == 0) {
          EXPECT_EQ(stream.GetHash(), TickSums::HashBytesBy(TickSums::HashWay::kPlain, bytes.data(), uAt))
              << uAt;
        }
      }
      EXPECT_EQ(stream.GetSize(), uAt);
      EXPECT_EQ(stream.GetHash(), TickSums::HashBytesBy(TickSums::HashWay::kPlain, bytes.data(), uAt));
      EXPECT_EQ(stream.GetHash(), TickSums::HashBytes(bytes.data(), uAt));
    }
  }
  // The pinned values, from a stream.
  TickSums::Stream stream;
  std::vector<uint8_t> pinned(200);
  for (size_t i = 0; i < 200; ++i) pinned[i] = static_cast<uint8_t>(i * 7 + 1);
  stream.Add(pinned.data(), 33);
  stream.Add(pinned.data() + 33, 44);
  EXPECT_EQ(stream.GetHash(), 0xD50666002AA8016Aull);
  stream.Add(pinned.data() + 77, 123);
  EXPECT_EQ(stream.GetHash(), 0xE587D5BA295C0BE9ull);
}

// A piece that goes past a stream's buffer is read where it lies, and only
// there: the stripe it completes and what is left of it after its whole
// stripes, never a byte before or after it. Pieces
// lie at the start and at the end of a page between two that cannot be
// read, after a buffer holding every length of part stripe (and whole
// stripes before it), and again with every byte around them changed; each
// gives the one-shot hash of the concatenation, by every way.
TEST(TickSumsHashTest, APieceHashedWhereItLiesIsReadWithinItsBoundsAlone) {
  const auto uPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  auto* pPages = static_cast<uint8_t*>(
      ::mmap(nullptr, 3 * uPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pPages, MAP_FAILED);
  ASSERT_EQ(::mprotect(pPages, uPage, PROT_NONE), 0);
  ASSERT_EQ(::mprotect(pPages + 2 * uPage, uPage, PROT_NONE), 0);
  uint8_t* pMiddle = pPages + uPage;
  uint32_t uSeed = 4242;
  const auto fill = [&](uint8_t* p, size_t uSize) {
    for (size_t i = 0; i < uSize; ++i) {
      uSeed = uSeed * 1103515245u + 12345u;
      p[i] = static_cast<uint8_t>(uSeed >> 16);
    }
  };
  std::vector<uint8_t> head(330);
  fill(head.data(), head.size());
  for (const TickSums::HashWay eWay : HostWays()) {
    SCOPED_TRACE(static_cast<int>(eWay));
    for (const uint32_t uPiece : {128u, 129u, 190u, 191u, 255u, 300u})
      for (const bool bAtEnd : {false, true})
        for (uint32_t uHead = 0; uHead < head.size(); uHead += uHead < 70 ? 1 : 37) {
          SCOPED_TRACE(::testing::Message()
                       << uPiece << (bAtEnd ? " at the page's end" : " at its start") << " after " << uHead);
          uint8_t* pPiece = bAtEnd ? pMiddle + uPage - uPiece : pMiddle;
          std::vector<uint8_t> whole(head.begin(), head.begin() + uHead);
          uint64_t uFirst = 0;
          for (uint32_t uRound = 0; uRound < 2; ++uRound) {
            // The second round changes every byte of the page but the piece's.
            fill(pMiddle, uPage);
            if (uRound == 0) {
              whole.insert(whole.end(), pPiece, pPiece + uPiece);
              whole.push_back(0x5A);
            } else {
              std::memcpy(pPiece, whole.data() + uHead, uPiece);
            }
            TickSums::Stream stream(eWay);
            // The head in two pieces, so that the buffer's part stripe is
            // made of gathered pieces before the big one comes.
            stream.Add(head.data(), uHead / 2);
            stream.Add(head.data() + uHead / 2, uHead - uHead / 2);
            stream.Add(pPiece, uPiece);
            const uint8_t uLast = 0x5A;
            stream.Add(&uLast, 1);
            const uint64_t uHash = stream.GetHash();
            EXPECT_EQ(uHash, TickSums::HashBytesBy(TickSums::HashWay::kPlain, whole.data(),
                                                   static_cast<uint32_t>(whole.size())));
            if (uRound == 0) uFirst = uHash;
            EXPECT_EQ(uHash, uFirst);
          }
        }
  }
  ::munmap(pPages, 3 * uPage);
}

// The lanes are not a plain sum of the words: the same stripes in another
// order, a word moved to another lane of its stripe, and two changes that
// cancel as sums (one word up by d, another down by d) all change the hash;
// and a change in any stripe of a long block shows, whatever the way.
TEST(TickSumsHashTest, StripesInAnotherOrderAndChangesThatCancelAsSumsChangeTheHash) {
  std::vector<uint8_t> bytes(64 * 40 + 24);
  uint32_t uSeed = 777;
  for (uint8_t& b : bytes) {
    uSeed = uSeed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(uSeed >> 16);
  }
  const auto size = static_cast<uint32_t>(bytes.size());
  for (const TickSums::HashWay eWay : HostWays()) {
    SCOPED_TRACE(static_cast<int>(eWay));
    const uint64_t uHash = TickSums::HashBytesBy(eWay, bytes.data(), size);
    std::vector<uint8_t> swapped = bytes;
    std::swap_ranges(swapped.begin() + 64 * 3, swapped.begin() + 64 * 4, swapped.begin() + 64 * 17);
    EXPECT_NE(TickSums::HashBytesBy(eWay, swapped.data(), size), uHash);
    std::vector<uint8_t> lanes = bytes;
    std::swap_ranges(lanes.begin() + 64 * 5, lanes.begin() + 64 * 5 + 8, lanes.begin() + 64 * 5 + 8);
    EXPECT_NE(TickSums::HashBytesBy(eWay, lanes.data(), size), uHash);
    std::vector<uint8_t> cancel = bytes;
    cancel[64 * 2] += 1;
    cancel[64 * 9] -= 1;
    EXPECT_NE(TickSums::HashBytesBy(eWay, cancel.data(), size), uHash);
    for (uint32_t uStripe = 0; uStripe * 64 < size; ++uStripe)
      for (const uint32_t uAt : {0u, 13u, 63u}) {
        if (uStripe * 64 + uAt >= size) continue;
        std::vector<uint8_t> changed = bytes;
        changed[uStripe * 64 + uAt] ^= 0x01;
        EXPECT_NE(TickSums::HashBytesBy(eWay, changed.data(), size), uHash) << uStripe << " " << uAt;
      }
  }
}

#if defined(QEB_ADDRESS_SANITIZED)
// The lanes run without the sanitisers' checks of each word; the range
// they read is checked once, before them: a hash that reads past its
// buffer, by one byte or by a stripe, or reads a freed one, is reported as
// a checked read would be, by either way of hashing.
TEST(TickSumsHashDeathTest, ARangePastItsBufferOrInAFreedOneIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<std::function<uint64_t(const uint8_t*, uint32_t)>> hashes = {&TickSums::HashBytes};
  for (const TickSums::HashWay eWay : HostWays())
    hashes.push_back([eWay](const uint8_t* p, uint32_t u) { return TickSums::HashBytesBy(eWay, p, u); });
  for (const auto& hash : hashes) {
    EXPECT_DEATH(
        {
          std::vector<uint8_t> bytes(100, 1);
          hash(bytes.data(), 101);
        },
        "heap-buffer-overflow");
    EXPECT_DEATH(
        {
          std::vector<uint8_t> bytes(64, 1);
          hash(bytes.data() + 8, 96);
        },
        "heap-buffer-overflow");
    EXPECT_DEATH(
        {
          auto* pBytes = new uint8_t[64]();
          delete[] pBytes;
          hash(pBytes, 64);
        },
        "heap-use-after-free");
  }
}
#endif

}  // namespace
