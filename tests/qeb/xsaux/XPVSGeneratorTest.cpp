// The potentially-visible-set generator: random rays from every leaf cell
// of a tree-cull group mark the nodes they see first.
#include "qeb/xsaux/XPVSGenerator.h"

#include <gtest/gtest.h>

#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xsaux/XTreeCullAction.h"

namespace {

// Makes a generator through its class object and hands the caller one reference, which the test
// gives back with Release. The cast goes by way of IXPVSGenerator, which names the base that the
// IXUnknown pointer belongs to.
XPVSGenerator* NewGenerator() {
  auxtest::StartTools();
  IXUnknown* p = XPVSGenerator::c_class.CreateInstance();
  p->AddRef();
  return static_cast<XPVSGenerator*>(static_cast<IXPVSGenerator*>(p));
}

// Two clusters of 150 upright triangles, x 0..1 facing +x and x 9..10
// facing -x, in a box 10 long: the tree is a root split at x = 5 and two
// leaves. The KD root group holds one reference for the caller.
XGroup* TwoRooms(XTreeCullAction** ppAction = nullptr) {
  std::vector<auxtest::Triangle> near, far;
  for (int i = 0; i < 150; ++i) {
    // The lower corners run over five heights, 0.2 to 0.6, while x climbs by 1/150: i = 7 stands
    // at x = 0.047, y = 0.4. The far triangles list their last two corners in the opposite order,
    // which turns the normal from +x to -x.
    const float x = i / 150.0f, y = 0.2f + (i % 5) * 0.1f;
    near.push_back({XCoord3f{x, y, 0}, XCoord3f{x + 0.01f, y + 0.5f, 0}, XCoord3f{x, y, 1}});
    far.push_back({XCoord3f{9 + x, y, 0}, XCoord3f{9 + x, y, 1}, XCoord3f{9 + x + 0.01f, y + 0.5f, 0}});
  }
  auto* pRoot = auxtest::New<XGroup>();
  pRoot->m_Name = "Rooms";
  for (const auto* pTriangles : {&near, &far}) {
    XShape* pShape = auxtest::TriangleShape(*pTriangles, true);
    auxtest::AddChild(pRoot, pShape);
    pShape->Release();
  }
  auto* pAction = auxtest::NewAction<XTreeCullAction>();
  pAction->SetReplaceSource(false);
  pAction->Apply(pRoot);
  auto* pKd = static_cast<XGroup*>(pAction->Build());
  // The group gets its own reference before the action may go, or the result could end with the
  // action that built it. A caller that passes ppAction takes over the action's reference.
  pKd->AddRef();
  if (ppAction != nullptr)
    *ppAction = pAction;
  else
    pAction->Release();
  pRoot->Release();
  return pKd;
}

XTreeCullNode* CullOf(XGroup* p) { return static_cast<XTreeCullNode*>(p->m_pCore); }
// One row per node; with three nodes a row fits in one byte, and bit n of a row stands for node n.
std::vector<uint8_t> Bits(XGroup* p) { return auxtest::Read<uint8_t>(CullOf(p)->m_PVS); }

TEST(XPVSGeneratorTest, TheSequenceIsTheMinimalStandardOneWithItsShuffle) {
  XPVSGenerator* pGenerator = NewGenerator();
  // The shuffled minimal standard sequence from seed 1 begins so.
  EXPECT_NEAR(pGenerator->Draw(), 0.41599935f, 1e-7f);
  EXPECT_NEAR(pGenerator->Draw(), 0.09196489f, 1e-7f);
  // A long run checks the range: 0 may be drawn, 1 may not, as the upper bound lies just below it.
  for (int i = 0; i < 100000; ++i) {
    const float f = pGenerator->Draw();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 0.9999999f);
  }
  pGenerator->Release();
}

TEST(XPVSGeneratorTest, ALeafSeesTheOtherThroughTheOpenMiddleAndTheRootIsTheUnion) {
  XGroup* pKd = TwoRooms();
  // Fixes the tree shape that the bit values below depend on. Each entry is the node where a walk
  // goes on after skipping a subtree: leaf 1 leads to 2, leaf 2 and the root to 3, the end.
  ASSERT_EQ(auxtest::Read<uint16_t>(CullOf(pKd)->m_NextOutside), (std::vector<uint16_t>{3, 2, 3}));
  XPVSGenerator* pGenerator = NewGenerator();
  pGenerator->SetRayCounts(0, 2000);
  EXPECT_EQ(pGenerator->Generate(pKd), S_OK);
  const std::vector<uint8_t> bits = Bits(pKd);
  ASSERT_EQ(bits.size(), 3u);
  EXPECT_EQ(bits[1], 0x07) << "leaf 1 sees itself, the far room and their parent";
  EXPECT_EQ(bits[2], 0x07);
  EXPECT_EQ(bits[0] & 0x07, bits[1] | bits[2]);
  EXPECT_EQ(bits[0] & 0xF8, 0xF8) << "an inner row keeps its bits above the node count";
  pGenerator->Release();
  pKd->Release();
}

