/*
 * Carries the drawing state that a traversal builds up (matrices, lights, default attributes,
 * current font) and the methods run for the scene objects it visits. Matrix entries set the world
 * or view matrix, which only marks derived matrices dirty; products are computed on request, and
 * FlushMatrices hands pending changes to ApplyMatrices, which a derived class must provide. Proxy
 * objects look up their target by name through the Context functions and hold it until they
 * change. Default attributes are kept here and passed to the state manager after each edit.
 * XS_RegisterDrawMethods puts the class-to-method table into the component registry.
 */
#include "qeb/xs/XDrawAction.h"

#include <algorithm>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"

static const QebClassInfo s_XDrawActionInfo = {
    "XDrawAction", 0, sizeof(XDrawAction), &CLSID_XDrawAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XDrawAction::c_class(&s_XDrawActionInfo, &XAction::c_class, &XActionCreate<XDrawAction>,
                                  kCategoryAction, &XActionClass::RegisterActionClass);

// Holds a reference on the state manager and passes itself to its Initialise; the destructor pairs
// these with Detach and then Release, in that order because Detach needs the manager alive.
XDrawAction::XDrawAction() {
  m_pStateManager = XStateManager::GetStateManager();
  m_pStateManager->AddRef();
  m_pStateManager->Initialise(this);
}

XDrawAction::~XDrawAction() {
  for (XAttribute* p : m_DefaultAttributes) p->Release();
  m_DefaultAttributes.clear();
  if (m_pRenderContext) m_pRenderContext->Release();
  m_pRenderContext = nullptr;
  m_pStateManager->Detach(this);
  m_pStateManager->Release();
  m_pStateManager = nullptr;
}

HRESULT XDrawAction::Apply(XContainer*) { return E_NOTIMPL; }
HRESULT XDrawAction::Start(XContainer*) { return E_NOTIMPL; }
HRESULT XDrawAction::Finish(XContainer*) { return E_NOTIMPL; }

HRESULT XDrawAction::SetRenderContext(IXUnknown* pContext) {
  // The new context gains its reference before the old one loses its own, so setting the same
  // context again cannot free it. Null clears the slot and returns E_INVALIDARG.
  if (pContext) pContext->AddRef();
  if (m_pRenderContext) m_pRenderContext->Release();
  m_pRenderContext = pContext;
  return pContext ? 0 : E_INVALIDARG;
}

const XMatrix4f& XDrawAction::GetWorldViewMatrix() {
  // Several world or view changes in a row cost one product, made at the next read.
  if (m_bWorldViewDirty) {
    m_WorldViewMatrix.SetProduct(m_WorldMatrix, m_ViewMatrix);
    m_bWorldViewDirty = false;
  }
  return m_WorldViewMatrix;
}

HRESULT XDrawAction::SetWorldMatrix(const XMatrix4f& m) {
  m_WorldMatrix = m;
  m_bWorldViewDirty = true;
  m_bMatricesPending = true;
  return 0;
}

HRESULT XDrawAction::SetViewMatrix(const XMatrix4f& m) {
  m_ViewMatrix = m;
  m_bInverseViewDirty = true;
  m_bWorldViewDirty = true;
  m_bMatricesPending = true;
  // The records' view values belong to the old view, so they are zeroed and marked invalid; a
  // world change leaves them alone.
  if (m_pLightRecords) {
    for (XDrawLightRecord& r : *m_pLightRecords) {
      std::fill(std::begin(r.aViewValues), std::end(r.aViewValues), 0.0f);
      r.bValid = 0;
    }
  }
  return 0;
}

const XMatrix4f& XDrawAction::GetInverseViewMatrix() {
  if (m_bInverseViewDirty) {
    m_InverseViewMatrix.SetInverse(m_ViewMatrix);
    m_bInverseViewDirty = false;
  }
  return m_InverseViewMatrix;
}

HRESULT XDrawAction::SetDefaultAttribute(XAttribute* pAttr) {
  QEB_ASSERT(pAttr != 0);
  if (!pAttr) return E_POINTER;
  // Taken before the loop may release the old entry, which can be the same object. The list holds
  // at most one attribute per attribute id, so a second one with the same id replaces the first in
  // its place.
  pAttr->AddRef();
  const uint16_t uKind = pAttr->GetAttributeId();
  bool bReplaced = false;
  for (XAttribute*& p : m_DefaultAttributes) {
    if (p->GetAttributeId() == uKind) {
      p->Release();
      p = pAttr;
      bReplaced = true;
      break;
    }
  }
  if (!bReplaced) m_DefaultAttributes.push_back(pAttr);
  m_pStateManager->SetDefaultState(m_DefaultAttributes.data(),
                                   static_cast<uint32_t>(m_DefaultAttributes.size()));
  return 0;
}

HRESULT XDrawAction::RemoveDefaultAttribute(const QebClass* pClass) {
  QEB_ASSERT(pClass != 0);
  if (!pClass) return E_POINTER;
  QEB_ASSERT(pClass->GetCategory() == kCategoryRenderAttribute);
  for (auto it = m_DefaultAttributes.begin(); it != m_DefaultAttributes.end(); ++it) {
    // Matches by the class's dispatch index, so the caller needs no instance; E_FAIL means that no
    // default of that class is set.
    if ((*it)->GetClass()->GetDispatchIndex() == pClass->GetDispatchIndex()) {
      (*it)->Release();
      m_DefaultAttributes.erase(it);
      m_pStateManager->SetDefaultState(m_DefaultAttributes.data(),
                                       static_cast<uint32_t>(m_DefaultAttributes.size()));
      return 0;
    }
  }
  return E_FAIL;
}

XAttribute* const* XDrawAction::GetDefaultAttributes(uint32_t* puCount) const {
  if (puCount) *puCount = static_cast<uint32_t>(m_DefaultAttributes.size());
  return m_DefaultAttributes.data();
}

XAttribute* const* XDrawAction::GetDefaultState(uint32_t* puCount) const {
  const std::vector<XAttribute*>& state = m_pStateManager->GetDefaultState();
  if (puCount) *puCount = static_cast<uint32_t>(state.size());
  return state.data();
}

namespace {

bool XDrawLightActive(const XDrawLightRecord& r) { return r.pLight && r.pLight->m_InScope != 0; }

}  // namespace

XDrawLightRecord* XDrawAction::GetLight(uint32_t n) const {
  if (!m_pLightRecords) return nullptr;
  for (XDrawLightRecord& r : *m_pLightRecords) {
    // Inactive records do not count: with records in scope, out of scope, in scope, n = 1 returns
    // the third and n = 2 returns null.
    if (!XDrawLightActive(r)) continue;
    if (n == 0) return &r;
    --n;
  }
  return nullptr;
}

XDrawLightRecord* XDrawAction::FindLightByName(const char* pszName) const {
  if (!m_pLightRecords || !pszName) return nullptr;
  for (XDrawLightRecord& r : *m_pLightRecords)
    if (XDrawLightActive(r) && QebStricmp(r.pLight->m_Name.c_str(), pszName) == 0) return &r;
  return nullptr;
}

XDrawLightRecord* XDrawAction::FindLightByHash(uint32_t uHash) const {
  if (!m_pLightRecords) return nullptr;
  for (XDrawLightRecord& r : *m_pLightRecords)
    if (XDrawLightActive(r) && r.pLight->m_LightNameHash == uHash) return &r;
  return nullptr;
}

void XDrawAction::SetShadowMatrix(const XMatrix4f& source, const XMatrix4f& projection, bool bForce) {
  // A forced call stores the matrices and sets the flag; the next unforced call still stores once
  // and clears it; further unforced calls change nothing until another forced one.
  if (m_bShadowMatrixSet || bForce) {
    // Maps -1..1 to 0..1 in x, y and z: -1 gives -0.5 + 0.5 = 0 and 1 gives 0.5 + 0.5 = 1. The
    // offsets sit in the last row, so the bias goes on the right of the product.
    static const XMatrix4f kBias = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                                    0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f};
    m_ShadowSourceMatrix = source;
    m_ShadowMatrix.SetProduct(projection, kBias);
  }
  m_bShadowMatrixSet = bForce;
}

