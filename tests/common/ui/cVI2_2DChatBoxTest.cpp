// The chat box over a chat store: measuring once per font, the line count
// its scroll bar sees, keeping the newest message in view only while the
// slider is at the end, drawing only what overlaps the box, and the store's
// bounds on what other players send.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "VI2ItemTestSupport.h"
#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_ChatStore.h"

namespace cVI2_2DChatBoxTestCases {

using Box = cVI2_2DChatBox;

class CVI22DChatBoxTest : public vi2itemtest::ItemStage {
 protected:
  void SetUp() override {
    ItemStage::SetUp();
    cVI2_ChatStore::SetCurrent(&m_Store);
    if (!StartFonts()) GTEST_SKIP() << "no DejaVu font";
    m_pFont = m_pFonts->GetDefaultFont();
    m_pBox = Make<Box>(VI2UI_TYPE_CHAT_BOX, 400);
    m_pBox->SetFont(m_pFont);
    // Five lines of the 20-pixel font fit.
    m_pBox->SetRect(960.0f, 500.0f, 300.0f, 5.0f * m_pFont->GetLineHeight());
  }
  void TearDown() override {
    cVI2_ChatStore::SetCurrent(nullptr);
    ItemStage::TearDown();
  }
  void WithBar() {
    m_pBar = Make<cVI2_2DScrollBar>(VI2UI_TYPE_SCROLLBAR, 401);
    m_pBar->SetRect(1120.0f, 500.0f, 20.0f, 200.0f);
    m_pBar->SetControlledItem(m_pBox->GetID());
    m_pBox->SetScrollBarLink(m_pBar->GetID());
  }
  void Step() { m_Scene.Update(0.0, 1.0f / 60.0f); }
  void AddLines(int n) {
    for (int i = 0; i < n; ++i) m_Store.Add(("line " + std::to_string(m_iNext++)).c_str());
  }
  // The scroll offset that shows the last lines.
  float EndOffset() const {
    cVI2_2DScrollBar::Measures m;
    m_pBar->GetControlled(&m);
    return static_cast<float>(m.uRange);
  }

