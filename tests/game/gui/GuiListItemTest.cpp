/*
 * Tests the grid as a container of child items: layout in a row, focus, operations by index, item
 * or name, dotted paths, rotation, and building from a description. Most tests fill a grid with
 * small named children from one helper and compare indices or placements after each change. Focus
 * is stored per user as a child index, so it has to be adjusted whenever children are removed or
 * moved. Wrong indices are expected to raise an assert report and change nothing. A last test
 * covers the lookup of navigation channels by name.
 */
#include "game/gui/GuiListItem.h"

#include <gtest/gtest.h>

#include <string>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The height is fixed at 5, so the tests vary only the width. Children are visible by default
// because the row layout skips hidden ones.
Gui::BaseItem GuiListItemTestChild(const char* pszName, float fWidth, uint32_t uFlags = Gui::kBaseFlag_Visible) {
  Gui::BaseItem item(new Gui::BaseItemImpl(nullptr));
  item->SetName(Gui::Hash(pszName));
  item.SetFlags(uFlags, 0);
  item.SetSize(Gui::Point(fWidth, 5.0f));
  return item;
}

TEST(GuiListItemTest, GridsArrangeVisibleChildrenInARow) {
  struct Case {
    uint32_t uFlags;
    float fFirstX, fSecondX;
  };
  // With a width of 100 and children 10 and 20 wide, the reversed row fills from the right: 100 -
  // 10 = 90, then 90 - 20 = 70. Forward it gives 0 and 0 + 10 = 10; counting the hidden child
  // would give 50 instead. Row together with Column lays out as Row alone.
  const Case kCases[] = {
      {Gui::kBaseFlag_Row | Gui::kBaseFlag_Reversed, 90.0f, 70.0f},
      {Gui::kBaseFlag_Row | Gui::kBaseFlag_Column, 0.0f, 10.0f},
      {Gui::kBaseFlag_Row, 0.0f, 10.0f},
  };
  for (const Case& c : kCases) {
    Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
    grid.SetFlags(c.uFlags, 0);
    grid.SetSize(Gui::Point(100.0f, 50.0f));
    grid.AddChild(GuiListItemTestChild("A", 10.0f));
    grid.AddChild(GuiListItemTestChild("Hidden", 40.0f, 0));
    grid.AddChild(GuiListItemTestChild("B", 20.0f));
    grid->SetChildPosition(1, Gui::Point(7.0f, 7.0f));
    EXPECT_EQ(grid.GetSize() == Gui::Point(100.0f, 50.0f), true);
    EXPECT_EQ(grid->GetChildPlacement(0).tx, c.fFirstX) << c.uFlags;
    EXPECT_EQ(grid->GetChildPlacement(2).tx, c.fSecondX) << c.uFlags;
    // A hidden child keeps its place and takes no room.
    EXPECT_EQ(grid->GetChildPlacement(1).tx, 7.0f);
    EXPECT_EQ(grid->GetChildPlacement(2).ty, 0.0f);
  }
}

