// The target marker of targeting gadgets: a mesh (mode 0), a flat reticle
// (mode 1) or a directional arrow (mode 2) at the chosen target.
#pragma once

#include <cstdint>

#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_TargetCursor = {
    0xE2A1EAEE, 0xB116, 0x4856, {0xAC, 0x8E, 0x05, 0xFA, 0xC8, 0x13, 0xBA, 0xD6}};

class TargetCursor : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(TargetCursor, XEntityClass)

 public:
  // The marker's mesh (drawn in the HUD's pixel layer) and the material it is tinted through.
  static constexpr const char* kMeshName = "HU_TargetSquare_01";
  static constexpr const char* kMaterialName = "HU_Reticle_01_UI_Trans_Emiss_Tinted";
  TargetCursor() = default;
  // Mode 0 the marker at the target; modes 1 and 2 the flat reticle or
  // the direction arrow (mirrored and shifted left for direction 1).
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  static constexpr float kFlatSize = 40.0f;  // the flat pictures' size
  void Initialize() override;
  void PostRestoreSnapshot() override;

  void SetVisible(bool bOn) { m_bVisible = bOn; }
  void SetTeamTint(bool bOn) { m_bTeamTint = bOn; }
  void SetMode(uint32_t uMode) { m_Mode = uMode; }
  void SetDirection(uint32_t uDirection) { m_Direction = uDirection; }
  // Clears the offset.
  void SetPosition(float fX, float fY, float fZ);
  // Unlocked to locked asks for the animation to start again.
  void SetTargetLocked(bool bOn);
  // Asks for the animation to start again while not locked.
  void PulseAnimation();

  bool IsVisible() const { return m_bVisible; }
  bool IsTeamTint() const { return m_bTeamTint; }
  uint32_t GetMode() const { return m_Mode; }
  uint32_t GetDirection() const { return m_Direction; }
  bool IsTargetLocked() const { return m_TargetLocked != 0; }
  bool IsRestartRequested() const { return m_bRestart; }
  const float* GetPosition() const { return m_Position; }

  const ZarnHUDMarkerMesh& GetMesh() const { return m_Mesh; }

 private:
  ZarnHUDMarkerMesh m_Mesh;  // drawing only
  bool m_bTeamTint = false;
  bool m_bVisible = false;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Offset[2] = {0.0f, 0.0f};
  uint32_t m_Mode = 0;
  uint32_t m_Direction = 1;
  uint32_t m_TargetLocked = 0;
  bool m_bRestart = false;
  float m_RestartTime = 0.0f;
};
