/*
 * Shows a mesh as the aim reticle at a world position projected to the screen. The setters only
 * store values; GraphicalUpdate loads the mesh when needed, decides whether it shows, and then
 * applies colour, position, rotation and scale. A change made by a setter therefore becomes
 * visible with the next graphical update.
 */
#include "game/frontend/ZarnHUDAimReticle.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDAimReticleInfo = {"ZarnHUDAimReticle", 0, sizeof(ZarnHUDAimReticle), &CLSID_ZarnHUDAimReticle, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDAimReticle::c_class(&s_ZarnHUDAimReticleInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDAimReticle>, kCategoryEntity, nullptr);

void ZarnHUDAimReticle::SetVisible(bool bOn) {
  // Only the change from hidden to visible asks for a restart, so repeated calls with true do not
  // start the animation over.
  if (bOn && !m_bVisible) m_bRestart = true;
  m_bVisible = bOn;
}

void ZarnHUDAimReticle::SetPosition(float fX, float fY, float fZ, float fOffsetX, float fOffsetY, float fOffsetZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
  ZarnHUDSet3(m_Offset, fOffsetX, fOffsetY, fOffsetZ);
}

void ZarnHUDAimReticle::SetRotation(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Rotation, fX, fY, fZ);
}

void ZarnHUDAimReticle::ReleaseGraphics() {
  m_Mesh.Release();  // loaded again on the next frame
  BaseEntity::ReleaseGraphics();
}

float ZarnHUDAimReticle::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  // A failed load is tried again on each later update, since the mesh still counts as not loaded.
  if (!m_Mesh.IsLoaded()) m_Mesh.Load(kMeshName, ZarnHUDMan::kNamePlateLayerName, kMaterialName);
  if (!m_Mesh.IsLoaded()) return 0.0f;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Returns before the restart is handled, so a pending one waits until the reticle really
  // appears.
  if (m_bVisible && pZarns != nullptr && pZarns->IsHiddenZarn(-1)) {
    m_Mesh.SetVisible(false);
    return 0.0f;
  }
  m_Mesh.SetVisible(m_bVisible);
  if (!m_bVisible) return 0.0f;
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_Mesh.StartGo(false);
    m_bRestart = false;
  }
  float afColour[4], afScreen[2];
  ZarnHUDDraw::TurnTeamColour(afColour);
  m_Mesh.SetTint(afColour);
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  const float afScale[3] = {m_Scale[0] * m_BaseScale, m_Scale[1] * m_BaseScale, m_Scale[2] * m_BaseScale};
  // The offset is added after the projection, so it shifts the reticle by screen units, not world
  // units.
  m_Mesh.Place(afScreen[0] + m_Offset[0], afScreen[1] + m_Offset[1], 0.0f, m_Rotation, afScale);
  return 0.0f;
}
