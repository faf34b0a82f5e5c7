/*
 * Gives container classes their ids and field lists. The table in ClassArray is indexed by
 * container id, so moving a class in the table changes its id, and binding tables pin chosen
 * classes to chosen slots. A class's init callback adds its descriptors and ends in
 * RegisterFields, which takes a slot, settles the ids and then builds the flat field list from the
 * declared fields of the whole base chain, so the bases must have declared theirs by then.
 * Shutdown deletes the descriptors and empties the tables but leaves the class records linked, and
 * RestoreFields repeats the registration before the next object is made.
 */
#include "qeb/xctr/XContainerClass.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XCtrUnit.h"
#include "qeb/xctr/XFieldDescriptor.h"

namespace {

// Made on first use and never deleted, so the destructors of class records that run at program
// exit still find a live table.
std::vector<XContainerClass*>& ClassArray() {
  static std::vector<XContainerClass*>* s_pArray = new std::vector<XContainerClass*>();
  return *s_pArray;
}

std::vector<const XContainerIdBinding*>& BindingTables() {
  static std::vector<const XContainerIdBinding*>* s_pTables = new std::vector<const XContainerIdBinding*>();
  return *s_pTables;
}

XContainerClass* g_pFirstCtrClass = nullptr;
XContainerClass::ClassesChangedHook g_pfnClassesChanged = nullptr;

const QebClassInfo s_XContainerClassInfo = {"XContainerClass", 0, sizeof(XContainerClass), &CLSID_XContainerClass,
                                            &g_XCtrUnit, 0, 0, 0, nullptr, nullptr};

void RunClassesChanged() {
  if (g_pfnClassesChanged != nullptr) g_pfnClassesChanged();
}

// Walks up the bases to the root container record, which counts as a container class itself. A
// record that is its own base ends the chain, and the limit of 64 steps ends a chain that loops in
// another way.
bool IsContainerClass(QebClass* pClass) {
  QebClass* p = pClass;
  for (uint32_t i = 0; p != nullptr && i < 64; ++i) {
    if (p == &XContainer::c_class) return true;
    if (p->GetBaseClass() == p) return false;
    p = p->GetBaseClass();
  }
  return false;
}

}  // namespace

class XContainerClass::EventHelper : public sigslot::has_slots<> {
 public:
  void OnClassInitialised(QebClass* pClass) {
    if (IsContainerClass(pClass))
      XContainerClass::GetEventSignals().classInitialised.Emit(pClass->GetDispatchIndex());
  }
};

namespace {
XContainerClass::EventHelper* g_pEventHelper = nullptr;
XContainerClass::EventSignals* g_pSignals = nullptr;
}  // namespace

XContainerClass::XContainerClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                                 uint32_t uCategory, QebClassInitFunc pfnInitClass)
    : QebClass(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass) {
  m_pNextCtrClass = g_pFirstCtrClass;
  g_pFirstCtrClass = this;
  m_bOnList = true;
}

// Empties the class's slot instead of erasing it, because erasing would shift the later classes
// and so change their ids; AssignContainerId fills such a slot again.
XContainerClass::~XContainerClass() {
  if (m_bOnList) {
    for (XContainerClass** pp = &g_pFirstCtrClass; *pp != nullptr; pp = &(*pp)->m_pNextCtrClass) {
      if (*pp == this) {
        *pp = m_pNextCtrClass;
        break;
      }
    }
    m_bOnList = false;
    DeleteDeclaredFields();
  }
  std::vector<XContainerClass*>& arr = ClassArray();
  for (XContainerClass*& p : arr)
    if (p == this) p = nullptr;
}

void XContainerClass::RestoreFieldsSlow() {
  m_bFieldsDeleted = false;
  QebClass* pBase = GetBaseClass();
  // Bases go first, since this class's field list is assembled from their declared fields; the
  // category check guards the cast.
  if (pBase != nullptr && pBase != this && pBase->GetCategory() == kCategoryContainer)
    static_cast<XContainerClass*>(pBase)->RestoreFields();
  if (!IsInitialised()) return;  // the next initialisation registers them
  if (GetInitFunction() != nullptr) GetInitFunction()(this);
  // The class took its id again (the engine stopped and started since): the
  // action tables, keyed by id, learn of it as they did at its first start.
  RunClassesChanged();
}

