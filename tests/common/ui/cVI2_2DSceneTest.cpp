/*
 * Checks a UI scene and the system that loads and saves it: items and their links, layers, events,
 * bookmarks, renumbering and the messages for unusable files. The fixture makes a new system
 * singleton and one initialised scene for each test, and items enter that scene either directly
 * through CreateItem or as small JSON texts passed to LoadSceneFromText. An id holds the item type
 * in its upper 16 bits and the index in its lower 16, and most checks look an item up again by
 * that index. Tests that look at log messages keep an output capture alive while they load.
 */
#include "common/ui/cVI2_2DScene.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "VUZTestSupport.h"
#include "common/ui/cNDS_ID.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVI2_2DSceneTestCases {

class CVI22DSceneTest : public ::testing::Test {
 protected:
  // The singleton is destroyed first, so no state from an earlier test reaches this one.
  // Initialise creates the root, so a scene with no other item still counts one.
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
  }
  // The scene is a member and outlives this call, so it is emptied while the system still exists
  // and before the singleton goes.
  void TearDown() override {
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  // A parent of 0 puts the item under the root. The result is used unchecked by most callers, so
  // an index must be free in the scene.
  cVI2_2DP* Make(uint16_t uIndex, uint32_t uParent = 0) {
    return m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(), uParent);
  }
  // A scene file of items given as (id, parent id, name) triples.
  static std::string SceneFile(const std::string& strItems, const std::string& strSystem = "",
                               uint32_t uLoopMax = 100) {
    // strItems goes in as it is, so the caller joins entries with commas. An empty strSystem
    // leaves the "system" member out altogether, which is how a file without a version is made. An
    // entry whose key is not below uLoopMax is not read.
    return "{\"scene\": {\"loopMax\": " + std::to_string(uLoopMax) + ", \"list\": {" + strItems + "}}" +
           (strSystem.empty() ? "" : ", \"system\": " + strSystem) + "}";
  }
  static std::string Item(uint32_t uKey, uint32_t uID, uint32_t uParent, const char* pszName) {
    // uKey is the place in the list and uID the item's own id; the two need not agree. The text
    // ends with the entry's closing brace, which the ItemWith helper further down cuts off to add
    // members. The name is not escaped.
    return "\"" + std::to_string(uKey) + "\": {\"general\": {\"m_id\": " + std::to_string(uID) +
           ", \"m_ParentID\": " + std::to_string(uParent) + ", \"m_Name\": \"" + pszName +
           "\"}, \"flags\": {\"m_bActive\": true}}";
  }
  // 7003 is the value of VI2UI_TYPE_POLY, so Poly(2) equals XID(VI2UI_TYPE_POLY, 2).ToU32(): 7003
  // x 65536 + 2 = 458948610. An index above 65535 would run into the type bits.
  static uint32_t Poly(uint32_t uIndex) { return (7003u << 16) | uIndex; }
  bool Load(const std::string& strText) {
    // Loading replaces what the scene held, so a test can load again and again with the same
    // indices. The name "test.scn" is what the log messages show in brackets.
    return m_p2D->LoadSceneFromText(strText.data(), static_cast<uint32_t>(strText.size()), "test.scn", &m_Scene);
  }
  static bool Logged(const char* pszText) {
    // Matches any part of a captured line, so a bare item name is enough to prove that no message
    // mentions it.
    for (const std::string& strLine : vuztest::OutputCapture::Lines())
      if (strLine.find(pszText) != std::string::npos) return true;
    return false;
  }

  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_2DScene m_Scene;
};

TEST_F(CVI22DSceneTest, FindItemByNameIsExactAndTakesTheLowestIndex) {
  // Index 7 is created before index 3, so a lookup that went by creation order would give 7 below
  // instead of 3.
  Make(7)->SetName("Panel");
  Make(3)->SetName("Panel");
  Make(4)->SetName("panel2");
  EXPECT_EQ(m_Scene.FindItemByName(nullptr), nullptr);
  EXPECT_EQ(m_Scene.FindItemByName(""), nullptr);
  ASSERT_NE(m_Scene.FindItemByName("Panel"), nullptr);
  EXPECT_EQ(m_Scene.FindItemByName("Panel")->GetID().GetIndex(), 3);
  EXPECT_EQ(m_Scene.FindItemByName("PANEL"), nullptr);
  // The root takes part in the lookup under its own name.
  EXPECT_STREQ(m_Scene.FindItemByName("SceneRoot")->GetName(), "SceneRoot");
  // A renamed item is found by its new name only; a removed one not at all.
  m_Scene.GetItem(3)->SetName("Renamed");
  EXPECT_EQ(m_Scene.FindItemByName("Panel")->GetID().GetIndex(), 7);
  EXPECT_EQ(m_Scene.FindItemByName("Renamed"), m_Scene.GetItem(3));
  m_Scene.RemoveItem(7);
  // Index 7 is free again after the removal. The name must not lead to the removed item, and a new
  // item at the same index must be found.
  EXPECT_EQ(m_Scene.FindItemByName("Panel"), nullptr);
  Make(7)->SetName("Panel");
  EXPECT_EQ(m_Scene.FindItemByName("Panel"), m_Scene.GetItem(7));
}

