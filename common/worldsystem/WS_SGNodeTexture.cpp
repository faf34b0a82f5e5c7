/*
 * Draws a textured node and tests its collision rectangles against other nodes. The node stores a
 * resource ID, and GetTexture turns it into a pointer on first use, prepares the asset and sizes
 * the bounds to the picture; ReleaseTexture undoes this outside the editor. Render and
 * RenderWithColour both end in DrawTexture, which fills one primitive on a scene layer. Overlaps
 * compares the rotated bounds first and the collision rectangles second, and DrawCollisionDebug
 * shows its verdict on screen. The collision rectangles belong to the texture resource, so nodes
 * with the same texture share them.
 */
#include "common/worldsystem/WS_SGNodeTexture.h"

#include <json/json.h>

#include <cmath>
#include <string>

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Overlap.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_SGNodeTextureImpl {

// World angles are kept in degrees while the overlap tests take radians: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// Primitive flags: placed by the world matrix; point sampling; the flag
// the world system clears from every texture draw.
constexpr uint32_t kFlagWorldMatrix = 4;
constexpr uint32_t kFlagPointSample = 0x10000;
// DrawTexture masks this bit out even when m_uDrawFlags contains it.
constexpr uint32_t kFlagCleared = 0x20000;
constexpr uint32_t kFlagRender = 2;

// Without a world system the answer is false, so ReleaseTexture then behaves as it does in the
// game.
bool InEditingMode() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->IsEditorMode();
}

// A node's rectangle for the overlap tests: its final position and its
// bounds' size.
WS_Overlap::Rect4 NodeRect(const WS_SGNodeBase& node) {
  // The first pair is the node's position itself, and the second is that position plus the width
  // and minus the height. A 256 by 128 node at (10, 20) gives {10, 20, 266, -108}. PlacedRects
  // builds the same form, so both kinds can meet in one test.
  const XVector3f at = node.GetFinalPosition();
  return {{at.x, at.y, at.x + node.GetWidth(), at.y - node.GetHeight()}};
}

// The texture's collision rectangles placed in the world by the node.
// A collision rectangle's centre in the node's frame (texture space about
// the node's centre).
struct LocalCentre {
  float x, y;
};
// Moves the origin from the texture's top left corner to the node's centre, with y pointing up. In
// a node 100 by 60, a rectangle with left 10, right 30, top -10 and bottom -20 has its centre at x
// = 10 + 10 - 50 = -30 and y = 30 - 10 - 5 = 15.
LocalCentre CentreInNode(const WS_SGNodeBase& node, const WSRM_CollisionRect& c) {
  return {(c.fRight - c.fLeft) / 2.0f + c.fLeft - node.GetWidth() / 2.0f,
          node.GetHeight() / 2.0f + c.fTop - (c.fTop - c.fBottom) / 2.0f};
}

std::vector<WS_Overlap::Rect4> PlacedRects(const WS_SGNodeBase& node, const WSRM_Texture& texture) {
  std::vector<WS_Overlap::Rect4> rects;
  const XMatrix4f& m = node.GetWorldMatrix();
  for (const WSRM_CollisionRect& c : texture.GetCollisionMasks()) {
    const LocalCentre at = CentreInNode(node, c);
    // Row vector times matrix, so the translation comes from m41 and m42. Only the centre is
    // transformed here; the rotation of the rectangle itself travels separately, as the angle
    // Overlaps hands to the test.
    const float x = at.x * m.m11 + at.y * m.m21 + m.m41;
    const float y = at.x * m.m12 + at.y * m.m22 + m.m42;
    rects.push_back({{x, y, x + (c.fRight - c.fLeft), y - (c.fTop - c.fBottom)}});
  }
  return rects;
}

void CopyWorldMatrix(const WS_SGNodeBase& node, XPrimitive& primitive) {
  const XMatrix4f& m = node.GetWorldMatrix();
  // Row by row, which puts the translation at indices 12 to 14.
  const float afMatrix[16] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                              m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
  std::copy(afMatrix, afMatrix + 16, primitive.afMatrix);
}

}  // namespace WS_SGNodeTextureImpl

WS_SGNodeTexture::WS_SGNodeTexture() { WS_SGNodeTexture::ResetToDefaults(); }

// In editing mode this leaves the texture's asset in place, since ReleaseTexture returns at once
// there.
WS_SGNodeTexture::~WS_SGNodeTexture() { ReleaseTexture(); }

