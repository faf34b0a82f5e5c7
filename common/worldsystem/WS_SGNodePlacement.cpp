/*
 * Keeps a marker node with no saved values beyond its kind object, and draws it through
 * WS_NodeIcon while random information is shown. Each update first runs the base pass and then
 * sets the fixed draw priority again. The icon pointer is a cache that the reset clears and that
 * Clone and Assign copy.
 */
#include "common/worldsystem/WS_SGNodePlacement.h"

#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"

WS_SGNodePlacement::WS_SGNodePlacement() { WS_SGNodePlacement::ResetToDefaults(); }

XIDBase* WS_SGNodePlacement::Clone() const {
  auto* pNode = new WS_SGNodePlacement();
  pNode->CopyFrom(*this);
  pNode->m_pIconResource = m_pIconResource;
  return pNode;
}

void WS_SGNodePlacement::Assign(const WS_SGNodePlacement& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
}

void WS_SGNodePlacement::ResetToDefaults() {
  m_pIconResource = nullptr;
  WS_SGNodeBase::ResetToDefaults();
}

bool WS_SGNodePlacement::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  // Success rests on the kind object alone; the result of the base read is dropped.
  return WS_StructuralJson::HasKindObject(value, "WS_SGNodePlacement");
}

bool WS_SGNodePlacement::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodePlacement", WS_SGNodeBase::SerialiserOut(value));
}

void WS_SGNodePlacement::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                                float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  SetRenderPriority(kPlacementRenderPriority, false);
}

bool WS_SGNodePlacement::Render() {
  // A hidden marker reports true, as there is nothing left to draw, and the icon is not requested
  // until it is shown.
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  return WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kPlacementIcon, true);
}

bool WS_SGNodePlacement::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  // This path does not test whether random information is shown; that test is made in Render.
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
