/*
 * Edits, shares and compares the arrays behind multi-value members. The interface methods locate
 * the member's pointer with Member, let Resize detach it from other holders or change its length,
 * then write the slots. Resize may replace the array, so slot pointers must be fetched after it.
 */
#include "qeb/xctr/XMFImpl.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTypeInfo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"

QebArray*& XMFImpl::Member(XContainer* pCtr, uint32_t uOffset) {
  return *reinterpret_cast<QebArray**>(reinterpret_cast<uint8_t*>(pCtr) + uOffset);
}

// uNewCount is the final total, whatever kAddToCurrent suggests; this function reads just kDiscard
// and kReleaseToEmpty.
uint8_t* XMFImpl::Resize(QebArray** ppMember, uint32_t uNewCount, uint32_t uElemSize, uint32_t uFlags) {
  QebArray* a = *ppMember;
  // Multiplied in 64 bits so that a huge request cannot pass as a small one: 0x20000001 elements
  // of 8 bytes need 0x100000008 bytes, which 32 bits would cut to 8.
  const uint64_t uBytes = static_cast<uint64_t>(uNewCount) * uElemSize;
  if (uBytes > QebArray::kMaxBytes - QebArray::HeaderSize()) return nullptr;
  // A sole owner with enough capacity keeps its storage, even when shrinking. A shared array must
  // be reallocated instead, or its other holders would see the change.
  if (a->GetRefCount() <= 1 && a->GetCapacity() >= uBytes) {
    a->SetCount(uNewCount);
    if (uNewCount == 0 && (uFlags & kReleaseToEmpty) != 0) {
      // The manager is reached through the old array, so the empty one is fetched before that
      // array is released.
      QebArray* e = a->GetManager()->GetEmptyArray();
      e->AddRef();
      a->Release();
      *ppMember = e;
      a = e;
    }
    a->IncrementChangeCounter();
    return a->GetElements();
  }
  // Keep a reference while reallocating: a failed allocation leaves the
  // member as it was.
  QebArray* b = a->Reallocate(uNewCount, uElemSize, (uFlags & kDiscard) == 0);
  if (b == nullptr) return nullptr;
  b->AddRef();
  a->Release();
  *ppMember = b;
  b->IncrementChangeCounter();
  return b->GetElements();
}

namespace {

QebInterfaceArray* RefArray(XContainer* pCtr, uint32_t uOffset) {
  return static_cast<QebInterfaceArray*>(XMFImpl::Member(pCtr, uOffset));
}

}  // namespace

void XMFImpl::AppendInterface(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject) {
  QEB_ASSERT(pCtr != 0);
  QEB_ASSERT(pObject != 0);
  if (pCtr == nullptr || pObject == nullptr) return;
  AppendInterfaceOrNull(pCtr, uOffset, pObject);
}

void XMFImpl::AppendInterfaceOrNull(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject) {
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return;
  QebArray*& m = Member(pCtr, uOffset);
  const uint32_t n = m->GetElementCount();
  // Leaving here on failure, before AddRef, avoids taking a reference that no slot holds.
  if (Resize(&m, n + 1, sizeof(IXUnknown*), kAddToCurrent) == nullptr) return;
  if (pObject != nullptr) pObject->AddRef();
  RefArray(pCtr, uOffset)->GetItems()[n] = pObject;
}

void XMFImpl::InsertInterfaces(XContainer* pCtr, uint32_t uOffset, IXUnknown* const* ppObjects, uint32_t uIndex,
                               uint32_t uCount) {
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return;
  QebArray*& m = Member(pCtr, uOffset);
  const uint32_t n = m->GetElementCount();
  QEB_ASSERT(uIndex <= n);
  if (uIndex > n) return;
  // Inserting nothing into an unshared array needs no Resize and just bumps the change counter.
  if (m->GetRefCount() > 1 || uCount > 0) {
    if (uCount > 0xFFFFFFFFu - n) return;
    if (Resize(&m, n + uCount, sizeof(IXUnknown*), kAddToCurrent) == nullptr) return;
  } else {
    m->IncrementChangeCounter();
  }
  IXUnknown** pp = RefArray(pCtr, uOffset)->GetItems();
  // Shifts from the back so that no pointer is overwritten before it has moved: with n = 3, uIndex
  // = 1 and uCount = 2, slot 2 goes to 4, then slot 1 to 3. References travel with the pointers,
  // so no counts change.
  for (uint32_t i = n; i > uIndex; --i) pp[i - 1 + uCount] = pp[i - 1];
  for (uint32_t i = 0; i < uCount; ++i) {
    IXUnknown* p = ppObjects[i];
    if (p != nullptr) p->AddRef();
    pp[uIndex + i] = p;
  }
}

