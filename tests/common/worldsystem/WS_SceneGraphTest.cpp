#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_SGNodeExclusion.h"
#include "common/worldsystem/WS_SGNodeGroup.h"
#include "common/worldsystem/WS_SGNodeLayer.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/PrimitiveRecords.h"

namespace {

Json::Value SceneGraphTestParse(const std::string& strText) {
  Json::Value v;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(strText, v)) << strText;
  return v;
}

// An entry of a "scenegraph" object: a group node at the index, with the
// given base members.
std::string Entry(uint32_t uIndex, const std::string& strBase = "", uint16_t uType = WS_TYPE_NODE_GROUP) {
  const uint32_t uID = (static_cast<uint32_t>(uType) << 16) | uIndex;
  return "\"Node_[" + std::to_string(uIndex) + "]\": {\"WSIDBase\": {\"m_ID\": " + std::to_string(uID) +
         "}, \"WS_SGNodeBase\": {" + strBase + "}, \"WS_SGNodeGroup\": {\"nothing_here_yet\": 0}}";
}

class WSSceneGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(graph.Initialise()); }
  void TearDown() override { WS_System::DestroyInstance(); }
  WS_SceneGraph graph;
};

TEST_F(WSSceneGraphTest, ANodeReadWithoutItsKeysTakesTheReadDefaults) {
  WS_SGNodeBase node;
  EXPECT_EQ(node.GetTier(), 2);  // reset value
  EXPECT_FALSE(node.IsInvisible());
  EXPECT_FALSE(node.IsBakeable());
  EXPECT_EQ(node.GetFlags(), 0x7Fu);
  ASSERT_TRUE(node.SerialiserIn(SceneGraphTestParse(R"({"WSIDBase": {"m_ID": 131137543}, "WS_SGNodeBase": {}})")));
  EXPECT_EQ(node.GetID(), XID(2001, 7));
  EXPECT_EQ(node.GetTier(), 0);
  EXPECT_TRUE(node.IsInvisible());
  EXPECT_TRUE(node.IsBakeable());
  EXPECT_STREQ(node.GetName(), "NoName");
  EXPECT_FALSE(node.SerialiserIn(SceneGraphTestParse(R"({"WSIDBase": {"m_ID": 131137543}})")));

  // The older rectangle places the node at its centre.
  ASSERT_TRUE(node.SerialiserIn(
      SceneGraphTestParse(R"({"WSIDBase": {"m_ID": 1}, "WS_SGNodeBase": {"m_Rect": {"x": 0, "y": 0, "w": 1, "h": 1}}})")));
  EXPECT_FLOAT_EQ(node.GetX(), 0.5f);
  EXPECT_FLOAT_EQ(node.GetY(), 0.5f);
  EXPECT_FLOAT_EQ(node.GetBounds().Left, -0.5f);
  EXPECT_FLOAT_EQ(node.GetBounds().Top, -0.5f);
  EXPECT_FLOAT_EQ(node.GetBounds().Right, 0.5f);
  EXPECT_FLOAT_EQ(node.GetBounds().Bottom, 0.5f);

  // Members of the wrong kind take their defaults and never throw.
  EXPECT_NO_THROW(EXPECT_TRUE(node.SerialiserIn(SceneGraphTestParse(
      R"({"WSIDBase": {"m_ID": "x"}, "WS_SGNodeBase": {"m_Name": 5, "m_Tier": "far", "m_bActive": [1],
          "m_Bounds": 3, "m_Translation": {"x": "y"}, "m_RenderPriority": 99, "ParentID": -4}})"))));
  EXPECT_STREQ(node.GetName(), "NoName");
  EXPECT_EQ(node.GetTier(), 0);
  EXPECT_TRUE(node.IsActive());
  EXPECT_EQ(node.GetRenderPriority(), 20);  // kept inside the 21 lists
}

TEST_F(WSSceneGraphTest, TheUpdatePassBuildsWholeNumberWorldMatrices) {
  WS_SGNodeBase* pRoot = graph.CreateNode(WS_TYPE_NODE_ROOT, XID(), XID(), true, true);
  WS_SGNodeBase* pChild = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), pRoot->GetID(), true, true);
  ASSERT_TRUE(pRoot && pChild);
  EXPECT_EQ(pChild->GetParent(), pRoot);
  pRoot->SetPosition2D(10.7f, -10.7f);
  const uint32_t uNone = 0;
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_FLOAT_EQ(pRoot->GetFinalPosition().x, 10.7f);
  EXPECT_FLOAT_EQ(pRoot->GetWorldMatrix().m41, 10.0f);
  EXPECT_FLOAT_EQ(pRoot->GetFinalPosition().y, -10.7f);
  EXPECT_FLOAT_EQ(pRoot->GetWorldMatrix().m42, -10.0f);
  EXPECT_FLOAT_EQ(pChild->GetFinalPosition().x, 10.0f);  // below the truncated parent
  EXPECT_FALSE(pRoot->IsTransformDirty());

  // A parent turned by 90 degrees carries its child's offset round.
  pRoot->SetAngle(90.0f);
  pChild->SetPosition2D(5.0f, 0.0f);
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_NEAR(pChild->GetFinalPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(pChild->GetFinalPosition().y, -5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(pChild->GetWorldAngle(), 90.0f);

  // An inactive parent leaves the matrices alone and the children unvisited.
  pChild->SetPosition2D(100.0f, 0.0f);
  const XMatrix4f before = pChild->GetWorldMatrix();
  pChild->Update(&uNone, false, XMatrix4f::c_Identity, 0.0f);
  EXPECT_TRUE(pChild->GetWorldMatrix().IsEqual(before, 0.0f));
  EXPECT_TRUE(pChild->IsTransformDirty());
}

TEST_F(WSSceneGraphTest, ReParentingThroughTheTopKeepsTheWorldPlacement) {
  WS_SGNodeBase* pOld = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  WS_SGNodeBase* pNew = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  WS_SGNodeBase* pNode = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  ASSERT_TRUE(pOld && pNew && pNode);
  pNode->SetParent(pOld, true);
  pOld->SetPosition2D(100.0f, 50.0f);
  pNew->SetPosition2D(-30.0f, 20.0f);
  pNode->SetPosition2D(10.0f, 5.0f);
  const uint32_t uNone = 0;
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  ASSERT_FLOAT_EQ(pNode->GetFinalPosition().x, 110.0f);

  // Taken to the top, the node's local placement is its world placement.
  pNode->SetParent(nullptr, false);
  EXPECT_EQ(pNode->GetParent(), nullptr);
  EXPECT_FLOAT_EQ(pNode->GetX(), 110.0f);
  EXPECT_FLOAT_EQ(pNode->GetY(), 55.0f);
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().x, 110.0f);
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().y, 55.0f);
  // And under its new parent too.
  pNode->SetParent(pNew, false);
  EXPECT_FLOAT_EQ(pNode->GetX(), 140.0f);
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().x, 110.0f);
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().y, 55.0f);
}