TEST(GuiListItemTest, FocusIndicesFollowRemovalsAndMoves) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  for (const char* psz : {"A", "B", "C"}) grid.AddChild(GuiListItemTestChild(psz, 1.0f));
  EXPECT_EQ(grid.GetFocus(0), -1);
  grid.SetFocus(0, 2);
  // Removing the focused last child moves the focus to the new last one, from 2 to 1.
  grid.RemoveChild(2);
  EXPECT_EQ(grid.GetFocus(0), 1);
  grid.SetFocus(1, 0);
  // The focus stays with the item, not the index: A goes from 0 to 1, and user 1's focus goes with
  // it. Moving A back to the start returns it to 0.
  grid->MoveChildToEnd(0);
  EXPECT_EQ(grid.GetFocus(1), 1);
  EXPECT_EQ(grid.GetChild(0).GetName(), Gui::Hash("B"));
  grid->MoveChildToStart(1);
  EXPECT_EQ(grid.GetFocus(1), 0);
  grid.RemoveChild(0);
  grid.RemoveChild(0);
  // With no children left the focus is -1, the same as before any was set.
  EXPECT_EQ(grid.GetFocus(0), -1);
  QebAssertCapture capture;
  grid.SetFocus(0, 255);
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(GuiListItemTest, ReplacingAtTheCountIsRefused) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  grid.AddChild(GuiListItemTestChild("A", 10.0f));
  Gui::BaseItem spare = GuiListItemTestChild("Spare", 1.0f);
  {
    QebAssertCapture capture;
    // Index 1 is one past the last child, and replacing does not append: the call is reported, the
    // count stays 1 and the spare gets no parent.
    grid.ReplaceChild(1, spare);
    EXPECT_EQ(capture.Count(), 1u);
  }
  EXPECT_EQ(grid.GetCount(), 1);
  EXPECT_TRUE(spare.GetParent().IsEmpty());
  grid.ReplaceChild(0, spare);
  EXPECT_EQ(grid.GetChild(0), spare);
  // The replacement takes over the size of the child it replaces: the spare was 1 by 5 and is now
  // 10 by 5.
  EXPECT_EQ(spare.GetSize() == Gui::Point(10.0f, 5.0f), true);
}

// The handle's child operations by item and by name act on the first
// matching child and do nothing when none matches.
TEST(GuiListItemTest, TheGridHandleActsOnChildrenByItemAndByName) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  // The test keeps its own handles to both items, so they outlive their removal and b can still be
  // asked for its parent at the end.
  Gui::BaseItem a = GuiListItemTestChild("A", 1.0f), b = GuiListItemTestChild("B", 1.0f);
  grid.AddChild(a);
  grid.AddChildToStart(b);  // B, A
  grid.InsertChild(1, GuiListItemTestChild("C", 1.0f));  // B, C, A
  EXPECT_EQ(grid.GetChild(1).GetName(), Gui::Hash("C"));
  grid.MoveChildToStart(a);  // A, B, C
  EXPECT_EQ(grid.GetChild(0), a);
  grid.MoveChildToEnd(Gui::Hash("B"));  // A, C, B
  EXPECT_EQ(grid.GetChild(2), b);
  grid.SetFocus(3, b);
  EXPECT_EQ(grid.GetFocus(3), 2);
  grid.SetChildPosition(b, Gui::Point(4.0f, 5.0f));
  EXPECT_EQ(grid.GetChildPosition(2) == Gui::Point(4.0f, 5.0f), true);
  EXPECT_EQ(grid.GetChildPosition(b) == Gui::Point(4.0f, 5.0f), true);
  Gui::BaseItem d = GuiListItemTestChild("D", 1.0f);
  grid.ReplaceChild(Gui::Hash("C"), d);  // A, D, B
  EXPECT_EQ(grid.GetChild(1), d);
  grid.RemoveChild(a);
  // An unknown name or an item that is not a child is ignored, so of A, D and B only A has gone
  // and the count is 2.
  grid.RemoveChild(Gui::Hash("Nobody"));
  Gui::BaseItem stranger = GuiListItemTestChild("Stranger", 1.0f);
  grid.RemoveChild(stranger);
  grid.MoveChildToEnd(stranger);
  EXPECT_EQ(grid.GetCount(), 2);  // D, B
  grid.RemoveChild(Gui::Hash("D"));
  EXPECT_EQ(grid.GetChild(0), b);
  grid.RemoveAllChildren();
  EXPECT_EQ(grid.GetCount(), 0);
  EXPECT_TRUE(b.GetParent().IsEmpty());
  // Item-level operations go to the grid itself.
  grid.SetEnabled(true);
  EXPECT_TRUE(grid.AreAllFlags(Gui::kBaseFlag_Enabled));
  grid.SetEnabled(false);
  EXPECT_FALSE(grid.AreAnyFlags(Gui::kBaseFlag_Enabled));
  grid.SetName(Gui::Hash("Grid"));
  EXPECT_EQ(grid.AsBaseItem().GetName(), Gui::Hash("Grid"));
}

