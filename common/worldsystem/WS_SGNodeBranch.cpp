/*
 * Gives the shared random-marker base a branch's icon, colour and draw priority. Clone and Assign
 * both copy through AssignMarker, and the constructor ends in the reset.
 */
#include "common/worldsystem/WS_SGNodeBranch.h"

#include "common/worldsystem/WS_NodeIcon.h"

WS_SGNodeBranch::WS_SGNodeBranch() : WS_SGNodeRandomMarker("WS_SGNodeBranch", WS_NodeIcon::kBranchIcon, true, true) { WS_SGNodeBranch::ResetToDefaults(); }

XIDBase* WS_SGNodeBranch::Clone() const {
  auto* pNode = new WS_SGNodeBranch();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeBranch::Assign(const WS_SGNodeBranch& other) {
  if (&other != this) AssignMarker(other);
}

void WS_SGNodeBranch::ResetToDefaults() {
  // The base reset runs first so that the magenta below is the value that remains.
  WS_SGNodeRandomMarker::ResetToDefaults();
  SetColour(WS_Colour{1.0f, 0.0f, 1.0f, 1.0f});
}

void WS_SGNodeBranch::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                             float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  // Set after the base update, in every update.
  SetRenderPriority(kRandomMarkerRenderPriority, false);
}