TEST_F(WSSceneGraphTest, IndicesRenderListsAndTheFactory) {
  EXPECT_EQ(graph.CreateNode(WS_TYPE_THEME, XID(), XID(), true, true), nullptr);
  EXPECT_EQ(graph.CreateNode(1234, XID(), XID(), true, true), nullptr);
  for (uint32_t i = 1; i < 1500; ++i)
    ASSERT_NE(graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true), nullptr) << i;
  EXPECT_EQ(graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true), nullptr);
  EXPECT_EQ(graph.GetNodeCount(), 1499u);
  EXPECT_EQ(graph.CreateNode(WS_TYPE_NODE_GROUP, XID(WS_TYPE_NODE_GROUP, 1500), XID(), true, true), nullptr);
  // New nodes head render list 10.
  EXPECT_EQ(graph.GetRenderListHead(10), graph.FindNode(1499));
  WS_SGNodeBase* pNode = graph.FindNode(7);
  pNode->SetRenderPriority(3, false);
  EXPECT_EQ(graph.GetRenderListHead(3), pNode);
  pNode->SetRenderPriority(3, false);  // unchanged: stays
  EXPECT_TRUE(graph.DeleteNode(7));
  EXPECT_EQ(graph.GetRenderListHead(3), nullptr);
  EXPECT_EQ(graph.FindNode(7), nullptr);
  EXPECT_EQ(graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true)->GetID().Index, 7);
  graph.RemoveAll();
  EXPECT_EQ(graph.GetNodeCount(), 0u);
}

TEST_F(WSSceneGraphTest, ReadingLinksParentsByIndexAndBoundsWhatTheFileSays) {
  QebAssertCapture asserts;
  // Only Node_[2] of three; index 9 is nobody; siblings 3 and 4 under 2.
  ASSERT_TRUE(graph.SerialiserIn(SceneGraphTestParse("{\"scenegraph\": {\"nodeloop\": 6, " + Entry(2) + ", " +
                                       Entry(5, "\"ParentID\": " + std::to_string((2011u << 16) | 9)) + ", " +
                                       Entry(3, "\"ParentID\": 2") + ", " + Entry(4, "\"ParentID\": 2") + "}}")));
  EXPECT_EQ(graph.GetNodeCount(), 4u);
  WS_SGNodeBase* pOrphan = graph.FindNode(5);
  ASSERT_NE(pOrphan, nullptr);
  EXPECT_EQ(pOrphan->GetParent(), nullptr);
  EXPECT_EQ(pOrphan->GetParentID().ToU32(), 0u);
  WS_SGNodeBase* pParent = graph.FindNode(2);
  ASSERT_NE(pParent->GetFirstChild(), nullptr);
  EXPECT_EQ(pParent->GetFirstChild()->GetID().Index, 4);  // read as 3, 4: end as 4, 3
  EXPECT_EQ(pParent->GetFirstChild()->GetNextSibling()->GetID().Index, 3);

  ASSERT_TRUE(graph.SerialiserIn(SceneGraphTestParse("{\"scenegraph\": {\"nodeloop\": 3, " + Entry(2) + "}}")));
  EXPECT_EQ(graph.GetNodeCount(), 1u);

  // An index beyond the table, a count beyond it, a parent loop and a type
  // that names no node kind (the theme's).
  ASSERT_TRUE(graph.SerialiserIn(SceneGraphTestParse("{\"scenegraph\": {\"nodeloop\": 4000000000, " + Entry(1500) + ", " +
                                       Entry(1, "\"ParentID\": 2") + ", " + Entry(2, "\"ParentID\": 1") + ", " +
                                       Entry(8, "", WS_TYPE_THEME) + "}}")));
  EXPECT_EQ(graph.GetNodeCount(), 2u);
  uint32_t uRoots = 0;
  for (uint32_t i = 1; i < 3; ++i) uRoots += graph.FindNode(i)->GetParent() == nullptr;
  EXPECT_EQ(uRoots, 1u);
  EXPECT_FALSE(graph.SerialiserIn(SceneGraphTestParse("{\"other\": 1}")));

  // Two entries of one index: the first read keeps it, the second is
  // skipped and the read goes on to the entries after it.
  // (The entries are read by key, Node_[0] to Node_[2], each with its id.)
  const auto Keyed = [](std::string strEntry, uint32_t uKey) {
    const size_t uAt = strEntry.find("Node_[");
    strEntry.replace(uAt, strEntry.find(']', uAt) + 1 - uAt, "Node_[" + std::to_string(uKey) + "]");
    return strEntry;
  };
  ASSERT_TRUE(graph.SerialiserIn(SceneGraphTestParse(
      "{\"scenegraph\": {\"nodeloop\": 3, " + Keyed(Entry(3, "\"m_Name\": \"first\""), 0) + ", " +
      Keyed(Entry(3, "\"m_Name\": \"second\""), 1) + ", " + Keyed(Entry(2), 2) + "}}")));
  EXPECT_EQ(graph.GetNodeCount(), 2u);
  ASSERT_NE(graph.FindNode(3), nullptr);
  EXPECT_STREQ(graph.FindNode(3)->GetName(), "first");
  EXPECT_NE(graph.FindNode(2), nullptr);
}

TEST_F(WSSceneGraphTest, SavingKeepsTheIndicesAndReadsBackTheSame) {
  for (uint16_t uIndex : {1, 2, 7})
    ASSERT_NE(graph.CreateNode(WS_TYPE_NODE_LAYER, XID(0, uIndex), XID(), true, true), nullptr);
  graph.FindNode(7)->SetParent(graph.FindNode(1), true);
  graph.FindNode(2)->SetName("second");
  static_cast<WS_SGNodeLayer*>(graph.FindNode(2))->m_DepthLevel = 2.5f;
  Json::Value root;
  ASSERT_TRUE(graph.SerialiserOut(root));
  EXPECT_EQ(root["scenegraph"]["nodeloop"].asUInt(), 8u);
  EXPECT_EQ(root["scenegraph"].size(), 4u);  // the count and three entries
  EXPECT_TRUE(root["scenegraph"].isMember("Node_[7]"));

  WS_SceneGraph copy;
  ASSERT_TRUE(copy.SerialiserIn(root));
  Json::Value again;
  ASSERT_TRUE(copy.SerialiserOut(again));
  EXPECT_EQ(Json::FastWriter().write(root), Json::FastWriter().write(again));
  EXPECT_EQ(copy.FindNodeByName("second"), copy.FindNode(2));
  EXPECT_EQ(copy.FindNode(7)->GetParent(), copy.FindNode(1));

  // A clone holds the same content under new indices.
  WS_SceneGraph* pClone = graph.Clone();
  EXPECT_EQ(pClone->GetNodeCount(), 3u);
  delete pClone;
}

// A node made under a parent is that parent's child in the file too: the
// save writes the parent's id, and the graph read back links it again.
TEST_F(WSSceneGraphTest, ANodeMadeUnderAParentKeepsItThroughASave) {
  WS_SGNodeBase* pParent = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(0, 4), XID(), true, true);
  ASSERT_NE(pParent, nullptr);
  WS_SGNodeBase* pChild = graph.CreateNode(WS_TYPE_NODE_LAYER, XID(0, 9), pParent->GetID(), true, true);
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(pChild->GetParent(), pParent);
  EXPECT_EQ(pChild->GetParentID().ToU32(), pParent->GetID().ToU32());
  Json::Value root;
  ASSERT_TRUE(graph.SerialiserOut(root));
  WS_SceneGraph copy;
  ASSERT_TRUE(copy.SerialiserIn(root));
  ASSERT_NE(copy.FindNode(9), nullptr);
  EXPECT_EQ(copy.FindNode(9)->GetParent(), copy.FindNode(4));
}

