/*
 * Implements reference-counted arrays whose header and elements share one block, in four kinds:
 * plain, container, interface and string. A manager per kind creates the blocks, and Release
 * destroys the array and passes its block to FreeBlock when the last reference goes. Resizing
 * returns the array to use from then on, either the same one or a new one, or null on failure.
 * Counts are in elements, capacities in bytes. Large plain arrays can use a single block supplied
 * through SetPreAllocatedBlock instead of the heap.
 */
#include "qeb/xctr/QebArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/XString.h"

namespace {

QebArrayManager g_PlainManager(QebArrayManager::kPlain);
QebArrayManager g_ContainerManager(QebArrayManager::kContainer);
QebArrayManager g_InterfaceManager(QebArrayManager::kInterface);
QebArrayManager g_StringManager(QebArrayManager::kString);

void* g_pPreAllocBlock = nullptr;
size_t g_uPreAllocSize = 0;
bool bPreAllocateUsed = false;

constexpr uint32_t kPreAllocThreshold = 0x100000;

}  // namespace

// ---------------------------------------------------------------------------
// QebArray
// ---------------------------------------------------------------------------

HRESULT QebArray::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t QebArray::Release() {
  QEB_ASSERT(m_nRefCnt);
  if (m_nRefCnt == 0) return 0;
  const uint32_t uCount = --m_nRefCnt;
  if (uCount == 0) {
    // The block pointer and its origin are members, so they are read before the destructor ends
    // the object's life.
    void* pBlock = m_pBlock;
    const bool bPre = m_bInPreAllocatedBlock;
    this->~QebArray();
    QebArrayManager::FreeBlock(this, pBlock, bPre);
  }
  return uCount;
}

// Multiplies in 64 bits, because 0x40000000 elements of 8 bytes would wrap to 0 in 32. On false
// uBytes is left unchanged and Reallocate can try a second size.
bool QebArray::ByteSize(uint32_t n, uint32_t s, uint32_t& uBytes) {
  const uint64_t u = static_cast<uint64_t>(n) * s;
  if (u > kMaxBytes - HeaderSize()) return false;
  uBytes = static_cast<uint32_t>(u);
  return true;
}

QebArray* QebArray::Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  uint64_t uCapElems = uNewCount;
  // Only an unshared array that already has storage is rounded up to a power of two. From empty, 5
  // elements of 4 bytes get exactly 20 bytes; resizing that to 6 rounds to 8 elements, 32 bytes.
  // The copy of a shared array gets the exact size.
  if (m_nCapacity != 0 && m_nRefCnt < 2) {
    if (uNewCount == 0) {
      uCapElems = 1;
    } else if (static_cast<uint64_t>(uNewCount) * 2 > 0xFFFFFFFFull) {
      uCapElems = 0x80000000u;
      if (uCapElems < uNewCount) uCapElems = uNewCount;
    } else {
      uCapElems = 1;
      while (uCapElems < uNewCount) uCapElems <<= 1;
    }
  }
  uint32_t uBytes = 0;
  if (!ByteSize(static_cast<uint32_t>(uCapElems), uElemSize, uBytes)) {
    // Power-of-two rounding overflowed: fall back to the exact size.
    if (!ByteSize(uNewCount, uElemSize, uBytes)) return nullptr;
  }
  QebArray* pNew = GetManager()->Create(uBytes, 0, m_nFlags);
  if (pNew == nullptr) return nullptr;
  pNew->m_nFlags = m_nFlags;
  // Copies by capacity in bytes, not by count. In a plain array the storage beyond the copied part
  // is uninitialised, since Create clears only the other kinds.
  if (bCopy) std::memcpy(pNew->GetElements(), GetElements(), std::min(m_nCapacity, pNew->m_nCapacity));
  pNew->m_nCount = uNewCount;
  return pNew;
}

QebArray* QebArray::ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  QebArray* pNew = Reallocate(uNewCount, uElemSize, bCopy);
  // The old array loses the caller's reference only after success; on null the caller still holds
  // it unchanged.
  if (pNew != nullptr) Release();
  return pNew;
}

QebArray* QebArray::SetCount(uint32_t uNewCount) {
  m_nCount = uNewCount;
  return this;
}

QebArrayManager* QebArray::GetManager() const { return &g_PlainManager; }

// ---------------------------------------------------------------------------
// Reference kinds
// ---------------------------------------------------------------------------

QebInterfaceArray::~QebInterfaceArray() {
  IXUnknown** pp = GetItems();
  for (uint32_t i = 0; i < GetElementCount(); ++i)
    if (pp[i] != nullptr) pp[i]->Release();
}

QebArrayManager* QebInterfaceArray::GetManager() const { return &g_InterfaceManager; }
QebArrayManager* QebContainerArray::GetManager() const { return &g_ContainerManager; }

