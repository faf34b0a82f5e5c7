#include "game/render/RopeRibbon.h"

#include <algorithm>
#include <cmath>

#include "game/render/RopePoints.h"
#include "game/world/LegacyLandscape.h"

namespace {

struct RibbonVec {
  double x = 0.0;
  double y = 0.0;
};

bool IsFinitePoint(const RibbonVec& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void RopeRibbon::FillIndices(uint16_t auIndices[kMaxIndices]) {
  for (uint32_t k = 0; k < kMaxQuads; ++k) {
    const uint16_t b = static_cast<uint16_t>(4 * k);
    const uint16_t tri[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                             static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
    std::copy(tri, tri + 6, auIndices + 6 * k);
  }
}

void RopeRibbon::ResetTexCoords() {
  static const float kCorner[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  for (uint32_t i = 0; i < kMaxVertices; ++i) {
    m_TexCoords[i][0] = kCorner[i % 4][0];
    m_TexCoords[i][1] = kCorner[i % 4][1];
  }
}

bool RopeRibbon::Walk(const RopePoints& points) {
  m_QuadCount = 0;
  m_FoldCount = 0;
  m_bStoppedAtBadPoint = false;
  const uint32_t uCount = std::min(points.m_Count, RopePoints::kMaxRopePoints);
  if (uCount < 2) return false;
  const uint32_t n = uCount - 1;
  auto world = [&](uint32_t i) {
    const CollisionVec2 w = LegacyLandscape::LegacyToWorld(points.m_Points[i][0], points.m_Points[i][1]);
    return RibbonVec{w.x, w.y};
  };
  // A joint's pair: the point ± the normal, at the joint's depth and v.
  auto setPair = [&](uint32_t uFirst, const RibbonVec& p, const RibbonVec& normal, float z, float v) {
    const RibbonVec side[2] = {{p.x + normal.x, p.y + normal.y}, {p.x - normal.x, p.y - normal.y}};
    for (uint32_t s = 0; s < 2; ++s) {
      m_Positions[uFirst + s][0] = static_cast<float>(side[s].x);
      m_Positions[uFirst + s][1] = static_cast<float>(side[s].y);
      m_Positions[uFirst + s][2] = z;
      m_TexCoords[uFirst + s][0] = s == 0 ? 1.0f : 0.0f;
      m_TexCoords[uFirst + s][1] = v;
    }
  };

  RibbonVec prev;  // the previous direction, zero until the first joint
  bool bHavePrev = false;
  uint32_t h = 0;
  double v = 0.0;
  RibbonVec lastPoint, lastNormal;
  uint32_t uLastIndex = 0;
  for (uint32_t i = 0; i < n && h < kMaxQuads;) {
    const RibbonVec a = world(i), b = world(i + 1);
    if (!IsFinitePoint(a) || !IsFinitePoint(b)) {
      m_bStoppedAtBadPoint = true;
      break;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fLength = std::hypot(dx, dy);
    if (fLength < kShortestSegment) {
      ++i;
      continue;
    }
    // A v beyond the float range (points far outside any landscape) would
    // leave the texture undefined: the ribbon ends there as at a bad point.
    const double vNext = v + fLength * kVPerUnit;
    if (!std::isfinite(static_cast<float>(vNext)) || !std::isfinite(static_cast<float>(b.x + kHalfWidth)) ||
        !std::isfinite(static_cast<float>(b.y + kHalfWidth))) {
      m_bStoppedAtBadPoint = true;
      break;
    }
    const RibbonVec d{dx / fLength, dy / fLength};
    const bool bFold = bHavePrev && d.x * prev.x + d.y * prev.y < 0.0 && m_FoldCount < kMaxFolds;
    // A fold draws this joint with the old direction first.
    const RibbonVec dJoint = bFold ? prev : d;
    const RibbonVec from = bHavePrev ? prev : dJoint;
    RibbonVec j{(from.x + dJoint.x) * 0.5, (from.y + dJoint.y) * 0.5};
    const double fMean = std::hypot(j.x, j.y);
    if (fMean < 1e-6) {
      // Directions that cancel out: the segment's own normal.
      j = d;
    } else {
      j = {j.x / fMean, j.y / fMean};
    }
    const RibbonVec normal{j.y * kHalfWidth, -j.x * kHalfWidth};
    const float z = static_cast<float>(i) / static_cast<float>(n) * kFarDepth;
    const float fV = static_cast<float>(v);
    if (h > 0) setPair(4 * h - 2, a, normal, z, fV);
    setPair(4 * h, a, normal, z, fV);
    if (h == 0) {
      m_Grapple[0] = static_cast<float>(a.x);
      m_Grapple[1] = static_cast<float>(a.y);
      m_Grapple[2] = 0.0f;
      m_GrappleAngle = static_cast<float>(std::atan2(j.x, -j.y));
    }
    ++h;
    lastNormal = normal;
    prev = d;
    bHavePrev = true;
    if (bFold) {
      ++m_FoldCount;  // the same segment again, with its own direction
    } else {
      v = vNext;
      lastPoint = b;
      uLastIndex = i + 1;
      ++i;
    }
  }
  m_QuadCount = h;
  if (h == 0) return false;
  // The last quad's far pair: the last point reached, at its depth.
  const float zLast = static_cast<float>(uLastIndex) / static_cast<float>(n) * kFarDepth;
  setPair(4 * h - 2, lastPoint, lastNormal, zLast, static_cast<float>(v));
  return true;
}
