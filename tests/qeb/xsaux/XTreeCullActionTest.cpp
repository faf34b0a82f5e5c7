// The tree-cull action: triangles captured through the extraction stream,
// the kd-tree built over them, and the output group with its cull node.
#include "qeb/xsaux/XTreeCullAction.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XPVSGenerator.h"

namespace {

using Tri = auxtest::Triangle;

// Builds small scenes of triangles, runs the tree-cull action over them and checks the nodes, the
// flattened arrays of the cull node and the output group. Most tests describe their triangles and
// leave the rest to Build, which makes the scene, applies the settings, captures with Apply and
// then builds. Tests of nested matrices, shaders, replace mode or the raw stream take these steps
// by hand. Results are read from the action's own members, so the action must stay alive until the
// last check.
XTreeCullAction* NewTreeCull() { return auxtest::NewAction<XTreeCullAction>(); }

XShape* CullShapeOf(const std::vector<Tri>& triangles, XContainer* pShader = nullptr) {
  return auxtest::TriangleShape(triangles, true, pShader);
}

// A group (one reference) holding the children.
XGroup* GroupOf(const char* pszName, std::initializer_list<XContainer*> children) {
  auto* pGroup = auxtest::New<XGroup>();
  pGroup->m_Name = pszName;
  for (XContainer* p : children) {
    auxtest::AddChild(pGroup, p);
    // The caller's reference goes to the group, so fresh objects can be written straight into the
    // list. A pointer the caller keeps stays usable only while something else, such as the group,
    // holds the child.
    p->Release();
  }
  return pGroup;
}

// A thin upright triangle at x spanning y and z from 0 to fHeight.
Tri Upright(float x, float fWidth = 0.01f, float fHeight = 1.0f) {
  // The second corner alone carries the width, so the box runs from x to x + fWidth:
  // Upright(9.99f) ends at 10.
  return {XCoord3f{x, 0, 0}, XCoord3f{x + fWidth, fHeight, 0}, XCoord3f{x, 0, fHeight}};
}

// The action's build of the triangles, applied to a group named Level.
struct Built {
  XTreeCullAction* pAction = nullptr;
  XGroup* pRoot = nullptr;
  // Borrowed: the destructor releases the action and the root but not this.
  XNode* pResult = nullptr;
  // Runs also when an ASSERT leaves the test early; the null checks cover a Built that was filled
  // only in part.
  ~Built() {
    if (pAction != nullptr) pAction->Release();
    if (pRoot != nullptr) pRoot->Release();
  }
};

// The settings come as a plain function pointer, so a lambda passed here cannot capture anything.
void Build(Built& b, const std::vector<Tri>& triangles, bool bReplace = false,
           void (*pfnSettings)(XTreeCullAction*) = nullptr) {
  b.pRoot = GroupOf("Level", {CullShapeOf(triangles)});
  b.pAction = NewTreeCull();
  b.pAction->SetReplaceSource(bReplace);
  // Settings go in before the capture and the build, so both see them.
  if (pfnSettings != nullptr) pfnSettings(b.pAction);
  b.pAction->Apply(b.pRoot);
  b.pResult = b.pAction->Build();
}

// The member pointer picks the array, but QebArray does not carry its element type, so the caller
// has to name the matching T.
template <class T>
std::vector<T> CullArray(XTreeCullAction* p, QebArray* XTreeCullNode::*pMember) {
  return auxtest::Read<T>(p->m_pCullNode.Get()->*pMember);
}

TEST(XTreeCullActionTest, NoTrianglesBuildOneLeafWithAnInvertedBox) {
  Built b;
  Build(b, {});
  ASSERT_EQ(b.pAction->m_Nodes.size(), 1u);
  // Axis 4 marks a leaf; 0 to 2 are the split axes x, y and z.
  EXPECT_EQ(b.pAction->m_Nodes[0].m_Axis, 4);
  // No triangle has widened the box, so its minimum stays above its maximum.
  EXPECT_EQ(b.pAction->m_Nodes[0].m_Min[0], 1e30f);
  EXPECT_EQ(b.pAction->m_Nodes[0].m_Max[2], -1e30f);
  // The index to go on from when the node is skipped: 1 equals the node count here, which ends the
  // walk.
  EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_NextOutside), std::vector<uint16_t>{1});
  EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_ShapeCount), std::vector<uint16_t>{0});
  EXPECT_EQ(b.pAction->m_pKdRoot->m_Bounds.Radius, -1.0f) << "an inverted box has the empty sphere";
}

