// The bake's picture draw: a layer's pictures drawn into the current target
// (8192 x 4096 RGBA, 8 bits a channel, row 0 at the bottom) as the CPU bake
// target lays them down from the same quads.
//
// Each quad comes with the placement the CPU target computes for it: the
// draw takes the same pixel-centre test and the same nearest texel with the
// same single-precision steps (no fused operations), and near a texel's
// edge divides by long division of the mantissas, so which pixels a picture
// covers and which texel each takes do not rest on the driver's division
// (away from the edges the driver's quotient, a few units in the last place
// off, picks the same texel). Where the texel's
// alpha is not 0 the texel, tinted by the draw colour, is laid over the
// target by its alpha and the target's alpha grows with it; the blend
// rounds once where the CPU rounds at each step, so a pixel may differ from
// the CPU's by a unit or two. What is drawn here is only seen: the land the
// game plays is never read from it.
#pragma once

#include <cstdint>

// A quad placed over the bake target, as the CPU target tests its pixels:
// for the pixel centre (x, y) in world units, x' = x - afOffset[0] and
// y' = y - afOffset[1], local lx = afInverse[0] x' + afInverse[2] y' and
// ly = afInverse[1] x' + afInverse[3] y', u = (lx - fLeft) / fWidth,
// v = (fTop - ly) / fHeight; the pixel is inside when u and v are in
// [0, 1) and it lies in the box (columns aiBox[0]..aiBox[2], rows
// aiBox[1]..aiBox[3], both ends included); its texel is
// (min(w - 1, u w), min(h - 1, v h)), the picture's top row first.
struct XBakeQuad {
  float afOffset[2] = {0.0f, 0.0f};
  float afInverse[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  float fLeft = 0.0f, fTop = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
  int32_t aiBox[4] = {0, 0, -1, -1};
  uint32_t uTexWidth = 0, uTexHeight = 0;
  uint8_t auColour[4] = {0, 0, 0, 0};
};

class XOglBakeDraw {
 public:
  static constexpr int32_t kWidth = 8192;
  static constexpr int32_t kHeight = 4096;

  XOglBakeDraw() = default;
  // The program lives on the context it was built on: Release it there, or
  // Forget it when that context went.
  ~XOglBakeDraw() = default;
  XOglBakeDraw(const XOglBakeDraw&) = delete;
  XOglBakeDraw& operator=(const XOglBakeDraw&) = delete;

  // Builds the program on the current context (once); false, with the
  // driver's log in strWhy, when it does not build (it needs GLSL 4.00 for
  // exact single-precision steps).
  bool Prepare(const char** ppszWhy = nullptr);
  // Lays the quad's picture (its texture: RGBA 8 bits, the picture's top
  // row as the texture's row 0) over the target bound now, through its
  // whole 8192 x 4096 viewport; blending is left off afterwards.
  void Draw(const XBakeQuad& quad, uint32_t uTexture);
  // Deletes the program on the current context.
  void Release();
  // Forgets the program without a context (the context went).
  void Forget();

  static const char* GetVertexText();
  static const char* GetFragmentText();

 private:
  uint32_t m_uProgram = 0;
  uint32_t m_uVertexArray = 0;
  int32_t m_aiLocation[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
