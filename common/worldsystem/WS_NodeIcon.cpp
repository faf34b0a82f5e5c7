/*
 * Turns scene nodes into primitives on the world's scene layers: icons, silhouettes, tinted
 * bounds, lines and the cross of an invalid node. The caller owns the icon pointer and passes it
 * in; Render fills it through LoadIcon, while the colour functions only use what is already there.
 * A node's tier picks the layer and its render priority gives the depth, except on the overlay.
 * Position travels in one of two ways: PlaceIcon folds the matrix translation into the corner,
 * whereas AddNodeRectangle keeps local coordinates and sends the whole matrix along.
 */
#include "common/worldsystem/WS_NodeIcon.h"

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_NodeIcon {

bool IsRandomInformationShown() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && (pWorld->GetDisplayFlags() & 1u) != 0;
}

void LoadIcon(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon) {
  const XID iconID(RM_TYPE_TEXTURE, uIconIndex);
  // The id is set before the lookup, so the node carries it even when the icon is not found.
  node.SetResID(iconID);
  rpIcon = nullptr;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pResources) return;
  WSRM_Manager& textures = pResources->GetManager(RM_TYPE_TEXTURE);
  // A missing system icon is not used: the node then draws nothing.
  rpIcon = dynamic_cast<WSRM_Texture*>(textures.GetByID(iconID.ToU32()));
  if (!rpIcon) return;
  // Prepared only when no asset is attached yet, so nodes that share an icon do not prepare it
  // again.
  if (!rpIcon->GetAsset() && textures.GetPrepare()) rpIcon->SetAsset(textures.GetPrepare()(rpIcon));
  if (rpIcon->GetTextureHandle() != 0 && bSizeFromIcon) {
    const float fHalfW = static_cast<float>(rpIcon->GetWidth()) / 2.0f;
    const float fHalfH = static_cast<float>(rpIcon->GetHeight()) / 2.0f;
    // Centres the rectangle on the node's origin: a 64 x 32 icon gives left -32, top 16, right 32,
    // bottom -16.
    node.SetLocalRect({-fHalfW, fHalfH, fHalfW, -fHalfH});
  }
}

namespace {
struct Placement {
  float fX, fY, fWidth, fHeight, fAngle;
};
// The picture's corner, size and angle from the node's world placement.
Placement PlaceIcon(const WS_SGNodeBase& node) {
  const WS_Rect& b = node.GetBounds();
  const XMatrix4f& m = node.GetWorldMatrix();
  // Only the translation is taken from the matrix; the turn is passed on separately as the angle.
  // A node at (100, 50) with the 64 x 32 rectangle above gets the corner (68, 66), width 64 and
  // height 32.
  return {m.m41 + b.Left, b.Top + m.m42, b.Right - b.Left, b.Top - b.Bottom, node.GetWorldAngle()};
}
// Relies on the colour's components lying one after another from r, because the callees take a
// bare float pointer.
const float* ColourOf(const WS_Colour& c) { return &c.r; }
}  // namespace

bool Render(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon,
            bool bUseAtlasCoords) {
  // Comes before every early return, so the node asks for its selection id even on a call that
  // draws nothing.
  node.AcquireSelectionUID();
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!rpIcon) {
    // A call that loads never draws, even if the icon is ready at once. A failed lookup leaves
    // rpIcon null, so the next call looks again.
    LoadIcon(node, rpIcon, uIconIndex, bSizeFromIcon);
    return false;
  }
  if (rpIcon->GetTextureHandle() == 0) return false;
  const Placement at = PlaceIcon(node);
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(node.GetTier()) : nullptr;
  if (!pRenderManager || !pLayer || !pLayer->IsEnabled()) return false;
  // The icon's place inside a texture atlas comes with the atlas pages; a
  // texture outside one is drawn whole.
  (void)bUseAtlasCoords;
  return pRenderManager->GetPrimitiveSystem().AddTexturedRectWithDepth(
             pLayer->GetIndex(), rpIcon->GetTextureHandle(), at.fX, at.fY, static_cast<float>(node.GetRenderPriority()),
             at.fWidth, at.fHeight, at.fAngle, ColourOf(node.GetColour()), 0) != nullptr;
}

bool RenderWithColour(WS_SGNodeBase& node, WSRM_Texture* pIcon, const WS_Colour& colour, bool bToOverlayLayer,
                      bool bRecurse) {
  // Returning here also skips the children: an inactive or invisible node, or one without an icon,
  // hides its whole subtree from this pass.
  if (!node.IsActive() || node.IsInvisible() || !pIcon) return false;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!pRenderManager) return false;
  const Placement at = PlaceIcon(node);
  const WS_System* pWorld = WS_System::PeekInstance();
  // The overlay is the foreground tier's layer, drawn at depth 0.
  const SceneLayer* pLayer =
      !pWorld ? nullptr : (bToOverlayLayer ? pWorld->GetSceneLayer(2) : pWorld->GetSceneLayerForTier(node.GetTier()));
  const float fDepth = bToOverlayLayer ? 0.0f : static_cast<float>(node.GetRenderPriority());
  // A missing layer or a full one draws nothing, and says so.
  // The colour is a silhouette's key: it fills the icon where the icon is
  // not transparent.
  XPrimitive* pSilhouette =
      pLayer ? pRenderManager->GetPrimitiveSystem().AddSilhouette(pLayer->GetIndex(), pIcon->GetTextureHandle(), at.fX,
                                                                  at.fY, at.fWidth, at.fHeight, at.fAngle,
                                                                  ColourOf(colour), 0, 0)
             : nullptr;
  // The depth is not among the arguments of AddSilhouette, so it is set on the returned primitive.
  if (pSilhouette) pSilhouette->fDepth = fDepth;
  const bool bDrawn = pSilhouette != nullptr;
  // Children are asked even when this node's own silhouette could not be added, and their results
  // do not change the return value.
  if (bRecurse)
    for (WS_SGNodeBase* p = node.GetFirstChild(); p; p = p->GetNextSibling())
      p->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  return bDrawn;
}

