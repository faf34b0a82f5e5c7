// Gui::TestItemImpl: the list under "GuiTest" where developer test items
// are hung. Least form: a plain list; the test screens that fill it are not
// built yet.
#pragma once

#include "game/gui/GuiListItem.h"

namespace Gui {

class TestItemImpl : public ListItemImpl {
  GUI_DECLARE_TYPE(TestItemImpl, ListItemImpl)

 public:
  explicit TestItemImpl(Data* pReader) : ListItemImpl(pReader) {}
};

class TestItem : public TypedHandle<TestItemImpl> {
 public:
  using TypedHandle::TypedHandle;
};

}  // namespace Gui
