// The node kinds the random generator reads: the markers that hold random
// groups (branch, dressing, decal), the random node that shows one of its
// prefab children at a time and picks markers towards a direction, and the
// random prefab that holds one random node per world context.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <set>
#include <string>

#include "common/worldsystem/WS_RandomTable.h"
#include "common/worldsystem/WS_SGNodeBranch.h"
#include "common/worldsystem/WS_SGNodeDecal.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SGNodeGroup.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMatrix4f.h"

namespace {

// A parse failure is reported with the text itself but does not end the test, because ASSERT_TRUE
// cannot be used in a function that returns a value. The caller then goes on with whatever the
// reader left in v.
Json::Value RandomNodesParse(const std::string& strText) {
  Json::Value v;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(strText, v)) << strText;
  return v;
}

// --- providers ------------------------------------------------------------

TEST(WSRandomGroupsTest, APickTakesOneTableValueAndAnEmptyListChoosesNone) {
  // Nothing has been added to this marker, so the pick has no group to take and the index must
  // stay at -1, the value that stands for no choice.
  WS_SGNodeDressing dressing;
  dressing.PickRandomGroup();
  EXPECT_EQ(dressing.GetCurrentRandomGroupIndex(), -1);
  EXPECT_FALSE(dressing.HasCurrentRandomGroup());
  EXPECT_FALSE(dressing.HasRandomGroups());

  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  pTable->Fill(5u);
  dressing.SetNumberOfRandomGroups(1);
  dressing.SetRandomGroupFilename(0, "rock.drs");
  // With one group the result can only be 0, yet the pick still uses up a table value: the
  // position goes from 0, where Fill leaves it, to 1. Every later draw depends on that count.
  dressing.PickRandomGroup();
  EXPECT_EQ(dressing.GetCurrentRandomGroupIndex(), 0);
  EXPECT_EQ(pTable->GetPosition(), 1u);
  EXPECT_STREQ(dressing.GetCurrentRandomGroup().m_Filename.c_str(), "rock.drs");

  // Three groups: the value's remainder by three.
  WS_SGNodeBranch branch;
  branch.SetNumberOfRandomGroups(3);
  // Filling again with the same seed restarts the sequence, so value 0 read here is the one the
  // pick takes next. If that value were 7, for example, the index would be 7 % 3 = 1.
  pTable->Fill(5u);
  const uint32_t uValue = pTable->GetValue(0);
  branch.PickRandomGroup();
  EXPECT_EQ(branch.GetCurrentRandomGroupIndex(), static_cast<int32_t>(uValue % 3u));
}