// Leaf 1 gets its own bit and the root's, 0x02 | 0x01 = 0x03, and leaf 2 gets 0x04 | 0x01 = 0x05.
// The root joins them to 0x07 and keeps 0xF8, which gives 0xFF.
TEST(XPVSGeneratorTest, WithoutRaysALeafSeesItselfAndItsAncestors) {
  XGroup* pKd = TwoRooms();
  XPVSGenerator* pGenerator = NewGenerator();
  pGenerator->SetRayCounts(0, 0);
  pGenerator->Generate(pKd);
  // The leaves' rows are cleared whole; the root's bits above the node
  // count keep what the build left.
  EXPECT_EQ(Bits(pKd), (std::vector<uint8_t>{0xFF, 0x03, 0x05}));
  pGenerator->Release();
  pKd->Release();
}

TEST(XPVSGeneratorTest, RowsThatAreNotClearedKeepEveryBit) {
  XGroup* pKd = TwoRooms();
  XPVSGenerator* pGenerator = NewGenerator();
  pGenerator->SetRayCounts(0, 0);
  // Marking only sets bits, so without the clearing the ones left by the build remain in each row.
  pGenerator->SetClearRows(0);
  pGenerator->Generate(pKd);
  EXPECT_EQ(Bits(pKd), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  pGenerator->Release();
  pKd->Release();
}

TEST(XPVSGeneratorTest, TwoGeneratorsAgreeAndASecondGenerateGoesOnWithTheSequence) {
  XPVSGenerator* pFirst = NewGenerator();
  XPVSGenerator* pSecond = NewGenerator();
  std::vector<std::vector<uint8_t>> results;
  for (XPVSGenerator* p : {pFirst, pSecond}) {
    XGroup* pKd = TwoRooms();
    p->SetRayCounts(0, 50);
    p->Generate(pKd);
    results.push_back(Bits(pKd));
    pKd->Release();
  }
  EXPECT_EQ(results[0], results[1]);
  XPVSGenerator* pFresh = NewGenerator();
  // Exact equality holds because both generators have drawn equally often. The next line compares
  // pFirst's following number with the first one of a generator that has generated nothing.
  EXPECT_EQ(pFirst->Draw(), pSecond->Draw());
  EXPECT_NE(pFirst->Draw(), pFresh->Draw()) << "the generation drew from the sequence";
  pFresh->Release();
  pFirst->Release();
  pSecond->Release();
}

TEST(XPVSGeneratorTest, AGroupWithoutATreeOrWithDisagreeingArraysIsLeftAlone) {
  XPVSGenerator* pGenerator = NewGenerator();
  auto* pPlain = auxtest::New<XGroup>();
  EXPECT_EQ(pGenerator->Generate(pPlain), 1);
  pPlain->Release();
  struct Case {
    const char* pszName;
    void (*pfnBreak)(XTreeCullNode*);
  };
  // Each case breaks one array of a three-node tree. Two PVS bytes cannot hold three one-byte
  // rows; NextOutside {3, 1, 3} sends node 1 back to itself, so a walk would not end; 3 on the
  // root is no split axis; two Axes entries do not cover three nodes.
  const Case kCases[] = {
      {"a PVS one byte short",
       [](XTreeCullNode* p) { auxtest::Write(&p->m_PVS, std::vector<uint8_t>{0xFF, 0xFF}); }},
      {"a NextOutside loop", [](XTreeCullNode* p) { auxtest::Write(&p->m_NextOutside, std::vector<uint16_t>{3, 1, 3}); }},
      {"an inner node without an axis",
       [](XTreeCullNode* p) { auxtest::Write(&p->m_Axes, std::vector<uint16_t>{3, 4, 4}); }},
      {"an Axes array too short", [](XTreeCullNode* p) { auxtest::Write(&p->m_Axes, std::vector<uint16_t>{0, 4}); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    XGroup* pKd = TwoRooms();
    c.pfnBreak(CullOf(pKd));
    // Taken after the damage, so the comparison also covers the shortened PVS and shows that a
    // refused tree has no row altered.
    const std::vector<uint8_t> before = Bits(pKd);
    EXPECT_EQ(pGenerator->Generate(pKd), E_FAIL);
    EXPECT_EQ(Bits(pKd), before);
    pKd->Release();
  }
  pGenerator->Release();
}

TEST(XPVSGeneratorTest, AHitShapeThatNoNodeListsIsReportedAndSkipped) {
  XGroup* pKd = TwoRooms();
  // The far leaf's shapes drop out of every range.
  std::vector<uint16_t> counts = auxtest::Read<uint16_t>(CullOf(pKd)->m_ShapeCount);
  counts[2] = 0;
  auxtest::Write(&CullOf(pKd)->m_ShapeCount, counts);
  XPVSGenerator* pGenerator = NewGenerator();
  pGenerator->SetRayCounts(0, 2000);
  QebAssertCapture reports;
  EXPECT_EQ(pGenerator->Generate(pKd), S_OK);
  EXPECT_GT(reports.Count(), 0u);
  // 0x03 is leaf 1 and the root; with the counts intact, the same ray counts gave 0x07.
  EXPECT_EQ(Bits(pKd)[1], 0x03) << "the far room is never marked";
  pGenerator->Release();
  pKd->Release();
}

}  // namespace