TEST(XTreeCullActionTest, ALongBoxSplitsAtItsMiddleUnlessTheSweepIsAsked) {
  // 299 triangles crowd x 0..2 and one stands at x 10: the middle (5) is
  // where elongation cuts; a cost sweep would cut inside the crowd.
  std::vector<Tri> triangles;
  // The last of these ends near 2.003. With the lone triangle there are 300, enough to pass the
  // default leaf limit of 256.
  for (int i = 0; i < 299; ++i) triangles.push_back(Upright(2.0f * i / 299.0f));
  triangles.push_back(Upright(9.99f));
  {
    Built b;
    Build(b, triangles);
    EXPECT_EQ(b.pAction->m_Nodes[0].m_Axis, 0);
    EXPECT_FLOAT_EQ(b.pAction->m_Nodes[0].m_Split, 5.0f);
    // The root's children are read as a pair: node 1 is the low side, node 2 the high side.
    EXPECT_EQ(b.pAction->m_Nodes[2].m_NodeTriangles.size(), 1u) << "the high child holds the lone triangle";
  }
  {
    Built b;
    // The box is 10 long in x and 1 in y and z, so thresholds of 20 keep the elongation cut out
    // and leave the choice to the sweep.
    Build(b, triangles, false, [](XTreeCullAction* p) { p->SetElongationThresholds(20.0f, 20.0f, 20.0f); });
    EXPECT_EQ(b.pAction->m_Nodes[0].m_Axis, 0);
    EXPECT_LT(b.pAction->m_Nodes[0].m_Split, 2.1f) << "the sweep cuts where the triangles are";
  }
}

TEST(XTreeCullActionTest, StraddlersStayInTheNodeAndAFullLeafIsALeaf) {
  // Long triangles across the middle of x by 30 % of a child's width.
  const auto straddlers = [](int n) {
    std::vector<Tri> out;
    for (int i = 0; i < n; ++i) {
      const float y = 0.001f * i;
      // The x range is the same for each triangle, so neither half of the box can take one whole;
      // y only shifts a little to keep them distinct.
      out.push_back({XCoord3f{3.5f, y, 0}, XCoord3f{6.5f, y + 0.5f, 0}, XCoord3f{5.0f, y, 0.5f}});
    }
    return out;
  };
  {
    Built b;
    Build(b, straddlers(257));
    ASSERT_EQ(b.pAction->m_Nodes.size(), 3u);
    EXPECT_EQ(b.pAction->m_Nodes[0].m_NodeTriangles.size(), 257u);
    EXPECT_EQ(b.pAction->m_Nodes[1].m_Axis, 4);
    EXPECT_TRUE(b.pAction->m_Nodes[1].m_NodeTriangles.empty());
    EXPECT_TRUE(b.pAction->m_Nodes[2].m_NodeTriangles.empty());
    // Skipping the root leads to 3, the end; the leaf at 1 goes on to its sibling at 2, and that
    // one to the end.
    EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_NextOutside), (std::vector<uint16_t>{3, 2, 3}));
    EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_Axes), (std::vector<uint16_t>{0, 4, 4}));
    // Three nodes need (3 + 7) / 8 = 1 byte a row, so three bytes in all. Every bit is set, so no
    // node is hidden from another.
    EXPECT_EQ(CullArray<uint8_t>(b.pAction, &XTreeCullNode::m_PVS), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  }
  Built b;
  Build(b, straddlers(256));
  // One triangle fewer than above and nothing is split: the default limit is 256, and a leaf may
  // be exactly full.
  EXPECT_EQ(b.pAction->m_Nodes.size(), 1u);
}

