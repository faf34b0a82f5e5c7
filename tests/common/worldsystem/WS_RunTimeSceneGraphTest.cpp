/*
 * Builds small level graphs, has the world's runtime graph copy their nodes, and checks what is
 * filed, fired, saved and refused. Most tests follow one path: add nodes to the level, settle
 * their matrices, build the runtime graph, attach a counting delegate to the filed copy, post
 * probes and run an update. The delegate belongs on the copy, since the copy and not the level's
 * node is what the update tests. Later tests walk graphs that contain prefabs and check that
 * prefab content is filed where the prefab stands. The world is a singleton, so each test starts a
 * new one and destroys it afterwards.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeGroup.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"

namespace {

// Nothing here changes this clock, so the world's absolute time stays at 0 in these tests and
// cannot influence a result.
float s_fRuntimeGraphTestTime = 0.0f;
float RuntimeGraphTestTime() { return s_fRuntimeGraphTestTime; }

// Counts deliveries instead of noting that one happened, so a test can tell 100 fired probes from
// 101.
struct RuntimeGraphTestCounter : WS_TriggeredDelegate {
  uint32_t uFired = 0;
  void OnTriggered(const RT_Message& /*message*/) override { ++uFired; }
};

// The level graph is a member and goes after TearDown has destroyed the world. The two pointers
// lead into the singleton and hold only until the next DestroyInstance.
class WS_RunTimeSceneGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWorld(WS_System::WS_MODE_RUNTIME); }
  void TearDown() override { WS_System::DestroyInstance(); }

  // Can be called again in the middle of a test to change the mode. It fetches the world and the
  // graph anew, so node pointers taken from the earlier runtime graph must not be used afterwards,
  // and data to compare has to be copied out first.
  void StartWorld(int32_t iMode) {
    WS_System::DestroyInstance();
    pWorld = WS_System::GetInstance();
    pWorld->Initialise(iMode, "", false);
    pWorld->SetAbsoluteTimeProvider(&RuntimeGraphTestTime);
    pGraph = pWorld->GetRunTimeSceneGraph();
    level.Initialise();
  }

  // A node of the kind in the level graph at (x, y), active, as a root or
  // below the parent.
  template <class T>
  T* Add(uint16_t uType, float x, float y, WS_SGNodeBase* pParent = nullptr) {
    // The cast is unchecked, so the type number and T must name the same kind of node.
    auto* pNode = static_cast<T*>(level.CreateNode(uType, XID(), pParent ? pParent->GetID() : XID(), true, true));
    EXPECT_NE(pNode, nullptr);
    pNode->SetPosition2D(x, y);
    pNode->SetActive(true);
    // The position stays relative to the parent: a child added at (10, 5) below a group at (100,
    // 50) ends up at (110, 55) in the world.
    if (pParent) pNode->SetParent(pParent, true);
    return pNode;
  }
  WS_RSGNodeTrigger* AddTrigger(float x, float y, WS_SGNodeBase* pParent = nullptr) {
    auto* pNode = Add<WS_RSGNodeTrigger>(WS_TYPE_NODE_TRIGGER, x, y, pParent);
    RT_Message message;
    message.SetName("touch");
    // Left, top, right, bottom with y pointing up: a box of 40 by 40 around the node. A probe has
    // to reach this box for the trigger to fire.
    message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
    pNode->AddRTMessage(message);
    return pNode;
  }
  // Brings the world matrices up to date with the positions and parents just set, with no time
  // passing. Call it after each change to the level whose world placement is to be read.
  void SettleLevel() {
    const uint32_t uFlags = 0;
    level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  // Settles first because the copies take their place from the world matrices. A second call
  // replaces the earlier result: a level with one trigger still has one filed after two builds.
  void Build() {
    SettleLevel();
    pGraph->BuildFromSceneGraph(&level);
  }
  // Runs the graph's own update without going through the world, so one call consumes the probes
  // posted so far and nothing else of the world advances.
  bool Tick() {
    const uint32_t uMask = 0;
    return pGraph->Update(&uMask, XMatrix4f::c_Identity, 0.0f);
  }
  // Returns the state without the two bytes the writer puts in front, so that offsets and sizes in
  // the tests count from the first byte of the state itself.
  std::vector<uint8_t> SaveState() {
    bakedtest::Stream out;
    StreamWriter writer;
    EXPECT_EQ(writer.Attach(out.p, false), S_OK);
    EXPECT_TRUE(pGraph->SaveRuntimeState(writer));
    writer.Detach();
    std::vector<uint8_t> bytes = out.Bytes();
    bytes.erase(bytes.begin(), bytes.begin() + 2);  // the writer's order mark
    return bytes;
  }
  // Takes bytes as SaveState returns them. The reader wants the mark that was cut off, so the
  // bytes pass through a StreamWriter once more, which puts it back. False means that the reader
  // could not attach or that the graph refused the state.
  bool LoadState(const std::vector<uint8_t>& bytes) {
    bakedtest::Stream marked;
    StreamWriter writer;
    writer.Attach(marked.p, false);
    if (!bytes.empty()) writer.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer.Detach();
    bakedtest::Stream in(marked.Bytes());
    StreamReader reader;
    if (reader.Attach(in.p) != S_OK) return false;
    const bool bOk = pGraph->LoadRuntimeState(reader);
    reader.Detach();
    return bOk;
  }

  WS_System* pWorld = nullptr;
  WS_RunTimeSceneGraph* pGraph = nullptr;
  WS_SceneGraph level;
};

