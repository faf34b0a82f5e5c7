#include "game/frontend/ZarnHUDAimReticle.h"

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
