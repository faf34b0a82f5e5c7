#include "tools/content/ContentShapes.h"

#include <algorithm>
#include <cmath>

#include "qeb/xmath/XMath.h"

namespace Content {

namespace {

using XMath::kPi;
using V3 = std::array<float, 3>;

V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Scale(const V3& a, float f) { return {a[0] * f, a[1] * f, a[2] * f}; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Unit(const V3& a, const V3& fallback = {0.0f, 1.0f, 0.0f}) {
  const float f = std::sqrt(Dot(a, a));
  return f > 1e-12f ? Scale(a, 1.0f / f) : fallback;
}

// A grid of (rings + 1) x (segments + 1) corners, closed around; each quad
// becomes two triangles, a degenerate one (at a pole) none.
struct ContentGrid {
  uint32_t uRings = 0, uSegments = 0;
  std::vector<Corner> corners;
  const Corner& At(uint32_t r, uint32_t s) const { return corners[r * (uSegments + 1) + s]; }
};

void EmitGrid(const ContentGrid& grid, const V3& offset, std::vector<Triangle>& rOut) {
  auto emit = [&](const Corner& a, const Corner& b, const Corner& c) {
    const V3 e = Cross(Sub(b.p, a.p), Sub(c.p, a.p));
    if (Dot(e, e) < 1e-14f) return;
    Triangle t{a, b, c};
    for (Corner& k : t) k.p = Add(k.p, offset);
    rOut.push_back(t);
  };
  for (uint32_t r = 0; r < grid.uRings; ++r)
    for (uint32_t s = 0; s < grid.uSegments; ++s) {
      const Corner& a = grid.At(r, s);
      const Corner& b = grid.At(r, s + 1);
      const Corner& c = grid.At(r + 1, s + 1);
      const Corner& d = grid.At(r + 1, s);
      emit(a, b, c);
      emit(a, c, d);
    }
}

// A surface of revolution about y: profile points (radius, height) from
// bottom to top, the normals from the profile's slope.
ContentGrid Revolve(const std::vector<std::array<float, 2>>& profile, uint32_t uSegments) {
  ContentGrid grid;
  grid.uRings = static_cast<uint32_t>(profile.size()) - 1;
  grid.uSegments = uSegments;
  for (size_t r = 0; r < profile.size(); ++r) {
    const auto& lo = profile[r == 0 ? 0 : r - 1];
    const auto& hi = profile[r + 1 < profile.size() ? r + 1 : r];
    // The outward normal in the (radius, height) plane: the slope turned.
    const float dr = hi[0] - lo[0], dy = hi[1] - lo[1];
    float nr = dy, ny = -dr;
    const float f = std::sqrt(nr * nr + ny * ny);
    if (f > 0.0f) {
      nr /= f;
      ny /= f;
    } else {
      nr = 1.0f;
      ny = 0.0f;
    }
    for (uint32_t s = 0; s <= uSegments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s % uSegments) / static_cast<float>(uSegments);
      const float c = std::cos(a), sn = std::sin(a);
      // Counter-clockwise seen from outside: the angle runs from +z to +x.
      grid.corners.push_back(Corner{{profile[r][0] * sn, profile[r][1], profile[r][0] * c}, Unit({nr * sn, ny, nr * c})});
    }
  }
  return grid;
}

// The unit sphere's grid, to be mapped.
// The unit sphere's rings from uFrom up to uTo (0: the top pole).
ContentGrid Sphere(uint32_t uSegments, uint32_t uFrom = 0, uint32_t uTo = 0) {
  const uint32_t uRings = std::max(3u, uSegments / 2);
  if (uTo == 0 || uTo > uRings) uTo = uRings;
  if (uFrom >= uTo) uFrom = 0;
  std::vector<std::array<float, 2>> profile;
  for (uint32_t r = uFrom; r <= uTo; ++r) {
    const float a = kPi * static_cast<float>(r) / static_cast<float>(uRings) - kPi / 2.0f;
    profile.push_back({r == 0 || r == uRings ? 0.0f : std::cos(a), std::sin(a)});
  }
  ContentGrid grid = Revolve(profile, uSegments);
  for (Corner& c : grid.corners) c.n = Unit(c.p);
  return grid;
}

void Ellipsoid(const Part& part, std::vector<Triangle>& rOut) {
  ContentGrid grid = Sphere(part.uSegments, part.uRingFrom, part.uRingTo);
  const V3 r{part.afSize[0], part.afSize[1], part.afSize[2]};
  for (Corner& c : grid.corners) {
    c.n = Unit({c.p[0] / r[0], c.p[1] / r[1], c.p[2] / r[2]}, c.n);
    c.p = {c.p[0] * r[0], c.p[1] * r[1], c.p[2] * r[2]};
  }
  EmitGrid(grid, {part.afAt[0], part.afAt[1], part.afAt[2]}, rOut);
}

// A box of half sizes Size with corners rounded by Radius: each direction of
// the sphere lands on the inner box's corner nearest it, pushed out by the
// radius along the direction.
void RoundedBox(const Part& part, std::vector<Triangle>& rOut) {
  ContentGrid grid = Sphere(part.uSegments);
  const float fRadius = std::max(0.0f, part.fRadius);
  V3 inner;
  for (int k = 0; k < 3; ++k) inner[k] = std::max(0.0f, part.afSize[k] - fRadius);
  for (Corner& c : grid.corners) {
    const V3 n = c.n;
    V3 p;
    // A sharper grid near the faces: the direction squared out towards the box.
    for (int k = 0; k < 3; ++k) p[k] = (n[k] > 0.0f ? inner[k] : -inner[k]) * std::min(1.0f, std::fabs(n[k]) * 4.0f);
    c.p = Add(p, Scale(n, fRadius));
  }
  EmitGrid(grid, {part.afAt[0], part.afAt[1], part.afAt[2]}, rOut);
}

// A capsule up y from 0 to Size.y: a cylinder of Radius with half spheres.
void Capsule(const Part& part, std::vector<Triangle>& rOut) {
  const uint32_t uCap = std::max(2u, part.uSegments / 4);
  std::vector<std::array<float, 2>> profile;
  const float r = part.fRadius, h = std::max(part.afSize[1], 0.0f);
  for (uint32_t i = 0; i <= uCap; ++i) {
    const float a = -kPi / 2.0f + kPi / 2.0f * static_cast<float>(i) / static_cast<float>(uCap);
    profile.push_back({i == 0 ? 0.0f : r * std::cos(a), r + r * std::sin(a) - r});
  }
  for (uint32_t i = 0; i <= uCap; ++i) {
    const float a = kPi / 2.0f * static_cast<float>(i) / static_cast<float>(uCap);
    profile.push_back({i == uCap ? 0.0f : r * std::cos(a), h + r * std::sin(a)});
  }
  EmitGrid(Revolve(profile, part.uSegments), {part.afAt[0], part.afAt[1], part.afAt[2]}, rOut);
}

void Lathe(const Part& part, std::vector<Triangle>& rOut) {
  std::vector<std::array<float, 2>> profile;
  for (const auto& p : part.points) profile.push_back({std::max(0.0f, p[0]), p[1]});
  EmitGrid(Revolve(profile, part.uSegments), {part.afAt[0], part.afAt[1], part.afAt[2]}, rOut);
}

// A convex outline in x, y (counter-clockwise) from z = -Depth/2 to +Depth/2:
// two caps and the sides, flat shaded.
void Extrusion(const Part& part, std::vector<Triangle>& rOut) {
  const V3 at{part.afAt[0], part.afAt[1], part.afAt[2]};
  // A plate is the front face alone, in the part's plane.
  const bool bPlate = part.eShape == Shape::kPlate;
  const float z = bPlate ? 0.0f : part.fDepth / 2.0f;
  const auto& pts = part.points;
  auto add = [&](const V3& a, const V3& b, const V3& c) {
    const V3 e = Cross(Sub(b, a), Sub(c, a));
    if (Dot(e, e) < 1e-14f) return;
    const V3 n = Unit(e);
    rOut.push_back(Triangle{Corner{Add(a, at), n}, Corner{Add(b, at), n}, Corner{Add(c, at), n}});
  };
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    add({pts[0][0], pts[0][1], z}, {pts[i][0], pts[i][1], z}, {pts[i + 1][0], pts[i + 1][1], z});
    if (!bPlate) add({pts[0][0], pts[0][1], -z}, {pts[i + 1][0], pts[i + 1][1], -z}, {pts[i][0], pts[i][1], -z});
  }
  if (bPlate) return;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    add({a[0], a[1], -z}, {b[0], b[1], -z}, {b[0], b[1], z});
    add({a[0], a[1], -z}, {b[0], b[1], z}, {a[0], a[1], z});
  }
}

