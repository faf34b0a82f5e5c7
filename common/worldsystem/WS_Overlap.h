// The geometry tests that the trigger and texture node kinds share.
// Rectangles are four floats (cx, cy, cx + w, cy - h): a centre, a width
// and a height, so that the half extents are (third - first) / 2 and
// (second - fourth) / 2. Angles are radians, positive from x toward y.
#pragma once

#include <span>

struct XVector3f;

namespace WS_Overlap {

struct Rect4 {
  float f[4];
};

// True exactly when rectangle A turned by fAngleA about its centre and B
// turned by fAngleB share at least one point (touching edges count).
bool RotatedRectsOverlap(const Rect4& a, const Rect4& b, float fAngleA, float fAngleB);
// Whether any rectangle of set A, each turned by fAngleA, meets any of set
// B, each turned by fAngleB, as RotatedRectsOverlap tells for each pair;
// the turns and each rectangle's shadows are worked out once, and pairs
// whose centres lie beyond both rectangles' reach are passed over.
bool AnyPairOverlaps(std::span<const Rect4> a, float fAngleA, std::span<const Rect4> b, float fAngleB);
// True when any of the rectangle record's five points (x, y), (x -/+ e1,
// y -/+ e2) lies within fMaxAngle of the unit direction, seen from the
// probe (the vector's y is negated: screen rows grow downward). A point on
// the probe itself is reported and skipped.
bool ConeContainsRect(float fProbeX, float fProbeY, float fDirX, float fDirY, float fMaxAngle,
                      const Rect4& rect);

}  // namespace WS_Overlap

// The names the node kinds call.
inline bool WS_RotatedRectsOverlap(const WS_Overlap::Rect4& a, const WS_Overlap::Rect4& b, float fAngleA,
                                   float fAngleB) {
  return WS_Overlap::RotatedRectsOverlap(a, b, fAngleA, fAngleB);
}
inline bool WS_ConeContainsRect(float fProbeX, float fProbeY, float fDirX, float fDirY, float fMaxAngle,
                                const WS_Overlap::Rect4& rect) {
  return WS_Overlap::ConeContainsRect(fProbeX, fProbeY, fDirX, fDirY, fMaxAngle, rect);
}
