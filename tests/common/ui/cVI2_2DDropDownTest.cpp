// The drop-down: its header and frames, opening and committing, closing
// without a commit, the moves while open, the arrows, the preview and the
// pointer.
#include "common/ui/cVI2_2DDropDown.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "VI2ListTestSupport.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVI2_2DDropDownTestCases {

using vi2listtest::Element;
using vi2listtest::g_Commits;

class CVI22DDropDownTest : public vi2listtest::ListStage {
 protected:
  void SetUp() override {
    ListStage::SetUp();
    m_pResources->DestroyAllResources();
    m_pResources->Reset();
    ASSERT_TRUE(m_pResources->Initialise(nullptr, 2, false));
  }
  void TearDown() override {
    m_pResources->DestroyAllResources();
    m_pResources->Reset();
    ListStage::TearDown();
  }
  void AddArrow() {
    auto* p = static_cast<cRM_Texture*>(m_pResources->CreateResource(cRM_System::kTypeTexture, -1));
    ASSERT_NE(p, nullptr);
    p->SetFileName(cVI2_2DDropDown::kArrowTexture);
    p->SetTextureName(77);
    p->SetSize(16, 16);
  }
  // A drop-down of a 30-pixel header over a list frame of `iRows` - 1 rows
  // of 30 (a pool of iRows), its store holding n elements.
  // With iIdsLeft 0 or more, the scene has only that many free ids when the
  // drop-down first builds its frames.
  cVI2_2DDropDown* MakeDropDown(int32_t n, int32_t iRows = 5, bool bCurrentFocus = true, int32_t iIdsLeft = -1) {
    cVI2_2DMenu* pRow = MakeTemplate(9301, 30.0f);
    cVI2_2DMenu* pCurrent = MakeTemplate(9302, 30.0f);
    cVI2_2DP* pCurrentFocus = Make(9303, 0.0f, 0.0f, 200.0f, 30.0f);
    cVI2_2DP* pFocus = Make(9304, 0.0f, 0.0f, 200.0f, 30.0f);
    auto* pDD = static_cast<cVI2_2DDropDown*>(
        m_pScene->CreateItem(VI2UI_TYPE_DROPDOWN, XID(VI2UI_TYPE_DROPDOWN, 9300).ToU32(), 0));
    EXPECT_NE(pDD, nullptr);
    if (!pDD) return nullptr;
    pDD->SetRect(0.0f, 0.0f, 200.0f, 30.0f + 30.0f * static_cast<float>(iRows - 1));
    pDD->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    pDD->m_TemplateID = pRow->GetID().ToU32();
    pDD->m_CurrentTemplateID = pCurrent->GetID().ToU32();
    if (bCurrentFocus) pDD->m_CurrentFocusTemplateID = pCurrentFocus->GetID().ToU32();
    pDD->m_FocusTemplateID = pFocus->GetID().ToU32();
    pDD->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, vi2listtest::kTableField);
    pDD->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
    vi2listtest::g_iElements = n;
    if (iIdsLeft >= 0) {
      std::vector<int32_t> taken;
      for (int32_t i = m_pScene->GetIDAllocator().AllocateUniqueID(); i > 0;
           i = m_pScene->GetIDAllocator().AllocateUniqueID())
        taken.push_back(i);
      for (size_t i = 0; i < static_cast<size_t>(iIdsLeft) && i < taken.size(); ++i)
        m_pScene->GetIDAllocator().FreeUniqueID(static_cast<uint32_t>(taken[i]));
    }
    pDD->MarkDirty(cVI2_2DP::kDirtyData);
    pDD->RefreshData();
    Place();
    g_Commits.clear();
    return pDD;
  }
  static void Accept(cVI2_2DDropDown* pDD) {
    EXPECT_FALSE(pDD->OnAccept(true, 0));
    EXPECT_FALSE(pDD->OnAccept(false, 0));
  }
  static XID HeaderValue(const cVI2_2DDropDown* pDD) {
    return XID::FromU32(pDD->GetCurrentClone()->GetNDSGlobalContext());
  }
  cRM_System* m_pResources = cRM_System::GetInstance();
};

