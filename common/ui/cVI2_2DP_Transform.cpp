// The item's transform, layout, drawing and geometry queries.
#include <cmath>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"

namespace cVI2_2DPTransformDetail {
constexpr float kAspect16x9 = 1.7777778f;
constexpr float kMatrixTolerance = 1.1920929e-7f;

bool HasCurrentDisplay() {
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  return pDisplays && pDisplays->GetCurrent() != nullptr;
}

float Length3(float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); }

// Each of the first three columns of the upper 3x3 divided by its length;
// a column whose squared length is 0 or 1 stays as it is.
void NormaliseColumns(XMatrix4f& m) {
  // The pointers gather the matrix by columns, so each can be measured and divided in place.
  float* aCols[3][3] = {{&m.m11, &m.m21, &m.m31}, {&m.m12, &m.m22, &m.m32}, {&m.m13, &m.m23, &m.m33}};
  for (auto& col : aCols) {
    const float fSq = *col[0] * *col[0] + *col[1] * *col[1] + *col[2] * *col[2];
    if (fSq == 0.0f || fSq == 1.0f) continue;
    const float fLen = std::sqrt(fSq);
    for (float* p : col) *p /= fLen;
  }
}

// The product of the scales of the item and all its ancestors.
XVector3f AccumulatedScale(const cVI2_2DP* pItem) {
  XVector3f s{1.0f, 1.0f, 1.0f};
  for (const cVI2_2DP* p = pItem; p; p = p->GetParent()) {
    s.x *= p->GetScale().x;
    s.y *= p->GetScale().y;
    s.z *= p->GetScale().z;
  }
  return s;
}
}  // namespace cVI2_2DPTransformDetail

using namespace cVI2_2DPTransformDetail;

void cVI2_2DP::SetLocalMatrix(const XMatrix4f& m) {
  // A matrix equal within the tolerance is dropped, so rounding noise does not cause a new
  // transform pass.
  if (m_LocalMatrix.IsEqual(m, kMatrixTolerance)) return;
  m_LocalMatrix = m;
  MarkDirty(kDirtyTransform);
}

void cVI2_2DP::SetWorldMatrix(const XMatrix4f& m) {
  if (m_WorldMatrix.IsEqual(m, kMatrixTolerance)) return;
  m_WorldMatrix = m;
  MarkDirty(kDirtyTransform);
}

void cVI2_2DP::SetRect(float fX, float fY, float fW, float fH) {
  // The comparison is exact, and setting the same rectangle every frame costs no update.
  if (m_Rect[0] == fX && m_Rect[1] == fY && m_Rect[2] == fW && m_Rect[3] == fH) return;
  m_Rect[0] = fX;
  m_Rect[1] = fY;
  m_Rect[2] = fW;
  m_Rect[3] = fH;
  MarkDirty(kDirtyPosition);
}

void cVI2_2DP::GetBounds(float (&afOut)[4]) const {
  afOut[0] = m_Rect[0];
  afOut[1] = m_Rect[1];
  afOut[2] = m_Rect[0] + m_Rect[2];
  afOut[3] = m_Rect[1] + m_Rect[3];
}

void cVI2_2DP::SetPosition(float fX, float fY) {
  if (m_Rect[0] == fX && m_Rect[1] == fY) return;
  m_Rect[0] = fX;
  m_Rect[1] = fY;
  MarkDirty(kDirtyPosition);
}

void cVI2_2DP::SetPositionCentred(float fX, float fY) {
  if (!m_pParent) {
    SetPosition(fX, fY);
    return;
  }
  const float* r = m_pParent->GetRect();
  const float a = r[0], b = r[1], c = r[2], d = r[3];
  m_Rect[0] = fX - ((c - a) / 2.0f + a);
  m_Rect[1] = fY - (b - (b - d) / 2.0f);
  MarkDirty(kDirtyPosition);
}

void cVI2_2DP::SetWidth(float fW) {
  if (m_Rect[2] == fW) return;
  m_Rect[2] = fW;
  // The size shares the position bit because GetSideLockOffset depends on it: a locked item moves
  // when it is resized, so its matrices have to be built again.
  MarkDirty(kDirtyPosition);
}

void cVI2_2DP::SetHeight(float fH) {
  if (m_Rect[3] == fH) return;
  m_Rect[3] = fH;
  MarkDirty(kDirtyPosition);
}

