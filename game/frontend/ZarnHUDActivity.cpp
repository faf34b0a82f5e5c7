#include "game/frontend/ZarnHUDActivity.h"

#include <cmath>
#include <cstdio>

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDActivityInfo = {"ZarnHUDActivity", 0, sizeof(ZarnHUDActivity), &CLSID_ZarnHUDActivity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDActivity::c_class(&s_ZarnHUDActivityInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDActivity>, kCategoryEntity, nullptr);

void ZarnHUDActivity::Initialize() {
  BaseEntity::Initialize();
  m_Count = 0;
  for (Entry& e : m_Entries) {
    e.m_bActive = false;
    e.m_Text.clear();
  }
  m_MinimumInterest = 0;
}

void ZarnHUDActivity::PlaceArrow(float fScreenX, float fScreenY, float fWidth, float fHeight, Entry& rOut) {
  const float fRx = 0.45f * fWidth, fRy = 0.45f * fHeight;
  const float fAngle = std::atan2(fScreenX / fRx, fScreenY / fRy);
  rOut.m_Arrow[0] = std::sin(fAngle) * fRx;
  rOut.m_Arrow[1] = std::cos(fAngle) * fRy;
  rOut.m_Angle = -fAngle;
  rOut.m_Scale = 1.0f;
  const float fDx = fScreenX - rOut.m_Arrow[0], fDy = fScreenY - rOut.m_Arrow[1];
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%i", static_cast<int32_t>(std::sqrt(fDx * fDx + fDy * fDy)));
  rOut.m_Text = sz;
  rOut.m_bActive = true;
}
