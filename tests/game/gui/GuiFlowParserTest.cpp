#include <gtest/gtest.h>

#include "GuiFlowTestSupport.h"
#include "GuiTestTexts.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowParser.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class GuiFlowParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    Gui::TypeLibAdd(Gui::FlowItemImpl::g_TypeId, &Gui::FlowItemImpl::Factory);
  }
  void TearDown() override {
    Gui::TypeLibReset();
    Gui::FoundationShutdown();
  }
  static std::string Parse(const char* pszText) {
    Gui::FlowBook book;
    EXPECT_TRUE(Gui::FlowParser::Parse(book, pszText));
    return flowtest::Atoms(book);
  }
};

// With the standard records present: white space runs and white space after
// a page or paragraph start give no atom; a leading run gives one; tags
// without a record are words; page, paragraph and font settings come from
// the records, copied by the bare tags.
TEST_F(GuiFlowParserTest, TheTextBecomesAtomsWithSettingsFromTheRecords) {
  flowtest::LoadRecords({flowtest::PageRecord("StdPage", 1, 7), flowtest::ParaRecord("StdPara", 4, 3),
                         flowtest::FontRecord("StdFont", "Arial", 20.0f, 2, 5, 9),
                         flowtest::FontRecord("Big", "Serif", 40.0f, 1, 2, 3),
                         flowtest::PageRecord("Low", 2, 11)});
  struct Case {
    const char* pszText;
    const char* pszAtoms;
  } const cases[] = {
      {"", "SS"},
      {"a  b", "SPAF(Arial)W(a)SW(b)S"},
      {"a \n\tb", "SPAF(Arial)W(a)SW(b)S"},
      {"  a", "SSPAF(Arial)W(a)S"},
      {"{Page} a{Para}  b", "SPAF(Arial)W(a)AW(b)S"},
      {"{Bold}", "SPAF(Arial)W({)W(Bold})S"},
      {"{font X}", "SPAF(Arial)W({)W(font)SW(X})S"},
      // A font switch keeps the space pending: "x {Font Big} y" has one space.
      {"x {Font Big} y", "SPAF(Arial)W(x)SF(Serif)W(y)S"},
      // Missing records: the tag is a word, after the ensures it made.
      {"{Font Nope}", "SPAF(Arial)W({Font Nope})S"},
      {"{Page Nope}", "SPAF(Arial)W({Page Nope})S"},
      {"{Para Nope}x", "SPAF(Arial)W({Para Nope})W(x)S"},
      {"{Item Nope}", "SPAF(Arial)W({Item Nope})S"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.pszText), c.pszAtoms) << c.pszText;

  Gui::FlowBook book;
  ASSERT_TRUE(Gui::FlowParser::Parse(book, "a{Page Low}{Page}{Para}b"));
  const Gui::FlowAtom* p = book.GetFirst();
  std::vector<const Gui::FlowAtom*> atoms;
  for (; p; p = p->pNext) atoms.push_back(p);
  ASSERT_EQ(flowtest::Atoms(book), "SPAF(Arial)W(a)PPAW(b)S");
  const auto* pStd = static_cast<const Gui::FlowPageAtom*>(atoms[1]);
  const auto* pLow = static_cast<const Gui::FlowPageAtom*>(atoms[5]);
  const auto* pCopy = static_cast<const Gui::FlowPageAtom*>(atoms[6]);
  EXPECT_EQ(pStd->uAlign, 1u);
  EXPECT_EQ(pStd->ParaGap, 7);
  EXPECT_EQ(pLow->uAlign, 2u);
  EXPECT_EQ(pLow->ParaGap, 11);
  EXPECT_EQ(pCopy->uAlign, 2u);  // {Page} copies the current page
  EXPECT_EQ(pCopy->ParaGap, 11);
  const auto* pPara = static_cast<const Gui::FlowParaAtom*>(atoms[7]);
  EXPECT_EQ(pPara->uAlign, 4u);
  EXPECT_EQ(pPara->LineGap, 3);
  const auto* pFont = static_cast<const Gui::FlowFontAtom*>(atoms[3]);
  EXPECT_EQ(pFont->fSize, 20.0f);
  EXPECT_EQ(pFont->Colour, 0xFF102030u);
  EXPECT_EQ(pFont->MinSpace, 2);
  EXPECT_EQ(pFont->NormalSpace, 5);
  EXPECT_EQ(pFont->MaxSpace, 9);
}

// Without any record the defaults stand: a centred page with no gap, the
// font "Font" at 30.
TEST_F(GuiFlowParserTest, WithoutRecordsTheDefaultsStand) {
  Gui::FlowBook book;
  ASSERT_TRUE(Gui::FlowParser::Parse(book, "x"));
  ASSERT_EQ(flowtest::Atoms(book), "SPAF(Font)W(x)S");
  const auto* pPage = static_cast<const Gui::FlowPageAtom*>(book.GetFirst()->pNext);
  EXPECT_EQ(pPage->uAlign, 0xFFFFFFFFu);
  EXPECT_EQ(pPage->ParaGap, 0);
  const auto* pFont = static_cast<const Gui::FlowFontAtom*>(pPage->pNext->pNext);
  EXPECT_EQ(pFont->fSize, 30.0f);
  EXPECT_EQ(pFont->Colour, 0xFFFFFFFFu);
}