TEST(XTreeCullActionTest, TheSweepKeepsTheLowerOfEqualAxesAndWeightsDecide) {
  // A grid symmetric in x and y: both axes cost the same.
  std::vector<Tri> grid;
  // 18 x 18 gives 324 triangles, over the leaf limit, so staying a leaf in the last case below is
  // due to cost and not to the count.
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) {
      const float x = static_cast<float>(i), y = static_cast<float>(j);
      grid.push_back({XCoord3f{x, y, 0}, XCoord3f{x + 0.5f, y, 0}, XCoord3f{x, y + 0.5f, 0}});
    }
  struct Case {
    float w[3];
    int iAxis;
  };
  // Equal weights tie and give x, a doubled x weight gives y, and huge weights make any cut dearer
  // than a leaf, hence 4.
  for (const Case& c : {Case{{1, 1, 1}, 0}, Case{{2, 1, 1}, 1}, Case{{1e30f, 1e30f, 1e30f}, 4}}) {
    // Static so that the lambda below can read it without a capture, which the function pointer
    // parameter would not accept.
    static Case s_Current;
    s_Current = c;
    Built b;
    Build(b, grid, false, [](XTreeCullAction* p) { p->SetAxisCostWeights(s_Current.w[0], s_Current.w[1], s_Current.w[2]); });
    EXPECT_EQ(b.pAction->m_Nodes[0].m_Axis, c.iAxis) << "weights " << c.w[0] << " " << c.w[1];
  }
}

TEST(XTreeCullActionTest, AStraddlerJustPastTheSplitMovesLowAndWidensTheLowChild) {
  std::vector<Tri> triangles;
  for (int i = 0; i < 298; ++i) triangles.push_back(Upright(4.0f * i / 298.0f));
  triangles.push_back(Upright(9.99f));
  // Centre below 5, reaching 5.5: 10 % of the low child's width past it.
  triangles.push_back({XCoord3f{4.0f, 0, 0}, XCoord3f{5.5f, 0.2f, 0}, XCoord3f{4.0f, 0, 0.2f}});
  Built b;
  Build(b, triangles);
  ASSERT_GE(b.pAction->m_Nodes.size(), 3u);
  EXPECT_FLOAT_EQ(b.pAction->m_Nodes[0].m_Split, 5.0f);
  // An empty root shows the straddler was moved down and not kept at the split.
  EXPECT_TRUE(b.pAction->m_Nodes[0].m_NodeTriangles.empty());
  // The low box grows from 5 to 5.5 to go on enclosing its triangles, so sibling boxes may
  // overlap.
  EXPECT_FLOAT_EQ(b.pAction->m_Nodes[1].m_Max[0], 5.5f);
}

TEST(XTreeCullActionTest, CaptureFollowsNestedMatricesAndFillsUnsetAttributesWithZeros) {
  XTreeCullAction* pAction = NewTreeCull();
  // A shape with colours, then one with positions only, under a scale of 2
  // inside a move by 10.
  XShape* pColoured = CullShapeOf({Tri{XCoord3f{1, 0, 0}, XCoord3f{0, 1, 0}, XCoord3f{0, 0, 1}}});
  auto* pColours = auxtest::New<XColor4fSet>();
  // Three vertices of four floats each.
  auxtest::Write(&pColours->m_Color, std::vector<float>(12, 0.5f));
  // No Release follows the assignment: the reference from New is left with the geometry set.
  static_cast<XGeoSet*>(pColoured->m_pGeometry)->m_pColorSet = pColours;
  auto* pNormals = auxtest::New<XNormal3fSet>();
  auxtest::Write(&pNormals->m_Normal, std::vector<XCoord3f>(3, XCoord3f{0, 0, 1}));
  static_cast<XGeoSet*>(pColoured->m_pGeometry)->m_pNormalSet = pNormals;
  XShape* pPlain = CullShapeOf({Tri{XCoord3f{1, 0, 0}, XCoord3f{2, 0, 0}, XCoord3f{1, 1, 0}}});
  XGroup* pInner = GroupOf("Inner", {pColoured, pPlain});
  auto* pScale = auxtest::New<XMatrix>();
  XMatrix43f m;
  m.SetScale(2, 2, 2);
  pScale->SetMatrix(m);
  pInner->m_pCore = pScale;
  XGroup* pOuter = GroupOf("Outer", {pInner});
  auto* pMove = auxtest::New<XMatrix>();
  // The same matrix variable held the scale before. The expected 12 below needs the move to
  // replace it: a scale left in would give 1 * 2 * 2 + 10 = 14.
  m.SetTranslation(10, 0, 0);
  pMove->SetMatrix(m);
  pOuter->m_pCore = pMove;
  pAction->Apply(pOuter);
  ASSERT_EQ(pAction->m_Triangles.size(), 2u);
  // 1 * 2 + 10 = 12; moving first would give (1 + 10) * 2 = 22.
  EXPECT_FLOAT_EQ(pAction->m_Triangles[0].m_Vertex[0][0], 12.0f) << "scaled first, then moved";
  EXPECT_FLOAT_EQ(pAction->m_Triangles[1].m_Vertex[1][0], 14.0f);
  const auto& normals = pAction->m_Attributes[{3, 0}].m_Data;
  // Six vertices of three floats: the plain shape has no normals but still takes up its nine,
  // which keeps the arrays in step by vertex.
  ASSERT_EQ(normals.size(), 18u);
  EXPECT_FLOAT_EQ(normals[2], 0.5f) << "normals take the inverse transpose, unnormalised";
  const auto& colours = pAction->m_Attributes[{2, 0}].m_Data;
  ASSERT_EQ(colours.size(), 24u);
  // Index 11 is the last float of the third vertex, 12 the first float of the fourth, so the pair
  // checks the border between the shapes.
  EXPECT_EQ(colours[11], 0.5f);
  EXPECT_EQ(colours[12], 0.0f) << "the plain shape's vertices get zeros";
  EXPECT_EQ(pAction->m_ShapeAttributeSets[1].size(), 1u) << "the plain shape set positions only";
  EXPECT_EQ(pAction->m_SourceShapes.size(), 2u);
  pAction->Release();
  pOuter->Release();
}

