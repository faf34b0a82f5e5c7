#include "qeb/xctr/XMFDescriptor.h"

#include <algorithm>
#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XMFImpl.h"

namespace {

// Element storage read from a stream in one piece; larger arrays grow as
// their data actually arrives, so a hostile count on a short stream cannot
// make a large allocation.
constexpr uint64_t kStreamChunkBytes = 1u << 20;

QebArray*& MemberOf(const XContainer* pObject, uint32_t uOffset) {
  return XMFImpl::Member(const_cast<XContainer*>(pObject), uOffset);
}

}  // namespace

uint32_t XMFArrayKindOf(const XBase::TypeInfo* pType) {
  if (pType == &XCtr::ContainerTypeInfo::c_Instance) return QebArrayManager::kContainer;
  if (pType == &XBase::InterfaceTypeInfo::c_Instance) return QebArrayManager::kInterface;
  if (pType == &XBase::StringTypeInfo::c_Instance) return QebArrayManager::kString;
  return QebArrayManager::kPlain;
}

XMFDescriptor* XMFDescriptor::Attach(XMFDescriptor* p, XContainerClass* pClass, const XFieldDeclaration* pDecl) {
  p->SetDeclaration(pDecl);
  if (pClass != nullptr) pClass->AddField(p);
  return p;
}

QebArray* XMFDescriptor::GetArray(const XContainer* pObject) const {
  return pObject != nullptr ? MemberOf(pObject, GetOffset()) : nullptr;
}

void XMFDescriptor::Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const {
  QEB_ASSERT(pSrc != 0);
  QEB_ASSERT(pDest != 0);
  if (pSrc == nullptr || pDest == nullptr || pSrcFD == nullptr) return;
  const XFieldDescriptor* pSrcMFD = pSrcFD;
  QEB_ASSERT(pSrcMFD->IsMField() && pSrcMFD->GetType() == GetType());
  // Sharing an array of another element type or kind would corrupt it.
  if (!pSrcMFD->IsMField() || pSrcMFD->GetType() != GetType()) return;
  QebArray* pMF = MemberOf(pSrc, pSrcFD->GetOffset());
  QEB_ASSERT(((pMF) != 0) && QebIsValidAddress((pMF), sizeof(QebArray), false));
  if (pMF == nullptr) return;
  QebArray*& rDest = MemberOf(pDest, GetOffset());
  pMF->AddRef();
  if (rDest != nullptr) rDest->Release();
  rDest = pMF;
}

bool XMFDescriptor::Equals(const XContainer* pA, const XContainer* pB) const {
  const QebArray* a = GetArray(pA);
  const QebArray* b = GetArray(pB);
  if (a == nullptr || b == nullptr) return a == b;
  if (a->GetElementCount() != b->GetElementCount()) return false;
  const size_t uBytes = static_cast<size_t>(a->GetElementCount()) * GetElementSize();
  return uBytes == 0 || QebMemcmp(a->GetElements(), b->GetElements(), uBytes) == 0;
}

void XMFDescriptor::WriteElement(XTextStream& out, const uint8_t* pElement) const {
  XBase::TypeInfo* pType = GetType();
  if (pType->IsPrimitive()) {
    static_cast<XBase::PrimitiveTypeInfo*>(pType)->WriteText(out, pElement, nullptr);
  } else {
    XString str;
    pType->ToString(str, pElement, nullptr);
    out << str;
  }
}

void XMFDescriptor::WriteText(XTextStream& out, const XContainer* pObject) const {
  out << GetType()->GetName();
  const QebArray* a = GetArray(pObject);
  if (a == nullptr) {
    out << "[0] { }";
    return;
  }
  const uint32_t n = a->GetElementCount();
  out << "[" << n << "] { ";
  const uint32_t s = GetElementSize();
  for (uint32_t i = 0; i < n; ++i) {
    WriteElement(out, a->GetElements() + static_cast<size_t>(i) * s);
    if (i + 1 < n) out << ", ";
  }
  out << " }";
}

void XMFDescriptor::WriteElementsText(XTextStream& out, const XContainer* pObject, uint32_t uMaxCount,
                                      const char* pszLinePrefix) const {
  const QebArray* a = GetArray(pObject);
  if (a == nullptr) return;
  const uint32_t n = a->GetElementCount();
  const uint32_t s = GetElementSize();
  for (uint32_t i = 0; i < n; ++i) {
    if (i == uMaxCount) {
      out << " ... ";
      return;
    }
    WriteElement(out, a->GetElements() + static_cast<size_t>(i) * s);
    if (i + 1 < n) {
      out << ", ";
      if (pszLinePrefix != nullptr) out << "\r\n" << pszLinePrefix;
    }
  }
}

