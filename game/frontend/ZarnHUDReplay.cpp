#include "game/frontend/ZarnHUDReplay.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDReplayInfo = {"ZarnHUDReplay", 0, sizeof(ZarnHUDReplay), &CLSID_ZarnHUDReplay, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDReplay::c_class(&s_ZarnHUDReplayInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDReplay>, kCategoryEntity, nullptr);

void ZarnHUDReplay::Initialize() {
  BaseEntity::Initialize();
  m_State = kState_Hidden;
  m_bFadingOut = true;
  m_Alpha = 1.0f;
  m_LastTime = 0.0f;
}

float ZarnHUDReplay::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  Pulse(fGraphicalTime);
  return 0.0f;
}

void ZarnHUDReplay::Pulse(float fTime) {
  if (m_State != kState_Hidden) {
    const float k = (fTime - m_LastTime) / (1.0f / 60.0f) * 0.3f;
    if (m_bFadingOut) {
      m_Alpha += (0.0f - m_Alpha) * k;
      if (m_Alpha - 0.01f <= 0.0f) {
        m_Alpha = 0.0f;
        m_bFadingOut = false;
      }
    } else {
      m_Alpha += (1.0f - m_Alpha) * k;
      if (m_Alpha + 0.01f >= 1.0f) {
        m_Alpha = 1.0f;
        m_bFadingOut = true;
      }
    }
  }
  m_LastTime = fTime;
}
