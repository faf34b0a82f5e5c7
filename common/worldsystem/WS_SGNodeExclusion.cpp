/*
 * Draws a flat coloured rectangle over the node's bounds while random information is shown, and
 * saves the node as a base part plus an object that names its kind. Rendering waits for an icon
 * texture that it loads on first use, and the pointer to it is carried along by Clone and Assign.
 */
#include "common/worldsystem/WS_SGNodeExclusion.h"

#include "common/worldsystem/WSRM_Texture.h"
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
  // The base result is dropped: success depends on the kind object being there.
  return WS_StructuralJson::HasKindObject(value, "WS_SGNodeExclusion");
}

bool WS_SGNodeExclusion::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodeExclusion", WS_SGNodeBase::SerialiserOut(value));
}

bool WS_SGNodeExclusion::Render() {
  // Hidden counts as done, so the caller gets true and no icon is loaded.
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  AcquireSelectionUID();
  QEB_ASSERT(QebGetOpenGLRenderManager() && "pRenderManager");
  // The first shown pass just asks for the icon and returns false; a later pass draws.
  if (!m_pIconResource) {
    WS_NodeIcon::LoadIcon(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, false);
    return false;
  }
  // A handle of 0 means there is no texture to use yet, so this pass also reports false.
  if (m_pIconResource->GetTextureHandle() == 0) return false;
  // Top lies above Bottom, so the height is Top minus Bottom: 30 and -30 give 60.
  XPrimitive* pPrimitive = WS_NodeIcon::AddNodeRectangle(*this, 2, 0, m_Bounds.Left, m_Bounds.Top,
                                                         m_Bounds.Right - m_Bounds.Left, m_Bounds.Top - m_Bounds.Bottom);
  if (!pPrimitive) return false;
  pPrimitive->SetAllColours(&m_Colour.r);
  return true;
}

bool WS_SGNodeExclusion::RenderWithColour(const WS_Colour& colour, bool /*bToOverlayLayer*/, bool bRecurse) {
  // The exclusion draws into its own tier's layer whatever is asked.
  return WS_NodeIcon::RenderBoundsWithColour(*this, m_pIconResource, colour, false, bRecurse);
}
