/*
 * Stores children and their placements in two parallel arrays, where one index names both, so each
 * insert, removal or move shifts the two together. The constructor builds the subtree from a
 * description through the type library's factories, and Submit and Render pass placements down it.
 * Focus is stored per user as index plus one, so zeroed memory means none; the two moves renumber
 * it and reading clamps it. The grid reuses the arrays and rewrites translations when asked for
 * its size. GridItem is the handle over this, and finds or creates children for client code.
 */
#include "game/gui/GuiListItem.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "qeb/xmath/XTranscendental.h"

namespace Gui {

ListItemImpl::ListItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  if (pReader == nullptr) return;
  // Each child needs at least its two ids: a count the block cannot hold is
  // refused before anything is allocated.
  const uint32_t uCount = pReader->ReadU32();
  // The two ids take 4 bytes each: with GetSize() at 40, a count of 5 passes and 6 is refused.
  if (uCount > pReader->GetSize() / 8u) return;
  // Inside a constructor a virtual call reaches this class's own Grow, never an override, so extra
  // per-child arrays of a derived class are not sized here.
  if (uCount > 0) Grow(static_cast<int32_t>(uCount));
  for (uint32_t i = 0; i < uCount; ++i) {
    const Hash FactoryId = pReader->ReadHash();
    const ItemFactory pfnFactory = TypeLibImplFind(FactoryId);
    // The child's length is not stored: after an unknown kind the rest of
    // the block cannot be read reliably, so reading stops here.
    if (pfnFactory == nullptr) {
      QEB_ASSERT(false && "Invalid gui Factory identified");
      return;
    }
    const Hash HandlerId = pReader->ReadHash();
    EventHandler pfnHandler = nullptr;
    if (!HandlerId.IsEmpty()) {
      pfnHandler = HookLibImplFind(HandlerId);
      QEB_ASSERT((pfnHandler != 0) && "Invalid gui Handler identified");
    }
    // The factory reads the child's own data from the same reader, which must then stand at the
    // next child's ids. A nested list recurses through this constructor.
    BaseItemImpl* Temp = pfnFactory(pReader);
    if (Temp == nullptr) return;
    Temp->SetHandler(pfnHandler);
    QEB_ASSERT(Temp->IsKindOf(BaseItemImpl::g_TypeId));
    AddChild(Temp);
  }
  const uint32_t uPlacements = pReader->ReadU32();
  // A placement is three floats, 12 bytes. One beyond the children is still read, to move the
  // reader on, but not stored.
  for (uint32_t i = 0; i < uPlacements && pReader->GetSize() >= 12; ++i) {
    const float fX = pReader->ReadFloat();
    const float fY = pReader->ReadFloat();
    const float fDegrees = pReader->ReadFloat();
    QEB_ASSERT((0 <= static_cast<int32_t>(i)) && (static_cast<int32_t>(i) < GetCount()));
    if (static_cast<int32_t>(i) >= m_Count) continue;
    SetChildPlacement(static_cast<int32_t>(i), fX, fY, fDegrees);
  }
}

ListItemImpl::~ListItemImpl() {
  // The children are released through the array, so this must come before the arrays are freed.
  RemoveAllChildren();
  std::free(m_ppChildren);
  std::free(m_pPlacements);
}

BaseItemImpl* ListItemImpl::Factory(Data* pReader) { return new ListItemImpl(pReader); }

// m_Capacity is the bound for both arrays and changes only once both have grown. If just the first
// succeeds, the child array is larger than recorded and the list goes on with the old bound.
// Growing by realloc moves placements as raw bytes, so Placement has to stay a plain struct.
void ListItemImpl::Grow(int32_t iNewCapacity) {
  if (iNewCapacity <= m_Capacity) return;
  // Both arrays grow together; a failed allocation keeps the old ones.
  void* pChildren = std::realloc(m_ppChildren, sizeof(BaseItemImpl*) * static_cast<size_t>(iNewCapacity));
  if (pChildren == nullptr) return;
  m_ppChildren = static_cast<BaseItemImpl**>(pChildren);
  void* pPlacements = std::realloc(m_pPlacements, sizeof(Placement) * static_cast<size_t>(iNewCapacity));
  if (pPlacements == nullptr) return;
  m_pPlacements = static_cast<Placement*>(pPlacements);
  m_Capacity = iNewCapacity;
}