TEST_F(CVI22DSceneTest, RemovingAnItemTakesItsSubtreeAndNeverTheRoot) {
  cVI2_2DP* pTop = Make(2);
  Make(3, pTop->GetID().ToU32());
  EXPECT_FALSE(m_Scene.RemoveItem(m_Scene.GetRoot()->GetID().GetIndex()));
  // Still the root and items 2 and 3: the refused call removed nothing.
  EXPECT_EQ(m_Scene.CountItems(), 3u);
  EXPECT_TRUE(m_Scene.RemoveItem(2));
  EXPECT_EQ(m_Scene.CountItems(), 1u);
  EXPECT_EQ(m_Scene.GetItem(3), nullptr);
  // The root's child link must be cleared as well, or walking the tree would reach a removed item.
  EXPECT_EQ(m_Scene.GetRoot()->GetFirstChild(), nullptr);
}

TEST_F(CVI22DSceneTest, AMoveUpIsRefusedWhenAChildIsOnTheTopLayer) {
  cVI2_2DP* pTop = Make(2);
  cVI2_2DP* pChild = Make(3, pTop->GetID().ToU32());
  // Items start on layer 10 and 20 is the top one. Moving the pair up would put the child on 21,
  // so neither of them moves; a partial move would change the distance between parent and child.
  pChild->SetLayer(20, false);
  m_Scene.MoveLayer(pTop, true);
  EXPECT_EQ(pTop->GetLayer(), 10);
  EXPECT_EQ(pChild->GetLayer(), 20);
  // Downwards there is room for both: 10 becomes 9 and 20 becomes 19, and the distance of ten
  // layers is kept.
  m_Scene.MoveLayer(pTop, false);
  EXPECT_EQ(pTop->GetLayer(), 9);
  EXPECT_EQ(pChild->GetLayer(), 19);
  EXPECT_EQ(m_Scene.GetLayerHead(9), pTop);
  // The per-layer lists must follow the move: the item heads layer 9 and nothing is left behind on
  // 10.
  EXPECT_EQ(m_Scene.GetLayerHead(10), nullptr);
}

TEST_F(CVI22DSceneTest, AFocusTargetEventKeepsItsTimeOnlyFor31268) {
  cVI2_2DP* pItem = Make(2);
  // The scene is not driven by the flow here, so the focus is set by hand:
  // the focused top of the focus stack is the focus target.
  pItem->SetFocused(true);
  m_Scene.GetFocusSystem().Push(pItem);
  cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(30);
  // A timeline of ten ticks, so that one step leaves it running.
  pEvent->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM)->SetWindow(0.0f, 10.0f);
  // An id of this type with index 0 stands for whatever item is the focus target, so SendEvent
  // reaches pItem without being given its id.
  const uint32_t uFocus = XID(VI2UI_TYPE_MESS_FOCUS, 0).ToU32();
  pEvent->SetTimes(5.0f, 5.0f);
  // The result is the number of events started. With kKeepEventTime the event begins at the 5.0
  // set above instead of at 0.
  EXPECT_EQ(m_Scene.SendEvent(cVI2_2DScene::kKeepEventTime, 30, 0, 0, uFocus), 1);
  EXPECT_TRUE(pEvent->IsActive());
  EXPECT_EQ(pEvent->GetTime(), 5.0f);
  // The event must be stopped first, since a running one is not started again and the send without
  // the flag would return 0.
  pEvent->SetActive(false);
  EXPECT_EQ(m_Scene.SendEvent(0, 30, 0, 0, uFocus), 1);
  EXPECT_EQ(pEvent->GetTime(), 0.0f);
  // A running event is not restarted; the events step with the scene.
  m_Scene.Update(0.0, 0.5f);
  // The update moved the event from 0 to 0.5. The send finds it running, starts nothing and leaves
  // the time alone.
  EXPECT_EQ(m_Scene.SendEvent(0, 30, 0, 0, uFocus), 0);
  EXPECT_EQ(pEvent->GetTime(), 0.5f);
}

