/*
 * Keeps a world's descriptive record and applies the parts of it that reach the renderer: the
 * ambient map and, in the editor modes, the theme's resource bundle. The theme name and the bundle
 * flag work as a pair, since the bundle's path is built from the current name both to load and to
 * unload. Reading a record changes the theme through SetThemeName and marks the ambient map as not
 * applied, so ApplyAmbientMap has to run afterwards. The binary forms wrap the same JSON object in
 * a blob.
 */
#include "common/worldsystem/WS_WorldInfo.h"

#include <json/json.h>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_JsonBlob.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_WorldInfoImpl {
bool XSUCCEEDED(HRESULT hRes) { return SUCCEEDED(hRes); }
// Without a world system the answer is false, so theme changes then touch the name alone.
bool InEditorModes() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->IsEditorMode();
}
XString BundlePath(const XString& strTheme) {
  return XString("bootBundles:/") + strTheme + XString(".bdl");
}
XBaseResourceDescriptor* FindTexture(const char* pszName) {
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  return pGrm ? pGrm->FindDescriptor(XString(pszName)) : nullptr;
}
// The bitmap a texture resource must be; another kind is reported and
// answers null.
XBitmapDescriptor* AsBitmap(XBaseResourceDescriptor* pOriginalDescriptor) {
  // Null passes through without an assertion, because a failed lookup is not a resource of the
  // wrong kind.
  if (!pOriginalDescriptor) return nullptr;
  const bool bBitmap = pOriginalDescriptor->GetType() == kRDT_Bitmap;
  QEB_ASSERT(bBitmap && "RequiredDescriptor::GetStaticType() == pOriginalDescriptor->GetType()");
  return bBitmap ? static_cast<XBitmapDescriptor*>(pOriginalDescriptor) : nullptr;
}
}  // namespace WS_WorldInfoImpl


WS_WorldInfo::WS_WorldInfo() {
  // The default name must be set before ResetToDefaults, which copies it into the theme name.
  m_DefaultThemeName = "China";
  m_ThemeName = m_DefaultThemeName;
  ResetToDefaults();
}

WS_WorldInfo::~WS_WorldInfo() = default;

void WS_WorldInfo::ResetToDefaults() {
  m_WorldName = "NoName";
  m_WorldUserDesc = "";
  m_ThemeName = m_DefaultThemeName;
  m_AmbientImageName = "AmbientMapDefault";
  // Left, top, right, bottom with y pointing up: the top is greater than the bottom, and the area
  // is 8192 wide and 4096 high.
  m_WorldBounds[0] = -4096.0f;
  m_WorldBounds[1] = 2048.0f;
  m_WorldBounds[2] = 4096.0f;
  m_WorldBounds[3] = -2048.0f;
  m_uSeed = 0;
  m_bAmbientMapApplied = false;
  m_bIsCavern = false;
  m_bIsCavernOverridden = false;
  m_bIsUserCustomLandscape = false;
  m_bThemeBundleLoaded = false;
  ReleaseDamagedLandTexture();
  m_WorldContexts.clear();
  m_WorldContexts.emplace_back(0u, XString("Generic"));
  m_WorldContexts.emplace_back(1u, XString("Urban"));
  m_uCurrentWorldContext = 0;
}

// The order matters in a swap: the old bundle is unloaded while m_ThemeName still names it, and
// the new one is loaded once the name has changed. The default theme has no bundle step on either
// side, so going from the default to another theme only loads, and going back only unloads.
void WS_WorldInfo::SetThemeName(const XString& strName, bool bSwapBundles) {
  if (strName.Compare(m_ThemeName.c_str()) == 0) return;
  if (!WS_WorldInfoImpl::InEditorModes()) {
    m_ThemeName = strName;
    return;
  }
  if (bSwapBundles && m_ThemeName.Compare(m_DefaultThemeName.c_str()) != 0) UnloadThemeBundle();
  m_ThemeName = strName;
  if (bSwapBundles && strName.Compare(m_DefaultThemeName.c_str()) != 0) LoadThemeBundle();
}

