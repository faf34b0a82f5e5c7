/*
 * Scrolls a zone's children by adding an eased offset to the matrix they are placed with, while
 * the zone itself stays put. Each UpdateTransform updates the zone, lets AutoScroll move the
 * offset towards the focused item, and then walks the children with the shifted matrix. The dirty
 * flags are cleared only after that walk, because the children receive them.
 */
#include "common/ui/cVI2_2DScrollZone.h"

#include <cmath>

#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssert.h"

XIDBase* cVI2_2DScrollZone::Clone() const {
  auto* pZone = new cVI2_2DScrollZone();
  QEB_ASSERT(pZone && "clone");
  if (pZone != this) pZone->CopyFrom(*this);
  pZone->m_Offset = m_Offset;
  return pZone;
}

void cVI2_2DScrollZone::Reset() {
  m_Offset = XVector3f{0.0f, 0.0f, 0.0f};
  cVI2_2DP::Reset();
}

void cVI2_2DScrollZone::AutoScroll() {
  cVI2_2DP* pTarget = IsFocused() ? this : nullptr;
  // The zone itself counts first, then the first child whose subtree holds the focus. With no
  // focus inside, the offset stays where it is.
  for (cVI2_2DP* p = m_pFirstChild; p && !pTarget; p = p->GetNext()) pTarget = p->FindFocused();
  if (!pTarget) return;
  float y = pTarget->GetPosition3().y;
  const float o = m_Offset.y;
  const float fZone = m_Rect[3];
  const float fItem = pTarget->GetRect()[3];
  if (o + y < 0.0f)
    y = y + 0.9f * fZone / 2.0f - fItem / 2.0f;
  else if (o + y > 0.0f)
    y = y - 0.9f * fZone / 2.0f + fItem / 2.0f;
  if (std::fabs(y - o) < 0.5f) return;
  m_Offset.y = o + 0.1f * (-y - o);
  MarkDirty(kDirtyPosition);
}

void cVI2_2DScrollZone::UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                                        const cVI2_ColourSet& parentColours, float fValue1, float fValue2, bool) {
  // The base is told not to recurse, as it would place the children without the offset.
  cVI2_2DP::UpdateTransform(uParentDirty, bParentActive, parentWorld, parentColours, fValue1, fValue2, false);
  if (IsEditorMode()) {
    m_Offset = XVector3f{0.0f, 0.0f, 0.0f};
    MarkDirty(kDirtyPosition);
  } else {
    AutoScroll();
  }
  const bool bActive = IsActiveWithParents() && bParentActive;
  XMatrix4f child = m_WorldMatrix;
  // The children stand on whole units, however far the offset has eased.
  child.m41 = std::trunc(m_Offset.x + m_WorldMatrix.m41);
  child.m42 = std::trunc(m_Offset.y + m_WorldMatrix.m42);
  child.m43 = std::trunc(m_WorldMatrix.m43);
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->GetNext())
    p->UpdateTransform(m_DirtyFlags, bActive, child, m_FinalColours, fValue1, fValue2, true);
  ClearDirty(kDirtyTransform | kDirtyPending);
}

void cVI2_2DScrollZone::Render() {
  if (!IsEditorMode()) return;
  const XMatrix4f& m = m_WorldMatrix;
  // The matrix row's length is the scale, so the frame follows scaling but not rotation. A width
  // of 100 at scale 2 gives 102, including 2 units of margin on each side.
  const float fHalfW = (m_Rect[2] * std::sqrt(m.m11 * m.m11 + m.m12 * m.m12) + 4.0f) / 2.0f;
  const float fHalfH = (m_Rect[3] * std::sqrt(m.m21 * m.m21 + m.m22 * m.m22) + 4.0f) / 2.0f;
  const float L = m.m41 - fHalfW, R = m.m41 + fHalfW, B = m.m42 - fHalfH, T = m.m42 + fHalfH;
  // Four sides and the two diagonals.
  const float afLines[6][4] = {{L, B, L, T}, {L, B, R, B}, {R, B, R, T}, {L, T, R, T}, {L, B, R, T}, {R, B, L, T}};
  const float afCyan[4] = {0.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  for (const auto& line : afLines) {
    const float afFrom[2] = {line[0], line[1]};
    const float afTo[2] = {line[2], line[3]};
    cVI2_2DSystem::AddLine(GetRenderLayer(), afFrom, afTo, 1.0f, afCyan, m_Layer);
  }
  ClearDirty(kDirtyAppearance);
}
