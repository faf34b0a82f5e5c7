// The shared rope drawing table: the rope code writes the points of the
// rope that is out (landscape coordinates, the anchor first) every tick,
// and the rope graphics manager draws them and empties it each frame.
#pragma once

#include <cstdint>

struct RopePoints {
  static constexpr uint32_t kMaxRopePoints = 129;
  uint32_t m_Count = 0;
  float m_Points[kMaxRopePoints][2] = {};
  // Appends a point; false (and nothing stored) when the table is full.
  bool Add(float fX, float fY);
  void Clear() { m_Count = 0; }
};
extern RopePoints g_RopePoints;
