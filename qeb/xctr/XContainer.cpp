/*
 * Gives containers their shared behaviour by walking the field descriptors of their class instead
 * of naming any field. Single objects are set up, streamed, copied and torn down this way, with
 * the descriptors doing the work on each value. SerialiseOut and SerialiseIn must visit the same
 * items in the same order, since one reads what the other wrote. The static functions at the end
 * instead visit the live instances of every initialised container class and rewrite their
 * references or arrays in place.
 */
#include "qeb/xctr/XContainer.h"

#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XCtrUnit.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XMFImpl.h"

inline constexpr GUID CLSID_XContainer = {0x5E1CD446, 0x48A3, 0x44FE, {0xA5, 0x5A, 0xE2, 0x47, 0xB8, 0xF5, 0xE7, 0x13}};

namespace {

// There is no terminating zero, so the length 4 is passed along wherever the tag is written or
// read.
constexpr char kTag[4] = {'C', 'T', 'N', 'R'};

HRESULT InitXContainer(QebClass* pClass) {
  QEB_ASSERT(pClass == &XContainer::c_class);
  return XContainerClass::RegisterFields(pClass);
}

const QebClassInfo s_XContainerInfo = {
    "XContainer", 0, sizeof(XContainer), &CLSID_XContainer, &g_XCtrUnit, 0, 0, 0, nullptr, nullptr};

// Every initialised container class (category 2) and each of its live
// instances.
template <class F>
void ForEachLiveContainer(F&& f) {
  // The step to the next instance starts from the current one after the callback has run, so the
  // callback must leave the visited container alive.
  for (QebClass* p = QebClassManager::GetFirstInitialisedClass(); p != nullptr; p = p->GetNextClass()) {
    if (p->GetCategory() != kCategoryContainer) continue;
    auto* pCtrClass = static_cast<XContainerClass*>(p);
    for (IXUnknown* pIt = p->GetFirstInstance(); pIt != nullptr; pIt = p->GetNextInstance(pIt)) {
      XContainer* pItCtr = XContainerFromUnknown(pIt);
      QEB_ASSERT(pItCtr->GetClass() == pCtrClass);
      f(pCtrClass, pItCtr);
    }
  }
}

}  // namespace

XContainerClass XContainer::c_class(&s_XContainerInfo, &XContainer::c_class, &XContainer::CreateRoot,
                                    kCategoryContainer, &InitXContainer);

QebClass* XContainer::GetClass() { return &c_class; }

XContainer::XContainer() : QebObject<IXSerializable, QEB::OnHeapWithID>(static_cast<uint16_t>(0)) {}

XContainer::~XContainer() {
  // Release what the descriptors reach: multi-value arrays and references.
  // The class record is the one that made the object (its tracking class is
  // gone by now, so ask the id table).
  XContainerClass* pClass = nullptr;
  const auto& arr = XContainerClass::GetClassArray();
  if (m_uContainerId < arr.size()) pClass = arr[m_uContainerId];
  // Without a class record there are no descriptors to follow, so nothing is released.
  if (pClass == nullptr) return;
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
    if (pFD == nullptr || pFD->GetOffset() == 0) continue;
    if (pFD->IsMField()) {
      QebArray*& r = XMFImpl::Member(this, pFD->GetOffset());
      if (r != nullptr) r->Release();
      r = nullptr;
    } else if (pFD->GetType() == &XCtr::ContainerTypeInfo::c_Instance ||
               pFD->GetType() == &XBase::InterfaceTypeInfo::c_Instance) {
      IXUnknown*& r = *reinterpret_cast<IXUnknown**>(XFieldDescriptor::Address(this, pFD->GetOffset()));
      if (r != nullptr) r->Release();
      r = nullptr;
    }
  }
}

IXUnknown* XContainer::CreateRoot() { return XContainerCreate<XContainer>(); }

