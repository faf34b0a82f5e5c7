// The damage pass: the scene script's pass "DamagePass" draws the
// destruction manager's queued damage, in submission order, into its canvas
// "DRC_FullSurface", whose colour surface "DRS_FullSurfaceColor" (8192 x
// 4096, one pixel per land-state pixel) is the damage target that the
// landscape and the collision pass read by name. The queue is drawn by the
// engine's draw handler of the damage geometry: the custom instance
// "Damage", made in the layer "DamagePass:Damage", whose creation callback
// ("CreateDamageGeometry") puts the shape "XDamageShape" (the geometry with
// the shader "Damage" of "Root.System.WSDamageV.Vert" and
// "Root.System.WSDamageF.Frag") below the instance's root group. The pass
// is drawn wherever the render manager draws a scene script.
//
// Red marks carved land, alpha land a girder added; green scorches a band
// round blasts and stamps (never damage). A laser strike's occluders go to
// the canvas "DRC_OMGOccluder" of the pass "Pass_OMGOccluder" first. Each
// entry covers the pixels WS_DamageRaster says it covers. The pass is drawn
// on demand (RenderPassNow), never by the frame's walk. Main thread only,
// with the render manager's context current.
#pragma once

#include <cstdint>

#include "qeb/xs/XDamageShape.h"

class SceneScript;
class XCamera;
class XContainer;
class XCustomInstance;
class XDamageGeomSet;
class XGroup;
class WS_DamageRaster;

class WS_DamagePass {
 public:
  static constexpr int32_t kWidth = XDamageShape::kColumns;
  static constexpr int32_t kHeight = XDamageShape::kRows;
  static constexpr const char* kPass = "DamagePass";
  static constexpr const char* kLayer = "DamagePass:Damage";
  static constexpr const char* kOccluderPass = "Pass_OMGOccluder";
  static constexpr const char* kResource = "Damage";
  static constexpr const char* kVertexProgram = "Root.System.WSDamageV.Vert";
  static constexpr const char* kFragmentProgram = "Root.System.WSDamageF.Frag";

  WS_DamagePass() = default;
  ~WS_DamagePass() { Release(); }
  WS_DamagePass(const WS_DamagePass&) = delete;
  WS_DamagePass& operator=(const WS_DamagePass&) = delete;

  // On the render manager's current scene script: both passes' canvases
  // made (the damage target cleared), the programs found, the camera (the
  // destruction manager's, world x and y as they are over the 8192 x 4096
  // target) set on the pass, and the "Damage" instance made in its layer
  // around the geometry. False (reported) with nothing kept
  // when any part is missing: no script, pass, layer or resource, a target
  // that is not 8192 x 4096 or cannot be drawn into, a program that cannot
  // be read.
  bool Create(XDamageGeomSet* pGeometry, XCamera* pCamera);
  bool IsCreated() const { return m_pScript != nullptr && m_pShape != nullptr; }
  // Made on the script the render manager has now (a script loaded since
  // holds none of it).
  bool IsOnCurrentScript() const;
  void Release();
  // The context the pass drew on is gone: its names are dropped, not
  // deleted.
  void Abandon();
  // The callback's work: the damage shape below the root group of the
  // instance being made. False for a root that is no group.
  bool BuildShape(XContainer* pInstanceRoot, XDamageGeomSet* pGeometry);
  // The "Damage" instance's creation callback: the shape of the pass whose
  // Create is making the instance; false when none is.
  static bool BuildCreatingInstance(XContainer* pInstanceRoot);
  const XContainer* GetShape() const { return m_pShape; }
  XCustomInstance* GetInstance() const { return m_pInstance; }

  // Draws the pass now: with bClear the target first goes to (0, 0, 0, 0)
  // (the pass's own clear), then every queued entry is drawn once, in
  // submission order, and the queues are emptied. False when the render
  // manager did not draw the pass (the queues are emptied all the same).
  bool Draw(XDamageGeomSet& geometry, bool bClear);
  uint32_t GetTargetTexture() const;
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
  // The framebuffer of the damage target's canvas (0 before it was drawn).
  uint32_t GetFramebuffer() const;

  SceneScript* m_pScript = nullptr;          // counted
  XCamera* m_pCamera = nullptr;              // the manager's, bound to the pass
  XCustomInstance* m_pInstance = nullptr;    // counted
  XGroup* m_pOwnGroup = nullptr;             // counted; the shape's group without a resource manager
  XContainer* m_pShaderInstance = nullptr;   // counted
  XContainer* m_pShape = nullptr;            // counted
  uint32_t m_uDrawn = 0;
  // The pass whose instance is being made, for the callback.
  struct Creating {
    WS_DamagePass* pPass;
    XDamageGeomSet* pGeometry;
  };
  static inline Creating s_Creating{nullptr, nullptr};
};