XPrimitive* AddNodeRectangle(const WS_SGNodeBase& node, uint32_t uKind, uint32_t hTexture, float fX, float fY,
                             float fWidth, float fHeight) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(node.GetTier()) : nullptr;
  if (!pRenderManager || !pLayer || !pLayer->IsEnabled()) return nullptr;
  XPrimitive* pPrimitive = pRenderManager->GetPrimitiveSystem().AddPrimitive(pLayer->GetIndex());
  QEB_ASSERT(pPrimitive && "drawSub");
  if (!pPrimitive) return nullptr;
  pPrimitive->uKind = uKind;
  pPrimitive->m_TexID[0] = hTexture;
  // The corner stays in the node's own frame. Adding the world translation here, as PlaceIcon
  // does, would apply it twice, since the matrix is copied below.
  pPrimitive->fX = fX;
  pPrimitive->fY = fY;
  pPrimitive->fWidth = fWidth;
  pPrimitive->fHeight = fHeight;
  pPrimitive->fDepth = static_cast<float>(node.GetRenderPriority());
  pPrimitive->uFlags = 4;
  const float* pMatrix = &node.GetWorldMatrix().m11;
  // Reads the matrix as 16 consecutive floats starting at m11, so it depends on the members being
  // laid out in that order without gaps.
  for (int i = 0; i < 16; ++i) pPrimitive->afMatrix[i] = pMatrix[i];
  return pPrimitive;
}

bool AddLine(const SceneLayer* pLayer, const XVector3f& a, const XVector3f& b, float fWidth, const WS_Colour& colour,
             const char* pszLayerCheck) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  // Reported by a direct call because the text comes from the caller at run time, which lets each
  // kind of node name its own check. Both conditions are reported before the function gives up.
  if (!pLayer) QebAssertFailed(__FILE__, __LINE__, pszLayerCheck);
  if (!pRenderManager || !pLayer) return false;
  const float afA[3] = {a.x, a.y, a.z};
  const float afB[3] = {b.x, b.y, b.z};
  return pRenderManager->AddLine(pLayer, afA, afB, fWidth, 0, ColourOf(colour), 0);
}

void AddInvalidCross(const WS_SGNodeBase& node, const char* pszLayerCheck) {
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(node.GetTier()) : nullptr;
  XVector3f aCorners[4];
  node.GetBoundsCorners(aCorners);
  static constexpr WS_Colour kInvalid{1.0f, 0.0f, 0.0f, 1.0f};
  // Corners 0 and 2, then 1 and 3, are the diagonals as long as GetBoundsCorners goes round the
  // rectangle in order. With no layer, each of the two calls reports the failure.
  AddLine(pLayer, aCorners[0], aCorners[2], 5.0f, kInvalid, pszLayerCheck);
  AddLine(pLayer, aCorners[1], aCorners[3], 5.0f, kInvalid, pszLayerCheck);
}

bool RenderBoundsWithColour(WS_SGNodeBase& node, WSRM_Texture* pIcon, const WS_Colour& colour, bool bChildOverlay,
                            bool bRecurse) {
  if (!node.IsActive() || node.IsInvisible()) return false;
  QEB_ASSERT(QebGetOpenGLRenderManager() && "pRenderManager");
  if (!pIcon) return false;
  const WS_Rect& b = node.GetBounds();
  // The bounds go in unshifted, with the top as the corner's y and top minus bottom as the height,
  // because AddNodeRectangle attaches the world matrix.
  XPrimitive* pPrimitive =
      AddNodeRectangle(node, 4, pIcon->GetTextureHandle(), b.Left, b.Top, b.Right - b.Left, b.Top - b.Bottom);
  // Unlike RenderWithColour, a node whose own rectangle could not be added does not pass the call
  // on to its children, so a hidden tier layer ends the recursion here.
  if (!pPrimitive) return false;
  // The tint is carried in the primitive's key, which AddNodeRectangle leaves for its caller to
  // fill.
  for (int i = 0; i < 4; ++i) pPrimitive->afKey[i] = (&colour.r)[i];
  if (bRecurse)
    for (WS_SGNodeBase* p = node.GetFirstChild(); p; p = p->GetNextSibling())
      p->RenderWithColour(colour, bChildOverlay, bRecurse);
  return true;
}

}  // namespace WS_NodeIcon
