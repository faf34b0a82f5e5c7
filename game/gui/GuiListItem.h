// Gui::ListItemImpl: an item that holds children, each with its own
// placement, and remembers per user which child had the focus.
// Gui::GridItemImpl arranges its visible children in a row or a column
// whenever its size is asked for.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"

namespace Gui {

constexpr int32_t kMaxUsers = 10;

class ListItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(ListItemImpl, BaseItemImpl)

 public:
  explicit ListItemImpl(Data* pReader);
  ~ListItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void Render(const Placement& placement) override;
  void ReleaseResources() override;

  int32_t GetCount() const { return m_Count; }
  // Null for an index outside 0..count-1 (reported).
  BaseItemImpl* GetChild(int32_t iIndex) const;
  int32_t FindChildIndex(const BaseItemImpl* pChild) const;
  int32_t FindChildIndex(Hash Name) const;
  // A dotted path: each component names a child by its hash, every
  // component but the last must name a list.
  BaseItemImpl* FindChild(const char* pszPath) const;
  BaseItemImpl* FindChild(Hash Name) const;

  void AddChild(BaseItemImpl* pChild) { InsertChild(m_Count, pChild); }
  void AddChildToStart(BaseItemImpl* pChild) { InsertChild(0, pChild); }
  // Index 0..count; anything else is reported and refused.
  void InsertChild(int32_t iIndex, BaseItemImpl* pChild);
  void RemoveChild(int32_t iIndex);
  // Index 0..count-1: an index equal to the count is refused, never written.
  void ReplaceChild(int32_t iIndex, BaseItemImpl* pItem);
  void RemoveAllChildren();
  // Derived items that keep per-child data move it along.
  virtual void MoveChildToEnd(int32_t iIndex);
  virtual void MoveChildToStart(int32_t iIndex);

  // Focus index per user: -1 none; clamped to the last child on read.
  void SetFocus(int32_t iUser, int32_t iIndex);
  int32_t GetFocus(int32_t iUser);

  Placement GetChildPlacement(int32_t iIndex) const;
  Point GetChildPosition(int32_t iIndex) const;
  void SetChildPosition(int32_t iIndex, const Point& position);
  // The rotation of a child's placement in degrees; setting it keeps the
  // translation. Both report an index outside 0..count-1.
  float GetChildRotation(int32_t iIndex) const;
  void SetChildRotation(int32_t iIndex, float fDegrees);
  // Translation (x, y) and a rotation in degrees.
  void SetChildPlacement(int32_t iIndex, float fX, float fY, float fDegrees);

 protected:
  virtual void Grow(int32_t iNewCapacity);
  bool IsChildIndex(int32_t iIndex) const { return iIndex >= 0 && iIndex < m_Count; }

  BaseItemImpl** m_ppChildren = nullptr;
  Placement* m_pPlacements = nullptr;
  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
  uint8_t m_Focus[kMaxUsers] = {};  // index + 1; 0 = none
};

class GridItemImpl : public ListItemImpl {
  GUI_DECLARE_TYPE(GridItemImpl, ListItemImpl)

 public:
  explicit GridItemImpl(Data* pReader) : ListItemImpl(pReader) {}
  static BaseItemImpl* Factory(Data* pReader);
  // The grid's own size; arranges the children on the way.
  Point GetSize() override;
};