void XContainerClass::DeleteDeclaredFields() {
  for (XFieldDescriptor* p : m_DeclaredFields) delete p;
  m_DeclaredFields.clear();
  // The complete list points at these descriptors and the bases' ones: a
  // class initialised again (an engine started after a shut-down) builds it
  // anew.
  m_FieldList.clear();
  delete m_pNameIndex;
  m_pNameIndex = nullptr;
}

QebClass XContainerClass::c_class(&s_XContainerClassInfo, &XContainerClass::c_class, nullptr, kCategoryClass,
                                  nullptr);

QebClass* XContainerClass::GetClass() { return &c_class; }

HRESULT XContainerClass::AddField(XFieldDescriptor* pField) {
  if (pField != nullptr) m_DeclaredFields.push_back(pField);
  return S_OK;
}

HRESULT XContainerClass::RegisterFields(QebClass* pQebClass) {
  if (g_pEventHelper == nullptr) {
    g_pEventHelper = new EventHelper();
    QebClassManager::GetClassSignal().Connect(g_pEventHelper, &EventHelper::OnClassInitialised);
  }
  auto* pClass = static_cast<XContainerClass*>(pQebClass);
  AssignContainerId(pClass);
  pClass->BuildFieldList();
  return S_OK;
}

// Prefers the class's own slot, then the first empty one, then a new one at the end. With slots
// {A, null, C}, a new D gets 1; if a binding gives D id 7, RenumberIds moves it there and the
// table grows to 8 slots.
uint32_t XContainerClass::AssignContainerId(XContainerClass* pClass) {
  std::vector<XContainerClass*>& arr = ClassArray();
  // A class placed before (a second initialisation) keeps its slot.
  auto itSelf = std::find(arr.begin(), arr.end(), pClass);
  uint32_t uId = 0;
  if (itSelf != arr.end()) {
    uId = static_cast<uint32_t>(itSelf - arr.begin());
  } else {
    auto it = std::find(arr.begin(), arr.end(), nullptr);
    if (it != arr.end()) {
      *it = pClass;
      uId = static_cast<uint32_t>(it - arr.begin());
    } else {
      arr.push_back(pClass);
      uId = static_cast<uint32_t>(arr.size() - 1);
    }
  }
  pClass->SetContainerId(uId);
  RenumberIds();
  // Read back rather than taken from uId, since RenumberIds may have moved the class.
  return pClass->GetContainerId();
}

// Collects the chain from this class up to the root, then appends the levels in reverse. With one
// field in the root and two in this class, the root's has index 0 and this class's have 1 and 2.
// Fields added once the list is filled do not join it.
void XContainerClass::BuildFieldList() {
  if (!m_FieldList.empty()) return;  // built once
  XContainerClass* aLevels[kMaxDepth];
  uint32_t nCount = 0;
  QebClass* p = this;
  while (p != nullptr) {
    QEB_ASSERT(nCount < kMaxDepth);
    if (nCount >= kMaxDepth) break;
    aLevels[nCount++] = static_cast<XContainerClass*>(p);
    if (p->GetBaseClass() == p) break;
    p = p->GetBaseClass();
  }
  for (uint32_t i = nCount; i > 0; --i)
    for (XFieldDescriptor* pFD : aLevels[i - 1]->m_DeclaredFields) m_FieldList.push_back(pFD);
}

XFieldDescriptor* XContainerClass::GetFieldDescriptor(uint32_t uIndex) const {
  return uIndex < m_FieldList.size() ? m_FieldList[uIndex] : nullptr;
}