TEST_F(CVI22DDropDownTest, ClosedItShowsAHeaderCloneInFramesOfItsOwn) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  ASSERT_NE(pDD, nullptr);
  ASSERT_TRUE(pDD->AreFramesBuilt());
  cVI2_2DP* pHeader = pDD->GetHeaderFrame();
  ASSERT_NE(pHeader, nullptr);
  ASSERT_NE(pDD->GetListFrame(), nullptr);
  ASSERT_NE(pDD->GetCurrentClone(), nullptr);
  ASSERT_NE(pDD->GetCurrentFocus(), nullptr);
  EXPECT_EQ(pDD->GetCurrentClone()->GetParent(), pHeader);
  EXPECT_EQ(std::string(pHeader->GetName()), "DD_FrameCurrent[" + std::to_string(pHeader->GetID().GetIndex()) + "]");
  EXPECT_FLOAT_EQ(pDD->GetListFrame()->GetRect()[3], 120.0f);
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_TRUE(pDD->GetRows().empty());
  EXPECT_EQ(HeaderValue(pDD), Element(0));
  // Closed, the item is only its header.
  float afRect[4];
  pDD->GetWorldRect(afRect);
  EXPECT_FLOAT_EQ(afRect[3], 30.0f);
  // Up and down are the focus system's while closed.
  EXPECT_FALSE(pDD->OnDown(true, 0.0f));
  EXPECT_FALSE(pDD->OnUp(true, 0.0f));
}

TEST_F(CVI22DDropDownTest, AcceptOpensAndAcceptOnARowCommitsItClosesAndShowsItInTheHeader) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  Accept(pDD);
  ASSERT_TRUE(pDD->IsOpen());
  ASSERT_EQ(pDD->GetRows().size(), 5u);
  for (const cVI2_2DP* pRow : pDD->GetRows()) {
    EXPECT_EQ(pRow->GetParent(), pDD->GetListFrame());
    EXPECT_TRUE(pRow->GetFlags() & cVI2_2DP::kFlagOverlay);
  }
  EXPECT_TRUE(pDD->GetFocusHighlight()->GetFlags() & cVI2_2DP::kFlagOverlay);
  EXPECT_TRUE(pDD->OnDown(true, 0.0f));
  EXPECT_TRUE(pDD->OnDown(true, 0.0f));
  EXPECT_TRUE(pDD->OnDown(false, 0.0f));  // a release is taken while open
  EXPECT_TRUE(g_Commits.empty());
  Accept(pDD);
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_TRUE(pDD->GetRows().empty());
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].context, Element(2));
  EXPECT_EQ(HeaderValue(pDD), Element(2));
  EXPECT_EQ(XID::FromU32(pDD->GetNDSGlobalContext()), Element(2));
}

// The entry the data names as current is the header's and the one the rows
// open on, without a commit; a refill that names another entry shows that
// one. An index outside the store leaves the first entry.
TEST_F(CVI22DDropDownTest, ItOpensOnTheEntryItsDataNamesAsCurrentWithoutCommittingIt) {
  vi2listtest::g_iCurrent = 3;
  g_Commits.clear();
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  EXPECT_EQ(HeaderValue(pDD), Element(3));
  EXPECT_EQ(XID::FromU32(pDD->GetNDSGlobalContext()), Element(3));
  Accept(pDD);
  ASSERT_TRUE(pDD->IsOpen());
  EXPECT_EQ(pDD->GetNDSDataIndex() + pDD->GetCursorRow(), 3);
  pDD->OnDown(true, 0.0f);
  Accept(pDD);
  ASSERT_EQ(g_Commits.size(), 1u);  // the person's accept alone
  EXPECT_EQ(g_Commits[0].context, Element(4));
  EXPECT_EQ(HeaderValue(pDD), Element(4));
  // The data now names the committed entry, later another one.
  for (const int32_t iCurrent : {4, 6}) {
    vi2listtest::g_iCurrent = iCurrent;
    pDD->MarkDirty(cVI2_2DP::kDirtyData);
    pDD->RefreshData();
    EXPECT_EQ(HeaderValue(pDD), Element(iCurrent));
  }
  Accept(pDD);
  EXPECT_EQ(pDD->GetNDSDataIndex() + pDD->GetCursorRow(), 6);
  EXPECT_EQ(g_Commits.size(), 1u);
}

