#include "game/frontend/ZarnHUDFuseTimer.h"

#include <cstdio>

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDFuseTimerInfo = {"ZarnHUDFuseTimer", 0, sizeof(ZarnHUDFuseTimer), &CLSID_ZarnHUDFuseTimer, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDFuseTimer::c_class(&s_ZarnHUDFuseTimerInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDFuseTimer>, kCategoryEntity, nullptr);

void ZarnHUDFuseTimer::Initialize() {
  BaseEntity::Initialize();
  m_Time = 0.0f;
  m_bVisible = false;
  m_bDirty = true;
}

void ZarnHUDFuseTimer::OnRemoved() {
  m_Time = 0.0f;
  m_bVisible = false;
  m_bDirty = false;
  BaseEntity::OnRemoved();
}

void ZarnHUDFuseTimer::SetVisible(bool bOn) {
  if (bOn && !m_bVisible) m_bDirty = true;
  m_bVisible = bOn;
}

void ZarnHUDFuseTimer::SetTime(float fSeconds) {
  if (static_cast<int32_t>(fSeconds) == static_cast<int32_t>(m_Time)) return;
  m_Time = fSeconds;
  m_bDirty = true;
}

void ZarnHUDFuseTimer::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
}

bool ZarnHUDFuseTimer::IsShowing() const { return m_bVisible && m_Time >= 0.0f && m_Time <= 5.0f; }

std::string ZarnHUDFuseTimer::GetText() const {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%i", static_cast<int32_t>(m_Time) + 1);
  return sz;
}