// The typed handle client code holds on a grid: the item-level operations
// of every handle, and the list's children. Operations by item or by name
// do nothing when no child matches.
class GridItem : public ItemHandle<GridItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  // Builds the item of a description id and holds it when it is a grid.
  bool Create(Hash ItemId, EventHandler Handler = nullptr, void* UserData = nullptr);
  // Builds an item the same way and appends it; empty when it failed.
  BaseItem CreateChild(Hash ItemId, EventHandler Handler = nullptr, void* UserData = nullptr);
  BaseItem GetParent() const { return AsBaseItem().GetParent(); }
  BaseItem AsBaseItem() const { return BaseItem(Get()); }

  int32_t GetCount() const { return Get() ? Get()->GetCount() : 0; }
  BaseItem GetChild(int32_t iIndex) const { return BaseItem(Get() ? Get()->GetChild(iIndex) : nullptr); }
  BaseItem FindChild(Hash Name) const { return BaseItem(Get() ? Get()->FindChild(Name) : nullptr); }
  // printf-style path, at most 255 characters (longer is reported and not
  // looked up).
  BaseItem FindChild(const char* pszFormat, ...) const __attribute__((format(printf, 2, 3)));
  // From the child at iIterator onward, the next child of that name; the
  // iterator moves past it. Empty (iterator at the count) when none is left.
  BaseItem FindNextChild(Hash Name, int32_t& iIterator) const;

  void AddChild(const BaseItem& child) {
    if (Get() && child.Get()) Get()->AddChild(child.Get());
  }
  void AddChildToStart(const BaseItem& child) {
    if (Get() && child.Get()) Get()->AddChildToStart(child.Get());
  }
  void InsertChild(int32_t iIndex, const BaseItem& child) {
    if (Get() && child.Get()) Get()->InsertChild(iIndex, child.Get());
  }
  void RemoveChild(int32_t iIndex) {
    if (Get()) Get()->RemoveChild(iIndex);
  }
  void RemoveChild(const BaseItem& child) {
    ByChild(child, [&](int32_t i) { Get()->RemoveChild(i); });
  }
  void RemoveChild(Hash Name) {
    ByName(Name, [&](int32_t i) { Get()->RemoveChild(i); });
  }
  void ReplaceChild(int32_t iIndex, const BaseItem& item) {
    if (Get() && item.Get()) Get()->ReplaceChild(iIndex, item.Get());
  }
  void ReplaceChild(const BaseItem& child, const BaseItem& item) {
    ByChild(child, [&](int32_t i) { ReplaceChild(i, item); });
  }
  void ReplaceChild(Hash Name, const BaseItem& item) {
    ByName(Name, [&](int32_t i) { ReplaceChild(i, item); });
  }
  void RemoveAllChildren() {
    if (Get()) Get()->RemoveAllChildren();
  }
  void MoveChildToEnd(const BaseItem& child) {
    ByChild(child, [&](int32_t i) { Get()->MoveChildToEnd(i); });
  }
  void MoveChildToEnd(Hash Name) {
    ByName(Name, [&](int32_t i) { Get()->MoveChildToEnd(i); });
  }
  void MoveChildToStart(const BaseItem& child) {
    ByChild(child, [&](int32_t i) { Get()->MoveChildToStart(i); });
  }
  void MoveChildToStart(Hash Name) {
    ByName(Name, [&](int32_t i) { Get()->MoveChildToStart(i); });
  }
  void SetFocus(int32_t iUser, int32_t iIndex) {
    if (Get()) Get()->SetFocus(iUser, iIndex);
  }
  void SetFocus(int32_t iUser, const BaseItem& child) {
    ByChild(child, [&](int32_t i) { Get()->SetFocus(iUser, i); });
  }
  int32_t GetFocus(int32_t iUser) const { return Get() ? Get()->GetFocus(iUser) : -1; }
  Point GetChildPosition(int32_t iIndex) const { return Get() ? Get()->GetChildPosition(iIndex) : Point(); }
  Point GetChildPosition(const BaseItem& child) const {
    Point position;
    ByChild(child, [&](int32_t i) { position = Get()->GetChildPosition(i); });
    return position;
  }
  void SetChildPosition(int32_t iIndex, const Point& position) {
    if (Get()) Get()->SetChildPosition(iIndex, position);
  }
  void SetChildPosition(const BaseItem& child, const Point& position) {
    ByChild(child, [&](int32_t i) { Get()->SetChildPosition(i, position); });
  }
  float GetChildRotation(int32_t iIndex) const { return Get() ? Get()->GetChildRotation(iIndex) : 0.0f; }
  void SetChildRotation(int32_t iIndex, float fDegrees) {
    if (Get()) Get()->SetChildRotation(iIndex, fDegrees);
  }
  void SetChildRotation(const BaseItem& child, float fDegrees) {
    ByChild(child, [&](int32_t i) { Get()->SetChildRotation(i, fDegrees); });
  }

 private:
  template <class Fn>
  void ByChild(const BaseItem& child, Fn&& fn) const {
    const int32_t i = Get() && child.Get() ? Get()->FindChildIndex(child.Get()) : -1;
    if (i >= 0) fn(i);
  }
  template <class Fn>
  void ByName(Hash Name, Fn&& fn) const {
    const int32_t i = Get() ? Get()->FindChildIndex(Name) : -1;
    if (i >= 0) fn(i);
  }
};

}  // namespace Gui
