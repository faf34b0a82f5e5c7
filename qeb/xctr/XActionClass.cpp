#include "qeb/xctr/XActionClass.h"

#include <cstdint>
#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Sigslot.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

namespace {

std::vector<XActionClass*>& ActionClasses() {
  static std::vector<XActionClass*>* s_p = new std::vector<XActionClass*>();
  return *s_p;
}

bool g_bTablesEnabled = true;
// Action feature flags. The class records are built before processor
// detection runs, so no flag is ever set; no binding list needs one.
uint8_t g_uActionFeatures = 0;

class ContainerEventReceiver : public sigslot::has_slots<> {
 public:
  void OnContainerClassInitialised(uint32_t) { XActionClass::OnContainerClassesChanged(); }
};
ContainerEventReceiver* g_pReceiver = nullptr;

void ConnectContainerEvents() {
  if (g_pReceiver != nullptr) return;
  g_pReceiver = new ContainerEventReceiver();
  XContainerClass::GetEventSignals().classInitialised.Connect(g_pReceiver,
                                                              &ContainerEventReceiver::OnContainerClassInitialised);
  XContainerClass::SetClassesChangedHook(&XActionClass::OnContainerClassesChanged);
}

}  // namespace

struct XActionChildIndexScope::Index {
  // By container id: the ids of the class's children.
  std::vector<std::vector<uint32_t>> children;
  std::vector<uint32_t> none;
};

namespace {
thread_local XActionChildIndexScope::Index* t_pChildIndex = nullptr;
}  // namespace

XActionChildIndexScope::XActionChildIndexScope() {
  if (t_pChildIndex != nullptr) {
    m_pIndex = t_pChildIndex;
    return;
  }
  m_pIndex = new Index();
  m_bOwner = true;
  const std::vector<XContainerClass*>& arr = XContainerClass::GetClassArray();
  const auto idOf = [&arr](const QebClass* p) {
    const uint32_t uId = p->GetDispatchIndex();
    return uId < arr.size() && arr[uId] == p ? uId : UINT32_MAX;
  };
  m_pIndex->children.resize(arr.size());
  for (QebClass* p = QebClassManager::GetFirstInitialisedClass(); p != nullptr; p = p->GetNextClass()) {
    const QebClass* pBase = p->GetBaseClass();
    if (pBase == nullptr || pBase == p) continue;
    const uint32_t uId = idOf(p), uBase = idOf(pBase);
    if (uId != UINT32_MAX && uBase != UINT32_MAX) m_pIndex->children[uBase].push_back(uId);
  }
  t_pChildIndex = m_pIndex;
}

XActionChildIndexScope::~XActionChildIndexScope() {
  if (!m_bOwner) return;
  t_pChildIndex = nullptr;
  delete m_pIndex;
}

const std::vector<uint32_t>& XActionChildIndexScope::Children(uint32_t uCtrId) const {
  return uCtrId < m_pIndex->children.size() ? m_pIndex->children[uCtrId] : m_pIndex->none;
}

std::vector<uint32_t> XActionChildContainerIds(uint32_t uCtrId) {
  const XActionChildIndexScope index;
  return index.Children(uCtrId);
}

XActionClass::XActionClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                           uint32_t uCategory, QebClassInitFunc pfnInitClass)
    : QebClass(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass) {}

XActionClass::~XActionClass() {
  if (m_pClassTable != nullptr) m_pClassTable->Release();
  m_pClassTable = nullptr;
  for (XActionClass*& p : ActionClasses())
    if (p == this) p = nullptr;
}

uint8_t XActionClass::GetActionFeatures() { return g_uActionFeatures; }
bool XActionClass::AreDispatchTablesEnabled() { return g_bTablesEnabled; }

uint32_t XActionClass::GetActionClassSlotCount() { return static_cast<uint32_t>(ActionClasses().size()); }

void XActionClass::FreeActionClassTable() { std::vector<XActionClass*>().swap(ActionClasses()); }

void XActionClass::DisconnectContainerEvents() {
  delete g_pReceiver;  // leaves every signal it was still connected to
  g_pReceiver = nullptr;
}

HRESULT XActionClass::RegisterActionClass(QebClass* pQebClass) {
  auto* pClass = static_cast<XActionClass*>(pQebClass);
  ConnectContainerEvents();
  std::vector<XActionClass*>& arr = ActionClasses();
  uint32_t nID = 0;
  bool bPlaced = false;
  for (uint32_t i = 0; i < arr.size(); ++i) {
    if (arr[i] == pClass) {  // initialised once more: keeps its slot
      nID = i;
      bPlaced = true;
      break;
    }
  }
  for (uint32_t i = 0; !bPlaced && i < arr.size(); ++i) {
    if (arr[i] == nullptr) {
      arr[i] = pClass;
      nID = i;
      bPlaced = true;
    }
  }
  if (!bPlaced) {
    arr.push_back(pClass);
    nID = static_cast<uint32_t>(arr.size() - 1);
  }
  pClass->SetDispatchIndex(nID);
  const uint32_t m_nID = pClass->GetDispatchIndex();
  QEB_ASSERT(m_nID == nID);
  if (g_bTablesEnabled) return BuildDispatchTables(pClass);
  return S_OK;
}