TEST_F(CVI22DDropDownTest, ACurrentIndexOutsideTheStoreLeavesTheFirstEntry) {
  vi2listtest::g_iCurrent = 10;
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  EXPECT_EQ(HeaderValue(pDD), Element(0));
  Accept(pDD);
  EXPECT_EQ(pDD->GetNDSDataIndex() + pDD->GetCursorRow(), 0);
}

TEST_F(CVI22DDropDownTest, WhileOpenTheFirstElementHoldsAndLeftOrRightCloseWithoutCommitting) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  Accept(pDD);
  EXPECT_TRUE(pDD->OnUp(true, 0.0f));  // stays in the drop-down
  EXPECT_EQ(pDD->GetCursorRow(), 0);
  EXPECT_EQ(pDD->GetNDSDataIndex(), 0);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(pDD->OnDown(true, 0.0f));  // the end holds too
  EXPECT_EQ(pDD->GetNDSDataIndex() + pDD->GetCursorRow(), 9);
  EXPECT_FALSE(pDD->OnLeft(true, 0.0f));  // the focus may still move
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_TRUE(g_Commits.empty());
  EXPECT_EQ(HeaderValue(pDD), Element(0));
  Accept(pDD);
  EXPECT_FALSE(pDD->OnRight(false, 0.0f));
  EXPECT_FALSE(pDD->IsOpen());
  // Back closes an open drop-down and keeps the focus on it.
  Accept(pDD);
  EXPECT_TRUE(pDD->OnInputAction12(false));
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_FALSE(pDD->OnInputAction12(false));
  EXPECT_TRUE(g_Commits.empty());
}

TEST_F(CVI22DDropDownTest, ArrowsPulseOnlyWhereMoreElementsLie) {
  AddArrow();
  struct Case {
    int32_t iElements;
    int32_t iDowns;
    bool bUp, bDown;
  };
  // A pool of 5 shows 4 elements: 3 fit; 10 with the window at the top
  // only point down; moved to the end only up.
  const Case cases[] = {{3, 0, false, false}, {10, 0, false, true}, {10, 9, true, false}, {10, 5, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iElements << " " << c.iDowns);
    cVI2_2DDropDown* pDD = MakeDropDown(c.iElements);
    Accept(pDD);
    for (int i = 0; i < c.iDowns; ++i) pDD->OnDown(true, 0.0f);
    Draw(pDD);
    EXPECT_EQ(pDD->ShowedUpArrow(), c.bUp);
    EXPECT_EQ(pDD->ShowedDownArrow(), c.bDown);
    // The arrows go to the overlay layer, above the scene's items.
    const auto overlay = m_Rm.Records(static_cast<int32_t>(m_pScene->GetRenderLayer()) + 1);
    ASSERT_EQ(overlay.size(), static_cast<size_t>(c.bUp) + static_cast<size_t>(c.bDown));
    for (const XPrimitive& arrow : overlay) {
      EXPECT_EQ(arrow.m_TexID[0], 77u);
      EXPECT_FLOAT_EQ(arrow.fWidth, 16.0f);
      EXPECT_GE(arrow.iOrder, 20);
    }
    m_pScene->RemoveItem(pDD->GetID().GetIndex());
    for (uint16_t u = 9301; u <= 9304; ++u) m_pScene->RemoveItem(u);
  }
  // Closed, no arrows at all.
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  Draw(pDD);
  EXPECT_FALSE(pDD->ShowedDownArrow());
}

