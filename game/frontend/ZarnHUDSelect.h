// The HUD's selection marker: a mesh over the creature being chosen with the
// creature-selection gadget. Its mesh is drawn by the drawn HUD; the logic
// keeps whether it shows, where, and when its animation starts again.
#pragma once

#include <cstdint>

#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDSelect = {
    0xE519A976, 0x24F0, 0x4379, {0x86, 0x23, 0x20, 0x19, 0xC4, 0xE4, 0xA4, 0x50}};

class ZarnHUDSelect : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDSelect, XEntityClass)

 public:
  // The marker's mesh (drawn in the HUD's pixel layer) and the material it is tinted through.
  static constexpr const char* kMeshName = "HU_ZarnSelect_01";
  static constexpr const char* kMaterialName = "UI_Trans_Emiss_Tinted";
  ZarnHUDSelect() = default;
  void Initialize() override;
  // Releasing the graphics marks the marker for loading again.
  void ReleaseGraphics() override;
  // The marker over its target creature, bobbing from each restart.
  float GraphicalUpdate(float fGraphicalTime) override;

  // Showing while the mesh is loaded asks for the animation to start again.
  void SetVisible(bool bOn);
  void SetTarget(float fX, float fY, float fZ, int32_t iZarnIndex);
  bool IsVisible() const { return m_bVisible; }
  int32_t GetTargetZarn() const { return m_TargetZarn; }
  const float* GetTargetPosition() const { return m_Target; }
  bool IsRestartRequested() const { return m_bRestart; }
  // The drawn HUD's mesh loading: no new load after its graphics are released.
  bool NeedsLoad() const { return m_bNeedsLoad; }
  void SetLoaded() { m_bNeedsLoad = false; }

  const ZarnHUDMarkerMesh& GetMesh() const { return m_Mesh; }

 private:
  ZarnHUDMarkerMesh m_Mesh;  // drawing only
  bool m_bVisible = false;
  bool m_bNeedsLoad = true;
  bool m_bRestart = false;
  float m_Target[3] = {0.0f, 0.0f, 0.0f};
  int32_t m_TargetZarn = -1;
  float m_RestartTime = 0.0f;
};
