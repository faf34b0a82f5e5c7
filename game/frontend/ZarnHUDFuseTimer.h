// The HUD's fuse timer: the whole seconds left before the last launched
// payload goes off, shown over the payload. The manager sets it every logic
// tick; a new picture is needed only when the whole seconds change.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

struct CXPrimitiveCaptureNode;

inline constexpr GUID CLSID_ZarnHUDFuseTimer = {
    0x7208FA72, 0x5AF7, 0x469F, {0x89, 0xBE, 0x06, 0xFE, 0x14, 0xEC, 0x90, 0x63}};

class ZarnHUDFuseTimer : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDFuseTimer, XEntityClass)

 public:
  ZarnHUDFuseTimer() = default;
  // The captures must have been freed (ReleaseGraphics or OnRemoved).
  ~ZarnHUDFuseTimer() override;
  void Initialize() override;
  void OnRemoved() override;
  // Draws the timer's capture over the payload at (x - 25, y + 55),
  // drawing the picture again only when it is dirty.
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  const CXPrimitiveCaptureNode* GetCapture() const { return m_CaptureHandle; }

  // Hidden to shown marks the timer for a new picture.
  void SetVisible(bool bOn);
  // Keeps the old time (and its fraction) while the whole seconds agree.
  void SetTime(float fSeconds);
  void SetPosition(float fX, float fY, float fZ);

  bool IsVisible() const { return m_bVisible; }
  bool IsDirty() const { return m_bDirty; }
  // The drawn HUD took its picture.
  void MarkDrawn() { m_bDirty = false; }
  float GetTime() const { return m_Time; }
  const float* GetPosition() const { return m_Position; }
  // Shown only for 0..5 seconds (never for -1) while visible.
  bool IsShowing() const;
  // "%i" of the whole seconds + 1: 3.7 s shows "4".
  std::string GetText() const;

 private:
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Time = 0.0f;
  bool m_bVisible = false;
  bool m_bDirty = true;
  CXPrimitiveCaptureNode* m_CaptureHandle = nullptr;
  CXPrimitiveCaptureNode* m_TextCaptureHandle = nullptr;  // never made
};