TEST_F(WSSceneGraphTest, CloningReversesTheChildrenAndResetsKeepName) {
  WS_SGNodeGroup parent;
  auto* pA = new WS_SGNodeGroup();
  auto* pB = new WS_SGNodeGroup();
  pA->SetName("A");
  pB->SetName("B");
  parent.AddChild(pB);
  parent.AddChild(pA);  // children A, B
  XIDBase* pClone = parent.Clone();
  auto* pCopy = dynamic_cast<WS_SGNodeGroup*>(pClone);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_STREQ(pCopy->GetFirstChild()->GetName(), "B");
  EXPECT_STREQ(pCopy->GetFirstChild()->GetNextSibling()->GetName(), "A");
  {
    QebAssertCapture asserts;
    parent.AddChild(&parent);
    EXPECT_TRUE(asserts.HasExpression("pChild != this"));
  }
  pCopy->SetName("kept");
  pCopy->ResetToDefaults();
  EXPECT_EQ(pCopy->GetFirstChild(), nullptr);
  EXPECT_STREQ(pCopy->GetName(), "kept");
  EXPECT_FLOAT_EQ(pCopy->GetColour().g, 0.6666667f);
  delete pClone;
}

TEST_F(WSSceneGraphTest, StructuralKindsWriteTheirObjectsAndReadThemBack) {
  const struct {
    uint16_t uType;
    const char* pszKey;
  } kKinds[] = {{WS_TYPE_NODE_ROOT, "WS_SGNodeRoot"},
                {WS_TYPE_NODE_GROUP, "WS_SGNodeGroup"},
                {WS_TYPE_NODE_PLACEMENT, "WS_SGNodePlacement"},
                {WS_TYPE_NODE_EXCLUSION, "WS_SGNodeExclusion"}};
  for (const auto& kind : kKinds) {
    WS_SGNodeBase* pNode = graph.CreateNode(kind.uType, XID(), XID(), true, true);
    ASSERT_NE(pNode, nullptr) << kind.pszKey;
    Json::Value value;
    ASSERT_TRUE(pNode->SerialiserOut(value));
    EXPECT_EQ(Json::FastWriter().write(value[kind.pszKey]), "{\"nothing_here_yet\":0}\n") << kind.pszKey;
    EXPECT_TRUE(pNode->SerialiserIn(value));
    value.removeMember(kind.pszKey);
    EXPECT_FALSE(pNode->SerialiserIn(value)) << kind.pszKey;
    // The base part missing: still true while the kind's key is there.
    EXPECT_TRUE(pNode->SerialiserIn(SceneGraphTestParse(std::string("{\"") + kind.pszKey + "\": {\"nothing_here_yet\": 0}}")));
  }
  WS_SGNodeLayer layer;
  EXPECT_TRUE(layer.SerialiserIn(SceneGraphTestParse(R"({"WSIDBase": {"m_ID": 1}, "WS_SGNodeBase": {}, "WS_SGNodeLayer": {}})")));
  EXPECT_FLOAT_EQ(layer.m_DepthLevel, 0.0f);
  EXPECT_FALSE(layer.m_bCollidable);
  EXPECT_FALSE(layer.SerialiserIn(SceneGraphTestParse(R"({"WSIDBase": {"m_ID": 1}, "WS_SGNodeBase": {}})")));
  EXPECT_FALSE(layer.SerialiserIn(SceneGraphTestParse(R"({"WS_SGNodeLayer": {"m_bCollidable": true}})")));
  layer.m_DepthLevel = 4.25f;
  layer.m_bCollidable = true;
  Json::Value value;
  ASSERT_TRUE(layer.SerialiserOut(value));
  WS_SGNodeLayer back;
  ASSERT_TRUE(back.SerialiserIn(value));
  EXPECT_FLOAT_EQ(back.m_DepthLevel, 4.25f);
  EXPECT_TRUE(back.m_bCollidable);
}

TEST_F(WSSceneGraphTest, PlacementsMoveToTheTopListAndHoldNoRandomGroups) {
  auto* pPlacement = static_cast<WS_SGNodePlacement*>(graph.CreateNode(WS_TYPE_NODE_PLACEMENT, XID(), XID(), true, true));
  ASSERT_NE(pPlacement, nullptr);
  EXPECT_EQ(pPlacement->GetRenderPriority(), 10);
  const uint32_t uNone = 0;
  graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  EXPECT_EQ(pPlacement->GetRenderPriority(), 20);
  EXPECT_EQ(graph.GetRenderListHead(20), pPlacement);
  EXPECT_EQ(pPlacement->GetNumberOfRandomGroups(), 0u);
  EXPECT_FALSE(pPlacement->HasRandomGroups());
  QebAssertCapture asserts;
  EXPECT_FLOAT_EQ(pPlacement->GetRandomGroup(0u).m_SpawnProbability, 1.0f);
  EXPECT_TRUE(asserts.HasExpression("Not implemented yet"));
}

void* PrepareIcon(WSRM_Resource* pResource) {
  auto* pTexture = static_cast<WSRM_Texture*>(pResource);
  pTexture->SetTextureHandle(77);
  pTexture->SetSize(64, 32);
  return pTexture;
}
bool ReleaseIcon(WSRM_Resource*) { return true; }

// The editor's drawing: a render manager made the engine's instance, the
// world system in its editing mode, a tier layer (the middle tier's) and
// the overlay (the world's layer 2, the front tier's) with their primitive
// storage; AddIcon gives the resource manager the system icon 1001 with a
// 64 x 32 texture. Everything is let go at the end of the test.
struct EditorDrawing {
  explicit EditorDrawing(int32_t iTierIndex) {
    XOpenGLRenderManager::c_pTheInstance = pRm.Get();
    bStarted = WS_System::GetInstance()->Initialise(WS_System::WS_MODE_BOTH, "", false);
    tierLayer.SetIndex(iTierIndex);
    overlay.SetIndex(11);
    pRm->GetPrimitiveSystem().CreateLayerStorage(tierLayer.GetIndex(), -1);
    pRm->GetPrimitiveSystem().CreateLayerStorage(overlay.GetIndex(), -1);
    WS_System::GetInstance()->SetSceneLayer(1, &tierLayer);
    WS_System::GetInstance()->SetSceneLayer(2, &overlay);
  }
  ~EditorDrawing() {
    WSRM_System::DestroyInstance();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
  }
  bool AddIcon() {
    WSRM_System* pResources = WSRM_System::GetInstance();
    if (!pResources->InitialiseTables(2, "/base", false, true)) return false;
    pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &PrepareIcon, &ReleaseIcon, nullptr, false);
    return pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1001).ToU32(), "system/icon1001.png") != nullptr;
  }
  test_support::PrimitiveRecordView Drawn(const SceneLayer& layer) const {
    return test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &layer);
  }

  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  SceneLayer tierLayer;
  SceneLayer overlay;
  bool bStarted = false;
};

