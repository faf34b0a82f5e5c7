/*
 * Implements the common GUI item, its deferred requests, the handle that creates items from data,
 * and the hit areas for the pointer. Items queue themselves for a graphical pump, layout or kill,
 * and a caller later takes a whole list through TakeRequests. Request lists own a reference to
 * each item, while hit areas hold plain pointers that the item's destructor removes.
 */
#include "game/gui/GuiBaseItem.h"

#include <algorithm>
#include <vector>

#include "game/gui/GuiChat.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiImpl.h"
#include "game/gui/GuiScreen.h"

namespace Gui {

namespace {

std::vector<BaseItemImpl*> g_BaseItemRequests[kRequest_Count];
std::vector<HitArea> g_BaseItemHitAreas;

// The reference keeps the item alive while it is queued; whoever takes the item off the list has
// to release it.
void BaseItemAppendRequest(RequestList eList, BaseItemImpl* pItem) {
  pItem->AddRef();
  g_BaseItemRequests[eList].push_back(pItem);
}

}  // namespace

// The reads must follow the order of the data. Create has already consumed the factory and handler
// hashes from the same reader.
BaseItemImpl::BaseItemImpl(Data* pReader) {
  if (pReader == nullptr) return;
  m_Name = pReader->ReadHash();
  m_Flags = pReader->ReadU32();
  // Users 8 and 9 and bit 10 are always allowed, whatever the byte says.
  m_UserMask = static_cast<uint16_t>(0x700u | pReader->ReadU8());
  m_CursorIndex = static_cast<uint16_t>(0x700u | pReader->ReadU8());
  m_Size.x = pReader->ReadFloat();
  m_Size.y = pReader->ReadFloat();
  // A key with no text leaves the prompt empty.
  m_Prompt.ReadFromDescription(*pReader);
}

BaseItemImpl::~BaseItemImpl() {
  Chat::UnsubscribeAll(this);
  ForgetHitAreas(this);
}

BaseItemImpl* BaseItemImpl::Factory(Data* pReader) { return CreateBaseItem(pReader); }

// The handler sees the event first; returning true keeps it from the tree's own handling.
bool BaseItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  if (m_Handler != nullptr && m_Handler(this, pEvent)) return true;
  return TreeItemImpl::HandleEvent(pEvent);
}

// Answers the bits that really changed. With old flags 0110, setting 0001 and clearing 0010 gives
// 0101 and answers 0011. A bit may not be in both arguments.
uint32_t BaseItemImpl::SetFlags(uint32_t FlagsToSet, uint32_t FlagsToClear) {
  QEB_ASSERT((FlagsToSet & FlagsToClear) == 0);
  const uint32_t uOld = m_Flags;
  m_Flags = FlagsToSet | (uOld & ~FlagsToClear);
  return uOld ^ m_Flags;
}

// Not a plain getter: an item that fills its parent first copies the parent's size into its own,
// and the call climbs through parents that fill theirs.
Point BaseItemImpl::GetSize() {
  if ((m_Flags & kBaseFlag_FillParent) && m_Parent != nullptr && m_Parent->IsKindOf(BaseItemImpl::g_TypeId))
    SetSize(static_cast<BaseItemImpl*>(m_Parent)->GetSize());
  return m_Size;
}

int32_t BaseItemImpl::Submit(int32_t iOrder, const Placement&) { return iOrder; }

// An invisible item gives up its resources here and is prepared again once it is visible.
bool BaseItemImpl::PrepareToSubmit() {
  if (!AreAnyFlags(kBaseFlag_Visible)) {
    ReleaseResources();
    return false;
  }
  Prepare();
  return true;
}

void BaseItemImpl::Render(const Placement& placement) {
  if (AreAllFlags(kBaseFlag_Visible | kBaseFlag_Enabled)) RegisterHitArea(this, placement, m_Size);
}

void BaseItemImpl::SetUserMask(uint32_t UserMask) {
  QEB_ASSERT(UserMask < 2048);
  m_UserMask = static_cast<uint16_t>(UserMask & 0x7FFu);
}

void BaseItemImpl::SetCursorIndex(int32_t CursorIndex) {
  QEB_ASSERT((-1 <= CursorIndex) && (CursorIndex < kMaxCursors));
  m_CursorIndex = CursorIndex == -1 ? kCursorNone : static_cast<uint16_t>(CursorIndex & 0xFF);
}

void BaseItemImpl::SetPrompt(bool bShow, const Text& prompt) {
  SetFlags(bShow ? kBaseFlag_HasPrompt : 0u, bShow ? 0u : kBaseFlag_HasPrompt);
  m_Prompt = prompt;
}

// The event lives on the stack, so a receiver must not keep its address after returning.
bool BaseItemImpl::SendData(TreeItemImpl* pTarget, uint32_t uData) {
  if (pTarget == nullptr) return false;
  DataEventImpl event(kEvent_Data, this, uData);
  return pTarget->HandleEvent(&event);
}

