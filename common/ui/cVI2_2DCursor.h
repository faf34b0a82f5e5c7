// The UI pointer cursor: the picture the UI draws above every scene at the
// pointer's position, fading out when the pointer stops moving. It draws
// into the last overlay layer of the 2-D system's layer table at the end of
// every render pass.
#pragma once

#include <cstdint>

class cRM_Texture;

class cVI2_2DCursor {
 public:
  // Seconds the cursor stays after the pointer last moved; it is fully
  // visible until the last of them, in which it fades out.
  static constexpr float kVisibleSeconds = 5.0f;
  // The layer-table entry the cursor draws on (the last overlay pass).
  static constexpr uint32_t kLayerEntry = 14;

  void Enable() { m_bEnabled = true; }
  void Disable() { m_bEnabled = false; }
  bool IsEnabled() const { return m_bEnabled; }
  // A new position shows the cursor for the full time again.
  void SetPosition(float fX, float fY);
  float GetX() const { return m_fX; }
  float GetY() const { return m_fY; }
  void SetVisibilityTimer(float fSeconds) { m_fVisibilityTimer = fSeconds; }
  float GetVisibilityTimer() const { return m_fVisibilityTimer; }
  // The UI resource of the picture (an XID); a new id drops the texture
  // looked up for the old one.
  void SetTextureResource(uint32_t uResID);
  uint32_t GetTextureResource() const { return m_uTextureResID; }
  // Set by the shell while it shows the picture as the system pointer.
  void SetHidden(bool bHidden) { m_bHidden = bHidden; }
  bool IsHidden() const { return m_bHidden; }
  // Enabled and its time not yet run out.
  bool IsVisible() const { return m_bEnabled && m_fVisibilityTimer > 0.0f; }
  // The last step of a render pass: counts the time down, follows the
  // pointer and draws the picture. False only without a current display.
  bool Draw(float fStep);

 private:
  bool m_bEnabled = false;
  uint32_t m_uTextureResID = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  cRM_Texture* m_pTexture = nullptr;  // not owned
  float m_fVisibilityTimer = 0.0f;
  bool m_bHidden = false;
};