TEST_F(CVI22DSceneTest, TheVersionDecidesWhetherAFileIsRead) {
  vuztest::OutputCapture output;
  const std::string strItems = Item(2, Poly(2), 0, "A");
  EXPECT_FALSE(Load(SceneFile(strItems, "{\"version\": 1.5}")));
  EXPECT_TRUE(Logged("UISystem --> Scenefile is too new for this Editor [test.scn]"));
  // Version 1 is the highest that is read. Lower versions load, and so does a file with no
  // "system" block, which the empty string produces.
  for (const char* pszSystem : {"{\"version\": 1}", "{\"version\": 0.9}", ""}) {
    ASSERT_TRUE(Load(SceneFile(strItems, pszSystem))) << pszSystem;
    EXPECT_NE(m_Scene.FindItemByName("A"), nullptr) << pszSystem;
  }
}

TEST_F(CVI22DSceneTest, BadEntriesAreSkippedOrRefusedAndTheRestLoads) {
  vuztest::OutputCapture output;
  // Id 5 has type 0 in its upper half, and 7005 << 16 has index 0; such entries are dropped
  // without a message. A repeated id, index 9999 and type 7011 are each refused with one. An entry
  // with an unknown parent is still created.
  const std::string strItems = Item(1, 5, 0, "NoType") + "," + Item(2, 7005u << 16, 0, "NoIndex") + "," +
                               Item(3, Poly(3), 0, "First") + "," + Item(4, Poly(3), 0, "Twin") + "," +
                               Item(5, Poly(5), Poly(77), "Orphan") + "," + Item(6, Poly(9999), 0, "Far") + "," +
                               Item(7, (7011u << 16) | 7, 0, "Sheet") + "," + Item(8, Poly(8), Poly(5), "Child");
  ASSERT_TRUE(Load(SceneFile(strItems)));
  EXPECT_FALSE(Logged("NoType"));
  EXPECT_FALSE(Logged("NoIndex"));
  EXPECT_TRUE(Logged("UISystem --> Unable to create Node [3][Twin]"));
  EXPECT_TRUE(Logged("UISystem --> Unable to create Node [9999][Far]"));
  EXPECT_TRUE(Logged("UISystem --> Unable to create Node [7][Sheet]"));
  EXPECT_STREQ(m_Scene.GetItem(3)->GetName(), "First");
  // No item has index 77, so Orphan hangs under the root while its own child stays attached to it.
  EXPECT_EQ(m_Scene.GetItem(5)->GetParent(), m_Scene.GetRoot());
  EXPECT_EQ(m_Scene.GetItem(8)->GetParent(), m_Scene.GetItem(5));
  EXPECT_EQ(m_Scene.CountItems(), 4u);  // the root, First, Orphan, Child
}

TEST_F(CVI22DSceneTest, AParentStoredAfterItsChildIsFoundAfterTheLoad) {
  // Key 2 names a parent that key 6 has yet to create, so the link can be made only after the list
  // has been read.
  const std::string strItems = Item(2, Poly(2), Poly(6), "Child") + "," + Item(6, Poly(6), 0, "Parent");
  ASSERT_TRUE(Load(SceneFile(strItems)));
  EXPECT_EQ(m_Scene.GetItem(2)->GetParent(), m_Scene.GetItem(6));
}

// A command naming another item by index, as the commands that send to,
// stop or pause another item's events do.
class IndexCommand : public cVI2_2DAni {
 public:
  explicit IndexCommand(uint16_t uIndex) : m_uIndex(uIndex) {}
  // The result is stored whatever it is, so the rules for special indices lie in RemapIndex: 0
  // stays 0, and an index without an item becomes 0.
  void RemapReferences() override { m_uIndex = RemapIndex(m_uIndex); }
  uint16_t m_uIndex;
};