HRESULT XMFDescriptor::SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const {
  QEB_ASSERT(pObject != 0);
  if (pObject == nullptr || pStream == nullptr) return E_POINTER;
  const QebArray* pM = GetArray(pObject);
  QEB_ASSERT(((pM) != 0) && QebIsValidAddress((pM), sizeof(QebArray), false));
  if (pM == nullptr) return E_POINTER;
  const uint32_t n = pM->GetElementCount();
  HRESULT hr = pStream->WriteCount(n, GetName());
  if (FAILED(hr)) return hr;  // a failed count write fails the save
  if (GetElementSize() == 1) return pStream->WriteBytes(pM->GetElements(), n, GetName());
  return GetType()->SerialiseOut(pStream, pM->GetElements(), GetName(), n, 0);
}

HRESULT XMFDescriptor::SerialiseIn(IXObjectInputStream* pStream, XContainer* pObject) const {
  if (pStream == nullptr) return E_POINTER;
  uint32_t n = 0;
  HRESULT hr = pStream->ReadCount(&n, GetName());
  if (FAILED(hr)) return hr;  // a truncated stream fails the load
  if (n == 0) return S_OK;
  const uint32_t s = GetElementSize();
  if (s == 0 || n > kMaxStreamCount || static_cast<uint64_t>(n) * s > kMaxStreamBytes) return E_FAIL;

  if (pObject == nullptr) {
    // Read and discard.
    if (s == 1) return pStream->ReadBytes(nullptr, n, GetName());
    return GetType()->SerialiseIn(pStream, nullptr, GetName(), n, 0);
  }

  QebArray*& rMember = MemberOf(pObject, GetOffset());
  if (rMember->GetRefCount() == 1 && rMember->GetElementCount() == n) {
    rMember->IncrementChangeCounter();
    if (s == 1) return pStream->ReadBytes(rMember->GetElements(), n, GetName());
    hr = GetType()->SerialiseIn(pStream, rMember->GetElements(), GetName(), n, 0);
    DropForeignReferences(reinterpret_cast<XContainer**>(rMember->GetElements()), n);
    return hr;
  }

  const uint32_t uChunk = static_cast<uint32_t>(std::max<uint64_t>(1, kStreamChunkBytes / s));
  uint32_t uDone = 0;
  uint32_t uFlags = XMFImpl::kDiscard;
  while (uDone < n) {
    const uint32_t k = std::min(uChunk, n - uDone);
    uint8_t* pElems = XMFImpl::Resize(&rMember, uDone + k, s, uFlags);
    if (pElems == nullptr) return E_OUTOFMEMORY;
    uFlags = 0;  // keep what was read so far
    uint8_t* pDest = pElems + static_cast<size_t>(uDone) * s;
    hr = s == 1 ? pStream->ReadBytes(pDest, k, GetName()) : GetType()->SerialiseIn(pStream, pDest, GetName(), k, 0);
    if (s == sizeof(XContainer*)) DropForeignReferences(reinterpret_cast<XContainer**>(pDest), k);
    if (FAILED(hr)) return hr;
    uDone += k;
  }
  return hr;
}

const uint8_t* XMFDescriptor::GetElements(const XContainer* pObject, uint32_t* puCount) const {
  QEB_ASSERT(pObject != 0);
  const QebArray* a = GetArray(pObject);
  if (a == nullptr) {
    if (puCount != nullptr) *puCount = 0;
    return nullptr;
  }
  if (puCount != nullptr) *puCount = a->GetElementCount();
  return a->GetElements();
}

uint8_t* XMFDescriptor::Resize(XContainer* pObject, uint32_t uCount, uint32_t uFlags, uint32_t* puPrevCount) const {
  QEB_ASSERT(pObject != 0);
  if (pObject == nullptr) return nullptr;
  QebArray*& rMember = MemberOf(pObject, GetOffset());
  const uint32_t uCurrent = rMember->GetElementCount();
  if (puPrevCount != nullptr) *puPrevCount = uCurrent;
  uint64_t uNew = uCount;
  if ((uFlags & XMFImpl::kAddToCurrent) != 0) uNew += uCurrent;
  if (uNew > 0xFFFFFFFFull) return nullptr;
  if ((uFlags & XMFImpl::kNeverShrink) != 0 && uNew < uCurrent) uNew = uCurrent;
  if (rMember->GetRefCount() == 1 && uNew == uCurrent) {
    rMember->IncrementChangeCounter();
    return rMember->GetElements();
  }
  return XMFImpl::Resize(&rMember, static_cast<uint32_t>(uNew), GetElementSize(), uFlags);
}