// A child's rotation reads back in degrees and setting it keeps the child's
// translation; an index outside the children is reported.
TEST(GuiListItemTest, AChildsRotationKeepsItsPosition) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  Gui::BaseItem child = GuiListItemTestChild("A", 1.0f);
  grid.AddChild(child);
  // A position away from zero, so that a rotation which overwrote the translation would show.
  grid.SetChildPosition(0, Gui::Point(12.0f, -3.0f));
  for (const float fDegrees : {0.0f, 30.0f, 90.0f, -45.0f, 179.0f}) {
    grid.SetChildRotation(child, fDegrees);
    // The angle needs a tolerance for rounding, while the position is compared exactly because it
    // must not change at all.
    EXPECT_NEAR(grid.GetChildRotation(0), fDegrees, 1e-3f);
    EXPECT_EQ(grid.GetChildPosition(0) == Gui::Point(12.0f, -3.0f), true) << fDegrees;
  }
  QebAssertCapture capture;
  // Index 1 equals the child count and is already out of range: it reads as 0 degrees with a
  // report. The -1 below makes the second report.
  EXPECT_EQ(grid.GetChildRotation(1), 0.0f);
  grid.SetChildRotation(-1, 10.0f);
  EXPECT_EQ(capture.Count(), 2u);
}

TEST(GuiListItemTest, FindNextChildVisitsSameNamedChildrenInOrder) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  Gui::BaseItem items[3];
  // The grid ends up as Other, Same, Other, Same, Other, Same, with the matches at 1, 3 and 5.
  for (Gui::BaseItem& item : items) {
    item = GuiListItemTestChild("Same", 1.0f);
    grid.AddChild(GuiListItemTestChild("Other", 1.0f));
    grid.AddChild(item);
  }
  // The iterator is the caller's own index, starting at 0 and advanced by each call. Once nothing
  // is left it rests at the child count, 6, and further calls stay there.
  int32_t iIterator = 0;
  for (const Gui::BaseItem& item : items) EXPECT_EQ(grid.FindNextChild(Gui::Hash("Same"), iIterator), item);
  EXPECT_TRUE(grid.FindNextChild(Gui::Hash("Same"), iIterator).IsEmpty());
  EXPECT_TRUE(grid.FindNextChild(Gui::Hash("Same"), iIterator).IsEmpty());
  EXPECT_EQ(iIterator, 6);
}

TEST(GuiListItemTest, DottedPathsNeedListsAndFormattedPathsAreBounded) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  Gui::GridItem inner(new Gui::GridItemImpl(nullptr));
  inner->SetName(Gui::Hash("Inner"));
  inner.AddChild(GuiListItemTestChild("Leaf", 1.0f));
  grid.AddChild(inner.AsBaseItem());
  grid.AddChild(GuiListItemTestChild("Plain", 1.0f));
  EXPECT_EQ(grid.FindChild("%s.%s", "Inner", "Leaf").GetName(), Gui::Hash("Leaf"));
  // Plain exists but has no children to search, so the path finds nothing rather than stopping at
  // Plain.
  EXPECT_TRUE(grid.FindChild("%s", "Plain.Leaf").IsEmpty());
  EXPECT_FALSE(grid.FindChild("%s", "Plain").IsEmpty());
  // The path buffer holds 256 bytes with the terminator. 255 characters just fit, so the name is
  // simply not found; the extra y below makes 256, which is reported.
  const std::string strLong(255, 'x');
  QebAssertCapture capture;
  EXPECT_TRUE(grid.FindChild("%s", strLong.c_str()).IsEmpty());
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_TRUE(grid.FindChild("%sy", strLong.c_str()).IsEmpty());
  EXPECT_TRUE(capture.HasExpression("(Size >= 0) && (Size < sizeof(Buff))"));
}

