#include "game/frontend/ZarnHUDAimReticle.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDAimReticleInfo = {"ZarnHUDAimReticle", 0, sizeof(ZarnHUDAimReticle), &CLSID_ZarnHUDAimReticle, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDAimReticle::c_class(&s_ZarnHUDAimReticleInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDAimReticle>, kCategoryEntity, nullptr);

void ZarnHUDAimReticle::SetVisible(bool bOn) {
  if (bOn && !m_bVisible) m_bRestart = true;
  m_bVisible = bOn;
}

void ZarnHUDAimReticle::SetPosition(float fX, float fY, float fZ, float fOffsetX, float fOffsetY, float fOffsetZ) {
  m_Position[0] = fX;
  m_Position[1] = fY;
  m_Position[2] = fZ;
  m_Offset[0] = fOffsetX;
  m_Offset[1] = fOffsetY;
  m_Offset[2] = fOffsetZ;
}

void ZarnHUDAimReticle::SetRotation(float fX, float fY, float fZ) {
  m_Rotation[0] = fX;
  m_Rotation[1] = fY;
  m_Rotation[2] = fZ;
}