// Inline items become item atoms holding a reference; a corner item takes
// no place in the text and a second one in the same corner replaces the
// first. The book lets both go.
TEST_F(GuiFlowParserTest, InlineAndCornerItemsAreBuiltFromRecords) {
  flowtest::LoadRecords({flowtest::ItemRecord("Logo", 30.0f, 40.0f, Gui::BaseItemImpl::g_TypeId),
                         flowtest::ItemRecord("Star", 10.0f, 10.0f, Gui::BaseItemImpl::g_TypeId)});
  Gui::BaseItemImpl* pInline = nullptr;
  Gui::BaseItem corner;
  {
    Gui::FlowBook book;
    ASSERT_TRUE(Gui::FlowParser::Parse(book, "a {Item Star} b{Icon tr Star}{Icon tr Logo}"));
    EXPECT_EQ(flowtest::Atoms(book), "SPAF(Font)W(a)SISW(b)S");
    const Gui::FlowAtom* p = book.GetFirst();
    while (p->Kind != Gui::kAtom_Item) p = p->pNext;
    pInline = static_cast<const Gui::FlowItemAtom*>(p)->pItem;
    ASSERT_NE(pInline, nullptr);
    EXPECT_EQ(pInline->GetRefs(), 1);
    EXPECT_EQ(pInline->GetSize(), Gui::Point(10.0f, 10.0f));
    for (int32_t i : {Gui::kCorner_BottomLeft, Gui::kCorner_BottomRight, Gui::kCorner_TopLeft})
      EXPECT_EQ(book.GetCorner(i), nullptr) << i;
    corner = Gui::BaseItem(book.GetCorner(Gui::kCorner_TopRight));
    ASSERT_TRUE(corner.IsValid());
    EXPECT_EQ(corner.GetName(), Gui::Hash("Logo"));
    EXPECT_EQ(corner->GetRefs(), 2);
  }
  EXPECT_EQ(corner->GetRefs(), 1);  // the book's reference is gone
}

// A flow item whose text holds an item tag naming its own record would
// build itself for ever: each level holds the next as an inline item until
// the nesting limit, where the tag stays a word.
TEST_F(GuiFlowParserTest, ItemsNestOnlyToTheLimit) {
  if (!flowtest::RegisterDejaVu("Font")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Gui::DescriptionWriter self(false);
  self.HashField(Gui::Hash("Self"));
  self.HashField(Gui::FlowItemImpl::g_TypeId);
  self.U32(0);
  Gui::DescriptionWriter header(false);
  header.ItemHeader(Gui::Hash(""), Gui::Hash(""), Gui::Hash("Self"), 0x1, 0xFF, 0xFF, 400.0f, 400.0f,
                    Gui::Hash(""));
  self.Raw(header.Bytes().data() + 8, static_cast<uint32_t>(header.Bytes().size() - 8));
  self.U32(0);  // children
  self.U32(0);  // placements
  self.HashField(Gui::Hash("SelfText"));
  flowtest::LoadRecords({}, {{Gui::Hash("Self").Value(), self.Bytes()}});
  GuiTestTexts::Set("SelfText", "{Item Self}");
  {
    Gui::FlowBook book;
    ASSERT_TRUE(Gui::FlowParser::Parse(book, "{Item Self}"));
    const Gui::FlowBook* pBook = &book;
    int32_t iDepth = 0;
    for (;;) {
      const std::string strAtoms = flowtest::Atoms(*pBook);
      if (strAtoms != "SPAF(Font)IS") {
        EXPECT_EQ(strAtoms, "SPAF(Font)W({Item Self})S");
        break;
      }
      ++iDepth;
      ASSERT_LE(iDepth, Gui::FlowParser::kMaxNesting);
      const Gui::FlowAtom* p = pBook->GetFirst();
      while (p->Kind != Gui::kAtom_Item) p = p->pNext;
      auto* pItem = Gui::KindCast<Gui::FlowItemImpl>(static_cast<const Gui::FlowItemAtom*>(p)->pItem);
      ASSERT_NE(pItem, nullptr);
      ASSERT_NE(pItem->GetNewBook(), nullptr);
      EXPECT_EQ(pItem->GetPageCount(), 1);
      pBook = pItem->GetNewBook();
    }
    EXPECT_EQ(iDepth, Gui::FlowParser::kMaxNesting);
  }
  GuiTestTexts::Clear();
  Gui::FontDescriptor::ReleaseAll();
}

}  // namespace
