// The collision pass: from the baked land state (a texture of one byte per
// land-state pixel: 0x80 land, 0x40 indestructible) and the damage target,
// redraws a rectangle of the packed land-state target (1024 x 4096 bytes,
// eight pixels to a byte, the lowest column in the lowest bit) with the
// programs "Root.System.WSCollisionV.Vert" and
// "Root.System.WSCollisionF.Frag", and reads rectangles of it back. Main
// thread only, with the engine's OpenGL context current.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_ShaderProgram.h"

class XCamera;

class WS_CollisionPass {
 public:
  static constexpr int32_t kLandWidth = 8192;
  static constexpr int32_t kLandHeight = 4096;
  static constexpr int32_t kTargetWidth = 1024;
  static constexpr int32_t kTargetHeight = 4096;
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

  // The program, the target and the land-state texture; false (reported)
  // with nothing kept when any part cannot be made.
  bool Create();
  bool IsCreated() const { return m_uFramebuffer != 0; }
  void Release();
  // Replaces the baked land state: 8192 x 4096 bytes, row 0 at the bottom.
  void UploadLandState(const uint8_t* pPixels);
  // Redraws the rectangle from the land state and the damage texture,
  // through the pass's camera (a quad of the target's size about its
  // centre fills the target).
  void Draw(uint32_t uDamageTexture, const Rect& rect, const XCamera& camera);
  // Reads the rectangle, width bytes per row from the bottom row up, into
  // pOut; false without a target or for an empty rectangle.
  bool Read(const Rect& rect, uint8_t* pOut);

 private:
  WS_ShaderProgram m_Program;
  uint32_t m_uTarget = 0;
  uint32_t m_uFramebuffer = 0;
  uint32_t m_uLandState = 0;
  uint32_t m_uVertexArray = 0;
  uint32_t m_uVertexBuffer = 0;
};
