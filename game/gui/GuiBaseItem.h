// Gui::BaseItemImpl: every visible GUI item, and its handle Gui::BaseItem.
//
// Items are built from item descriptions of the GUI data library by the
// factory that the description's factory id names in the type library
// (Gui::BaseItem::Create). Description, after the block size and the
// factory and handler ids: name, flags, user-mask byte, cursor byte, width,
// height, prompt key, then the kind's own data.
#pragma once

#include <cstdint>

#include "game/gui/GuiObject.h"
#include "game/gui/GuiPlacement.h"
#include "game/gui/GuiText.h"
#include "game/gui/GuiTypeLib.h"

namespace Gui {

class Data;

enum BaseFlag : uint32_t {
  kBaseFlag_Visible = 0x00000001u,
  kBaseFlag_Enabled = 0x00000002u,
  kBaseFlag_Focusable = 0x00000004u,
  kBaseFlag_HasPrompt = 0x00000010u,
  kBaseFlag_FillParent = 0x00000020u,
  kBaseFlag_FocusChildren = 0x00000040u,
  kBaseFlag_FocusFromLast = 0x00000080u,
  kBaseFlag_Column = 0x00000200u,
  kBaseFlag_Row = 0x00000400u,
  kBaseFlag_Reversed = 0x00000800u,
  kBaseFlag_Rebuild = 0x01000000u,
  kBaseFlag_GraphicalPumpPending = 0x08000000u,
  kBaseFlag_KeepFocus = 0x20000000u,
  kBaseFlag_LayoutPending = 0x40000000u,
  kBaseFlag_KillPending = 0x80000000u,
};

constexpr int32_t kMaxCursors = 16;
constexpr uint16_t kCursorNone = 2047;

class BaseItemImpl : public TreeItemImpl {
  GUI_DECLARE_TYPE(BaseItemImpl, TreeItemImpl)

 public:
  // From a description reader standing after the handler id; null: empty
  // name, flags 0, user mask 0x7FF, no cursor, size (0, 0), empty prompt.
  explicit BaseItemImpl(Data* pReader);
  ~BaseItemImpl() override;
  // The type library's factory of plain items.
  static BaseItemImpl* Factory(Data* pReader);

  bool HandleEvent(BaseEventImpl* pEvent) override;
  // Returns the bits that changed. Set wins over clear when both name a bit.
  virtual uint32_t SetFlags(uint32_t FlagsToSet, uint32_t FlagsToClear);
  virtual Point GetSize();
  virtual void Prepare() {}
  // Returns the next draw order; the base draws nothing.
  virtual int32_t Submit(int32_t iOrder, const Placement& placement);
  // The start of a drawing item's Submit: a hidden item lets its instances
  // go (false); a visible one is prepared (true).
  bool PrepareToSubmit();
  // A visible, enabled item registers its rectangle as a hit area.
  virtual void Render(const Placement& placement);
  virtual void ReleaseResources() {}
  virtual void SetSize(const Point& size) { m_Size = size; }

  uint32_t GetFlags() const { return m_Flags; }
  bool AreAllFlags(uint32_t uMask) const { return (m_Flags & uMask) == uMask; }
  bool AreAnyFlags(uint32_t uMask) const { return (m_Flags & uMask) != 0; }
  void SetUserMask(uint32_t UserMask);
  uint16_t GetUserMask() const { return m_UserMask; }
  bool IsUserAllowed(uint32_t uUser) const { return uUser < 16 && (m_UserMask >> uUser) & 1u; }
  void SetCursorIndex(int32_t CursorIndex);
  int32_t GetCursorIndex() const { return m_CursorIndex == kCursorNone ? -1 : m_CursorIndex; }
  void SetHandler(EventHandler pfnHandler) { m_Handler = pfnHandler; }
  EventHandler GetHandler() const { return m_Handler; }
  void SetUserData(void* pUserData) { m_UserData = pUserData; }
  void* GetUserData() const { return m_UserData; }
  void SetPrompt(bool bShow, const Text& prompt);
  bool HasPrompt() const { return AreAllFlags(kBaseFlag_HasPrompt) && !m_Prompt.IsEmpty(); }
  Text GetPrompt() const { return m_Prompt; }
  // Sends a data event (type 4) naming this item to the target.
  bool SendData(TreeItemImpl* pTarget, uint32_t uData);

  // Deferred requests: each sets its flag once and gives the receiving list
  // one reference.
  void RequestGraphicalPump();
  void RequestLayout();
  void Kill();