TEST_F(CVI22DSceneTest, RenumberingMovesItemsAndEveryIdThatNamesThem) {
  // Sparse numbers, a child stored before its parent.
  const std::string strItems = Item(40, Poly(40), Poly(70), "A") + "," + Item(55, Poly(55), Poly(70), "B") + "," +
                               Item(70, Poly(70), 0, "C");
  ASSERT_TRUE(Load(SceneFile(strItems)));
  // The pointers are taken before the renumbering, which must keep the objects and change just
  // their numbers; the checks below compare these same pointers.
  cVI2_2DP* pA = m_Scene.GetItem(40);
  cVI2_2DP* pB = m_Scene.GetItem(55);
  cVI2_2DP* pC = m_Scene.GetItem(70);
  ASSERT_TRUE(pA && pB && pC);
  // An item whose parent came later than the link pass stays under the root
  // until the ids are resolved.
  cVI2_2DP* pLate = Make(90);
  // Item 95 does not exist yet, so the id is stored but cannot be linked.
  pLate->SetParentID(Poly(95));
  cVI2_2DP* pLateParent = Make(95);
  ASSERT_EQ(pLate->GetParent(), m_Scene.GetRoot());
  cNDS_ID& binding = pB->GetNDSID();
  binding.m_DataParentID = XID::FromU32(Poly(70));
  binding.m_SendToID = XID::FromU32(Poly(40));
  binding.m_SendToOnAcceptID = XID::FromU32(Poly(99));  // names nothing
  pA->SetFocusLinkID(1, Poly(55));
  cVI2_2DEvent* pEvent = pB->GetOrCreateEventSystem()->GetOrCreateEvent(9);
  ASSERT_NE(pEvent, nullptr);
  auto* pToA = new IndexCommand(40);
  auto* pToSelf = new IndexCommand(0);
  auto* pBeyond = new IndexCommand(120);
  for (cVI2_2DAni* p : {static_cast<cVI2_2DAni*>(pToA), static_cast<cVI2_2DAni*>(pToSelf),
                        static_cast<cVI2_2DAni*>(pBeyond)})
    pEvent->AddCommand(p);
  cVI2_2DScene other;
  // A value that is neither null nor m_Scene, so the check after the renumbering can tell a
  // restored pointer from one that was cleared or left on the scene being worked on.
  m_p2D->m_pCurrentScene = &other;

  ASSERT_TRUE(m_Scene.RemapItemIDs());
  // 1 root, 40 -> 2, 55 -> 3, 70 -> 4, 90 -> 5, 95 -> 6.
  EXPECT_EQ(m_Scene.GetItem(1), m_Scene.GetRoot());
  // The order is that of the old indices, 40 to 95. New numbers are handed out upwards without
  // gaps, starting at 2 because the root holds 1.
  const cVI2_2DP* apExpected[] = {pA, pB, pC, pLate, pLateParent};
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m_Scene.GetItem(i + 2u), apExpected[i]) << i;
    EXPECT_EQ(apExpected[i]->GetID(), XID(VI2UI_TYPE_POLY, static_cast<uint16_t>(i + 2))) << i;
  }
  for (uint32_t uOld : {40u, 55u, 70u, 90u, 95u}) EXPECT_EQ(m_Scene.GetItem(uOld), nullptr) << uOld;
  // Indices 1 to 6 are in use, and the unused index 0 makes the seventh slot.
  EXPECT_EQ(m_Scene.GetTableLength(), 7u);
  EXPECT_EQ(m_Scene.FindItemByName("C"), pC);
  EXPECT_EQ(pA->GetParent(), pC);
  EXPECT_EQ(pA->GetParentID(), Poly(4));
  EXPECT_EQ(pB->GetParentID(), Poly(4));
  // Renumbering also links an item to a parent that was missing when its parent id was set.
  EXPECT_EQ(pLate->GetParent(), pLateParent);
  EXPECT_EQ(pLate->GetParentID(), Poly(6));
  EXPECT_EQ(binding.m_DataParentID, XID(VI2UI_TYPE_POLY, 4));
  EXPECT_EQ(binding.m_SendToID, XID(VI2UI_TYPE_POLY, 2));
  // The old id named index 99, which has no item. It is made invalid, because a kept number could
  // later name some unrelated item.
  EXPECT_FALSE(binding.m_SendToOnAcceptID.IsValid());
  EXPECT_EQ(binding.GetDataParent(&m_Scene), pC);
  EXPECT_EQ(pA->GetFocusLinkID(1), Poly(3));
  EXPECT_EQ(pToA->m_uIndex, 2);
  EXPECT_EQ(pToSelf->m_uIndex, 0) << "0 names the owning item and stays";
  EXPECT_EQ(pBeyond->m_uIndex, 0);
  // The caller's current scene is back, and the index set holds the new
  // numbers only: the next free number follows them.
  EXPECT_EQ(m_p2D->m_pCurrentScene, &other);
  // other is local to this test, so the system must not point at it when TearDown runs.
  m_p2D->m_pCurrentScene = nullptr;
  EXPECT_TRUE(m_Scene.GetIDAllocator().IsUsed(6));
  EXPECT_FALSE(m_Scene.GetIDAllocator().IsUsed(40));
  EXPECT_EQ(m_Scene.GetIDAllocator().PeekUniqueID(), 7);
  // Outside a renumbering indices stay as they are.
  EXPECT_EQ(m_Scene.RemapIndex(40), 40u);
  EXPECT_EQ(IndexCommand(40).m_uIndex, 40);

  // A binding without a scene is reported and keeps its ids.
  QebAssertCapture asserts;
  cNDS_ID loose;
  loose.m_SendToID = XID(VI2UI_TYPE_POLY, 9);
  // Without a scene there is nothing to look new numbers up in. The assert is captured instead of
  // ending the test, and the ids must stay untouched.
  loose.RemapIDs(nullptr);
  EXPECT_TRUE(asserts.HasExpression("pOwnerScene"));
  EXPECT_EQ(loose.m_SendToID, XID(VI2UI_TYPE_POLY, 9));
}

