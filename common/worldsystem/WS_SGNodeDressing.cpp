/*
 * Gives the shared random-marker base a dressing's icon and draw priority. Clone and Assign both
 * copy through AssignMarker, and the reset adds nothing to the base reset.
 */
#include "common/worldsystem/WS_SGNodeDressing.h"

#include "common/worldsystem/WS_NodeIcon.h"

WS_SGNodeDressing::WS_SGNodeDressing() : WS_SGNodeRandomMarker("WS_SGNodeDressing", WS_NodeIcon::kDressingIcon, true, false) { WS_SGNodeDressing::ResetToDefaults(); }

XIDBase* WS_SGNodeDressing::Clone() const {
  auto* pNode = new WS_SGNodeDressing();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeDressing::Assign(const WS_SGNodeDressing& other) {
  if (&other != this) AssignMarker(other);
}

void WS_SGNodeDressing::ResetToDefaults() {
  WS_SGNodeRandomMarker::ResetToDefaults();
}

void WS_SGNodeDressing::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                               float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  // Set after the base update, in every update, so a priority given to the node from elsewhere
  // lasts no longer than the next one.
  SetRenderPriority(kRandomMarkerRenderPriority, false);
}