void cVI2_2DP::SetScale(float fX, float fY, float fZ) {
  if (m_Scale.x == fX && m_Scale.y == fY && m_Scale.z == fZ) return;
  m_Scale = XVector3f{fX, fY, fZ};
  MarkDirty(kDirtyScale);
}

void cVI2_2DP::SetAngle(float fDegrees) {
  if (m_Angle == fDegrees) return;
  m_Angle = fDegrees;
  MarkDirty(kDirtyRotation);
}

void cVI2_2DP::SetColours(cVI2_ColourSet& colours) {
  // Two uniform sets are settled by one corner. Otherwise all corners are compared, so a uniform
  // set also equals one that is not marked uniform but has the same four colours.
  bool bEqual = colours.IsUniform() && m_Colours.IsUniform() && colours.GetCorner(0) == m_Colours.GetCorner(0);
  if (!bEqual) {
    bEqual = true;
    for (int i = 0; i < cVI2_ColourSet::kCorners; ++i) bEqual = bEqual && colours.GetCorner(i) == m_Colours.GetCorner(i);
  }
  if (bEqual) return;
  m_Colours.CopyFrom(colours);
  MarkDirty(kDirtyColour | kDirtyAppearance);
}

void cVI2_2DP::SetColourPacked(uint32_t uPacked) {
  const cVI2_Colour colour = cVI2_ColourSet::FromPacked(uPacked);
  // The uniform test is needed since one colour cannot describe a set with differing corners: such
  // a set is always flattened and marked, whatever its colours.
  if (m_Colours.IsUniform() && m_Colours.Equals(colour)) return;
  m_Colours.SetAll(colour);
  MarkDirty(kDirtyColour | kDirtyAppearance);
}

void cVI2_2DP::SetColour(float fR, float fG, float fB, float fA) {
  const cVI2_Colour colour{fR, fG, fB, fA};
  if (m_Colours.IsUniform() && m_Colours.Equals(colour)) return;
  m_Colours.SetAll(colour);
  MarkDirty(kDirtyColour | kDirtyAppearance);
}

void cVI2_2DP::Invalidate(bool bData, bool bVisual) {
  uint32_t uBits = 0;
  if (bData) uBits |= kDirtyData;
  if (bVisual) uBits |= 0x1Fu;
  if (uBits) MarkDirty(uBits);
  // Called on this item and its descendants even when both arguments are false and no bit is set.
  OnInvalidated();
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->Invalidate(bData, bVisual);
}

// Gives left, bottom, right and top about the world position, using the item's own scale and no
// rotation. A width of 100 at scale 2 around x 50 gives 50 - 100 = -50 to 150.
void cVI2_2DP::GetScaledWorldBounds(float (&afOut)[4]) const {
  const float fW = m_Scale.x * m_Rect[2];
  const float fH = m_Scale.y * m_Rect[3];
  const float fLeft = m_WorldMatrix.m41 - fW / 2.0f;
  const float fBottom = m_WorldMatrix.m42 - fH / 2.0f;
  afOut[0] = fLeft;
  afOut[1] = fBottom;
  afOut[2] = fLeft + fW;
  afOut[3] = fBottom + fH;
}

// Gives left, top, width and height, unscaled, with y pointing up: a height of 40 around y 10 puts
// the top at 30. Unlike the bounds above, the last two numbers are a size and not a corner.
void cVI2_2DP::GetWorldRect(float (&afOut)[4]) const {
  afOut[0] = m_WorldMatrix.m41 - m_Rect[2] / 2.0f;
  afOut[1] = m_WorldMatrix.m42 + m_Rect[3] / 2.0f;
  afOut[2] = m_Rect[2];
  afOut[3] = m_Rect[3];
}

// Gives the shift that puts a side of the centred quad on the item's origin. The result is cut
// towards zero to whole units: a width of 101 gives 50 for lock 1 and -50 for lock 2. Any other
// lock value leaves 0.
void cVI2_2DP::GetSideLockOffset(float& fX, float& fY) const {
  fX = 0.0f;
  fY = 0.0f;
  if (m_SideLockX == 1) fX = m_Rect[2] / 2.0f;
  if (m_SideLockX == 2) fX = -m_Rect[2] / 2.0f;
  if (m_SideLockY == 1) fY = m_Rect[3] / 2.0f;
  if (m_SideLockY == 2) fY = -m_Rect[3] / 2.0f;
  fX = std::trunc(fX);
  fY = std::trunc(fY);
}