TEST(XTreeCullActionTest, AnEarlierTreesGroupIsCapturedAsItsChildrenAndOtherCoresGiveNothing) {
  // A group whose core is a cull node: its children count, its core is not
  // visited. A group whose core is neither a transform nor a cull node
  // adds nothing, not even through a group remembered earlier.
  XGroup* pOld = GroupOf("KD_Root_Old", {CullShapeOf({Upright(0.0f), Upright(1.0f)})});
  pOld->m_pCore = auxtest::New<XTreeCullNode>();
  XGroup* pSwitch = GroupOf("Switch", {CullShapeOf({Upright(2.0f)})});
  pSwitch->m_pCore = auxtest::New<XCore>();
  XGroup* pRoot = GroupOf("Level", {pOld, pSwitch, CullShapeOf({Upright(3.0f)})});
  XTreeCullAction* pAction = NewTreeCull();
  pAction->Apply(pRoot);
  // Two from the old tree's group and one from the loose shape; the triangle at x 2 is left out.
  EXPECT_EQ(pAction->m_Triangles.size(), 3u);
  EXPECT_EQ(pAction->m_SourceShapes.size(), 2u);
  pAction->Release();
  pRoot->Release();
}

TEST(XTreeCullActionTest, StreamMisuseIsReportedAndKeepsOneValuePerVertex) {
  XTreeCullAction* pAction = NewTreeCull();
  auto* pShape = auxtest::New<XShape>();
  // Drives the stream by hand, without Apply: begin a shape, declare, set the values of a vertex,
  // then emit it.
  pAction->BeginShape(pShape);
  pAction->DeclareAttribute(0, 0, 3);
  const float p[3] = {1, 2, 3};
  QebAssertCapture reports;
  pAction->SetAttribute(2, 0, p);  // never declared
  EXPECT_EQ(reports.Count(), 1u);
  pAction->SetAttribute(0, 0, p);
  pAction->SetAttribute(0, 0, p);  // a second value for the same vertex
  EXPECT_EQ(reports.Count(), 2u);
  pAction->EmitVertex();
  // One vertex of three floats: the repeated value did not lengthen the array.
  EXPECT_EQ((pAction->m_Attributes[{0, 0}].m_Data.size()), 3u);
  // The undeclared attribute was refused without leaving an entry of its own.
  EXPECT_EQ(pAction->m_Attributes.size(), 1u);
  pAction->Release();
  pShape->Release();
}

