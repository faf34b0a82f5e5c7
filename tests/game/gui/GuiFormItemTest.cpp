#include <gtest/gtest.h>

#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiTypeLib.h"

namespace {

bool GuiFormItemTestAccept(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  return pEvent->GetType() == Gui::kEvent_FormEnter;
}

Gui::BaseItem GuiFormItemTestChild(Gui::FormItem& form, const char* pszName) {
  Gui::BaseItem child(new Gui::BaseItemImpl(nullptr));
  child.SetName(Gui::Hash(pszName));
  child.SetFlags(Gui::kBaseFlag_Visible, 0);
  form.AddChild(child);
  return child;
}

bool GuiFormItemTestNavigate(Gui::BaseItemImpl* pTo, int32_t iType, Gui::BaseItemImpl* pFrom, int32_t iUser) {
  Gui::UserEventImpl event(iType, pFrom, iUser);
  return pTo->HandleEvent(&event);
}

// Setting a link adds the record; emptying all five removes it again and
// the getters answer empty keys; an empty target never adds a record.
TEST(GuiFormItemTest, LinksAreKeptPerItemAndEmptyRecordsGo) {
  Gui::FormItem form(new Gui::FormItemImpl(nullptr));
  form.SetNavUp(Gui::Hash("A"), Gui::Hash(""));
  EXPECT_EQ(form->GetRecordCount(), 0);
  form.LinkHorizontal(Gui::Hash("A"), Gui::Hash("B"));
  form.LinkVertical(Gui::Hash("A"), Gui::Hash("C"));
  EXPECT_EQ(form->GetRecordCount(), 3);
  EXPECT_EQ(form.GetNavRight(Gui::Hash("A")), Gui::Hash("B"));
  EXPECT_EQ(form.GetNavLeft(Gui::Hash("B")), Gui::Hash("A"));
  EXPECT_EQ(form.GetNavDown(Gui::Hash("A")), Gui::Hash("C"));
  EXPECT_EQ(form.GetNavUp(Gui::Hash("C")), Gui::Hash("A"));
  form.SetNavRight(Gui::Hash("A"), Gui::Hash(""));
  EXPECT_EQ(form->GetRecordCount(), 3);  // the down link stays
  form.SetNavDown(Gui::Hash("A"), Gui::Hash(""));
  EXPECT_EQ(form->GetRecordCount(), 2);
  EXPECT_TRUE(form.GetNavDown(Gui::Hash("A")).IsEmpty());
  EXPECT_EQ(form.GetNavLeft(Gui::Hash("B")), Gui::Hash("A"));  // moved into the freed place
  EXPECT_EQ(form.GetNavUp(Gui::Hash("C")), Gui::Hash("A"));
}

// Right from A goes to B: the form's focus follows and only B shows. A
// form without a link passes the navigation to its parent as coming from
// itself; the enclosing form's record for it moves the focus on. A nested
// form that refuses event 19 keeps the focus where it was.
TEST(GuiFormItemTest, NavigationMovesTheFocusOrPassesItUp) {
  Gui::FormItem outer(new Gui::FormItemImpl(nullptr));
  Gui::FormItem inner(new Gui::FormItemImpl(nullptr));
  inner.SetName(Gui::Hash("Inner"));
  inner.SetFlags(Gui::kBaseFlag_Visible, 0);
  outer.AddChild(inner.AsGrid().AsBaseItem());
  Gui::BaseItem c = GuiFormItemTestChild(outer, "C");
  Gui::FormItem third(new Gui::FormItemImpl(nullptr));
  third.SetName(Gui::Hash("Third"));
  outer.AddChild(third.AsGrid().AsBaseItem());
  Gui::BaseItem a = GuiFormItemTestChild(inner, "A");
  Gui::BaseItem b = GuiFormItemTestChild(inner, "B");
  inner.LinkHorizontal(Gui::Hash("A"), Gui::Hash("B"));
  inner.SetNavUp(Gui::Hash("B"), Gui::Hash("A"));
  outer.SetNavRight(Gui::Hash("Inner"), Gui::Hash("C"));
  outer.SetNavLeft(Gui::Hash("C"), Gui::Hash("Third"));
  outer.SetNavUp(Gui::Hash("C"), Gui::Hash("B"));

  EXPECT_TRUE(GuiFormItemTestNavigate(inner.Get(), Gui::kEvent_NavigateRight, a.Get(), 2));
  EXPECT_EQ(inner->GetFocus(2), 1);
  EXPECT_FALSE(a.AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_TRUE(b.AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_EQ(outer->GetFocus(2), -1);

  // B has no right link: the outer form moves the focus from "Inner" to C.
  EXPECT_TRUE(GuiFormItemTestNavigate(inner.Get(), Gui::kEvent_NavigateRight, b.Get(), 2));
  EXPECT_EQ(outer->GetFocus(2), 1);
  EXPECT_TRUE(c.AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_FALSE(inner.AreAnyFlags(Gui::kBaseFlag_Visible));

  // Into the third form: it refuses event 19 until it has a handler that
  // takes it.
  EXPECT_TRUE(GuiFormItemTestNavigate(outer.Get(), Gui::kEvent_NavigateLeft, c.Get(), 2));
  EXPECT_EQ(outer->GetFocus(2), 1);
  third.SetHandler(&GuiFormItemTestAccept);
  EXPECT_TRUE(GuiFormItemTestNavigate(outer.Get(), Gui::kEvent_NavigateLeft, c.Get(), 2));
  EXPECT_EQ(outer->GetFocus(2), 2);

  // Up from C reaches B inside the inner form: both forms focus the path.
  EXPECT_TRUE(GuiFormItemTestNavigate(outer.Get(), Gui::kEvent_NavigateUp, c.Get(), 3));
  EXPECT_EQ(outer->GetFocus(3), 0);
  EXPECT_EQ(inner->GetFocus(3), 1);
  EXPECT_TRUE(inner.AreAnyFlags(Gui::kBaseFlag_Visible));
  // An item without a record: the event goes on to the handler and parent.
  EXPECT_FALSE(GuiFormItemTestNavigate(outer.Get(), Gui::kEvent_NavigateDown, third.Get(), 3));
}

// From a description: the grid's fields, then the records; all children
// but the first start hidden unless the form shows all of them; a record
// count the block cannot hold reads no record.
TEST(GuiFormItemTest, TheTableIsReadFromTheDescription) {
  Gui::FoundationInit();
  Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
  Gui::TypeLibAdd(Gui::FormItemImpl::g_TypeId, &Gui::FormItemImpl::Factory);
  auto Describe = [](const char* pszName, uint32_t uFlags, uint32_t uRecords) {
    Gui::DescriptionWriter w(false);
    w.ItemHeader(Gui::FormItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash(pszName), uFlags, 0xFF, 0xFF, 10, 10,
                 Gui::Hash(""));
    w.U32(2);  // children
    for (const char* pszChild : {"A", "B"}) {
      w.HashField(Gui::BaseItemImpl::g_TypeId);
      w.U32(0);
      w.HashField(Gui::Hash(pszChild));
      w.U32(Gui::kBaseFlag_Visible);
      w.U8(0xFF);
      w.U8(0xFF);
      w.Float(1);
      w.Float(1);
      w.U32(0);
    }
    w.U32(0);  // placements
    w.U32(uRecords);
    if (uRecords == 1)
      for (const char* pszKey : {"A", "", "B", "", "", "B"}) w.HashField(Gui::Hash(pszKey));
    return w.Bytes();
  };
  std::vector<uint8_t> file;
  std::string strWhy;
  ASSERT_TRUE(Gui::WriteDataFile({{Gui::Hash("One").Value(), Describe("One", 0x1, 1)},
                                  {Gui::Hash("All").Value(), Describe("All", 0x8001, 1)},
                                  {Gui::Hash("Bad").Value(), Describe("Bad", 0x1, 1000)}},
                                 0, false, file, strWhy))
      << strWhy;
  ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "form"));
  for (const char* pszName : {"One", "All", "Bad"}) {
    Gui::BaseItem item;
    ASSERT_TRUE(item.Create(Gui::Hash(pszName))) << pszName;
    Gui::FormItem form(item);
    ASSERT_TRUE(form.IsValid());
    const bool bAll = pszName[0] == 'A';
    const bool bBad = pszName[0] == 'B';
    EXPECT_EQ(form->GetRecordCount(), bBad ? 0 : 1) << pszName;
    EXPECT_EQ(form.GetNavDown(Gui::Hash("A")), bBad ? Gui::Hash() : Gui::Hash("B")) << pszName;
    EXPECT_EQ(form.GetNavFifth(Gui::Hash("A")), bBad ? Gui::Hash() : Gui::Hash("B")) << pszName;
    EXPECT_TRUE(form.GetChild(0).AreAnyFlags(Gui::kBaseFlag_Visible)) << pszName;
    EXPECT_EQ(form.GetChild(1).AreAnyFlags(Gui::kBaseFlag_Visible), bAll) << pszName;
    if (bAll) continue;
    // The fifth link is followed for event 24; without a record the event
    // goes on unhandled.
    EXPECT_EQ(GuiFormItemTestNavigate(form.Get(), Gui::kEvent_FormLink5, form.GetChild(0).Get(), 0), !bBad);
    EXPECT_EQ(form->GetFocus(0), bBad ? -1 : 1) << pszName;
  }
  Gui::TypeLibReset();
  Gui::FoundationShutdown();
}

}  // namespace