// Rebuilds the matrices if they are dirty, then hands this item's bits and results to the
// children, and clears the bits last. Parents must therefore be updated before their children,
// which the recursion ensures.
void cVI2_2DP::UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                               const cVI2_ColourSet& parentColours, float fValue1, float fValue2, bool bRecurse) {
  m_SecondID = m_ID;
  if (uParentDirty) {
    uint32_t uAdd = 0;
    if ((uParentDirty & kDirtyPosition) && (m_Flags & kFlagInheritPos)) uAdd |= kDirtyPosition;
    // A turn or a new scale of the parent moves the child even if the child does not inherit it,
    // since its offset is carried through the parent's matrix. That is why the position bit is
    // added without looking at the inherit flag.
    if ((uParentDirty | m_DirtyFlags) & kDirtyRotation) {
      if (m_Flags & kFlagInheritRotation) uAdd |= kDirtyRotation;
      uAdd |= kDirtyPosition;
    }
    if ((uParentDirty | m_DirtyFlags) & kDirtyScale) {
      if (m_Flags & kFlagInheritScale) uAdd |= kDirtyScale;
      uAdd |= kDirtyPosition;
    }
    if ((uParentDirty & kDirtyColour) && (m_Flags & kFlagInheritColour)) uAdd |= kDirtyColour | kDirtyAppearance;
    if (uAdd) MarkDirty(uAdd);
  }
  WriteFlag(kFlagParentActive, bParentActive);

  if (m_DirtyFlags & kDirtyTransform) {
    float fLockX = 0.0f;
    float fLockY = 0.0f;
    GetSideLockOffset(fLockX, fLockY);
    float fX = GetX();
    float fY = GetY();
    if (cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance()) {
      // Anchored coordinates are laid out for 1920 by 1080 and stretched to the real UI size: x
      // 960 on a UI 1280 wide becomes 960 / 1920 * 1280 = 640.
      if (m_bAnchorX) fX = fX / 1920.0f * pSystem->GetUIWidth();
      if (m_bAnchorY) fY = fY / 1080.0f * pSystem->GetUIHeight();
    }
    fX = std::trunc(fX);
    fY = std::trunc(fY);
    XMatrix4f local;
    // The order gives the pivot. The lock offset comes before scale and rotation, so the item
    // grows and turns about its locked side; the position comes last and is affected by neither. Y
    // is negated so that lock 1 hangs the quad below its origin.
    local.PostTranslate(fLockX, -fLockY, 0.0f);
    local.PostScale(m_Scale.x, m_Scale.y, m_Scale.z);
    local.PostRotateZ(m_Angle * 3.1415927f / 180.0f);
    local.PostTranslate(fX, fY, 0.0f);
    m_LocalMatrix = local;

    const bool bPos = (m_Flags & kFlagInheritPos) != 0;
    const bool bScale = (m_Flags & kFlagInheritScale) != 0;
    const bool bRot = (m_Flags & kFlagInheritRotation) != 0;
    if (bPos && bScale && bRot) {
      m_WorldMatrix = m_LocalMatrix * parentWorld;
    } else {
      // Works on a copy of the parent's matrix from which the parts that are not inherited are
      // removed.
      XMatrix4f p = parentWorld;
      if (!bScale) NormaliseColumns(p);
      if (!bPos) {
        p.m41 = 0.0f;
        p.m42 = 0.0f;
        p.m43 = 0.0f;
      }
      // The position is worked out while the copy still holds the parent's rotation. A child that
      // does not inherit rotation thus still circles with its turning parent but keeps its own
      // heading, as only the translation of this product is used.
      const XMatrix4f t = m_LocalMatrix * p;
      if (!bRot) {
        if (bScale) {
          XVector3f rows;
          parentWorld.GetScale(rows);
          p.SetScale(rows.x, rows.y, rows.z);
        } else {
          p.SetIdentity();
        }
      }
      if (!bScale) NormaliseColumns(p);
      m_WorldMatrix = m_LocalMatrix * p;
      m_WorldMatrix.m41 = t.m41;
      m_WorldMatrix.m42 = t.m42;
      m_WorldMatrix.m43 = t.m43;
    }
    // The exact position is kept here before the matrix is cut to whole units. Children are
    // multiplied with the cut matrix, so they stay aligned with their parent on screen.
    m_FinalPos[0] = m_WorldMatrix.m41;
    m_FinalPos[1] = m_WorldMatrix.m42;
    m_WorldMatrix.m41 = std::trunc(m_WorldMatrix.m41);
    m_WorldMatrix.m42 = std::trunc(m_WorldMatrix.m42);
    m_WorldMatrix.m43 = std::trunc(m_WorldMatrix.m43);
    // Decided by the item's own colours, not the final ones, and left unchanged while there is no
    // current display.
    if (HasCurrentDisplay()) WriteFlag(kFlagInvisible, m_Colours.IsTransparent());
    if (m_DirtyFlags & kDirtyColour) {
      m_FinalColours.CopyFrom(m_Colours);
      if (m_Flags & kFlagInheritColour) m_FinalColours.Multiply(parentColours);
    }
  }
  if ((m_DirtyFlags & 0x1Fu) && m_pOwnerScene) m_pOwnerScene->MarkNeedsUpdate();
  if (bRecurse) {
    const bool bActive = bParentActive && (m_Flags & kFlagActive) != 0;
    // The children get m_DirtyFlags as their parent's bits, so this has to run before those bits
    // are cleared below.
    for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext)
      p->UpdateTransform(m_DirtyFlags, bActive, m_WorldMatrix, m_FinalColours, fValue1, fValue2, true);
  }
  // True at most until the first RefreshData, which sets m_bPrimed. An item that starts out
  // inactive is primed by the first pass that finds it active.
  const bool bFirstPrime = !m_bPrimed && IsActiveWithParents() && m_NDSID.HasSomethingToRefresh();
  m_DirtyFlags &= ~(kDirtyTransform | kDirtyPending);
  // After the pass's own bits are cleared: a colour the item's first data
  // sets is taken by the next pass rather than lost with this one's bits.
  if (bFirstPrime) RefreshData();
}

