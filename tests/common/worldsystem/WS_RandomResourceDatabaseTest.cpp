// The pieces of one random group: clones of the template handed out into
// the current scene graph, 75 at most, given back by moving the last piece
// into the freed slot, and cleared all at once.
#include <gtest/gtest.h>

#include "common/worldsystem/WS_RandomResourceDatabase.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_RandomTestSupport.h"

namespace {

class WSRandomResourceDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pTemplate.reset(randomtest::MakeTemplate({randomtest::Variant{}}));
    m_Database = WS_RandomResourceDatabase(m_pTemplate.get());
  }
  void TearDown() override { m_Database.Clear(); }
  WS_SceneGraph& Graph() { return m_Level.Graph(); }

  randomtest::Level m_Level;
  std::unique_ptr<WS_SGNodePrefabRandom> m_pTemplate;
  WS_RandomResourceDatabase m_Database;
};

TEST_F(WSRandomResourceDatabaseTest, SeventyFivePiecesComeOutRegisteredAtTheHeadOfTheirListAndTheNextIsNull) {
  std::vector<WS_SGNodePrefabRandom*> pieces;
  for (int i = 0; i < WS_RandomResourceDatabase::kMaxPieces; ++i) {
    WS_SGNodePrefabRandom* p = m_Database.Acquire();
    ASSERT_NE(p, nullptr) << i;
    pieces.push_back(p);
    // A clone: its own object with the template's kind, in the current
    // graph under a new index, first in its priority's list.
    EXPECT_NE(p, m_pTemplate.get());
    EXPECT_EQ(p->GetID().Type, WS_TYPE_NODE_PREFAB_RANDOM);
    ASSERT_NE(p->GetID().Index, 0);
    EXPECT_EQ(Graph().FindNode(p->GetID().Index), p);
    EXPECT_EQ(p->GetParent(), nullptr);
    EXPECT_EQ(Graph().GetRenderListHead(p->GetRenderPriority()), p);
    EXPECT_EQ(p->GetRandomNode()->CountChildren(), 1u);
  }
  EXPECT_EQ(m_Database.m_iCurrentElement, 75);
  EXPECT_EQ(m_Database.Acquire(), nullptr);
  EXPECT_EQ(m_Database.m_iCurrentElement, 75);
  for (int i = 75; i < WS_RandomResourceDatabase::kSlots; ++i) EXPECT_EQ(m_Database.m_Pieces[i], nullptr);

  // A count gone wrong hands out nothing and says so.
  m_Database.m_iCurrentElement = -1;
  {
    QebAssertCapture asserts;
    EXPECT_EQ(m_Database.Acquire(), nullptr);
    EXPECT_TRUE(asserts.HasExpression("\"currentElement >= 0\""));
  }
  m_Database.m_iCurrentElement = 75;
}

TEST_F(WSRandomResourceDatabaseTest, AReleaseMovesTheLastPieceIntoTheFreedSlotAndLeavesTheGraph) {
  WS_SGNodePrefabRandom* pFirst = m_Database.Acquire();
  WS_SGNodePrefabRandom* pSecond = m_Database.Acquire();
  ASSERT_TRUE(pFirst && pSecond);
  const uint16_t uFirstIndex = pFirst->GetID().Index;
  const int32_t iPriority = pFirst->GetRenderPriority();
  m_Database.Release(pFirst);
  EXPECT_EQ(m_Database.m_iCurrentElement, 1);
  EXPECT_EQ(m_Database.m_Pieces[0], pSecond);
  EXPECT_EQ(m_Database.m_Pieces[1], nullptr);
  EXPECT_FALSE(Graph().IsIndexUsed(uFirstIndex));
  EXPECT_EQ(Graph().GetRenderListHead(iPriority), pSecond);

  WS_SGNodePrefabRandom* pThird = m_Database.Acquire();
  ASSERT_NE(pThird, nullptr);
  EXPECT_EQ(m_Database.m_Pieces[1], pThird);
  EXPECT_EQ(m_Database.m_iCurrentElement, 2);
}

TEST_F(WSRandomResourceDatabaseTest, AStrangerIsReportedAndChangesNothingAndClearEmptiesTheRecord) {
  WS_SGNodePrefabRandom* apPieces[3];
  for (WS_SGNodePrefabRandom*& p : apPieces) p = m_Database.Acquire();
  std::unique_ptr<WS_SGNodePrefabRandom> pStranger(static_cast<WS_SGNodePrefabRandom*>(m_pTemplate->Clone()));
  {
    QebAssertCapture asserts;
    m_Database.Release(pStranger.get());
    EXPECT_TRUE(asserts.HasExpression("\"found\""));
  }
  EXPECT_EQ(m_Database.m_iCurrentElement, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_Database.m_Pieces[i], apPieces[i]);

  const uint32_t uNodesBefore = Graph().GetNodeCount();
  m_Database.Clear();
  EXPECT_EQ(m_Database.m_iCurrentElement, 0);
  for (WS_SGNodeBase* p : m_Database.m_Pieces) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Graph().GetNodeCount(), uNodesBefore - 3);
  // The template is never handed out nor deleted.
  EXPECT_EQ(m_Database.m_pTemplate, m_pTemplate.get());
  EXPECT_NE(m_Database.Acquire(), nullptr);
}

}  // namespace