XIDBase* WS_SGNodeTexture::Clone() const {
  auto* pNode = new WS_SGNodeTexture();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeTexture::Assign(const WS_SGNodeTexture& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_bIndestructible = other.m_bIndestructible;
  m_uDrawFlags = other.m_uDrawFlags;
  // The copy prepares the texture for itself on its first draw.
  m_pTextureResource = nullptr;
}

// The base reset comes first so that the values set below it stand. In editing mode the held
// texture pointer survives the reset.
void WS_SGNodeTexture::ResetToDefaults() {
  WS_SGNodeBase::ResetToDefaults();
  m_uDrawFlags = 0;
  m_bWorldTextureSilhouette = false;
  m_bIndestructible = false;
  SetBakeable(true);
  m_Colour = {1.0f, 1.0f, 1.0f, 1.0f};
  ReleaseTexture();
}

bool WS_SGNodeTexture::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  const Json::Value& own = WS_Json::Member(value, "WS_SGNodeTexture");
  // False leaves both flags untouched, though the base part has been read. When the object exists,
  // a flag missing from it is read as false.
  if (own.isNull()) return false;
  m_bIndestructible = WS_Json::GetBool(own, "m_bIndestructible", false);
  m_bWorldTextureSilhouette = WS_Json::GetBool(own, "m_bWorldTextureSilhouette", false);
  return true;
}

bool WS_SGNodeTexture::SerialiserOut(Json::Value& value) const {
  if (!WS_SGNodeBase::SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int>(GetID().Index));
    return false;
  }
  Json::Value& own = value["WS_SGNodeTexture"];
  own["m_bIndestructible"] = m_bIndestructible;
  own["m_bWorldTextureSilhouette"] = m_bWorldTextureSilhouette;
  return true;
}

// A null or empty name is ignored without a word, while an unknown name is warned about and leaves
// the old ID. Only the ID changes on success; GetTexture uses it when no pointer is held.
void WS_SGNodeTexture::SetTextureByFileName(const char* pszFileName) {
  if (pszFileName == nullptr || pszFileName[0] == '\0') return;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const WSRM_Resource* pResource =
      pResources ? pResources->GetManager(RM_TYPE_TEXTURE).FindByName(pszFileName) : nullptr;
  if (pResource == nullptr) {
    WSRM_InternalWarn("WS_SGNodeTexture::SetTextureByFileName --> Missing Resource [%s]", pszFileName);
    return;
  }
  m_ResID = pResource->GetID();
}

void WS_SGNodeTexture::SizeToTexture(float fWidth, float fHeight) {
  // The bounds are centred on the node's origin with top above bottom: 256 by 128 gives left -128,
  // top 64, right 128, bottom -64.
  const WS_Rect bounds{-fWidth / 2.0f, fHeight / 2.0f, fWidth / 2.0f, -fHeight / 2.0f};
  // GetTexture and SetTexture both come through here, and a real change flags the node and marks
  // the graph dirty. Leaving early for equal bounds avoids that work.
  if (bounds.Left == m_Bounds.Left && bounds.Top == m_Bounds.Top && bounds.Right == m_Bounds.Right &&
      bounds.Bottom == m_Bounds.Bottom)
    return;
  m_Bounds = bounds;
  SetFlags(WS_SGFLAG_ALL);
  MarkGraphDirty();
}

WSRM_Texture* WS_SGNodeTexture::GetTexture() {
  // A held pointer is returned as it is, without a new lookup or sizing.
  if (m_pTextureResource) return m_pTextureResource;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  WSRM_Manager* pTable = pResources ? &pResources->GetManager(RM_TYPE_TEXTURE) : nullptr;
  // The cast makes an ID that belongs to another resource class count as missing. Nothing is
  // remembered after a failure, so the next call looks again.
  m_pTextureResource = pTable ? dynamic_cast<WSRM_Texture*>(pTable->GetByID(m_ResID.ToU32())) : nullptr;
  if (m_pTextureResource == nullptr) {
    WSRM_InternalWarn("Texture node [%s][%d] referencing MISSING resource ID [%d][%d]", GetName(),
                      static_cast<int>(GetID().Index), static_cast<int>(m_ResID.ToU32()),
                      static_cast<int>(m_ResID.Index));
    return nullptr;
  }
  // The asset is prepared only if the shared texture has none yet, so a second node with the same
  // texture reuses it. A table without a prepare function leaves it as it is.
  if (!m_pTextureResource->GetAsset() && pTable->GetPrepare())
    m_pTextureResource->SetAsset(pTable->GetPrepare()(m_pTextureResource));
  // Without a handle there is nothing to draw, and the bounds keep their present size.
  if (m_pTextureResource->GetTextureHandle() == 0) return nullptr;
  SizeToTexture(static_cast<float>(m_pTextureResource->GetWidth()),
                static_cast<float>(m_pTextureResource->GetHeight()));
  return m_pTextureResource;
}