// Moves the item in the tree and converts its position and scale from the old parent's terms to
// the new one's. Only the values the item inherits are written back; the others were never
// relative to a parent.
void cVI2_2DP::Reparent(cVI2_2DP* pNewParent) {
  if (pNewParent == m_pParent) return;
  XVector3f p = GetPosition3();
  XVector3f s = m_Scale;
  if (m_pParent) {
    if (m_Flags & kFlagInheritScale) {
      const XVector3f a = AccumulatedScale(m_pParent);
      s = XVector3f{s.x * a.x, s.y * a.y, s.z * a.z};
    }
    if (m_Flags & kFlagInheritPos) {
      p.x += m_pParent->m_WorldMatrix.m41;
      p.y += m_pParent->m_WorldMatrix.m42;
      p.z += m_pParent->m_WorldMatrix.m43;
    }
    // The old parent's matrix and scales are read before this call, because they are reached
    // through m_pParent.
    m_pParent->RemoveChild(this);
  }
  m_ParentID = 0;
  m_pParent = nullptr;
  if (pNewParent) {
    pNewParent->AddChild(this);
    const XVector3f a = AccumulatedScale(pNewParent);
    // A zero scale has no inverse: the item keeps its own values then.
    if (a.x != 0.0f && a.y != 0.0f && a.z != 0.0f) {
      // An x of 110 under a parent at world x 50 with an accumulated scale of 2 becomes (110 - 50)
      // / 2 = 30.
      p = XVector3f{(p.x - pNewParent->m_WorldMatrix.m41) / a.x, (p.y - pNewParent->m_WorldMatrix.m42) / a.y,
                    (p.z - pNewParent->m_WorldMatrix.m43) / a.z};
      // The same for scale: 2 in world terms under a parent scaled by 4 becomes 0.5.
      s = XVector3f{s.x / a.x, s.y / a.y, s.z / a.z};
    }
  }
  if (m_Flags & kFlagInheritPos) SetPosition3(p);
  if (m_Flags & kFlagInheritScale) SetScale(s);
}

void cVI2_2DP::SetParentID(uint32_t uParentID) {
  if (!m_pOwnerScene || uParentID == m_ID.ToU32() || uParentID == m_ParentID) return;
  cVI2_2DP* pParent = m_pOwnerScene->GetItem(uParentID & 0xFFFFu);
  if (pParent && pParent != this && !pParent->IsDescendantOf(this)) Reparent(pParent);
  // Written after Reparent, which resets the id to 0. It is kept even when no such item is found,
  // so the wanted parent stays on record.
  m_ParentID = uParentID;
}

