// The icon of the equipment the current creature holds, shown beside it
// while a gadget asks for it. It follows the current creature on logic time.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

struct CXPrimitiveCaptureNode;

inline constexpr GUID CLSID_ZarnHUDGadgetIcon = {
    0x2CA95A17, 0x80D5, 0x4414, {0x89, 0x5D, 0x18, 0x5E, 0xA1, 0x44, 0xBD, 0x39}};

class ZarnHUDGadgetIcon : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDGadgetIcon, XEntityClass)

 public:
  static constexpr int32_t kNoIcon = -1;

  ZarnHUDGadgetIcon() = default;
  // The capture must have been freed (ReleaseGraphics or OnRemoved).
  ~ZarnHUDGadgetIcon() override;
  float LogicUpdate(float fLogicalTime) override;
  // The icon beside the current creature on its panel box.
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  void OnRemoved() override;
  // The icon's side in pixels (the equipment icon art's size).
  static constexpr float kIconSide = 48.0f;
  const CXPrimitiveCaptureNode* GetCapture() const { return m_CaptureHandle; }

  // An id outside 0..125 is reported and leaves no icon.
  void SetEquip(int32_t iEquip);
  void SetVisible(bool bOn) { m_bVisible = bOn; }
  bool IsVisible() const { return m_bVisible; }
  // The equipment whose icon shows, or kNoIcon.
  int32_t GetEquip() const { return m_Equip; }
  // The icon's resource id, 0 without an icon.
  uint16_t GetIconResourceID() const { return m_IconResource; }
  const float* GetPosition() const { return m_Position; }

 private:
  bool m_bVisible = false;
  float m_Position[3] = {0.0f, 0.0f, 1.0f};
  int32_t m_Equip = kNoIcon;
  uint16_t m_IconResource = 0;
  CXPrimitiveCaptureNode* m_CaptureHandle = nullptr;
};
