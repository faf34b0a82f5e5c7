#include "game/tasktree/TickSums.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"

namespace {

bool g_bTickSumsPaused = false;

// A logical object whose block is its value; without logical data it and
// its subtree are left out.
class SumObject : public TaskObject {
 public:
  explicit SumObject(uint32_t uValue) : m_Value(uValue) {}
  bool HasLogicalData() override { return m_bLogical; }
  uint32_t GetDataSize() override { return 4 + TaskObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, &m_Value, 4);
    return 4 + TaskObject::SaveData(p + 4);
  }
  uint32_t m_Value;
  bool m_bLogical = true;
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

}  // namespace