BaseItemImpl* ListItemImpl::GetChild(int32_t iIndex) const {
  QEB_ASSERT((0 <= iIndex) && (iIndex < m_Count));
  return IsChildIndex(iIndex) ? m_ppChildren[iIndex] : nullptr;
}

int32_t ListItemImpl::FindChildIndex(const BaseItemImpl* pChild) const {
  for (int32_t i = 0; i < m_Count; ++i)
    if (m_ppChildren[i] == pChild) return i;
  return -1;
}

// Names need not be unique: the lowest index wins. GridItem::FindNextChild reaches the others.
int32_t ListItemImpl::FindChildIndex(Hash Name) const {
  for (int32_t i = 0; i < m_Count; ++i)
    if (m_ppChildren[i]->GetName() == Name) return i;
  return -1;
}

BaseItemImpl* ListItemImpl::FindChild(Hash Name) const {
  const int32_t i = FindChildIndex(Name);
  return i < 0 ? nullptr : m_ppChildren[i];
}

// Resolves one component per call. For "menu.ok" it hashes the first 4 characters, finds that
// child and, if it is a list, looks up "ok" in it. Of several children named "menu" the first
// alone is searched.
BaseItemImpl* ListItemImpl::FindChild(const char* pszPath) const {
  if (pszPath == nullptr) return nullptr;
  const char* pszDot = std::strchr(pszPath, '.');
  const size_t uLength = pszDot ? static_cast<size_t>(pszDot - pszPath) : std::strlen(pszPath);
  BaseItemImpl* pMatch = FindChild(Hash(pszPath, static_cast<uint32_t>(uLength)));
  if (pMatch == nullptr || pszDot == nullptr) return pMatch;
  if (!pMatch->IsKindOf(ListItemImpl::g_TypeId)) return nullptr;
  return static_cast<ListItemImpl*>(pMatch)->FindChild(pszDot + 1);
}

void ListItemImpl::InsertChild(int32_t iIndex, BaseItemImpl* pChild) {
  QEB_ASSERT((0 <= iIndex) && (iIndex <= m_Count));
  if (pChild == nullptr || iIndex < 0 || iIndex > m_Count) return;
  if (m_Count == m_Capacity) Grow(m_Capacity + 4);
  // Grow returns nothing; an unchanged capacity is the sign that it failed, and the child is then
  // not added or referenced.
  if (m_Count == m_Capacity) return;
  // Opens a gap in both arrays: inserting at 1 into a list of 3 shifts the last 2 entries. The
  // regions overlap, which memmove allows and memcpy does not.
  std::memmove(m_ppChildren + iIndex + 1, m_ppChildren + iIndex, sizeof(BaseItemImpl*) * (m_Count - iIndex));
  std::memmove(m_pPlacements + iIndex + 1, m_pPlacements + iIndex, sizeof(Placement) * (m_Count - iIndex));
  m_ppChildren[iIndex] = pChild;
  m_pPlacements[iIndex] = Placement();
  ++m_Count;
  // The list holds one reference of its own per child, given back when the child is removed or
  // replaced.
  pChild->AddRef();
  pChild->SetParent(this);
}

void ListItemImpl::RemoveChild(int32_t iIndex) {
  QEB_ASSERT((0 <= iIndex) && (iIndex < m_Count));
  if (!IsChildIndex(iIndex)) return;
  BaseItemImpl* pChild = m_ppChildren[iIndex];
  std::memmove(m_ppChildren + iIndex, m_ppChildren + iIndex + 1,
               sizeof(BaseItemImpl*) * (m_Count - iIndex - 1));
  std::memmove(m_pPlacements + iIndex, m_pPlacements + iIndex + 1,
               sizeof(Placement) * (m_Count - iIndex - 1));
  // The list is already consistent before the child is told and released, since the release may
  // destroy it and run further code. The pointer was saved above because the shift overwrites its
  // slot.
  --m_Count;
  pChild->SetParent(nullptr);
  pChild->Release();
}