void XDrawAction::FlushMatrices() {
  if (!m_bMatricesPending) return;
  ApplyMatrices();
  m_bMatricesPending = false;
}

// Without an override the null lookups make an unresolved proxy texture, texture size or uniform
// proxy return E_FAIL.
HRESULT XDrawAction::ContextSetProjection(const XMatrix4f&) { return E_NOTIMPL; }
XTextureMap* XDrawAction::ContextFindTexture(const char*) { return nullptr; }
XUniformProxy* XDrawAction::ContextFindUniformProxy(const char*) { return nullptr; }

void XDrawAction::ApplyMatrices() {
  QEB_ASSERT(false &&
             "You must overide this function with the functionality required by the target platform");
}

// ---------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------

namespace {

// The cast holds only for an XDrawAction; the method table below is registered under that class's
// id.
XDrawAction* XDrawOf(XActionBase* a) { return static_cast<XDrawAction*>(XAction::FromBase(a)); }

HRESULT XDrawMatrixEntry(XActionBase* a, XContainer* p) {
  return XDrawOf(a)->SetWorldMatrix(static_cast<XMatrixEntry*>(p)->m_Matrix);
}
HRESULT XDrawProjectionEntry(XActionBase* a, XContainer* p) {
  // The result is dropped, so an action without projection support (E_NOTIMPL) does not fail the
  // visit.
  XDrawOf(a)->ContextSetProjection(static_cast<XMatrixEntry*>(p)->m_Matrix);
  return 0;
}
HRESULT XDrawViewEntry(XActionBase* a, XContainer* p) {
  return XDrawOf(a)->SetViewMatrix(static_cast<XMatrixEntry*>(p)->m_Matrix);
}

// Resolves a texture held for a render-canvas buffer name: null when the
// name finds nothing (reported, except in tool mode).
XTextureMap* XDrawResolveTexture(XDrawAction* d, const XString& name, const char* pszMissing) {
  XTextureMap* pTexture = name.IsEmpty() ? nullptr : d->ContextFindTexture(name.c_str());
  if (!pTexture && !QebIsToolMode())
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszMissing);
  return pTexture;
}

