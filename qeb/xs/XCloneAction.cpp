/*
 * Copies graphs of containers, either to a set depth or only where a callback asks for it. Each
 * action binds one walk to the container class; the walk handles one object and visits its
 * children through QebActionVisit. A visit leaves its outcome in the action with SetResult, and
 * the parent's walk reads it with GetResult straight afterwards to redirect its own slot. The
 * clone map ties the visits together, so that further references to a copied object lead to the
 * same copy. Start must come before the walk, and Finish empties the map while the action keeps
 * the result.
 */
#include "qeb/xs/XCloneAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCloneActionInfo = {
    "XCloneAction", 0, sizeof(XCloneAction), &CLSID_XCloneAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XCloneAction::c_class(&s_XCloneActionInfo, &XAction::c_class, &XActionCreate<XCloneAction>,
                                   kCategoryAction, &XActionClass::RegisterActionClass);
static const QebClassInfo s_XConservativeCloneActionInfo = {"XConservativeCloneAction",
                                                            0,
                                                            sizeof(XConservativeCloneAction),
                                                            &CLSID_XConservativeCloneAction,
                                                            &g_XSUnit,
                                                            0,
                                                            0,
                                                            0,
                                                            nullptr,
                                                            nullptr};
XActionClass XConservativeCloneAction::c_class(&s_XConservativeCloneActionInfo, &XAction::c_class,
                                               &XActionCreate<XConservativeCloneAction>, kCategoryAction,
                                               &XActionClass::RegisterActionClass);

// ---------------------------------------------------------------------------
// XSCloneMap
// ---------------------------------------------------------------------------

XContainer* XSCloneMap::Find(XContainer* pSource) const {
  auto it = m_Copies.find(pSource);
  return it != m_Copies.end() ? it->second : nullptr;
}

// The map takes its own reference, given back in Clear. emplace keeps an existing entry, so a
// source may be entered only once; both walks call Find before they copy.
void XSCloneMap::Insert(XContainer* pSource, XContainer* pCopy) {
  pCopy->AddRef();
  m_Copies.emplace(pSource, pCopy);
}

void XSCloneMap::Clear() {
  for (auto& [pSource, pCopy] : m_Copies) pCopy->Release();
  m_Copies.clear();
}

namespace {
// The new object is counted before the old one is released, so storing the object already held
// cannot destroy it. Null on either side is fine, and the destructors pass it to let go of the
// result.
void XCloneActionHold(XContainer*& rHeld, XContainer* p) {
  if (p != nullptr) p->AddRef();
  if (rHeld != nullptr) rHeld->Release();
  rHeld = p;
}
}  // namespace

// ---------------------------------------------------------------------------
// XCloneAction
// ---------------------------------------------------------------------------

XCloneAction::~XCloneAction() { XCloneActionHold(m_pResult, nullptr); }

HRESULT XCloneAction::Start(XContainer*) {
  m_bAtRoot = 1;
  return S_OK;
}

HRESULT XCloneAction::Finish(XContainer*) {
  // Drops only the map's references; m_pResult has its own, so the new root outlives the map.
  m_CloneMap.Clear();
  return S_OK;
}

void XCloneAction::SetResult(XContainer* p) { XCloneActionHold(m_pResult, p); }

// Mode 0 shares everything but the root, without asking the share classes or the callback. In the
// other modes the mode decides first, then a share class can turn a copy into a share, and the
// callback has the last word.
bool XCloneAction::ShouldShare(XContainer* pObject) {
  if (m_nCloneMode == 0) return m_bAtRoot == 0;
  const QebClass* pClass = pObject->GetClass();
  bool bShare = false;
  if (m_nCloneMode == 1)
    bShare = !pClass->IsKindOf(&XInteriorNode::c_class) && !pClass->IsKindOf(&XCore::c_class);
  for (const QebClass* pShareClass : m_ShareClasses)
    if (pShareClass != nullptr && pClass->IsKindOf(pShareClass)) bShare = true;
  // The callback's answer replaces the decision in both directions: in mode 1 a leaf arrives with
  // 0, and returning non-zero copies it all the same.
  if (m_pfnCloneCallback != nullptr) bShare = m_pfnCloneCallback(pObject, bShare ? 0 : 1, m_pCallbackData) == 0;
  return bShare;
}