TEST_F(CVI22DDropDownTest, WithoutPreviewTheCursorStillSendsAndClosingSendsTheCommittedElementBack) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  cVI2_2DP* pTarget = Make(30, 0.0f, 0.0f);
  pDD->GetNDSID().m_SendToID = pTarget->GetID();
  ASSERT_FALSE(pDD->m_bCanPreview);
  Accept(pDD);
  pDD->OnDown(true, 0.0f);
  pDD->OnDown(true, 0.0f);
  EXPECT_EQ(XID::FromU32(pTarget->GetNDSGlobalContext()), Element(2));
  EXPECT_TRUE(g_Commits.empty());  // no data callback ran
  pDD->OnLeft(true, 0.0f);
  EXPECT_EQ(XID::FromU32(pTarget->GetNDSGlobalContext()), Element(0));

  // With preview the commit field's callback reads the element, flagged as
  // a preview and not as the user's write.
  // (Reopened, the cursor is where the closing left it: row 2.)
  pDD->m_bCanPreview = true;
  Accept(pDD);
  EXPECT_EQ(pDD->GetCursorRow(), 2);
  pDD->OnDown(true, 0.0f);
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].context, Element(3));
  EXPECT_TRUE(g_Commits[0].uFlags & 2u);
  EXPECT_FALSE(g_Commits[0].uFlags & cNDS_Query::NDSQUERY_USER_ACTION);
}

TEST_F(CVI22DDropDownTest, APointerReleaseOnTheHeaderOpensAndOneOutsideTheRowsClosesWithoutCommitting) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  const float fTop = m_p2D->GetUIHeight() * 0.5f - pDD->GetFinalPos()[1] - pDD->GetRect()[3] * 0.5f;
  // Outside the header while closed: stays closed.
  EXPECT_FALSE(pDD->OnPointerAccept(0.0f, fTop - 5.0f, false));
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_FALSE(pDD->OnPointerAccept(0.0f, fTop + 10.0f, true));  // a press does nothing
  EXPECT_FALSE(pDD->IsOpen());
  pDD->OnPointerAccept(0.0f, fTop + 10.0f, false);
  ASSERT_TRUE(pDD->IsOpen());
  EXPECT_EQ(pDD->GetRows().size(), 5u);
  pDD->OnDown(true, 0.0f);
  pDD->OnPointerAccept(0.0f, fTop + 500.0f, false);
  EXPECT_FALSE(pDD->IsOpen());
  EXPECT_TRUE(g_Commits.empty());
  EXPECT_EQ(HeaderValue(pDD), Element(0));
  // On a row: the cursor row (1, then 2) is committed.
  pDD->OnPointerAccept(0.0f, fTop + 10.0f, false);
  pDD->OnDown(true, 0.0f);
  pDD->OnPointerAccept(0.0f, fTop + 30.0f + 45.0f, false);
  EXPECT_FALSE(pDD->IsOpen());
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(HeaderValue(pDD), Element(2));
}

