/*
 * Draws the marker each graphical frame from state that the setters leave behind. The target's
 * world position is projected to the screen and shifted by an offset, then shown as a mesh in mode
 * 0 or as a flat shape drawn anew otherwise. A restart of the mesh's animation is only requested
 * by the setters and carried out by the next visible mode 0 frame, so a request made while hidden
 * waits.
 */
#include "game/frontend/TargetCursor.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_TargetCursorInfo = {"TargetCursor", 0, sizeof(TargetCursor), &CLSID_TargetCursor, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TargetCursor::c_class(&s_TargetCursorInfo, &BaseEntity::c_class, &QebCreateTracked<TargetCursor>, kCategoryEntity, nullptr);

void TargetCursor::Initialize() {
  BaseEntity::Initialize();
  for (float& f : m_Position) f = 0.0f;
  m_Offset[0] = m_Offset[1] = 0.0f;
  m_bTeamTint = false;
  m_bVisible = false;
  m_Mode = 0;
  m_Direction = 1;
}

// A restored marker stays hidden until SetVisible turns it on again, whatever was showing before.
void TargetCursor::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  m_bVisible = false;
}

void TargetCursor::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
  m_Offset[0] = m_Offset[1] = 0.0f;
}

// Only the change to locked requests a restart, so a caller may repeat the locked state each frame
// without holding the animation at its start.
void TargetCursor::SetTargetLocked(bool bOn) {
  if (bOn && m_TargetLocked == 0) m_bRestart = true;
  m_TargetLocked = bOn ? 1 : 0;
}

void TargetCursor::PulseAnimation() {
  if (m_TargetLocked == 0) m_bRestart = true;
}

void TargetCursor::ReleaseGraphics() {
  m_Mesh.Release();  // loaded again on the next frame
  BaseEntity::ReleaseGraphics();
}

float TargetCursor::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  if (!m_Mesh.IsLoaded()) m_Mesh.Load(kMeshName, ZarnHUDMan::kNamePlateLayerName, kMaterialName);
  if (!m_bVisible) {
    // The mesh has to be hidden explicitly, while the flat shapes vanish by not being drawn.
    m_Mesh.SetVisible(false);
    return 0.0f;
  }
  const int32_t iLayer = pHud->GetNamePlateLayer();
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (m_bTeamTint) ZarnHUDDraw::TurnTeamColour(afColour);
  if (m_Mode == 0) {
    m_Mesh.SetTint(afColour);
    m_Mesh.SetVisible(true);
    const float afTurn[3] = {0.0f, 0.0f, 0.0f}, afScale[3] = {1.0f, 1.0f, 1.0f};
    m_Mesh.Place(afScreen[0] + m_Offset[0], afScreen[1] + m_Offset[1], 0.0f, afTurn, afScale);
    // Clearing the flag makes one request start the animation once; left set, it would start again
    // every frame.
    if (m_bRestart) {
      m_RestartTime = fGraphicalTime;
      m_Mesh.StartGo(false);
      m_bRestart = false;
    }
    return 0.0f;
  }
  // The flat modes leave the mesh as it is.
  if (!m_bTeamTint) {
    // Without the team tint the flat shapes use this grey, while the mesh keeps plain white.
    const float afGrey[4] = {0.5f, 0.5f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i) afColour[i] = afGrey[i];
  }
  const float w = kFlatSize, h = kFlatSize;
  // The picture's top-left corner, as the flat quads place it.
  float fLeft = afScreen[0], fTop = afScreen[1];
  // With the target at (100, 200) and size 40, mode 1 puts the corner at (80, 220). The arrow's
  // corner is (100, 240) for direction 0 and (60, 240) for direction 1.
  if (m_Mode == 1) {
    fLeft -= w / 2.0f;
    fTop += h / 2.0f;
  } else if (m_Direction == 0) {
    fTop += h;
  } else if (m_Direction == 1) {
    fLeft -= w;
    fTop += h;
  }
  fLeft += m_Offset[0];
  fTop += m_Offset[1];
  if (m_Mode == 1) {
    // DrawFrame takes a centre, so half the size is taken back off: corner (80, 220) gives (100,
    // 200), the target itself.
    ZarnHUDDraw::DrawFrame(iLayer, fLeft + w / 2.0f, fTop - h / 2.0f, w, 4.0f, 0.0f, afColour, 310);
  } else {
    // The arrow points down and across: to the left when mirrored.
    const float fAngle = m_Direction == 1 ? -2.3561945f : -0.7853982f;
    // The tip lies on the picture's lower edge. For the target at (100, 200), direction 1 gives
    // (60, 200) at -135 degrees and direction 0 gives (140, 200) at -45.
    const float fTipX = m_Direction == 1 ? fLeft : fLeft + w;
    ZarnHUDDraw::DrawArrow(iLayer, fTipX, fTop - h, w, fAngle, afColour, 310);
  }
  return 0.0f;
}