// The name map is filled from the field list on the first search and kept until
// DeleteDeclaredFields, so search only after the list is built. emplace keeps the first entry, so
// of two equal names the one earlier in the list, nearer the root, wins.
XFieldDescriptor* XContainerClass::FindField(const char* pszName) {
  if (pszName == nullptr) return nullptr;
  if (m_pNameIndex == nullptr) {
    m_pNameIndex = new std::map<std::string, uint32_t>();
    for (uint32_t i = 0; i < m_FieldList.size(); ++i) m_pNameIndex->emplace(m_FieldList[i]->GetName(), i);
  }
  auto it = m_pNameIndex->find(pszName);
  return it != m_pNameIndex->end() ? GetFieldDescriptor(it->second) : nullptr;
}

// Searches from this class towards the bases and stops before the root container record, so an
// index declared there gives null.
XContainerClass* XContainerClass::FindDeclaringClass(uint32_t uIndex) {
  QebClass* p = this;
  for (uint32_t uDepth = 0; p != nullptr && p != &XContainer::c_class && uDepth < kMaxDepth; ++uDepth) {
    auto* pCtrClass = static_cast<XContainerClass*>(p);
    for (XFieldDescriptor* pFD : pCtrClass->m_DeclaredFields)
      if (pFD->GetIndex() == uIndex) return pCtrClass;
    if (p->GetBaseClass() == p) break;
    p = p->GetBaseClass();
  }
  return nullptr;
}

// Changes the class record alone; instances keep their copy of the id until ChangeContainerId
// rewrites it.
void XContainerClass::SetContainerId(uint32_t uId) {
  SetDispatchIndex(uId);
  const uint32_t m_nID = GetDispatchIndex();
  const uint32_t nID = uId;
  QEB_ASSERT(m_nID == nID);
}

void XContainerClass::ChangeContainerId(uint32_t uId) {
  const bool bChanged = GetContainerId() != uId;
  SetContainerId(uId);
  if (!bChanged) return;
  const auto uNew = static_cast<uint16_t>(GetContainerId());
  for (IXUnknown* p = GetFirstInstance(); p != nullptr; p = GetNextInstance(p))
    XContainerFromUnknown(p)->SetContainerId(uNew);
}

HRESULT XContainerClass::GetIdFromGuid(const GUID& clsid, uint32_t* puId) {
  const std::vector<XContainerClass*>& arr = ClassArray();
  for (uint32_t i = 0; i < arr.size(); ++i) {
    if (arr[i] == nullptr || arr[i]->GetClassId() == nullptr) continue;
    if (std::memcmp(arr[i]->GetClassId(), &clsid, sizeof(GUID)) == 0) {
      if (puId != nullptr) *puId = arr[i]->GetContainerId();
      return S_OK;
    }
  }
  return E_FAIL;
}

void XContainerClass::RegisterIdBindings(ComponentRegistryNode* pNode) {
  if (pNode == nullptr) return;
  RegisterIdBindingTable(static_cast<const XContainerIdBinding*>(pNode->pData));
}

// Keeps the pointer and not a copy, so the table must stay alive until it is withdrawn or Shutdown
// runs. The hook can run twice here, once inside RenumberIds when ids move and once after it.
HRESULT XContainerClass::RegisterIdBindingTable(const XContainerIdBinding* pTable) {
  if (pTable == nullptr) return E_POINTER;
  BindingTables().push_back(pTable);
  RenumberIds();
  RunClassesChanged();
  return S_OK;
}

void XContainerClass::UnregisterIdBindingTable(const XContainerIdBinding* pTable) {
  std::vector<const XContainerIdBinding*>& tables = BindingTables();
  tables.erase(std::remove(tables.begin(), tables.end(), pTable), tables.end());
}

const XContainerIdBinding* XContainerClass::FindIdBinding(const XContainerClass* pClass) {
  if (pClass == nullptr || pClass->GetClassId() == nullptr) return nullptr;
  for (const XContainerIdBinding* pTable : BindingTables())
    for (const XContainerIdBinding* p = pTable; p->pClassId != nullptr; ++p)
      if (std::memcmp(p->pClassId, pClass->GetClassId(), sizeof(GUID)) == 0) return p;
  return nullptr;
}

