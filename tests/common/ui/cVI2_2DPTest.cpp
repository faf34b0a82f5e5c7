/*
 * Exercises a single 2-D item through a real scene: its defaults, cloning, transforms, visibility,
 * hit testing, drawing, JSON form, focus choice, renaming and reparenting. The fixture rebuilds
 * the system singleton, the current display and the scene for each test. Most tests set an item's
 * local values, run one scene update through Tick and then read the final position, colours or
 * flags, because those results are only worked out by the update. Drawing tests instead render and
 * read back the primitives that reached layer 0. Whether the system has been initialised matters
 * there: with its clock stopped the scene draws in the editor's mode.
 */
#include "common/ui/cVI2_2DP.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayBase.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/support/PrimitiveRecords.h"

namespace cVI2_2DPTestCases {


// A scene on a fresh 2-D system, with a current display.
class CVI22DPTest : public ::testing::Test {
 protected:
  // The singleton is destroyed before it is fetched, so a viewport, screen size or running clock
  // set by an earlier test cannot carry over. The display handle is kept because TearDown has to
  // destroy the same display.
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uDisplay = pDisplays->Create(new xstest::PlainDisplay, "CVI22DPTest", nullptr, nullptr);
    pDisplays->BeginDisplay(m_uDisplay);
    m_Scene.Initialise(0);
  }
  // Undoes SetUp in reverse. The scene is a member and outlives this call, so it is emptied here
  // while the display and the 2-D system still exist.
  void TearDown() override {
    m_Scene.Clear();
    XDisplayManager::GetInstance()->EndDisplay();
    XDisplayManager::GetInstance()->Destroy(m_uDisplay);
    cVI2_2DSystem::DestroyInstance();
  }
  // The parent is given as a packed ID, not as a bare index; 0 puts the item directly under the
  // scene's root.
  cVI2_2DP* Make(uint16_t uIndex, uint32_t uParent = 0) {
    return m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(), uParent);
  }
  void Tick() { m_Scene.Update(1.0, 1.0f / 60.0f); }

  // The primitive layers the items draw into.
  test_support::InstalledRenderManager m_Rm;
  cVI2_2DSystem* m_p2D = nullptr;
  uint32_t m_uDisplay = 0;
  // Declared after m_Rm, so it is constructed after the render manager and destroyed before it.
  cVI2_2DScene m_Scene;
};