TEST(WSRandomGroupsTest, GroupsRoundTripAndAMissingGroupObjectReadsNoName) {
  WS_SGNodeBranch branch;
  branch.SetNumberOfRandomGroups(2);
  branch.SetRandomGroupFilename(0, "left.lnd");
  branch.SetRandomGroupFilename(1, "right.lnd");
  // A choice is made before saving on purpose: without it, the later check that the read node has
  // no current group would prove nothing.
  branch.PickRandomGroup();
  Json::Value saved;
  ASSERT_TRUE(branch.SerialiserOut(saved));
  EXPECT_EQ(saved["WS_SGNodeBranch"]["NumberOfRandomGroups"].asInt(), 2);
  // Groups are saved under the object named after the node's kind, with zero-based keys, so
  // Node_[1] is the second group.
  EXPECT_EQ(saved["WS_SGNodeBranch"]["Node_[1]"]["RandomResourceDef"]["m_Filename"].asString(), "right.lnd");

  WS_SGNodeBranch read;
  ASSERT_TRUE(read.SerialiserIn(saved));
  ASSERT_EQ(read.GetNumberOfRandomGroups(), 2u);
  EXPECT_STREQ(read.GetRandomGroup(0u).m_Filename.c_str(), "left.lnd");
  EXPECT_STREQ(read.GetRandomGroup(1u).m_Filename.c_str(), "right.lnd");
  // No probability was set above, so 1.0 is the default, and it must survive the round trip.
  EXPECT_FLOAT_EQ(read.GetRandomGroup(1u).m_SpawnProbability, 1.0f);
  EXPECT_FALSE(read.HasCurrentRandomGroup());  // the choice is never saved

  WS_SGNodeDecal decal;
  // The count, not the number of entries present, decides the size: three groups are made although
  // only Node_[0] is described, and the others fall back to the name "NoName".
  ASSERT_TRUE(decal.SerialiserIn(RandomNodesParse(
      R"({"WS_SGNodeBase": {}, "WS_SGNodeDecal": {"NumberOfRandomGroups": 3,
          "Node_[0]": {"RandomResourceDef": {"m_Filename": "a.dec"}}}})")));
  ASSERT_EQ(decal.GetNumberOfRandomGroups(), 3u);
  EXPECT_STREQ(decal.GetRandomGroup(0u).m_Filename.c_str(), "a.dec");
  EXPECT_STREQ(decal.GetRandomGroup(2u).m_Filename.c_str(), "NoName");

  // A hostile count is held to the limit; a missing kind object is refused.
  WS_SGNodeDressing dressing;
  // 4000000000 is above the signed 32-bit maximum of 2147483647 but still fits an unsigned 32-bit
  // value, so it reaches the limit as a very large count and not as a negative one.
  ASSERT_TRUE(dressing.SerialiserIn(
      RandomNodesParse(R"({"WS_SGNodeBase": {}, "WS_SGNodeDressing": {"NumberOfRandomGroups": 4000000000}})")));
  EXPECT_EQ(dressing.GetNumberOfRandomGroups(), WS_RandomGroups::kMaxGroups);
  EXPECT_FALSE(dressing.SerialiserIn(RandomNodesParse(R"({"WS_SGNodeBase": {}})")));
  // Asking past the end is reported and answers a record of its own.
  QebAssertCapture asserts;
  // The decal holds three groups, so 7 is out of range. The empty name tells this fallback record
  // apart from a group that exists but was not described, which reads "NoName".
  EXPECT_STREQ(decal.GetRandomGroup(7u).m_Filename.c_str(), "");
  EXPECT_TRUE(asserts.HasExpression("index < m_RandomGroups.size()"));
}