// The resource ID stays as it was. Passing null only drops the pointer and keeps the bounds, and
// the next GetTexture then looks the ID up again.
void WS_SGNodeTexture::SetTexture(WSRM_Texture* pTexture) {
  m_pTextureResource = pTexture;
  if (pTexture)
    SizeToTexture(static_cast<float>(pTexture->GetWidth()), static_cast<float>(pTexture->GetHeight()));
}

void WS_SGNodeTexture::ReleaseTexture() {
  // In the editor the pointer is kept, not just the asset.
  if (WS_SGNodeTextureImpl::InEditingMode() || m_pTextureResource == nullptr) return;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  if (pResources) {
    WSRM_Manager& table = pResources->GetManager(RM_TYPE_TEXTURE);
    // Only a texture the table still holds is released: the resource
    // manager may have shut down (and freed it) before the level goes.
    if (table.GetByID(m_ResID.ToU32()) == m_pTextureResource && table.GetRelease() &&
        table.GetRelease()(m_pTextureResource))
      m_pTextureResource->SetAsset(nullptr);
  }
  // Cleared even when nothing was released, so the node cannot go on using a texture the table may
  // have freed.
  m_pTextureResource = nullptr;
}

uint32_t WS_SGNodeTexture::GetRenderKind() const {
  // The silhouette outranks a running bake: such a node answers kKindSilhouette in both cases.
  if (m_bWorldTextureSilhouette) return kKindSilhouette;
  const WS_System* pWorld = WS_System::PeekInstance();
  const WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  return pBaker && pBaker->IsBakeInProgress() ? kKindBake : kKindPlain;
}

bool WS_SGNodeTexture::DrawTexture(uint32_t uKind, const SceneLayer* pLayer, const WS_Colour& colour,
                                   uint32_t uFlags) {
  using namespace WS_SGNodeTextureImpl;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!pRenderManager) return false;
  // The texture is fetched before the layer is tested, so a node on a disabled layer still loads
  // its texture and takes its size.
  WSRM_Texture* pTexture = GetTexture();
  if (pTexture == nullptr) return false;
  if (pLayer == nullptr || !pLayer->IsEnabled()) return false;
  XPrimitive* pPrimitive = pRenderManager->GetPrimitiveSystem().AddPrimitive(pLayer->GetIndex());
  QEB_ASSERT(pPrimitive && "drawSub");
  if (pPrimitive == nullptr) return false;
  if (pTexture->GetTextureHandle() == 0) return false;
  pPrimitive->uKind = uKind;
  // Slot 0 is the node's own picture; a silhouette also fills slot 1.
  pPrimitive->m_TexID[0] = pTexture->GetTextureHandle();
  // A silhouette's key is the colour it fills the texture's shape with.
  if (uKind == kKindTinted) std::copy(&colour.r, &colour.r + 4, pPrimitive->afKey);
  if (uKind == kKindSilhouette) {
    // The world's damaged-land picture tiled over the world: 8092 by 4096
    // units, eight by four repeats.
    WS_System* pWorld = WS_System::PeekInstance();
    pPrimitive->m_TexID[1] = pWorld ? pWorld->GetWorldInfo().GetDamagedLandImage() : 0u;
    QEB_ASSERT(pPrimitive->m_TexID[1] != 0u && "drawSub->m_TexID[1] != XPRIM_INVALID_TEXTURE_HANDLE");
    const float afWorldDetails[4] = {8092.0f, 4096.0f, 8.0f, 4.0f};
    // For a silhouette the key carries the world size and the repeats in place of a colour.
    std::copy(afWorldDetails, afWorldDetails + 4, pPrimitive->afKey);
  }
  // The rectangle is given in the node's own frame; the world matrix copied below moves it into
  // place, which is why kFlagWorldMatrix is forced on.
  pPrimitive->fX = m_Bounds.Left;
  pPrimitive->fY = m_Bounds.Top;
  pPrimitive->fWidth = m_Bounds.Right - m_Bounds.Left;
  pPrimitive->fHeight = m_Bounds.Top - m_Bounds.Bottom;
  pPrimitive->fDepth = static_cast<float>(GetRenderPriority());
  // With m_uDrawFlags 0, Render passes 2; adding 4 makes 6, and a point sampled texture ends at
  // 0x10006.
  pPrimitive->uFlags = ((uFlags | kFlagWorldMatrix) & ~kFlagCleared) |
                       (pTexture->IsPointSample() ? kFlagPointSample : 0u);
  pPrimitive->iOrder = static_cast<int32_t>(GetSortKey());
  CopyWorldMatrix(*this, *pPrimitive);
  // Four floats are read starting at r, so the colour's members must stay next to each other in r,
  // g, b, a order.
  pPrimitive->SetAllColours(&colour.r);
  std::copy(pTexture->GetUVRect().f, pTexture->GetUVRect().f + 4, pPrimitive->afTexCoords);
  return true;
}

