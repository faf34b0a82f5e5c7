#include "game/frontend/ZarnHUDPowerBar.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDPowerBarInfo = {"ZarnHUDPowerBar", 0, sizeof(ZarnHUDPowerBar), &CLSID_ZarnHUDPowerBar, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDPowerBar::c_class(&s_ZarnHUDPowerBarInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDPowerBar>, kCategoryEntity, nullptr);

void ZarnHUDPowerBar::SetPosition(float fX, float fY, float fZ) {
  m_Position[0] = fX;
  m_Position[1] = fY;
  m_Position[2] = fZ;
}

void ZarnHUDPowerBar::SetRotation(float fX, float fY, float fZ) {
  m_Rotation[0] = fX;
  m_Rotation[1] = fY;
  m_Rotation[2] = fZ;
}