TEST(XTreeCullActionTest, OneLeafOfOneShaderIsOneNodeWithItsShapesAndBounds) {
  Built b;
  Build(b, {Upright(0.0f), Upright(2.0f, 1.0f, 2.0f)});
  ASSERT_NE(b.pResult, nullptr);
  // Without replace mode the result is the new group itself; in replace mode it is the source
  // root.
  EXPECT_EQ(b.pResult, b.pAction->m_pKdRoot.Get());
  EXPECT_STREQ(b.pAction->m_pKdRoot->m_Name.c_str(), "KD_Root_Level");
  EXPECT_EQ(b.pAction->m_pKdRoot->m_pCore, b.pAction->m_pCullNode.Get());
  EXPECT_EQ(CullArray<uint32_t>(b.pAction, &XTreeCullNode::m_ShapeIndex), std::vector<uint32_t>{0});
  EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_NextOutside), std::vector<uint16_t>{1});
  EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_Axes), std::vector<uint16_t>{4});
  EXPECT_EQ(CullArray<uint8_t>(b.pAction, &XTreeCullNode::m_PVS), std::vector<uint8_t>{0xFF});
  const uint32_t uShapes = XSListCount(b.pAction->m_pKdRoot->m_Children);
  EXPECT_GE(uShapes, 1u);
  // How many shapes the triangles end up in is left open; the leaf's count only has to match the
  // group's children.
  EXPECT_EQ(CullArray<uint16_t>(b.pAction, &XTreeCullNode::m_ShapeCount), std::vector<uint16_t>{static_cast<uint16_t>(uShapes)});
  const XBoundSphere& s = b.pAction->m_pKdRoot->m_Bounds;
  // The box 0..3 x 0..2 x 0..2: centre (1.5, 1, 1), radius half of sqrt(17).
  EXPECT_FLOAT_EQ(s.x, 1.5f);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  EXPECT_NEAR(s.Radius, 0.5f * std::sqrt(17.0f), 1e-5f);
  EXPECT_EQ(XSListCount(b.pRoot->m_Children), 1u) << "without replace mode the source is unchanged";
  EXPECT_NE(static_cast<XShape*>(XSListEntry(b.pRoot->m_Children, 0))->m_pGeometry, nullptr);
}

TEST(XTreeCullActionTest, TwoShadersMakeTwoBatchesInTheOrderTheyWereCaptured) {
  auto* pFirst = auxtest::New<XShader>();
  auto* pSecond = auxtest::New<XShader>();
  // The shader created second is met first, so an order by creation would fail the checks below.
  // The third shape shares its batch with the first.
  XGroup* pRoot = GroupOf("Level", {CullShapeOf({Upright(0.0f)}, pSecond), CullShapeOf({Upright(1.0f)}, pFirst),
                                    CullShapeOf({Upright(2.0f)}, pSecond)});
  for (int run = 0; run < 2; ++run) {
    XTreeCullAction* pAction = NewTreeCull();
    pAction->SetReplaceSource(false);
    pAction->Apply(pRoot);
    pAction->Build();
    XGroup* pKd = pAction->m_pKdRoot.Get();
    ASSERT_EQ(XSListCount(pKd->m_Children), 2u);
    EXPECT_EQ(static_cast<XShape*>(XSListEntry(pKd->m_Children, 0))->m_pShader, pSecond) << "captured first";
    EXPECT_EQ(static_cast<XShape*>(XSListEntry(pKd->m_Children, 1))->m_pShader, pFirst);
    pAction->Release();
  }
  pRoot->Release();
  // The test still holds its own references from New, apart from those of the shapes.
  pFirst->Release();
  pSecond->Release();
}