// Closed, the pointer finds the drop-down on its header, at the top of its
// rect, where the header is drawn; below it, over the place the rows take
// when open, it finds nothing. (The hit box used to be the header's size
// about the rect's middle, so a header could not be clicked.) Open, the
// whole rect is its own. The pointer comes in UI units, from the top: an
// 800 x 600 window's UI is 1920 x 1440 units, and a release on the header
// opens it (measured against the display's 600 pixels, it did not).
TEST_F(CVI22DDropDownTest, ClosedThePointerFindsItOnItsHeaderAndOpenOnItsWholeRect) {
  cVI2_2DDropDown* pDD = MakeDropDown(10);
  ASSERT_NE(pDD, nullptr);
  const vi2listtest::ScopedWindowSizes sizes(m_p2D);
  const float fX = pDD->GetFinalPos()[0], fY = pDD->GetFinalPos()[1];
  const float fTop = fY + pDD->GetRect()[3] * 0.5f;
  float afRect[4];
  pDD->GetWorldRect(afRect);
  EXPECT_FLOAT_EQ(afRect[1], fTop);
  for (const auto& [fAt, bHit] :
       {std::pair{fTop - 2.0f, true}, std::pair{fTop - 28.0f, true}, std::pair{fTop - 32.0f, false},
        std::pair{fY, false}, std::pair{fTop + 2.0f, false}}) {
    SCOPED_TRACE(fAt);
    EXPECT_EQ(pDD->ContainsUIPoint(fX, fAt), bHit);
    EXPECT_FALSE(pDD->ContainsUIPoint(fX + 101.0f, fAt));
  }
  const float fScreenTop = m_p2D->GetUIHeight() * 0.5f - fY - pDD->GetRect()[3] * 0.5f;
  pDD->OnPointerAccept(0.0f, fScreenTop + 10.0f, false);
  ASSERT_TRUE(pDD->IsOpen());
  EXPECT_TRUE(pDD->ContainsUIPoint(fX, fY));
  EXPECT_TRUE(pDD->ContainsUIPoint(fX, fTop - pDD->GetRect()[3] + 2.0f));
}

TEST_F(CVI22DDropDownTest, WithoutACurrentFocusTemplateTheHeaderHasNoHighlightAndWorks) {
  cVI2_2DDropDown* pDD = MakeDropDown(4, 5, false);
  ASSERT_NE(pDD->GetCurrentClone(), nullptr);
  EXPECT_EQ(pDD->GetCurrentFocus(), nullptr);
  pDD->SetFocused(true);
  Accept(pDD);
  pDD->OnDown(true, 0.0f);
  pDD->OnPointerMoved(0.0f, 0.0f);
  Accept(pDD);
  EXPECT_EQ(HeaderValue(pDD), Element(1));
}

// Frames or a header clone that get no id are refused and reported; the
// drop-down carries on without them: with no header to show it does not
// open, and drawing, moving and the pointer are harmless.
TEST_F(CVI22DDropDownTest, WhenItsFramesOrHeaderGetNoIdItCarriesOnWithoutThem) {
  struct Case {
    int32_t iIdsLeft;
    bool bHeaderFrame;
    const char* pszReport;
  };
  // None left: both frames refused; one: the header frame takes it, its
  // clone is refused.
  for (const Case& c : {Case{0, false, "m_pFrameCurrent != NULL"}, Case{1, true, "pCloned != NULL"}}) {
    SCOPED_TRACE(c.iIdsLeft);
    QebAssertCapture reports;
    cVI2_2DDropDown* pDD = MakeDropDown(10, 5, true, c.iIdsLeft);
    ASSERT_NE(pDD, nullptr);
    EXPECT_TRUE(reports.HasExpression(c.pszReport));
    EXPECT_TRUE(reports.HasExpression("m_pFrameList != NULL"));
    EXPECT_EQ(pDD->GetHeaderFrame() != nullptr, c.bHeaderFrame);
    EXPECT_EQ(pDD->GetCurrentClone(), nullptr);
    EXPECT_EQ(pDD->GetCurrentFocus(), nullptr);
    EXPECT_EQ(pDD->GetListFrame(), nullptr);
    EXPECT_FALSE(pDD->OnAccept(true, 0));
    EXPECT_FALSE(pDD->OnAccept(false, 0));
    EXPECT_FALSE(pDD->IsOpen());
    EXPECT_FALSE(pDD->OnPointerAccept(0.0f, 0.0f, false));
    EXPECT_FALSE(pDD->IsOpen());
    pDD->SetFocused(true);
    pDD->OnPointerMoved(0.0f, 0.0f);
    EXPECT_FALSE(pDD->OnDown(true, 0.0f));
    Draw(pDD);
    Place();
    EXPECT_TRUE(g_Commits.empty());
    m_pScene->Clear();
    m_pScene->Initialise(0);
  }
}