  cVI2_ChatStore m_Store;
  FM_Font* m_pFont = nullptr;
  Box* m_pBox = nullptr;
  cVI2_2DScrollBar* m_pBar = nullptr;
  int m_iNext = 0;
};

TEST_F(CVI22DChatBoxTest, NothingIsDrawnBeforeTheFirstUpdateThenEveryMessageIsMeasured) {
  AddLines(3);
  EXPECT_TRUE(Draw(m_pBox).empty());
  EXPECT_FALSE(m_pBox->IsLaidOut());
  Step();
  EXPECT_TRUE(m_pBox->IsLaidOut());
  const float fLine = m_pFont->GetLineHeight();
  for (size_t i = 0; i < m_Store.GetCount(); ++i) {
    EXPECT_FLOAT_EQ(m_Store.GetMessage(i).m_fHeight, fLine) << i;
    EXPECT_EQ(m_Store.GetMessage(i).m_uFontID, m_pFont->GetXID().ToU32()) << i;
  }
  EXPECT_EQ(m_pBox->GetNDSDataMaxElements(), 3);
  EXPECT_EQ(m_pBox->GetRowHeight(), static_cast<int32_t>(fLine));
  EXPECT_EQ(m_pBox->GetRowCount(), 6);
  // "line 0" .. "line 2": five glyphs each with a space between.
  // One quad a character ("line 0" .. "line 2").
  EXPECT_EQ(Draw(m_pBox).size(), 18u);
  EXPECT_EQ(m_pBox->GetDrawnCount(), 3u);
}

TEST_F(CVI22DChatBoxTest, WithoutABarTheBoxMeasuresAgainEveryUpdateAndNeverScrolls) {
  AddLines(12);
  Step();
  EXPECT_TRUE(m_pBox->IsRelayoutPending());
  m_Store.GetMessage(0).m_fHeight = 999.0f;
  Step();
  EXPECT_FLOAT_EQ(m_Store.GetMessage(0).m_fHeight, m_pFont->GetLineHeight());
  EXPECT_EQ(m_pBox->GetScrollOffset(), 0.0f);
  AddLines(1);
  Step();
  EXPECT_EQ(m_pBox->GetScrollOffset(), 0.0f);
  // The count seen only moves with a bar.
  EXPECT_EQ(m_pBox->GetMessageCountSeen(), 0);
  Draw(m_pBox);
  EXPECT_EQ(m_pBox->GetDrawnFirst(), 0u);
  EXPECT_GT(m_pBox->GetDrawnCount(), 0u);
  EXPECT_FALSE(m_pBox->OnScrollAction8(false, 0.0f));
  EXPECT_FALSE(m_pBox->OnWheel(1.0f));
  EXPECT_TRUE(m_pBox->OnScrollAction9(false, 0.0f));
}

TEST_F(CVI22DChatBoxTest, TheNewestMessageStaysInViewOnlyWhileTheSliderIsAtTheEnd) {
  WithBar();
  AddLines(20);
  Step();
  // The first update scrolls to the end.
  EXPECT_FALSE(m_pBox->IsRelayoutPending());
  EXPECT_EQ(m_pBox->GetMessageCountSeen(), 20);
  EXPECT_GT(EndOffset(), 0.0f);
  EXPECT_FLOAT_EQ(m_pBox->GetScrollOffset(), EndOffset());
  Draw(m_pBox);
  EXPECT_EQ(m_pBox->GetDrawnFirst() + m_pBox->GetDrawnCount(), 20u);
  // A new message: still at the end, which moved.
  const float fBefore = m_pBox->GetScrollOffset();
  AddLines(1);
  Step();
  EXPECT_GT(m_pBox->GetScrollOffset(), fBefore);
  EXPECT_FLOAT_EQ(m_pBox->GetScrollOffset(), EndOffset());
  Draw(m_pBox);
  EXPECT_EQ(m_pBox->GetDrawnFirst() + m_pBox->GetDrawnCount(), 21u);
  // Scrolled to the top, new messages leave the view alone.
  EXPECT_TRUE(m_pBox->OnScrollAction7(false, 0.0f));
  EXPECT_EQ(m_pBox->GetScrollOffset(), 0.0f);
  AddLines(2);
  Step();
  EXPECT_EQ(m_pBox->GetScrollOffset(), 0.0f);
  Draw(m_pBox);
  EXPECT_EQ(m_pBox->GetDrawnFirst(), 0u);
  // Paging down through the box moves the view; to the end catches up.
  EXPECT_TRUE(m_pBox->OnScrollAction10(false, 0.0f));
  EXPECT_GT(m_pBox->GetScrollOffset(), 0.0f);
  EXPECT_TRUE(m_pBox->OnScrollAction8(false, 0.0f));
  EXPECT_FLOAT_EQ(m_pBox->GetScrollOffset(), EndOffset());
}

TEST_F(CVI22DChatBoxTest, MessagesWhollyOutsideTheBoxAreNotDrawn) {
  WithBar();
  AddLines(30);
  Step();
  Draw(m_pBox);
  // Five lines fit; a partly shown one either side may be drawn.
  EXPECT_GE(m_pBox->GetDrawnCount(), 5u);
  EXPECT_LE(m_pBox->GetDrawnCount(), 7u);
  EXPECT_GE(m_pBox->GetDrawnFirst(), 23u);
  EXPECT_TRUE(m_pBox->OnScrollAction7(false, 0.0f));
  Draw(m_pBox);
  EXPECT_EQ(m_pBox->GetDrawnFirst(), 0u);
  EXPECT_LE(m_pBox->GetDrawnCount(), 7u);
}

TEST_F(CVI22DChatBoxTest, AFontChangeMeasuresEveryMessageAgain) {
  WithBar();
  m_Store.Add("a message long enough to wrap over more than one line of this narrow box");
  AddLines(2);
  Step();
  const float fOneFont = m_Store.GetMessage(0).m_fHeight;
  EXPECT_GT(fOneFont, m_pFont->GetLineHeight());
  const XID big = m_pFonts->AddFont("DejaVuSans", 32, 1001);
  ASSERT_TRUE(big.IsValid());
  m_pFonts->Update();
  FM_Font* pBig = m_pFonts->GetFont(big);
  ASSERT_NE(pBig, nullptr);
  m_pBox->SetFont(pBig);
  Step();
  for (size_t i = 0; i < m_Store.GetCount(); ++i)
    EXPECT_EQ(m_Store.GetMessage(i).m_uFontID, big.ToU32()) << i;
  EXPECT_GT(m_Store.GetMessage(0).m_fHeight, fOneFont);
  EXPECT_FLOAT_EQ(m_Store.GetMessage(1).m_fHeight, pBig->GetLineHeight());
}

TEST_F(CVI22DChatBoxTest, AnyMessageAPeerSendsIsLaidOutInBoundedLines) {
  WithBar();
  // No space to break at, a glyph wider than a 4-pixel box, many lines.
  m_Store.Add(std::string(20000, 'W').c_str());
  std::string strLines;
  for (int i = 0; i < 500; ++i) strLines += "x\n";
  m_Store.Add(strLines.c_str());
  m_pBox->SetRect(960.0f, 500.0f, 4.0f, 100.0f);
  Step();
  // The lines of the box's table; the overflow on the last line goes on in
  // draws of the longest line.
  const uint32_t uMostLines = FM_Font::kMaxLines + 20000 / FM_Font::kMaxLineChars + 1;
  const float fMost = static_cast<float>(uMostLines) * m_pFont->GetLineHeight();
  for (size_t i = 0; i < m_Store.GetCount(); ++i) {
    EXPECT_GT(m_Store.GetMessage(i).m_fHeight, 0.0f) << i;
    EXPECT_LE(m_Store.GetMessage(i).m_fHeight, fMost) << i;
  }
  Draw(m_pBox);
  EXPECT_GT(m_pBox->GetDrawnCount(), 0u);
}

TEST_F(CVI22DChatBoxTest, TheStoreBoundsMessagesTextsAndMarkers) {
  cVI2_ChatStore store;
  for (uint32_t i = 0; i < cVI2_ChatStore::kMaxMessages + 10; ++i) store.Add(std::to_string(i).c_str());
  EXPECT_EQ(store.GetCount(), cVI2_ChatStore::kMaxMessages);
  EXPECT_EQ(store.GetMessage(0).m_Text, "10");
  // A text cut at the bound loses the whole last character.
  std::string strLong(cVI2_ChatStore::kMaxTextBytes - 1, 'a');
  strLong += "\xE2\x82\xAC";
  store.Add(strLong.c_str());
  EXPECT_EQ(store.GetMessages().back().m_Text, std::string(cVI2_ChatStore::kMaxTextBytes - 1, 'a'));
  // Markers past the end go; the others are put in order.
  std::vector<FM_ColourMarker> markers(3);
  markers[0].uIndex = 3;
  markers[1].uIndex = 99;
  markers[2].uIndex = 1;
  store.Add("abcd", markers);
  const auto& kept = store.GetMessages().back().m_Markers;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].uIndex, 1u);
  EXPECT_EQ(kept[1].uIndex, 3u);
  store.Add(nullptr);
  EXPECT_TRUE(store.GetMessages().back().m_Text.empty());
  EXPECT_EQ(store.GetMessages().back().m_fHeight, -1.0f);
  // A store that goes is no longer the current one.
  {
    auto pStore = std::make_unique<cVI2_ChatStore>();
    cVI2_ChatStore::SetCurrent(pStore.get());
  }
  EXPECT_EQ(cVI2_ChatStore::GetCurrent(), nullptr);
}

