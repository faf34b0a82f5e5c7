/*
 * Builds and serves arrays of action methods with one slot per container class, indexed by
 * container id. Changing an owner, a binding or the parent only clears the built flag; the next
 * GetMethods or GetMethodCount runs Build, which takes its starting methods from the parent table,
 * or defaults without one, and lays the bindings over them through Bind. A table that copied its
 * parent's methods sees later changes in the parent only once it is marked stale itself, which is
 * why every live table is linked into one list that MarkAllStale walks.
 */
#include "qeb/xctr/XActionDispatchTable.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XCtrUnit.h"

namespace {
const QebClassInfo s_TableInfo = {
    "XActionDispatchTable", 0, sizeof(XActionDispatchTable), nullptr, &g_XCtrUnit, 0, 0, 0, nullptr, nullptr};

// Binding state of a list entry's kind.
uint8_t StateOfKind(uint32_t uKind) {
  // Bind passes states 0 and 2 on to child classes, so kinds 0, 1 and 2 spread; kinds 3 and 4 give
  // states 3 and 1, which stay on the one class. A kind of 5 or more counts as 0.
  static const uint8_t s_aStates[5] = {0, 0, 2, 3, 1};
  return uKind < 5 ? s_aStates[uKind] : 0;
}
}  // namespace

namespace {
XActionDispatchTable* g_pFirstTable = nullptr;  // every live table
}  // namespace

QebClass XActionDispatchTable::c_class(&s_TableInfo, &XActionDispatchTable::c_class,
                                       &XActionDispatchTable::Create, kCategoryObject, nullptr);

IXUnknown* XActionDispatchTable::Create() { return static_cast<IXActionDispatchTable*>(new XActionDispatchTable()); }

XActionDispatchTable::XActionDispatchTable() {
  m_pNextTable = g_pFirstTable;
  if (g_pFirstTable != nullptr) g_pFirstTable->m_pPrevTable = this;
  g_pFirstTable = this;
}

XActionDispatchTable::~XActionDispatchTable() {
  // Unlinking comes before the parent's release, because that release may destroy the parent,
  // whose destructor edits the same list.
  if (m_pPrevTable != nullptr) m_pPrevTable->m_pNextTable = m_pNextTable;
  if (m_pNextTable != nullptr) m_pNextTable->m_pPrevTable = m_pPrevTable;
  if (g_pFirstTable == this) g_pFirstTable = m_pNextTable;
  if (m_pParent != nullptr) m_pParent->Release();
  m_pParent = nullptr;
}

// The owner is kept as a plain pointer without a reference, and a table has one kind of owner at a
// time, so setting one clears the other.
void XActionDispatchTable::SetClassOwner(XActionClass* pOwner) {
  m_pClassOwner = pOwner;
  m_pActionOwner = nullptr;
  m_uFlags = static_cast<uint8_t>((m_uFlags | kFlagClassTable) & ~kFlagBuilt);
}

void XActionDispatchTable::SetActionOwner(XActionBase* pOwner) {
  m_pActionOwner = pOwner;
  m_pClassOwner = nullptr;
  m_uFlags = static_cast<uint8_t>(m_uFlags & ~(kFlagClassTable | kFlagBuilt));
}

HRESULT XActionDispatchTable::AddMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod,
                                               uint16_t uState) {
  if (pCtrClass == nullptr || pfnMethod == nullptr) return E_POINTER;
  if (!pCtrClass->IsInitialised()) QebClassManager::InitialiseClass(pCtrClass);
  m_OwnBindings.push_back(OwnBinding{pCtrClass, pfnMethod, uState});
  // Sharing must end here too, or GetMethods would go on returning the parent's array and the new
  // binding would have no effect.
  m_uFlags = static_cast<uint8_t>(m_uFlags & ~(kFlagBuilt | kFlagShares));
  return S_OK;
}