TEST(WSRandomGroupsTest, MarkersTakeTheirPrioritiesSizesAndColours) {
  WS_SceneGraph graph;
  ASSERT_TRUE(graph.Initialise());
  struct Row {
    int32_t iParentPriority;  // -1: no parent
    int32_t iDecal;
  };
  // Under a parent at 5 the decal lands one above it, at 6. Under a parent at 20 it gets 0, and
  // with no parent it gets 20.
  for (const Row& row : {Row{20, 0}, Row{5, 6}, Row{-1, 20}}) {
    WS_SGNodeBase* pParent = nullptr;
    if (row.iParentPriority >= 0) {
      pParent = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
      pParent->SetRenderPriority(row.iParentPriority, true);
    }
    auto* pDecal = static_cast<WS_SGNodeDecal*>(
        graph.CreateNode(WS_TYPE_NODE_DECAL, XID(), pParent ? pParent->GetID() : XID(), true, true));
    ASSERT_NE(pDecal, nullptr);
    const uint32_t uFlags = WS_SGFLAG_ALL;
    // The decal is updated directly, not through the graph, and its priority and size are read
    // only afterwards. No rectangle was set, so 64 by 64 is the size it has by itself.
    pDecal->Update(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    EXPECT_EQ(pDecal->GetRenderPriority(), row.iDecal) << row.iParentPriority;
    EXPECT_FLOAT_EQ(pDecal->GetWidth(), 64.0f);
    EXPECT_FLOAT_EQ(pDecal->GetHeight(), 64.0f);
  }
  WS_SGNodeBranch branch;
  EXPECT_EQ(branch.GetColour().r, 1.0f);
  EXPECT_EQ(branch.GetColour().g, 0.0f);
  EXPECT_EQ(branch.GetColour().b, 1.0f);
  WS_SGNodeDecal decal;
  // 128/255 has no exact float form, hence the tolerant comparison; 0 and 1 are exact and are
  // compared directly.
  EXPECT_FLOAT_EQ(decal.GetColour().r, 128.0f / 255.0f);
  EXPECT_EQ(decal.GetColour().b, 0.0f);
}

// --- the random node --------------------------------------------------------

class WSRandomNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graph.Initialise());
    // The table is shared by the whole process. Refilling it for each test makes the draws
    // repeatable and lets a test count them from position 0.
    WS_RandomTable::GetInstance()->Fill(77u);
    pRandom = static_cast<WS_SGNodeRandom*>(graph.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
    ASSERT_NE(pRandom, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the graph still exists while the world
  // system is taken down.
  void TearDown() override { WS_System::DestroyInstance(); }
  // Gives back null when the graph cannot make the node. The position is relative to the parent,
  // so a marker's place in the world is known only after an update.
  WS_SGNodeBase* AddChild(WS_SGNodeBase* pParent, uint16_t uType, float x = 0.0f, float y = 0.0f) {
    WS_SGNodeBase* p = graph.CreateNode(uType, XID(), pParent->GetID(), true, true);
    if (p) p->SetPosition2D(x, y);
    return p;
  }
  void UpdateAll() {
    const uint32_t uFlags = WS_SGFLAG_ALL;
    graph.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  WS_SceneGraph graph;
  // Made by the graph and reached through this plain pointer; the fixture does not delete it.
  WS_SGNodeRandom* pRandom = nullptr;
};

TEST_F(WSRandomNodeTest, PicksCycleThroughTheShuffledChildrenOneShownAtATime) {
  WS_SGNodeBase* apChildren[3];
  // The children start away from the origin, so the zero x checked after each pick shows that
  // picking moves them all there, hidden ones included.
  for (WS_SGNodeBase*& p : apChildren) p = AddChild(pRandom, WS_TYPE_NODE_PREFAB, 40.0f, 10.0f);
  std::set<WS_SGNodeBase*> shown;
  WS_SGNodeBase* pFirst = nullptr;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pRandom->PickNextChild());
    WS_SGNodeBase* pShown = pRandom->GetCurrentlyActiveChild();
    if (i == 0) pFirst = pShown;
    shown.insert(pShown);
    for (WS_SGNodeBase* p : apChildren) {
      // Being shown takes two separate flags, active and not invisible. Both are checked on every
      // child after every pick, so a child left half switched off would be caught.
      EXPECT_EQ(p->IsActive(), p == pShown);
      EXPECT_EQ(p->IsInvisible(), p != pShown);
      EXPECT_EQ(p->GetX(), 0.0f);
    }
  }
  EXPECT_EQ(shown.size(), 3u);
  // Three picks have used up the order. The fourth starts it again from the same first child,
  // which shows that the children are not shuffled anew on each round.
  ASSERT_TRUE(pRandom->PickNextChild());
  EXPECT_EQ(pRandom->GetCurrentlyActiveChild(), pFirst);
  EXPECT_EQ(pRandom->GetChoiceState(), WS_SGNodeRandom::kChoice_Shown);

  // Hidden: nothing shown, and the node keeps itself at the origin.
  pRandom->SetPosition2D(12.0f, 7.0f);
  pRandom->HideAllChildren();
  EXPECT_EQ(pRandom->GetChoiceState(), WS_SGNodeRandom::kChoice_Hidden);
  EXPECT_EQ(pRandom->GetCurrentlyActiveChild(), nullptr);
  for (WS_SGNodeBase* p : apChildren) EXPECT_FALSE(p->IsActive());
  // The position (12, 7) given above is dropped by the update, not by the hiding: the x and y are
  // read only after it.
  UpdateAll();
  EXPECT_EQ(pRandom->GetX(), 0.0f);
  EXPECT_EQ(pRandom->GetY(), 0.0f);

  // A reset keeps the order and the position.
  const std::vector<int32_t> order = pRandom->GetChildOrder();
  const uint32_t uPosition = pRandom->GetChoicePosition();
  pRandom->ResetToDefaults();
  EXPECT_EQ(pRandom->GetChildOrder(), order);
  EXPECT_EQ(pRandom->GetChoicePosition(), uPosition);
  EXPECT_EQ(pRandom->GetChoiceState(), WS_SGNodeRandom::kChoice_None);
}