TEST_F(CVI22DChatBoxTest, TheBlockRoundTripsAndAResetGivesTheDefaults) {
  m_pBox->m_Align = 2;
  m_pBox->m_nLineSpace = 4;
  m_pBox->m_bVerticalAlignment = true;
  m_pBox->m_shadow_offsetx = 7.0f;
  Json::Value saved;
  ASSERT_TRUE(m_pBox->SaveJSON(saved));
  Box* pLoaded = Make<Box>(VI2UI_TYPE_CHAT_BOX, 402);
  ASSERT_TRUE(pLoaded->LoadJSON(saved));
  EXPECT_EQ(pLoaded->m_Align, 2);
  EXPECT_EQ(pLoaded->m_nLineSpace, 4);
  EXPECT_TRUE(pLoaded->m_bVerticalAlignment);
  EXPECT_FLOAT_EQ(pLoaded->m_shadow_offsetx, 7.0f);
  EXPECT_EQ(pLoaded->GetFont(), m_pFont);
  // Without the key the centring stays as it is.
  saved["chat_box"].removeMember("m_bVerticalAlignment");
  pLoaded->m_bVerticalAlignment = false;
  ASSERT_TRUE(pLoaded->LoadJSON(saved));
  EXPECT_FALSE(pLoaded->m_bVerticalAlignment);
  std::unique_ptr<Box> pClone(static_cast<Box*>(m_pBox->Clone()));
  EXPECT_EQ(pClone->m_nLineSpace, 4);
  EXPECT_EQ(pClone->GetFont(), m_pFont);
  EXPECT_FALSE(pClone->HasNoValue());
  m_pBox->Reset();
  EXPECT_EQ(m_pBox->m_nLineSpace, 0);
  EXPECT_TRUE(m_pBox->IsRelayoutPending());
  EXPECT_FALSE(m_pBox->IsLaidOut());
  EXPECT_FLOAT_EQ(m_pBox->GetRect()[2], 200.0f);
  EXPECT_FLOAT_EQ(m_pBox->GetRect()[3], 30.0f);
}

}  // namespace cVI2_2DChatBoxTestCases
