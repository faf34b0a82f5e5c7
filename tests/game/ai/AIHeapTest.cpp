// The bounded heap of the A* planner and the two path planners' plans.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/ai/AIAStarMan.h"
#include "game/ai/AIHeap.h"
#include "game/ai/AIRopeMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(AIHeapTest, PopsTheSmallestValueAndTheLaterOfTwoEqualOnes) {
  QebAssertCapture asserts;
  AIHeap heap;
  EXPECT_EQ(heap.Pop(), -1);
  heap.Insert(1, 5);
  heap.Insert(2, 5);
  EXPECT_EQ(heap.Pop(), 2);
  EXPECT_EQ(heap.Pop(), 1);
  EXPECT_EQ(heap.Pop(), -1);
  // Values compare unsigned.
  const uint32_t kValues[] = {40, 7, 0xFFFFFFF0u, 12, 8, 3, 100};
  for (int32_t k = 0; k < 7; ++k) heap.Insert(k, kValues[k]);
  heap.Decrease(6, 1);
  std::vector<int32_t> order;
  while (!heap.IsEmpty()) order.push_back(heap.Pop());
  EXPECT_EQ(order, (std::vector<int32_t>{6, 5, 1, 4, 3, 0, 2}));
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(AIHeapTest, TheTwoHundredAndFiftySeventhInsertIsRefused) {
  QebAssertCapture asserts;
  AIHeap heap;
  for (int32_t k = 0; k < 256; ++k) ASSERT_TRUE(heap.Insert(k, static_cast<uint32_t>(1000 - k)));
  EXPECT_FALSE(heap.Insert(999, 0));
  EXPECT_TRUE(asserts.HasExpression("m_NumElements < kAiMaxHeapSize"));
  EXPECT_EQ(heap.GetCount(), 256u);
  EXPECT_EQ(heap.Pop(), 255);  // the refused smaller value is not there
  // Decreasing a missing key, or to a larger value, is reported.
  asserts.Clear();
  heap.Decrease(9999, 1);
  EXPECT_TRUE(asserts.HasExpression("m<m_NumElements"));
  heap.Decrease(10, 5000);
  EXPECT_TRUE(asserts.HasExpression("Val < m_Heap[m].Val"));
}

// A chain of n nodes whose goal is the last one.
AIAStarMan::Node* Chain(int32_t n) {
  auto* p = static_cast<AIAStarMan::Node*>(std::malloc(sizeof(AIAStarMan::Node) * static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) p[i] = {0, i - 1, 0, 0};
  return p;
}

TEST(AIHeapTest, APathIsBuiltOnlyForSixToFortyNodesWithTheRootOnTop) {
  QebAssertCapture asserts;
  struct Case {
    int32_t n;
    bool bBuilt;
  };
  for (const Case c : {Case{5, false}, Case{6, true}, Case{40, true}, Case{41, false}}) {
    AIAStarMan planner;
    planner.SetGraph(Chain(c.n), c.n, c.n - 1);
    EXPECT_EQ(planner.BuildPath(), c.bBuilt) << c.n;
    if (!c.bBuilt) continue;
    EXPECT_EQ(planner.GetPath().Count(), c.n);
    EXPECT_EQ(planner.GetPath().Peek(0), 0);
  }
  // A parent loop is no path.
  AIAStarMan planner;
  AIAStarMan::Node* p = Chain(8);
  p[0].m_Parent = 7;
  planner.SetGraph(p, 8, 7);
  EXPECT_FALSE(planner.BuildPath());
  // The search itself is not part of this game: planning reports and fails.
  asserts.Clear();
  EXPECT_FALSE(planner.Plan(0, 0, 0, 0));
  EXPECT_TRUE(asserts.HasExpression("0"));
  bool bFound = true;
  EXPECT_TRUE(planner.Step(bFound));
  EXPECT_FALSE(bFound);
}

TEST(AIHeapTest, TheRopeMoveRunsSelectAimFireExtendReelInSwingReelOutCancel) {
  AIRopeMan rope;
  rope.GetRopeState()[2] = 77;
  EXPECT_TRUE(rope.BuildPath());  // saves the state
  rope.GetRopeState()[2] = 5;
  rope.LayOutCommands();
  EXPECT_EQ(rope.GetRopeState()[2], 77);
  AICommandStack commands = rope.GetCommands();
  std::vector<int32_t> order;
  while (!commands.IsEmpty()) {
    order.push_back(commands.Peek(0));
    commands.Pop(1);
  }
  using R = AIRopeMan;
  EXPECT_EQ(order, (std::vector<int32_t>{R::kCommand_Select, R::kCommand_Aim, R::kCommand_Fire, R::kCommand_Extend,
                                         R::kCommand_ReelIn, R::kCommand_Swing, R::kCommand_ReelOut,
                                         R::kCommand_Cancel}));
}

}  // namespace