TEST_F(WSRandomNodeTest, OneChildIsAlwaysShownAndFiftyChildrenAreRefused) {
  AddChild(pRandom, WS_TYPE_NODE_PREFAB);
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  ASSERT_TRUE(pRandom->PickNextChild());
  // Ten swap steps of two draws each, and none swaps.
  EXPECT_EQ(pTable->GetPosition(), 20u);
  EXPECT_EQ(pRandom->GetChildOrder(), std::vector<int32_t>{0});
  WS_SGNodeBase* pOnly = pRandom->GetCurrentlyActiveChild();
  ASSERT_TRUE(pRandom->PickNextChild());
  EXPECT_EQ(pRandom->GetCurrentlyActiveChild(), pOnly);

  auto* pMany = static_cast<WS_SGNodeRandom*>(graph.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
  for (int i = 0; i < 49; ++i) AddChild(pMany, WS_TYPE_NODE_PREFAB);
  // 49 children is the largest number accepted; the one added next makes 50, which fails the "<
  // 50" check.
  EXPECT_TRUE(pMany->PickNextChild());
  AddChild(pMany, WS_TYPE_NODE_PREFAB);
  QebAssertCapture asserts;
  // The pick made with 49 children left a choice behind. Clearing it first means that the null
  // child read at the end shows the refused pick put nothing in its place.
  pMany->ClearChoice();
  EXPECT_FALSE(pMany->PickNextChild());
  EXPECT_TRUE(asserts.HasExpression("m_uNumberOfChildren > 0 && m_uNumberOfChildren < 50"));
  EXPECT_EQ(pMany->GetCurrentlyActiveChild(), nullptr);
}

TEST_F(WSRandomNodeTest, AChildThatIsNotAPrefabLeavesNothingShownAndRemovedChildrenAreNeverUsed) {
  AddChild(pRandom, WS_TYPE_NODE_GROUP);
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(pRandom->PickNextChild());
    EXPECT_TRUE(asserts.HasExpression("m_CurrentlyActiveChild"));
  }
  EXPECT_EQ(pRandom->GetCurrentlyActiveChild(), nullptr);

  auto* pTwo = static_cast<WS_SGNodeRandom*>(graph.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
  WS_SGNodeBase* pA = AddChild(pTwo, WS_TYPE_NODE_PREFAB);
  WS_SGNodeBase* pB = AddChild(pTwo, WS_TYPE_NODE_PREFAB);
  ASSERT_TRUE(pTwo->PickNextChild());
  // One child goes: the order is built again over the one left.
  graph.DeleteNode(pB->GetID().Index);
  // Three picks go past the old length of two, so an order still holding the deleted child's entry
  // would be met at least once. pB must not be used from here on.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pTwo->PickNextChild());
    EXPECT_EQ(pTwo->GetCurrentlyActiveChild(), pA);
  }
}

