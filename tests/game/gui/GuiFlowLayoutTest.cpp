#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowLayout.h"
#include "game/gui/GuiFlowView.h"

namespace {

// A book made atom by atom with sizes given by hand (no parsing, no
// measuring). Words are named by a letter.
class FlowBookBuilder {
 public:
  FlowBookBuilder() { m_Book.Append<Gui::FlowAtom>(Gui::kAtom_Space); }
  FlowBookBuilder& Page(uint32_t uAlign, uint8_t ParaGap) {
    auto* p = m_Book.Append<Gui::FlowPageAtom>(Gui::kAtom_Page);
    p->uAlign = uAlign;
    p->ParaGap = ParaGap;
    return *this;
  }
  FlowBookBuilder& Para(uint32_t uAlign, uint8_t LineGap) {
    auto* p = m_Book.Append<Gui::FlowParaAtom>(Gui::kAtom_Para);
    p->uAlign = uAlign;
    p->LineGap = LineGap;
    return *this;
  }
  FlowBookBuilder& Font(uint8_t Min, uint8_t Normal, uint8_t Max) {
    auto* p = m_Book.Append<Gui::FlowFontAtom>(Gui::kAtom_Font);
    p->pszName = "Font";
    p->MinSpace = Min;
    p->NormalSpace = Normal;
    p->MaxSpace = Max;
    return *this;
  }
  FlowBookBuilder& Word(const char* pszName, float fWidth, float fHeight = 10.0f) {
    auto* p = m_Book.Append<Gui::FlowWordAtom>(Gui::kAtom_Word);
    p->pBegin = pszName;
    p->pEnd = pszName + 1;
    p->fWidth = fWidth;
    p->fHeight = fHeight;
    return *this;
  }
  FlowBookBuilder& Space() {
    m_Book.Append<Gui::FlowAtom>(Gui::kAtom_Space);
    return *this;
  }
  // Words of those widths separated by spaces.
  FlowBookBuilder& Words(const char* pszNames, std::vector<float> widths) {
    for (size_t i = 0; i < widths.size(); ++i) {
      if (i > 0) Space();
      Word(pszNames + i, widths[i]);
    }
    return *this;
  }
  Gui::FlowBook& Close() {
    m_Book.Append<Gui::FlowAtom>(Gui::kAtom_Space);
    return m_Book;
  }

