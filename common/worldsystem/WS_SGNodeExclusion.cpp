#include "common/worldsystem/WS_SGNodeExclusion.h"

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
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
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(GetTier()) : nullptr;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!m_pIconResource) {
    WS_NodeIcon::LoadIcon(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, false);
    return false;
  }
  if (m_pIconResource->GetTextureName() == 0 || !pRenderManager || !pLayer || !pLayer->IsEnabled()) return false;
  XPrimitive* pPrimitive = pRenderManager->GetPrimitiveSystem().AddPrimitive(pLayer, 0);
  QEB_ASSERT(pPrimitive && "drawSub");
  if (!pPrimitive) return false;
  FillRectangle(*pPrimitive, 2, 0);
  pPrimitive->SetAllColours(&m_Colour.r);
  return true;
}

void WS_SGNodeExclusion::FillRectangle(XPrimitive& primitive, uint32_t uKind, uint32_t hTexture) const {
  primitive.uKind = uKind;
  primitive.hTexture = hTexture;
  primitive.fX = m_Bounds.Left;
  primitive.fY = m_Bounds.Top;
  primitive.fWidth = m_Bounds.Right - m_Bounds.Left;
  primitive.fHeight = m_Bounds.Top - m_Bounds.Bottom;
  primitive.fDepth = static_cast<float>(m_RenderPriority);
  // The rectangle is placed by the node's world matrix.
  primitive.uFlags = 4;
  const float* pMatrix = &m_WorldMatrix.m11;
  for (int i = 0; i < 16; ++i) primitive.afMatrix[i] = pMatrix[i];
}

bool WS_SGNodeExclusion::RenderWithColour(const WS_Colour& colour, bool /*bToOverlayLayer*/, bool bRecurse) {
  // The exclusion draws into its own tier's layer whatever is asked.
  if (!IsActive() || IsInvisible()) return false;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "pRenderManager");
  if (!pRenderManager) return false;
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayerForTier(GetTier()) : nullptr;
  if (!pLayer || !pLayer->IsEnabled() || !m_pIconResource) return false;
  XPrimitive* pPrimitive = pRenderManager->GetPrimitiveSystem().AddPrimitive(pLayer, 0);
  QEB_ASSERT(pPrimitive && "drawSub");
  if (!pPrimitive) return false;
  FillRectangle(*pPrimitive, 4, m_pIconResource->GetTextureName());
  for (int i = 0; i < 4; ++i) pPrimitive->afTint[i] = (&colour.r)[i];
  if (bRecurse)
    for (WS_SGNodeBase* p = GetFirstChild(); p; p = p->GetNextSibling()) p->RenderWithColour(colour, false, bRecurse);
  return true;
}
