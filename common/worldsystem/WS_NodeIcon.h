// The icon drawing that the editor's structural and random-information
// node kinds share: a system texture of the world resource manager (type
// RM_TYPE_TEXTURE, a fixed index per kind) looked up and prepared on the
// first Render, drawn from the second on.
#pragma once

#include <cstdint>

class WS_SGNodeBase;
class WSRM_Texture;
class SceneLayer;
struct XVector3f;
struct WS_Colour;
struct XPrimitive;

namespace WS_NodeIcon {

inline constexpr uint16_t kPlacementIcon = 1000;
inline constexpr uint16_t kDefaultIcon = 1001;
inline constexpr uint16_t kBranchIcon = kDefaultIcon;
inline constexpr uint16_t kDecalIcon = 1000;
inline constexpr uint16_t kDressingIcon = 1006;

// Random information is shown while bit 0 of the world system's display
// flags is set.
bool IsRandomInformationShown();
// Looks the icon up, prepares it and keeps it in rpIcon; with a texture
// and bSizeFromIcon the node takes the icon's size (centred). The node's
// resource id becomes the icon's.
void LoadIcon(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon);
// The icon drawing of Render (steps 2 to 8): false while the icon is being
// loaded, when it has no texture, when there is no render manager, when the
// tier's layer is hidden, or when nothing could be drawn.
bool Render(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon,
            bool bUseAtlasCoords = false);
// RenderWithColour of the icon kinds.
bool RenderWithColour(WS_SGNodeBase& node, WSRM_Texture* pIcon, const WS_Colour& colour, bool bToOverlayLayer,
                      bool bRecurse);

// A rectangle of the node's frame (top-left corner, width, height) as one
// primitive of the kind in the node's tier layer, placed by the node's world
// matrix at its render priority. Null when there is no render manager or
// the layer is missing or hidden; a full layer asserts "drawSub".
XPrimitive* AddNodeRectangle(const WS_SGNodeBase& node, uint32_t uKind, uint32_t hTexture, float fX, float fY,
                             float fWidth, float fHeight);

// A line from A to B in the colour through the render manager's line
// drawing, on the layer. False when there is no render manager (asserted
// "pRenderManager"), no layer (asserted with pszLayerCheck) or no record.
bool AddLine(const SceneLayer* pLayer, const XVector3f& a, const XVector3f& b, float fWidth, const WS_Colour& colour,
             const char* pszLayerCheck);

// The mark of a node whose engine object could not be built: a red cross
// of two lines of width 5 from corner to corner of its bounds, placed by
// its world matrix, on its tier's layer (asserted with pszLayerCheck).
void AddInvalidCross(const WS_SGNodeBase& node, const char* pszLayerCheck);

// RenderWithColour of the kinds drawn as their bounds: the icon tinted by
// the colour over the node's bounds in its tier's layer; the children are
// asked with bChildOverlay when bRecurse is set. False when the node is
// inactive, invisible, has no icon or could not be drawn.
bool RenderBoundsWithColour(WS_SGNodeBase& node, WSRM_Texture* pIcon, const WS_Colour& colour, bool bChildOverlay,
                            bool bRecurse);

}  // namespace WS_NodeIcon
