#include "common/worldsystem/WS_NodeIcon.h"

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_NodeIcon {

bool IsRandomInformationShown() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && (pWorld->GetDisplayFlags() & 1u) != 0;
}

void LoadIcon(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon) {
  const XID iconID(RM_TYPE_TEXTURE, uIconIndex);
  node.SetResID(iconID);
  rpIcon = nullptr;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pResources) return;
  WSRM_Manager& textures = pResources->GetManager(RM_TYPE_TEXTURE);
  // A missing system icon is not used: the node then draws nothing.
  rpIcon = dynamic_cast<WSRM_Texture*>(textures.GetByID(iconID.ToU32()));
  if (!rpIcon) return;
  if (!rpIcon->GetAsset() && textures.GetPrepare()) rpIcon->SetAsset(textures.GetPrepare()(rpIcon));
  if (rpIcon->GetTextureName() != 0 && bSizeFromIcon) {
    const float fHalfW = static_cast<float>(rpIcon->GetWidth()) / 2.0f;
    const float fHalfH = static_cast<float>(rpIcon->GetHeight()) / 2.0f;
    node.SetLocalRect({-fHalfW, fHalfH, fHalfW, -fHalfH});
  }
}

bool Render(WS_SGNodeBase& node, WSRM_Texture*& rpIcon, uint16_t uIconIndex, bool bSizeFromIcon) {
  node.AcquireSelectionUID();
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!rpIcon) {
    LoadIcon(node, rpIcon, uIconIndex, bSizeFromIcon);
    return false;
  }
  if (rpIcon->GetTextureName() == 0) return false;
  const WS_System* pWorld = WS_System::PeekInstance();
  const XSceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(node.GetTier()) : nullptr;
  if (!pRenderManager || !pLayer || !pLayer->bVisible) return false;
  // The render manager of this build has no 2-D quad drawing yet (reported
  // at start-up): the icon cannot be drawn.
  return false;
}

bool RenderWithColour(WS_SGNodeBase& node, WSRM_Texture* pIcon, const WS_Colour& colour, bool bToOverlayLayer,
                      bool bRecurse) {
  if (!node.IsActive() || node.IsInvisible() || !pIcon) return false;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!pRenderManager) return false;
  if (bRecurse)
    for (WS_SGNodeBase* p = node.GetFirstChild(); p; p = p->GetNextSibling())
      p->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  // No 2-D quad drawing in this build's render manager: nothing was drawn.
  return false;
}

}  // namespace WS_NodeIcon