TEST_F(WS_RunTimeSceneGraphTest, TheFirstHundredProbesAreTestedAndALateProbeWaitsForTheNextUpdate) {
  AddTrigger(0.0f, 0.0f);
  Build();
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 1u);
  RuntimeGraphTestCounter counter;
  pGraph->GetTriggerNodes()[0]->AddDelegate(&counter);
  // Each probe covers the trigger's place, so the number fired equals the number kept: of 101
  // posted, the last is dropped and 100 remain.
  for (int32_t i = 0; i < 101; ++i) pGraph->AddRectProbe(1, 0.0f, 0.0f, 50.0f, 50.0f);
  EXPECT_EQ(pGraph->GetProbeCount(), 100u);
  EXPECT_TRUE(Tick());
  EXPECT_EQ(counter.uFired, 100u);
  EXPECT_EQ(pGraph->GetProbeCount(), 0u);
  // The first update emptied the list. With no new probe the trigger stays quiet, although it
  // still stands where the old probes were.
  EXPECT_TRUE(Tick());
  EXPECT_EQ(counter.uFired, 100u);
  // The point (5, 5) lies inside the trigger's box of -20 to 20, so this probe alone takes the
  // count from 100 to 101.
  pGraph->AddExplosionProbe(5.0f, 5.0f, 10.0f);
  EXPECT_EQ(counter.uFired, 100u) << "a probe posted after the update waits for the next one";
  Tick();
  EXPECT_EQ(counter.uFired, 101u);
}

TEST_F(WS_RunTimeSceneGraphTest, TheHundredAndFirstTriggerStaysInTheGraphUnfiled) {
  // Placed 100 apart, the boxes of 40 do not touch. What limits the filing is the number of
  // triggers alone.
  for (int32_t i = 0; i < 101; ++i) AddTrigger(static_cast<float>(i * 100), 0.0f);
  // The assert is raised inside the build, so the capture has to exist before it. The graph's node
  // count and the filed count may differ afterwards: 101 nodes, 100 filed.
  QebAssertCapture asserts;
  Build();
  EXPECT_TRUE(asserts.HasExpression("m_Count < m_uMaxTriggerNodes"));
  EXPECT_EQ(pGraph->GetTriggerNodes().GetCount(), 100u);
  EXPECT_EQ(pGraph->GetSceneGraph().GetNodeCount(), 101u);
}

