// The selector: its steps with and without wrapping, the lit arrows, the
// page-controller mode, the element's query, the text it shows and its copy.
#include "common/ui/cVI2_PCSelector.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "VI2ItemTestSupport.h"
#include "VI2ListTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVI2_PCSelectorTestCases {

using vi2listtest::Element;
using vi2listtest::g_Commits;

class CVI2PCSelectorTest : public vi2listtest::ListStage {
 protected:
  // Builds a selector that is already filled: it sets the active flags, the field that supplies
  // the elements and the local field used to query the shown one, then refreshes. Whatever the
  // test data should contain must be set before the call, because the refresh here reads it.
  // Returns null after a recorded failure, so callers assert on the result before using it if they
  // want to stop cleanly.
  cVI2_PCSelector* MakeSelector(int32_t n) {
    auto* pSel = static_cast<cVI2_PCSelector*>(
        m_pScene->CreateItem(VI2UI_TYPE_PC_SELECTOR, XID(VI2UI_TYPE_PC_SELECTOR, 9200).ToU32(), 0));
    EXPECT_NE(pSel, nullptr);
    if (!pSel) return nullptr;
    pSel->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    pSel->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, vi2listtest::kTableField);
    pSel->m_LocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
    vi2listtest::g_iElements = n;
    // The selector is marked as needing data so that the refresh fills the list instead of keeping
    // what it had.
    pSel->MarkDirty(cVI2_2DP::kDirtyData);
    pSel->RefreshData();
    return pSel;
  }
};

// Covers both ends, the middle, and lists of no and one element. With five elements and wrapping,
// a step left from 0 gives 4 and a step right from 4 gives 0; an empty list stays at 0 in both
// directions.
TEST_F(CVI2PCSelectorTest, StepsStopAtTheEndsOrWrapAround) {
  struct Case {
    int32_t iElements;
    bool bWrap;
    int32_t iFrom;
    bool bNext;
    int32_t iTo;
  };
  const Case cases[] = {
      {5, false, 0, false, 0}, {5, true, 0, false, 4}, {5, true, 4, true, 0}, {5, false, 4, true, 4},
      {5, false, 2, true, 3},  {5, true, 2, false, 1}, {0, true, 0, false, 0}, {0, true, 0, true, 0},
      {1, true, 0, true, 0},
  };
  cVI2_PCSelector* pSel = MakeSelector(5);
  ASSERT_NE(pSel, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iElements << (c.bWrap ? " wrap " : " ") << c.iFrom << (c.bNext ? "+" : "-"));
    // Count and index are written straight into the selector, without a refill, so one selector
    // serves all the cases.
    pSel->SetNDSDataMaxElements(c.iElements);
    pSel->SetNDSDataIndex(c.iFrom);
    pSel->m_bDataWrap = c.bWrap ? 1 : 0;
    // The step reports the input as handled even when the index cannot move.
    EXPECT_TRUE(c.bNext ? pSel->OnRight(true, 0.0f) : pSel->OnLeft(true, 0.0f));
    EXPECT_EQ(pSel->GetNDSDataIndex(), c.iTo);
    // The last step is 1 for left and 2 for right. It is recorded, and the arrow lit, even at an
    // end without wrapping, so the player still sees a response.
    EXPECT_EQ(pSel->GetLastStep(), c.bNext ? 2 : 1);
    EXPECT_EQ(pSel->IsRightLit(), c.bNext);
    EXPECT_EQ(pSel->IsLeftLit(), !c.bNext);
  }
}

TEST_F(CVI2PCSelectorTest, AStepMakesTheElementCurrentAndSendsItAndAReleaseOnlyClearsTheArrow) {
  cVI2_PCSelector* pSel = MakeSelector(5);
  cVI2_2DP* pTarget = Make(30, 0.0f, 0.0f);
  // The receiver is set before the step, since the step itself sends the new element to it.
  pSel->GetNDSID().m_SendToID = pTarget->GetID();
  ASSERT_TRUE(pSel->OnRight(true, 0.0f));
  EXPECT_EQ(pSel->GetDataList()->GetSelection(0), 1);
  EXPECT_EQ(m_p2D->GetDataSystem().m_LastListSelection, Element(1));
  EXPECT_EQ(XID::FromU32(pTarget->GetNDSGlobalContext()), Element(1));
  EXPECT_TRUE(pSel->m_bDataChanged);

  // Clears what the press marked, so the flags read below come from the release alone: it asks for
  // a redraw but for no new data.
  pSel->ClearDirty(0xFFu);
  EXPECT_TRUE(pSel->OnRight(false, 0.0f));
  EXPECT_EQ(pSel->GetNDSDataIndex(), 1);
  EXPECT_FALSE(pSel->IsLeftLit() || pSel->IsRightLit());
  EXPECT_TRUE(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance);
  EXPECT_FALSE(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyData);
}

