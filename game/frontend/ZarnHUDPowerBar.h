// The launch-power bar of projectile gadgets: where it is, its angle and the
// power it shows (its fill animation runs from 1 at no power to 0 at full).
#pragma once

#include <cstdint>

#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDPowerBar = {
    0x7855F153, 0xC52D, 0x4F56, {0xAC, 0x4B, 0x56, 0x11, 0x69, 0xD2, 0xC2, 0x91}};

class ZarnHUDPowerBar : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDPowerBar, XEntityClass)

 public:
  // The marker's mesh (drawn in the HUD's pixel layer).
  static constexpr const char* kMeshName = "HU_PowerBar_01";
  ZarnHUDPowerBar() = default;
  // Registers the bar's three lighting effects (keyboard, mouse mat, mouse
  // side strips) with the lighting manager, when there is one.
  void Initialize() override;
  void OnRemoved() override;
  // The lighting's directions for an aim angle (radians) and a facing:
  // keyboard, mouse side strips, mouse mat, in the lighting's codes.
  static void LightingDirections(float fAngle, bool bFacingRight, int32_t aiOut[3]);
  // One frame of the lighting: while visible the effects fill to the power
  // in the aim's direction and are on; once hidden they go off.
  void UpdateLighting();
  const int32_t* GetLightingEffects() const { return m_LightingEffects; }
  bool IsLightingActive() const { return m_bLightingActive; }
  // The bar along the aim from the creature, filled to the power with the
  // bar's gradient (yellow to red).
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;

  void SetVisible(bool bOn) { m_bVisible = bOn; }
  void SetPower(float fPower) { m_Power = fPower; }
  void SetPosition(float fX, float fY, float fZ);
  // The third component is the aim angle in radians.
  void SetRotation(float fX, float fY, float fZ);
  bool IsVisible() const { return m_bVisible; }
  float GetPower() const { return m_Power; }
  const float* GetPosition() const { return m_Position; }
  const float* GetRotation() const { return m_Rotation; }
  // Where the "Go" fill clip stands: 1 - power.
  float GetFillAnimationPosition() const { return 1.0f - m_Power; }

  const ZarnHUDMarkerMesh& GetMesh() const { return m_Mesh; }

 private:
  ZarnHUDMarkerMesh m_Mesh;  // drawing only
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Rotation[3] = {0.0f, 0.0f, 0.0f};
  float m_Power = 0.0f;
  bool m_bVisible = false;
  int32_t m_LightingEffects[3] = {-1, -1, -1};
  bool m_bLightingActive = false;
};