TEST_F(WS_RunTimeSceneGraphTest, CopiesActiveTopTriggersDetachedAtTheirWorldPosition) {
  WS_SGNodeBase* pGroup = Add<WS_SGNodeGroup>(WS_TYPE_NODE_GROUP, 100.0f, 50.0f);
  // The group's scale must not reach the copy. The copy stands at 100 + 10 = 110, not at 100 + 3 *
  // 10 = 130, and keeps its own scale of 2 instead of 6.
  pGroup->SetScale(3.0f, 3.0f, 1.0f);
  WS_RSGNodeTrigger* pChild = AddTrigger(10.0f, 5.0f, pGroup);
  pChild->SetScale(2.0f, 2.0f, 1.0f);
  // An inactive trigger with an active child trigger: neither is copied.
  WS_RSGNodeTrigger* pInactive = AddTrigger(-500.0f, 0.0f);
  pInactive->SetActive(false);
  AddTrigger(0.0f, 0.0f, pInactive);
  // A trigger below a trigger comes only with its parent's copy.
  WS_RSGNodeTrigger* pParent = AddTrigger(800.0f, 0.0f);
  AddTrigger(5.0f, 0.0f, pParent);
  Build();
  // Five triggers were added and two are filed: the one in the group and the outer one at x 800.
  // Their order in the list is the order in which they were added, which the indices below rely
  // on.
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 2u);
  const WS_RSGNodeTrigger* pCopy = pGraph->GetTriggerNodes()[0];
  EXPECT_EQ(pCopy->GetParent(), nullptr);
  EXPECT_FALSE(pCopy->GetParentID().IsValid());
  EXPECT_FLOAT_EQ(pCopy->GetX(), 110.0f);
  EXPECT_FLOAT_EQ(pCopy->GetY(), 55.0f);
  EXPECT_FLOAT_EQ(pCopy->GetScale().x, 2.0f);
  EXPECT_NE(pCopy, pChild);
  EXPECT_EQ(pCopy->GetID().Type, WS_TYPE_NODE_TRIGGER);
  // The copy has an index of its own in the runtime graph, and a lookup by that index must lead
  // back to the same node.
  EXPECT_EQ(pGraph->GetNode(pCopy->GetID().Index), pCopy);
  const WS_RSGNodeTrigger* pParentCopy = pGraph->GetTriggerNodes()[1];
  ASSERT_NE(pParentCopy->GetChildTrigger(0), nullptr) << "the copy's child trigger is gathered";
  // The copy is tested where it now stands.
  RuntimeGraphTestCounter counter;
  pGraph->GetTriggerNodes()[0]->AddDelegate(&counter);
  // The copy's box reaches from (90, 35) to (130, 75). A copy still tested at its local place (10,
  // 5) would end at (30, 25) and miss this probe.
  pGraph->AddRectProbe(1, 110.0f, 55.0f, 4.0f, 4.0f);
  Tick();
  EXPECT_EQ(counter.uFired, 1u);
}

// Three nodes give one collidable, two triggers and one text: an object that is not collidable is
// filed with the triggers, and a text goes into both the trigger list and the text list.
TEST_F(WS_RunTimeSceneGraphTest, FilesCollidableObjectsApartAndTextsTwiceAndTheyCountAsSolid) {
  auto* pSolid = Add<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT, 100.0f, 100.0f);
  pSolid->SetCollidable(true);
  Add<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT, 300.0f, 100.0f);
  Add<WS_RSGNodeText>(WS_TYPE_NODE_TEXT, 500.0f, 100.0f);
  Build();
  EXPECT_EQ(pGraph->GetCollidableNodes().GetCount(), 1u);
  EXPECT_EQ(pGraph->GetTriggerNodes().GetCount(), 2u);
  ASSERT_EQ(pGraph->GetTextNodes().size(), 1u);
  EXPECT_EQ(pGraph->GetTriggerNodes()[1], pGraph->GetTextNodes()[0]);
  WS_CollisionManager& collision = pWorld->GetCollisionManager();
  // The collision manager answers from the collidable list of the runtime graph, so the object
  // counts as solid without any land having been drawn.
  EXPECT_EQ(collision.IsPixelSolid(110, 80), 1u);
  EXPECT_EQ(collision.IsPixelSolid(140, 100), 0u);
  EXPECT_EQ(collision.IsPixelSolid(300, 100), 0u) << "only collidable objects are solid";
  EXPECT_EQ(collision.IsRectSolid(60.0f, 140.0f, 80.0f, 120.0f), 1u);
  // A mask over pixels x 106..113, y 80..87 meets the object; one over
  // x 140..147, y 100..107 does not.
  const std::vector<uint8_t> mask(64, 1);
  // The position less 4 is the mask's first pixel: 110 - 4 = 106 and 84 - 4 = 80, and eight cells
  // reach 113 and 87. The mask is all ones, so any solid pixel under it is a hit.
  EXPECT_EQ(collision.IsMaskTouchingLand(110, 84, mask.data(), 8, 8, 4, 0), 1u);
  EXPECT_EQ(collision.IsMaskTouchingLand(144, 104, mask.data(), 8, 8, 4, 0), 0u);
  // A line from far off meets the object as a walk over every pixel does.
  const float fAcross = collision.FindFirstSolidOnLine(-1000.0f, 80.0f, 1000.0f, 80.0f);
  // Compared exactly, because the line search must give the very value of the plain walk over the
  // pixels, not merely one near it.
  EXPECT_EQ(fAcross,
            WS_CollisionManager::WalkToFirstSolid(-1000.0f, 80.0f, 1000.0f, 80.0f, [&](int32_t x, int32_t y) {
              return collision.IsPixelSolid(x, y) != 0;
            }));
  // The result counts from the start at x -1000, so 1000 to 1120 means that the hit lies between x
  // 0 and x 120, around the object at x 100.
  EXPECT_GT(fAcross, 1000.0f);
  EXPECT_LT(fAcross, 1120.0f);
  // Below the water the object is destroyed and no longer solid.
  pWorld->GetWaterGeomManager().m_fWaterLevel = 200.0f;
  Tick();
  EXPECT_TRUE(pGraph->GetCollidableNodes()[0]->IsDestroyed());
  EXPECT_EQ(collision.IsPixelSolid(110, 80), 0u);
}