// Removes the first match only, so a pair added twice stays bound after one call. Taking out the
// last binding lets the table share its parent's methods again.
HRESULT XActionDispatchTable::RemoveMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod) {
  for (size_t i = 0; i < m_OwnBindings.size(); ++i) {
    if (m_OwnBindings[i].pCtrClass == pCtrClass && m_OwnBindings[i].pfnMethod == pfnMethod) {
      m_OwnBindings.erase(m_OwnBindings.begin() + static_cast<std::ptrdiff_t>(i));
      if (m_OwnBindings.empty())
        m_uFlags = static_cast<uint8_t>(m_uFlags | kFlagShares);
      else
        m_uFlags = static_cast<uint8_t>(m_uFlags & ~kFlagShares);
      MarkStale();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT XActionDispatchTable::SetParent(IXActionDispatchTable* pParent) {
  if (pParent != nullptr) {
    QebCast<XActionDispatchTable>(pParent);
    // Only a dispatch table can be a parent.
    if (pParent->GetClass() == nullptr || !pParent->GetClass()->IsKindOf(&XActionDispatchTable::c_class))
      return E_INVALIDARG;
    // The new reference is taken before the old one is dropped, so setting the same parent again
    // cannot destroy it in between.
    pParent->AddRef();
  }
  if (m_pParent != nullptr) m_pParent->Release();
  m_pParent = pParent;
  MarkStale();
  return S_OK;
}

const QebActionMethod_t* XActionDispatchTable::GetMethods() {
  if ((m_uFlags & kFlagBuilt) == 0) Build();
  // The array belongs to this table or to an ancestor, and a rebuild of that table may move it, so
  // callers should not keep the pointer across changes.
  if ((m_uFlags & kFlagClassTable) != 0 || (m_uFlags & kFlagShares) == 0 || m_pParent == nullptr)
    return m_MethodTable.data();
  return m_pParent->GetMethods();
}

// Follows the same choice as GetMethods, so the count matches the array handed out there.
uint32_t XActionDispatchTable::GetMethodCount() {
  if ((m_uFlags & kFlagBuilt) == 0) Build();
  if ((m_uFlags & kFlagClassTable) != 0 || (m_uFlags & kFlagShares) == 0 || m_pParent == nullptr)
    return static_cast<uint32_t>(m_MethodTable.size());
  return ParentTable()->GetMethodCount();
}

void XActionDispatchTable::Build() {
  if (m_bBuilding) return;  // a parent chain that loops back
  m_bBuilding = true;
  // The array is sized to the container classes known now; one added later has no slot until the
  // next build.
  const uint32_t uSlots = static_cast<uint32_t>(XContainerClass::GetClassArray().size());
  const bool bClassTable = (m_uFlags & kFlagClassTable) != 0;
  if (m_pParent == nullptr) {
    if (bClassTable) {
      m_MethodTable.assign(uSlots, &QebActionDefaultMethod);
      m_MethodBindingTable.assign(uSlots, 0x80);
    } else {
      const XActionBase* pActionInstance = m_pActionOwner;
      QEB_ASSERT(pActionInstance != 0);
      XActionClass* pClass =
          m_pActionOwner != nullptr ? static_cast<XActionClass*>(XAction::FromBase(m_pActionOwner)->GetClass())
                                    : nullptr;
      XActionDispatchTable* pClsTbl = pClass != nullptr ? pClass->GetClassTable() : nullptr;
      // The class's own tables may not exist yet when its first action asks for methods, so they
      // are built on demand.
      if (pClsTbl == nullptr && pClass != nullptr) {
        XActionClass::BuildDispatchTables(pClass);
        pClsTbl = pClass->GetClassTable();
      }
      QEB_ASSERT(pClsTbl != 0);
      if (pClsTbl == nullptr) {
        m_MethodTable.assign(uSlots, &QebActionDefaultMethod);
        m_MethodBindingTable.assign(uSlots, 0x80);
        m_uFlags = static_cast<uint8_t>((m_uFlags | kFlagBuilt) & ~kFlagShares);
        m_bBuilding = false;
        return;
      }
      // SetParent clears the built flag, which does no harm here because the flag is set at the
      // end of Build.
      SetParent(pClsTbl);
    }
  }
  if (m_pParent != nullptr) {
    XActionDispatchTable* pParent = ParentTable();
    const QebActionMethod_t* pParentMethods = pParent->GetMethods();
    const uint32_t uParentCount = pParent->GetMethodCount();
    if (bClassTable || (m_uFlags & kFlagShares) == 0) {
      m_MethodTable.assign(uSlots, &QebActionDefaultMethod);
      m_MethodBindingTable.assign(uSlots, 0x80);
      // Slots beyond the parent's array keep the default method. An inherited state keeps its low
      // two bits and gains 0x40, so a parent's own state 3 becomes 0x43 and no longer counts as
      // own.
      for (uint32_t i = 0; i < uSlots && i < uParentCount; ++i) {
        m_MethodTable[i] = pParentMethods[i];
        m_MethodBindingTable[i] = static_cast<uint8_t>((pParent->GetBindingState(i) & 3) | 0x40);
      }
    }
  }
  // One index of the classes' children serves every binding below.
  const XActionChildIndexScope children;
  if (bClassTable) {
    if (m_pClassOwner != nullptr && m_pClassOwner->GetClassId() != nullptr) {
      ComponentRegistry::Iterator it(XActionClass::kMethodTable, *m_pClassOwner->GetClassId());
      for (ComponentRegistryNode* pNode = it.Next(); pNode != nullptr; pNode = it.Next()) {
        // Each node holds an array ended by a null class id. An entry is skipped when its class is
        // unknown or when it needs a feature bit that is not available: needing 3 with only 1
        // available leaves 2, so it is passed over.
        for (auto* p = static_cast<const XActionMethodBinding*>(pNode->pData); p != nullptr && p->pCtrClassId != nullptr;
             ++p) {
          uint32_t uId = 0;
          if (FAILED(XContainerClass::GetIdFromGuid(*p->pCtrClassId, &uId))) continue;
          if ((p->uFeatures & ~XActionClass::GetActionFeatures()) != 0) continue;
          Bind(uId, p->pfnMethod, StateOfKind(p->uKind));
        }
      }
    }
  } else {
    for (const OwnBinding& b : m_OwnBindings)
      Bind(b.pCtrClass->GetContainerId(), b.pfnMethod, static_cast<uint8_t>(b.uState));
  }
  m_uFlags = static_cast<uint8_t>(m_uFlags | kFlagBuilt);
  m_bBuilding = false;
}

// A state below 0x40 marks a binding made by this table; 0x40 marks an inherited one and 0x80 a
// default or one passed down from a parent class. An own state 0 or 1 is never replaced, while a
// slot whose low bits are 2 or 3 yields only to a new state of 2 or 3.
void XActionDispatchTable::Bind(uint32_t nCtrId, QebActionMethod_t pfnMethod, uint8_t uState) {
  QEB_ASSERT(nCtrId < m_MethodTable.size());
  QEB_ASSERT(nCtrId < XContainerClass::GetClassArray().size());
  QEB_ASSERT(nCtrId < m_MethodBindingTable.size());
  if (nCtrId >= m_MethodTable.size() || nCtrId >= m_MethodBindingTable.size()) return;
  const uint32_t b = uState & 3u;
  const uint8_t c = m_MethodBindingTable[nCtrId];
  const bool bOwn = c < 0x40;
  bool bSet = false;
  switch (c & 3u) {
    case 0: bSet = !bOwn; break;
    case 1: bSet = !bOwn; break;
    default: bSet = b >= 2; break;
  }
  if (!bOwn && (c & 3u) == 0) bSet = true;
  // Example: with g bound to a child class at state 0, binding f to its parent class at state 0
  // stops at the child, which keeps g along with everything below it.
  if ((c & 3u) == 0 && bOwn) return;  // an own weakest binding ends the walk here
  if (bSet) {
    m_MethodTable[nCtrId] = pfnMethod;
    m_MethodBindingTable[nCtrId] = uState;
  }
  // The walk goes on below a slot that kept its method, and the children get 0x80 so that their
  // own bindings can still replace it.
  if (b == 0 || b == 2) {
    const XActionChildIndexScope children;
    for (uint32_t uChild : children.Children(nCtrId)) Bind(uChild, pfnMethod, 0x80);
  }
}

void XActionDispatchTable::MarkAllStale() {
  for (XActionDispatchTable* p = g_pFirstTable; p != nullptr; p = p->m_pNextTable) p->MarkStale();
}