TEST_F(WSSceneGraphTest, IconKindsDrawTheirIconFromTheSecondFrameOn) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  SceneLayer landscape;
  landscape.SetIndex(10);
  landscape.SetName("FWDP_Transparent:WS_LandscapeMID");
  SceneLayer overlay;
  overlay.SetIndex(11);
  pRm->GetPrimitiveSystem().CreateLayerStorage(landscape.GetIndex(), -1);
  pRm->GetPrimitiveSystem().CreateLayerStorage(overlay.GetIndex(), 1);
  pWorld->SetSceneLayer(1, &landscape);
  pWorld->SetSceneLayer(2, &overlay);
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  WS_SGNodeBase* pGroup = pGraph->CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  WS_SGNodeBase* pExclusion = pGraph->CreateNode(WS_TYPE_NODE_EXCLUSION, XID(), XID(), true, true);
  pGroup->SetPosition2D(100.0f, 50.0f);
  pExclusion->SetPosition2D(-10.0f, 0.0f);
  const uint32_t uNone = 0;
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  {
    // Without the system icon nothing is drawn, frame after frame.
    QebAssertCapture asserts;
    EXPECT_FALSE(pGroup->Render());
    EXPECT_FALSE(pGroup->Render());
    EXPECT_FLOAT_EQ(pGroup->GetBounds().Right, 32.0f);
    EXPECT_EQ(pGroup->GetResID(), XID(3002, 1001));
    EXPECT_NE(pGroup->GetSelectionUID(), 0u);
  }
  static_cast<WS_SGNodeGroup*>(pGroup)->ResetToDefaults();  // drops the cached (missing) icon
  pGroup->SetPosition2D(100.0f, 50.0f);
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, "/base", false, true));
  pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &PrepareIcon, &ReleaseIcon, nullptr, false);
  ASSERT_NE(pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1001).ToU32(), "system/icon1001.png"), nullptr);

  EXPECT_FALSE(pGroup->Render());  // the first frame loads the icon and takes its size
  EXPECT_FLOAT_EQ(pGroup->GetBounds().Left, -32.0f);
  EXPECT_FLOAT_EQ(pGroup->GetBounds().Top, 16.0f);
  EXPECT_FLOAT_EQ(pGroup->GetBounds().Bottom, -16.0f);
  EXPECT_TRUE(pGroup->Render());
  const auto drawn = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &landscape);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].uKind, 2u);
  EXPECT_EQ(drawn[0].m_TexID[0], 77u);
  EXPECT_FLOAT_EQ(drawn[0].fX, 68.0f);
  EXPECT_FLOAT_EQ(drawn[0].fY, 66.0f);
  EXPECT_FLOAT_EQ(drawn[0].fWidth, 64.0f);
  EXPECT_FLOAT_EQ(drawn[0].fDepth, 10.0f);
  EXPECT_FLOAT_EQ(drawn[0].aafCornerColours[0][1], 0.6666667f);
  // Picking colours go to the overlay at depth 0, and recurse.
  EXPECT_TRUE(pGroup->RenderWithColour({0.5f, 0.0f, 0.0f, 1.0f}, true, true));
  ASSERT_EQ(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &overlay).size(), 1u);
  EXPECT_EQ(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &overlay)[0].uKind, 4u);
  // The overlay is full: every layer is emptied for the frame.
  EXPECT_FALSE(pGroup->RenderWithColour({0.5f, 0.0f, 0.0f, 1.0f}, true, true));
  EXPECT_TRUE(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &overlay).empty());
  EXPECT_TRUE(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &landscape).empty());

  // With random information hidden, the exclusion draws nothing and says
  // so by answering true; shown, it draws its flat rectangle from the
  // second frame on, placed by its world matrix and not resized.
  pWorld->SetDisplayFlags(0);
  EXPECT_TRUE(pExclusion->Render());
  EXPECT_EQ(pExclusion->GetSelectionUID(), 0u);
  pWorld->SetDisplayFlags(1);
  EXPECT_FALSE(pExclusion->Render());
  EXPECT_TRUE(pExclusion->Render());
  const auto rectangle = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &landscape);
  ASSERT_EQ(rectangle.size(), 1u);
  EXPECT_EQ(rectangle[0].uFlags, 4u);
  EXPECT_EQ(rectangle[0].m_TexID[0], 0u);
  EXPECT_FLOAT_EQ(rectangle[0].fWidth, 64.0f);
  EXPECT_FLOAT_EQ(rectangle[0].afMatrix[12], -10.0f);
  EXPECT_FLOAT_EQ(rectangle[0].aafCornerColours[3][0], 0.69803923f);
  // A hidden layer draws nothing.
  landscape.SetEnabled(false);
  EXPECT_FALSE(pGroup->Render());
  pRm->Render(0.0f, 0, 0);
  EXPECT_TRUE(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &landscape).empty());  // spent by the frame
  WSRM_System::DestroyInstance();
  XOpenGLRenderManager::c_pTheInstance = nullptr;
}

// The editor's item of a set-up entity, recording what the node tells it.
struct RecordingEntityDelegate : IWS_RSGEntityDelegate {
  void OnEntityMoved(float x, float y) override { moves.push_back({x, y}); }
  void OnEntitySelected() override {}
  void OnEntityRemoved() override { ++iRemoved; }
  std::vector<std::pair<float, float>> moves;
  int iRemoved = 0;
};

TEST_F(WSSceneGraphTest, AnEntityNodeTellsItsDelegateOfEachMoveAndOfItsRemoval) {
  RecordingEntityDelegate delegate;
  {
    WS_RSGNodeEntity entity;
    // Without a delegate only the node moves; z becomes 0 whatever it was.
    entity.SetZ(7.0f);
    entity.SetPosition2D(10.0f, 20.0f);
    EXPECT_EQ(entity.GetPosition3D().z, 0.0f);
    entity.SetDelegate(&delegate);
    entity.SetPosition2D(10.0f, 20.0f);  // the same place
    EXPECT_TRUE(delegate.moves.empty());
    entity.SetPosition2D(30.0f, 20.0f);
    // A point's third coordinate is not used, nor set.
    entity.SetPosition3D({30.0f, -5.0f, 99.0f});
    entity.SetPosition3D({30.0f, -5.0f, 12.0f});  // the same 2-D place
    EXPECT_EQ(entity.GetPosition3D().z, 0.0f);
    EXPECT_EQ(delegate.moves, (std::vector<std::pair<float, float>>{{30.0f, 20.0f}, {30.0f, -5.0f}}));
    EXPECT_EQ(delegate.iRemoved, 0);
  }
  EXPECT_EQ(delegate.iRemoved, 1);  // once, from the destructor

  // A reset lets go of the delegate without telling it.
  RecordingEntityDelegate dropped;
  {
    WS_RSGNodeEntity entity;
    entity.SetDelegate(&dropped);
    entity.ResetToDefaults();
    EXPECT_EQ(entity.GetDelegate(), nullptr);
    EXPECT_FLOAT_EQ(entity.GetColour().g, 150.0f / 255.0f);
    entity.SetPosition2D(1.0f, 1.0f);
  }
  EXPECT_TRUE(dropped.moves.empty());
  EXPECT_EQ(dropped.iRemoved, 0);

  // An entity is never copied, by Clone, Assign or its copy constructor.
  WS_RSGNodeEntity original;
  original.SetFilename("Lamp");
  QebAssertCapture asserts;
  const WS_RSGNodeEntity copy(original);
  original.Assign(copy);
  EXPECT_TRUE(asserts.HasExpression("0 && \"Error : you shouldn't be cloning an entity node\""));
  EXPECT_TRUE(asserts.HasExpression("0 && \"Error : you shouldn't be Assigning an entity node\""));
  EXPECT_TRUE(copy.GetFilename().empty());
  EXPECT_EQ(original.GetFilename(), "Lamp");
}

