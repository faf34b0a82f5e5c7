/*
 * Searches a scene graph either for the first object that matches a name or a path of names, or
 * for all visited objects of one exact class. SetSearchName or SetSearchClass picks the mode and
 * must come before Apply, which walks the graph through the methods bound at the end. Those
 * methods share the state in the action: the result path grows and shrinks with the walk, and the
 * component index tells which part of a path is wanted next. A hit is passed up as kFound, which
 * Apply turns into S_OK.
 */
#include "qeb/xs/XSearchAction.h"

#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUniform.h"

static const QebClassInfo s_XSearchActionInfo = {
    "XSearchAction", 0, sizeof(XSearchAction), &CLSID_XSearchAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XSearchAction::c_class(&s_XSearchActionInfo, &XAction::c_class, &XActionCreate<XSearchAction>,
                                    kCategoryAction, &XActionClass::RegisterActionClass);

// Resets what belongs to one walk. The list of class matches is not touched here; the two setters
// empty it.
HRESULT XSearchAction::Start(XContainer*) {
  m_pResult = nullptr;
  m_nComponentIndex = 0;
  m_ResultPath.clear();
  return S_OK;
}

HRESULT XSearchAction::Apply(XContainer* pRoot) {
  const HRESULT hr = XAction::Apply(pRoot);
  // In class mode an empty result is still a success, so callers look at the list and not at the
  // return value.
  if (m_bTypeMode) return (hr < 0 && hr != kFound) ? hr : S_OK;
  if (hr == kFound) return S_OK;
  if (hr < 0) return hr;
  // The walk ended without an error and without a hit, which a name search reports as E_FAIL.
  return m_pResult != nullptr ? S_OK : E_FAIL;
}

XContainer* XSearchAction::FindNamed(XContainer* pRoot, const char* pszText) {
  if (!pRoot || !pszText) return nullptr;
  IXUnknown* pUnknown = c_class.CreateInstance();
  if (!pUnknown) return nullptr;
  pUnknown->AddRef();
  auto* pSearch = static_cast<XSearchAction*>(static_cast<IXAction*>(pUnknown));
  XContainer* pFound = nullptr;
  if (pSearch->SetSearchName(pszText) >= 0 && pSearch->Apply(pRoot) >= 0) pFound = pSearch->GetResult();
  pUnknown->Release();
  // No reference is added for the caller, and the action is already released here. The object
  // lives on through the graph that holds it, so a caller that needs it longer must take its own
  // reference.
  return pFound;
}

HRESULT XSearchAction::SetSearchName(const char* pszText) {
  // Old search state goes first, so a call that fails leaves no earlier name or path behind.
  m_TypeResults.clear();
  m_PathComponents.clear();
  m_Name = XString();
  m_bTypeMode = false;
  m_bPathMode = false;
  if (pszText == nullptr) return E_POINTER;
  if (std::strchr(pszText, '|') == nullptr) {
    m_Name = pszText;
    return S_OK;
  }
  std::vector<XString> components;
  const char* pszStart = pszText;
  // The terminating zero is handled like a separator, so the last component is stored by the same
  // code. "Body|Arm" gives "Body" and "Arm"; "Body||Arm" gives an empty one in between, which
  // matches just an object without a name.
  for (const char* psz = pszText;; ++psz) {
    if (*psz != '|' && *psz != '\0') continue;
    const bool bFits = psz - pszStart < static_cast<std::ptrdiff_t>(kBufferSize);
    QEB_ASSERT(bFits && "Path component is too big for internal buffer");
    if (!bFits) return E_INVALIDARG;
    components.emplace_back(pszStart, static_cast<uint32_t>(psz - pszStart));
    if (*psz == '\0') break;
    pszStart = psz + 1;
  }
  m_PathComponents = std::move(components);
  m_bPathMode = true;
  return S_OK;
}

HRESULT XSearchAction::SetSearchClass(const QebClass* pClass) {
  m_TypeResults.clear();
  m_PathComponents.clear();
  m_Name = XString();
  m_pSearchClass = pClass;
  m_bPathMode = false;
  m_bTypeMode = true;
  return S_OK;
}

XString XSearchAction::GetResultPathText() const {
  XString text;
  for (XContainer* p : m_ResultPath) {
    // Attributes, uniforms and other objects on the path are left out, as are unnamed nodes:
    // "Root", an unnamed group and "Arm" read "Root|Arm".
    if (!p->GetClass()->IsKindOf(&XNode::c_class) && !p->GetClass()->IsKindOf(&XShader::c_class)) continue;
    const XString& name = p->GetName();
    if (name.IsEmpty()) continue;
    if (!text.IsEmpty()) text += "|";
    text += name.c_str();
  }
  return text;
}

XContainer* XSearchAction::GetTypeResult(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_TypeResults.size() && "Invalid index!");
  return uIndex < m_TypeResults.size() ? m_TypeResults[uIndex] : nullptr;
}