TEST_F(WS_RunTimeSceneGraphTest, SectionFourRoundTripsAndRebuildsTablesOnlyInRuntimeModes) {
  // The three nodes cover the three tables: the trigger and the text make two filed triggers, and
  // the object makes the one collidable.
  AddTrigger(0.0f, 0.0f)->SetESID(XID(WS_TYPE_NODE_TRIGGER, 7).ToU32());
  Add<WS_RSGNodeText>(WS_TYPE_NODE_TEXT, 50.0f, 0.0f)->SetText("Welcome");
  Add<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT, 90.0f, 0.0f)->SetCollidable(true);
  Build();
  bakedtest::Stream out;
  ASSERT_TRUE(pGraph->SerialiseOutBinary(out.p));
  const std::vector<uint8_t> bytes = out.Bytes();
  ASSERT_GT(bytes.size(), 4u);
  // The section starts with a 32-bit length that does not count itself, followed by text that ends
  // in a newline.
  EXPECT_EQ(bakedtest::GetU32(bytes, 0), bytes.size() - 4);
  EXPECT_EQ(bytes.back(), '\n');
  // Nodes are compared by their full ids, gathered by index before the world is restarted. Loading
  // has to give every node the id it was saved with, not a new one.
  std::vector<uint32_t> ids;
  for (uint32_t i = 1; i < 10; ++i)
    if (WS_SGNodeBase* pNode = pGraph->GetNode(static_cast<uint16_t>(i))) ids.push_back(pNode->GetID().ToU32());

  // All three modes must load the same nodes. The editor mode differs only in its tables, which
  // stay empty, so code that runs there cannot count on them.
  for (const int32_t iMode : {WS_System::WS_MODE_RUNTIME, WS_System::WS_MODE_BOTH, WS_System::WS_MODE_EDITOR}) {
    StartWorld(iMode);
    bakedtest::Stream in(bytes);
    ASSERT_TRUE(pGraph->SerialiseInBinary(in.p)) << "mode " << iMode;
    std::vector<uint32_t> back;
    for (uint32_t i = 1; i < 10; ++i)
      if (WS_SGNodeBase* pNode = pGraph->GetNode(static_cast<uint16_t>(i))) back.push_back(pNode->GetID().ToU32());
    EXPECT_EQ(back, ids);
    const bool bRuntime = iMode != WS_System::WS_MODE_EDITOR;
    EXPECT_EQ(pGraph->GetTriggerNodes().GetCount(), bRuntime ? 2u : 0u) << "mode " << iMode;
    EXPECT_EQ(pGraph->GetCollidableNodes().GetCount(), bRuntime ? 1u : 0u);
    if (bRuntime) {
      ASSERT_EQ(pGraph->GetTextNodes().size(), 1u);
      EXPECT_EQ(pGraph->GetTextNodes()[0]->GetText(), "Welcome");
    }
  }
}

