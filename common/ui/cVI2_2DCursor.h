// The UI pointer cursor. Least form: it keeps its state (enabled, position,
// visibility timer, texture resource) but is never drawn and never visible.
#pragma once

#include <cstdint>

class cVI2_2DCursor {
 public:
  void Enable() { m_bEnabled = true; }
  void Disable() { m_bEnabled = false; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetPosition(float fX, float fY) {
    m_fX = fX;
    m_fY = fY;
  }
  float GetX() const { return m_fX; }
  float GetY() const { return m_fY; }
  void SetVisibilityTimer(float fSeconds) { m_fVisibilityTimer = fSeconds; }
  float GetVisibilityTimer() const { return m_fVisibilityTimer; }
  void SetTextureResource(uint32_t uResID) { m_uTextureResID = uResID; }
  uint32_t GetTextureResource() const { return m_uTextureResID; }
  // The shell hides the system pointer while the UI cursor shows.
  bool IsVisible() const { return false; }
  // Says once that the cursor is a least form; draws nothing.
  void Render(float fStep);

 private:
  bool m_bEnabled = false;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fVisibilityTimer = 0.0f;
  uint32_t m_uTextureResID = 0;
};