// ---------------------------------------------------------------------------
// XConservativeCloneAction
// ---------------------------------------------------------------------------

XConservativeCloneAction::~XConservativeCloneAction() { XCloneActionHold(m_pResult, nullptr); }

// Decide calls the callback without testing it, so a walk must not begin without one.
HRESULT XConservativeCloneAction::Start(XContainer*) {
  if (m_pfnCloneCallback == nullptr) return E_FAIL;
  m_bAtRoot = 1;
  m_uInheritedDecision = 0;
  return S_OK;
}

HRESULT XConservativeCloneAction::Finish(XContainer*) {
  m_CloneMap.Clear();
  return S_OK;
}

void XConservativeCloneAction::SetResult(XContainer* p) { XCloneActionHold(m_pResult, p); }

// ---------------------------------------------------------------------------
// Walks
// ---------------------------------------------------------------------------

namespace {

// A copy of the object entered into the map; null when it cannot be made.
template <class A>
XContainer* XCloneActionCopy(A* pAction, XContainer* pObject) {
  XContainer* pCopy = pObject->Clone();
  if (pCopy == nullptr) return nullptr;
  // This reference holds the copy while the map and the result take theirs. After the Release
  // those two keep it alive, so the returned pointer is not counted and stays good until the map
  // is cleared.
  pCopy->AddRef();
  pAction->m_CloneMap.Insert(pObject, pCopy);
  pAction->SetResult(pCopy);
  pCopy->Release();
  return pCopy;
}

HRESULT XCloneActionWalk(XActionBase* a, XContainer* p) {
  auto* c = static_cast<XCloneAction*>(XAction::FromBase(a));
  const bool bShare = c->ShouldShare(p);
  // Cleared only after ShouldShare has read it, and before any child is visited, so that mode 0
  // copies the first object alone.
  c->m_bAtRoot = 0;
  if (bShare) {
    XContainer* pCopy = c->m_CloneMap.Find(p);
    // If the object was copied through another reference, that copy is used here too.
    c->SetResult(pCopy != nullptr ? pCopy : p);
    return S_OK;
  }
  if (XContainer* pCopy = c->m_CloneMap.Find(p)) {
    c->SetResult(pCopy);
    // The parent's walk treats only negative values as errors, so 1 still lets it take the result.
    return 1;
  }
  // The copy enters the map before the children are visited, so a loop leading back here finds it
  // instead of recursing for ever.
  XContainer* pCopy = XCloneActionCopy(c, p);
  if (pCopy == nullptr) return E_OUTOFMEMORY;
  std::vector<XSRefSlot> slots;
  XSCollectRefSlots(pCopy, slots);
  for (const XSRefSlot& slot : slots) {
    XContainer* e = XSGetRefSlot(pCopy, slot);
    XContainer* r = c->m_CloneMap.Find(e);
    if (r == nullptr) {
      // In mode 0 an uncopied child stays shared and is not visited, but a slot that refers to the
      // root itself is still turned to the copy.
      if (c->GetCloneMode() == 0) continue;
      // Cleared so that a visit that sets no result reads as null, not as the previous child's
      // result; the slot is then left alone.
      c->SetResult(nullptr);
      const HRESULT hr = QebActionVisit(a, e);
      if (hr < 0) return hr;
      r = c->GetResult();
    }
    if (r != nullptr && r != e) XSSetRefSlot(pCopy, slot, r);
  }
  // The child visits have overwritten the result, so this object's copy is put back for the
  // parent.
  c->SetResult(pCopy);
  return S_OK;
}

// Works on the slots of the source and makes the copy only once something requires it. If a root
// refers to B and C and the callback returns 1 for C alone, B comes back unchanged, C comes back
// as a copy, and only then is the root copied, with B still shared.
HRESULT XConservativeCloneWalk(XActionBase* a, XContainer* p) {
  auto* c = static_cast<XConservativeCloneAction*>(XAction::FromBase(a));
  c->m_bAtRoot = 0;
  if (XContainer* pCopy = c->m_CloneMap.Find(p)) {
    c->SetResult(pCopy);
    return S_OK;
  }
  const uint32_t uSaved = c->m_uInheritedDecision;
  // An inherited 3 wins over whatever the callback says about this object: 0 | 3 and 1 | 3 are
  // both 3.
  const uint32_t d = c->Decide(p) | c->m_uInheritedDecision;
  XContainer* pCopy = nullptr;
  bool bChanged = false;
  // Can be called repeatedly: it makes the copy at most once, and first looks in the map in case a
  // visit further down has already made it.
  auto fnCopy = [&]() -> bool {
    if (pCopy == nullptr) pCopy = c->m_CloneMap.Find(p);
    if (pCopy == nullptr) pCopy = XCloneActionCopy(c, p);
    return pCopy != nullptr;
  };
  if (d == 1 || d == 3) {
    // Only 3 is handed down to the children; 1 copies this object and leaves them to their own
    // decisions. The saved value is restored on every way out from here, so siblings are not
    // affected.
    if (d == 3) c->m_uInheritedDecision = 3;
    if (!fnCopy()) {
      c->m_uInheritedDecision = uSaved;
      return E_OUTOFMEMORY;
    }
    bChanged = true;
  }
  std::vector<XSRefSlot> slots;
  XSCollectRefSlots(p, slots);
  for (const XSRefSlot& slot : slots) {
    XContainer* e = XSGetRefSlot(p, slot);
    XContainer* r = c->m_CloneMap.Find(e);
    if (r != nullptr) {
      bChanged = true;
    } else {
      c->SetResult(nullptr);
      const HRESULT hr = QebActionVisit(a, e);
      if (hr < 0) {
        c->m_uInheritedDecision = uSaved;
        return hr;
      }
      r = c->GetResult();
      if (r != e) bChanged = true;
      // While nothing has changed, an unchanged child gives no reason to copy. Once a copy is due,
      // the code goes on, but the slot is written only where the child differs.
      if (r == e && !bChanged) continue;
    }
    if (!fnCopy()) {
      c->m_uInheritedDecision = uSaved;
      return E_OUTOFMEMORY;
    }
    if (r != e) XSSetRefSlot(pCopy, slot, r);
  }
  c->m_uInheritedDecision = uSaved;
  // Returning p itself tells the parent that nothing below changed, so it need not be copied on
  // this account.
  c->SetResult(bChanged && pCopy != nullptr ? pCopy : p);
  return S_OK;
}


const XActionMethodBinding kXCloneActionMethods[] = {{&kXSContainerClassId, &XCloneActionWalk, 1, 0},
                                                     {nullptr, nullptr, 0, 0}};
const XActionMethodBinding kXConservativeCloneActionMethods[] = {
    {&kXSContainerClassId, &XConservativeCloneWalk, 1, 0}, {nullptr, nullptr, 0, 0}};

ComponentRegistryNode g_XCloneActionMethodsNodes[] = {
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCloneAction, "XCloneAction_Methods", nullptr,
     kXCloneActionMethods, 0},
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XConservativeCloneAction,
     "XConservativeCloneAction_Methods", nullptr, kXConservativeCloneActionMethods, 0},
};

}  // namespace

void XS_RegisterCloneMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  // Chains the second node behind the first, so that one Register call hands over both binding
  // lists.
  g_XCloneActionMethodsNodes[0].pNext = &g_XCloneActionMethodsNodes[1];
  ComponentRegistry::Register(&g_XCloneActionMethodsNodes[0]);
}
