// A ray from Pos along Dir; Infinite (a Boolean kept in a whole 32-bit word,
// object streams carry only its first byte) tells an unbounded ray from a
// segment whose end is Pos + Dir.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"

struct XRay {
  float Pos_x = 0.0f;
  float Pos_y = 0.0f;
  float Pos_z = 0.0f;
  float Dir_x = 0.0f;
  float Dir_y = 0.0f;
  float Dir_z = 1.0f;
  uint32_t Infinite = 0;

  void Set(const XVector3f& pos, const XVector3f& dir, uint32_t uInfinite) noexcept {
    Pos_x = pos.x;
    Pos_y = pos.y;
    Pos_z = pos.z;
    Dir_x = dir.x;
    Dir_y = dir.y;
    Dir_z = dir.z;
    Infinite = uInfinite;
  }
  XVector3f GetPos() const noexcept { return {Pos_x, Pos_y, Pos_z}; }
  XVector3f GetDir() const noexcept { return {Dir_x, Dir_y, Dir_z}; }
  bool IsInfinite() const noexcept { return Infinite != 0; }
  // Pos + Dir * t
  XVector3f GetPoint(float t) const noexcept { return GetPos() + GetDir() * t; }

  bool operator==(const XRay&) const = default;
};
static_assert(sizeof(XRay) == 28);