TEST_F(CVI22DSceneTest, LoopMaxAndBookmarkCountsAreBoundedByWhatIsThere) {
  // 4000000000 fits an unsigned 32-bit number but not a signed one, whose largest is 2147483647.
  // The counts are upper bounds only: one item and one bookmark are stored, and that is what the
  // load must give.
  const std::string strText = "{\"scene\": {\"loopMax\": 4000000000, \"BM_loopMax\": 4000000000, "
                              "\"bookmarks\": {\"0\": {\"xpos\": 4, \"comment\": \"c\"}}, \"list\": {" +
                              Item(2, Poly(2), 0, "A") + "}}}";
  ASSERT_TRUE(Load(strText));
  EXPECT_NE(m_Scene.GetItem(2), nullptr);
  ASSERT_EQ(m_Scene.GetBookmarks().size(), 1u);
  // The bookmark's key comes from its "xpos" member, not from its place "0" in the list.
  EXPECT_EQ(m_Scene.GetBookmarks()[0].iKey, 4);
}

TEST_F(CVI22DSceneTest, ValuesOfTheWrongKindReadAsDefaultsAndBrokenTextFails) {
  vuztest::OutputCapture output;
  // Kinds the item readers tolerate load as defaults.
  ASSERT_TRUE(Load("{\"scene\": {\"loopMax\": \"x\", \"list\": [1]}, \"system\": []}"));
  // The item is created although its rectangle is a number and its first colour block an array;
  // what cannot be read does not reject the entry.
  ASSERT_TRUE(Load("{\"scene\": {\"loopMax\": 3, \"list\": {\"2\": {\"general\": {\"m_id\": " +
                   std::to_string(Poly(2)) + ", \"m_Rect\": 5, \"m_Colours\": {\"0\": [1]}}}}}}"));
  EXPECT_NE(m_Scene.GetItem(2), nullptr);
  // The closing braces are missing, so this text fails in the parser, before any scene member is
  // looked at.
  EXPECT_FALSE(Load("{\"scene\": {\"loopMax\": 3"));
  // Nesting deeper than the reader's limit is a parse failure, not a throw.
  EXPECT_FALSE(Load("{\"scene\": " + std::string(5000, '[')));
  EXPECT_TRUE(Logged("UISystem --> Problem Parsing UI Scene JSON File [test.scn]"));
}

TEST_F(CVI22DSceneTest, SaveThenLoadKeepsItemsParentsAndBookmarks) {
  vuztest::ScratchDir scratch("CVI22DSceneTest");
  cVI2_2DP* pTop = Make(4);
  pTop->SetName("Top");
  cVI2_2DP* pChild = Make(9, pTop->GetID().ToU32());
  pChild->SetName("Child");
  Make(2)->SetName("Other");
  m_Scene.SetBookmark(12, "first");
  // A bookmark with an empty comment must survive the save too, which the count of two below
  // shows.
  m_Scene.SetBookmark(30, "");
  const std::string strPath = scratch.Path("menu.scn");
  ASSERT_TRUE(m_p2D->SaveScene(strPath.c_str(), &m_Scene));

  // This scene is not initialised by hand; the load itself gives it a root.
  cVI2_2DScene loaded;
  ASSERT_TRUE(m_p2D->LoadScene(strPath.c_str(), &loaded));
  EXPECT_STREQ(loaded.GetFileName().c_str(), strPath.c_str());
  ASSERT_NE(loaded.GetItem(4), nullptr);
  EXPECT_STREQ(loaded.GetItem(4)->GetName(), "Top");
  EXPECT_STREQ(loaded.GetItem(9)->GetName(), "Child");
  EXPECT_STREQ(loaded.GetItem(2)->GetName(), "Other");
  EXPECT_EQ(loaded.GetItem(9)->GetParent(), loaded.GetItem(4));
  EXPECT_EQ(loaded.GetItem(4)->GetParent(), loaded.GetRoot());
  // Speed and style were never set here, so these are the values of a newly made item, and saving
  // and loading must not change them.
  EXPECT_EQ(loaded.GetItem(4)->GetAnimSpeed(), 0.0f);
  EXPECT_STREQ(loaded.GetItem(4)->GetStyle().c_str(), "Normal");
  ASSERT_EQ(loaded.GetBookmarks().size(), 2u);
  EXPECT_EQ(loaded.GetBookmarks()[0].iKey, 12);
  EXPECT_STREQ(loaded.GetBookmarks()[0].comment.c_str(), "first");
  EXPECT_EQ(loaded.GetBookmarks()[1].iKey, 30);
}

