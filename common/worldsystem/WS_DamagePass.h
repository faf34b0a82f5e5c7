// The damage pass: draws the destruction manager's queued damage, in
// submission order, into the damage target ("DRS_FullSurfaceColor", 8192 x
// 4096, one pixel per land-state pixel), with the programs
// "Root.System.WSDamageV.Vert" and "Root.System.WSDamageF.Frag". Red marks
// carved land, alpha marks land that a girder added; green scorches a band
// round blasts and stamps for the drawn landscape, shaded by the theme's
// rim picture (the geometry's rim texture) and the laser's scorch (its
// occluder texture), and never counts as damage. Laser strikes draw
// their occluders into the occluder canvas ("DRC_OMGOccluder") first. Each
// entry covers the pixels WS_DamageRaster says it covers, decided in whole
// numbers by the programs (XOglDamageDraw, which the engine's draw handler
// of the damage geometry shares). Main thread only, with the engine's OpenGL
// context current.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xs/XDamageShape.h"

class XCamera;
class XDamageGeomSet;
class WS_DamageRaster;

class WS_DamagePass {
 public:
  static constexpr int32_t kWidth = XDamageShape::kColumns;
  static constexpr int32_t kHeight = XDamageShape::kRows;
  static constexpr const char* kVertexProgram = "Root.System.WSDamageV.Vert";
  static constexpr const char* kFragmentProgram = "Root.System.WSDamageF.Frag";

  WS_DamagePass() = default;
  ~WS_DamagePass() { Release(); }
  WS_DamagePass(const WS_DamagePass&) = delete;
  WS_DamagePass& operator=(const WS_DamagePass&) = delete;

  // The program, both targets (cleared) and the unit geometry; false
  // (reported) with nothing kept when any part cannot be made.
  bool Create();
  bool IsCreated() const { return m_uFramebuffer != 0; }
  void Release();
  // The whole target to (0, 0, 0, 0): no damage.
  void Clear();
  // Draws every queued entry once, in submission order, through the pass's
  // camera (world units, the world's centre in the middle), and empties the
  // geometry's queues.
  void Draw(XDamageGeomSet& geometry, const XCamera& camera);
  uint32_t GetTargetTexture() const { return m_uTarget; }
  // Writes the damage the CPU's copy holds (carved: red, added: alpha) over
  // the whole target, as after a lost render context; the scorch is not
  // kept there. False before Create.
  bool Restore(const WS_DamageRaster& raster);
  // The target's pixels (RGBA, bottom row first) of a rectangle inside it;
  // false for one that is not.
  bool ReadTarget(int32_t iColumn, int32_t iRow, int32_t iWidth, int32_t iHeight, uint8_t* pRgba) const;
  // Entries drawn since Create (blasts, stamps and girders).
  uint32_t GetDrawnCount() const { return m_uDrawn; }

 private:
  WS_ShaderProgram m_Program;
  uint32_t m_uTarget = 0;
  uint32_t m_uFramebuffer = 0;
  uint32_t m_uOccluder = 0;
  uint32_t m_uOccluderFramebuffer = 0;
  uint32_t m_uVertexArray = 0;
  uint32_t m_uVertexBuffer = 0;
  uint32_t m_uDrawn = 0;
};
