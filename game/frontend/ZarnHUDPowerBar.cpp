#include "game/frontend/ZarnHUDPowerBar.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDPowerBarInfo = {"ZarnHUDPowerBar", 0, sizeof(ZarnHUDPowerBar), &CLSID_ZarnHUDPowerBar, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDPowerBar::c_class(&s_ZarnHUDPowerBarInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDPowerBar>, kCategoryEntity, nullptr);

void ZarnHUDPowerBar::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
}

void ZarnHUDPowerBar::SetRotation(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Rotation, fX, fY, fZ);
}