// In the editor an entity shows the system icon from the second frame on,
// and a red cross over it while its object could not be built (no file
// name here); the pick draws the icon in the key colour on the overlay.
TEST_F(WSSceneGraphTest, AnEntityNodeShowsItsIconAndARedCrossWhileItsObjectIsMissing) {
  EditorDrawing editor(10);
  ASSERT_TRUE(editor.bStarted);
  ASSERT_TRUE(editor.AddIcon());
  WS_System* pWorld = WS_System::GetInstance();

  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  ASSERT_TRUE(level.Initialise());
  auto* pValid = static_cast<WS_RSGNodeEntity*>(level.CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true));
  auto* pMissing = static_cast<WS_RSGNodeEntity*>(level.CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true));
  ASSERT_TRUE(pValid && pMissing);
  pMissing->SetRect(-8.0f, 8.0f, 8.0f, -8.0f);
  pMissing->SetPosition2D(100.0f, 50.0f);
  // Read in an editing mode, the node builds its object at once: without
  // a file name it cannot.
  Json::Value saved;
  ASSERT_TRUE(pMissing->SerialiserOut(saved));
  ASSERT_TRUE(pMissing->SerialiserIn(saved));
  EXPECT_FALSE(pMissing->IsValidState());
  EXPECT_TRUE(pValid->IsValidState());
  const uint32_t uNone = 0;
  level.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);

  const auto drawn = editor.Drawn(editor.tierLayer);
  EXPECT_FALSE(pValid->Render());  // looks the icon up
  EXPECT_EQ(pValid->GetResID(), XID(RM_TYPE_TEXTURE, 1001));
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(pValid->Render());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].m_TexID[0], 77u);
  EXPECT_FLOAT_EQ(drawn[0].fDepth, 20.0f);
  editor.pRm->Render(0.0f, 0, 0);

  EXPECT_FALSE(pMissing->Render());
  EXPECT_TRUE(pMissing->Render());
  const auto& cross = drawn;
  ASSERT_EQ(cross.size(), 3u);
  EXPECT_EQ(cross[0].m_TexID[0], 77u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(cross[i].uKind, static_cast<uint32_t>(XPrimitive::kLine)) << i;
    EXPECT_FLOAT_EQ(cross[i].fWidth, 5.0f);
    EXPECT_FLOAT_EQ(cross[i].aafCornerColours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(cross[i].aafCornerColours[0][1], 0.0f);
  }
  // Corner to corner over the node's bounds at its place.
  EXPECT_FLOAT_EQ(cross[1].afPointA[0], 92.0f);
  EXPECT_FLOAT_EQ(cross[1].afPointA[1], 58.0f);
  EXPECT_FLOAT_EQ(cross[1].afPointB[0], 108.0f);
  EXPECT_FLOAT_EQ(cross[1].afPointB[1], 42.0f);
  EXPECT_FLOAT_EQ(cross[2].afPointA[0], 108.0f);
  EXPECT_FLOAT_EQ(cross[2].afPointA[1], 58.0f);
  EXPECT_FLOAT_EQ(cross[2].afPointB[0], 92.0f);
  EXPECT_FLOAT_EQ(cross[2].afPointB[1], 42.0f);

  // The pick: the key colour on the overlay, children included; nothing
  // for an invisible node.
  EXPECT_TRUE(pMissing->RenderWithColour({2.0f / 255.0f, 1.0f / 255.0f, 0.0f, 1.0f}, true, true));
  const auto picked = editor.Drawn(editor.overlay);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_FLOAT_EQ(picked[0].afKey[0], 2.0f / 255.0f);
  EXPECT_FLOAT_EQ(picked[0].fDepth, 0.0f);
  pMissing->SetInvisible(true);
  EXPECT_FALSE(pMissing->RenderWithColour({1.0f, 0.0f, 0.0f, 1.0f}, true, true));
  level.Clear();
}

// In the editor a trigger shows its bounds as a flat rectangle in its
// colour once its icon has a texture, its enabled messages' areas in their
// colours, and its icon tinted for picking, children included.
TEST_F(WSSceneGraphTest, TriggersDrawTheirBoundsAndMessageAreasInTheEditor) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  SceneLayer tierLayer;
  tierLayer.SetIndex(12);
  pRm->GetPrimitiveSystem().CreateLayerStorage(tierLayer.GetIndex(), -1);
  // The outline and the family lines go to the overlay layer.
  SceneLayer overlay;
  overlay.SetIndex(11);
  pRm->GetPrimitiveSystem().CreateLayerStorage(overlay.GetIndex(), -1);
  pWorld->SetSceneLayer(2, &overlay);
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  auto* pTrigger = static_cast<WS_RSGNodeTrigger*>(pGraph->CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
  auto* pChild =
      static_cast<WS_RSGNodeTrigger*>(pGraph->CreateNode(WS_TYPE_NODE_TRIGGER, XID(), pTrigger->GetID(), true, true));
  ASSERT_NE(pTrigger, nullptr);
  ASSERT_NE(pChild, nullptr);
  pChild->SetParent(pTrigger, true);
  pWorld->SetSceneLayer(pTrigger->GetTier() - 1, &tierLayer);
  pTrigger->SetPosition2D(200.0f, 100.0f);
  const uint32_t uNone = 0;
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);

  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, "/base", false, true));
  pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &PrepareIcon, &ReleaseIcon, nullptr, false);
  ASSERT_NE(pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1001).ToU32(), "system/icon1001.png"), nullptr);

  const auto drawn = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &tierLayer);
  EXPECT_FALSE(pTrigger->Render());  // loads the icon
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(pTrigger->GetResID(), XID(RM_TYPE_TEXTURE, 1001));
  ASSERT_NE(pTrigger->GetIconResource(), nullptr);
  EXPECT_TRUE(pTrigger->Render());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].uKind, 2u);
  EXPECT_EQ(drawn[0].m_TexID[0], 0u);
  EXPECT_EQ(drawn[0].uFlags, 4u);
  EXPECT_FLOAT_EQ(drawn[0].fX, -32.0f);
  EXPECT_FLOAT_EQ(drawn[0].fY, 32.0f);
  EXPECT_FLOAT_EQ(drawn[0].fWidth, 64.0f);
  EXPECT_FLOAT_EQ(drawn[0].fHeight, 64.0f);
  EXPECT_FLOAT_EQ(drawn[0].fDepth, 20.0f);
  EXPECT_FLOAT_EQ(drawn[0].afMatrix[12], 200.0f);
  EXPECT_FLOAT_EQ(drawn[0].afMatrix[13], 100.0f);
  EXPECT_FLOAT_EQ(drawn[0].aafCornerColours[2][1], 39.0f / 255.0f);
  EXPECT_FLOAT_EQ(drawn[0].aafCornerColours[2][3], 0.75f);

  // Only the enabled message's area is drawn, in its own colour.
  RT_Message shown;
  shown.SetName("shown");
  shown.m_bEnabled = true;
  shown.m_BoundingBox = {-10.0f, 20.0f, 30.0f, -5.0f};
  shown.m_Color = {0.0f, 0.5f, 1.0f, 0.25f};
  RT_Message hidden = shown;
  hidden.SetName("hidden");
  hidden.m_bEnabled = false;
  pTrigger->AddRTMessage(hidden);
  pTrigger->AddRTMessage(shown);
  pTrigger->DrawBounds();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_FLOAT_EQ(drawn[1].fX, -10.0f);
  EXPECT_FLOAT_EQ(drawn[1].fY, 20.0f);
  EXPECT_FLOAT_EQ(drawn[1].fWidth, 40.0f);
  EXPECT_FLOAT_EQ(drawn[1].fHeight, 25.0f);
  EXPECT_FLOAT_EQ(drawn[1].aafCornerColours[0][2], 1.0f);
  EXPECT_FLOAT_EQ(drawn[1].aafCornerColours[0][3], 0.25f);

  // The outline: left, top, right and bottom edges of the 64 x 64 bounds
  // round (200, 100), half-transparent yellow; then a red line to the
  // parent, if any, and a yellow one to the child.
  const auto lines = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &overlay);
  const bool bHasParent = pTrigger->GetParent() != nullptr;
  ASSERT_EQ(lines.size(), bHasParent ? 6u : 5u);
  const float aEdges[4][4] = {
      {168.0f, 68.0f, 168.0f, 132.0f}, {168.0f, 132.0f, 232.0f, 132.0f},
      {232.0f, 132.0f, 232.0f, 68.0f}, {232.0f, 68.0f, 168.0f, 68.0f}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].uKind, 3u);
    EXPECT_FLOAT_EQ(lines[i].afPointA[0], aEdges[i][0]);
    EXPECT_FLOAT_EQ(lines[i].afPointA[1], aEdges[i][1]);
    EXPECT_FLOAT_EQ(lines[i].afPointB[0], aEdges[i][2]);
    EXPECT_FLOAT_EQ(lines[i].afPointB[1], aEdges[i][3]);
    EXPECT_FLOAT_EQ(lines[i].aafCornerColours[1][1], 1.0f);
    EXPECT_FLOAT_EQ(lines[i].aafCornerColours[1][2], 0.0f);
    EXPECT_FLOAT_EQ(lines[i].aafCornerColours[1][3], 0.5f);
  }
  if (bHasParent) {
    EXPECT_FLOAT_EQ(lines[4].aafCornerColours[0][1], 0.0f) << "red to the parent";
    EXPECT_FLOAT_EQ(lines[4].afPointB[0], pTrigger->GetParent()->GetWorldMatrix().m41);
  }
  const XPrimitive& toChild = lines.back();
  EXPECT_FLOAT_EQ(toChild.aafCornerColours[0][1], 1.0f) << "yellow to the child";
  EXPECT_FLOAT_EQ(toChild.aafCornerColours[0][3], 1.0f);
  EXPECT_FLOAT_EQ(toChild.afPointA[0], 200.0f);
  EXPECT_FLOAT_EQ(toChild.afPointB[0], pChild->GetWorldMatrix().m41);
  EXPECT_FLOAT_EQ(toChild.afPointB[1], pChild->GetWorldMatrix().m42);
  // The child's red line ends at its parent.
  const size_t uBefore = lines.size();
  pChild->DrawBounds();
  ASSERT_EQ(lines.size(), uBefore + 5u);
  EXPECT_FLOAT_EQ(lines.back().aafCornerColours[0][1], 0.0f);
  EXPECT_FLOAT_EQ(lines.back().afPointB[0], 200.0f);
  EXPECT_FLOAT_EQ(lines.back().afPointB[1], 100.0f);
  {
    // Without the overlay layer the lines are refused with their report.
    pWorld->SetSceneLayer(2, nullptr);
    QebAssertCapture asserts;
    pChild->DrawBounds();
    EXPECT_TRUE(asserts.HasExpression("sceneLayerIndex"));
    EXPECT_EQ(lines.size(), uBefore + 5u);
  }

  // Picking: the tinted icon of the trigger and of its child that has an
  // icon too.
  EXPECT_FALSE(pChild->Render());
  const WS_Colour pick{0.5f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(pTrigger->RenderWithColour(pick, false, true));
  ASSERT_EQ(drawn.size(), 4u);
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(drawn[i].uKind, 4u);
    EXPECT_EQ(drawn[i].m_TexID[0], 77u);
    EXPECT_FLOAT_EQ(drawn[i].afKey[0], 0.5f);
  }
  EXPECT_FLOAT_EQ(drawn[3].afMatrix[12], 200.0f) << "the child sits at its parent";
  pTrigger->SetInvisible(true);
  EXPECT_FALSE(pTrigger->RenderWithColour(pick, false, false));
  pTrigger->SetInvisible(false);
  // A hidden layer draws nothing.
  tierLayer.SetEnabled(false);
  EXPECT_FALSE(pTrigger->DrawDebugRect(0.0f, 0.0f, 1.0f, 1.0f, pick));
  EXPECT_FALSE(pTrigger->RenderWithColour(pick, false, false));
  EXPECT_EQ(drawn.size(), 4u);
  WSRM_System::DestroyInstance();
  XOpenGLRenderManager::c_pTheInstance = nullptr;
}

