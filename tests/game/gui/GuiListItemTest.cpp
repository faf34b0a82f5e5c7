#include "game/gui/GuiListItem.h"

#include <gtest/gtest.h>

#include <string>

#include "game/gui/GuiNavigation.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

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
  grid.RemoveChild(2);
  EXPECT_EQ(grid.GetFocus(0), 1);
  grid.SetFocus(1, 0);
  grid->MoveChildToEnd(0);
  EXPECT_EQ(grid.GetFocus(1), 1);
  EXPECT_EQ(grid.GetChild(0).GetName(), Gui::Hash("B"));
  grid->MoveChildToStart(1);
  EXPECT_EQ(grid.GetFocus(1), 0);
  grid.RemoveChild(0);
  grid.RemoveChild(0);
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
    grid.ReplaceChild(1, spare);
    EXPECT_EQ(capture.Count(), 1u);
  }
  EXPECT_EQ(grid.GetCount(), 1);
  EXPECT_TRUE(spare.GetParent().IsEmpty());
  grid.ReplaceChild(0, spare);
  EXPECT_EQ(grid.GetChild(0), spare);
  EXPECT_EQ(spare.GetSize() == Gui::Point(10.0f, 5.0f), true);
}

TEST(GuiListItemTest, FindNextChildVisitsSameNamedChildrenInOrder) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  Gui::BaseItem items[3];
  for (Gui::BaseItem& item : items) {
    item = GuiListItemTestChild("Same", 1.0f);
    grid.AddChild(GuiListItemTestChild("Other", 1.0f));
    grid.AddChild(item);
  }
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
  EXPECT_TRUE(grid.FindChild("%s", "Plain.Leaf").IsEmpty());
  EXPECT_FALSE(grid.FindChild("%s", "Plain").IsEmpty());
  const std::string strLong(255, 'x');
  QebAssertCapture capture;
  EXPECT_TRUE(grid.FindChild("%s", strLong.c_str()).IsEmpty());
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_TRUE(grid.FindChild("%sy", strLong.c_str()).IsEmpty());
  EXPECT_TRUE(capture.HasExpression("(Size >= 0) && (Size < sizeof(Buff))"));
}

TEST(GuiNavigationTest, AMissingChannelReadsMinusOne) {
  Gui::InitNavigationChannels([](const char* pszName) -> int32_t {
    return std::string(pszName) == "Select" ? 4 : -1;
  });
  EXPECT_EQ(Gui::GetSelectChannel(), 4);
  EXPECT_EQ(Gui::GetNavigateTabLeftChannel(), -1);
  EXPECT_EQ(Gui::GetSelectRightChannel(), -1);
}

}  // namespace
