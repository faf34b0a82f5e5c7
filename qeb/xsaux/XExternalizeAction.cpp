/*
 * Swaps the images of texture maps for external references, or makes such references let go of
 * their targets, as the option bits say. The walk passes through cores to texture maps;
 * XExternalizeTextureMap either replaces the image there or visits the texture, and that visit can
 * lead to XExternalizeReference. Reference counts are moved by hand between map, image and
 * external reference, so the order of those steps matters.
 */
#include "qeb/xsaux/XExternalizeAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XSAuxTextureSlot.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XExternalizeActionInfo = {"XExternalizeAction",
                                                      0,
                                                      sizeof(XExternalizeAction),
                                                      &CLSID_XExternalizeAction,
                                                      &g_XSAuxUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
XActionClass XExternalizeAction::c_class(&s_XExternalizeActionInfo, &XAction::c_class,
                                         &XActionCreate<XExternalizeAction>, kCategoryAction,
                                         &XActionClass::RegisterActionClass);

XExternalizeAction::~XExternalizeAction() {
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
}

HRESULT XExternalizeAction::SetGraphFilter(IXUnknown* pFilter) {
  // The new filter is counted before the old one is released, so setting the filter already held
  // cannot destroy it.
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

namespace {

XExternalizeAction* XExternalizeOf(XActionBase* a) {
  return static_cast<XExternalizeAction*>(XAction::FromBase(a));
}

// With kReplaceImages set the texture is not visited, so a reference made here keeps its target.
// Detaching the images as well takes two walks, one with option 0x1 and then one with 0x2.
HRESULT XExternalizeTextureMap(XActionBase* a, XContainer* p) {
  auto* pMap = static_cast<XTextureMap*>(p);
  XContainer* pTexture = XSAuxGetTexture(pMap);
  if ((XExternalizeOf(a)->GetExternalizeOptions() & XExternalizeAction::kReplaceImages) == 0)
    return QebActionVisit(a, pTexture);
  // Only an image is replaced: a map that already names its image keeps it.
  if (pTexture == nullptr || !pTexture->GetClass()->IsKindOf(&XImage::c_class)) return S_OK;
  // On failure the map keeps its image and the walk goes on.
  IXUnknown* pObject = XExternalReference::c_class.CreateInstance();
  if (pObject == nullptr) return S_OK;
  auto* pReference = static_cast<XExternalReference*>(XContainerFromUnknown(pObject));
  // The name is copied from the image while the map still holds it.
  pReference->m_ResourceName = static_cast<XImage*>(pTexture)->m_Name;
  pReference->m_pResolvedTarget = pTexture;  // the map's reference moves to the external reference
  pReference->AddRef();                      // the map's reference to the external reference
  // Done last, when the reference is complete. The image's count is not touched: an image held
  // once by the map is held once by the external reference afterwards.
  XSAuxExchangeTexture(pMap, pReference);
  return S_OK;
}

HRESULT XExternalizeReference(XActionBase* a, XContainer* p) {
  if ((XExternalizeOf(a)->GetExternalizeOptions() & XExternalizeAction::kDropResolvedTargets) == 0) return S_OK;
  auto* pReference = static_cast<XExternalReference*>(p);
  XContainer* pTarget = pReference->m_pResolvedTarget;
  // The field is cleared before the Release, so the reference does not point at the target while
  // it may be destroyed.
  pReference->m_pResolvedTarget = nullptr;
  if (pTarget != nullptr) pTarget->Release();
  return S_OK;
}

// Cores need no change of their own, but without this step the walk would not be sent on to what
// they contain.
HRESULT XExternalizeCore(XActionBase* a, XContainer* p) { return QebActionContinueChildren(a, p); }

const XActionMethodBinding kXExternalizeActionMethods[] = {
    {&CLSID_XTextureMap, &XExternalizeTextureMap, 1, 0},
    {&CLSID_XExternalReference, &XExternalizeReference, 1, 0},
    {&CLSID_XCore, &XExternalizeCore, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XExternalizeActionMethodsNode = {nullptr,
                                                         XActionClass::kMethodTable,
                                                         nullptr,
                                                         &CLSID_XExternalizeAction,
                                                         "XExternalizeAction_Methods",
                                                         nullptr,
                                                         kXExternalizeActionMethods,
                                                         0};

}  // namespace

void XSAux_RegisterExternalizeMethods() {
  static bool s_bRegistered = false;
  // Keeps the same node from being registered a second time.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XExternalizeActionMethodsNode);
}