void cVI2_2DP::Render() {
  if (!IsActiveWithParents()) return;
  if (XPrimitive* pSub = AddQuadRecord()) FillQuad(*pSub, -1.0f);
}

// Returns null without a 2D system or when the layer gives no record, so callers must test the
// result before filling it.
XPrimitive* cVI2_2DP::AddQuadRecord() const {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  XPrimitive* pSub = pSystem ? cVI2_2DSystem::AddPrimitive(GetRenderLayer()) : nullptr;
  // A full layer skips the draw rather than writing through null.
  if (!pSub) QEB_ASSERT(pSub && "pSub");
  return pSub;
}

void cVI2_2DP::GetWorldMatrixArray(float (&afOut)[16]) const {
  const XMatrix4f& m = m_WorldMatrix;
  // Row by row, which puts the translation at indices 12 to 14.
  const float afMatrix[16] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                              m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
  for (int i = 0; i < 16; ++i) afOut[i] = afMatrix[i];
}

void cVI2_2DP::FillSaturation(XPrimitive& sub) const {
  // An item without saturation leaves the record's effect fields as they were.
  if (!IsSaturated()) return;
  // The pairing does not follow the numbers: value 2 is the desaturation and value 1 the toning,
  // while colour 1 is the paper and colour 2 the stain.
  sub.bTexFX = true;
  sub.fDesaturation = GetSaturateValue2();
  sub.fToning = GetSaturateValue1();
  for (int i = 0; i < 4; ++i) {
    sub.afPaperColour[i] = GetSaturateColour1()[i];
    sub.afStainColour[i] = GetSaturateColour2()[i];
  }
}

void cVI2_2DP::FillQuad(XPrimitive& sub, float fAspectHeightSign) const {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  sub.uKind = 2;
  GetWorldMatrixArray(sub.afMatrix);
  float fW = m_Rect[2];
  float fH = m_Rect[3];
  // The height is tested before it divides. 1920 by 1080 gives exactly the constant, so a 16:9
  // screen keeps the item's rectangle; on other ratios the size is derived from the UI height.
  if (m_bIgnoreAspectRatio && pSystem && pSystem->GetScreenHeight() != 0.0f &&
      pSystem->GetScreenWidth() / pSystem->GetScreenHeight() != kAspect16x9) {
    fW = m_Rect[0] + pSystem->GetUIHeight() * kAspect16x9;
    fH = m_Rect[1] + fAspectHeightSign * pSystem->GetUIHeight();
  }
  sub.fWidth = fW;
  sub.fHeight = fH;
  // The quad is described from its upper left corner relative to the item's centre, which is where
  // the world matrix places it.
  sub.fX = -fW / 2.0f;
  sub.fY = fH / 2.0f;
  for (int i = 0; i < cVI2_ColourSet::kCorners; ++i) {
    const cVI2_Colour& c = m_FinalColours.GetCorner(i);
    sub.aafCornerColours[i][0] = c.r;
    sub.aafCornerColours[i][1] = c.g;
    sub.aafCornerColours[i][2] = c.b;
    sub.aafCornerColours[i][3] = c.a;
  }
  sub.uFlags = 4;
  if (m_Flags & kFlagUVRect) {
    // The usual 4 plus the bit 0x200, set only when texture coordinates are filled in as well.
    sub.uFlags = 0x204;
    for (int i = 0; i < 4; ++i) sub.afTexCoords[i] = m_UVRect[i];
  }
  sub.iOrder = m_Layer;
}

bool cVI2_2DP::IsEditorMode() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // A clock that is not running counts as editing; with no 2D system the answer is false.
  return p2D && !p2D->GetClock().IsRunning();
}

