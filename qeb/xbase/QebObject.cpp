#include "qeb/xbase/QebObject.h"

#include <atomic>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"

namespace {

std::atomic<QebDxFieldFreeHook> s_pfnDxFieldFree{nullptr};

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

}  // namespace

QebDxFieldFreeHook QebSetDxFieldFreeHook(QebDxFieldFreeHook pfnHook) { return s_pfnDxFieldFree.exchange(pfnHook); }

QebObjectBase::~QebObjectBase() {
  // FreeDxFields: the block belongs to the dynamic-field manager.
  const uint32_t uIndex = GetDxFieldIndex();
  if (uIndex != 0) {
    QebDxFieldFreeHook pfnHook = s_pfnDxFieldFree.load();
    if (pfnHook != nullptr) pfnHook(this, uIndex);
    SetDxFieldIndex(0);
  }
}

void QebObjectBase::ReportAddRefLimit() noexcept { QEB_REPORT("m_nRefCnt != 0xffff"); }

void QebObjectBase::UndoOverRelease() noexcept {
  // Released once too often: the count goes back to 0 and the object lives.
  m_nRefCnt.fetch_add(1, std::memory_order_relaxed);
  QEB_REPORT("m_nRefCnt");
}

void QebObjectBase::UntrackFromClass() noexcept {
  if (m_pTrackingClass != nullptr) m_pTrackingClass->UntrackInstance(this);
}

// ---------------------------------------------------------------------------
// Interface maps
// ---------------------------------------------------------------------------

HRESULT QebInterfaceMapPlainRow(void*, const GUID&, void** ppOut, uintptr_t) {
  // Never called: the walk answers plain rows itself.
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_NOINTERFACE;
}

HRESULT QebNoInterface(void*, const GUID&, void** ppOut, uintptr_t) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_NOINTERFACE;
}

namespace {

// The walk's GUID comparison: the same answer as QebIsEqualGUID (all 16
// bytes equal), without its call per row.
inline bool SameGuid(const GUID& a, const GUID& b) {
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, &a, 8);
  std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
  std::memcpy(&b0, &b, 8);
  std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

IXUnknown* InterfaceAt(void* pThis, uintptr_t uOffset) {
  // Every interface derives from IXUnknown alone, so the interface pointer
  // is also its IXUnknown pointer.
  return reinterpret_cast<IXUnknown*>(static_cast<char*>(pThis) + uOffset);
}

}  // namespace

HRESULT QebInternalQueryInterface(void* pThis, const QebInterfaceMapEntry* pEntries, const GUID& iid, void** ppOut) {
  if (pThis == nullptr) QEB_REPORT("pThis != 0");
  if (pEntries == nullptr || pEntries->pFunc != &QebInterfaceMapPlainRow)
    QEB_REPORT("pEntries->pFunc == ((_QEB_CREATORARGFUNC*)1)");
  if (ppOut == nullptr) return E_POINTER;
  *ppOut = nullptr;
  if (pThis == nullptr || pEntries == nullptr) return E_NOINTERFACE;

  if (SameGuid(iid, IID_IXUnknown) && pEntries->pFunc == &QebInterfaceMapPlainRow) {
    IXUnknown* pIdentity = InterfaceAt(pThis, pEntries->dwOffset);
    pIdentity->AddRef();
    *ppOut = pIdentity;
    return S_OK;
  }

  for (const QebInterfaceMapEntry* pRow = pEntries; pRow->pFunc != nullptr; ++pRow) {
    const bool bBlind = pRow->piid == nullptr;
    if (!bBlind && !SameGuid(*pRow->piid, iid)) continue;
    if (pRow->pFunc == &QebInterfaceMapPlainRow) {
      if (bBlind) QEB_REPORT("!bBlind");
      IXUnknown* pInterface = InterfaceAt(pThis, pRow->dwOffset);
      pInterface->AddRef();
      *ppOut = pInterface;
      return S_OK;
    }
    const HRESULT hr = pRow->pFunc(pThis, iid, ppOut, pRow->dwOffset);
    if (hr == S_OK) return hr;
    *ppOut = nullptr;
    if (hr < 0 && !bBlind) return hr;
    // A positive result, or a failure of a blind row: go on.
  }
  return E_NOINTERFACE;
}

HRESULT QebChainQueryInterface(void* pThis, const GUID& iid, void** ppOut, uintptr_t uArgument) {
  const QebInterfaceChain* pChain = reinterpret_cast<const QebInterfaceChain*>(uArgument);
  if (pChain == nullptr || pChain->pfnGetMap == nullptr) return E_NOINTERFACE;
  void* pBase = static_cast<char*>(pThis) + pChain->uOffset;
  return QebInternalQueryInterface(pBase, pChain->pfnGetMap(pBase), iid, ppOut);
}

// ---------------------------------------------------------------------------
// QebAutoObject
// ---------------------------------------------------------------------------

QebAutoObject::~QebAutoObject() {
  if (m_Refs != 0) QEB_REPORT("m_Refs == 0");
}