XSearchAction::Match XSearchAction::MatchName(const XString& name, bool bColourSuffix) const {
  const XString* pText = &m_Name;
  if (m_bPathMode) {
    if (m_nComponentIndex >= m_PathComponents.size()) return kNoMatch;
    pText = &m_PathComponents[m_nComponentIndex];
  }
  uint32_t uLength = pText->GetLength();
  // For attributes and uniforms a final R, G or B selects a channel and is not part of the stored
  // name: "TintR" is compared as "Tint". Only one letter is dropped.
  if (bColourSuffix && uLength > 0) {
    const char cLast = pText->c_str()[uLength - 1];
    if (cLast == 'R' || cLast == 'G' || cLast == 'B') --uLength;
  }
  // The whole name must agree, with case; a shared beginning is no match.
  if (name.GetLength() != uLength || std::memcmp(name.c_str(), pText->c_str(), uLength) != 0) return kNoMatch;
  // The component fits but others follow, so the object is a step on the way and not the result.
  if (m_bPathMode && m_nComponentIndex + 1 < m_PathComponents.size()) return kPartial;
  return kHit;
}

HRESULT XSearchAction::Hit(XContainer* pObject, XContainer* pResult) {
  m_pResult = pResult;
  m_ResultPath.push_back(pObject);
  // The holder and the object found in it both go on the path. When they are the same, it is
  // entered once. A null result still ends the search as a hit.
  if (pResult != nullptr && pResult != pObject) m_ResultPath.push_back(pResult);
  return kFound;
}

bool XSearchAction::NoteType(XContainer* pObject) {
  if (!m_bTypeMode) return false;
  // Compares the class record itself, so objects of derived classes are not collected. The return
  // value tells the calling method that class mode is on and names are to be skipped.
  if (pObject->GetClass() == m_pSearchClass) m_TypeResults.push_back(pObject);
  return true;
}

// ---------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------

