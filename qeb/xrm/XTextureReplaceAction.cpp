/*
 * Implements the action that swaps the image behind texture references of one name. Registration
 * binds XTextureReplaceReference to the platform texture reference class, and that handler does
 * the work for one reference. It compares the name, builds a new OpenGL map from the old one, puts
 * the action's replacement image in it and hands the map to the reference. The name and the
 * replacement are read from the action when the handler runs, so both must be set before the
 * action is applied.
 */
#include "qeb/xrm/XTextureReplaceAction.h"

#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XCustomizeTexturesAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XTextureStage.h"

static const QebClassInfo s_XTextureReplaceActionInfo = {"XTextureReplaceAction",
                                                         0,
                                                         sizeof(XTextureReplaceAction),
                                                         &CLSID_XTextureReplaceAction,
                                                         &g_XrmUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
XActionClass XTextureReplaceAction::c_class(&s_XTextureReplaceActionInfo, &XAction::c_class,
                                            &XActionCreate<XTextureReplaceAction>, kCategoryAction,
                                            &XActionClass::RegisterActionClass);

// Setting null releases the reference held on the last replacement.
XTextureReplaceAction::~XTextureReplaceAction() { SetReplacement(nullptr); }

HRESULT XTextureReplaceAction::SetTextureName(const char* pszName) {
  // Null is stored as an empty name, so the handler's strcmp has a string to read.
  m_TextureName = pszName != nullptr ? pszName : "";
  return S_OK;
}

HRESULT XTextureReplaceAction::GetTextureName(XString* pName) const {
  if (pName == nullptr) return E_POINTER;
  *pName = m_TextureName;
  return S_OK;
}

HRESULT XTextureReplaceAction::SetReplacement(XImage* pImage) {
  // With this order, setting the image already held cannot drop its last reference in between.
  // Null just clears the replacement.
  if (pImage != nullptr) pImage->AddRef();
  if (m_pReplacement != nullptr) m_pReplacement->Release();
  m_pReplacement = pImage;
  return S_OK;
}

namespace {

// Gives the new map's image the mip levels the old image had; the filter
// tables are the identity, so the map's filters stay.
void XTextureReplaceCustomise(XTextureMap* pMap) {
  // If the object cannot be created, the map is left with the replacement as it is, and the caller
  // still reports success.
  IXUnknown* pUnknown = QebCreateObject(CLSID_XCustomizeTexturesAction);
  if (pUnknown == nullptr) return;
  pUnknown->AddRef();
  auto* pCustomise = static_cast<XCustomizeTexturesAction*>(static_cast<IXAction*>(pUnknown));
  pCustomise->SetMipMapTextureMaps(true);
  pCustomise->SetRemapFilters(true);
  pCustomise->Apply(pMap);
  pUnknown->Release();
}

HRESULT XTextureReplaceReference(XActionBase* a, XContainer* p) {
  auto* pAction = static_cast<XTextureReplaceAction*>(XAction::FromBase(a));
  auto* pReference = static_cast<XPsTextureReference*>(p);
  // A reference of another name is a success and stays untouched; E_FAIL is for a matching one
  // whose map cannot be replaced.
  if (std::strcmp(pReference->m_PsParameterName.c_str(), pAction->m_TextureName.c_str()) != 0) return S_OK;
  XTextureMap* pOld = pReference->m_TextureMap;
  if (pOld == nullptr || !pOld->GetClass()->IsKindOf(&XOglTextureMap::c_class) || pOld->m_Texture == nullptr)
    return E_FAIL;
  IXUnknown* pUnknown = QebCreateObject(CLSID_XOglTextureMap);
  if (pUnknown == nullptr) return E_FAIL;
  // This reference belongs to the function and is dropped at the end, after the texture reference
  // has taken its own.
  pUnknown->AddRef();
  auto* pNew = static_cast<XOglTextureMap*>(XContainerFromUnknown(pUnknown));
  // A derived old map copies only what an OpenGL texture map has.
  if (pOld->GetClass() == &XOglTextureMap::c_class) {
    pNew->CopyFrom(pOld);
  } else {
    // Walks the new map's field list, not the old one's, and relies on those fields having the
    // same indices in the derived class.
    for (uint32_t i = 0; i < pNew->GetContainerClass()->GetFieldListSize(); ++i) pNew->CopyField(i, pOld, i);
  }
  // The copied handle belongs to the old map's texture; keeping it would tie the new map to the
  // old image.
  pNew->m_ApiHandle = 0;
  XImage* pReplacement = pAction->GetReplacement();
  if (pReplacement != nullptr) pReplacement->AddRef();
  if (pNew->m_Texture != nullptr) pNew->m_Texture->Release();
  pNew->m_Texture = pReplacement;
  // Read before the old map is released, since that may destroy it and its image.
  const bool bHadLevels = pOld->m_Texture->m_MipLevels > 1;
  // The reference takes the new map (its own reference) and lets the old go.
  pNew->AddRef();
  pReference->m_TextureMap = pNew;
  pReference->m_DataModified = 1;
  pOld->Release();
  if (bHadLevels) XTextureReplaceCustomise(pNew);
  pNew->Release();
  return S_OK;
}

// The class ID here is what makes the handler's cast to XPsTextureReference valid. The null row
// ends the table.
const XActionMethodBinding kXTextureReplaceActionMethods[] = {
    {&CLSID_XPsTextureReference, &XTextureReplaceReference, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XTextureReplaceActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XTextureReplaceAction, "XTextureReplaceAction_Methods",
    nullptr, kXTextureReplaceActionMethods, 0};

}  // namespace

void Xrm_RegisterTextureReplaceMethods() {
  // Later calls return early, so the one static node is registered once.
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XTextureReplaceActionMethodsNode);
}
