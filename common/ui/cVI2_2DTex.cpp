/*
 * Draws one textured quad for a UI item, taking the picture from a UI texture resource or, when a
 * proxy name is set, from an engine render surface. The resource id held by the base item is the
 * source of truth, and m_pTextureResource caches what it last led to. SetTextureByName just
 * changes the id; Render then goes through GetTextureResource, which looks the id up and hands a
 * ready texture to SetTextureResource. That call also resets m_TexRect, the part of the texture
 * drawn, so a rectangle of one's own must take account of it.
 */
#include "common/ui/cVI2_2DTex.h"

#include <json/json.h>

#include <cstdio>
#include <utility>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace {

constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The type is checked before the lookup, which is what makes the downcast valid. Null comes back
// for an id of another type or when there is no resource system.
cRM_Texture* TextureOf(XID id) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (!pResources || id.GetType() != cRM_System::kTypeTexture) return nullptr;
  return static_cast<cRM_Texture*>(pResources->GetResource(id));
}

}  // namespace

cVI2_2DTex& cVI2_2DTex::operator=(const cVI2_2DTex& other) {
  cVI2_2DP::operator=(other);
  if (&other != this) CopyTexFrom(other);
  return *this;
}

// The resource pointer is shared with the source, as neither item owns it.
void cVI2_2DTex::CopyTexFrom(const cVI2_2DTex& other) {
  m_bActivated = other.m_bActivated;
  m_pTextureResource = other.m_pTextureResource;
  SetTexRect(other.m_TexRect);
  m_ProxyTextureName = other.m_ProxyTextureName;
}

void cVI2_2DTex::SetTexRect(const float* pRect) {
  for (int i = 0; i < 4; ++i) m_TexRect[i] = pRect[i];
}

XIDBase* cVI2_2DTex::Clone() const {
  cVI2_2DTex* pItem = new cVI2_2DTex();
  pItem->CopyFrom(*this);
  pItem->CopyTexFrom(*this);
  return pItem;
}

void cVI2_2DTex::Reset() {
  SetTexRect(kWholeTexture);
  m_ProxyTextureName = static_cast<const char*>(nullptr);
  m_bActivated = 0;
  cVI2_2DP::Reset();
}

void cVI2_2DTex::SetTextureResource(cRM_Texture* pResource) {
  if (pResource == m_pTextureResource) return;
  MarkDirty(kDirtyAppearance);
  ReleaseGpuObjects();
  m_pTextureResource = pResource;
  // An atlas resource replaces the rectangle with its own place. The early return above leaves the
  // rectangle alone when the resource is already current, and SetValueFromQuery relies on that.
  SetTexRect(pResource && pResource->IsInAtlas() ? pResource->GetTexRect() : kWholeTexture);
}

cRM_Texture* cVI2_2DTex::GetTextureResource() {
  cRM_Texture* pFound = TextureOf(XID::FromU32(GetResID()));
  // GetAsset is asked for while there is no GPU texture name yet, and the rectangle is read after
  // it succeeds.
  if (pFound && pFound->GetTextureName() == 0 && pFound->GetAsset()) SetTexRect(pFound->GetTexRect());
  if (!m_pTextureResource || m_pTextureResource != pFound) {
    if (pFound && pFound->GetTextureName() == 0) pFound->GetAsset();
    // A resource without a GPU texture does not become current, so the previous one is returned
    // and stays on screen until the new one is ready.
    if (pFound && pFound->GetTextureName() != 0) SetTextureResource(pFound);
  }
  return m_pTextureResource;
}

void cVI2_2DTex::SetTextureByName(const char* pszName) {
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pResource = pResources ? pResources->FindResource(pszName, cRM_System::kTypeTexture) : nullptr;
  if (pResource) {
    // Just the id changes here; the resource itself is made current by the GetTextureResource call
    // of a later Render.
    SetResID(pResource->GetID().ToU32());
    return;
  }
  QEB_ASSERT(pResource && "res");
  cVUZ_String strTitle(pszName);
  strTitle.ExtractFileTitle();
  std::printf("ERROR ----> Missing Texture %s\n", strTitle.c_str());
  VUZ_Error("ERROR ----> Missing Texture %s\n", strTitle.c_str());
}

