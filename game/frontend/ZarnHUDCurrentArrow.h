// The turn arrow: drops from above the view onto the creature whose turn it
// is, and rises away to a quarter of the view's top when hidden. The slide
// runs on logic time.
#pragma once

#include <cstdint>

#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/frontend/ZarnHUDPlateLayout.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDCurrentArrow = {
    0x10F42301, 0x3F91, 0x4AE5, {0xBA, 0xAE, 0xE5, 0x22, 0x16, 0x91, 0x72, 0x8F}};

class ZarnHUDCurrentArrow : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDCurrentArrow, XEntityClass)

 public:
  // The marker's mesh (drawn in the HUD's pixel layer) and the material it is tinted through.
  static constexpr const char* kMeshName = "HU_TurnArrow_01";
  static constexpr const char* kMaterialName = "UI_Trans_Emiss_Tinted";
  enum Slide : uint32_t { kSlide_Rest = 0, kSlide_Dropping = 1, kSlide_Rising = 2 };
  // The mesh stands this far above its point on the screen; the arrow's
  // shape (its content source) spans 21 either side and from 63 to 14
  // below the mesh's place, and bobs 8 up and down.
  static constexpr float kPlaceHeight = 175.0f;
  static constexpr float kHalfWidth = 21.0f;
  static constexpr float kTipBelow = 63.0f + 8.0f;
  static constexpr float kTailBelow = 14.0f - 8.0f;

  ZarnHUDCurrentArrow() = default;
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Releasing the graphics marks the arrow for loading again.
  void ReleaseGraphics() override;
  // The arrow over the current creature (also while it rises away).
  float GraphicalUpdate(float fGraphicalTime) override;

  // Hidden to shown drops it from the view's top + 100; shown to hidden lets
  // it rise from its place.
  void SetVisible(bool bOn);
  void SetPosition(float fX, float fY, float fZ);
  bool IsVisible() const { return m_bVisible; }
  uint32_t GetSlideState() const { return m_SlideState; }
  const float* GetPosition() const { return m_Position; }
  const float* GetOffset() const { return m_Offset; }
  bool IsColourDirty() const { return m_bColourDirty; }
  bool IsRestartRequested() const { return m_bRestart; }
  bool NeedsLoad() const { return m_bNeedsLoad; }
  void SetLoaded() { m_bNeedsLoad = false; }

  const ZarnHUDMarkerMesh& GetMesh() const { return m_Mesh; }
  // Where the arrow covers the screen this frame, as a fixed box among the
  // name plates (they keep clear of it); false while it is not drawn.
  bool GetScreenBox(ZarnHUDPlateLayout::Plate& rBox) const;

 private:
  ZarnHUDMarkerMesh m_Mesh;  // drawing only
  bool m_bVisible = false;
  bool m_bNeedsLoad = true;
  bool m_bRestart = false;
  bool m_bColourDirty = false;
  uint32_t m_SlideState = kSlide_Rest;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Offset[3] = {0.0f, 0.0f, 0.0f};
  float m_RestartTime = 0.0f;
};
