/*
 * Removes unwanted attributes from simple shaders and swaps the remaining ones for shared
 * instances. Start fetches the resource manager and a compare action, the bound method
 * XOptimizeSimpleShader then uses both on each simple shader of the walk, and Finish lets them go.
 * The class and reference lists are filled before the walk and outlive it. The shader method is
 * reached only through the method table, which XS_RegisterOptimizeAttributesMethods hands to the
 * component registry.
 */
#include "qeb/xs/XOptimizeAttributesAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCompareGraphsAction.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"

static const QebClassInfo s_XOptimizeAttributesActionInfo = {"XOptimizeAttributesAction",
                                                             0,
                                                             sizeof(XOptimizeAttributesAction),
                                                             &CLSID_XOptimizeAttributesAction,
                                                             &g_XSUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
// The class chain goes straight from here to XAction; the C++ base XGraphFilterAction is not named
// as a link.
XActionClass XOptimizeAttributesAction::c_class(&s_XOptimizeAttributesActionInfo, &XAction::c_class,
                                                &XActionCreate<XOptimizeAttributesAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

// Walk objects may still be held here if Finish was not reached; the reference attributes and the
// auxiliary object are held until now in any case.
XOptimizeAttributesAction::~XOptimizeAttributesAction() {
  ReleaseWalkObjects();
  for (XContainer* p : m_ReferenceAttributes) p->Release();
  if (m_pAuxObject != nullptr) m_pAuxObject->Release();
}

// Clearing the pointers makes a repeated call harmless, which matters because Start, Finish and
// the destructor all come through here.
void XOptimizeAttributesAction::ReleaseWalkObjects() {
  if (m_pResourceManager != nullptr) static_cast<IXResourceManager*>(m_pResourceManager)->Release();
  if (m_pCompareAction != nullptr) static_cast<IXAction*>(m_pCompareAction)->Release();
  m_pResourceManager = nullptr;
  m_pCompareAction = nullptr;
}

// Succeeds even when a helper cannot be had: without a resource manager nothing is shared, and
// without a compare action no attribute matches a reference. Releasing first keeps a second Start
// from leaking the objects of an unfinished walk.
HRESULT XOptimizeAttributesAction::Start(XContainer*) {
  ReleaseWalkObjects();
  if ((m_pResourceManager = XResourceManager::GetInstance()) != nullptr)
    static_cast<IXResourceManager*>(m_pResourceManager)->AddRef();
  if (IXUnknown* pCompare = QebCreateObject(CLSID_XCompareGraphsAction)) {
    pCompare->AddRef();
    m_pCompareAction = static_cast<XCompareGraphsAction*>(static_cast<IXAction*>(pCompare));
  }
  return S_OK;
}

HRESULT XOptimizeAttributesAction::Finish(XContainer*) {
  ReleaseWalkObjects();
  return S_OK;
}

HRESULT XOptimizeAttributesAction::AddRemoveClass(const QebClass* pClass) {
  m_RemoveClasses.push_back(pClass);
  return S_OK;
}

// The list owns one reference per entry, so an attribute added twice is counted twice and released
// twice by the destructor.
HRESULT XOptimizeAttributesAction::AddReferenceAttribute(XContainer* pAttribute) {
  if (pAttribute == nullptr) return E_INVALIDARG;
  pAttribute->AddRef();
  m_ReferenceAttributes.push_back(pAttribute);
  return S_OK;
}

HRESULT XOptimizeAttributesAction::SetAuxObject(IXUnknown* pObject) {
  // Taking the new reference before dropping the old one keeps the object alive when the same one
  // is set again.
  if (pObject != nullptr) pObject->AddRef();
  if (m_pAuxObject != nullptr) m_pAuxObject->Release();
  m_pAuxObject = pObject;
  return S_OK;
}

namespace {

constexpr uint8_t kXOptimizeShareableFlag = 0x01;
// Shaders hold fewer than 256 attributes; more removals than this in one
// shader are left for a later application.
constexpr uint32_t kXOptimizeMaxRemovals = 64;

bool XOptimizeIsRemovedClass(const XOptimizeAttributesAction* o, XContainer* pAttribute) {
  for (const QebClass* pClass : o->m_RemoveClasses)
    if (pClass != nullptr && pAttribute->GetClass()->IsKindOf(pClass)) return true;
  return false;
}

// The attribute is set once as the other root and each reference attribute is then applied against
// it; a result of 0 means equal, and the first match ends the search.
bool XOptimizeEqualsReference(XOptimizeAttributesAction* o, XContainer* pAttribute) {
  if (o->m_pCompareAction == nullptr || o->m_ReferenceAttributes.empty()) return false;
  o->m_pCompareAction->SetOtherRoot(pAttribute);
  bool bEqual = false;
  for (XContainer* pReference : o->m_ReferenceAttributes)
    if (o->m_pCompareAction->Apply(pReference) == 0) {
      bEqual = true;
      break;
    }
  // Reset on both outcomes, so that the compare action does not go on pointing at an attribute
  // that may be removed next.
  o->m_pCompareAction->SetOtherRoot(nullptr);
  return bEqual;
}

// Works in two passes: the first shares attributes in place and only notes the indices to remove,
// the second removes them. Removing during the first pass would shift the entries and make j and
// uCount wrong.
HRESULT XOptimizeSimpleShader(XActionBase* a, XContainer* p) {
  auto* o = static_cast<XOptimizeAttributesAction*>(XAction::FromBase(a));
  const uint32_t uOffset = QEB_FIELD_OFFSET(XSimpleShader, m_Attributes);
  uint8_t removed[kXOptimizeMaxRemovals];
  uint32_t uRemoved = 0;
  const uint32_t uCount = XSListCount(static_cast<XSimpleShader*>(p)->m_Attributes);
  // The bound of 256 keeps every j within the uint8_t entries of removed.
  for (uint32_t j = 0; j < uCount && j < 256; ++j) {
    XContainer* pAttribute = XSListEntry(static_cast<XSimpleShader*>(p)->m_Attributes, j);
    if (pAttribute == nullptr) continue;
    if (o->m_bShareAttributes)
      pAttribute->SetObjectFlags(static_cast<uint8_t>(pAttribute->GetObjectFlags() | kXOptimizeShareableFlag));
    // An attribute due for removal never reaches the sharing step, even when the removal list is
    // already full.
    if (XOptimizeIsRemovedClass(o, pAttribute) || XOptimizeEqualsReference(o, pAttribute)) {
      if (uRemoved < kXOptimizeMaxRemovals) removed[uRemoved++] = static_cast<uint8_t>(j);
      continue;
    }
    // The test is on the attribute's own flag, so one that already carries it is shared even with
    // m_bShareAttributes off.
    if ((pAttribute->GetObjectFlags() & kXOptimizeShareableFlag) == 0 || o->m_pResourceManager == nullptr) continue;
    IXUnknown* pShared = o->m_pResourceManager->ShareObject(static_cast<IXSerializable*>(pAttribute));
    XContainer* pSharedAttribute = pShared != nullptr ? XContainerFromUnknown(pShared) : nullptr;
    if (pSharedAttribute != nullptr && pSharedAttribute != pAttribute) XSListSetAt(p, uOffset, pSharedAttribute, j);
  }
  // The indices were noted in ascending order and each removal moves later entries down by one,
  // hence the minus k: for 1 and 4, entry 1 goes first and the old entry 4 is then removed at 3.
  for (uint32_t k = 0; k < uRemoved; ++k) XMFImpl::RemoveInterfaces(p, uOffset, removed[k] - k, 1);
  return S_OK;
}

const XActionMethodBinding kXOptimizeAttributesActionMethods[] = {
    {&CLSID_XSimpleShader, &XOptimizeSimpleShader, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOptimizeAttributesActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOptimizeAttributesAction,
    "XOptimizeAttributesAction_Methods", nullptr, kXOptimizeAttributesActionMethods, 0};

}  // namespace

void XS_RegisterOptimizeAttributesMethods() {
  // The node is one static object, so the guard keeps it from being registered a second time.
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XOptimizeAttributesActionMethodsNode);
}