void WS_WorldInfo::UnloadThemeBundle() {
  if (!WS_WorldInfoImpl::InEditorModes() || !m_bThemeBundleLoaded) return;
  // The world lets go of its resources before the bundle that may hold them is unloaded.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->ReleaseWorldResources();
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  const HRESULT hRes = pGrm ? pGrm->UnloadBundleByName(WS_WorldInfoImpl::BundlePath(m_ThemeName).c_str()) : E_FAIL;
  QEB_ASSERT(WS_WorldInfoImpl::XSUCCEEDED(hRes));
  m_bThemeBundleLoaded = false;
}

// Does nothing for the default theme or while a bundle is marked as loaded, so repeated calls are
// harmless. It does not test for the editor modes itself; SetThemeName and ApplyAmbientMap do so
// before calling it.
void WS_WorldInfo::LoadThemeBundle() {
  if (m_bThemeBundleLoaded || m_ThemeName.Compare(m_DefaultThemeName.c_str()) == 0) return;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  const HRESULT hRes = pGrm ? pGrm->LoadBundleFile(WS_WorldInfoImpl::BundlePath(m_ThemeName).c_str()) : E_FAIL;
  QEB_ASSERT(WS_WorldInfoImpl::XSUCCEEDED(hRes));
  m_bThemeBundleLoaded = true;
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->OnThemeBundleLoaded();
  // Looked up only after the bundle load, so that a picture the bundle brings can be found.
  LoadDamagedLandTexture();
}

// Needs a render context for the map, but the theme bundle step at the end runs with or without
// one.
void WS_WorldInfo::ApplyAmbientMap() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "rm");
  XOglContext* pGenericContext =
      pRenderManager && pRenderManager->HasRenderContext() ? pRenderManager->GetContext() : nullptr;
  if (!pGenericContext) {
    QEB_ASSERT(pGenericContext && "pGenericContext");
  } else {
    const float fLeft = m_WorldBounds[0], fTop = m_WorldBounds[1];
    const float fRight = m_WorldBounds[2], fBottom = m_WorldBounds[3];
    // The rectangle is given as x, y, width, height with y flipped. The default bounds (-4096,
    // 2048, 4096, -2048) give (-4096, -2048, 8192, 4096): the negated top becomes the start, and
    // top minus bottom keeps the height positive.
    pGenericContext->SetAmbientMapRect(fLeft, -fTop, fRight - fLeft, fTop - fBottom);
    XBaseResourceDescriptor* pDesc = WS_WorldInfoImpl::FindTexture(m_AmbientImageName.c_str());
    if (!pDesc) pDesc = WS_WorldInfoImpl::FindTexture("AmbientMapShared");
    QEB_ASSERT(pDesc != 0 && "Could not find Default Ambient Texture Resource");
    XBitmapDescriptor* pBitmap = WS_WorldInfoImpl::AsBitmap(pDesc);
    XOglTextureMap* pTextureStage = pBitmap ? pBitmap->GetImage() : nullptr;
    // Each link is asserted only when the one before it exists, so a broken chain is reported at
    // its first missing link.
    if (pBitmap) QEB_ASSERT(pTextureStage && "pTextureStage");
    XImage* pImage = pTextureStage ? pTextureStage->m_Texture : nullptr;
    if (pTextureStage) QEB_ASSERT(pImage && "pImage");
    if (pImage) {
      // The land and girder programs sample the map under this name.
      pImage->m_Name = "AmbientMap";
      pGenericContext->SelectTextureEntry("AmbientMap");
      // The flag follows the bind's result, so it stays as it was when the chain above breaks off
      // earlier.
      m_bAmbientMapApplied = SUCCEEDED(pGenericContext->BindTextureStage(pTextureStage));
      if (m_bAmbientMapApplied)
        WS_Report(20, "WS_WorldInfo: the ambient map '%s' lights the world from (%.0f, %.0f), %.0f x %.0f",
                  pDesc->GetId(), fLeft, -fTop, fRight - fLeft, fTop - fBottom);
    }
  }
  if (WS_WorldInfoImpl::InEditorModes()) LoadThemeBundle();
}

