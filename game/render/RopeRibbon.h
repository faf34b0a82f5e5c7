// The rope's ribbon: the walk that turns the rope's bend points into a strip
// of textured quads, 5 world units either side of the rope, the texture's v
// running 0.025 per world unit, the depth rising from 0 at the anchor to the
// creatures' depth at the far end.
//
// Each bend point is a joint whose two vertices lie on the normal of the
// mean of the directions meeting there; a joint ends one quad and begins the
// next. Where the rope turns back on itself (the directions meeting at a
// joint point apart), the joint is drawn twice, first with the old
// direction and then with the new, an extra quad that turns the strip
// round; only the first kMaxFolds turns get one. A joint whose directions
// cancel out takes the normal of its own segment, so no vertex is ever
// made from a zero direction. Segments shorter than 1e-9 are left out; a
// point that is not finite ends the ribbon there.
//
// Quad k is made of the vertices 4k .. 4k+3: its near pair (4k, 4k+1) and
// its far pair (4k+2, 4k+3), each pair the joint's + normal vertex then its
// − normal vertex, with the texture's u 1 then 0.
#pragma once

#include <cstdint>

struct RopePoints;

struct RopeRibbon {
  static constexpr uint32_t kMaxQuads = 257;
  static constexpr uint32_t kMaxVertices = 4 * kMaxQuads;  // 1028
  static constexpr uint32_t kMaxIndices = 6 * kMaxQuads;   // 1542
  static constexpr uint32_t kMaxFolds = 5;
  static constexpr float kHalfWidth = 5.0f;
  static constexpr float kTextureRepeatLength = 10.0f;
  // 1 / (2 × repeat length) × 0.5: the texture's v per world unit.
  static constexpr float kVPerUnit = 1.0f / (2.0f * kTextureRepeatLength) * 0.5f;
  static constexpr float kFarDepth = 4.32f;
  static constexpr float kShortestSegment = 1e-9f;

  float m_Positions[kMaxVertices][3] = {};
  float m_TexCoords[kMaxVertices][2] = {};
  uint32_t m_QuadCount = 0;
  uint32_t m_FoldCount = 0;
  // The grapple: at the anchor, turned about z by m_GrappleAngle radians.
  float m_Grapple[3] = {};
  float m_GrappleAngle = 0.0f;
  // A point that was not finite ended the ribbon.
  bool m_bStoppedAtBadPoint = false;

  // The index list of every quad: (4k, 4k+1, 4k+2), (4k+1, 4k+3, 4k+2).
  static void FillIndices(uint16_t auIndices[kMaxIndices]);
  // The texture coordinates before any walk: (1, 1), (0, 1), (1, 0), (0, 0)
  // per quad.
  void ResetTexCoords();
  // Walks the table's points (in landscape coordinates; the table's count
  // is the number of points, the rope's segments one fewer). False when no
  // quad was made.
  bool Walk(const RopePoints& points);
  uint32_t GetTriangleCount() const { return 2 * m_QuadCount; }
};
