// The icon drawing that the editor's structural and random-information
// node kinds share: a system texture of the world resource manager (type
// RM_TYPE_TEXTURE, a fixed index per kind) looked up and prepared on the
// first Render, drawn from the second on.
#pragma once

#include <cstdint>

class WS_SGNodeBase;
class WSRM_Texture;
struct WS_Colour;

namespace WS_NodeIcon {

inline constexpr uint16_t kPlacementIcon = 1000;
inline constexpr uint16_t kDefaultIcon = 1001;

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

}  // namespace WS_NodeIcon