TEST_F(CVI2PCSelectorTest, TheRefreshQueriesTheShownElementThroughTheLocalField) {
  cVI2_PCSelector* pSel = MakeSelector(5);
  ASSERT_EQ(pSel->GetNDSDataMaxElements(), 5);
  // The one query so far comes from the refresh in MakeSelector.
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].context, Element(0));
  EXPECT_EQ(XID::FromU32(pSel->GetNDSGlobalContext()), Element(0));
  g_Commits.clear();
  pSel->OnRight(true, 0.0f);
  pSel->OnRight(true, 0.0f);
  // The steps ask nothing themselves. Two steps followed by one refresh give a single query, for
  // element 2, where the selector ended up.
  pSel->RefreshData();
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].context, Element(2));
  EXPECT_EQ(g_Commits[0].iIndex, 2);
  // The refresh also clears the recorded step.
  EXPECT_EQ(pSel->GetLastStep(), 0);
  EXPECT_EQ(pSel->GetDataList()->GetSelection(0), 2);
  // Without a local field and with a plain field nothing is asked.
  g_Commits.clear();
  pSel->m_LocalFieldID = 0;
  pSel->OnLeft(true, 0.0f);
  pSel->RefreshData();
  EXPECT_TRUE(g_Commits.empty());
}

// The entry the data names as current is the one shown (its text asked
// for, no write); a step of the player's survives a refill naming the same
// entry, another entry named is shown. An index outside the store shows the
// first entry.
TEST_F(CVI2PCSelectorTest, ItShowsTheEntryItsDataNamesAsCurrentWithoutWritingIt) {
  // Set before the selector is made, because its first refresh already reads the current entry.
  vi2listtest::g_iCurrent = 3;
  cVI2_PCSelector* pSel = MakeSelector(5);
  EXPECT_EQ(pSel->GetNDSDataIndex(), 3);
  EXPECT_EQ(XID::FromU32(pSel->GetNDSGlobalContext()), Element(3));
  for (const vi2listtest::Commit& c : g_Commits) EXPECT_FALSE(c.uFlags & cNDS_Query::NDSQUERY_USER_ACTION);
  // The step goes from 3 to 4 while the data still names 3. As the named entry has not changed,
  // the refill keeps the player's 4.
  pSel->OnRight(true, 0.0f);
  pSel->MarkDirty(cVI2_2DP::kDirtyData);
  pSel->RefreshData();
  EXPECT_EQ(pSel->GetNDSDataIndex(), 4);
  // Now the data names another entry than before, and that overrides the player's step.
  vi2listtest::g_iCurrent = 1;
  pSel->MarkDirty(cVI2_2DP::kDirtyData);
  pSel->RefreshData();
  EXPECT_EQ(pSel->GetNDSDataIndex(), 1);
  EXPECT_EQ(XID::FromU32(pSel->GetNDSGlobalContext()), Element(1));
  for (const vi2listtest::Commit& c : g_Commits) EXPECT_FALSE(c.uFlags & cNDS_Query::NDSQUERY_USER_ACTION);
}

TEST_F(CVI2PCSelectorTest, ACurrentIndexOutsideTheStoreShowsTheFirstEntry) {
  // Five elements have the indices 0 to 4, so 5 is the first one outside.
  vi2listtest::g_iCurrent = 5;
  cVI2_PCSelector* pSel = MakeSelector(5);
  EXPECT_EQ(pSel->GetNDSDataIndex(), 0);
  EXPECT_EQ(XID::FromU32(pSel->GetNDSGlobalContext()), Element(0));
}

TEST_F(CVI2PCSelectorTest, InPageControllerModeAStepOnlyMovesTheIndexAndTheRefreshOnlyRedraws) {
  cVI2_PCSelector* pSel = MakeSelector(5);
  cVI2_2DP* pTarget = Make(30, 0.0f, 0.0f);
  pSel->GetNDSID().m_SendToID = pTarget->GetID();
  pSel->m_bSSPageController = 1;
  // Removes the traces of the first fill, so that everything checked below is the work of the
  // step.
  g_Commits.clear();
  pSel->ClearDirty(0xFFu);
  pSel->m_bDataChanged = 0;
  EXPECT_TRUE(pSel->OnRight(true, 0.0f));
  EXPECT_EQ(pSel->GetNDSDataIndex(), 1);
  EXPECT_TRUE(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyData);
  EXPECT_TRUE(pSel->m_bDataChanged);
  EXPECT_EQ(pSel->GetDataList()->GetSelection(0), 0);  // not made current
  EXPECT_EQ(pTarget->GetNDSGlobalContext(), 0u);       // not sent
  // Without this the appearance flag could be left over from the step and would prove nothing
  // about the refresh.
  pSel->ClearDirty(cVI2_2DP::kDirtyAppearance);
  EXPECT_TRUE(pSel->RefreshData());
  EXPECT_FALSE(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyData);
  EXPECT_TRUE(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance);
  EXPECT_TRUE(g_Commits.empty());
  // The index keeps the step although the list's selection stayed at 0: the refresh does not pull
  // it back to the selected element.
  EXPECT_EQ(pSel->GetNDSDataIndex(), 1);
}

