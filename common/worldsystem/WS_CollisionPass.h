// The collision pass: the shape "XCollisionShape" that the render manager
// draws through the scene script's pass "CollisionPass" (layer
// "CollisionPass:Collision") into its canvas, the packed land-state target
// (1024 x 4096 bytes, one red channel, eight land-state pixels to a byte,
// the lowest column in the lowest bit). The shape is a full-screen quad
// with the programs "Root.System.WSCollisionV.Vert" and
// "Root.System.WSCollisionF.Frag", which sample the baked land state
// ("sLandStateTexture": an 8192 x 4096 texture of one byte a pixel, 0x80
// land, 0x40 indestructible) and the damage target ("sDRT"). The pass's
// viewport is the rectangle redrawn; rectangles of the target are read
// back through the render context. Main thread only, with the engine's
// OpenGL context current for drawing and reading.
#pragma once

#include "qeb/xbase/XString.h"

#include <cstdint>

class XContainer;
class XImage;
class XPsShaderPrototype;
class XRenderCanvas;
class XTextureMap;

class WS_CollisionPass {
 public:
  static constexpr int32_t kLandWidth = 8192;
  static constexpr int32_t kLandHeight = 4096;
  static constexpr int32_t kTargetWidth = 1024;
  static constexpr int32_t kTargetHeight = 4096;
  static constexpr const char* kPassName = "CollisionPass";
  static constexpr const char* kLayerName = "CollisionPass:Collision";
  static constexpr const char* kVertexProgram = "Root.System.WSCollisionV.Vert";
  static constexpr const char* kFragmentProgram = "Root.System.WSCollisionF.Frag";

  // A byte rectangle of the packed target: column, bottom row, width, height.
  struct Rect {
    int32_t x, bottom, width, height;
  };
  // The rectangle cut to the target; false when nothing of it is left.
  static bool ClipToTarget(Rect& rRect);

  WS_CollisionPass() = default;
  ~WS_CollisionPass() { Release(); }
  WS_CollisionPass(const WS_CollisionPass&) = delete;
  WS_CollisionPass& operator=(const WS_CollisionPass&) = delete;

  // Builds the shape (its land-state texture, shader instance, render
  // states, samplers and quad) and adds it to the container, which the
  // "Collision" instance's creation hands over. Once: true at once when the
  // shape exists. False, nothing kept, when an object cannot be made.
  bool BuildShape(XContainer* pContainer);
  XContainer* GetShape() const { return m_pShape; }
  // The name of the land-state image the shape samples ("LandstateTexture",
  // built at start-up), and the image once the shape is built (else null).
  static const XString& GetLandStateTextureName();
  const XImage* GetLandStateImage() const;
  void Release();
  // Replaces the baked land state (8192 x 4096 bytes, row 0 at the
  // bottom); the texture takes it when the pass is next drawn.
  void SetLandState(const uint8_t* pPixels);
  // The pass's canvas bound once (its framebuffer made) and cleared to 0,
  // and the shape drawn over no pixel, so that its programs are built:
  // false when the script has no such pass with a canvas of the target's
  // size, the canvas's framebuffer is incomplete, or the programs did not
  // link.
  bool Prove();
  // Redraws the rectangle from the land state and the damage texture
  // through the render manager; false when the pass was not drawn (no
  // render manager or pass, its target not bound, its programs failed).
  bool Draw(uint32_t uDamageTexture, const Rect& rect);
  // Reads the rectangle, width bytes per row from the bottom row up, into
  // pOut; false without a drawn target or for an empty rectangle.
  bool Read(const Rect& rect, uint8_t* pOut);

 private:
  // The pass's canvas, made as a frame makes it (null without one).
  static XRenderCanvas* FindCanvas();
  bool ProgramsLinked() const;

  XContainer* m_pShape = nullptr;           // counted
  XContainer* m_pShaderInstance = nullptr;  // counted
  XTextureMap* m_pLandMap = nullptr;        // counted; its image holds the pixels
  XTextureMap* m_pDamageMap = nullptr;      // counted; names the damage texture
  XContainer* m_pQuad = nullptr;            // counted
};