// A tube along the points, its radius going from Radius to EndRadius, each
// ring square to the path, the ends closed.
void Sweep(const Part& part, std::vector<Triangle>& rOut) {
  const auto& pts = part.points;
  const size_t n = pts.size();
  ContentGrid grid;
  grid.uSegments = part.uSegments;
  grid.uRings = static_cast<uint32_t>(n + 1);
  V3 side{0.0f, 0.0f, 1.0f};
  std::vector<V3> centres;
  std::vector<V3> axes;
  for (size_t i = 0; i < n; ++i) {
    const V3 prev = {pts[i == 0 ? 0 : i - 1][0], pts[i == 0 ? 0 : i - 1][1], pts[i == 0 ? 0 : i - 1][2]};
    const V3 next = {pts[i + 1 < n ? i + 1 : i][0], pts[i + 1 < n ? i + 1 : i][1], pts[i + 1 < n ? i + 1 : i][2]};
    centres.push_back({pts[i][0], pts[i][1], pts[i][2]});
    axes.push_back(Unit(Sub(next, prev)));
  }
  auto ring = [&](const V3& c, const V3& axis, float r, bool bCap) {
    // A side square to the axis, carried along so the rings do not twist.
    V3 u = Unit(Sub(side, Scale(axis, Dot(side, axis))), Unit(Cross(axis, {1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 1.0f}));
    side = u;
    const V3 v = Cross(axis, u);
    for (uint32_t s = 0; s <= grid.uSegments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s % grid.uSegments) / static_cast<float>(grid.uSegments);
      const V3 d = Add(Scale(u, std::cos(a)), Scale(v, std::sin(a)));
      grid.corners.push_back(Corner{bCap ? c : Add(c, Scale(d, r)), bCap ? Unit(Scale(axis, -1.0f)) : d});
    }
  };
  ring(centres.front(), axes.front(), 0.0f, true);
  for (size_t i = 0; i < n; ++i) {
    const float f = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    ring(centres[i], axes[i], part.fRadius + (part.fEndRadius - part.fRadius) * f, false);
  }
  ring(centres.back(), axes.back(), 0.0f, true);
  for (uint32_t s = 0; s <= grid.uSegments; ++s) grid.corners[grid.corners.size() - 1 - s].n = axes.back();
  EmitGrid(grid, {part.afAt[0], part.afAt[1], part.afAt[2]}, rOut);
}

}  // namespace

void MakeShape(const Part& part, std::vector<Triangle>& rOut) {
  switch (part.eShape) {
    case Shape::kEllipsoid: Ellipsoid(part, rOut); break;
    case Shape::kCapsule: Capsule(part, rOut); break;
    case Shape::kRoundedBox: RoundedBox(part, rOut); break;
    case Shape::kLathe: Lathe(part, rOut); break;
    case Shape::kExtrusion:
    case Shape::kPlate: Extrusion(part, rOut); break;
    case Shape::kSweep: Sweep(part, rOut); break;
  }
}

}  // namespace Content
