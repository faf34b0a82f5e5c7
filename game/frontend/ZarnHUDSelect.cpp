#include "game/frontend/ZarnHUDSelect.h"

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
  m_bVisible = false;
  BaseEntity::ReleaseGraphics();
}

void ZarnHUDSelect::SetVisible(bool bOn) {
  m_bVisible = bOn;
  if (bOn && !m_bNeedsLoad) m_bRestart = true;
}

void ZarnHUDSelect::SetTarget(float fX, float fY, float fZ, int32_t iZarnIndex) {
  ZarnHUDSet3(m_Target, fX, fY, fZ);
  m_TargetZarn = iZarnIndex;
}
