/*
 * Keeps a grouping node that adds no saved values of its own: just the presence of its kind object
 * marks it in the JSON. Both drawing methods hand over to WS_NodeIcon together with the cached
 * icon pointer, which Clone and Assign copy after the base part.
 */
#include "common/worldsystem/WS_SGNodeGroup.h"

#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"

WS_SGNodeGroup::WS_SGNodeGroup() { WS_SGNodeGroup::ResetToDefaults(); }

XIDBase* WS_SGNodeGroup::Clone() const {
  auto* pNode = new WS_SGNodeGroup();
  pNode->CopyFrom(*this);
  pNode->m_pIconResource = m_pIconResource;
  return pNode;
}

void WS_SGNodeGroup::Assign(const WS_SGNodeGroup& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
}

void WS_SGNodeGroup::ResetToDefaults() {
  WS_SGNodeBase::ResetToDefaults();
  // The pointer is dropped without a release, since the node does not own the texture.
  m_pIconResource = nullptr;
  m_Colour = {0.0f, 0.6666667f, 0.0f, 0.75f};
}

bool WS_SGNodeGroup::SerialiserIn(const Json::Value& value) {
  // The world system's load notice runs in the base read.
  (void)WS_SGNodeBase::SerialiserIn(value);
  // The base result is ignored, so this tells the caller whether the value describes a group, not
  // whether the base part was read well.
  return WS_StructuralJson::HasKindObject(value, "WS_SGNodeGroup");
}

bool WS_SGNodeGroup::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodeGroup", WS_SGNodeBase::SerialiserOut(value));
}

bool WS_SGNodeGroup::Render() { return WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, true, true);
}

bool WS_SGNodeGroup::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