void cVI2_2DTex::Render() {
  if (!IsActiveWithParents()) return;
  uint32_t hTexture = 0;
  bool bAtlas = false;
  const bool bProxy = m_ProxyTextureName.IsNotEmpty();
  if (bProxy) {
    XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
    if (!pRenderManager) {
      QEB_ASSERT(pRenderManager && "pRenderManager");
      return;
    }
    XOglContext* pRenderContext = pRenderManager->GetContext();
    if (!pRenderContext) {
      QEB_ASSERT(pRenderContext && "pRenderContext");
      return;
    }
    XTextureMap* pTexture = pRenderContext->FindRenderSurface(m_ProxyTextureName.c_str());
    // Not there (yet): the picture stays to be built.
    if (!pTexture) return;
    // A proxy surface goes round the resource cache altogether, so m_pTextureResource may stay
    // null on this path.
    hTexture = XOglContext::SurfaceTexture(pTexture);
  } else {
    cRM_Texture* pResource = GetTextureResource();
    if (!pResource) {
      // With nothing to draw the dirty bit is cleared, unlike the missing surface above, which
      // leaves it set.
      ClearDirty(kDirtyAppearance);
      return;
    }
    bAtlas = pResource->IsAtlasReady();
    hTexture = pResource->GetTextureName();
  }
  if (hTexture == 0) {
    ClearDirty(kDirtyAppearance);
    return;
  }
  XPrimitive* pSub = AddQuadRecord();
  if (!pSub) return;
  FillQuad(*pSub, 1.0f);
  pSub->m_TexID[0] = hTexture;
  // With kFlagUVRect the coordinates are left as FillQuad made them. Otherwise m_TexRect is used,
  // and for a proxy the swap turns 0, 0, 1, 1 into 0, 1, 1, 0.
  if (!(GetFlags() & kFlagUVRect)) {
    for (int i = 0; i < 4; ++i) pSub->afTexCoords[i] = m_TexRect[i];
    // A render surface is stored bottom row first.
    if (bProxy) std::swap(pSub->afTexCoords[1], pSub->afTexCoords[3]);
  }
  FillSaturation(*pSub);
  if (bAtlas) pSub->uFlags |= 0x10000u;
  ClearDirty(kDirtyAppearance);
}

bool cVI2_2DTex::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  if (m_ProxyTextureName.IsNotEmpty()) value["tex"]["m_ProxyTextureName"] = m_ProxyTextureName.c_str();
  return true;
}

bool cVI2_2DTex::LoadJSON(const Json::Value& value) {
  if (!cVI2_2DP::LoadJSON(value)) return false;
  const Json::Value& proxy = cVI2_JsonRead::Member(cVI2_JsonRead::Member(value, "tex"), "m_ProxyTextureName");
  // A file without the name leaves the present one in place, matching SaveJSON, which writes no
  // empty name.
  if (proxy.isString()) m_ProxyTextureName = proxy.asCString();
  return true;
}

bool cVI2_2DTex::SetValueFromQuery(const cNDS_Query& query) {
  MarkDirty(kDirtyAppearance);
  const XID id = query.m_TextureID;
  const float* pRect = query.m_TextureRect;
  if (id.GetType() == 0 || id.GetIndex() == 0) {
    // This compares addresses, not values: a query that points at this item's own rectangle needs
    // no copy.
    if (pRect != m_TexRect) SetTexRect(pRect);
    return true;
  }
  cRM_Texture* pResource = TextureOf(id);
  SetResID(id.ToU32());
  // The order matters. For an atlas texture that is already current, SetTextureResource returns
  // early and the query's rectangle stays; for a new one, the atlas place overwrites it.
  SetTexRect(pRect);
  SetTextureResource(pResource);
  // A texture of its own is drawn whole.
  if (!pResource || !pResource->IsInAtlas()) SetTexRect(kWholeTexture);
  return true;
}