// Bound classes take their slots first, then the others keep theirs or move to a free one, working
// down from the end. With {A, B, C, D} and D bound to 2, C is pushed to 0, B keeps 1 and A,
// finding 0 taken, goes to 3, which gives {C, B, D, A}.
void XContainerClass::RenumberIds() {
  std::vector<XContainerClass*>& arr = ClassArray();
  const uint32_t count = static_cast<uint32_t>(arr.size());
  std::vector<uint16_t> NewId(count, 0);
  std::vector<uint8_t> AllocMask(count, 0);
  bool bChanged = false;
  for (uint32_t n = 0; n < count; ++n) {
    const XContainerIdBinding* pBinding = arr[n] != nullptr ? FindIdBinding(arr[n]) : nullptr;
    if (pBinding != nullptr && pBinding->uId < kMaxIds) {
      const uint32_t b = pBinding->uId;
      NewId[n] = static_cast<uint16_t>(b);
      if (b >= AllocMask.size()) AllocMask.resize(b + 1, 0);
      AllocMask[b] = 1;
      if (b != n) bChanged = true;
    } else {
      QEB_ASSERT(pBinding == nullptr);  // a bound id must fit in 10 bits
      // 0xFFFF marks an entry still to be placed, empty slots included; bound ids stay below 1024,
      // so none can equal it.
      NewId[n] = 0xFFFF;
    }
  }
  arr.resize(AllocMask.size(), nullptr);
  for (uint32_t n = count; n > 0; --n) {
    const uint32_t i = n - 1;
    if (NewId[i] != 0xFFFF) continue;
    if (AllocMask[i] == 0) {
      AllocMask[i] = 1;
      NewId[i] = static_cast<uint16_t>(i);
    } else {
      auto it = std::find(AllocMask.begin(), AllocMask.end(), 0);
      QEB_ASSERT(it != AllocMask.end());
      if (it == AllocMask.end()) {
        AllocMask.push_back(0);
        it = AllocMask.end() - 1;
      }
      *it = 1;
      NewId[i] = static_cast<uint16_t>(it - AllocMask.begin());
      bChanged = true;
    }
  }
  if (!bChanged) return;
  std::vector<XContainerClass*> NewClassArray(AllocMask.size(), nullptr);
  for (uint32_t n = 0; n < count; ++n) {
    QEB_ASSERT(NewClassArray[NewId[n]] == 0);
    if (NewClassArray[NewId[n]] == nullptr) NewClassArray[NewId[n]] = arr[n];
  }
  const std::vector<XContainerClass*> OldArray = arr;
  arr = NewClassArray;
  for (uint32_t n = 0; n < arr.size(); ++n) {
    XContainerClass* p = arr[n];
    if (p != nullptr && (n >= OldArray.size() || OldArray[n] != p) && p->GetContainerId() != n)
      p->ChangeContainerId(n);
  }
  GetEventSignals().idsChanged.Emit();
  RunClassesChanged();
}

std::vector<XContainerClass*>& XContainerClass::GetClassArray() { return ClassArray(); }
XContainerClass* XContainerClass::GetFirstContainerClass() { return g_pFirstCtrClass; }

XContainerClass::EventSignals& XContainerClass::GetEventSignals() {
  if (g_pSignals == nullptr) g_pSignals = new EventSignals();
  return *g_pSignals;
}

void XContainerClass::SetClassesChangedHook(ClassesChangedHook pfnHook) { g_pfnClassesChanged = pfnHook; }

void XContainerClass::Shutdown() {
  // Goes through the linked list and not the id table, so classes without an id are covered too.
  // The flag makes RestoreFields register the fields again.
  for (XContainerClass* p = g_pFirstCtrClass; p != nullptr; p = p->m_pNextCtrClass) {
    p->DeleteDeclaredFields();
    p->m_bFieldsDeleted = true;
  }
  ClassArray().clear();
  ClassArray().shrink_to_fit();
  BindingTables().clear();
  if (g_pSignals != nullptr) {
    g_pSignals->idsChanged.DisconnectAll();
    g_pSignals->classInitialised.DisconnectAll();
  }
  delete g_pEventHelper;
  g_pEventHelper = nullptr;
}