TEST_F(CVI22DSceneTest, ALibraryStoresTheSubtreeParentFirst) {
  vuztest::ScratchDir scratch("CVI22DSceneTestLib");
  cVI2_2DP* pTop = Make(4);
  cVI2_2DP* pFirst = Make(5, pTop->GetID().ToU32());
  // The tree is 4 with children 5 and 7, and 6 below 5.
  Make(6, pFirst->GetID().ToU32());
  Make(7, pTop->GetID().ToU32());
  const std::string strPath = scratch.Path("panel.lib");
  ASSERT_TRUE(m_p2D->SaveLibrary(strPath.c_str(), pTop));
  Json::Value document;
  ASSERT_TRUE(Json::Reader().parse(scratch.Read("panel.lib"), document));
  // The four entries have the keys 1 to 4, and loopMax is one more than the last key.
  EXPECT_EQ(document["loopMax"].asUInt(), 5u);
  EXPECT_EQ(document["system"]["title"].asString(), "ZEZuzodo Library");
  // Depth first: 6 comes straight after its parent 5 and before 7. The mask applied below takes
  // the index out of the stored id.
  const uint32_t auExpected[] = {4, 5, 6, 7};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(document["list"][std::to_string(i + 1)]["general"]["m_id"].asUInt() & 0xFFFFu, auExpected[i]);

  cVI2_2DScene library;
  ASSERT_TRUE(m_p2D->LoadLibrary(strPath.c_str(), &library));
  // Four stored items and the root of the scene they are loaded into.
  EXPECT_EQ(library.CountItems(), 5u);
  EXPECT_EQ(library.GetItem(6)->GetParent(), library.GetItem(5));
}

TEST_F(CVI22DSceneTest, EventNamesMapToTheirTypes) {
  struct Case {
    const char* pszName;
    int32_t iType;
  };
  // Case does not matter. User events are numbered from 9, so "On User 12" gives 12 + 8 = 20. A
  // name without its number, like an unknown one, gives 0.
  const Case kCases[] = {{"On Create", 2},      {"ON FOCUS LOSS", 8}, {"on focus", 7},   {"Accept Released", 30},
                         {"on user 1", 9},      {"On User 12", 20},   {"on user 20", 28}, {"on user", 0},
                         {"something else", 0}, {"on data commit", 63}};
  for (const Case& c : kCases) EXPECT_EQ(cVI2_2DScene::EventTypeFromName(c.pszName), c.iType) << c.pszName;
  cVI2_2DP* pItem = Make(2);
  cVI2_2DEvent* pEvent = m_Scene.AttachEventByName(pItem, "On User 12", "Flash");
  ASSERT_NE(pEvent, nullptr);
  EXPECT_EQ(pItem->GetEventSystem()->HandlerGet(20), pEvent);
  EXPECT_EQ(pEvent->GetEditorName(), "Flash");
  // A name that maps to type 0 attaches nothing and gives null.
  EXPECT_EQ(m_Scene.AttachEventByName(pItem, "nothing", "x"), nullptr);
}