TEST_F(WSRandomNodeTest, DirectionPicksKeepTheMarkersAlongTheDirection) {
  WS_SGNodeBase* pPiece = AddChild(pRandom, WS_TYPE_NODE_PREFAB);
  // The direction picks search beneath the shown child, so the piece has to be shown before its
  // markers can be found.
  ASSERT_TRUE(pRandom->PickNextChild());
  // Branches at dots 0.9 and 0.3 along +x (unit distances), a placement
  // straight along +x.
  WS_SGNodeBase* pGood = AddChild(pPiece, WS_TYPE_NODE_BRANCH, 90.0f, 43.588989f);
  AddChild(pPiece, WS_TYPE_NODE_BRANCH, 30.0f, 95.393920f);
  WS_SGNodeBase* pPlace = AddChild(pPiece, WS_TYPE_NODE_PLACEMENT, 100.0f, 0.0f);
  UpdateAll();
  const float afRight[2] = {1.0f, 0.0f};
  // With minDot at 0.5 only the 0.9 branch remains, so the answer is fixed however one is chosen
  // among several.
  EXPECT_EQ(pRandom->PickBranchInDirection(afRight, 0.5f, 0.5f), pGood);
  EXPECT_EQ(pRandom->PickPlacementInDirection(afRight, 0.5f, 0.5f), pPlace);
  // All below minDot: the best above both 0 and bestMinDot, or none.
  EXPECT_EQ(pRandom->PickBranchInDirection(afRight, 0.95f, 0.5f), pGood);
  // 0.9 misses minDot 0.95 and then also misses bestMinDot 0.92, so the fallback finds nothing. In
  // the call before, 0.9 was above 0.5 and was taken.
  EXPECT_EQ(pRandom->PickBranchInDirection(afRight, 0.95f, 0.92f), nullptr);
  const float afLeft[2] = {-1.0f, 0.0f};
  // Towards -x the dots become -0.9 and -0.3: both miss minDot, and neither is above 0 for the
  // fallback.
  EXPECT_EQ(pRandom->PickBranchInDirection(afLeft, 0.5f, 0.5f), nullptr);

  // A marker at the root's own place has dot 0: kept when minDot <= 0.
  WS_SGNodeBase* pAtRoot = AddChild(pPiece, WS_TYPE_NODE_PLACEMENT, 0.0f, 0.0f);
  UpdateAll();
  // The placement straight along +x has dot 1 and would also qualify below, so it is removed to
  // leave the marker at the root as the only candidate.
  graph.DeleteNode(pPlace->GetID().Index);
  EXPECT_EQ(pRandom->PickPlacementInDirection(afRight, 0.0f, 0.5f), pAtRoot);
  // Dot 0 is under 0.1, and the fallback needs more than 0.5, so the marker is not picked.
  EXPECT_EQ(pRandom->PickPlacementInDirection(afRight, 0.1f, 0.5f), nullptr);

  // No shown child: reported, none.
  pRandom->HideAllChildren();
  QebAssertCapture asserts;
  EXPECT_EQ(pRandom->PickBranchInDirection(afRight, 0.5f, 0.5f), nullptr);
  EXPECT_TRUE(asserts.HasExpression("rootNode"));
}

// --- the random prefab --------------------------------------------------------

