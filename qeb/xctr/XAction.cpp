#include "qeb/xctr/XAction.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XCtrUnit.h"

namespace {
const QebClassInfo s_XActionInfo = {"XAction", 0, sizeof(XAction), &CLSID_XAction, &g_XCtrUnit, 0,
                                    0,         0, nullptr,         nullptr};
}  // namespace

XActionClass XAction::c_class(&s_XActionInfo, &XAction::c_class, &XActionCreate<XAction>, kCategoryAction,
                              &XActionClass::RegisterActionClass);

HRESULT QebActionDefaultMethod(XActionBase*, XContainer*) { return S_OK; }
HRESULT QebActionNullMethod(XActionBase*, XContainer*) { return static_cast<HRESULT>(0x90000005u); }

// ---------------------------------------------------------------------------
// XActionBase
// ---------------------------------------------------------------------------

XActionBase::XActionBase() {
  IXUnknown* p = XActionDispatchTable::c_class.CreateInstance();
  m_pTable = p != nullptr ? static_cast<XActionDispatchTable*>(static_cast<IXActionDispatchTable*>(p)) : nullptr;
  if (m_pTable != nullptr) {
    m_pTable->AddRef();
    m_pTable->SetActionOwner(this);
  }
}

XActionBase::~XActionBase() {
  if (m_pTable != nullptr) {
    m_pTable->SetActionOwner(nullptr);
    m_pTable->Release();
  }
  m_pTable = nullptr;
}

void XActionBase::RefreshMethodCache() {
  if (m_pTable == nullptr) return;
  m_pMethods = m_pTable->GetMethods();
  m_uMethodCount = m_pTable->GetMethodCount();
}

HRESULT XActionBase::DispatchAs(uint32_t uCtrId, XContainer* pCtr) {
  // An id the tables do not know yet (a class made while tables are off)
  // gets the default method.
  if (uCtrId >= m_uMethodCount || m_pMethods == nullptr) return QebActionDefaultMethod(this, pCtr);
  return m_pMethods[uCtrId](this, pCtr);
}

HRESULT XActionBase::Dispatch(XContainer* pCtr) {
  if (pCtr == nullptr) return E_POINTER;
  return DispatchAs(pCtr->GetContainerId(), pCtr);
}

// ---------------------------------------------------------------------------
// XAction
// ---------------------------------------------------------------------------

QebClass* XAction::GetClass() { return &c_class; }

HRESULT XAction::Apply(XContainer* pCtr) {
  m_pClassCache = GetClass();
  RefreshMethodCache();
  const HRESULT r = Start(pCtr);
  if (FAILED(r)) return r;
  const HRESULT hr = Dispatch(pCtr);
  Finish(pCtr);
  return hr;
}

HRESULT XAction::Start(XContainer*) { return S_OK; }
HRESULT XAction::Finish(XContainer*) { return S_OK; }

HRESULT XAction::SetOption(uint32_t uBit, bool bOn) {
  const uint32_t uMask = 1u << (uBit % 32);
  m_uOptions = bOn ? (m_uOptions | uMask) : (m_uOptions & ~uMask);
  return S_OK;
}

bool XAction::GetOption(uint32_t uBit) { return (m_uOptions & (1u << (uBit % 32))) != 0; }