void cVI2_2DP::AddEditorOutline(const float (&afColour)[4]) {
  const XMatrix4f& m = m_WorldMatrix;
  // The lengths of the matrix rows carry the accumulated scale, and the 4 leaves a margin of 2
  // units on each side: a width of 100 at scale 2 gives (200 + 4) / 2 = 102. The box stays upright
  // even if the item is turned.
  const float fHalfW = (m_Rect[2] * std::sqrt(m.m11 * m.m11 + m.m12 * m.m12) + 4.0f) / 2.0f;
  const float fHalfH = (m_Rect[3] * std::sqrt(m.m21 * m.m21 + m.m22 * m.m22) + 4.0f) / 2.0f;
  const float afCorners[4][2] = {{m.m41 - fHalfW, m.m42 + fHalfH},
                                 {m.m41 + fHalfW, m.m42 + fHalfH},
                                 {m.m41 + fHalfW, m.m42 - fHalfH},
                                 {m.m41 - fHalfW, m.m42 - fHalfH}};
  // The modulo joins the last corner to the first and closes the frame.
  for (int i = 0; i < 4; ++i)
    cVI2_2DSystem::AddLine(GetRenderLayer(), afCorners[i], afCorners[(i + 1) % 4], 1.0f, afColour, m_Layer);
  ClearDirty(kDirtyAppearance);
}

void cVI2_2DP::RenderOutline() {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  if (!pSystem || pSystem->GetClock().GetState() >= cVI2_UIClock::kStateRunning) return;
  const float fW = m_Rect[2] / 2.0f;
  const float fH = m_Rect[3] / 2.0f;
  const XVector3f tl = m_WorldMatrix.TransformPoint({-fW, fH, 0.0f});
  const XVector3f tr = m_WorldMatrix.TransformPoint({fW, fH, 0.0f});
  const XVector3f bl = m_WorldMatrix.TransformPoint({-fW, -fH, 0.0f});
  const XVector3f br = m_WorldMatrix.TransformPoint({fW, -fH, 0.0f});
  const float afColour[4] = {0.7843137f, 0.0f, 0.0f, 1.0f};
  // The four edges and both diagonals. The corners went through the world matrix, so this outline
  // turns and scales with the item.
  const XVector3f* aLines[6][2] = {{&tl, &br}, {&tl, &tr}, {&tr, &bl}, {&br, &bl}, {&tl, &bl}, {&tr, &br}};
  for (auto& line : aLines) {
    const float afFrom[2] = {line[0]->x, line[0]->y};
    const float afTo[2] = {line[1]->x, line[1]->y};
    cVI2_2DSystem::AddLine(GetRenderLayer(), afFrom, afTo, 1.0f, afColour);
  }
}

bool cVI2_2DP::HitTest(float fPx, float fPy) const {
  if (!HasCurrentDisplay() || IsInvisible()) return false;
  if (!HasFlags(kFlagActive | kFlagParentActive | kFlagClickable) || IsRoot()) return false;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != NULL);
  if (!pSystem) return false;
  // The display has no offset or scale of its own yet: 0 and 1.
  const float ux = (fPx - pSystem->GetUIWidth() / 2.0f - 0.0f) / 1.0f;
  const float uy = (pSystem->GetUIHeight() / 2.0f - fPy + 0.0f) / 1.0f;
  return ContainsUIPoint(ux, uy);
}

bool cVI2_2DP::ContainsUIPoint(float ux, float uy) const {
  float afRect[4];
  GetWorldRect(afRect);
  const float fW = afRect[2] / 2.0f;
  const float fH = afRect[3] / 2.0f;
  // The box about the world rect's own middle: an item's rect is centred on
  // its origin, but a closed drop-down's is its header, above its origin.
  const float fDX = afRect[0] + fW - m_WorldMatrix.m41;
  const float fDY = afRect[1] - fH - m_WorldMatrix.m42;
  const XVector3f tl = m_WorldMatrix.TransformPoint({fDX - fW, fDY + fH, 0.0f});
  const XVector3f tr = m_WorldMatrix.TransformPoint({fDX + fW, fDY + fH, 0.0f});
  const XVector3f br = m_WorldMatrix.TransformPoint({fDX + fW, fDY - fH, 0.0f});
  const float ex = tr.x - tl.x, ey = tr.y - tl.y;
  const float fx = br.x - tr.x, fy = br.y - tr.y;
  // Projects the point onto the top edge and then the right edge, which also works for a turned
  // box. The products are compared with the squared edge lengths, avoiding a root: on a top edge
  // 100 long, a point 25 along gives 2500, between 0 and 10000. Points on the border count as
  // inside.
  const float d1 = (ux - tl.x) * ex + (uy - tl.y) * ey;
  const float d2 = (ux - tr.x) * fx + (uy - tr.y) * fy;
  return d1 >= 0.0f && d1 <= ex * ex + ey * ey && d2 >= 0.0f && d2 <= fx * fx + fy * fy;
}