void ListItemImpl::ReplaceChild(int32_t iIndex, BaseItemImpl* pItem) {
  QEB_ASSERT((0 <= iIndex) && (iIndex < m_Count));
  if (pItem == nullptr || !IsChildIndex(iIndex)) return;
  BaseItemImpl* pOld = m_ppChildren[iIndex];
  if (pOld == pItem) return;
  // The new item is referenced before the old one is released, in case the old one holds the last
  // reference to it. The new item takes over the old one's size, and the slot's placement stays as
  // it was.
  pItem->AddRef();
  pItem->SetSize(pOld->GetSize());
  m_ppChildren[iIndex] = pItem;
  pOld->SetParent(nullptr);
  pOld->Release();
  pItem->SetParent(this);
}

void ListItemImpl::RemoveAllChildren() {
  const int32_t iCount = m_Count;
  // Emptied first, so code run by a release sees a list without children. The arrays keep their
  // capacity for reuse.
  m_Count = 0;
  for (int32_t i = 0; i < iCount; ++i) {
    m_ppChildren[i]->SetParent(nullptr);
    m_ppChildren[i]->Release();
  }
}

// Children are submitted in index order, so the last one is drawn after its siblings.
void ListItemImpl::MoveChildToEnd(int32_t iIndex) {
  if (!IsChildIndex(iIndex) || iIndex == m_Count - 1) return;
  BaseItemImpl* pChild = m_ppChildren[iIndex];
  const Placement placement = m_pPlacements[iIndex];
  const int32_t iLast = m_Count - 1;
  std::memmove(m_ppChildren + iIndex, m_ppChildren + iIndex + 1, sizeof(BaseItemImpl*) * (iLast - iIndex));
  std::memmove(m_pPlacements + iIndex, m_pPlacements + iIndex + 1, sizeof(Placement) * (iLast - iIndex));
  m_ppChildren[iLast] = pChild;
  m_pPlacements[iLast] = placement;
  // Keeps each user's focus on the same child. Moving index 1 of 4 to the end turns a stored 2
  // into 4 and a stored 3 into 2; a stored 1 stays.
  for (uint8_t& uFocus : m_Focus) {
    const int32_t f = uFocus - 1;
    if (f == -1) continue;
    if (f == iIndex)
      uFocus = static_cast<uint8_t>(iLast + 1);
    else if (f > iIndex)
      uFocus = static_cast<uint8_t>(f);
  }
}

void ListItemImpl::MoveChildToStart(int32_t iIndex) {
  if (!IsChildIndex(iIndex) || iIndex == 0) return;
  BaseItemImpl* pChild = m_ppChildren[iIndex];
  const Placement placement = m_pPlacements[iIndex];
  std::memmove(m_ppChildren + 1, m_ppChildren, sizeof(BaseItemImpl*) * iIndex);
  std::memmove(m_pPlacements + 1, m_pPlacements, sizeof(Placement) * iIndex);
  m_ppChildren[0] = pChild;
  m_pPlacements[0] = placement;
  // The mirror case: moving index 2 to the start turns a stored 3 into 1, a stored 1 into 2 and a
  // stored 2 into 3, while children behind it keep their numbers.
  for (uint8_t& uFocus : m_Focus) {
    const int32_t f = uFocus - 1;
    if (f == -1) continue;
    if (f == iIndex)
      uFocus = 1;
    else if (f < iIndex)
      uFocus = static_cast<uint8_t>(f + 2);
  }
}

void ListItemImpl::SetFocus(int32_t iUser, int32_t iIndex) {
  QEB_ASSERT((0 <= iUser) && (iUser < kMaxUsers));
  QEB_ASSERT((-1 <= iIndex) && (iIndex < 255) && (iIndex < GetCount()));
  // The index is stored plus one in a byte: 254 becomes 255, the largest that fits, while 255
  // would wrap to 0 and read as no focus.
  if (iUser < 0 || iUser >= kMaxUsers || iIndex < -1 || iIndex >= 255 || iIndex >= m_Count) return;
  m_Focus[iUser] = static_cast<uint8_t>(iIndex + 1);
}