bool WS_SGNodeTexture::Render() {
  AcquireSelectionUID();
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(GetTier()) : nullptr;
  // Only this path adds kFlagRender; the tinted path passes m_uDrawFlags alone.
  return DrawTexture(GetRenderKind(), pLayer, m_Colour, m_uDrawFlags | WS_SGNodeTextureImpl::kFlagRender);
}

bool WS_SGNodeTexture::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  // An inactive or invisible node also stops its children, because the recursion below is not
  // reached.
  if (!m_bActive || IsInvisible()) return false;
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer =
      pWorld ? pWorld->GetSceneLayerForTier(bToOverlayLayer ? static_cast<int32_t>(WS_TIER_FG) : GetTier()) : nullptr;
  // The result is dropped on purpose of the tree walk: a node whose texture is missing still lets
  // its children be tinted, and true is returned.
  DrawTexture(kKindTinted, pLayer, colour, m_uDrawFlags);
  if (bRecurse)
    for (WS_SGNodeBase* pChild = m_pFirstChild; pChild; pChild = pChild->GetNextSibling())
      pChild->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  return true;
}

void WS_SGNodeTexture::DrawBounds() {
  WS_SGNodeBase::DrawBounds();
  RenderWithColour({1.0f, 0.5f, 0.5f, 0.25f}, true, true);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pOverlay = pWorld ? pWorld->GetSceneLayerForTier(WS_TIER_FG) : nullptr;
  if (!pRenderManager || !pOverlay || !pOverlay->IsEnabled()) return;
  const float afYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
  // Half of 32 is taken off x and added to y, which centres the square on the translation: (100,
  // 50) gives the corner (84, 66).
  pRenderManager->GetPrimitiveSystem().AddRectWithDepth(pOverlay->GetIndex(), m_Translation.x - 16.0f,
                                                        m_Translation.y + 16.0f, 0.0f, 32.0f, 32.0f, 0.0f, afYellow, 0);
}

// Works only on a texture already held and does not load one, so it does nothing before the first
// GetTexture or SetTexture.
void WS_SGNodeTexture::BuildCollisionRects() {
  if (m_pTextureResource) m_pTextureResource->EnsureCollisionMasks();
}

void WS_SGNodeTexture::ClearCollisionRects() {
  if (m_pTextureResource) m_pTextureResource->ClearCollisionMasks();
}

bool WS_SGNodeTexture::Overlaps(WS_SGNodeBase& other) {
  using namespace WS_SGNodeTextureImpl;
  const uint16_t uType = other.GetID().Type;
  auto* pOtherTexture = uType == WS_TYPE_NODE_TEXTURE ? dynamic_cast<WS_SGNodeTexture*>(&other) : nullptr;
  // Exclusion and dressing nodes count by type alone, while QEB object and particle nodes count
  // only if they are triggers. Any other type except a texture node gives false.
  const bool bRectKind = uType == WS_TYPE_NODE_EXCLUSION || uType == WS_TYPE_NODE_DRESSING ||
                         ((uType == WS_TYPE_NODE_QEB_OBJECT || uType == WS_TYPE_NODE_PARTICLE) &&
                          dynamic_cast<WS_RSGNodeTrigger*>(&other) != nullptr);
  if (!pOtherTexture && !bRectKind) return false;
  const float fAngle = GetWorldAngle() * kDegreesToRadians;
  const float fOtherAngle = other.GetWorldAngle() * kDegreesToRadians;
  const WS_Overlap::Rect4 otherRect = NodeRect(other);
  // A cheap test on the whole rotated bounds; only pairs that pass it go on to fetch textures and
  // build rectangle lists.
  if (!WS_RotatedRectsOverlap(NodeRect(*this), otherRect, fAngle, fOtherAngle)) return false;
  const WSRM_Texture* pOwn = GetTexture();
  const WSRM_Texture* pOthers = pOtherTexture ? pOtherTexture->GetTexture() : nullptr;
  // A texture that cannot be found has no rectangles to meet.
  if (pOwn == nullptr || pOwn->GetCollisionMasks().empty()) return false;
  if (pOtherTexture && pOthers == nullptr) return false;
  const std::vector<WS_Overlap::Rect4> own = PlacedRects(*this, *pOwn);
  // A node without a texture takes part with its whole bounds as a single rectangle, while a
  // texture node brings its collision rectangles.
  const std::vector<WS_Overlap::Rect4> others =
      pOtherTexture ? PlacedRects(other, *pOthers) : std::vector<WS_Overlap::Rect4>{otherRect};
  return WS_Overlap::AnyPairOverlaps(own, fAngle, others, fOtherAngle);
}