TEST(WSPrefabRandomTest, TheCurrentContextsRandomNodeChoosesTheVariantAndItsBounds) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_RandomTable::GetInstance()->Fill(3u);
  WS_SGNodePrefabRandom piece;
  WS_SceneGraph& local = piece.GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  auto* pZero = static_cast<WS_SGNodeRandom*>(local.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
  auto* pOne = static_cast<WS_SGNodeRandom*>(local.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
  // The other node keeps context 0, as the lookups below show. Only this one gets a variant, so
  // each context gives a different outcome.
  pOne->SetWorldContextId(1);
  WS_SGNodeBase* pVariant = local.CreateNode(WS_TYPE_NODE_PREFAB, XID(), pOne->GetID(), true, true);
  // Left, top, right, bottom, with y pointing up: top 20 lies above bottom -20. The piece must
  // report these same edges once the variant is shown.
  pVariant->SetLocalRect(WS_Rect{-30.0f, 20.0f, 30.0f, -20.0f});

  pWorld->GetWorldInfo().m_uCurrentWorldContext = 0;
  EXPECT_EQ(piece.GetRandomNode(), pZero);
  {
    // Context 0's node has no variants: nothing changes.
    QebAssertCapture asserts;
    EXPECT_FALSE(piece.PickNextVariant());
  }
  // Nothing in the piece changes here; moving the world's current context is enough to make it
  // answer with its other random node.
  pWorld->GetWorldInfo().m_uCurrentWorldContext = 1;
  EXPECT_EQ(piece.GetRandomNode(), pOne);
  ASSERT_TRUE(piece.PickNextVariant());
  EXPECT_EQ(pOne->GetCurrentlyActiveChild(), pVariant);
  EXPECT_EQ(piece.GetBounds().Left, -30.0f);
  EXPECT_EQ(piece.GetBounds().Top, 20.0f);

  // Textures under the shown variant fit the size, keeping their aspect.
  struct Row {
    float w, h, fW, fH;
  };
  // Both sides are scaled by the smaller of 100 / w and 50 / h. For 40 x 80 that is min(2.5,
  // 0.625) = 0.625, giving 25 x 50; for 300 x 20 it is 1/3, giving 100 x 6.67.
  for (const Row& row : {Row{200.0f, 100.0f, 100.0f, 50.0f}, Row{40.0f, 80.0f, 25.0f, 50.0f},
                         Row{300.0f, 20.0f, 100.0f, 6.6666665f}}) {
    WS_SGNodeBase* pTexture = local.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), pVariant->GetID(), true, true);
    pTexture->SetLocalRect(WS_Rect{-row.w / 2.0f, row.h / 2.0f, row.w / 2.0f, -row.h / 2.0f});
    piece.LimitTextureSizes(100.0f, 50.0f);
    EXPECT_FLOAT_EQ(pTexture->GetWidth(), row.fW) << row.w << " x " << row.h;
    EXPECT_FLOAT_EQ(pTexture->GetHeight(), row.fH) << row.w << " x " << row.h;
    // Removed before the next row, so each call to LimitTextureSizes meets just the one texture
    // being measured.
    local.DeleteNode(pTexture->GetID().Index);
  }

  // No random node for the context: forwarded drawing answers false.
  pWorld->GetWorldInfo().m_uCurrentWorldContext = 7;
  EXPECT_FALSE(piece.RenderWithColour(WS_Colour{1.0f, 1.0f, 1.0f, 1.0f}, false, false));
  WS_System::DestroyInstance();
}

TEST(WSPrefabRandomTest, KindsAreMadeByTheSceneGraphAndACloneOfABuildingHasNoId) {
  WS_SceneGraph graph;
  ASSERT_TRUE(graph.Initialise());
  for (uint16_t uType : {WS_TYPE_NODE_PREFAB_RANDOM, WS_TYPE_NODE_RANDOM, WS_TYPE_NODE_RANDOM_START,
                         WS_TYPE_NODE_BRANCH, WS_TYPE_NODE_DRESSING, WS_TYPE_NODE_DECAL}) {
    WS_SGNodeBase* p = graph.CreateNode(uType, XID(), XID(), true, true);
    ASSERT_NE(p, nullptr) << uType;
    EXPECT_EQ(p->GetID().Type, uType);
    // The graph's own list of kinds it can build must agree with what CreateNode has just made.
    EXPECT_TRUE(WS_SceneGraph::IsBuiltKind(uType));
  }
  WS_SGNodePrefabBuilding building;
  building.SetBuildingID(4);
  // The caller owns what Clone returns, so the pointer is held here to be freed. The clone reads
  // id 0 and not 4, so two buildings never share an id through cloning.
  std::unique_ptr<WS_SGNodePrefabBuilding> pClone(static_cast<WS_SGNodePrefabBuilding*>(building.Clone()));
  EXPECT_EQ(pClone->GetBuildingID(), 0);
}

}  // namespace