// Documents that are JSON but give no scene: each is named with what is
// wrong; a scene block with its two members of the right kinds is usable
// whatever the header says, as the load reads it.
TEST_F(CVI22DSceneTest, ADocumentThatGivesNoSceneIsDescribed) {
  struct Case {
    const char* pszText;
    const char* pszWhy;  // "" when usable
  };
  // Whole numbers are judged by value: 2.0 passes and 2.5 does not. A missing member and one of
  // the wrong kind get different messages. A null "scene" counts as missing, while a null
  // "m_filename" is accepted.
  const Case kCases[] = {
      {"{}", "it holds no scene (no \"scene\" object)"},
      {"{\"foo\": 1}", "it holds no scene (no \"scene\" object)"},
      {"{\"scene\": null}", "it holds no scene (no \"scene\" object)"},
      {"[]", "it is JSON but not an object"},
      {"[{\"scene\": {\"loopMax\": 1, \"list\": {}}}]", "it is JSON but not an object"},
      {"7", "it is JSON but not an object"},
      {"\"scene\"", "it is JSON but not an object"},
      {"{\"scene\": []}", "its \"scene\" is an array, not an object"},
      {"{\"scene\": \"x\"}", "its \"scene\" is a text, not an object"},
      {"{\"scene\": {}}", "its scene has no \"loopMax\" (a whole number from 0)"},
      {"{\"scene\": {\"loopMax\": 2}}", "its scene has no \"list\" (an object of items)"},
      {"{\"scene\": {\"loopMax\": \"2\", \"list\": {}}}",
       "its scene's \"loopMax\" is a text, not a whole number from 0"},
      {"{\"scene\": {\"loopMax\": -1, \"list\": {}}}",
       "its scene's \"loopMax\" is a number, not a whole number from 0"},
      {"{\"scene\": {\"loopMax\": 2.5, \"list\": {}}}",
       "its scene's \"loopMax\" is a number, not a whole number from 0"},
      {"{\"scene\": {\"loopMax\": true, \"list\": {}}}",
       "its scene's \"loopMax\" is true or false, not a whole number from 0"},
      {"{\"scene\": {\"loopMax\": 2, \"list\": []}}", "its scene's \"list\" is an array, not an object of items"},
      {"{\"scene\": {\"loopMax\": 2, \"list\": {}, \"m_filename\": 5}}",
       "its scene's \"m_filename\" is a number, not a text"},
      {"{\"scene\": {\"loopMax\": 2, \"list\": {}, \"BM_loopMax\": \"1\"}}",
       "its scene's \"BM_loopMax\" is a text, not a whole number from 0"},
      {"{\"scene\": {\"loopMax\": 2, \"list\": {}, \"bookmarks\": [1]}}",
       "its scene's \"bookmarks\" is an array, not an object"},
      {"{\"scene\": {\"loopMax\": 2, \"list\": {}}, \"system\": {\"version\": 1.5}}",
       "it is too new: its \"system\" \"version\" is 1.5, above 1"},
      // Usable: what the load reads, with the header's kinds left to it.
      {"{\"scene\": {\"loopMax\": 0, \"list\": {}}}", ""},
      {"{\"scene\": {\"loopMax\": 2.0, \"list\": {}, \"m_filename\": \"a.scn\", \"BM_loopMax\": 0, "
       "\"bookmarks\": {}}, \"system\": {\"version\": 1}}",
       ""},
      {"{\"scene\": {\"loopMax\": 4000000000, \"list\": {}, \"m_filename\": null}, \"system\": []}", ""},
      {"{\"scene\": {\"loopMax\": 3, \"list\": {}}, \"system\": {\"version\": \"two\"}}", ""},
  };
  for (const Case& c : kCases) {
    Json::Value document;
    // The parse has to succeed first, so that a message can come only from the shape of the
    // document.
    ASSERT_TRUE(Json::Reader().parse(c.pszText, document)) << c.pszText;
    EXPECT_EQ(cVI2_2DSystem::DescribeUnusableSceneDocument(document), c.pszWhy) << c.pszText;
  }
}