// Makes an exact-size copy, without the rounding of the plain kind. The old array keeps its
// references, so each copied pointer gets one of its own; slots past the copied ones are null from
// Create.
QebArray* QebInterfaceArray::Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  uint32_t uBytes = 0;
  if (!ByteSize(uNewCount, uElemSize, uBytes)) return nullptr;
  auto* pNew = static_cast<QebInterfaceArray*>(GetManager()->Create(uBytes, 0, GetFlags()));
  if (pNew == nullptr) return nullptr;
  pNew->SetFlags(GetFlags());
  if (bCopy) {
    const uint32_t n = std::min(uNewCount, GetElementCount());
    for (uint32_t i = 0; i < n; ++i) {
      IXUnknown* p = GetItems()[i];
      if (p != nullptr) p->AddRef();
      pNew->GetItems()[i] = p;
    }
  }
  pNew->SetRawCount(uNewCount);
  return pNew;
}

QebArray* QebInterfaceArray::ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  // References can be moved out only for a sole owner, since other owners still read the old
  // array. Otherwise the base route makes the new array and drops one share of this one.
  if (!bCopy || GetRefCount() != 1) return QebArray::ReallocateAndRelease(uNewCount, uElemSize, bCopy);
  uint32_t uBytes = 0;
  if (!ByteSize(uNewCount, uElemSize, uBytes)) return nullptr;
  if (GetCapacity() >= uBytes) return SetCount(uNewCount);
  auto* pNew = static_cast<QebInterfaceArray*>(GetManager()->Create(uBytes, 0, GetFlags()));
  if (pNew == nullptr) return nullptr;
  pNew->SetFlags(GetFlags());
  const uint32_t n = std::min(uNewCount, GetElementCount());
  // Move the first n references; release the ones that do not fit.
  for (uint32_t i = 0; i < n; ++i) pNew->GetItems()[i] = GetItems()[i];
  for (uint32_t i = n; i < GetElementCount(); ++i)
    if (GetItems()[i] != nullptr) GetItems()[i]->Release();
  pNew->SetRawCount(uNewCount);
  // The references now belong to the new array; with the count at zero, destroying the old one
  // releases none of them.
  SetRawCount(0);
  Release();
  return pNew;
}

// Keeps each slot below the count either null or an owned reference, as the destructor expects.
// The capacity is not checked here: ReallocateAndRelease does that before it calls.
QebArray* QebInterfaceArray::SetCount(uint32_t uNewCount) {
  IXUnknown** pp = GetItems();
  if (uNewCount > GetElementCount()) {
    for (uint32_t i = GetElementCount(); i < uNewCount; ++i) pp[i] = nullptr;
  } else {
    for (uint32_t i = uNewCount; i < GetElementCount(); ++i) {
      if (pp[i] != nullptr) pp[i]->Release();
      pp[i] = nullptr;
    }
  }
  SetRawCount(uNewCount);
  return this;
}

// The result is borrowed: no reference is added for the caller, so it must not be released. Null
// slots and elements without IXTypedObject are skipped, and the first match wins.
IXUnknown* QebInterfaceArray::FindKindOf(const QebClass* pClass) const {
  for (uint32_t i = 0; i < GetElementCount(); ++i) {
    IXUnknown* p = GetItems()[i];
    if (p == nullptr) continue;
    IXTypedObject* pTyped = nullptr;
    if (FAILED(p->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped))) || pTyped == nullptr)
      continue;
    QebClass* pElemClass = pTyped->GetClass();
    pTyped->Release();
    if (pElemClass != nullptr && pElemClass->IsKindOf(pClass)) return p;
  }
  return nullptr;
}

// Compares pointer values, so a different interface pointer of the same object is not found, while
// null finds the first null slot. On failure puIndex is not written.
HRESULT QebInterfaceArray::IndexOf(const IXUnknown* pObject, uint32_t* puIndex) const {
  for (uint32_t i = 0; i < GetElementCount(); ++i) {
    if (GetItems()[i] == pObject) {
      if (puIndex != nullptr) *puIndex = i;
      return S_OK;
    }
  }
  return E_FAIL;
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

namespace {
XString* StringItems(QebArray* p) { return reinterpret_cast<XString*>(p->GetElements()); }
}  // namespace

QebStringArray::~QebStringArray() {
  // Every slot of the storage holds a valid string.
  XString* ps = StringItems(this);
  const uint32_t uSlots = GetCapacity() / sizeof(XString);
  for (uint32_t i = 0; i < uSlots; ++i) ps[i].~XString();
}

QebArrayManager* QebStringArray::GetManager() const { return &g_StringManager; }

QebArray* QebStringArray::Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  uint32_t uBytes = 0;
  if (!ByteSize(uNewCount, uElemSize, uBytes)) return nullptr;
  QebArray* pNew = GetManager()->Create(uBytes, 0, GetFlags());
  if (pNew == nullptr) return nullptr;
  pNew->SetFlags(GetFlags());
  if (bCopy) {
    const uint32_t n = std::min(uNewCount, GetElementCount());
    for (uint32_t i = 0; i < n; ++i) StringItems(pNew)[i] = StringItems(this)[i];
  }
  static_cast<QebStringArray*>(pNew)->SetRawCount(uNewCount);
  return pNew;
}