 private:
  Gui::FlowBook m_Book;
};

// Each page as its lines "ab|c" of word names, pages separated by '/'.
// Lines are told apart by their y.
std::string FlowLayoutPages(const Gui::FlowView& view) {
  std::string out;
  for (int32_t i = 0; i < view.GetPageCount(); ++i) {
    const Gui::FlowLeaf* pLeaf = view.GetPage(i);
    if (i > 0) out += '/';
    bool bFirst = true;
    float fLineY = 0.0f;
    for (const Gui::FlowAtom* p = pLeaf->pFirst; p && p != pLeaf->pEnd; p = p->pNext) {
      if (p->Kind != Gui::kAtom_Word) continue;
      const auto* w = static_cast<const Gui::FlowWordAtom*>(p);
      if (!bFirst && w->y != fLineY) out += '|';
      bFirst = false;
      fLineY = w->y;
      out += *w->pBegin;
    }
  }
  return out;
}

const Gui::FlowWordAtom* FlowLayoutWord(const Gui::FlowBook& book, char cName) {
  for (const Gui::FlowAtom* p = book.GetFirst(); p; p = p->pNext)
    if (p->Kind == Gui::kAtom_Word && *static_cast<const Gui::FlowWordAtom*>(p)->pBegin == cName)
      return static_cast<const Gui::FlowWordAtom*>(p);
  return nullptr;
}

// Words of 30, 20, 20 and 50 in a 60-wide box with spaces of 10: filling
// the first line ("ab", gap 0) leaves "c" alone with a gap of 40 (cost
// 1600); the cheapest layout breaks early, "a" (900) then "bc" (100), and
// the last line costs no gap. Lines go down from the top, 10 high with a
// line gap of 2.
TEST(GuiFlowLayoutTest, TheLeastCostBreaksBeatTheGreedyOnes) {
  FlowBookBuilder b;
  Gui::FlowBook& book = b.Page(Gui::kFlowPage_Top, 0)
                            .Para(Gui::kFlowAlign_Left, 2)
                            .Font(10, 10, 10)
                            .Words("abcd", {30, 20, 20, 50})
                            .Close();
  Gui::FlowLayout layout(book, 60.0f, 100.0f);
  Gui::FlowView view;
  ASSERT_TRUE(layout.Run(view));
  EXPECT_EQ(FlowLayoutPages(view), "a|bc|d");
  const struct {
    char cName;
    float x, y;
  } expected[] = {{'a', 0, 90}, {'b', 0, 78}, {'c', 30, 78}, {'d', 0, 66}};
  for (const auto& e : expected) {
    const Gui::FlowWordAtom* w = FlowLayoutWord(book, e.cName);
    EXPECT_EQ(w->x, e.x) << e.cName;
    EXPECT_EQ(w->y, e.y) << e.cName;
  }
}

// Everything on one line gives one page; a word wider than the box, or
// taller, cannot be placed and the layout fails leaving the view as it was.
TEST(GuiFlowLayoutTest, OneLineFitsAndOversizedWordsFail) {
  {
    FlowBookBuilder b;
    Gui::FlowBook& book = b.Page(1, 0).Para(4, 0).Font(1, 5, 9).Words("abc", {10, 10, 10}).Close();
    Gui::FlowLayout layout(book, 100.0f, 20.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view));
    EXPECT_EQ(FlowLayoutPages(view), "abc");
    EXPECT_EQ(view.GetPageCount(), 1);
  }
  // A last line that fills the width exactly, on the last line of the page,
  // adds no empty line or page.
  {
    FlowBookBuilder b;
    Gui::FlowBook& book = b.Page(1, 0).Para(4, 0).Font(0, 0, 0).Words("ab", {50, 50}).Close();
    Gui::FlowLayout layout(book, 100.0f, 10.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view));
    EXPECT_EQ(FlowLayoutPages(view), "ab");
  }
  for (float fHeight : {10.0f, 30.0f}) {
    FlowBookBuilder b;
    b.Page(1, 0).Para(4, 0).Font(1, 5, 9).Word("a", 10).Space().Word("b", fHeight == 30.0f ? 10.0f : 101.0f,
                                                                     fHeight);
    Gui::FlowBook& book = b.Close();
    Gui::FlowLayout layout(book, 100.0f, 20.0f);
    Gui::FlowView view;
    EXPECT_FALSE(layout.Run(view)) << fHeight;
    EXPECT_EQ(view.GetPageCount(), 0);
  }
}

// Two 10-high lines fit a 25-high page, the third goes to the next page;
// "{Page}" starts a page unless nothing is on the current one yet, and a
// paragraph at the top of a page adds no gap while one below a line adds
// the page's paragraph gap.
TEST(GuiFlowLayoutTest, PagesBreakWhenFullOrAskedAndGapsFollowTheParagraphs) {
  {
    FlowBookBuilder b;
    Gui::FlowBook& book = b.Page(1, 0).Para(4, 0).Font(5, 5, 5).Words("abc", {50, 50, 50}).Close();
    Gui::FlowLayout layout(book, 60.0f, 25.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view));
    EXPECT_EQ(FlowLayoutPages(view), "a|b/c");
    EXPECT_EQ(FlowLayoutWord(book, 'c')->y, 15.0f);
  }
  {
    FlowBookBuilder b;
    b.Page(1, 4).Page(1, 4).Para(4, 1).Font(5, 5, 5).Word("a", 10).Para(4, 1).Word("b", 10).Page(1, 4);
    Gui::FlowBook& book = b.Word("c", 10).Close();
    Gui::FlowLayout layout(book, 100.0f, 100.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view));
    EXPECT_EQ(FlowLayoutPages(view), "a|b/c");
    EXPECT_EQ(FlowLayoutWord(book, 'a')->y, 90.0f);  // no gap at the top
    EXPECT_EQ(FlowLayoutWord(book, 'b')->y, 76.0f);  // 90 - 4 - 10
    EXPECT_EQ(FlowLayoutWord(book, 'c')->y, 90.0f);
  }
}