TEST_F(CVI22DDropDownTest, ItsEmbeddedScrollBarMovesTheWindowInWholeRows) {
  cVI2_2DDropDown* pDD = MakeDropDown(40);
  Accept(pDD);
  cVI2_2DScrollBar& bar = pDD->GetEmbeddedScrollBar();
  ASSERT_EQ(pDD->GetScrollBar(), &bar);
  cVI2_2DScrollBar::Measures m;
  ASSERT_EQ(bar.GetControlled(&m), pDD);
  EXPECT_TRUE(m.bDropDown);
  // Slider offsets that fall between rows: the window lands on a row.
  for (float fSlider : {3.0f, 17.5f, 41.0f, 66.6f}) {
    SCOPED_TRACE(fSlider);
    bar.SetSliderOffset(fSlider);
    bar.ApplySlider();
    const float fOffset = pDD->GetScrollOffset();
    EXPECT_EQ(std::fmod(fOffset, 30.0f), 0.0f) << fOffset;
    EXPECT_EQ(pDD->GetNDSDataIndex(), static_cast<int32_t>(fOffset) / 30);
  }
  // Dragged by the pointer: the window still lands on whole rows.
  bar.SetSliderOffset(0.0f);
  bar.ApplySlider();
  const float fSliderTop =
      m_p2D->GetUIHeight() * 0.5f - bar.GetFinalPos()[1] - bar.GetRect()[3] * 0.5f + bar.GetSliderOffset();
  gRFlowSystem.PointerPress(0.0f, fSliderTop + 2.0f);
  bar.OnPointerPressed(0.0f, fSliderTop + 2.0f);
  ASSERT_TRUE(bar.IsDragging());
  float fY = fSliderTop + 2.0f;
  for (float fDy : {7.0f, 13.0f, 4.5f}) {
    SCOPED_TRACE(fDy);
    const float fBefore = bar.GetSliderOffset();
    fY += fDy;
    gRFlowSystem.PointerMove(0.0f, fY);
    bar.OnPointerMoved(0.0f, fY);
    gRFlowSystem.EndPointerUpdate();
    EXPECT_GE(bar.GetSliderOffset(), fBefore);
    EXPECT_EQ(std::fmod(pDD->GetScrollOffset(), 30.0f), 0.0f) << pDD->GetScrollOffset();
  }
  EXPECT_GT(pDD->GetNDSDataIndex(), 0);
  bar.OnPointerReleased(0.0f, fY);
  gRFlowSystem.PointerRelease(0.0f, fY);
  // Moving the cursor moves the slider with it.
  bar.SetSliderOffset(0.0f);
  bar.ApplySlider();
  for (int i = 0; i < 10; ++i) pDD->OnDown(true, 0.0f);
  EXPECT_GT(bar.GetSliderOffset(), 0.0f);
}

TEST_F(CVI22DDropDownTest, TheDropDownBlockRoundTrips) {
  cVI2_2DDropDown* pDD = MakeDropDown(3);
  pDD->m_bCanPreview = true;
  Json::Value saved;
  ASSERT_TRUE(pDD->SaveJSON(saved));
  EXPECT_TRUE(saved.isMember("List"));
  cVI2_2DDropDown loaded;
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_EQ(loaded.m_CurrentTemplateID, pDD->m_CurrentTemplateID);
  EXPECT_EQ(loaded.m_CurrentFocusTemplateID, pDD->m_CurrentFocusTemplateID);
  EXPECT_TRUE(loaded.m_bCanPreview);
  EXPECT_EQ(loaded.m_TemplateID, pDD->m_TemplateID);
}

}  // namespace cVI2_2DDropDownTestCases