int32_t ListItemImpl::GetFocus(int32_t iUser) {
  QEB_ASSERT((0 <= iUser) && (iUser < kMaxUsers));
  if (iUser < 0 || iUser >= kMaxUsers) return -1;
  // Children removed since the focus was stored: it moves to the last one.
  if (m_Focus[iUser] > m_Count) m_Focus[iUser] = static_cast<uint8_t>(m_Count);
  // With 3 children left, a stored 5 has become 3 and reads as index 2; an empty list gives 0 and
  // so -1. The clamp is written back, so children added later do not revive the old index.
  return m_Focus[iUser] - 1;
}

Placement ListItemImpl::GetChildPlacement(int32_t iIndex) const {
  return IsChildIndex(iIndex) ? m_pPlacements[iIndex] : Placement();
}

void ListItemImpl::SetChildPlacement(int32_t iIndex, float fX, float fY, float fDegrees) {
  if (!IsChildIndex(iIndex)) return;
  // Built afresh, so anything else the old matrix held, such as a scale, is lost. At 90 degrees a
  // and d are about 0, b is -1 and c is 1.
  Placement placement;
  // Without a rotation (the common case) no transcendental is needed.
  if (fDegrees != 0.0f) {
    const float fRadians = fDegrees * 3.1415927f / 180.0f;
    const float fCos = XMath::Cos(fRadians);
    const float fSin = XMath::Sin(fRadians);
    placement.a = fCos;
    placement.b = -fSin;
    placement.c = fSin;
    placement.d = fCos;
  }
  placement.tx = fX;
  placement.ty = fY;
  m_pPlacements[iIndex] = placement;
}

Point ListItemImpl::GetChildPosition(int32_t iIndex) const {
  return IsChildIndex(iIndex) ? Point(m_pPlacements[iIndex].tx, m_pPlacements[iIndex].ty) : Point();
}

float ListItemImpl::GetChildRotation(int32_t iIndex) const {
  QEB_ASSERT((0 <= iIndex) && (iIndex < GetCount()));
  if (!IsChildIndex(iIndex)) return 0.0f;
  const Placement& p = m_pPlacements[iIndex];
  const float fRow = std::sqrt(p.a * p.a + p.b * p.b), fColumn = std::sqrt(p.c * p.c + p.d * p.d);
  // Written as a negated comparison so that NaN lengths also end here, along with the zero lengths
  // that would divide by zero.
  if (!(fRow > 0.0f) || !(fColumn > 0.0f)) return 0.0f;
  // The result lies between -180 and 180: a child set to 270 degrees reads back as about -90.
  return std::atan2(-p.b / fColumn, p.a / fRow) * 180.0f / 3.1415927f;
}

void ListItemImpl::SetChildRotation(int32_t iIndex, float fDegrees) {
  QEB_ASSERT((0 <= iIndex) && (iIndex < GetCount()));
  if (!IsChildIndex(iIndex)) return;
  SetChildPlacement(iIndex, m_pPlacements[iIndex].tx, m_pPlacements[iIndex].ty, fDegrees);
}

void ListItemImpl::SetChildPosition(int32_t iIndex, const Point& position) {
  if (!IsChildIndex(iIndex)) return;
  // Writes the translation alone, so the child keeps its rotation.
  m_pPlacements[iIndex].tx = position.x;
  m_pPlacements[iIndex].ty = position.y;
}

int32_t ListItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  // A hidden list uses up no order numbers and frees the resources of its whole subtree; a visible
  // one hands the running number from child to child.
  if (!AreAllFlags(kBaseFlag_Visible)) {
    ReleaseResources();
    return iOrder;
  }
  for (int32_t i = 0; i < m_Count; ++i)
    iOrder = m_ppChildren[i]->Submit(iOrder, placement * m_pPlacements[i]);
  return iOrder;
}

void ListItemImpl::Render(const Placement& placement) {
  BaseItemImpl::Render(placement);
  if (!AreAllFlags(kBaseFlag_Visible)) return;
  for (int32_t i = 0; i < m_Count; ++i) m_ppChildren[i]->Render(placement * m_pPlacements[i]);
}

