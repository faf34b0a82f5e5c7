#include "game/frontend/TargetCursor.h"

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

void TargetCursor::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  m_bVisible = false;
}

void TargetCursor::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
  m_Offset[0] = m_Offset[1] = 0.0f;
}

void TargetCursor::SetTargetLocked(bool bOn) {
  if (bOn && m_TargetLocked == 0) m_bRestart = true;
  m_TargetLocked = bOn ? 1 : 0;
}

void TargetCursor::PulseAnimation() {
  if (m_TargetLocked == 0) m_bRestart = true;
}
