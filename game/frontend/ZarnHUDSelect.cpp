/*
 * Places a tinted, animated marker above the creature being chosen. SetVisible and SetTarget only
 * store what is wanted; GraphicalUpdate loads the mesh when needed, restarts its clip on request
 * and moves it to the target every frame.
 */
#include "game/frontend/ZarnHUDSelect.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDSelectInfo = {"ZarnHUDSelect", 0, sizeof(ZarnHUDSelect), &CLSID_ZarnHUDSelect, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDSelect::c_class(&s_ZarnHUDSelectInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDSelect>, kCategoryEntity, nullptr);

void ZarnHUDSelect::Initialize() {
  BaseEntity::Initialize();
  m_bVisible = false;
  m_bNeedsLoad = true;
}

void ZarnHUDSelect::ReleaseGraphics() {
  m_Mesh.Release();
  // Visibility is dropped as well, so the marker stays away after a reset until SetVisible(true)
  // is called again.
  m_bVisible = false;
  // Loaded again on the next frame: a display reset must not leave the
  // marker without its mesh.
  m_bNeedsLoad = true;
  BaseEntity::ReleaseGraphics();
}

void ZarnHUDSelect::SetVisible(bool bOn) {
  m_bVisible = bOn;
  // Each call with true asks for a restart, even when the marker already shows, so calling this
  // every frame would hold the clip at its start.
  if (bOn && !m_bNeedsLoad) m_bRestart = true;
}

void ZarnHUDSelect::SetTarget(float fX, float fY, float fZ, int32_t iZarnIndex) {
  ZarnHUDSet3(m_Target, fX, fY, fZ);
  m_TargetZarn = iZarnIndex;
}

float ZarnHUDSelect::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  // Loaded until the tint is found.
  if (m_bNeedsLoad && m_Mesh.Load(kMeshName, ZarnHUDMan::kNamePlateLayerName, kMaterialName) && m_Mesh.HasTint())
    SetLoaded();
  if (!m_Mesh.IsLoaded()) return 0.0f;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Returning here leaves m_bVisible and a pending restart untouched; the clip then starts when
  // the creature is shown again.
  if (m_bVisible && pZarns != nullptr && pZarns->IsHiddenZarn(m_TargetZarn)) {
    m_Mesh.SetVisible(false);
    return 0.0f;
  }
  m_Mesh.SetVisible(m_bVisible);
  if (!m_bVisible) return 0.0f;
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_Mesh.StartGo(true);
    m_bRestart = false;
  }
  float afColour[4], afScreen[2];
  ZarnHUDDraw::TurnTeamColour(afColour);
  m_Mesh.SetTint(afColour);
  ZarnHUDMan::WorldToScreen(m_Target, afScreen);
  const float afTurn[3] = {0.0f, 0.0f, 0.0f}, afScale[3] = {1.0f, 1.0f, 1.0f};
  // Screen y runs up, so the marker stands 175 pixels above the target point.
  m_Mesh.Place(afScreen[0], afScreen[1] + 175.0f, 1.0f, afTurn, afScale);
  return 0.0f;
}