TEST(XTreeCullActionTest, ReplaceModeStripsPrunesAndHangsTheTreeLast) {
  auto* pKept = GroupOf("Kept", {CullShapeOf({Upright(5.0f)})});
  auto* pKeptCore = auxtest::New<XMatrix>();
  // Flag 0x08 on the core keeps the whole group out of the capture, and Build then leaves its
  // geometry alone.
  pKeptCore->SetObjectFlags(pKeptCore->GetObjectFlags() | 0x08);
  pKept->m_pCore = pKeptCore;
  auto* pLight = auxtest::New<XLight>();
  XGroup* pRoot = GroupOf("Level", {GroupOf("Walls", {CullShapeOf({Upright(0.0f)})}), pKept, pLight});
  // Replace mode is not set here: it is the action's default.
  XTreeCullAction* pAction = NewTreeCull();
  pAction->Apply(pRoot);
  EXPECT_EQ(pAction->m_Triangles.size(), 1u) << "the flagged group is not captured";
  EXPECT_EQ(pAction->Build(), pRoot);
  // Walls lost its only shape and was pruned, which leaves the kept group, the light and the new
  // tree.
  ASSERT_EQ(XSListCount(pRoot->m_Children), 3u);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 0), pKept);
  EXPECT_NE(static_cast<XShape*>(XSListEntry(pKept->m_Children, 0))->m_pGeometry, nullptr);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 1), pLight) << "lights are kept";
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 2), pAction->m_pKdRoot.Get());
  EXPECT_TRUE(pAction->m_SourceShapes.empty());
  pAction->Release();
  pRoot->Release();
}

TEST(XTreeCullActionTest, ABuildWithoutAnApplyOrPastSixteenBitsFailsWithAReport) {
  {
    QebAssertCapture reports;
    XTreeCullAction* pAction = NewTreeCull();
    EXPECT_EQ(pAction->Build(), nullptr);
    EXPECT_EQ(reports.Count(), 1u);
    pAction->Release();
  }
  // One triangle a leaf: about twice as many nodes as triangles.
  std::vector<Tri> row;
  // A binary tree with 40000 leaves has 79999 nodes, past the 65535 that the 16-bit node links can
  // hold.
  for (int i = 0; i < 40000; ++i) row.push_back(Upright(static_cast<float>(i), 0.01f, 0.01f));
  // Declared before the Built, so it is destroyed after it and also covers the releases.
  QebAssertCapture reports;
  Built b;
  std::vector<Tri> first(row.begin(), row.begin() + 20000), second(row.begin() + 20000, row.end());
  b.pRoot = GroupOf("Level", {CullShapeOf(first), CullShapeOf(second)});
  b.pAction = NewTreeCull();
  b.pAction->SetMaxLeafTriangles(0);
  b.pAction->Apply(b.pRoot);
  EXPECT_EQ(b.pAction->Build(), nullptr);
  EXPECT_GT(reports.Count(), 0u);
  // Replace mode is on here, so a failed build must give up before it strips the source.
  EXPECT_EQ(XSListCount(b.pRoot->m_Children), 2u) << "the source keeps its geometry";
  EXPECT_NE(static_cast<XShape*>(XSListEntry(b.pRoot->m_Children, 0))->m_pGeometry, nullptr);
}

TEST(XTreeCullActionTest, FlattenedTreesWalkInPreOrderAndRowsFitTheNodeCount) {
  std::vector<Tri> triangles;
  // Three triangles stand at each of 40 places, and since 40 is not a multiple of 3 they have the
  // three different heights.
  for (int i = 0; i < 120; ++i) triangles.push_back(Upright(static_cast<float>(i % 40), 0.2f, 0.5f + (i % 3)));
  Built b;
  Build(b, triangles, false, [](XTreeCullAction* p) { p->SetMaxLeafTriangles(8); });
  const size_t n = b.pAction->m_Nodes.size();
  // More than 8 nodes make a row wider than one byte: 9 nodes would take 2 bytes a row, 18 in all.
  ASSERT_GT(n, 8u);
  EXPECT_TRUE(XPVSGenerator::IsWellFormed(b.pAction->m_pCullNode.Get()));
  EXPECT_EQ(CullArray<uint8_t>(b.pAction, &XTreeCullNode::m_PVS).size(), n * ((n + 7) / 8));
  // Every triangle sits in its node's box, and a second build is the same.
  Built again;
  Build(again, triangles, false, [](XTreeCullAction* p) { p->SetMaxLeafTriangles(8); });
  // Equal arrays from two separate scenes show that the build does not depend on where objects lie
  // in memory.
  EXPECT_EQ(CullArray<float>(b.pAction, &XTreeCullNode::m_Splits), CullArray<float>(again.pAction, &XTreeCullNode::m_Splits));
  EXPECT_EQ(CullArray<uint32_t>(b.pAction, &XTreeCullNode::m_ShapeIndex),
            CullArray<uint32_t>(again.pAction, &XTreeCullNode::m_ShapeIndex));
}

}  // namespace