// Points each multi-value field at the shared default array of its kind, taking one reference per
// field, which the destructor gives back. The old member value is overwritten without a release,
// so this is meant for members that do not own an array yet.
void XContainer::InitMultiFields(XContainerClass* pClass) {
  if (pClass == nullptr) return;
  // The descriptors are registered by the class's initialiser, so the field list is read only
  // after it has run.
  if (!pClass->IsInitialised()) QebClassManager::InitialiseClass(pClass);
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
    if (pFD == nullptr || !pFD->IsMField() || pFD->GetOffset() == 0) continue;
    QebArray* pDefault =
        QebArrayManager::Get(static_cast<QebArrayManager::Kind>(XMFArrayKindOf(pFD->GetType()))).GetDefaultArray();
    pDefault->AddRef();
    XMFImpl::Member(this, pFD->GetOffset()) = pDefault;
  }
}

const XString& XContainer::GetName() const {
  // A static string lets the returned reference outlive the call.
  static const XString s_Empty;
  return s_Empty;
}

XContainerClass* XContainer::GetContainerClass() { return static_cast<XContainerClass*>(GetClass()); }

// Writes the tag, three header bytes and then the fields. The first failure ends the call, leaving
// what was already written in the stream.
HRESULT XContainer::SerialiseOut(IXObjectOutputStream* pStream) {
  if (pStream == nullptr) return E_POINTER;
  const uint8_t uFlags = GetInternalFlags();
  HRESULT hr = pStream->WriteTag(kTag, 4, "Tag");
  // Each byte with its default mark, so that a text stream set to leave
  // defaults out writes only flags that are set.
  if (SUCCEEDED(hr)) hr = pStream->WriteUint8(uFlags, "InternalFlags", uFlags == 0);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint8(0, "UserFlags", true);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint8(0, "DxFieldCount", true);
  if (FAILED(hr)) return hr;
  // Most derived level first, each level in declaration order.
  QebClass* p = GetContainerClass();
  // The walk ends at a null base, at a class that names itself as its base, or after kMaxDepth
  // levels; SerialiseIn uses the same limits, so both cover the same classes.
  for (uint32_t uDepth = 0; p != nullptr && uDepth < XContainerClass::kMaxDepth; ++uDepth) {
    for (XFieldDescriptor* pFD : static_cast<XContainerClass*>(p)->GetDeclaredFields()) {
      hr = pFD->SerialiseOutField(pStream, this);
      if (FAILED(hr)) return hr;
    }
    if (p->GetBaseClass() == p) break;
    p = p->GetBaseClass();
  }
  return S_OK;
}

HRESULT XContainer::SerialiseIn(IXObjectInputStream* pStream) {
  if (pStream == nullptr) return E_POINTER;
  if (FAILED(pStream->ReadTag(kTag, 4, "Tag"))) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  // Starting from the present flags means that a read which succeeds without storing a value
  // leaves them as they are.
  uint8_t uFlags = GetObjectFlags();
  HRESULT hr = pStream->ReadUint8(&uFlags, "InternalFlags");
  if (FAILED(hr)) return hr;
  uint8_t uUser = 0;
  hr = pStream->ReadUint8(&uUser, "UserFlags");
  if (FAILED(hr)) return hr;
  uint8_t nDxFieldCount = 0;
  hr = pStream->ReadUint8(&nDxFieldCount, "DxFieldCount");
  if (FAILED(hr)) return hr;
  QEB_ASSERT(nDxFieldCount == 0);
  // Only the bits inside the mask come from the stream. If the mask were 0x0F, an object with 0xA1
  // reading 0x52 would end up with 0xA2.
  SetObjectFlags(static_cast<uint8_t>((GetObjectFlags() & ~kContainerFlagsMask) | (uFlags & kContainerFlagsMask)));
  QebClass* p = GetContainerClass();
  for (uint32_t uDepth = 0; p != nullptr && uDepth < XContainerClass::kMaxDepth; ++uDepth) {
    // A field of the object's own class is declared there (the first class
    // up the chain that declares its index): the stream's version of that
    // class is asked once. A base class's field may share its index with a
    // field further down; it finds its declaring class itself.
    const bool bOwnClass = uDepth == 0 && p != &XContainer::c_class;
    const auto& fields = static_cast<XContainerClass*>(p)->GetDeclaredFields();
    // The version is used only for the object's own class, so it is not asked for when that class
    // declares no fields.
    const uint8_t uOwnVersion = bOwnClass && !fields.empty() ? pStream->GetClassVersion(p) : 0;
    for (XFieldDescriptor* pFD : fields) {
      hr = bOwnClass ? pFD->SerialiseInFieldOfVersion(pStream, this, uOwnVersion) : pFD->SerialiseInField(pStream, this);
      if (FAILED(hr)) return hr;  // a truncated or corrupt stream fails the load
    }
    if (p->GetBaseClass() == p) break;
    p = p->GetBaseClass();
  }
  return S_OK;
}