 protected:
  EventHandler m_Handler = nullptr;
  void* m_UserData = nullptr;
  uint32_t m_Flags = 0;
  uint16_t m_UserMask = 0x7FF;
  uint16_t m_CursorIndex = kCursorNone;
  Point m_Size;
  Text m_Prompt;
};

// The lists that the deferred requests fill; the GUI core's passes serve
// them. Each holds one reference per item.
enum RequestList : int32_t { kRequest_GraphicalPump, kRequest_Layout, kRequest_Kill, kRequest_Count };
uint32_t GetRequestCount(RequestList eList);
bool IsRequested(RequestList eList, const BaseItemImpl* pItem);
// Takes the list out (the caller owns the references).
void TakeRequests(RequestList eList, std::vector<BaseItemImpl*>& items);
// Takes one item out of a list (searching from the end) and drops the
// list's reference; false when it is not there.
bool RemoveRequest(RequestList eList, BaseItemImpl* pItem);
// Drops every list's references (GUI shutdown).
void ReleaseAllRequests();

// The item-level operations every item handle forwards to its item.
template <class Impl>
class ItemHandle : public TypedHandle<Impl> {
 public:
  using TypedHandle<Impl>::TypedHandle;
  using TypedHandle<Impl>::Get;

  bool IsValid() const { return Get() != nullptr; }
  uint32_t SetFlags(uint32_t uSet, uint32_t uClear) { return Get() ? Get()->SetFlags(uSet, uClear) : 0; }
  bool AreAllFlags(uint32_t uMask) const { return Get() && Get()->AreAllFlags(uMask); }
  bool AreAnyFlags(uint32_t uMask) const { return Get() && Get()->AreAnyFlags(uMask); }
  void SetEnabled(bool bEnabled) {
    SetFlags(bEnabled ? kBaseFlag_Enabled : 0u, bEnabled ? 0u : kBaseFlag_Enabled);
  }
  Point GetSize() const { return Get() ? Get()->GetSize() : Point(); }
  void SetSize(const Point& size) {
    if (Get()) Get()->SetSize(size);
  }
  Hash GetName() const { return Get() ? Get()->GetName() : Hash(); }
  void SetName(Hash Name) {
    if (Get()) Get()->SetName(Name);
  }
  uint32_t GetUserMask() const { return Get() ? Get()->GetUserMask() : 0u; }
  // Returns the previous mask; only a changed mask requests a layout pass.
  uint32_t SetUserMask(uint32_t uMask) {
    if (!Get()) return 0u;
    const uint32_t uOld = Get()->GetUserMask();
    if (uMask != uOld) {
      Get()->RequestLayout();
      Get()->SetUserMask(uMask);
    }
    return uOld;
  }
  void SetCursorIndex(int32_t iCursor) {
    if (Get()) Get()->SetCursorIndex(iCursor);
  }
  int32_t GetCursorIndex() const { return Get() ? Get()->GetCursorIndex() : -1; }
  void SetHandler(EventHandler pfn) {
    if (Get()) Get()->SetHandler(pfn);
  }
  EventHandler GetHandler() const { return Get() ? Get()->GetHandler() : nullptr; }
  void SetUserData(void* p) {
    if (Get()) Get()->SetUserData(p);
  }
  void* GetUserData() const { return Get() ? Get()->GetUserData() : nullptr; }
  void SetPrompt(bool bShow, const Text& prompt) {
    if (Get()) Get()->SetPrompt(bShow, prompt);
  }
  Text GetPrompt() const { return Get() ? Get()->GetPrompt() : Text(); }
  bool HasPrompt() const { return Get() && Get()->HasPrompt(); }
  // The legend is the prompt shown in the user's legend line while the
  // item has the user's focus.
  void SetLegend(bool bShown, const Text& legend) { SetPrompt(bShown, legend); }
  Text GetLegend() const { return GetPrompt(); }
  bool HasLegend() const { return HasPrompt(); }
  // Sends a data event (type 4) naming this handle's item to the target.
  bool SendData(const Handle& target, uint32_t uData) {
    auto* pTarget = KindCast<TreeItemImpl>(target.GetObject());
    return Get() && pTarget && Get()->SendData(pTarget, uData);
  }
  void RequestGraphicalPump() {
    if (Get()) Get()->RequestGraphicalPump();
  }
  void RequestLayout() {
    if (Get()) Get()->RequestLayout();
  }
  // Requests the kill and keeps the handle.
  void RequestKill() {
    if (Get()) Get()->Kill();
  }
  // Clears the handler, requests the kill and empties the handle.
  void Kill() {
    if (Get()) {
      Get()->SetHandler(nullptr);
      Get()->Kill();
    }
    this->Release();
  }
};

class BaseItem : public ItemHandle<BaseItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  // Builds the item of a description id. A caller's handler wins over the
  // description's handler id. False (empty handle) on failure.
  bool Create(Hash ItemId, EventHandler Handler = nullptr, void* UserData = nullptr);
  BaseItem GetParent() const;
};

}  // namespace Gui