// What a scene callback waits on is looked for in the loaded scene as the
// callback finds it: by name (the lowest index), then the event it starts,
// which must hold a command that leaves the scene.
TEST_F(CVI22DSceneTest, AnUnmetNeedNamesTheItemOrTheEventThatIsMissing) {
  vuztest::OutputCapture output;
  // Gives a fragment that starts with a comma, ready to follow an item's other members. Type 10 is
  // "ON USER 2" (2 + 8), and a loopMax of 2 leaves room for commands at keys 0 and 1.
  const auto Events = [](const std::string& strCommands) {
    return ", \"m_pEventSystem\": {\"list\": {\"10\": {\"m_event_type\": 10, \"loopMax\": 2, \"list\": {" +
           strCommands + "}}}}";
  };
  const auto Command = [](uint32_t uKey, uint32_t uAniType) {
    return "\"" + std::to_string(uKey) + "\": {\"aniType\": " + std::to_string(uAniType) +
           ", \"m_time_start\": 0, \"m_length\": 1}";
  };
  // An item entry with extra members after its general and flags blocks.
  const auto ItemWith = [](uint32_t uKey, uint32_t uID, const char* pszName, const std::string& strMore) {
    std::string str = Item(uKey, uID, 0, pszName);
    // Drops the entry's last brace, adds the extra members and closes the entry again.
    return str.substr(0, str.size() - 1) + strMore + "}";
  };
  // The exit is the second command, so a search that stopped at the first one would miss it.
  const std::string strExit = Events(Command(0, 8049) + ", " + Command(1, VI2UI_TYPE_ANI_EXIT));
  const std::string strNavBack = Events(Command(0, VI2UI_TYPE_ANI_NAV_BACK));
  const std::string strNoExit = Events(Command(0, 8049));
  struct Case {
    const char* pszCase;
    std::string strItems;
    uint32_t uLoopMax;
    const char* pszWhy;
  };
  // The entry at key 5 with loopMax 5 is never read. Of two items with the same name just the
  // lower index is looked at, so an exit on the twin at index 3 does not help. A step back counts
  // as leaving the scene, as an exit does.
  const Case kCases[] = {
      {"no items", "", 100, "it holds no item named \"Fade\", which its scene's callback waits on"},
      {"another name", ItemWith(2, Poly(2), "fade", strExit), 100,
       "it holds no item named \"Fade\", which its scene's callback waits on"},
      {"beyond loopMax", ItemWith(5, Poly(5), "Fade", strExit), 5,
       "it holds no item named \"Fade\", which its scene's callback waits on"},
      {"a type not created", ItemWith(2, (7011u << 16) | 2, "Fade", strExit), 100,
       "it holds no item named \"Fade\", which its scene's callback waits on"},
      {"no events", Item(2, Poly(2), 0, "Fade"), 100,
       "its item \"Fade\" has no \"ON USER 2\" event, which its scene's callback waits on"},
      {"the lower twin lacks the event",
       Item(2, Poly(2), 0, "Fade") + "," + ItemWith(3, Poly(3), "Fade", strExit), 100,
       "its item \"Fade\" has no \"ON USER 2\" event, which its scene's callback waits on"},
      {"no exit", ItemWith(2, Poly(2), "Fade", strNoExit), 100,
       "the \"ON USER 2\" event of its item \"Fade\" holds no exit, so the scene is never left"},
      {"an exit", ItemWith(2, Poly(2), "Fade", strExit), 100, ""},
      {"a step back", ItemWith(2, Poly(2), "Fade", strNavBack), 100, ""},
  };
  const cVI2_SceneNeed kNeeds[] = {{"Fade", 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    ASSERT_TRUE(Load(SceneFile(c.strItems, "", c.uLoopMax)));
    EXPECT_EQ(m_Scene.DescribeUnmetNeed(kNeeds), c.pszWhy);
  }
  // A need without an event is met by the item alone; every need is looked
  // at, in order; none is always met.
  ASSERT_TRUE(Load(SceneFile(Item(2, Poly(2), 0, "Master"))));
  // Event type 0 means that no event is asked for.
  const cVI2_SceneNeed kItemOnly[] = {{"Master", 0}};
  EXPECT_EQ(m_Scene.DescribeUnmetNeed(kItemOnly), "");
  // The first need is met, so the message must name the second: the search goes on past a need
  // that is satisfied.
  const cVI2_SceneNeed kTwo[] = {{"Master", 0}, {"Quit", 9}};
  EXPECT_EQ(m_Scene.DescribeUnmetNeed(kTwo), "it holds no item named \"Quit\", which its scene's callback waits on");
  EXPECT_EQ(m_Scene.DescribeUnmetNeed({}), "");
}

TEST_F(CVI22DSceneTest, BookmarksAreKeptByKey) {
  m_Scene.SetBookmark(3, "a");
  m_Scene.SetBookmark(5, "b");
  m_Scene.SetBookmark(3, "c");  // replaces the comment
  ASSERT_EQ(m_Scene.GetBookmarks().size(), 2u);
  EXPECT_STREQ(m_Scene.FindBookmark(3)->comment.c_str(), "c");
  // A comment given with the key must match as well. "x" is not "b", so the bookmark stays; the
  // call without a comment further down removes by key alone.
  m_Scene.RemoveBookmark(5, "x");
  EXPECT_NE(m_Scene.FindBookmark(5), nullptr);
  m_Scene.RemoveBookmark(5, "b");
  EXPECT_EQ(m_Scene.FindBookmark(5), nullptr);
  m_Scene.RemoveBookmark(3);
  EXPECT_TRUE(m_Scene.GetBookmarks().empty());
}

}  // namespace cVI2_2DSceneTestCases