TEST_F(WS_RunTimeSceneGraphTest, SectionFourOfNoBytesIsEmptyAndACountPastTheEndIsRefused) {
  AddTrigger(0.0f, 0.0f);
  Build();
  std::vector<uint8_t> empty;
  // A length of 0 is a valid section. It also clears what was there: the trigger built above is
  // gone from the graph and from the table.
  bakedtest::PutU32(empty, 0);
  bakedtest::Stream in(empty);
  EXPECT_TRUE(pGraph->SerialiseInBinary(in.p));
  EXPECT_EQ(pGraph->GetSceneGraph().GetNodeCount(), 0u);
  EXPECT_EQ(pGraph->GetTriggerNodes().GetCount(), 0u);

  const std::string strText = "{\"WS_RunTimeSceneGraph\":{}}\n";
  // The text has 28 bytes, so the first count, 29, is one too many. The others are the greatest
  // signed 32-bit value and one that reads as -1 when signed, so a signed comparison or a sum that
  // wraps would let them through.
  for (const uint32_t uCount : {static_cast<uint32_t>(strText.size() + 1), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::vector<uint8_t> bytes;
    bakedtest::PutU32(bytes, uCount);
    bytes.insert(bytes.end(), strText.begin(), strText.end());
    bakedtest::Stream cut(bytes);
    EXPECT_FALSE(pGraph->SerialiseInBinary(cut.p)) << uCount;
  }
  std::vector<uint8_t> noKey;
  // Length and JSON are both in order here. The section is refused solely because the graph's own
  // key is absent.
  const std::string strOther = "{\"other\":1}\n";
  bakedtest::PutU32(noKey, static_cast<uint32_t>(strOther.size()));
  noKey.insert(noKey.end(), strOther.begin(), strOther.end());
  bakedtest::Stream other(noKey);
  EXPECT_FALSE(pGraph->SerialiseInBinary(other.p));
}

TEST_F(WS_RunTimeSceneGraphTest, RuntimeStateHasTheGivenSizeAndRoundTrips) {
  // Even without nodes the state has its fixed part of 4812 bytes, which includes the room for the
  // probes.
  EXPECT_EQ(SaveState().size(), 4812u);
  AddTrigger(0.0f, 0.0f);
  AddTrigger(200.0f, 0.0f);
  Add<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT, 400.0f, 0.0f);
  Add<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT, 600.0f, 0.0f)->SetCollidable(true);
  Build();
  pGraph->m_Wind[0] = -0.5f;
  pGraph->AddRectProbe(1, 0.0f, 0.0f, 10.0f, 10.0f);
  Tick();
  // The first probe was used up by the tick and this one is still waiting, so the state is saved
  // with one probe pending and with triggers that have already been through an update.
  pGraph->AddRectProbe(3, 200.0f, 0.0f, 10.0f, 10.0f);
  const std::vector<uint8_t> state = SaveState();
  // Each node in the trigger list takes 970 bytes and each collidable 27. The object that is not
  // collidable counts as a trigger, so this is 4812 + 2910 + 27 = 7749.
  EXPECT_EQ(state.size(), 4812u + 3u * 970u + 27u);
  // Play on, then go back.
  Tick();
  pGraph->GetTriggerNodes()[1]->SetDestroyed(true);
  pGraph->m_Wind[0] = 0.25f;
  // The state goes back into the nodes that already exist, so the graph must hold the same nodes
  // as when it was saved.
  ASSERT_TRUE(LoadState(state));
  EXPECT_EQ(pGraph->GetProbeCount(), 1u);
  EXPECT_EQ(pGraph->GetProbe(0).entityType, 3);
  EXPECT_EQ(pGraph->m_Wind[0], -0.5f);
  EXPECT_FALSE(pGraph->GetTriggerNodes()[1]->IsDestroyed());
  // Saving again and comparing the bytes also covers the fields that have no check of their own
  // above.
  EXPECT_EQ(SaveState(), state);
}

TEST_F(WS_RunTimeSceneGraphTest, ABadRuntimeStateIsRefusedWhole) {
  AddTrigger(0.0f, 0.0f);
  AddTrigger(200.0f, 0.0f);
  Build();
  pGraph->AddRectProbe(1, 0.0f, 0.0f, 10.0f, 10.0f);
  const std::vector<uint8_t> state = SaveState();
  // Makes the live state differ from the saved one. If a refused load had already applied the
  // first trigger's record, this trigger would be whole again and the comparison with the current
  // state would fail.
  pGraph->GetTriggerNodes()[0]->SetDestroyed(true);
  const std::vector<uint8_t> current = SaveState();
  struct Case {
    const char* pszWhat;
    size_t uAt;
    uint8_t uValue;
    size_t uKeep;
  };
  // The fixed part, the whole first trigger and 960 bytes of the second: 6742. The fault thus
  // comes after a complete, valid record, and the whole state has to be checked before any of it
  // is applied.
  const size_t kSecondSeen = 4812 + 970 + 960;
  const Case kCases[] = {
      {"probe count 101", 4800, 101, state.size()},
      {"seen-probe count 21", kSecondSeen, 21, state.size()},
      {"a flag of 2", kSecondSeen + 4, 2, state.size()},
      {"ends inside the second trigger", 0, 0, state.size() - 3},
      {"ends inside the header", 0, 0, 100},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bad = state;
    // An offset of 0 stands for no changed byte, which leaves the last two cases to test the
    // shortened length alone.
    if (c.uAt != 0) bad[c.uAt] = c.uValue;
    bad.resize(c.uKeep);
    EXPECT_FALSE(LoadState(bad)) << c.pszWhat;
    EXPECT_EQ(SaveState(), current) << c.pszWhat;
  }
}