// The pending flag, not a search of the list, prevents a second entry. RequestLayout and Kill work
// the same way.
void BaseItemImpl::RequestGraphicalPump() {
  if (m_Flags & kBaseFlag_GraphicalPumpPending) return;
  SetFlags(kBaseFlag_GraphicalPumpPending, 0);
  BaseItemAppendRequest(kRequest_GraphicalPump, this);
}

void BaseItemImpl::RequestLayout() {
  if (m_Flags & kBaseFlag_LayoutPending) return;
  SetFlags(kBaseFlag_LayoutPending, 0);
  BaseItemAppendRequest(kRequest_Layout, this);
}

void BaseItemImpl::Kill() {
  if (m_Flags & kBaseFlag_KillPending) return;
  SetFlags(kBaseFlag_KillPending, 0);
  BaseItemAppendRequest(kRequest_Kill, this);
}

uint32_t GetRequestCount(RequestList eList) {
  return static_cast<uint32_t>(g_BaseItemRequests[eList].size());
}

bool IsRequested(RequestList eList, const BaseItemImpl* pItem) {
  const std::vector<BaseItemImpl*>& list = g_BaseItemRequests[eList];
  return std::find(list.begin(), list.end(), pItem) != list.end();
}

// Passes the list's references to the caller, who must release each item. The swap leaves the list
// empty, so requests made during processing wait for the next call.
void TakeRequests(RequestList eList, std::vector<BaseItemImpl*>& items) {
  items.clear();
  items.swap(g_BaseItemRequests[eList]);
}

bool RemoveRequest(RequestList eList, BaseItemImpl* pItem) {
  std::vector<BaseItemImpl*>& list = g_BaseItemRequests[eList];
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == pItem) {
      // Erased before the release, which may destroy the item, so the list never holds a dead
      // pointer.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      pItem->Release();
      return true;
    }
  return false;
}

void ReleaseAllRequests() {
  for (int32_t i = 0; i < kRequest_Count; ++i) {
    std::vector<BaseItemImpl*> items;
    TakeRequests(static_cast<RequestList>(i), items);
    for (BaseItemImpl* pItem : items) pItem->Release();
  }
}

// Drops the current item first, so a failure leaves the handle empty. The data starts with a
// factory hash and a handler hash, and the factory reads the rest.
bool BaseItem::Create(Hash ItemId, EventHandler Handler, void* UserData) {
  Release();
  Data reader;
  if (!reader.Open(ItemId)) {
    QEB_ASSERT(false && "Invalid gui Item identifier");
    return false;
  }
  const Hash FactoryId = reader.ReadHash();
  const ItemFactory pfnFactory = TypeLibImplFind(FactoryId);
  if (pfnFactory == nullptr) {
    QEB_ASSERT(false && "Invalid gui Factory identifier");
    return false;
  }
  // Read even when the caller passes a handler, because the factory expects the reader to stand
  // behind it. The caller's handler takes precedence over the one in the data.
  const Hash HandlerId = reader.ReadHash();
  if (Handler == nullptr && !HandlerId.IsEmpty()) {
    Handler = HookLibImplFind(HandlerId);
    QEB_ASSERT((Handler != 0) && "Invalid gui Handler identified");
  }
  BaseItemImpl* Temp = pfnFactory(&reader);
  if (Temp == nullptr) return false;
  Temp->SetHandler(Handler);
  Temp->SetUserData(UserData);
  QEB_ASSERT(Temp->IsKindOf(BaseItemImpl::g_TypeId));
  Reset(Temp);
  return true;
}

BaseItem BaseItem::GetParent() const { return BaseItem(Get() != nullptr ? Get()->GetParent() : nullptr); }

void RegisterHitArea(BaseItemImpl* pItem, const Placement& placement, const Point& size) {
  // Cursors and other overlays drawn under a screen lock are never hit.
  if (IsScreenLocked()) return;
  // The mode's transform carries GUI units into its pass's camera space and
  // its projection carries what the camera shows back: an area stays in
  // the GUI units the pointer moves in.
  g_BaseItemHitAreas.push_back({pItem, placement, size});
}
const std::vector<HitArea>& GetHitAreas() { return g_BaseItemHitAreas; }
void ClearHitAreas() { g_BaseItemHitAreas.clear(); }
// Removes every area of the item, since one item may have been registered several times since the
// last clear.
void ForgetHitAreas(const BaseItemImpl* pItem) {
  g_BaseItemHitAreas.erase(std::remove_if(g_BaseItemHitAreas.begin(), g_BaseItemHitAreas.end(),
                                          [pItem](const HitArea& area) { return area.pItem == pItem; }),
                           g_BaseItemHitAreas.end());
}

}  // namespace Gui
