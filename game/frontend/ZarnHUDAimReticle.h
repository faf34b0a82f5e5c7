// The aiming reticle of aimed gadgets: where it is, how it is turned and
// whether its appear animation has to start.
#pragma once

#include <cstdint>

#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDAimReticle = {
    0xEFD96696, 0x3DE9, 0x451B, {0xA8, 0x4B, 0x5B, 0xBD, 0x95, 0x9B, 0x74, 0x90}};

class ZarnHUDAimReticle : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDAimReticle, XEntityClass)

 public:
  // The marker's mesh (drawn in the HUD's pixel layer) and the material it is tinted through.
  static constexpr const char* kMeshName = "HU_Reticle_01";
  static constexpr const char* kMaterialName = "UI_Trans_Emiss_Tinted";
  ZarnHUDAimReticle() = default;
  // The reticle at the aim point, turned by its rotation.
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;

  // Hidden to shown asks for the appear animation.
  void SetVisible(bool bOn);
  void SetPosition(float fX, float fY, float fZ, float fOffsetX, float fOffsetY, float fOffsetZ);
  void SetRotation(float fX, float fY, float fZ);
  bool IsVisible() const { return m_bVisible; }
  bool IsRestartRequested() const { return m_bRestart; }
  const float* GetPosition() const { return m_Position; }
  const float* GetOffset() const { return m_Offset; }
  const float* GetRotation() const { return m_Rotation; }
  // The drawn reticle's scale: its scale vector times its base scale.
  const float* GetScale() const { return m_Scale; }
  float GetBaseScale() const { return m_BaseScale; }

  const ZarnHUDMarkerMesh& GetMesh() const { return m_Mesh; }

 private:
  ZarnHUDMarkerMesh m_Mesh;  // drawing only
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Offset[3] = {0.0f, 0.0f, 0.0f};
  float m_Rotation[3] = {0.0f, 0.0f, 0.0f};
  float m_Scale[3] = {1.0f, 1.0f, 1.0f};
  float m_BaseScale = 1.0f;
  bool m_bVisible = false;
  bool m_bRestart = true;
  float m_RestartTime = 0.0f;
};
