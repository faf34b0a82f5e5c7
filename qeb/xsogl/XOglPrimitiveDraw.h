// The OpenGL drawing of one scene layer's primitive records: flat and
// textured quads (kind 2), lines (kind 3) and tinted textured quads (kind
// 4), through two small programs of its own ("Polygon": position and
// colour; "Textured": the texture times the colour). Records are drawn in
// ascending order of their order key, then of their depth, those of equal
// keys in the order they were added; each run of neighbours drawn the same
// way is one draw.
//
// Least form of the primitive back-end: no silhouettes, fonts, captures,
// texture effects or clip rectangles (those records are skipped), no sort
// by texture within a key, and lines leave the line width at 1 after them. Its GL objects live on the context that was
// current at the first draw; a draw on another context makes them again.
// The render manager's start-up line says what it leaves out.
// Main thread, with a current context.
#pragma once

#include <cstdint>
#include <vector>

struct XMatrix4f;
struct XPrimitive;

class XOglPrimitiveDraw {
 public:
  XOglPrimitiveDraw() = default;
  ~XOglPrimitiveDraw();
  XOglPrimitiveDraw(const XOglPrimitiveDraw&) = delete;
  XOglPrimitiveDraw& operator=(const XOglPrimitiveDraw&) = delete;

  // Draws the records with the view-projection matrix into the current
  // target and viewport; the GL state it changes is put back. False when
  // there is no GL, its programs cannot be made, or nothing was drawn.
  bool Draw(const std::vector<XPrimitive>& records, const XMatrix4f& viewProjection);
  // Deletes the GL objects on their context when it is still current.
  void Release();
  // How many draw calls the last Draw made.
  uint32_t GetLastDrawCalls() const { return m_uLastDrawCalls; }

  // The six vertices (two triangles) of a quad record: x, y, z, w, the
  // four colour channels, u, v each (kVertexFloats floats), appended to
  // rVertices. Corners are placed by the record's matrix with flag 4, else
  // rotated about the top-left corner, and truncated to whole units.
  static constexpr uint32_t kVertexFloats = 10;
  static void AppendQuad(const XPrimitive& record, std::vector<float>& rVertices);
  // The two vertices of a line record, both in its top-left colour.
  static void AppendLine(const XPrimitive& record, std::vector<float>& rVertices);

 private:
  bool MakeObjects();

  uint64_t m_uContextSerial = 0;
  uint32_t m_uPolygon = 0;
  uint32_t m_uTextured = 0;
  uint32_t m_uVertexArray = 0;
  uint32_t m_uBuffer = 0;
  uint32_t m_uLastDrawCalls = 0;
  std::vector<float> m_Vertices;
  std::vector<uint32_t> m_Order;
};
