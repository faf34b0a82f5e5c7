#include "common/worldsystem/WS_SGNodeExclusion.h"

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

WS_SGNodeExclusion::WS_SGNodeExclusion() { WS_SGNodeExclusion::ResetToDefaults(); }

XIDBase* WS_SGNodeExclusion::Clone() const {
  auto* pNode = new WS_SGNodeExclusion();
  pNode->CopyFrom(*this);
  pNode->m_pIconResource = m_pIconResource;
  return pNode;
}

void WS_SGNodeExclusion::Assign(const WS_SGNodeExclusion& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
}

void WS_SGNodeExclusion::ResetToDefaults() {
  m_pIconResource = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  m_Colour = {0.69803923f, 0.15294118f, 0.0f, 0.75f};
}

bool WS_SGNodeExclusion::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  return WS_StructuralJson::HasKindObject(value, "WS_SGNodeExclusion");
}

bool WS_SGNodeExclusion::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodeExclusion", WS_SGNodeBase::SerialiserOut(value));
}

bool WS_SGNodeExclusion::Render() {
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  AcquireSelectionUID();
  const WS_System* pWorld = WS_System::PeekInstance();
  const XSceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(GetTier()) : nullptr;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!m_pIconResource) {
    WS_NodeIcon::LoadIcon(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, false);
    return false;
  }
  if (m_pIconResource->GetTextureName() == 0 || !pRenderManager || !pLayer || !pLayer->bVisible) return false;
  // No primitive records in this build's render manager: nothing drawn.
  return false;
}

bool WS_SGNodeExclusion::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  // The exclusion draws into its own tier's layer whatever is asked.
  (void)bToOverlayLayer;
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, false, bRecurse);
}