TEST_F(CVI22DPTest, ANewItemHasTheResetDefaults) {
  cVI2_2DPoly item;
  EXPECT_EQ(item.GetRect()[0], 0.0f);
  // The rectangle is x, y, width, height, so a new item is one unit wide and high at the origin.
  EXPECT_EQ(item.GetRect()[2], 1.0f);
  EXPECT_EQ(item.GetRect()[3], 1.0f);
  EXPECT_EQ(item.GetScale().x, 1.0f);
  EXPECT_EQ(item.GetScale().z, 1.0f);
  EXPECT_EQ(item.GetLayer(), 10);
  EXPECT_EQ(item.GetFocusGroup(), -1);
  EXPECT_EQ(item.GetFocusOrder(), -1);
  EXPECT_EQ(item.GetDirtyFlags(), 0x7Fu);
  EXPECT_EQ(item.GetFlags(), 0x19F0430u);  // active, parent active, editable, inherits, blend
  EXPECT_TRUE(item.GetColours().Equals(cVI2_Colour{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(item.IsRoot());
  item.Reset();
  EXPECT_FALSE(item.IsRoot());

  // Being the root comes from the constructor's tag alone: Reset neither grants it to an ordinary
  // item nor takes it from this one.
  cVI2_2DP root{cVI2_2DP::RootTag{}};
  root.Reset();
  EXPECT_TRUE(root.IsRoot());
}

TEST_F(CVI22DPTest, ACopyTakesANewIndexAndANameWithIt) {
  struct Case {
    const char* pszSource;
    const char* pszExpected;
  };
  // The expected names are formats that receive the copy's index. An existing bracketed index is
  // replaced and " - Copy" is not doubled, so both sources end as "Panel[40] - Copy".
  for (const Case& c : {Case{"Panel[12] - Copy", "Panel[%d] - Copy"}, Case{"Panel", "Panel[%d] - Copy"}}) {
    cVI2_2DP* pSource = Make(12);
    ASSERT_NE(pSource, nullptr);
    pSource->SetName(c.pszSource);
    // The time of 3 is a marker: finding it on the copy, in a different event system object, shows
    // that the events were duplicated and not shared.
    pSource->GetOrCreateEventSystem()->GetOrCreateEvent(7)->SetTimes(3.0f, 3.0f);
    Make(13, pSource->GetID().ToU32());
    // Indices up to 39 are taken, so the copy gets 40.
    for (uint16_t i = 2; i < 40; ++i)
      if (i != 12 && i != 13) Make(i);
    cVI2_2DPoly* pCopy = static_cast<cVI2_2DPoly*>(pSource->Clone());
    ASSERT_NE(pCopy, nullptr);
    char szExpected[64];
    std::snprintf(szExpected, sizeof(szExpected), c.pszExpected, 40);
    EXPECT_STREQ(pCopy->GetName(), szExpected);
    EXPECT_EQ(pCopy->GetID().GetIndex(), 40);
    EXPECT_EQ(pCopy->GetVertexBuffer(), 0u);
    EXPECT_FALSE(pCopy->HasCapture());
    ASSERT_NE(pCopy->GetEventSystem(), nullptr);
    EXPECT_NE(pCopy->GetEventSystem(), pSource->GetEventSystem());
    EXPECT_EQ(pCopy->GetEventSystem()->HandlerGet(7)->GetTime(), 3.0f);
    EXPECT_EQ(pCopy->CountNodes(), 2);  // the child was cloned too
    // The clone comes back outside the scene, so it is registered and linked by hand. The second
    // case makes the same indices again and expects 40 again, hence the fresh start with the copy
    // already in the scene.
    m_Scene.AddSubtree(pCopy);
    m_Scene.GetRoot()->AddChild(pCopy);
    m_Scene.Initialise(0);
  }
}

TEST_F(CVI22DPTest, SideLockMovesTheCentreByHalfTheWidthTruncated) {
  cVI2_2DP* pItem = Make(20);
  pItem->SetRect(0.0f, 0.0f, 101.0f, 10.0f);
  pItem->SetSideLock(1, 0);
  Tick();
  // Half of 101 is 50.5, truncated to 50 for the centre. The left edge still uses the exact half:
  // 50 - 50.5 = -0.5.
  EXPECT_EQ(pItem->GetFinalPos()[0], 50.0f);
  EXPECT_EQ(pItem->GetLeft(), -0.5f);
}

TEST_F(CVI22DPTest, AnchorsScaleThePositionToTheView) {
  m_p2D->SetViewport(0.0f, 0.0f, 1920.0f, 1440.0f);  // 4:3
  cVI2_2DP* pItem = Make(20);
  pItem->SetRect(960.0f, 540.0f, 10.0f, 10.0f);
  pItem->SetAnchors(true, true);
  Tick();
  // Positions are laid out for 1920 by 1080. The view has the same width, so x stays 960, while y
  // becomes 540 * 1440 / 1080 = 720.
  EXPECT_EQ(pItem->GetFinalPos()[0], 960.0f);
  EXPECT_EQ(pItem->GetFinalPos()[1], 720.0f);
}

TEST_F(CVI22DPTest, ChildrenFollowTheirParentUnlessTheyInheritNothing) {
  cVI2_2DP* pParent = Make(20);
  cVI2_2DP* pFollows = Make(2, pParent->GetID().ToU32());
  cVI2_2DP* pStays = Make(3, pParent->GetID().ToU32());
  pStays->WriteFlag(cVI2_2DP::kFlagInheritPos, false);
  pFollows->SetPosition(10.0f, 0.0f);
  pStays->SetPosition(10.0f, 0.0f);
  pParent->SetPosition(100.0f, 50.0f);
  Tick();
  // The parent's (100, 50) is added to the child's own (10, 0); the other child keeps (10, 0) as
  // its final position.
  EXPECT_EQ(pFollows->GetFinalPos()[0], 110.0f);
  EXPECT_EQ(pFollows->GetFinalPos()[1], 50.0f);
  EXPECT_EQ(pStays->GetFinalPos()[0], 10.0f);
  EXPECT_EQ(pStays->GetFinalPos()[1], 0.0f);
}

TEST_F(CVI22DPTest, FourZeroAlphasHideTheItemAtItsNextTransform) {
  cVI2_2DP* pItem = Make(20);
  pItem->SetColour(1.0f, 0.0f, 0.0f, 0.0f);
  // Setting the colour does not touch the invisible flag; the next update derives it from the
  // corner alphas.
  EXPECT_FALSE(pItem->IsInvisible());
  Tick();
  EXPECT_TRUE(pItem->IsInvisible());
  pItem->SetColour(1.0f, 0.0f, 0.0f, 0.5f);
  Tick();
  EXPECT_FALSE(pItem->IsInvisible());
  EXPECT_EQ(pItem->GetFinalColours().GetCorner(2).a, 0.5f);
}

TEST_F(CVI22DPTest, HitTestNeedsAClickableActiveItemAndNeverHitsTheRoot) {
  cVI2_2DP* pItem = Make(20);
  pItem->SetRect(0.0f, 0.0f, 100.0f, 100.0f);
  Tick();
  // The pointer at the screen centre is the item's centre.
  EXPECT_FALSE(pItem->HitTest(960.0f, 540.0f));
  pItem->WriteFlag(cVI2_2DP::kFlagClickable, true);
  // The item is 100 units square around the screen centre, so it covers x 910 to 1010 and y 490 to
  // 590, edges included.
  EXPECT_TRUE(pItem->HitTest(960.0f, 540.0f));
  EXPECT_TRUE(pItem->HitTest(1010.0f, 590.0f));  // the corner is inside
  EXPECT_FALSE(pItem->HitTest(1011.0f, 540.0f));
  EXPECT_EQ(m_Scene.PickItem(960.0f, 540.0f, 0.0f, 0.0f, 1.0f), pItem);
  // Even with the clickable flag set, the root must refuse the hit.
  m_Scene.GetRoot()->WriteFlag(cVI2_2DP::kFlagClickable, true);
  EXPECT_FALSE(m_Scene.GetRoot()->HitTest(960.0f, 540.0f));
}

TEST_F(CVI22DPTest, RenderDrawsActiveItemsAndSkipsWhenTheLayerIsFull) {
  // Starts the clock, so the scene renders as in play and not in the editor's mode.
  m_p2D->Initialise({}, {}, false, nullptr, nullptr);
  cVI2_2DP* pShown = Make(20);
  cVI2_2DP* pHidden = Make(2);
  pShown->SetRect(0.0f, 0.0f, 40.0f, 20.0f);
  pHidden->SetActive(false);
  Tick();
  m_Rm.Primitives().ResetLayers();
  m_Scene.Render();
  ASSERT_EQ(m_Rm.Records(0).size(), 1u);
  const XPrimitive* pRecord = &m_Rm.Records(0)[0];
  EXPECT_EQ(pRecord->uKind, 2u);
  EXPECT_EQ(pRecord->fWidth, 40.0f);
  // The quad starts half its size from the centre at (0, 0): x is 0 - 40 / 2 and y is 0 + 20 / 2.
  // The order below is the item's default layer, 10.
  EXPECT_EQ(pRecord->fX, -20.0f);
  EXPECT_EQ(pRecord->fY, 10.0f);
  EXPECT_EQ(pRecord->uFlags, 4u);
  EXPECT_EQ(pRecord->iOrder, 10);

  // A full layer reports "pSub" and skips the draw.
  QebAssertCapture asserts;
  m_Rm.Primitives().ResetLayers();
  // Room for a single primitive, which the next line takes, so the scene's own quad finds no
  // space.
  ASSERT_TRUE(m_Rm.Primitives().CreateLayerStorage(0, 1));
  ASSERT_NE(m_Rm.Primitives().AddPrimitive(0), nullptr);
  m_Scene.Render();
  EXPECT_TRUE(m_Rm.Records(0).empty()) << "the full layer empties the frame";
  EXPECT_TRUE(asserts.HasExpression("pSub"));
}

TEST_F(CVI22DPTest, TheJsonBlockComesBackWithTheLoaderDefaults) {
  cVI2_2DP* pParent = Make(20);
  cVI2_2DP* pItem = Make(2, pParent->GetID().ToU32());
  pItem->SetName("Button");
  pItem->SetRect(1.0f, 2.0f, 3.0f, 4.0f);
  pItem->SetLayer(15, false);
  pItem->SetFocused(true);
  pItem->WriteFlag(cVI2_2DP::kFlagClickable, true);
  Json::Value block;
  ASSERT_TRUE(pItem->SaveJSON(block));
  // Values the test never set are left out of the block, so the loader has to supply them.
  EXPECT_FALSE(block["general"].isMember("m_AnimSpeed"));
  EXPECT_FALSE(block["general"].isMember("m_Style"));
  EXPECT_FALSE(block.isMember("sound"));
  EXPECT_FALSE(block.isMember("m_pEventSystem"));

  cVI2_2DP* pLoaded = Make(3);
  ASSERT_TRUE(pLoaded->LoadJSON(block));
  EXPECT_STREQ(pLoaded->GetName(), "Button");
  EXPECT_EQ(pLoaded->GetRect()[3], 4.0f);
  EXPECT_EQ(pLoaded->GetLayer(), 15);
  EXPECT_EQ(pLoaded->GetAnimSpeed(), 0.0f);
  EXPECT_STREQ(pLoaded->GetStyle().c_str(), "Normal");
  // Focus is live state: the source was focused when saved, yet the loaded item is not.
  EXPECT_FALSE(pLoaded->IsFocused());
  EXPECT_TRUE(pLoaded->HasFlags(cVI2_2DP::kFlagClickable | cVI2_2DP::kFlagActive));

  // Missing flags read as false; the layer is clamped; an empty style stays
  // empty; a null name is saved as "".
  Json::Value sparse;
  sparse["general"]["m_Layer"] = 99;
  sparse["general"]["m_Style"] = "";
  sparse["general"]["m_Name"] = Json::Value();
  ASSERT_TRUE(pLoaded->LoadJSON(sparse));
  // The previous load had set this flag, so loading overwrites every flag checked here instead of
  // merging with what the item held.
  EXPECT_FALSE(pLoaded->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_FALSE(pLoaded->HasFlags(cVI2_2DP::kFlagInheritPos));
  // Layers are held to 0 to 20: 99 becomes 20, and -4 further down becomes 0.
  EXPECT_EQ(pLoaded->GetLayer(), 20);
  EXPECT_TRUE(pLoaded->GetStyle().IsEmpty());
  Json::Value again;
  pLoaded->SaveJSON(again);
  EXPECT_TRUE(again["general"]["m_Name"].isString());
  EXPECT_FALSE(again["general"].isMember("m_Style"));
  sparse["general"]["m_Layer"] = -4;
  pLoaded->LoadJSON(sparse);
  EXPECT_EQ(pLoaded->GetLayer(), 0);
}

TEST_F(CVI22DPTest, SaveTreeWritesTheItemThenEachChildSubtree) {
  cVI2_2DP* pTop = Make(5);
  cVI2_2DP* pFirst = Make(6, pTop->GetID().ToU32());
  Make(8, pFirst->GetID().ToU32());
  Make(7, pTop->GetID().ToU32());
  Json::Value owner;
  int32_t iCounter = 0;
  ASSERT_TRUE(pTop->SaveTree(owner, iCounter));
  // The counter is raised before each item is written, so keys start at "1" and it ends as the
  // number of items saved. The order is depth first: 5, 6, then 6's child 8, then 7.
  EXPECT_EQ(iCounter, 4);
  // The saved id is the packed one; its low 16 bits are the index.
  EXPECT_EQ(owner["list"]["1"]["general"]["m_id"].asUInt() & 0xFFFFu, 5u);
  EXPECT_EQ(owner["list"]["2"]["general"]["m_id"].asUInt() & 0xFFFFu, 6u);
  EXPECT_EQ(owner["list"]["3"]["general"]["m_id"].asUInt() & 0xFFFFu, 8u);
  EXPECT_EQ(owner["list"]["4"]["general"]["m_id"].asUInt() & 0xFFFFu, 7u);
}

TEST_F(CVI22DPTest, TheFocusCandidateIsTheHighestOrderOr999AtOnce) {
  cVI2_2DP* pA = Make(2);
  cVI2_2DP* pB = Make(3, pA->GetID().ToU32());
  cVI2_2DP* pC = Make(4);
  for (cVI2_2DP* p : {pA, pB, pC}) p->WriteFlag(cVI2_2DP::kFlagFocusable, true);
  pA->SetFocusOrder(1);
  pB->SetFocusOrder(5);
  pC->SetFocusOrder(5);
  cVI2_2DP* pFirst = m_Scene.GetRoot()->GetFirstChild();
  EXPECT_EQ(cVI2_2DP::FindFocusCandidate(pFirst, nullptr), pB);  // the first of the two 5s
  // An inactive item is no candidate, so the other item of order 5 wins.
  pB->SetActive(false);
  EXPECT_EQ(cVI2_2DP::FindFocusCandidate(pFirst, nullptr), pC);
  // Order 999 wins outright, even for an item that is not focusable, as the next line arranges.
  pA->SetFocusOrder(999);
  pA->WriteFlag(cVI2_2DP::kFlagFocusable, false);
  EXPECT_EQ(cVI2_2DP::FindFocusCandidate(pFirst, nullptr), pA);
}

TEST_F(CVI22DPTest, AChildWithoutInheritedRotationKeepsItsOrientationButFollows) {
  cVI2_2DP* pParent = Make(20);
  cVI2_2DP* pChild = Make(21, pParent->GetID().ToU32());
  pChild->WriteFlag(cVI2_2DP::kFlagInheritRotation, false);
  pChild->SetPosition(10.0f, 0.0f);
  pParent->SetPosition(100.0f, 0.0f);
  pParent->SetAngle(90.0f);
  Tick();
  const XMatrix4f& m = pChild->GetWorldMatrix();
  // Compared with a tolerance, since a quarter turn in floats does not give an exact zero cosine.
  EXPECT_NEAR(m.m11, 1.0f, 1e-6f);  // no rotation
  EXPECT_NEAR(m.m12, 0.0f, 1e-6f);
  // The position still turns with the parent: (10, 0) rotated a quarter.
  EXPECT_NEAR(pChild->GetFinalPos()[0], 100.0f, 1e-4f);
  EXPECT_NEAR(pChild->GetFinalPos()[1], 10.0f, 1e-4f);
}

TEST_F(CVI22DPTest, AnItemMadeInvisibleShowsAgainWhenItsMatrixIsRebuilt) {
  cVI2_2DP* pItem = Make(20);
  // A new item starts with its dirty bits set. This update clears them; otherwise the next one
  // would rebuild the matrix and undo SetInvisible.
  Tick();
  pItem->SetInvisible(true);
  Tick();  // nothing dirty: stays invisible
  EXPECT_TRUE(pItem->IsInvisible());
  pItem->SetPosition(5.0f, 5.0f);
  Tick();
  EXPECT_FALSE(pItem->IsInvisible());
}

TEST_F(CVI22DPTest, IgnoringTheAspectRatioSizesTheQuadByTheViewHeight) {
  m_p2D->Initialise({}, {}, false, nullptr, nullptr);
  m_p2D->SetScreenSize(1920.0f, 1200.0f);  // 16:10
  m_p2D->SetViewport(0.0f, 0.0f, 1920.0f, 1200.0f);
  cVI2_2DP* pItem = Make(20);
  pItem->SetRect(4.0f, 6.0f, 50.0f, 50.0f);
  Json::Value block;
  // The flag is switched on through the JSON form: save the item, edit the block, load it back.
  pItem->SaveJSON(block);
  block["flags"]["m_bIgnoreAspectRatio"] = true;
  block["flags"]["m_bActive"] = true;
  block["flags"]["m_bParentActive"] = true;
  pItem->LoadJSON(block);
  m_Rm.Primitives().ResetLayers();
  pItem->Render();
  ASSERT_EQ(m_Rm.Records(0).size(), 1u);
  const XPrimitive* pRecord = &m_Rm.Records(0)[0];
  // The width follows from the view height at 16:9, about 2133.3, plus the rectangle's x of 4; the
  // height is 6 - 1200 = -1194. The item's own size of 50 plays no part.
  EXPECT_FLOAT_EQ(pRecord->fWidth, 4.0f + 1200.0f * 1.7777778f);
  EXPECT_FLOAT_EQ(pRecord->fHeight, 6.0f - 1200.0f);
}

TEST_F(CVI22DPTest, TheEditorDrawsOutlinesOfSelectedItemsInASecondPass) {
  // The clock is stopped: the editor's mode.
  cVI2_2DP* pSelected = Make(20);
  cVI2_2DP* pHidden = Make(21);
  pSelected->SetSelected(true);
  pHidden->SetInvisible(true);
  m_Scene.Render();
  // Invisible items are drawn in the editor; the outline's six lines go to
  // the same layer after the quads.
  const auto records = m_Rm.Records(0);
  auto count = [&records](uint32_t uKind) {
    size_t n = 0;
    for (const XPrimitive& r : records) n += r.uKind == uKind ? 1u : 0u;
    return n;
  };
  EXPECT_EQ(count(XPrimitive::kQuad), 2u);
  EXPECT_EQ(count(XPrimitive::kLine), 6u);
  m_p2D->Initialise({}, {}, false, nullptr, nullptr);  // the clock runs
  m_Rm.Primitives().ResetLayers();
  m_Scene.Render();
  // With the clock running the invisible item is skipped and the selected one loses its outline.
  EXPECT_EQ(count(XPrimitive::kQuad), 1u);
  EXPECT_EQ(count(XPrimitive::kLine), 0u);
}

TEST_F(CVI22DPTest, RenamingWithASuffixDropsCopiesAndBracketsDownTheTree) {
  cVI2_2DP* pTop = Make(20);
  cVI2_2DP* pChild = Make(21, pTop->GetID().ToU32());
  pTop->SetName("Panel[3] - Copy");
  pChild->SetName("Label[4]x[open");
  pTop->RenameWithSuffix("_B");
  EXPECT_STREQ(pTop->GetName(), "Panel_B");
  // Only a closed bracket pair is removed: "[4]" goes, while the unclosed "[open" stays as part of
  // the name.
  EXPECT_STREQ(pChild->GetName(), "Labelx[open_B");
  EXPECT_EQ(m_Scene.FindItemByName("Panel_B"), pTop);
}

TEST_F(CVI22DPTest, ReparentingKeepsTheItemWhereItIsOnScreen) {
  cVI2_2DP* pOld = Make(20);
  cVI2_2DP* pNew = Make(21);
  cVI2_2DP* pItem = Make(22, pOld->GetID().ToU32());
  pOld->SetPosition(100.0f, 0.0f);
  pNew->SetPosition(-50.0f, 20.0f);
  pNew->SetScale(2.0f, 2.0f, 1.0f);
  pItem->SetPosition(10.0f, 0.0f);
  // Brings the final positions up to date before the move, as they are what Reparent has to
  // preserve.
  Tick();
  EXPECT_EQ(pItem->GetFinalPos()[0], 110.0f);
  pItem->Reparent(pNew);
  EXPECT_EQ(pItem->GetParent(), pNew);
  EXPECT_EQ(pItem->GetParentID(), pNew->GetID().ToU32());
  Tick();
  // To stay at (110, 0) under a parent at (-50, 20) with scale 2, the local position has to become
  // ((110 + 50) / 2, (0 - 20) / 2) = (80, -10).
  EXPECT_NEAR(pItem->GetFinalPos()[0], 110.0f, 1e-3f);
  EXPECT_NEAR(pItem->GetFinalPos()[1], 0.0f, 1e-3f);
}

}  // namespace cVI2_2DPTestCases