void XMFImpl::SetInterface(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject, uint32_t uIndex) {
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return;
  QebArray*& m = Member(pCtr, uOffset);
  QEB_ASSERT(uIndex < m->GetElementCount());
  if (uIndex >= m->GetElementCount()) return;
  if (m->GetRefCount() > 1 && Resize(&m, m->GetElementCount(), sizeof(IXUnknown*), kAddToCurrent) == nullptr) return;
  IXUnknown** pp = RefArray(pCtr, uOffset)->GetItems();
  // AddRef comes first because the slot may already hold pObject with its last reference;
  // releasing first would destroy it.
  if (pObject != nullptr) pObject->AddRef();
  if (pp[uIndex] != nullptr) pp[uIndex]->Release();
  pp[uIndex] = pObject;
}

void XMFImpl::RemoveInterfaces(XContainer* pCtr, uint32_t uOffset, uint32_t uIndex, uint32_t uCount) {
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return;
  QebArray*& m = Member(pCtr, uOffset);
  const uint32_t n = m->GetElementCount();
  QEB_ASSERT(uIndex < n);
  QEB_ASSERT((static_cast<uint64_t>(uIndex) + uCount) <= n);
  QEB_ASSERT(uCount > 0);
  // The sum is 64-bit: uIndex 1 plus uCount 0xFFFFFFFF would wrap to 0 in 32 bits and pass the
  // range test.
  if (uCount == 0 || uIndex >= n || static_cast<uint64_t>(uIndex) + uCount > n) return;
  if (m->GetRefCount() > 1 && Resize(&m, n, sizeof(IXUnknown*), kAddToCurrent) == nullptr) return;
  QebInterfaceArray* a = RefArray(pCtr, uOffset);
  IXUnknown** pp = a->GetItems();
  // Take the removed references out first, close the gap, then shorten and
  // release: a Release that reaches back into this array sees it consistent.
  IXUnknown* aStack[16];
  IXUnknown** pRemoved = uCount <= 16 ? aStack : new IXUnknown*[uCount];
  std::memcpy(pRemoved, pp + uIndex, sizeof(IXUnknown*) * uCount);
  // With n = 5, uIndex = 1 and uCount = 2, slots 3 and 4 move to 1 and 2; the loop below then
  // clears 3 and 4, whose pointers would otherwise be stored twice.
  std::memmove(pp + uIndex, pp + uIndex + uCount, sizeof(IXUnknown*) * (n - uIndex - uCount));
  for (uint32_t i = n - uCount; i < n; ++i) pp[i] = nullptr;
  a->SetCount(n - uCount);
  for (uint32_t i = 0; i < uCount; ++i)
    if (pRemoved[i] != nullptr) pRemoved[i]->Release();
  if (pRemoved != aStack) delete[] pRemoved;
}

void XMFImpl::ShareArray(XContainer* pDest, uint32_t uDestIndex, XContainer* pSrc, uint32_t uSrcIndex) {
  QEB_ASSERT(pDest != 0);
  QEB_ASSERT(pSrc != 0);
  if (pDest == nullptr || pSrc == nullptr) return;
  XFieldDescriptor* pD = pDest->GetContainerClass()->GetFieldDescriptor(uDestIndex);
  XFieldDescriptor* pS = pSrc->GetContainerClass()->GetFieldDescriptor(uSrcIndex);
  if (pD == nullptr || pS == nullptr || !pD->IsMField() || !pS->IsMField()) return;
  QebArray* pSrcArray = Member(pSrc, pS->GetOffset());
  QebArray*& rDest = Member(pDest, pD->GetOffset());
  // Taking the new reference first keeps the array alive when both members already hold the same
  // one.
  pSrcArray->AddRef();
  rDest->Release();
  rDest = pSrcArray;
}

bool XMFImpl::AreEqual(XContainer* pA, uint32_t uIndexA, XContainer* pB, uint32_t uIndexB, bool bSharedIsDifferent) {
  if (pA == nullptr || pB == nullptr) return false;
  XFieldDescriptor* pFD = pA->GetContainerClass()->GetFieldDescriptor(uIndexA);
  XFieldDescriptor* pSrcFD = pB->GetContainerClass()->GetFieldDescriptor(uIndexB);
  if (pFD == nullptr || pSrcFD == nullptr || !pFD->IsMField() || !pSrcFD->IsMField()) return false;
  const uint32_t uElemSize = pFD->GetType()->GetSize();
  QEB_ASSERT(pSrcFD->GetType()->GetSize() == uElemSize);
  const QebArray* a = Member(pA, pFD->GetOffset());
  const QebArray* b = Member(pB, pSrcFD->GetOffset());
  if (a == b) return !bSharedIsDifferent;
  if (a->GetElementCount() != b->GetElementCount()) return false;
  const size_t uBytes = static_cast<size_t>(a->GetElementCount()) * uElemSize;
  // Compares raw bytes: interface elements match by pointer, not by content, and floats 0.0 and
  // -0.0 differ.
  return uBytes == 0 || std::memcmp(a->GetElements(), b->GetElements(), uBytes) == 0;
}