HRESULT XActionClass::BuildDispatchTables(XActionClass* pClass) {
  if (pClass == nullptr) return E_POINTER;
  QebClass* pBase = pClass->GetBaseClass();
  auto* pBaseAction = (pBase != nullptr && pBase != pClass) ? static_cast<XActionClass*>(pBase) : nullptr;
  if (pClass->m_pClassTable == nullptr) {
    if (pBaseAction != nullptr && pBaseAction->m_pClassTable == nullptr) BuildDispatchTables(pBaseAction);
    IXUnknown* p = XActionDispatchTable::c_class.CreateInstance();
    if (p == nullptr) return E_OUTOFMEMORY;
    auto* pTable = static_cast<XActionDispatchTable*>(static_cast<IXActionDispatchTable*>(p));
    pTable->AddRef();
    pTable->SetClassOwner(pClass);
    pClass->m_pClassTable = pTable;
    pTable->SetParent(pBaseAction != nullptr ? pBaseAction->m_pClassTable : nullptr);
  }
  BuildMethodTable(pClass);
  for (QebClass* p = QebClassManager::GetFirstInitialisedClass(); p != nullptr; p = p->GetNextClass())
    if (p != pClass && p->GetBaseClass() == pClass && p->GetCategory() == kCategoryAction)
      BuildDispatchTables(static_cast<XActionClass*>(p));

  const QebActionMethod_t* pfns = pClass->m_pClassTable->GetMethods();
  const QebActionMethod_t* pfns2 = pClass->m_DispatchTable.data();
  const bool bSameSize = pClass->m_pClassTable->GetMethodCount() == pClass->m_DispatchTable.size();
  QEB_ASSERT(bSameSize && (pClass->m_DispatchTable.empty() ||
                           std::memcmp(pfns, pfns2, pClass->m_DispatchTable.size() * sizeof(QebActionMethod_t)) == 0));
  return S_OK;
}

void XActionClass::BuildMethodTable(XActionClass* pClass) {
  const size_t uSlots = XContainerClass::GetClassArray().size();
  QebClass* pBase = pClass->GetBaseClass();
  if (pBase == nullptr || pBase == pClass) {
    pClass->m_DispatchTable.assign(uSlots, &QebActionDefaultMethod);
    pClass->m_BindingKinds.assign(uSlots, 0);
  } else {
    auto* pBaseAction = static_cast<XActionClass*>(pBase);
    pClass->m_DispatchTable = pBaseAction->m_DispatchTable;
    pClass->m_BindingKinds.assign(pBaseAction->m_BindingKinds.size(), 0);
    for (size_t i = 0; i < pBaseAction->m_BindingKinds.size(); ++i)
      if (pBaseAction->m_BindingKinds[i] == 2) pClass->m_BindingKinds[i] = 2;
    pClass->m_DispatchTable.resize(uSlots, &QebActionDefaultMethod);
    pClass->m_BindingKinds.resize(uSlots, 0);
  }
  if (pClass->GetClassId() != nullptr) {
    const XActionChildIndexScope children;
    ComponentRegistry::Iterator it(kMethodTable, *pClass->GetClassId());
    for (ComponentRegistryNode* pNode = it.Next(); pNode != nullptr; pNode = it.Next()) {
      const auto* pActDesc = static_cast<const XActionMethodBinding*>(pNode->pData);
      for (; pActDesc != nullptr && pActDesc->pCtrClassId != nullptr; ++pActDesc) {
        uint32_t uId = 0;
        if (FAILED(XContainerClass::GetIdFromGuid(*pActDesc->pCtrClassId, &uId))) continue;
        if ((pActDesc->uFeatures & ~g_uActionFeatures) != 0) continue;
        pClass->BindMethod(uId, pActDesc->pfnMethod, pActDesc->uKind);
      }
      if (pActDesc != nullptr)
        QEB_ASSERT(pActDesc->pfnMethod == 0 && "Method binding list contains a null CLSID and will be truncated!");
    }
  }
  for (IXUnknown* p = pClass->GetFirstInstance(); p != nullptr; p = pClass->GetNextInstance(p))
    static_cast<XAction*>(static_cast<IXAction*>(p))->RefreshMethodCache();
}

void XActionClass::BindMethod(uint32_t nCtrId, QebActionMethod_t pfnMethod, uint32_t uKind) {
  QEB_ASSERT(nCtrId < m_DispatchTable.size());
  QEB_ASSERT(nCtrId < XContainerClass::GetClassArray().size());
  if (nCtrId >= m_DispatchTable.size() || nCtrId >= m_BindingKinds.size()) return;
  const uint8_t uCurrent = m_BindingKinds[nCtrId];
  if (uCurrent == 1 || (uCurrent == 2 && uKind == 0)) return;
  m_DispatchTable[nCtrId] = pfnMethod;
  m_BindingKinds[nCtrId] = static_cast<uint8_t>(uKind);
  const XActionChildIndexScope children;
  for (uint32_t uChild : children.Children(nCtrId))
    if (uChild < m_BindingKinds.size() && m_BindingKinds[uChild] == 0) BindMethod(uChild, pfnMethod, 0);
}

QebActionMethod_t XActionClass::GetMethod(uint32_t nCtrId) const {
  QEB_ASSERT(nCtrId < m_DispatchTable.size());
  return nCtrId < m_DispatchTable.size() ? m_DispatchTable[nCtrId] : &QebActionDefaultMethod;
}

uint32_t XActionClass::GetMaxContainerId() {
  return static_cast<uint32_t>(XContainerClass::GetClassArray().size()) - 1;
}

HRESULT XActionClass::EnableDispatchTables(bool bOn) {
  g_bTablesEnabled = bOn;
  if (bOn) {
    XActionDispatchTable::MarkAllStale();
    if (XAction::c_class.IsInitialised()) BuildDispatchTables(&XAction::c_class);
  }
  return S_OK;
}

void XActionClass::OnContainerClassesChanged() {
  // After an engine stop the action classes stay initialised, so the first
  // change of the next start is where their tables connect again.
  ConnectContainerEvents();
  XActionDispatchTable::MarkAllStale();
  if (g_bTablesEnabled && XAction::c_class.IsInitialised()) BuildDispatchTables(&XAction::c_class);
}