namespace {

XSearchAction* XSearchActionOf(XActionBase* a) { return static_cast<XSearchAction*>(XAction::FromBase(a)); }

// Searches the lists of an object below a name that matched part of a path
// (or not at all): the object stays on the result path while they are
// searched, and a partial match moves on to the next component.
template <class Fn>
HRESULT XSearchActionDescend(XSearchAction* s, XContainer* p, XSearchAction::Match m, Fn&& fnSearch) {
  s->m_ResultPath.push_back(p);
  // Only a partial match moves to the next component. Without a match the index stays, so levels
  // may be skipped: "A|C" finds C below A and B. The index is put back afterwards, so siblings are
  // compared with the same component as before.
  if (m == XSearchAction::kPartial) ++s->m_nComponentIndex;
  const HRESULT hr = fnSearch();
  if (m == XSearchAction::kPartial) --s->m_nComponentIndex;
  // On a hit the objects stay on the path, which is how the full chain from the root survives the
  // unwinding.
  if (hr == XSearchAction::kFound) return hr;
  s->m_ResultPath.pop_back();
  return hr;
}

HRESULT XSearchActionNode(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  if (s->NoteType(p)) return S_OK;
  return s->MatchName(p->GetName(), false) == XSearchAction::kHit ? s->Hit(p, p) : S_OK;
}

HRESULT XSearchActionInteriorNode(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  if (s->NoteType(p)) return QebActionVisitChildren(a, p);
  const XSearchAction::Match m = s->MatchName(p->GetName(), false);
  if (m == XSearchAction::kHit) return s->Hit(p, p);
  return XSearchActionDescend(s, p, m, [&] { return QebActionVisitChildren(a, p); });
}

HRESULT XSearchActionSkin(XActionBase* a, XContainer* p) {
  // The skeleton is searched before the skin's own name and children, and before the skin is put
  // on the path, so a hit in the skeleton has no skin in its path.
  const HRESULT hr = QebActionVisit(a, XSGetRefField(p, "Skeleton"));
  if (hr < 0) return hr;
  return XSearchActionInteriorNode(a, p);
}

bool XSearchActionIsShaderInstance(XContainer* p) {
  return p != nullptr && (p->GetClass()->IsKindOf(&XSlShaderInstance::c_class) ||
                          XSIsKindOfName(p, "XPsShaderInstance"));
}

HRESULT XSearchActionShape(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  XContainer* pShader = static_cast<XShape*>(p)->m_pShader;
  // Class mode notes the shape and still goes on to the shader; name mode stops here on a hit.
  if (!s->NoteType(p)) {
    if (s->MatchName(p->GetName(), false) == XSearchAction::kHit) return s->Hit(p, p);
  }
  // Shaders of other kinds are not entered in either mode. The shape does not go on the path, and
  // a partial match on its name does not move the component index.
  return XSearchActionIsShaderInstance(pShader) ? QebActionVisit(a, pShader) : S_OK;
}

HRESULT XSearchActionSlShaderInstance(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  QebArray* pAttributes = static_cast<XSlShaderInstance*>(p)->m_Attributes;
  if (s->NoteType(p)) return QebActionVisitList(a, pAttributes, true);
  const XSearchAction::Match m = s->MatchName(p->GetName(), false);
  if (m == XSearchAction::kHit) return s->Hit(p, p);
  return XSearchActionDescend(s, p, m, [&] { return QebActionVisitList(a, pAttributes, true); });
}

HRESULT XSearchActionPsShaderInstance(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  // Uniforms are visited first; a negative result from them is returned before the constant
  // buffers are reached.
  auto fnLists = [&] {
    const HRESULT hr = QebActionVisitList(a, XSGetListField(p, "Uniforms"), true);
    if (hr < 0) return hr;
    return QebActionVisitList(a, XSGetListField(p, "ConstantBuffers"), true);
  };
  if (s->NoteType(p)) return fnLists();
  const XSearchAction::Match m = s->MatchName(p->GetName(), false);
  if (m == XSearchAction::kHit) return s->Hit(p, p);
  return XSearchActionDescend(s, p, m, fnLists);
}

HRESULT XSearchActionNamedAttribute(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  if (s->NoteType(p)) return S_OK;
  if (s->MatchName(p->GetName(), true) != XSearchAction::kHit) return S_OK;
  // The result is the attribute's data, while the attribute itself is on the path ahead of it.
  return s->Hit(p, static_cast<XNamedAttribute*>(p)->m_pData);
}

HRESULT XSearchActionUniformInstance(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  if (s->NoteType(p)) return S_OK;
  // The name compared is that of the uniform held inside, not of the instance. An instance without
  // contents is passed over.
  XUniform* pUniform = static_cast<XUniformInstance*>(p)->m_Contents;
  if (pUniform == nullptr || s->MatchName(pUniform->GetName(), true) != XSearchAction::kHit) return S_OK;
  return s->Hit(p, pUniform);
}

HRESULT XSearchActionConstantBuffer(XActionBase* a, XContainer* p) {
  XSearchAction* s = XSearchActionOf(a);
  if (s->NoteType(p)) return S_OK;
  QebArray* pUniforms = XSGetListField(p, "Uniforms");
  // The uniforms are compared here directly and not visited, so class mode records the buffer but
  // not its uniforms. The first match in list order wins.
  for (uint32_t i = 0; i < XSListCount(pUniforms); ++i) {
    XContainer* pUniform = XSListEntry(pUniforms, i);
    if (pUniform != nullptr && s->MatchName(pUniform->GetName(), true) == XSearchAction::kHit)
      return s->Hit(p, pUniform);
  }
  return S_OK;
}

// Pairs class ids with the functions above. The row of nulls closes the table and has to stay
// last, with new rows placed before it.
const XActionMethodBinding kXSearchActionMethods[] = {
    {&CLSID_XNode, &XSearchActionNode, 1, 0},
    {&CLSID_XInteriorNode, &XSearchActionInteriorNode, 1, 0},
    {&CLSID_XShape, &XSearchActionShape, 1, 0},
    {&CLSID_XSkin, &XSearchActionSkin, 1, 0},
    {&CLSID_XSlShaderInstance, &XSearchActionSlShaderInstance, 1, 0},
    {&CLSID_XNamedAttribute, &XSearchActionNamedAttribute, 1, 0},
    {&CLSID_XPsShaderInstance, &XSearchActionPsShaderInstance, 1, 0},
    {&CLSID_XUniformInstance, &XSearchActionUniformInstance, 1, 0},
    {&CLSID_XConstantBuffer, &XSearchActionConstantBuffer, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XSearchActionMethodsNode = {nullptr,
                                                    XActionClass::kMethodTable,
                                                    nullptr,
                                                    &CLSID_XSearchAction,
                                                    "XSearchAction_Methods",
                                                    nullptr,
                                                    kXSearchActionMethods,
                                                    0};

}  // namespace

void XS_RegisterSearchMethods() {
  // The node is a single static object, so it is put on the registry once; later calls return
  // early.
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XSearchActionMethodsNode);
}
