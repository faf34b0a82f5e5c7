// The replay indicator: hidden (0), a replay is requested (1, the record
// dot) or a replay plays (2). The manager sets the state every logic tick;
// the drawn HUD pulses the icon.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDReplay = {
    0xAFA1182D, 0xA312, 0x4E73, {0x96, 0x27, 0x5D, 0x80, 0x5E, 0xB8, 0xE6, 0xE6}};

class ZarnHUDReplay : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDReplay, XEntityClass)

 public:
  enum State : uint32_t { kState_Hidden = 0, kState_Requested = 1, kState_Playing = 2 };

  ZarnHUDReplay() = default;
  void Initialize() override;
  void OnRemoved() override { m_State = kState_Hidden; }
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  // Each frame pulses the icon (time: the accumulated graphical time).
  float GraphicalUpdate(float fGraphicalTime) override;

  void SetState(uint32_t uState) { m_State = uState; }
  uint32_t GetState() const { return m_State; }
  float GetAlpha() const { return m_Alpha; }
  bool IsFadingOut() const { return m_bFadingOut; }
  // One frame of the pulse: the alpha moves towards 0 or 1 by 0.3 of the
  // way per 1/60 s elapsed since the last frame, and turns at the ends.
  void Pulse(float fTime);
  // The icon at (130 - W / 2, H / 2 - 106) at the pulse's alpha.
  void Draw() const;

 private:
  uint32_t m_State = kState_Hidden;
  float m_Alpha = 1.0f;
  bool m_bFadingOut = true;
  float m_LastTime = 0.0f;
};