void WS_SGNodeTexture::DrawCollisionDebug() {
  using namespace WS_SGNodeTextureImpl;
  // Must come before the visit below, since Overlaps answers false while the texture's rectangle
  // list is empty.
  if (m_pTextureResource && !m_pTextureResource->AreCollisionMasksReady()) BuildCollisionRects();
  WS_Colour colour{0.0f, 1.0f, 0.0f, 0.3f};
  WS_System* pWorld = WS_System::PeekInstance();
  if (WS_SceneGraph* pGraph = pWorld ? pWorld->GetCurrentSceneGraph() : nullptr)
    WS_VisitNodesOfClass<WS_SGNodeDressing>(
        pGraph,
        [&](WS_SGNodeDressing* pDressing) {
          // One overlapping dressing node is enough to turn the colour red, and no later one turns
          // it back. The verdict is for the node as a whole, so all its rectangles share the
          // colour.
          if (Overlaps(*pDressing)) colour = {1.0f, 0.0f, 0.0f, 0.3f};
        },
        [](WS_SGNodeBase*) { return true; });
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(GetTier()) : nullptr;
  if (!pRenderManager || !pLayer || !pLayer->IsEnabled()) return;
  XPrimitiveSystem& primitives = pRenderManager->GetPrimitiveSystem();
  const WS_Rect world = GetWorldRect();
  const float fDepth = static_cast<float>(GetRenderPriority());
  const float afMagenta[4] = {1.0f, 0.0f, 1.0f, 0.3f};
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 0.3f};
  primitives.AddRectWithDepth(pLayer->GetIndex(), world.Left, world.Top, fDepth, world.Right - world.Left,
                              world.Top - world.Bottom, 0.0f, afMagenta, 0);
  // Marks the top left corner of the magenta world rectangle with a fixed 32 by 32 square.
  primitives.AddRectWithDepth(pLayer->GetIndex(), world.Left, world.Top, fDepth, 32.0f, 32.0f, 0.0f, afWhite, 0);
  // pWorld cannot be null here: without it pLayer would be null and the method would have
  // returned.
  const SceneLayer* pOverlay = pWorld->GetSceneLayerForTier(WS_TIER_FG);
  if (!m_pTextureResource || !pOverlay) return;
  // Each rectangle about its centre in the node's frame, which the world
  // matrix places as the overlap tests do.
  for (const WSRM_CollisionRect& c : m_pTextureResource->GetCollisionMasks()) {
    XPrimitive* pPrimitive = primitives.AddPrimitive(pOverlay->GetIndex());
    QEB_ASSERT(pPrimitive && "drawSub");
    if (!pPrimitive) return;
    const float fRectW = c.fRight - c.fLeft, fRectH = c.fTop - c.fBottom;
    const LocalCentre at = CentreInNode(*this, c);
    pPrimitive->uKind = kKindPlain;
    // From the centre back to the top left corner: a 20 by 10 rectangle centred at (-30, 15)
    // starts at (-40, 20).
    pPrimitive->fX = at.x - fRectW / 2.0f;
    pPrimitive->fY = at.y + fRectH / 2.0f;
    pPrimitive->fWidth = fRectW;
    pPrimitive->fHeight = fRectH;
    pPrimitive->fDepth = fDepth;
    pPrimitive->uFlags = kFlagWorldMatrix;
    pPrimitive->iOrder = static_cast<int32_t>(GetSortKey());
    CopyWorldMatrix(*this, *pPrimitive);
    pPrimitive->SetAllColours(&colour.r);
  }
}
