/*
 * Compares two object graphs by walking the first with the action machinery while a parallel stack
 * tracks the matching object in the second. SetOtherRoot must come before the action is applied,
 * since Start seeds both stacks with the two roots. A handler is given only the object from the
 * first graph and takes its partner from the back of m_OtherStack. XCompareWalk compares the
 * fields and goes through XCompareNested for referenced objects, which pushes the next pair and
 * visits again. The first nonzero result ends the walk and travels up unchanged.
 */
#include "qeb/xs/XCompareGraphsAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCompareGraphsActionInfo = {"XCompareGraphsAction",
                                                        0,
                                                        sizeof(XCompareGraphsAction),
                                                        &CLSID_XCompareGraphsAction,
                                                        &g_XSUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XActionClass XCompareGraphsAction::c_class(&s_XCompareGraphsActionInfo, &XAction::c_class,
                                           &XActionCreate<XCompareGraphsAction>, kCategoryAction,
                                           &XActionClass::RegisterActionClass);

XCompareGraphsAction::~XCompareGraphsAction() {
  if (m_pOtherRoot != nullptr) m_pOtherRoot->Release();
}

// Assigning, rather than pushing, drops whatever an earlier run left, so each stack holds exactly
// its root when the first handler reads back().
HRESULT XCompareGraphsAction::Start(XContainer* pRoot) {
  if (m_pOtherRoot == nullptr) return E_FAIL;
  m_ThisStack.assign(1, pRoot);
  m_OtherStack.assign(1, m_pOtherRoot);
  return S_OK;
}

// The new root gains its reference before the old one is released, so setting the same object
// again cannot destroy it in between. Passing null clears the root, after which Start fails.
HRESULT XCompareGraphsAction::SetOtherRoot(XContainer* pOther) {
  if (pOther != nullptr) pOther->AddRef();
  if (m_pOtherRoot != nullptr) m_pOtherRoot->Release();
  m_pOtherRoot = pOther;
  return S_OK;
}

namespace {

XCompareGraphsAction* XCompareOf(XActionBase* a) { return static_cast<XCompareGraphsAction*>(XAction::FromBase(a)); }

// Compares a with b (the pair pushed on both paths while it runs).
HRESULT XCompareNested(XActionBase* a, XContainer* pA, XContainer* pB) {
  XCompareGraphsAction* c = XCompareOf(a);
  // Two nulls are equal and a single null is a difference; neither case reaches the visit, which
  // needs a real object.
  if (pA == nullptr || pB == nullptr) return pA == pB ? S_OK : 1;
  c->m_ThisStack.push_back(pA);
  c->m_OtherStack.push_back(pB);
  // The pair has to be pushed by now, because the visited handler looks up pB on the stack. The
  // pops below run for every result, keeping both stacks level with the recursion.
  const HRESULT hr = QebActionVisit(a, pA);
  c->m_ThisStack.pop_back();
  c->m_OtherStack.pop_back();
  return hr;
}

HRESULT XCompareWalk(XActionBase* a, XContainer* pA) {
  XCompareGraphsAction* c = XCompareOf(a);
  XContainer* pB = c->m_OtherStack.back();
  // The classes must match exactly before any field is read: the descriptors come from pA's class
  // and are applied to pB as well.
  if (pB == nullptr || pA->GetClass() != pB->GetClass()) return 1;
  XContainerClass* pClass = pA->GetContainerClass();
  const bool bSameOnly = c->GetCompareMode() == 1;
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    const XFieldDescriptor* pField = pClass->GetFieldDescriptor(i);
    if (pField == nullptr || (pField->GetFlags() & (kFieldTransient | kFieldObsolete)) != 0) continue;
    if (pField->GetType() != &XCtr::ContainerTypeInfo::c_Instance) {
      if (!pField->Equals(pA, pB)) return 1;
      continue;
    }
    if (pField->IsMField()) {
      QebArray* pListA = XSGetListField(pA, pField->GetName());
      QebArray* pListB = XSGetListField(pB, pField->GetName());
      const uint32_t uCount = XSListCount(pListA);
      // Unequal counts settle it before any entry is visited, and equal counts make k valid for
      // both lists. Entries pair by position, so in mode 1 the lists {x, y} and {y, x} differ at k
      // = 0.
      if (uCount != XSListCount(pListB)) return 1;
      for (uint32_t k = 0; k < uCount; ++k) {
        XContainer* pEa = XSListEntry(pListA, k);
        XContainer* pEb = XSListEntry(pListB, k);
        if (pEa == pEb) continue;
        if (bSameOnly) return 1;
        const HRESULT hr = XCompareNested(a, pEa, pEb);
        if (hr != 0) return hr;
      }
      continue;
    }
    XContainer* pVa = XSGetRefSlot(pA, XSRefSlot{pField, 0});
    XContainer* pVb = XSGetRefSlot(pB, XSRefSlot{pField, 0});
    if (pVa == nullptr && pVb == nullptr) continue;
    if (pVa == nullptr || pVb == nullptr) return 1;
    if (bSameOnly) {
      if (pVa != pVb) return 1;
      continue;
    }
    const HRESULT hr = XCompareNested(a, pVa, pVb);
    if (hr != 0) return hr;
  }
  return S_OK;
}

// Two disabled tests compare equal whatever else they hold; the alpha test
// also needs internal flag bit 0 on both.
template <class T, bool bNeedsInternalBit>
HRESULT XCompareDisabled(XActionBase* a, XContainer* pA) {
  XContainer* pB = XCompareOf(a)->m_OtherStack.back();
  if (pB != nullptr && pA->GetClass() == pB->GetClass()) {
    const auto* pTa = static_cast<const T*>(pA);
    const auto* pTb = static_cast<const T*>(pB);
    // With both alpha tests disabled but the bit set on only one, bFlags is false and the fields
    // decide.
    const bool bFlags = !bNeedsInternalBit || ((pA->GetObjectFlags() & 0x01) != 0 && (pB->GetObjectFlags() & 0x01) != 0);
    if (pTa->m_Enable == 0 && pTb->m_Enable == 0 && bFlags) return S_OK;
  }
  return XCompareWalk(a, pA);
}


const XActionMethodBinding kXCompareGraphsActionMethods[] = {
    {&kXSContainerClassId, &XCompareWalk, 1, 0},
    {&CLSID_XAlphaTest, &XCompareDisabled<XAlphaTest, true>, 1, 0},
    {&CLSID_XDepthTest, &XCompareDisabled<XDepthTest, false>, 1, 0},
    {&CLSID_XStencilTest, &XCompareDisabled<XStencilTest, false>, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCompareGraphsActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                           &CLSID_XCompareGraphsAction, "XCompareGraphsAction_Methods",
                                                           nullptr, kXCompareGraphsActionMethods, 0};

}  // namespace

// The node is a single static object, so the guard hands it to the registry once however often
// this is called.
void XS_RegisterCompareMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCompareGraphsActionMethodsNode);
}
