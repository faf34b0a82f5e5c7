// Gui::FormItemImpl: a grid item with a navigation table. For a child
// named X a record says which item a user's focus goes to on navigation up,
// down, left and right (user events 20-23) from X, plus a fifth link (event
// 24). A form with no link for a direction passes the navigation on to its
// parent as if it came from the form itself, so forms nest. Unless
// kFormFlag_AllChildrenVisible is set a form shows one child at a time: the
// one that holds the focus.
//
// Description, after the grid item's fields: a record count, then per
// record six 32-bit keys: item, up, down, left, right, fifth.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiListItem.h"

namespace Gui {

constexpr uint32_t kFormFlag_AllChildrenVisible = 0x00008000u;

class FormItemImpl : public GridItemImpl {
  GUI_DECLARE_TYPE(FormItemImpl, GridItemImpl)

 public:
  enum Link : int32_t { kLink_Up, kLink_Down, kLink_Left, kLink_Right, kLink_Fifth, kLink_Count };

  explicit FormItemImpl(Data* pReader);
  static BaseItemImpl* Factory(Data* pReader);

  bool HandleEvent(BaseEventImpl* pEvent) override;

  // The link of Item's record; empty when Item has none.
  Hash GetNav(Hash Item, Link eLink) const;
  // An empty target uses only an existing record; a record whose five links
  // are all empty is removed.
  void SetNav(Hash Item, Link eLink, Hash Target);
  Hash GetNavUp(Hash Item) const { return GetNav(Item, kLink_Up); }
  Hash GetNavDown(Hash Item) const { return GetNav(Item, kLink_Down); }
  Hash GetNavLeft(Hash Item) const { return GetNav(Item, kLink_Left); }
  Hash GetNavRight(Hash Item) const { return GetNav(Item, kLink_Right); }
  Hash GetNavFifth(Hash Item) const { return GetNav(Item, kLink_Fifth); }
  void SetNavUp(Hash Item, Hash Target) { SetNav(Item, kLink_Up, Target); }
  void SetNavDown(Hash Item, Hash Target) { SetNav(Item, kLink_Down, Target); }
  void SetNavLeft(Hash Item, Hash Target) { SetNav(Item, kLink_Left, Target); }
  void SetNavRight(Hash Item, Hash Target) { SetNav(Item, kLink_Right, Target); }
  void SetNavFifth(Hash Item, Hash Target) { SetNav(Item, kLink_Fifth, Target); }
  int32_t GetRecordCount() const { return static_cast<int32_t>(m_Records.size()); }

  // Moves the user's focus to the descendant named Target (depth first, in
  // child order); a form as target must accept event 19 first. False when
  // nothing moved.
  bool MoveFocus(BaseItemImpl* pFrom, Hash Target, int32_t iUser);

 private:
  struct NavRecord {
    Hash Item;
    Hash Links[kLink_Count];
  };
  NavRecord* Find(Hash Item);
  const NavRecord* Find(Hash Item) const;

  std::vector<NavRecord> m_Records;
};

class FormItem : public ItemHandle<FormItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  Hash GetNavUp(Hash Item) const { return Get() ? Get()->GetNavUp(Item) : Hash(); }
  Hash GetNavDown(Hash Item) const { return Get() ? Get()->GetNavDown(Item) : Hash(); }
  Hash GetNavLeft(Hash Item) const { return Get() ? Get()->GetNavLeft(Item) : Hash(); }
  Hash GetNavRight(Hash Item) const { return Get() ? Get()->GetNavRight(Item) : Hash(); }
  Hash GetNavFifth(Hash Item) const { return Get() ? Get()->GetNavFifth(Item) : Hash(); }
  void SetNavUp(Hash Item, Hash Target) { Set(Item, FormItemImpl::kLink_Up, Target); }
  void SetNavDown(Hash Item, Hash Target) { Set(Item, FormItemImpl::kLink_Down, Target); }
  void SetNavLeft(Hash Item, Hash Target) { Set(Item, FormItemImpl::kLink_Left, Target); }
  void SetNavRight(Hash Item, Hash Target) { Set(Item, FormItemImpl::kLink_Right, Target); }
  void SetNavFifth(Hash Item, Hash Target) { Set(Item, FormItemImpl::kLink_Fifth, Target); }
  // Right of A is B and left of B is A.
  void LinkHorizontal(Hash A, Hash B) {
    SetNavRight(A, B);
    SetNavLeft(B, A);
  }
  // Down from A is B and up from B is A.
  void LinkVertical(Hash A, Hash B) {
    SetNavDown(A, B);
    SetNavUp(B, A);
  }
  // The list operations, as the grid's handle offers them.
  GridItem AsGrid() const { return GridItem(Get()); }
  int32_t GetCount() const { return Get() ? Get()->GetCount() : 0; }
  BaseItem GetChild(int32_t iIndex) const { return AsGrid().GetChild(iIndex); }
  BaseItem FindChild(Hash Name) const { return AsGrid().FindChild(Name); }
  BaseItem FindNextChild(Hash Name, int32_t& iIterator) const {
    return AsGrid().FindNextChild(Name, iIterator);
  }
  void AddChild(const BaseItem& child) { AsGrid().AddChild(child); }
  void RemoveAllChildren() { AsGrid().RemoveAllChildren(); }

 private:
  void Set(Hash Item, FormItemImpl::Link eLink, Hash Target) {
    if (Get()) Get()->SetNav(Item, eLink, Target);
  }
};

}  // namespace Gui