template <class T>
void XDrawHold(T*& rSlot, T* pNew) {
  // Adding before releasing keeps the object alive when the slot already holds the same pointer.
  if (pNew) pNew->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = pNew;
}

}  // namespace

HRESULT XDrawActionShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  HRESULT hrShader = 0;
  HRESULT hrGeometry = 0;
  // The shader goes first, so what it sets is in place for the geometry. When there is geometry
  // its result is the one returned; the shader's counts only without it.
  if (pShape->m_pShader) hrShader = QebActionVisit(a, pShape->m_pShader);
  if (pShape->m_pGeometry) hrGeometry = QebActionVisit(a, pShape->m_pGeometry);
  if (pShape->m_pGeometry) return hrGeometry;
  return hrShader;
}

HRESULT XDrawActionTexFont(XActionBase* a, XContainer* p) {
  // The font is recorded first, so the action already has it when the base class's method runs on
  // the same object.
  XDrawOf(a)->SetCurrentFont(p);
  return QebActionCallClassMethod(a, p, p->GetClass()->GetBaseClass());
}

HRESULT QebDrawFontPage(XActionBase* a, XContainer* pFont) {
  XDrawAction* d = XDrawOf(a);
  d->SetCurrentFont(pFont);
  QebArray* pPages = XSGetListField(pFont, "FontPages");
  // Only the page chosen in the action is visited; a failure there skips the base class's method.
  const HRESULT hr = QebActionVisit(a, XSListEntry(pPages, d->GetFontPage()));
  if (hr < 0) return hr;
  return QebActionCallClassMethod(a, pFont, pFont->GetClass()->GetBaseClass());
}

HRESULT XDrawActionProxyTexture(XActionBase* a, XContainer* p) {
  XDrawAction* d = XDrawOf(a);
  auto* pProxy = static_cast<XPsProxyTexture*>(p);
  // The name is looked up on the first visit and after a change; otherwise the held texture is
  // reused. A failed lookup leaves the change flag as it was, so the next visit tries again.
  if (!pProxy->m_TextureMap || pProxy->IsChanged()) {
    XTextureMap* pTexture = XDrawResolveTexture(
        d, pProxy->m_RenderCanvasBufferName, "pTexture && \"Proxy texture not found - see log for details\"");
    if (!pTexture) return E_FAIL;
    XDrawHold(pProxy->m_TextureMap, pTexture);
    pProxy->ClearChanged();
    // The settings are written into the found texture itself, so they hold for its other users
    // too, and they are copied only when a lookup is made.
    if (XTextureStage* s = pProxy->m_SamplingSettings) {
      pTexture->m_AddressModeS = s->m_AddressModeS;
      pTexture->m_AddressModeT = s->m_AddressModeT;
      pTexture->m_MagFilter = s->m_MagFilter;
      pTexture->m_MinFilter = s->m_MinFilter;
      pTexture->m_MipFilter = s->m_MipFilter;
    }
  }
  QebActionVisit(a, pProxy->m_TextureMap);
  return 0;
}