// In the editor an engine object builds its instance on its first Render
// (nothing else builds it there); one that cannot be built is crossed out
// by two red lines of width 5 over its bounds, on its tier's layer.
TEST_F(WSSceneGraphTest, AnEngineObjectIsBuiltOnItsFirstEditorRenderAndCrossedOutWhenItCannotBe) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  SceneLayer tierLayer;
  tierLayer.SetIndex(12);
  pRm->GetPrimitiveSystem().CreateLayerStorage(tierLayer.GetIndex(), -1);
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  auto* pObject =
      static_cast<WS_RSGNodeQEBObject*>(pGraph->CreateNode(WS_TYPE_NODE_QEB_OBJECT, XID(), XID(), true, true));
  ASSERT_NE(pObject, nullptr);
  pWorld->SetSceneLayer(pObject->GetTier() - 1, &tierLayer);
  pObject->SetPosition2D(-40.0f, 10.0f);
  const uint32_t uNone = 0;
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  ASSERT_FALSE(pObject->AreChildTriggersCollected());

  const auto drawn = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &tierLayer);
  EXPECT_FALSE(pObject->Render());  // no icon yet
  EXPECT_TRUE(pObject->AreChildTriggersCollected()) << "the first Render builds";
  EXPECT_FALSE(pObject->IsValidState()) << "no file name: nothing to build";
  ASSERT_EQ(drawn.size(), 2u);
  XVector3f aCorners[4];
  pObject->GetBoundsCorners(aCorners);
  const int aiEnds[2][2] = {{0, 2}, {1, 3}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].uKind, 3u);
    EXPECT_FLOAT_EQ(drawn[i].fWidth, 5.0f);
    EXPECT_FLOAT_EQ(drawn[i].afPointA[0], aCorners[aiEnds[i][0]].x);
    EXPECT_FLOAT_EQ(drawn[i].afPointA[1], aCorners[aiEnds[i][0]].y);
    EXPECT_FLOAT_EQ(drawn[i].afPointB[0], aCorners[aiEnds[i][1]].x);
    EXPECT_FLOAT_EQ(drawn[i].afPointB[1], aCorners[aiEnds[i][1]].y);
    EXPECT_FLOAT_EQ(drawn[i].aafCornerColours[2][0], 1.0f);
    EXPECT_FLOAT_EQ(drawn[i].aafCornerColours[2][1], 0.0f);
  }
  EXPECT_FLOAT_EQ(aCorners[0].x, pObject->GetWorldMatrix().m41 + pObject->GetBounds().Left);
  XOpenGLRenderManager::c_pTheInstance = nullptr;
}

}  // namespace

namespace {
// A prefab node entry at index 1; m_ResID as given (0: no resource).
std::string PrefabEntry(uint32_t uResID, const std::string& strKind = R"("WS_SGNodePrefab": {"m_bUnique": true})") {
  const uint32_t uID = (static_cast<uint32_t>(WS_TYPE_NODE_PREFAB) << 16) | 1u;
  return R"({"scenegraph": {"nodeloop": 2, "Node_[1]": {"WSIDBase": {"m_ID": )" + std::to_string(uID) +
         R"(}, "WS_SGNodeBase": {"m_Name": "hut", "m_ResID": )" + std::to_string(uResID) + "}" +
         (strKind.empty() ? "" : ", " + strKind) + "}}}";
}
}  // namespace