// A grid description with two children and one placement: the second
// child keeps the identity placement.
TEST(GuiListItemTest, AGridIsBuiltFromItsDescription) {
  Gui::FoundationInit();
  Gui::DescriptionWriter writer(false);
  writer.ItemHeader(Gui::GridItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("Panel"), 0x3, 0xFF, 0xFF, 100.0f, 50.0f,
                    Gui::Hash(""));
  // The child count follows the grid's own header, and each child is then written in full, in
  // order.
  writer.U32(2);
  writer.ItemHeader(Gui::BaseItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("First"), 0x7, 0xFF, 0xFF, 1.0f, 1.0f,
                    Gui::Hash(""));
  writer.ItemHeader(Gui::TextItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("Second"), 0x1, 0xFF, 0xFF, 2.0f, 2.0f,
                    Gui::Hash(""));
  // The text item's own fields follow its header: a length and that many characters without a
  // terminator, and later the font size byte, 24, and the alignment by name.
  writer.U32(4);
  writer.Raw("Font", 4);
  writer.HashField(Gui::Hash(""));
  writer.U8(24);
  for (int32_t i = 0; i < 12; ++i) writer.U8(static_cast<uint8_t>(i));
  writer.HashField(Gui::Hash("Right"));
  // One placement for two children: it goes to the first, as x 10, y -5 and 90 degrees.
  writer.U32(1);
  writer.Float(10.0f);
  writer.Float(-5.0f);
  writer.Float(90.0f);
  writer.U32(0);  // a trailing count of a bigger description: ignored
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks = {{Gui::Hash("Panel").Value(), writer.Bytes()}};
  std::vector<uint8_t> file;
  std::string strWhy;
  ASSERT_TRUE(Gui::WriteDataFile(blocks, 0, false, file, strWhy));
  ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "test"));
  // Declared outside the block so that it still holds the grid after item is gone, until the
  // Release before the shutdown.
  Gui::GridItem grid;
  {
    Gui::BaseItem item;
    ASSERT_TRUE(item.Create(Gui::Hash("Panel")));
    grid = Gui::GridItem(item);
  }
  ASSERT_TRUE(grid.IsValid());
  ASSERT_EQ(grid.GetCount(), 2);
  Gui::TextItem second(grid.FindChild("%s", "Second"));
  ASSERT_TRUE(second.IsValid());
  EXPECT_EQ(second->GetFontSize(), 24.0f);
  EXPECT_EQ(second->GetAlignment(), Gui::TextItemImpl::kAlign_Right);
  const Gui::Placement first = grid->GetChildPlacement(0);
  EXPECT_EQ(first.tx, 10.0f);
  EXPECT_EQ(first.ty, -5.0f);
  // 90 degrees maps (1, 0) to (0, 1).
  const Gui::Point turned = first.Apply(Gui::Point(1.0f, 0.0f));
  EXPECT_NEAR(turned.x, 10.0f, 1e-5f);
  EXPECT_NEAR(turned.y, -4.0f, 1e-5f);
  EXPECT_EQ(grid->GetChildPlacement(1).a, 1.0f);
  EXPECT_EQ(grid->GetChildPlacement(1).tx, 0.0f);
  grid.Release();
  Gui::FoundationShutdown();
}

TEST(GuiNavigationTest, AMissingChannelReadsMinusOne) {
  // Stands in for the channel lookup: it knows one name and answers -1 for the rest, which the
  // getters must pass on unchanged.
  Gui::InitNavigationChannels([](const char* pszName) -> int32_t {
    return std::string(pszName) == "Select" ? 4 : -1;
  });
  EXPECT_EQ(Gui::GetSelectChannel(), 4);
  EXPECT_EQ(Gui::GetNavigateTabLeftChannel(), -1);
  EXPECT_EQ(Gui::GetSelectRightChannel(), -1);
}

}  // namespace