void ListItemImpl::ReleaseResources() {
  for (int32_t i = 0; i < m_Count; ++i) m_ppChildren[i]->ReleaseResources();
}

BaseItemImpl* GridItemImpl::Factory(Data* pReader) { return new GridItemImpl(pReader); }

// Returns the grid's own size, not the sum of its children. The row flag wins when both directions
// are set. Hidden children take no space and keep their old translation; rotations are untouched.
Point GridItemImpl::GetSize() {
  const Point own = BaseItemImpl::GetSize();
  const bool bRow = AreAllFlags(kBaseFlag_Row);
  const bool bColumn = !bRow && AreAllFlags(kBaseFlag_Column);
  if (!bRow && !bColumn) {
    // Called for its side effect: a child that is itself a grid arranges its own children in
    // GetSize.
    for (int32_t i = 0; i < m_Count; ++i) m_ppChildren[i]->GetSize();
    return own;
  }
  const bool bReversed = AreAllFlags(kBaseFlag_Reversed);
  // Reversed grids start at the far edge and step back before placing. In a row 100 wide, children
  // of 30 and 20 land at 70 and 50, against 0 and 30 in normal order.
  float fCursor = bReversed ? (bRow ? own.x : own.y) : 0.0f;
  for (int32_t i = 0; i < m_Count; ++i) {
    BaseItemImpl* pChild = m_ppChildren[i];
    if (!pChild->AreAllFlags(kBaseFlag_Visible)) continue;
    Placement& placement = m_pPlacements[i];
    if (bReversed) {
      const Point size = pChild->GetSize();
      fCursor -= bRow ? size.x : size.y;
    }
    placement.tx = bRow ? fCursor : 0.0f;
    placement.ty = bRow ? 0.0f : fCursor;
    if (!bReversed) {
      const Point size = pChild->GetSize();
      fCursor += bRow ? size.x : size.y;
    }
  }
  return own;
}

bool GridItem::Create(Hash ItemId, EventHandler Handler, void* UserData) {
  // The old item is let go first, so a failed Create leaves the handle empty.
  Release();
  BaseItem item;
  if (!item.Create(ItemId, Handler, UserData) || !item.IsKindOf(GridItemImpl::g_TypeId)) return false;
  Reset(item.Get());
  return true;
}

BaseItem GridItem::CreateChild(Hash ItemId, EventHandler Handler, void* UserData) {
  BaseItem item;
  if (Get() == nullptr || !item.Create(ItemId, Handler, UserData)) return BaseItem();
  AddChild(item);
  return item;
}

BaseItem GridItem::FindChild(const char* pszFormat, ...) const {
  char szBuff[256];
  va_list args;
  va_start(args, pszFormat);
  // vsnprintf returns the length the full text needs, even when it cuts it: a path of 300
  // characters gives 300 and is caught below.
  const int iSize = std::vsnprintf(szBuff, sizeof(szBuff), pszFormat, args);
  va_end(args);
  // A path that does not fit is reported and not looked up: a cut path could
  // name another item.
  if (iSize < 0 || iSize >= static_cast<int>(sizeof(szBuff))) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                    "(Size >= 0) && (Size < sizeof(Buff))");
    return BaseItem();
  }
  if (Get() == nullptr) return BaseItem();
  return BaseItem(Get()->FindChild(static_cast<const char*>(szBuff)));
}

// Start with the iterator at 0 and call until the result is empty. With matches at 1 and 3 among
// five children it goes to 2, then 4, then 5. It is an index, so adding or removing children in
// between shifts what it points at.
BaseItem GridItem::FindNextChild(Hash Name, int32_t& iIterator) const {
  if (Get() == nullptr) return BaseItem();
  const int32_t iCount = Get()->GetCount();
  if (iIterator < 0) iIterator = 0;
  while (iIterator < iCount) {
    BaseItemImpl* pChild = Get()->GetChild(iIterator++);
    if (pChild->GetName() == Name) return BaseItem(pChild);
  }
  // Also brings back an iterator that started beyond the count.
  iIterator = iCount;
  return BaseItem();
}

}  // namespace Gui