TEST_F(WSSceneGraphTest, APrefabNodeKeepsItsOwnGraphThroughCopiesAndWritesOnlyItsFlag) {
  WS_SGNodePrefab fresh;
  EXPECT_FLOAT_EQ(fresh.GetColour().r, 0.8f);
  EXPECT_FLOAT_EQ(fresh.GetColour().g, 0.44705883f);
  EXPECT_FLOAT_EQ(fresh.GetColour().b, 0.078431375f);
  EXPECT_FALSE(fresh.GetLocalSceneGraph().IsInitialised());
  EXPECT_EQ(fresh.GetLocalGraphBounds().Right, 1.0f);

  // Read from a level without a resource: an empty local graph and the flag.
  ASSERT_TRUE(graph.SerialiserIn(SceneGraphTestParse(PrefabEntry(0))));
  auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(graph.FindNode(1));
  ASSERT_NE(pPrefab, nullptr);
  EXPECT_TRUE(pPrefab->IsUnique());
  EXPECT_EQ(pPrefab->GetLocalSceneGraph().GetNodeCount(), 0u);

  // Its own nodes: a group holding a trigger.
  WS_SceneGraph& local = pPrefab->GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  WS_SGNodeBase* pGroup = local.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  WS_SGNodeBase* pTrigger = local.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true);
  ASSERT_TRUE(pGroup && pTrigger);
  pTrigger->SetParent(pGroup, true);
  pPrefab->SetTitle("Hut");
  pPrefab->SetVersion(2.5f);
  pPrefab->SetPrefabType(WS_TYPE_NODE_PREFAB);

  // A clone and an assigned node have their own copy of the nodes.
  std::unique_ptr<WS_SGNodePrefab> pClone(dynamic_cast<WS_SGNodePrefab*>(pPrefab->Clone()));
  WS_SGNodePrefab assigned;
  assigned.Assign(*pPrefab);
  assigned.Assign(assigned);  // itself: nothing changes
  for (WS_SGNodePrefab* pCopy : {pClone.get(), &assigned}) {
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetLocalSceneGraph().GetNodeCount(), 2u);
    EXPECT_NE(pCopy->GetLocalSceneGraph().FindNode(1), pGroup);
    EXPECT_STREQ(pCopy->GetTitle().c_str(), "Hut");
    EXPECT_FLOAT_EQ(pCopy->GetVersion(), 2.5f);
    EXPECT_TRUE(pCopy->IsUnique());
  }

  // Written: the flag, never the local nodes (they come from the resource).
  Json::Value out;
  ASSERT_TRUE(graph.SerialiserOut(out));
  const Json::Value& entry = out["scenegraph"]["Node_[1]"];
  EXPECT_TRUE(entry["WS_SGNodePrefab"]["m_bUnique"].asBool());
  EXPECT_EQ(entry["WS_SGNodePrefab"].size(), 1u);

  // A reset empties the local graph and keeps the type.
  pPrefab->ResetToDefaults();
  EXPECT_EQ(pPrefab->GetLocalSceneGraph().GetNodeCount(), 0u);
  EXPECT_FALSE(pPrefab->IsUnique());
  EXPECT_STREQ(pPrefab->GetTitle().c_str(), "");
  EXPECT_EQ(pPrefab->GetPrefabType(), WS_TYPE_NODE_PREFAB);
}

TEST_F(WSSceneGraphTest, APrefabThatCannotBeLoadedIsRefusedAndASelfReferenceIsNamedMissing) {
  const XID self(RM_TYPE_PREFAB_LAND, 5);
  const XID other(RM_TYPE_PREFAB_LAND, 6);
  const struct {
    const char* pszCase;
    std::string strText;
    size_t uMissing;
  } kCases[] = {
      {"self", PrefabEntry(self.ToU32()), 1},
      {"no resource", PrefabEntry(other.ToU32()), 0},
      {"no kind object", PrefabEntry(0, ""), 0},
  };
  for (const auto& c : kCases) {
    XID loadScene = self;
    std::vector<XID> missing;
    QebAssertCapture asserts;
    WS_SceneGraph target;
    ASSERT_TRUE(target.Initialise());
    EXPECT_FALSE(target.SerialiserIn(SceneGraphTestParse(c.strText), &loadScene, &missing)) << c.pszCase;
    ASSERT_EQ(missing.size(), c.uMissing) << c.pszCase;
    if (c.uMissing) {
      EXPECT_EQ(missing[0], self) << c.pszCase;
    }
  }
}

// A prefab draws its own nodes where its pivot pass placed them: through
// Render, tinted through RenderWithColour (nothing while the prefab is
// inactive or invisible), and in DrawBounds with its outline and a 32 x 32
// marker on the overlay layer. Its render priority reaches its own nodes.
TEST_F(WSSceneGraphTest, APrefabDrawsItsOwnNodesWhereItPlacedThemAndMarksItselfWhenOutlined) {
  EditorDrawing editor(12);
  ASSERT_TRUE(editor.bStarted);
  ASSERT_TRUE(editor.AddIcon());
  WS_System* pWorld = WS_System::GetInstance();
  SceneLayer& tierLayer = editor.tierLayer;
  SceneLayer& overlay = editor.overlay;
  XOpenGLRenderManager* pRm = editor.pRm.Get();

  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(pGraph->CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  ASSERT_NE(pPrefab, nullptr);
  pPrefab->SetPosition2D(200.0f, 100.0f);
  WS_SceneGraph& local = pPrefab->GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  auto* pInside = static_cast<WS_RSGNodeTrigger*>(local.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
  ASSERT_NE(pInside, nullptr);
  pInside->SetPosition2D(-700.0f, 900.0f);  // anywhere: the prefab centres it
  pWorld->SetSceneLayer(pInside->GetTier() - 1, &tierLayer);
  const uint32_t uNone = 0;
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
  const WS_RectXYWH measured = pPrefab->GetLocalBounds();
  EXPECT_FLOAT_EQ(measured.w, 64.0f);
  EXPECT_FLOAT_EQ(measured.h, 64.0f);

  const auto drawn = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &tierLayer);
  EXPECT_TRUE(pPrefab->Render());  // the inside node loads its icon
  EXPECT_EQ(pPrefab->GetFlags() & (WS_SGFLAG_REDRAW | WS_SGFLAG_FORCED), 0u);
  EXPECT_TRUE(pPrefab->Render());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].afMatrix[12], 200.0f);
  EXPECT_FLOAT_EQ(drawn[0].afMatrix[13], 100.0f);

  pPrefab->SetRenderPriority(5, true);
  EXPECT_EQ(pPrefab->GetRenderPriority(), 5);
  EXPECT_EQ(pInside->GetRenderPriority(), 5);
  EXPECT_EQ(local.GetRenderListHead(5), pInside);
  EXPECT_EQ(local.GetRenderListHead(WS_SGNodeBase::kDefaultRenderPriority), nullptr);

  const WS_Colour pick{0.5f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(pPrefab->RenderWithColour(pick, false, true));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].uKind, 4u);
  EXPECT_FLOAT_EQ(drawn[1].afKey[0], 0.5f);
  EXPECT_FLOAT_EQ(drawn[1].afMatrix[12], 200.0f);
  pPrefab->SetInvisible(true);
  EXPECT_FALSE(pPrefab->RenderWithColour(pick, false, true));
  pPrefab->SetInvisible(false);
  pPrefab->SetActive(false);
  EXPECT_FALSE(pPrefab->RenderWithColour(pick, false, true));
  pPrefab->SetActive(true);
  pInside->SetInvisible(true);  // a hidden own node is not asked
  EXPECT_TRUE(pPrefab->RenderWithColour(pick, false, true));
  EXPECT_EQ(drawn.size(), 2u);
  pInside->SetInvisible(false);

  // Outlined: the four edges round the content's size, the content tinted,
  // then the yellow marker 16 units left of and above the node.
  const auto overlaid = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &overlay);
  pPrefab->DrawBounds();
  ASSERT_EQ(overlaid.size(), 5u);
  EXPECT_FLOAT_EQ(overlaid[0].afPointA[0], 168.0f);
  EXPECT_FLOAT_EQ(overlaid[1].afPointA[1], 132.0f);
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_FLOAT_EQ(drawn[2].afKey[3], 0.25f);
  const XPrimitive& marker = overlaid[4];
  EXPECT_EQ(marker.uKind, 2u);
  EXPECT_FLOAT_EQ(marker.fX, 184.0f);
  EXPECT_FLOAT_EQ(marker.fY, 116.0f);
  EXPECT_FLOAT_EQ(marker.fWidth, 32.0f);
  EXPECT_FLOAT_EQ(marker.fHeight, 32.0f);
  EXPECT_FLOAT_EQ(marker.aafCornerColours[0][1], 1.0f);
  EXPECT_FLOAT_EQ(marker.aafCornerColours[0][2], 0.0f);
  overlay.SetEnabled(false);  // a hidden overlay shows no marker
  const size_t uBefore = overlaid.size();
  pPrefab->DrawBounds();
  EXPECT_EQ(overlaid.size(), uBefore + 4u);
}

