#include <gtest/gtest.h>

#include <string>

#include "GuiFlowTestSupport.h"
#include "GuiTestTexts.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFlowArena.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// DejaVu Sans at 32 (advances / 64), spaces of 4 to 12 (normally 6); pages
// aligned to the top, left-aligned paragraphs with a line gap of 4.
class GuiFlowItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!flowtest::RegisterDejaVu("Sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    flowtest::LoadRecords({flowtest::PageRecord("StdPage", 1, 8), flowtest::ParaRecord("StdPara", 4, 4),
                           flowtest::FontRecord("StdFont", "Sans", 32.0f, 4, 6, 12),
                           flowtest::ItemRecord("Logo", 30.0f, 40.0f, Gui::BaseItemImpl::g_TypeId),
                           flowtest::ItemRecord("Dot", 16.0f, 16.0f, Gui::BaseItemImpl::g_TypeId)});
    m_Flow = Gui::FlowItem(new Gui::FlowItemImpl(nullptr));
    m_Flow.SetFlags(Gui::kBaseFlag_Visible, 0);
    m_Flow.SetSize(Gui::Point(200.0f, 100.0f));
  }
  void TearDown() override {
    m_Flow = Gui::FlowItem();
    Gui::TypeLibReset();
    Gui::FoundationShutdown();
    Gui::FontDescriptor::ReleaseAll();
  }
  void SubmitPass() { m_Flow->Submit(0, Gui::Placement()); }
  std::string ShownWords() const { return flowtest::ShownWords(*m_Flow.Get()); }

  Gui::FlowItem m_Flow;
};

// "Hello" is 5191 / 64 = 81.109375 wide and "Will" 58.3125: one line, the
// space stretched to the maximum of 12. A new text answers its page count
// at once; the old page stays on show until the submit pass swaps.
TEST_F(GuiFlowItemTest, ANewTextIsShownAfterTheNextSubmitPass) {
  EXPECT_EQ(m_Flow.GetPageCount(), 0);
  m_Flow.SetText("Hello Will");
  EXPECT_EQ(m_Flow.GetPageCount(), 1);
  SubmitPass();
  EXPECT_EQ(m_Flow.GetPage(), 0);
  EXPECT_EQ(ShownWords(), "Hello@0,68 Will@93.1094,68");

  m_Flow.SetText("Will{Page}Hello{Page}Will");
  EXPECT_EQ(m_Flow.GetPageCount(), 3);
  EXPECT_EQ(ShownWords(), "Hello@0,68 Will@93.1094,68");
  {
    QebAssertCapture capture;
    m_Flow.GetPage();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.Records()[0].strReport.find("!AreAnyFlags(kFlowFlag_ReplaceFlow)"), std::string::npos);
  }
  SubmitPass();
  EXPECT_EQ(m_Flow.GetPage(), 0);
  EXPECT_EQ(ShownWords(), "Will@0,68");
  m_Flow.RequestPage(1);
  EXPECT_EQ(m_Flow.GetPage(), 0);
  SubmitPass();
  EXPECT_EQ(m_Flow.GetPage(), 1);
  EXPECT_EQ(ShownWords(), "Hello@0,68");
  // A page outside the flow shows nothing.
  m_Flow.RequestPage(3);
  SubmitPass();
  EXPECT_EQ(m_Flow.GetPage(), -1);
  EXPECT_EQ(ShownWords(), "<none>");

  m_Flow.SetText("");
  EXPECT_EQ(m_Flow.GetPageCount(), 0);
  SubmitPass();
  EXPECT_EQ(m_Flow.GetPage(), -1);
}

// A word wider than the flow cannot be placed: the flow shows a lone "!".
// In a flow too small even for that there are no pages.
TEST_F(GuiFlowItemTest, AFlowThatCannotBeLaidOutShowsAnExclamationMark) {
  m_Flow.SetText(
      "Hello Will Hello Will Hello Will Hello Will Hello Will Hello Will "
      "WillWillWillWill");
  EXPECT_STREQ(m_Flow->GetText().c_str(), "!");
  EXPECT_EQ(m_Flow.GetPageCount(), 1);
  SubmitPass();
  EXPECT_EQ(ShownWords(), "!@0,68");

  m_Flow.SetSize(Gui::Point(5.0f, 100.0f));
  m_Flow.SetText("Hello");
  EXPECT_EQ(m_Flow.GetPageCount(), 0);
}

// A font the GUI cannot find is reported when measuring and the flow
// shows "!" in the standard font.
TEST_F(GuiFlowItemTest, AMissingFontIsReported) {
  flowtest::LoadRecords({flowtest::PageRecord("StdPage", 1, 8), flowtest::ParaRecord("StdPara", 4, 4),
                         flowtest::FontRecord("StdFont", "Sans", 32.0f, 4, 6, 12),
                         flowtest::FontRecord("Odd", "NoSuchFace", 32.0f, 4, 6, 12)});
  QebAssertCapture capture;
  m_Flow.SetText("a{Font Odd}b");
  bool bReported = false;
  for (const auto& record : capture.Records())
    bReported |= record.strReport.find("Font has not been found") != std::string::npos;
  EXPECT_TRUE(bReported);
  EXPECT_STREQ(m_Flow->GetText().c_str(), "!");
  EXPECT_EQ(m_Flow.GetPageCount(), 1);
}