// Spaces: a left-aligned line stretches its spaces up to the font's
// maximum; right alignment ends the line at the right end; justified lines
// end exactly there; centred lines split the rest. Spaces before the first
// or after the last word take no room.
TEST(GuiFlowLayoutTest, LinesAreAlignedByTheirParagraph) {
  const struct {
    uint32_t uAlign;
    float xa, xb, xc;
  } cases[] = {
      {Gui::kFlowAlign_Left, 0, 18, 36},       // free 70 over 2 spaces: 35, limited to 8
      {Gui::kFlowAlign_Right, 54, 72, 90},     // 100 - 30 - 2 x 8
      {Gui::kFlowAlign_Justified, 0, 45, 90},  // spaces of 35
      {0, 27, 45, 63},                         // (70 - 16) / 2
  };
  for (const auto& c : cases) {
    FlowBookBuilder b;
    b.Page(1, 0).Para(c.uAlign, 0).Font(2, 5, 8).Space().Words("abc", {10, 10, 10});
    Gui::FlowBook& book = b.Space().Close();
    Gui::FlowLayout layout(book, 100.0f, 10.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view)) << c.uAlign;
    EXPECT_EQ(FlowLayoutPages(view), "abc");
    EXPECT_EQ(FlowLayoutWord(book, 'a')->x, c.xa) << c.uAlign;
    EXPECT_EQ(FlowLayoutWord(book, 'b')->x, c.xb) << c.uAlign;
    EXPECT_EQ(FlowLayoutWord(book, 'c')->x, c.xc) << c.uAlign;
  }
}

// Pages aligned to the bottom, centred, or stretched over their gaps.
TEST(GuiFlowLayoutTest, PagesAreAlignedVertically) {
  const struct {
    uint32_t uAlign;
    float ya, yb;
  } cases[] = {
      {Gui::kFlowPage_Top, 90, 76},
      {Gui::kFlowPage_Bottom, 14, 0},     // lines 20 + gap 4 = 24 high
      {0xFFFFFFFFu, 52, 38},              // 100 - (100 - 24) / 2 = 62 at the top
      {Gui::kFlowPage_Stretched, 90, 0},  // the gap grows to 80
  };
  for (const auto& c : cases) {
    FlowBookBuilder b;
    b.Page(c.uAlign, 0).Para(4, 4).Font(5, 5, 5).Word("a", 50).Space().Word("b", 50);
    Gui::FlowBook& book = b.Close();
    Gui::FlowLayout layout(book, 60.0f, 100.0f);
    Gui::FlowView view;
    ASSERT_TRUE(layout.Run(view)) << c.uAlign;
    ASSERT_EQ(FlowLayoutPages(view), "a|b") << c.uAlign;
    EXPECT_EQ(FlowLayoutWord(book, 'a')->y, c.ya) << c.uAlign;
    EXPECT_EQ(FlowLayoutWord(book, 'b')->y, c.yb) << c.uAlign;
  }
}

// Corner items shorten the lines they overlap: a top-right item 40 high
// takes its width off lines whose top is above H - 40; a bottom-left item
// 15 high moves lines whose bottom is below 15 to its right.
TEST(GuiFlowLayoutTest, CornerItemsShortenTheLinesTheyOverlap) {
  Gui::BaseItem topRight(new Gui::BaseItemImpl(nullptr));
  topRight.SetSize(Gui::Point(30.0f, 40.0f));
  Gui::BaseItem bottomLeft(new Gui::BaseItemImpl(nullptr));
  bottomLeft.SetSize(Gui::Point(20.0f, 15.0f));
  FlowBookBuilder b;
  b.Page(1, 0).Para(4, 0).Font(5, 5, 5).Words("abcdefghij", {35, 35, 35, 35, 35, 35, 35, 35, 35, 35});
  Gui::FlowBook& book = b.Close();
  book.SetCorner(Gui::kCorner_TopRight, topRight.Get());
  book.SetCorner(Gui::kCorner_BottomLeft, bottomLeft.Get());
  Gui::FlowLayout layout(book, 100.0f, 60.0f);
  EXPECT_EQ(layout.AvailableWidth(50.0f, 60.0f), 70.0f);
  EXPECT_EQ(layout.AvailableWidth(10.0f, 20.0f), 80.0f);  // the top item starts above 20
  EXPECT_EQ(layout.AvailableWidth(20.0f, 30.0f), 70.0f);
  EXPECT_EQ(layout.AvailableWidth(15.0f, 20.0f), 100.0f);
  EXPECT_EQ(layout.AvailableWidth(61.0f, 70.0f), 0.0f);
  Gui::FlowView view;
  ASSERT_TRUE(layout.Run(view));
  // Words of 35 with spaces of 5: the four lines beside the top-right item
  // (70 wide) hold one word, the two beside the bottom-left one (80 wide)
  // hold two, which moves them right by 20.
  EXPECT_EQ(FlowLayoutPages(view), "a|b|c|d|ef|gh/i|j");
  EXPECT_EQ(FlowLayoutWord(book, 'e')->x, 20.0f);
  EXPECT_EQ(FlowLayoutWord(book, 'f')->x, 60.0f);
  EXPECT_EQ(FlowLayoutWord(book, 'a')->x, 0.0f);
}

}  // namespace