// LoadLocal reads the prefab resource's document into the node's own graph
// (while editing; the game has no prefab text to read) and names the node
// after the prefab's kind; a prefab that places the scene being loaded, an
// invalid or unknown id and a document that does not parse are refused.
TEST_F(WSSceneGraphTest, LoadLocalReadsThePrefabsDocumentWhileEditingAndRefusesWhatCannotLoad) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("ws_scenegraph_prefab_base");
  fs::remove_all(base);
  fs::create_directories(base);
  const uint32_t uTriggerID = (static_cast<uint32_t>(WS_TYPE_NODE_TRIGGER) << 16) | 1u;
  std::ofstream(base / "Hut.pfb") << R"({"prefab": {"title": "Hut", "version": 2.0, "themeID": 3},
      "scenegraph": {"nodeloop": 2, "Node_[1]": {"WSIDBase": {"m_ID": )"
                                  << uTriggerID << R"(}, "WS_SGNodeBase": {"m_Translation": {"x": 40, "y": 9, "z": 0}},
      "WS_RSGNodeTrigger": {}}}})";
  std::ofstream(base / "Broken.pfb") << R"({"prefab": )";
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, false));
  const XID hut(RM_TYPE_PREFAB_LAND, 4), broken(RM_TYPE_PREFAB_LAND, 5);
  ASSERT_NE(pResources->CreateResource(hut.ToU32(), "Hut.pfb"), nullptr);
  ASSERT_NE(pResources->CreateResource(broken.ToU32(), "Broken.pfb"), nullptr);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, base.c_str(), false));

  auto* pPrefab = static_cast<WS_SGNodePrefab*>(graph.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  ASSERT_NE(pPrefab, nullptr);
  ASSERT_TRUE(pPrefab->LoadLocal(hut));
  EXPECT_EQ(pPrefab->GetResID(), hut);
  EXPECT_STREQ(pPrefab->GetTitle().c_str(), "Hut");
  EXPECT_FLOAT_EQ(pPrefab->GetVersion(), 2.0f);
  EXPECT_EQ(pPrefab->GetThemeID(), 3);
  const std::string strKind = XID_TypeIDSystem::GetInstance()->GetTypeRecord(RM_TYPE_PREFAB_LAND).szDisplayName;
  EXPECT_EQ(std::string(pPrefab->GetName()), strKind + "[" + std::to_string(pPrefab->GetID().Index) + "]");
  WS_SGNodeBase* pRoot = pPrefab->GetLocalSceneGraph().GetFirstRoot();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->GetID().Type, WS_TYPE_NODE_TRIGGER);
  EXPECT_FLOAT_EQ(pRoot->GetX(), 0.0f) << "the first root stands at the prefab's origin";
  EXPECT_EQ(pPrefab->GetFlags() & WS_SGFLAG_ALL, static_cast<uint32_t>(WS_SGFLAG_ALL));

  const struct {
    const char* pszCase;
    XID id;
    bool bLoadContext;
    size_t uMissing;
  } kRefused[] = {
      {"invalid id", XID(), false, 0},
      {"the scene being loaded", hut, true, 1},
      {"unknown resource", XID(RM_TYPE_PREFAB_LAND, 9), false, 0},
      {"does not parse", broken, false, 0},
  };
  for (const auto& c : kRefused) {
    WS_SGNodePrefab node;
    XID loadScene = hut;
    std::vector<XID> missing;
    if (c.bLoadContext) node.SetLoadContext(&loadScene, &missing);
    EXPECT_FALSE(node.LoadLocal(c.id)) << c.pszCase;
    EXPECT_EQ(missing.size(), c.uMissing) << c.pszCase;
  }

  // Reloaded after the prefab changed: every node that shows it, also one
  // placed inside another prefab, takes the new content.
  auto* pOuter = static_cast<WS_SGNodePrefab*>(graph.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  ASSERT_NE(pOuter, nullptr);
  ASSERT_TRUE(pOuter->GetLocalSceneGraph().Initialise());
  auto* pNested = static_cast<WS_SGNodePrefab*>(
      pOuter->GetLocalSceneGraph().CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  ASSERT_NE(pNested, nullptr);
  pNested->SetResID(hut);
  const uint32_t uSecondID = (static_cast<uint32_t>(WS_TYPE_NODE_TRIGGER) << 16) | 2u;
  std::ofstream(base / "Hut.pfb") << R"({"prefab": {"title": "Bigger hut"}, "scenegraph": {"nodeloop": 3,
      "Node_[1]": {"WSIDBase": {"m_ID": )" << uTriggerID << R"(}, "WS_SGNodeBase": {}, "WS_RSGNodeTrigger": {}},
      "Node_[2]": {"WSIDBase": {"m_ID": )" << uSecondID << R"(}, "WS_SGNodeBase": {}, "WS_RSGNodeTrigger": {}}}})";
  // Every node of the new content is read with the world's loading flag
  // raised, and the flag is lowered afterwards.
  static std::vector<bool> s_FlagAtRead;
  s_FlagAtRead.clear();
  pWorld->SetNodeLoadNotify([] { s_FlagAtRead.push_back(WS_System::GetInstance()->IsLoading()); });
  graph.ReloadPrefab(hut);
  pWorld->SetNodeLoadNotify(nullptr);
  EXPECT_EQ(s_FlagAtRead, std::vector<bool>(4, true));
  EXPECT_FALSE(pWorld->IsLoading());
  EXPECT_EQ(pPrefab->GetLocalSceneGraph().GetNodeCount(), 2u);
  EXPECT_STREQ(pPrefab->GetTitle().c_str(), "Bigger hut");
  EXPECT_EQ(pNested->GetLocalSceneGraph().GetNodeCount(), 2u);
  EXPECT_EQ(pOuter->GetLocalSceneGraph().GetNodeCount(), 1u);

  // The game reads no prefab file: the resource is there, the text is not.
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, base.c_str(), false));
  WS_SGNodePrefab inGame;
  QebAssertCapture asserts;
  EXPECT_FALSE(inGame.LoadLocal(hut));
  EXPECT_TRUE(asserts.HasExpression("0 && \"ERROR Can't load files at runtime\""));
  WSRM_System::DestroyInstance();
}
