/*
 * Gives the shared random-marker base a decal's icon, fixed size and colour, and a draw priority
 * taken from its parent. The size is put back by the reset; the priority is worked out again in
 * every update.
 */
#include "common/worldsystem/WS_SGNodeDecal.h"

#include "common/worldsystem/WS_NodeIcon.h"

WS_SGNodeDecal::WS_SGNodeDecal() : WS_SGNodeRandomMarker("WS_SGNodeDecal", WS_NodeIcon::kDecalIcon, false, false) { WS_SGNodeDecal::ResetToDefaults(); }

XIDBase* WS_SGNodeDecal::Clone() const {
  auto* pNode = new WS_SGNodeDecal();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeDecal::Assign(const WS_SGNodeDecal& other) {
  if (&other != this) AssignMarker(other);
}

void WS_SGNodeDecal::ResetToDefaults() {
  WS_SGNodeRandomMarker::ResetToDefaults();
  SetColour(WS_Colour{0.5019608f, 0.5019608f, 0.0f, 1.0f});
  // Always 64 x 64, centred; a change marks the node.
  const float fHalf = kDecalSize / 2.0f;
  // A node already 64 x 64 keeps its rectangle and gets no flags from this step. Otherwise the
  // half size of 32 gives left -32, top 32, right 32, bottom -32.
  if (GetWidth() != kDecalSize || GetHeight() != kDecalSize) {
    SetLocalRect(WS_Rect{-fHalf, fHalf, fHalf, -fHalf});
    SetFlags(WS_SGFLAG_ALL);
  }
}

void WS_SGNodeDecal::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                            float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  // Just over the parent; 20 (drawn last) without one.
  const WS_SGNodeBase* pParent = GetParent();
  int32_t iPriority = kRandomMarkerRenderPriority;
  if (pParent != nullptr) {
    const int32_t iNext = pParent->GetRenderPriority() + 1;
    // The result never exceeds 20: a parent at 7 gives 8, one at 19 gives 20, and one at 20 gives
    // 0.
    iPriority = iNext < 21 ? iNext : 0;
  }
  SetRenderPriority(iPriority, false);
}