// Inline items are the children of the page that shows them, placed by
// their atoms from the flow's centre; a corner item is a child of every
// page, in its corner. Prepare records the page's font runs (one per font
// shown), the submit pass gives each a draw order, and hiding the flow
// releases them.
TEST_F(GuiFlowItemTest, InlineAndCornerItemsArePlacedAsChildren) {
  m_Flow.SetText("{Icon tr Logo}Hello {Item Dot}{Page}Will");
  ASSERT_EQ(m_Flow.GetPageCount(), 2);
  EXPECT_EQ(m_Flow->GetCount(), 0);
  EXPECT_EQ(m_Flow->Submit(5, Gui::Placement()), 6);  // one font run
  EXPECT_TRUE(m_Flow->IsPrepared());
  ASSERT_EQ(m_Flow->GetCount(), 2);
  // The dot: after "Hello" (81.109375) and a space of 12 (free width
  // 200 - 30 - 97.109375 over one space, limited to 12) on the line
  // [68, 100] beside the corner item; 16 high at y = 68.
  Gui::BaseItemImpl* pDot = m_Flow->GetChild(0);
  EXPECT_EQ(pDot->GetName(), Gui::Hash("Dot"));
  EXPECT_EQ(m_Flow->GetChildPosition(0),
            Gui::Point(81.109375f + 12.0f + 8.0f - 100.0f, 68.0f + 8.0f - 50.0f));
  EXPECT_EQ(m_Flow->GetChild(1)->GetName(), Gui::Hash("Logo"));
  EXPECT_EQ(m_Flow->GetChildPosition(1), Gui::Point(85.0f, 30.0f));

  m_Flow.RequestPage(1);
  SubmitPass();
  ASSERT_EQ(m_Flow->GetCount(), 1);
  EXPECT_EQ(m_Flow->GetChild(0)->GetName(), Gui::Hash("Logo"));
  EXPECT_EQ(pDot->GetRefs(), 1);  // held by the book alone

  m_Flow.SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(m_Flow->Submit(5, Gui::Placement()), 5);
  EXPECT_FALSE(m_Flow->IsPrepared());
  EXPECT_EQ(m_Flow->GetShownPage()->pFontRuns, nullptr);
}

// The words point into the flow's text: a text from the text library is
// kept as the flow's own copy, so a language change leaves the page on show
// readable.
TEST_F(GuiFlowItemTest, ALanguageChangeLeavesTheShownTextIntact) {
  GuiTestTexts::Set("Flow.Key", "Hello Will");
  {
    Gui::Text text;  // library text: not to be kept past the change
    ASSERT_TRUE(text.SetFromKey(Gui::Hash("Flow.Key")));
    ASSERT_TRUE(text.IsLibraryText());
    m_Flow.SetText(text);
  }
  SubmitPass();
  GuiTestTexts::Clear();
  GuiTestTexts::Set("Other", "Something else entirely");
  EXPECT_EQ(ShownWords(), "Hello@0,68 Will@93.1094,68");
  GuiTestTexts::Clear();
}

// Requests larger than a buffer less its link are refused with the arena's
// report; the largest allowed one fits a fresh buffer.
TEST(GuiFlowArenaTest, OversizedRequestsAreRefusedAndReported) {
  Gui::FlowArena arena("Book->m_Alloc - Size >= Book->m_Buffs->m_Buff");
  QebAssertCapture capture;
  EXPECT_EQ(arena.Allocate(Gui::FlowArena::kLargestRequest + 1), nullptr);
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_NE(capture.Records()[0].strReport.find("Book->m_Alloc - Size >= Book->m_Buffs->m_Buff"),
            std::string::npos);
  EXPECT_EQ(arena.GetBufferCount(), 0u);
  EXPECT_NE(arena.Allocate(8), nullptr);
  auto* pLargest = static_cast<uint8_t*>(arena.Allocate(Gui::FlowArena::kLargestRequest));
  ASSERT_NE(pLargest, nullptr);
  pLargest[Gui::FlowArena::kLargestRequest - 1] = 1;  // inside (the sanitizer checks)
  EXPECT_EQ(arena.GetBufferCount(), 2u);
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(GuiFlowMarkupTest, StrippingRemovesTheTagsAndTheirRuns) {
  const struct {
    const char* pszText;
    const char* pszStripped;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"{Page}a{Para}b", "ab"},
      {"x{Page Intro}y{Para Big}z", "xyz"},
      {"{font Big}{icon tl A}{item B}c{font}{icon}{item}", "c"},
      {"{Font Big}c", "{Font Big}c"},  // only the spellings listed go
      {"{Para unclosed", "{Para unclosed"},
      {"{Pa{Page}ra}x", "x"},  // a removal can make another
  };
  for (const auto& c : cases)
    EXPECT_STREQ(Gui::StripFlowMarkup(Gui::Text(c.pszText)).c_str(), c.pszStripped) << c.pszText;
}

}  // namespace
