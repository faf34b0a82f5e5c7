#include "game/frontend/ZarnHUDAimReticle.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDAimReticleInfo = {"ZarnHUDAimReticle", 0, sizeof(ZarnHUDAimReticle), &CLSID_ZarnHUDAimReticle, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDAimReticle::c_class(&s_ZarnHUDAimReticleInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDAimReticle>, kCategoryEntity, nullptr);

void ZarnHUDAimReticle::SetVisible(bool bOn) {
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

float ZarnHUDAimReticle::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (!m_bVisible || pHud == nullptr || pHud->GetNamePlateLayer() < 0 || (pZarns != nullptr && pZarns->IsHiddenZarn(-1)))
    return 0.0f;
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_bRestart = false;
  }
  float afColour[4], afScreen[2];
  ZarnHUDDraw::TurnTeamColour(afColour);
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  ZarnHUDDraw::DrawReticle(pHud->GetNamePlateLayer(), afScreen[0] + m_Offset[0], afScreen[1] + m_Offset[1],
                           28.0f * m_Scale[0] * m_BaseScale, m_Rotation[2], fGraphicalTime - m_RestartTime, afColour, 310);
  return 0.0f;
}