QebArray* QebStringArray::ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) {
  if (bCopy && GetRefCount() == 1) {
    uint32_t uBytes = 0;
    if (!ByteSize(uNewCount, uElemSize, uBytes)) return nullptr;
    if (GetCapacity() >= uBytes) return SetCount(uNewCount);
  }
  return QebArray::ReallocateAndRelease(uNewCount, uElemSize, bCopy);
}

QebArray* QebStringArray::SetCount(uint32_t uNewCount) {
  XString* ps = StringItems(this);
  // Assigning an empty string drops the text but keeps the slot constructed for the destructor,
  // which walks the whole capacity. When growing, the loop does not run: slots above the count are
  // already empty.
  for (uint32_t i = uNewCount; i < GetElementCount(); ++i) ps[i] = XString();
  SetRawCount(uNewCount);
  return this;
}

// ---------------------------------------------------------------------------
// Managers
// ---------------------------------------------------------------------------

QebArrayManager& QebArrayManager::Get(Kind eKind) {
  switch (eKind) {
    case kContainer: return g_ContainerManager;
    case kInterface: return g_InterfaceManager;
    case kString: return g_StringManager;
    default: return g_PlainManager;
  }
}

QebArray* QebArrayManager::Create(uint32_t uByteSize, uint32_t, uint16_t uFlags) {
  const size_t uTotal = QebArray::HeaderSize() + static_cast<size_t>(uByteSize);
  void* pBlock = nullptr;
  bool bPre = false;
  // The supplied block serves one plain array at a time; the request needs the flag, at least
  // 0x100000 element bytes, and room for the header too. If the block is taken, the assertion
  // reports it and the heap is used.
  if (m_eKind == kPlain && (uFlags & QebArray::kFlagPreAllocate) != 0 && g_pPreAllocBlock != nullptr &&
      uByteSize >= kPreAllocThreshold && uTotal <= g_uPreAllocSize) {
    QEB_ASSERT(!bPreAllocateUsed);
    if (!bPreAllocateUsed) {
      pBlock = g_pPreAllocBlock;
      bPreAllocateUsed = true;
      bPre = true;
    }
  }
  if (pBlock == nullptr) {
    pBlock = ::operator new(uTotal, std::align_val_t{16}, std::nothrow);
    if (pBlock == nullptr) return nullptr;
  }
  QebArray* pArray = nullptr;
  switch (m_eKind) {
    case kContainer: pArray = new (pBlock) QebContainerArray(); break;
    case kInterface: pArray = new (pBlock) QebInterfaceArray(); break;
    case kString: pArray = new (pBlock) QebStringArray(); break;
    default: pArray = new (pBlock) QebArray(); break;
  }
  pArray->m_nCapacity = uByteSize;
  pArray->m_pBlock = pBlock;
  pArray->m_bInPreAllocatedBlock = bPre;
  if (m_eKind == kString) {
    XString* ps = StringItems(pArray);
    for (uint32_t i = 0; i < uByteSize / sizeof(XString); ++i) new (ps + i) XString();
  } else if (m_eKind != kPlain) {
    std::memset(pArray->GetElements(), 0, uByteSize);
  }
  return pArray;
}

void QebArrayManager::FreeBlock(QebArray*, void* pBlock, bool bPreAllocated) {
  // The supplied block is not owned here, so it is only marked free for the next array. A heap
  // block must be deleted with the same alignment it was allocated with.
  if (bPreAllocated) {
    QEB_ASSERT(bPreAllocateUsed);
    bPreAllocateUsed = false;
    return;
  }
  ::operator delete(pBlock, std::align_val_t{16});
}

// The reference added here is the manager's own, so the shared array survives its users releasing
// theirs; FreeEmptyArrays gives it back.
QebArray* QebArrayManager::MakeEmpty() {
  QebArray* p = Create(0, 0, 0);
  if (p != nullptr) p->AddRef();
  return p;
}

QebArray* QebArrayManager::GetEmptyArray() {
  if (m_pEmpty == nullptr) m_pEmpty = MakeEmpty();
  return m_pEmpty;
}

QebArray* QebArrayManager::GetDefaultArray() {
  if (m_pDefault == nullptr) m_pDefault = MakeEmpty();
  return m_pDefault;
}

void QebArrayManager::SetPreAllocatedBlock(void* pBlock, size_t uSize) {
  g_pPreAllocBlock = pBlock;
  g_uPreAllocSize = pBlock != nullptr ? uSize : 0;
  if (pBlock == nullptr) bPreAllocateUsed = false;
}

bool QebArrayManager::IsPreAllocatedBlockUsed() { return bPreAllocateUsed; }

// An array still referenced elsewhere outlives this call; the cleared pointers make the next
// GetEmptyArray or GetDefaultArray create a fresh one.
void QebArrayManager::FreeEmptyArrays() {
  for (uint32_t k = 0; k < kKindCount; ++k) {
    QebArrayManager& m = Get(static_cast<Kind>(k));
    if (m.m_pEmpty != nullptr) m.m_pEmpty->Release();
    if (m.m_pDefault != nullptr) m.m_pDefault->Release();
    m.m_pEmpty = nullptr;
    m.m_pDefault = nullptr;
  }
}
