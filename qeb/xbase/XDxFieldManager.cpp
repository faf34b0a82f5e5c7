/*
 * Stores dynamic field values in one byte block per object and finds that block through the index
 * kept in the object. A typed descriptor asks the manager for a block reaching the end of its
 * field: Set lets the block be created or grown, while Get and IsAbsent leave it as it is. When an
 * object dies, the installed hook leads to the current manager, which drops the held references,
 * frees the block and recycles the index. No lock is taken here, so callers must serialise
 * registration, access and object destruction themselves.
 */
#include "qeb/xbase/XDxFieldManager.h"

#include <cstring>
#include <type_traits>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XBaseUnit.h"
#include "qeb/xbase/XPrimitiveTypes.h"

namespace {

// The manager that the free hook serves. Managers form a stack through m_pPreviousManager, with
// the newest on top.
XDxFieldManager* g_pCurrent = nullptr;
// The hook that was installed before the first manager; it is put back when the last one goes.
QebDxFieldFreeHook g_pfnPreviousHook = nullptr;

const QebClassInfo s_XDxFieldManagerInfo = {"XDxFieldManager", 0, sizeof(XDxFieldManager), &CLSID_XDxFieldManager,
                                            &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

// The descriptor of one dynamic field of value type T.
template <class T, class I, const GUID* piid>
class XDxDescriptorImpl final : public QebObject<I, QEB::OnHeap> {
 public:
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override {
    if (ppOut == nullptr) return E_POINTER;
    if (QebIsEqualGUID(iid, *piid) || QebIsEqualGUID(iid, IID_IXUnknown)) {
      *ppOut = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppOut = nullptr;
    return E_NOINTERFACE;
  }
  const char* GetName() const override { return m_strName.c_str(); }
  uint16_t GetIndex() const override { return m_uIndex; }
  XBase::TypeInfo* GetTypeInfo() const override { return m_pType; }
  // Copying a field that is absent in the source writes a zero value, so the destination still
  // gets a block that reaches the field.
  void Copy(QebObjectBase* pDest, QebObjectBase* pSrc) override { Set(pDest, Get(pSrc)); }
  bool Equals(QebObjectBase* pA, QebObjectBase* pB) override {
    const T a = Get(pA);
    const T b = Get(pB);
    // Compares bytes after Get, so an absent field equals one that was set to 0, and reference
    // fields are equal when they hold the same pointer.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  uint32_t GetSize() const override { return sizeof(T); }
  bool IsAbsent(QebObjectBase* pObject) override {
    // The block must reach the field's end: an int32 at offset 4 needs 8 bytes. A field that was
    // not written still counts as present once a write to a later field has stretched the block
    // past it.
    return m_pManager->GetBlockIfLongEnough(pObject, this->m_uOffset + sizeof(T)) == nullptr;
  }
  void Set(QebObjectBase* pObject, T value) override {
    uint8_t* pBlock = m_pManager->GetBlock(pObject, this->m_uOffset + sizeof(T));
    if (pBlock == nullptr) return;
    if constexpr (std::is_same_v<T, IXUnknown*>) {
      // The new reference is taken before the old one is dropped; otherwise storing the object
      // already held could destroy it in between.
      if (value != nullptr) value->AddRef();
      IXUnknown* pOld = nullptr;
      std::memcpy(&pOld, pBlock + this->m_uOffset, sizeof(pOld));
      // The slot is cleared before the release, so code run by that release reads null here and
      // not a pointer to a dying object.
      std::memset(pBlock + this->m_uOffset, 0, sizeof(pOld));
      if (pOld != nullptr) pOld->Release();
      // The release may have run code that grew this object's block.
      pBlock = m_pManager->GetBlock(pObject, this->m_uOffset + sizeof(T));
      if (pBlock == nullptr) {
        // Nothing was stored, so the reference taken above is given back.
        if (value != nullptr) value->Release();
        return;
      }
    }
    std::memcpy(pBlock + this->m_uOffset, &value, sizeof(T));
  }
  T Get(QebObjectBase* pObject) override {
    T value{};
    const uint8_t* pBlock = m_pManager->GetBlockIfLongEnough(pObject, this->m_uOffset + sizeof(T));
    if (pBlock != nullptr) std::memcpy(&value, pBlock + this->m_uOffset, sizeof(T));
    return value;
  }

  XString m_strName;
  uint16_t m_uIndex = 0;
  XBase::TypeInfo* m_pType = nullptr;
  XDxFieldManager* m_pManager = nullptr;
};

using XDxBoolDescriptor = XDxDescriptorImpl<bool, IXDxBoolDescriptor, &IID_IXDxBoolDescriptor>;
using XDxInt32Descriptor = XDxDescriptorImpl<int32_t, IXDxInt32Descriptor, &IID_IXDxInt32Descriptor>;
using XDxUint32Descriptor = XDxDescriptorImpl<uint32_t, IXDxUint32Descriptor, &IID_IXDxUint32Descriptor>;
using XDxRefDescriptor = XDxDescriptorImpl<IXUnknown*, IXDxRefDescriptor, &IID_IXDxRefDescriptor>;

}  // namespace

QebSingletonClass XDxFieldManager::c_class(&s_XDxFieldManagerInfo, &XDxFieldManager::c_class,
                                           &QebSingleton<XDxFieldManager>::CreateSingleton, kCategorySingleton,
                                           nullptr);

XDxFieldManager::XDxFieldManager() {
  // The placeholder keeps real indexes starting at 1, which lets 0 mean both "no block" in an
  // object and "end of list" in the free list.
  m_CtrData.push_back(Entry{new Block(), 0});  // index 0: no block
  m_pPreviousManager = g_pCurrent;
  g_pCurrent = this;
  QebDxFieldFreeHook pfnOld = QebSetDxFieldFreeHook(&XDxFieldManager::FreeHook);
  // With a second manager the replaced hook is FreeHook itself. Saving that would lose the outside
  // hook and make the last destructor reinstall FreeHook.
  if (pfnOld != &XDxFieldManager::FreeHook) g_pfnPreviousHook = pfnOld;
}

XDxFieldManager::~XDxFieldManager() {
  for (Entry& e : m_CtrData) {
    if (e.pBlock != nullptr) {
      delete[] e.pBlock->pData;
      delete e.pBlock;
    }
  }
  m_CtrData.clear();
  if (g_pCurrent == this) {
    g_pCurrent = m_pPreviousManager;
    if (g_pCurrent == nullptr) {
      QebSetDxFieldFreeHook(g_pfnPreviousHook);
      g_pfnPreviousHook = nullptr;
    }
  }
  // Balances the AddRef made in AddField.
  for (IXDxFieldDescriptor* p : m_Descriptors) p->Release();
  m_Descriptors.clear();
}

XDxFieldManager* XDxFieldManager::GetInstance() {
  IXUnknown* p = c_class.CreateInstance();
  return p != nullptr ? static_cast<XDxFieldManager*>(static_cast<IXDxFieldManager*>(p)) : nullptr;
}

XDxFieldManager* XDxFieldManager::GetCurrent() { return g_pCurrent; }

IXDxFieldDescriptor* XDxFieldManager::FindField(const char* pszName) {
  QEB_ASSERT(pszName && "QebStricmp does not handle NULL strings");
  if (pszName == nullptr) return nullptr;
  for (IXDxFieldDescriptor* p : m_Descriptors)
    if (QebStricmp(p->GetName(), pszName) == 0) return p;
  return nullptr;
}

IXDxFieldDescriptor* XDxFieldManager::GetField(uint32_t nIndex) {
  QEB_ASSERT(nIndex < m_Descriptors.size());
  return nIndex < m_Descriptors.size() ? m_Descriptors[nIndex] : nullptr;
}

template <class D>
D* XDxFieldManager::AddField(const char* pszName, XBase::TypeInfo* pType, uint32_t uSize, uint32_t uAlign) {
  if (pszName == nullptr || FindField(pszName) != nullptr) return nullptr;
  // Keeps the rounding below from dividing by zero.
  if (uAlign == 0) uAlign = 1;
  // Rounds up to the next multiple of the alignment. After a 1-byte field at offset 0, a 4-byte
  // field aligned to 4 gets (1 + 3) / 4 * 4 = 4, and the layout size becomes 8.
  const uint32_t uOffset = (m_uLayoutSize + uAlign - 1) / uAlign * uAlign;
  // The field's end must fit as well: 4 bytes at offset 65528 end at 65532 and pass, while at
  // 65532 they would end at 65536 and are refused.
  if (uOffset + uSize > 0xFFFF) return nullptr;  // offsets are 16 bits
  D* p = new D();
  p->m_pManager = this;
  p->m_pType = pType;
  // The index equals the position in m_Descriptors, so GetField(p->GetIndex()) returns the same
  // descriptor.
  p->m_uIndex = static_cast<uint16_t>(m_Descriptors.size());
  p->m_strName = pszName;
  p->m_uOffset = static_cast<uint16_t>(uOffset);
  // This reference belongs to the manager; the caller gets the pointer without one of its own.
  p->AddRef();
  m_Descriptors.push_back(p);
  // Blocks that already exist keep their size; GetBlock lengthens them when the new field is first
  // written.
  m_uLayoutSize = uOffset + uSize;
  return p;
}

IXDxBoolDescriptor* XDxFieldManager::AddBoolField(const char* pszName) {
  return AddField<XDxBoolDescriptor>(pszName, &XBase::BooleanTypeInfo::c_Instance, 1,
                                     XBase::BooleanTypeInfo::c_Instance.GetAlignment());
}
IXDxInt32Descriptor* XDxFieldManager::AddInt32Field(const char* pszName) {
  return AddField<XDxInt32Descriptor>(pszName, &XBase::Int32TypeInfo::c_Instance, 4,
                                      XBase::Int32TypeInfo::c_Instance.GetAlignment());
}
IXDxUint32Descriptor* XDxFieldManager::AddUint32Field(const char* pszName) {
  return AddField<XDxUint32Descriptor>(pszName, &XBase::Uint32TypeInfo::c_Instance, 4,
                                       XBase::Uint32TypeInfo::c_Instance.GetAlignment());
}
IXDxRefDescriptor* XDxFieldManager::AddRefField(const char* pszName) {
  return AddField<XDxRefDescriptor>(pszName, &XBase::InterfaceTypeInfo::c_Instance, sizeof(IXUnknown*),
                                    alignof(IXUnknown*));
}

// Reuses the index released last before extending the table. After releasing 3 and then 5, the
// next two calls return 5 and 3. Returns 0 when the table is full.
uint32_t XDxFieldManager::TakeBlockIndex() {
  if (m_uFreeHead != 0) {
    const uint32_t uIndex = m_uFreeHead;
    // The link must be read before the entry is overwritten on the next line.
    m_uFreeHead = m_CtrData[uIndex].uNextFree;
    m_CtrData[uIndex] = Entry{new Block(), 0};
    return uIndex;
  }
  const uint32_t nIndex = static_cast<uint32_t>(m_CtrData.size());
  QEB_ASSERT(nIndex < (1 << 24));
  if (nIndex >= kMaxBlocks) return 0;
  m_CtrData.push_back(Entry{new Block(), 0});
  return nIndex;
}

uint8_t* XDxFieldManager::GetBlock(QebObjectBase* pObject, uint32_t uSize) {
  if (pObject == nullptr) return nullptr;
  uint32_t nIndex = pObject->GetDxFieldIndex();
  QEB_ASSERT(nIndex < m_CtrData.size());
  // A nonzero index whose entry has no block belongs to a released block, and it is refused
  // instead of being given a new one.
  if (nIndex >= m_CtrData.size() || (nIndex != 0 && m_CtrData[nIndex].pBlock == nullptr)) return nullptr;
  if (nIndex == 0) {
    nIndex = TakeBlockIndex();
    if (nIndex == 0) return nullptr;
    pObject->SetDxFieldIndex(nIndex);
  }
  Block* b = m_CtrData[nIndex].pBlock;
  // Grows to exactly the requested size and may move the data, so a returned pointer holds only
  // until the block is next grown or released.
  if (b->uSize < uSize) {
    auto* pNew = new uint8_t[uSize];
    if (b->uSize != 0) std::memcpy(pNew, b->pData, b->uSize);
    // The zeroed tail is what lets skipped fields read as 0 or null. Set and ReleaseBlock release
    // whatever nonzero pointer they find in a reference field, so stray bytes there would be taken
    // for an object.
    std::memset(pNew + b->uSize, 0, uSize - b->uSize);
    delete[] b->pData;
    b->pData = pNew;
    b->uSize = uSize;
  }
  return b->pData;
}

uint8_t* XDxFieldManager::GetBlockIfLongEnough(QebObjectBase* pObject, uint32_t uSize) {
  if (pObject == nullptr) return nullptr;
  const uint32_t nIndex = pObject->GetDxFieldIndex();
  QEB_ASSERT(nIndex < m_CtrData.size());
  if (nIndex == 0 || nIndex >= m_CtrData.size() || m_CtrData[nIndex].pBlock == nullptr) return nullptr;
  Block* b = m_CtrData[nIndex].pBlock;
  return b->uSize >= uSize ? b->pData : nullptr;
}

uint32_t XDxFieldManager::GetBlockSize(QebObjectBase* pObject) {
  const uint32_t nIndex = pObject != nullptr ? pObject->GetDxFieldIndex() : 0;
  if (nIndex == 0 || nIndex >= m_CtrData.size() || m_CtrData[nIndex].pBlock == nullptr) return 0;
  return m_CtrData[nIndex].pBlock->uSize;
}

// The index word in the object is not reset, so this suits an object that is going away.
void XDxFieldManager::ReleaseBlock(QebObjectBase* pObject) {
  if (pObject == nullptr) return;
  const uint32_t nDxIndex = pObject->GetDxFieldIndex();
  QEB_ASSERT(nDxIndex);
  if (nDxIndex == 0 || nDxIndex >= m_CtrData.size() || m_CtrData[nDxIndex].pBlock == nullptr) return;
  for (IXDxFieldDescriptor* p : m_Descriptors) {
    // Only AddRefField registers the interface type, which makes the cast below valid. Skipping
    // absent fields avoids growing the block merely to store null.
    if (p->GetTypeInfo() != &XBase::InterfaceTypeInfo::c_Instance || p->IsAbsent(pObject)) continue;
    static_cast<IXDxRefDescriptor*>(p)->Set(pObject, nullptr);
  }
  // Looked up after the loop, because the releases may run code that adds entries and so moves the
  // table. The entry has to stay live until then, since Set reaches the block through it.
  Block* b = m_CtrData[nDxIndex].pBlock;
  delete[] b->pData;
  delete b;
  m_CtrData[nDxIndex] = Entry{nullptr, m_uFreeHead};
  m_uFreeHead = nDxIndex;
}

HRESULT XDxFieldManager::FreeObjectFields(QebObjectBase* pObject) {
  // Without a manager there is no table to release from, and the call still succeeds.
  if (g_pCurrent == nullptr) return S_OK;
  g_pCurrent->ReleaseBlock(pObject);
  return S_OK;
}

// The index argument is not used; ReleaseBlock reads it from the object again.
void XDxFieldManager::FreeHook(QebObjectBase* pObject, uint32_t) { FreeObjectFields(pObject); }