// Copies field by field and then the masked flag bits. Obsolete fields are left as they are in the
// target, and copying from null or from the object itself does nothing.
void XContainer::CopyFrom(const XContainer* pSrc) {
  if (pSrc == nullptr || pSrc == this) return;
  QEB_ASSERT(pSrc->GetContainerClass() == GetContainerClass());
  XContainerClass* pClass = GetContainerClass();
  const XContainerClass* pSrcClass = pSrc->GetContainerClass();
  // Counting down with i - 1 keeps the unsigned index from wrapping: a list of 3 visits 2, 1 and
  // 0, and an empty list visits nothing.
  for (uint32_t i = pClass->GetFieldListSize(); i > 0; --i) {
    XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i - 1);
    if ((pFD->GetFlags() & kFieldObsolete) != 0) continue;
    // A source of another class is copied only where it has the same field.
    if (pSrcClass != pClass && pSrcClass->GetFieldDescriptor(i - 1) != pFD) continue;
    pFD->Copy(this, pSrc, pFD);
  }
  SetObjectFlags(
      static_cast<uint8_t>((GetObjectFlags() & ~kContainerFlagsMask) | (pSrc->GetObjectFlags() & kContainerFlagsMask)));
}

// The source is read through this object's descriptor, so it must have the same field; the
// overload with uSrcIndex looks the source field up in the source's own class.
void XContainer::CopyField(uint32_t uIndex, const XContainer* pSrc) {
  XFieldDescriptor* pFD = GetContainerClass()->GetFieldDescriptor(uIndex);
  QEB_ASSERT(pFD != 0);
  if (pFD == nullptr || pSrc == nullptr) return;
  pFD->Copy(this, pSrc, pFD);
}

void XContainer::CopyField(uint32_t uIndex, const XContainer* pSrc, uint32_t uSrcIndex) {
  if (pSrc == nullptr) return;
  XFieldDescriptor* pFD = GetContainerClass()->GetFieldDescriptor(uIndex);
  XFieldDescriptor* pSrcFD = pSrc->GetContainerClass()->GetFieldDescriptor(uSrcIndex);
  QEB_ASSERT(pFD != 0);
  // A source index beyond the source's list has nothing to copy.
  if (pFD == nullptr || pSrcFD == nullptr) return;
  pFD->Copy(this, pSrc, pSrcFD);
}

// Creates an object of the same class as this one, not necessarily a plain XContainer, and returns
// null if that fails. No reference is added here, and obsolete fields keep the values they got at
// creation.
XContainer* XContainer::Clone() const {
  QebClass* pClass = const_cast<XContainer*>(this)->GetClass();
  IXUnknown* pNew = pClass->CreateInstance();
  if (pNew == nullptr) return nullptr;
  XContainer* pCtr = XContainerFromUnknown(pNew);
  pCtr->CopyFrom(this);
  return pCtr;
}