HRESULT XDrawActionTextureSize(XActionBase* a, XContainer* p) {
  XDrawAction* d = XDrawOf(a);
  auto* pUniform = static_cast<XUniformTextureSize*>(p);
  if (!pUniform->m_TextureMap || pUniform->IsChanged()) {
    XTextureMap* pTexture = XDrawResolveTexture(
        d, pUniform->m_RenderCanvasBufferName,
        "pTexture && \"XUniformTextureSize: Proxy texture not found - see log for details\"");
    if (!pTexture) return E_FAIL;
    XDrawHold(pUniform->m_TextureMap, pTexture);
    pUniform->ClearChanged();
  }
  XImage* pImage = pUniform->m_TextureMap->m_Texture;
  if (!pImage) {
    QEB_ASSERT(false && "XUniformTextureSize: Proxy texture has no image - see log for details");
    return E_FAIL;
  }
  // Read from the image on each visit, so a new image size shows without a new lookup.
  const float aSize[2] = {static_cast<float>(pImage->m_Width), static_cast<float>(pImage->m_Height)};
  pUniform->SetValue(aSize);
  return QebActionCallClassMethod(a, p, &XUniformVector2f::c_class);
}

HRESULT XDrawActionShadowMatrix(XActionBase* a, XContainer* p) {
  XDrawAction* d = XDrawOf(a);
  auto* pUniform = static_cast<XUniformShadowMatrix*>(p);
  XMatrix4f m;
  // World, then shadow source, then the biased projection from SetShadowMatrix. The second product
  // has m as both operand and result, which SetProduct has to allow.
  m.SetProduct(d->GetWorldMatrix(), d->GetShadowSourceMatrix());
  m.SetProduct(m, d->GetShadowMatrix());
  pUniform->SetValue(&m.m11);
  return QebActionCallClassMethod(a, p, &XUniformMatrix4f::c_class);
}

HRESULT XDrawActionUniformProxy(XActionBase* a, XContainer* p) {
  XDrawAction* d = XDrawOf(a);
  auto* pProxy = static_cast<XUniformProxy*>(p);
  if (!pProxy->m_Uniform || pProxy->IsChanged()) {
    XUniformProxy* pFound =
        pProxy->m_ProxyName.IsEmpty() ? nullptr : d->ContextFindUniformProxy(pProxy->m_ProxyName.c_str());
    if (!pFound) {
      if (!QebIsToolMode())
        QEB_ASSERT(false && "pProxy && \"XUniformProxy: Proxy uniform not found - see log for details\"");
      return E_FAIL;
    }
    // A proxy registered under its own name would stand for itself.
    XUniform* pTarget = pFound == pProxy ? nullptr : pFound->m_Uniform;
    // What is held is the found proxy's uniform, not the proxy, so later visits go straight to the
    // target. A null target empties the slot, this visit returns E_FAIL and the next one looks the
    // name up again.
    XDrawHold(pProxy->m_Uniform, pTarget);
  }
  pProxy->ClearChanged();
  if (!pProxy->m_Uniform) return E_FAIL;
  return QebActionVisit(a, pProxy->m_Uniform);
}

namespace {

// The row of nulls marks the end of the table.
const XActionMethodBinding kXDrawActionMethods[] = {
    {&CLSID_XMatrixEntry, &XDrawMatrixEntry, 1, 0},
    {&CLSID_XProjectionMatrixEntry, &XDrawProjectionEntry, 1, 0},
    {&CLSID_XViewMatrixEntry, &XDrawViewEntry, 1, 0},
    {&CLSID_XShape, &XDrawActionShape, 1, 0},
    {&CLSID_XTexFont, &XDrawActionTexFont, 1, 0},
    {&CLSID_XPsTexFont, &XDrawActionTexFont, 1, 0},
    {&CLSID_XPsProxyTexture, &XDrawActionProxyTexture, 1, 0},
    {&CLSID_XUniformTextureSize, &XDrawActionTextureSize, 1, 0},
    {&CLSID_XUniformShadowMatrix, &XDrawActionShadowMatrix, 1, 0},
    {&CLSID_XUniformProxy, &XDrawActionUniformProxy, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XDrawActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XDrawAction, "XDrawAction_Methods",
    nullptr, kXDrawActionMethods,        0};

}  // namespace

void XS_RegisterDrawMethods() {
  static bool s_bRegistered = false;
  // The one static node is registered once, however often this is called.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XDrawActionMethodsNode);
}