TEST_F(CVI2PCSelectorTest, ACloneHasItsOwnCopyOfTheValues) {
  cVI2_PCSelector* pSel = MakeSelector(3);
  pSel->m_bDataWrap = 1;
  pSel->m_Justifcation = 2;
  std::unique_ptr<XIDBase> pClone(pSel->Clone());
  auto* pCopy = static_cast<cVI2_PCSelector*>(pClone.get());
  // The copy is owned by the unique_ptr and is not added to the scene here, so the test gives its
  // index back to the scene's allocator itself.
  m_pScene->GetIDAllocator().FreeUniqueID(pCopy->GetID().GetIndex());
  ASSERT_NE(pCopy->GetDataList()->GetStore(), pSel->GetDataList()->GetStore());
  EXPECT_EQ(pCopy->GetDataList()->GetCount(), 3);
  EXPECT_EQ(pCopy->m_Justifcation, 2);
  EXPECT_TRUE(pCopy->m_bDataWrap);
  // The source goes; the copy's values stay readable (and are freed once).
  m_pScene->RemoveItem(pSel->GetID().GetIndex());
  EXPECT_EQ(pCopy->GetDataList()->GetID(2), Element(2));
}

// The values saved are chosen per field, and wrapping is left off, so a loader that mixed up the
// flags would show. The missing font is reported through an assertion, yet saving and loading both
// succeed.
TEST_F(CVI2PCSelectorTest, TheSelectorsBlockRoundTrips) {
  QebAssertCapture reports;  // no font manager: the default font is missing
  cVI2_PCSelector* pSel = MakeSelector(2);
  pSel->m_bForceUppercase = 1;
  pSel->m_bSSPageController = 1;
  pSel->m_Justifcation = 0;
  pSel->m_FontYAdjust = 2.5f;
  pSel->m_TextColourG = 0.25f;
  Json::Value saved;
  ASSERT_TRUE(pSel->SaveJSON(saved));
  cVI2_PCSelector loaded;
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_TRUE(loaded.m_bForceUppercase);
  EXPECT_FALSE(loaded.m_bDataWrap);
  EXPECT_TRUE(loaded.m_bSSPageController);
  EXPECT_EQ(loaded.m_Justifcation, 0);
  EXPECT_FLOAT_EQ(loaded.m_FontYAdjust, 2.5f);
  EXPECT_FLOAT_EQ(loaded.m_TextColourG, 0.25f);
  EXPECT_EQ(loaded.m_LocalFieldID, pSel->m_LocalFieldID);
  EXPECT_TRUE(reports.HasExpression("m_pFont != NULL"));
}

// Uses the item stage in place of the list stage, as these checks need fonts and drawing but no
// data.
class CVI2PCSelectorTextTest : public vi2itemtest::ItemStage {};

TEST_F(CVI2PCSelectorTextTest, CapitalsAreStoredAndShownAndTheSameTextAgainChangesNothing) {
  if (!StartFonts()) GTEST_SKIP() << "no DejaVu font";
  auto* pSel = Make<cVI2_PCSelector>(VI2UI_TYPE_PC_SELECTOR, 5);
  pSel->SetRect(0.0f, 0.0f, 300.0f, 40.0f);
  pSel->m_bForceUppercase = 1;
  pSel->SetText("Turn time", false);
  EXPECT_STREQ(pSel->GetText().c_str(), "TURN TIME");
  const float fWidth = pSel->GetTextWidth();
  EXPECT_GT(fWidth, 0.0f);
  // The width is a whole number: cutting off the fraction changes nothing.
  EXPECT_EQ(fWidth, static_cast<float>(static_cast<int>(fWidth)));
  pSel->ClearDirty(0xFFu);
  // The comparison is made on the capitals: "turn time" becomes the stored "TURN TIME", so no
  // redraw is requested.
  pSel->SetText("turn time", true);
  EXPECT_EQ(pSel->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  EXPECT_FALSE(pSel->GetFlags() & cVI2_2DP::kFlagItem25);
  EXPECT_FLOAT_EQ(pSel->GetTextWidth(), fWidth);
  // The box and the text: glyphs in black after the quad.
  const auto records = Draw(pSel);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].uKind, XPrimitive::kQuad);
  EXPECT_EQ(records[1].uKind, XPrimitive::kFont);
  EXPECT_FLOAT_EQ(records[1].aafCornerColours[0][0], 0.0f);
  // An empty text clears it and draws only the box.
  pSel->SetText("", false);
  EXPECT_TRUE(pSel->GetText().IsEmpty());
  EXPECT_EQ(Draw(pSel).size(), 1u);
}

}  // namespace cVI2_PCSelectorTestCases