// Returns the number of slots changed, not of containers. With A as the old object and C as the
// new one, an array {A, B, A} becomes {C, B, C} and adds 2. A null pNew empties the slots, and a
// null entry in ppOld would match slots that are already empty.
uint32_t XContainer::ReplaceReferences(XContainer* const* ppOld, uint32_t uOldCount, XContainer* pNew) {
  uint32_t uReplaced = 0;
  auto IsOld = [&](const void* p) {
    for (uint32_t j = 0; j < uOldCount; ++j)
      if (ppOld[j] == p) return true;
    return false;
  };
  ForEachLiveContainer([&](XContainerClass* pClass, XContainer* pCtr) {
    for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
      XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
      if (pFD->GetType() != &XCtr::ContainerTypeInfo::c_Instance || pFD->GetOffset() == 0) continue;
      if (pFD->IsMField()) {
        auto* pMFD = static_cast<XMFDescriptor*>(pFD);
        uint32_t n = 0;
        const uint8_t* pElems = pMFD->GetElements(pCtr, &n);
        for (uint32_t k = 0; k < n; ++k) {
          XContainer* pElem = nullptr;
          std::memcpy(&pElem, pElems + static_cast<size_t>(k) * sizeof(XContainer*), sizeof(pElem));
          if (!IsOld(pElem)) continue;
          // Resizing by 0 keeps the length and yields the block to write to. It may differ from
          // the block being read, so pElems follows it for the remaining elements.
          uint8_t* pW = pMFD->Resize(pCtr, 0, XMFImpl::kAddToCurrent, nullptr);
          if (pW == nullptr) break;
          pElems = pW;
          XContainer*& rSlot = reinterpret_cast<XContainer**>(pW)[k];
          // The new object is referenced before the old one is released, which keeps it alive when
          // both are the same. The slot is updated first as well, so code run by the release
          // already sees the new value.
          if (pNew != nullptr) pNew->AddRef();
          XContainer* pOld = rSlot;
          rSlot = pNew;
          if (pOld != nullptr) pOld->Release();
          ++uReplaced;
        }
      } else {
        auto* pSFD = static_cast<XSFDescriptor*>(pFD);
        XContainer* pCur = nullptr;
        std::memcpy(&pCur, pSFD->GetAddress(pCtr), sizeof(pCur));
        if (!IsOld(pCur)) continue;
        static_cast<XSFPrimitiveDescriptor*>(pSFD)->SetReference(pCtr, pNew);
        ++uReplaced;
      }
    }
  });
  return uReplaced;
}

// Swaps bare pointers by position, ppOld[j] for ppNew[j], without touching any reference count;
// the caller must see to it that the new arrays carry the references these members stand for.
uint32_t XContainer::RemapArrays(QebArray* const* ppOld, QebArray* const* ppNew, uint32_t uCount) {
  uint32_t uReplaced = 0;
  ForEachLiveContainer([&](XContainerClass* pClass, XContainer* pCtr) {
    for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
      XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
      if (!pFD->IsMField() || pFD->GetOffset() == 0) continue;
      QebArray*& r = XMFImpl::Member(pCtr, pFD->GetOffset());
      for (uint32_t j = 0; j < uCount; ++j) {
        if (r == ppOld[j]) {
          r = ppNew[j];
          ++uReplaced;
          // Stopping at the first match remaps a member at most once: with the pairs A to B and B
          // to C, a member holding A ends at B, not C.
          break;
        }
      }
    }
  });
  return uReplaced;
}

// Compares the multi-value fields of each pair of instances of a class and, where they are equal,
// copies the earlier one's field over the later one's. Fields of different classes are not
// compared.
uint32_t XContainer::ShareEqualArrays() {
  uint32_t uShared = 0;
  for (QebClass* p = QebClassManager::GetFirstInitialisedClass(); p != nullptr; p = p->GetNextClass()) {
    if (p->GetCategory() != kCategoryContainer) continue;
    auto* pClass = static_cast<XContainerClass*>(p);
    for (IXUnknown* pQ = p->GetFirstInstance(); pQ != nullptr; pQ = p->GetNextInstance(pQ)) {
      XContainer* q = XContainerFromUnknown(pQ);
      // Starting after q takes each pair once, yet the work still grows with the square of the
      // instance count: 100 instances make 4950 pairs, each checked for every multi-value field.
      for (IXUnknown* pR = p->GetNextInstance(pQ); pR != nullptr; pR = p->GetNextInstance(pR)) {
        XContainer* r = XContainerFromUnknown(pR);
        for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
          XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
          if (!pFD->IsMField() || pFD->GetOffset() == 0) continue;
          if (XMFImpl::AreEqual(q, i, r, i, true)) {
            pFD->Copy(r, q, pFD);
            ++uShared;
          }
        }
      }
    }
  }
  return uShared;
}