void WS_WorldInfo::LoadDamagedLandTexture() {
  XBaseResourceDescriptor* pSoilThemeTexture = WS_WorldInfoImpl::FindTexture("DamagedLand");
  m_pDamagedLandTexture = pSoilThemeTexture;
  QEB_ASSERT(pSoilThemeTexture != 0 && "Could not find Destruction Manager Damage OMG Resource");
}

void WS_WorldInfo::ReleaseDamagedLandTexture() { m_pDamagedLandTexture = nullptr; }

// The type is tested before the cast, since the lookup by name accepts a resource of any kind.
uint32_t WS_WorldInfo::GetDamagedLandImage() const {
  XBaseResourceDescriptor* pDesc = m_pDamagedLandTexture.Get();
  if (pDesc == nullptr || pDesc->GetType() != kRDT_Bitmap) return 0;
  return XOglTextureName(static_cast<XBitmapDescriptor*>(pDesc)->GetImage());
}

bool WS_WorldInfo::SerialiserIn(const Json::Value& root) {
  using namespace WS_Json;
  const Json::Value& info = Member(root, "WS_WorldInfo");
  m_WorldName = GetString(info, "m_WorldName", "NoName");
  m_WorldUserDesc = GetString(info, "m_WorldUserDesc", "");
  // Passing true makes the editor modes swap bundles during the read, so the theme's resources
  // change before the remaining fields are filled.
  SetThemeName(XString(GetString(info, "m_ThemeName", m_DefaultThemeName.c_str())), true);
  m_uCurrentWorldContext = GetUInt(info, "m_uCurrentWorldContext", 0);
  m_uSeed = GetUInt(info, "m_uSeed", 0);
  m_bIsCavern = GetBool(info, "m_bIsCavern", false);
  m_bIsCavernOverridden = GetBool(info, "m_bIsCavernOverridden", false);
  m_bIsUserCustomLandscape = GetBool(info, "m_bIsUserCustomLandscape", false);
  m_AmbientImageName = GetString(info, "m_AmbientImageName", "AmbientMapDefault");
  // The image name may have changed, so an earlier binding no longer counts. The bounds are not
  // part of the record and keep their values.
  m_bAmbientMapApplied = false;
  return true;
}

// Adds or overwrites one member of the root and leaves its others alone, so several writers can
// share a root. The bounds and the list of contexts are not written; only the current context's
// index is.
bool WS_WorldInfo::SerialiserOut(Json::Value& root) const {
  Json::Value& info = root["WS_WorldInfo"];
  info["m_WorldName"] = m_WorldName.c_str();
  info["m_WorldUserDesc"] = m_WorldUserDesc.c_str();
  info["m_ThemeName"] = m_ThemeName.c_str();
  // The cast selects Json::Value's unsigned constructor, which keeps values above 2147483647
  // intact.
  info["m_uCurrentWorldContext"] = Json::UInt(m_uCurrentWorldContext);
  info["m_uSeed"] = Json::UInt(m_uSeed);
  info["m_AmbientImageName"] = m_AmbientImageName.c_str();
  info["m_bIsCavern"] = m_bIsCavern;
  info["m_bIsCavernOverridden"] = m_bIsCavernOverridden;
  info["m_bIsUserCustomLandscape"] = m_bIsUserCustomLandscape;
  return true;
}

bool WS_WorldInfo::SerialiseInBinary(IXStream* pStream) {
  Json::Value root;
  // A failed blob read returns before any field is touched, so the record keeps its previous
  // values.
  if (!WS_JsonBlob::Read(pStream, root)) return false;
  return SerialiserIn(root);
}

bool WS_WorldInfo::SerialiseOutBinary(IXStream* pStream) const {
  Json::Value root;
  SerialiserOut(root);
  return WS_JsonBlob::Write(pStream, root);
}