TEST_F(WS_RunTimeSceneGraphTest, TheWorldSystemRunsTheGraphOncePerLogicTickAndSnapshotsIt) {
  AddTrigger(0.0f, 0.0f);
  Build();
  RuntimeGraphTestCounter counter;
  pGraph->GetTriggerNodes()[0]->AddDelegate(&counter);
  pGraph->AddRectProbe(1, 0.0f, 0.0f, 10.0f, 10.0f);
  // The frame's update leaves the probes to the logic tick.
  pWorld->Update(1.0f / 60.0f);
  EXPECT_EQ(counter.uFired, 0u);
  pWorld->UpdateRuntimeLogic();
  EXPECT_EQ(counter.uFired, 1u);
  bakedtest::Stream out;
  StreamWriter writer;
  writer.Attach(out.p, false);
  ASSERT_TRUE(pWorld->SerialiseOutState(writer));
  writer.Detach();
  // The writer's mark is still in these bytes, so they can go to the reader directly, unlike those
  // from SaveState.
  bakedtest::Stream in(out.Bytes());
  StreamReader reader;
  ASSERT_EQ(reader.Attach(in.p), S_OK);
  EXPECT_TRUE(pWorld->SerialiseInState(reader));
}

}  // namespace

namespace {
// A named node of the kind in the graph, as a root or below the parent.
WS_SGNodeBase* WalkTestNode(WS_SceneGraph& graph, uint16_t uType, const char* pszName,
                            WS_SGNodeBase* pParent = nullptr) {
  // Siblings are walked in the order of their creation, so the expected strings in the test below
  // depend on the order of these calls.
  WS_SGNodeBase* pNode = graph.CreateNode(uType, XID(), XID(), true, true);
  EXPECT_NE(pNode, nullptr) << pszName;
  if (!pNode) return nullptr;
  pNode->SetName(pszName);
  if (pParent) pNode->SetParent(pParent, true);
  return pNode;
}
}  // namespace

