/*
 * Shows whose turn it is by sliding a marker mesh over a point in the world. SetVisible and
 * SetPosition only record what is wanted; LogicUpdate eases the vertical offset, and
 * GraphicalUpdate loads the mesh, applies pending restart and colour requests and places it on the
 * screen. The slide state keeps the arrow drawn after it was hidden, until it has risen.
 * GetScreenBox repeats the drawing's conditions and position so that the name plates' layout
 * agrees with what is seen.
 */
#include "game/frontend/ZarnHUDCurrentArrow.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"

static const QebClassInfo s_ZarnHUDCurrentArrowInfo = {"ZarnHUDCurrentArrow", 0, sizeof(ZarnHUDCurrentArrow), &CLSID_ZarnHUDCurrentArrow, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDCurrentArrow::c_class(&s_ZarnHUDCurrentArrowInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDCurrentArrow>, kCategoryEntity, nullptr);

void ZarnHUDCurrentArrow::Initialize() {
  BaseEntity::Initialize();
  m_bVisible = false;
  m_bNeedsLoad = true;
  m_bColourDirty = false;
  m_SlideState = kSlide_Rest;
}

void ZarnHUDCurrentArrow::ReleaseGraphics() {
  m_Mesh.Release();
  m_bVisible = false;
  // Loaded again on the next frame: a display reset must not leave the
  // arrow without its mesh.
  m_bNeedsLoad = true;
  BaseEntity::ReleaseGraphics();
}

// Only a change of state starts a slide, so repeating the same call does not disturb one under
// way. Hiding during a drop first puts the offset to 0, so the rise begins at the arrow's place.
void ZarnHUDCurrentArrow::SetVisible(bool bOn) {
  if (bOn && !m_bVisible) {
    m_SlideState = kSlide_Dropping;
    m_Offset[1] = ZarnHUDMan::GetViewTop() + 100.0f;
  } else if (!bOn && m_bVisible) {
    m_SlideState = kSlide_Rising;
    m_Offset[1] = 0.0f;
  }
  m_bVisible = bOn;
  // The animation is restarted on each call with true once the mesh is loaded, even if the arrow
  // was already shown.
  if (bOn && !m_bNeedsLoad) m_bRestart = true;
}

void ZarnHUDCurrentArrow::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
  // The tint is the team's whose turn it is, so it is read again whenever the arrow is given a
  // place.
  m_bColourDirty = true;
}

float ZarnHUDCurrentArrow::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  float& rOffset = m_Offset[1];
  if (m_SlideState == kSlide_Dropping) {
    // Each tick covers a tenth of what is left, fast at first and then slower. This never quite
    // reaches 0, so the last unit is snapped: from an offset of 1100 the drop takes 67 ticks.
    rOffset += (0.0f - rOffset) * 0.1f;
    if (rOffset <= 1.0f) {
      rOffset = 0.0f;
      m_SlideState = kSlide_Rest;
    }
  } else if (m_SlideState == kSlide_Rising) {
    const float fTarget = ZarnHUDMan::GetViewTop() * 0.25f;
    rOffset += (fTarget - rOffset) * 0.1f;
    // The rise also ends within 1 of its target, since easing alone would not get there. For a
    // view top of 1000 the target is 250, reached in 53 ticks.
    if (rOffset >= fTarget - 1.0f) m_SlideState = kSlide_Rest;
  }
  return TaskMan::kLogicStep;
}

float ZarnHUDCurrentArrow::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  // If the load fails or the mesh has no tint, m_bNeedsLoad stays set and the load is tried again
  // next frame.
  if (m_bNeedsLoad && m_Mesh.Load(kMeshName, ZarnHUDMan::kNamePlateLayerName, kMaterialName) && m_Mesh.HasTint()) {
    SetLoaded();
    m_bColourDirty = true;  // the new mesh's tint is white
  }
  if (!m_Mesh.IsLoaded()) return 0.0f;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns != nullptr && pZarns->IsHiddenZarn(-1)) {
    // Only the mesh is hidden: visibility, slide and pending requests are kept for when the arrow
    // may be drawn again.
    m_Mesh.SetVisible(false);
    return 0.0f;
  }
  // Rising out, it stays shown until the slide ends.
  const bool bRising = m_SlideState == kSlide_Rising;
  m_Mesh.SetVisible(m_bVisible || bRising);
  if (!m_bVisible && !bRising) return 0.0f;
  // The request waits through frames that return early, so the animation starts on the first frame
  // that really shows the arrow.
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_Mesh.StartGo(true);
    m_bRestart = false;
  }
  if (m_bColourDirty) {
    float afColour[4];
    ZarnHUDDraw::TurnTeamColour(afColour);
    m_Mesh.SetTint(afColour);
    m_bColourDirty = false;
  }
  const float afPoint[3] = {m_Position[0] + m_Offset[0], m_Position[1] + m_Offset[1], m_Position[2] + m_Offset[2]};
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(afPoint, afScreen);
  const float afTurn[3] = {0.0f, 0.0f, 0.0f}, afScale[3] = {1.0f, 1.0f, 1.0f};
  m_Mesh.Place(afScreen[0], afScreen[1] + kPlaceHeight, 1.0f, afTurn, afScale);
  return 0.0f;
}

bool ZarnHUDCurrentArrow::GetScreenBox(ZarnHUDPlateLayout::Plate& rBox) const {
  if (!m_Mesh.IsLoaded() || !(m_bVisible || m_SlideState == kSlide_Rising)) return false;
  if (const ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr && pZarns->IsHiddenZarn(-1)) return false;
  const float afPoint[3] = {m_Position[0] + m_Offset[0], m_Position[1] + m_Offset[1], m_Position[2] + m_Offset[2]};
  float afScreen[2];
  if (!ZarnHUDMan::WorldToScreen(afPoint, afScreen)) return false;
  rBox.fX = afScreen[0];
  // With the constants filled in, the box reaches from 175 - 71 = 104 to 169 above the point, 65
  // high and 42 wide. The bob of 8 is included at both ends, so the box need not follow the
  // animation.
  rBox.fBottom = afScreen[1] + kPlaceHeight - kTipBelow;
  rBox.fWidth = 2.0f * kHalfWidth;
  rBox.fHeight = kTipBelow - kTailBelow;
  rBox.bFixed = true;
  rBox.iKey = -1;
  return true;
}