TEST_F(WS_RunTimeSceneGraphTest, WalksEnterAPrefabsOwnGraphBeforeItsChildrenAndNestedPrefabsToo) {
  // Level: A, prefab P { own graph: Q (particle), group G { B }, prefab P2 { C } }, with child D of P.
  WalkTestNode(level, WS_TYPE_NODE_TRIGGER, "A");
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(WalkTestNode(level, WS_TYPE_NODE_PREFAB, "P"));
  ASSERT_NE(pPrefab, nullptr);
  WS_SceneGraph& local = pPrefab->GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  WalkTestNode(local, WS_TYPE_NODE_PARTICLE, "Q");
  WS_SGNodeBase* pGroup = WalkTestNode(local, WS_TYPE_NODE_GROUP, "G");
  WalkTestNode(local, WS_TYPE_NODE_TRIGGER, "B", pGroup);
  auto* pNested = static_cast<WS_SGNodePrefab*>(WalkTestNode(local, WS_TYPE_NODE_PREFAB, "P2"));
  ASSERT_TRUE(pNested && pNested->GetLocalSceneGraph().Initialise());
  WalkTestNode(pNested->GetLocalSceneGraph(), WS_TYPE_NODE_TRIGGER, "C");
  WalkTestNode(level, WS_TYPE_NODE_TRIGGER, "D", pPrefab);

  // Writes a space after each name, the last one too, which is why the expected strings end in
  // one.
  const auto names = [](const std::vector<WS_SGNodeBase*>& nodes) {
    std::string s;
    for (const WS_SGNodeBase* p : nodes) s += std::string(p->GetName()) + " ";
    return s;
  };
  // A filter that refuses a prefab closes off its own graph and its children: without P, even D is
  // not reached, while refusing P2 loses just P2 and C. The class and type columns differ by Q,
  // because the class walk accepts derived kinds and the type walk wants the exact type.
  const struct {
    const char* pszCase;
    std::function<bool(WS_SGNodeBase*)> filter;
    const char* pszEveryNode;
    const char* pszTriggerClass;  // a particle node is a trigger too
    const char* pszTriggerType;
  } kCases[] = {
      {"no filter", nullptr, "A P Q G B P2 C D ", "A Q B C D ", "A B C D "},
      {"prefab refused", [](WS_SGNodeBase* p) { return std::string(p->GetName()) != "P"; }, "A ", "A ", "A "},
      {"nested prefab refused", [](WS_SGNodeBase* p) { return std::string(p->GetName()) != "P2"; },
       "A P Q G B D ", "A Q B D ", "A B D "},
  };
  for (const auto& c : kCases) {
    std::vector<WS_SGNodeBase*> every;
    WS_VisitNodesOfClass<WS_SGNodeBase>(&level, [&](WS_SGNodeBase* p) { every.push_back(p); }, c.filter);
    EXPECT_EQ(names(every), c.pszEveryNode) << c.pszCase;
    std::vector<WS_SGNodeBase*> triggers;
    WS_VisitNodesOfClass<WS_RSGNodeTrigger>(&level, [&](WS_RSGNodeTrigger* p) { triggers.push_back(p); }, c.filter);
    EXPECT_EQ(names(triggers), c.pszTriggerClass) << c.pszCase;
    // The type walk takes the same path.
    std::vector<WS_SGNodeBase*> typed;
    EXPECT_TRUE(WS_VisitNodesOfType(WS_TYPE_NODE_TRIGGER, &level, [&](WS_SGNodeBase* p) { typed.push_back(p); },
                                    c.filter));
    EXPECT_EQ(names(typed), c.pszTriggerType) << c.pszCase;
  }

  // An empty prefab graph, and one never set up, add nothing to the walk.
  for (const bool bInitialised : {true, false}) {
    local.Clear();  // its nested prefab goes with it
    if (bInitialised) {
      ASSERT_TRUE(local.Initialise());
    }
    std::vector<WS_SGNodeBase*> every;
    WS_VisitNodesOfClass<WS_SGNodeBase>(&level, [&](WS_SGNodeBase* p) { every.push_back(p); }, nullptr);
    EXPECT_EQ(names(every), "A P D ") << bInitialised;
  }

  // A null graph is the caller's fault: asserted, nothing walked.
  QebAssertCapture asserts;
  bool bRan = false;
  WS_VisitNodesOfClass<WS_SGNodeBase>(nullptr, [&](WS_SGNodeBase*) { bRan = true; }, nullptr);
  EXPECT_TRUE(asserts.HasExpression("pGraph && \"aSceneGraph\""));
  EXPECT_FALSE(bRan);
}

TEST_F(WS_RunTimeSceneGraphTest, TriggersInsideAPrefabAreFiledAndFire) {
  WS_SceneGraph& runtime = pGraph->GetSceneGraph();
  ASSERT_TRUE(runtime.Initialise());
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(runtime.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  ASSERT_NE(pPrefab, nullptr);
  ASSERT_TRUE(pPrefab->GetLocalSceneGraph().Initialise());
  auto* pTrigger = static_cast<WS_RSGNodeTrigger*>(
      pPrefab->GetLocalSceneGraph().CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
  ASSERT_NE(pTrigger, nullptr);
  pTrigger->SetActive(true);
  RT_Message message;
  message.SetName("touch");
  message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
  pTrigger->AddRTMessage(message);
  // The nodes were made in the runtime graph itself, without a build, so the filing has to be
  // asked for. No copy is made on this path and the filed pointer is the very node created above.
  pGraph->CollectTriggerNodes();
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 1u);
  EXPECT_EQ(pGraph->GetTriggerNodes()[0], pTrigger);
  RuntimeGraphTestCounter counter;
  pTrigger->AddDelegate(&counter);
  pGraph->AddRectProbe(1, 0.0f, 0.0f, 10.0f, 10.0f);
  Tick();
  EXPECT_EQ(counter.uFired, 1u);
}

// The pivot pass centres a prefab's content on the node: content spanning
// (10, 50)-(30, 20) gives the node bounds (-10, 15, 10, -15) and puts the
// content's centre on the node's position. A trigger inside the prefab is
// filed, and fires, where the prefab placed it, not at its place inside the
// prefab; moving the prefab moves its content.
TEST_F(WS_RunTimeSceneGraphTest, APrefabCentresItsContentOnItsNodeAndItsTriggersAreFiledWherePlaced) {
  auto* pPrefab = Add<WS_SGNodePrefab>(WS_TYPE_NODE_PREFAB, 500.0f, -100.0f);
  WS_SceneGraph& local = pPrefab->GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  auto* pInside = static_cast<WS_RSGNodeTrigger*>(local.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
  ASSERT_NE(pInside, nullptr);
  // Deliberately off the prefab's origin: only then does centring the content differ from leaving
  // it where it is.
  pInside->SetPosition2D(20.0f, 35.0f);
  pInside->SetLocalRect({-10.0f, 15.0f, 10.0f, -15.0f});
  RT_Message message;
  message.SetName("inside");
  message.m_BoundingBox = {-10.0f, 15.0f, 10.0f, -15.0f};
  pInside->AddRTMessage(message);
  SettleLevel();

  const WS_Rect& bounds = pPrefab->GetBounds();
  EXPECT_FLOAT_EQ(bounds.Left, -10.0f);
  EXPECT_FLOAT_EQ(bounds.Top, 15.0f);
  EXPECT_FLOAT_EQ(bounds.Right, 10.0f);
  EXPECT_FLOAT_EQ(bounds.Bottom, -15.0f);
  // Measured around the node: (510, -50), 20 wide and 30 high.
  const WS_RectXYWH measured = pPrefab->GetLocalBounds();
  // This measurement leaves the pivot out: the content's left and top, 10 and 50, added to the
  // node's (500, -100) give (510, -50).
  EXPECT_FLOAT_EQ(measured.x, 510.0f);
  EXPECT_FLOAT_EQ(measured.y, -50.0f);
  EXPECT_FLOAT_EQ(measured.w, 20.0f);
  EXPECT_FLOAT_EQ(measured.h, 30.0f);
  // The pivot is the content's centre (20, 35) negated. For the trigger that gives 20 - 20 + 500 =
  // 500 and 35 - 35 - 100 = -100, the node's own position.
  EXPECT_FLOAT_EQ(pPrefab->GetPivotMatrix().m41, -20.0f);
  EXPECT_FLOAT_EQ(pPrefab->GetPivotMatrix().m42, -35.0f);
  EXPECT_FLOAT_EQ(pInside->GetWorldMatrix().m41, 500.0f);
  EXPECT_FLOAT_EQ(pInside->GetWorldMatrix().m42, -100.0f);

  Build();
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 1u);
  WS_RSGNodeTrigger* pFiled = pGraph->GetTriggerNodes()[0];
  EXPECT_FLOAT_EQ(pFiled->GetX(), 500.0f);
  EXPECT_FLOAT_EQ(pFiled->GetY(), -100.0f);
  RuntimeGraphTestCounter counter;
  pFiled->AddDelegate(&counter);
  // This first probe must miss and is used up by its tick, so the single hit counted later can
  // come only from the second probe.
  pGraph->AddRectProbe(1, 20.0f, 35.0f, 4.0f, 4.0f);  // where it stands inside the prefab
  Tick();
  EXPECT_EQ(counter.uFired, 0u);
  pGraph->AddRectProbe(1, 500.0f, -100.0f, 4.0f, 4.0f);
  Tick();
  EXPECT_EQ(counter.uFired, 1u);

  // Moved, the prefab takes its content along; the next build files it
  // there.
  pPrefab->SetPosition2D(-300.0f, 200.0f);
  SettleLevel();
  EXPECT_FLOAT_EQ(pInside->GetWorldMatrix().m41, -300.0f);
  EXPECT_FLOAT_EQ(pInside->GetWorldMatrix().m42, 200.0f);
  Build();
  // The filed trigger is fetched from the list again, because the build has replaced the copy that
  // the earlier pointer referred to.
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 1u);
  EXPECT_FLOAT_EQ(pGraph->GetTriggerNodes()[0]->GetX(), -300.0f);
  EXPECT_FLOAT_EQ(pGraph->GetTriggerNodes()[0]->GetY(), 200.0f);
}
