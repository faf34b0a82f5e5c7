// The ray-trace action: triangles captured below a node, rays answered
// through a lazily split kd-tree with the nearest hit.
#include "qeb/xsaux/XRayTraceAction.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XVertexDataSet.h"

namespace {

using Tri = auxtest::Triangle;

// A square wall in the plane x = fX over y, z in [lo, hi], as two
// triangles facing -x (a ray going +x sees their front).
std::vector<Tri> WallAt(float fX, float lo = 0.0f, float hi = 1.0f) {
  return {Tri{XCoord3f{fX, lo, lo}, XCoord3f{fX, lo, hi}, XCoord3f{fX, hi, lo}},
          Tri{XCoord3f{fX, hi, lo}, XCoord3f{fX, lo, hi}, XCoord3f{fX, hi, hi}}};
}

struct Scene {
  XGroup* pRoot = nullptr;
  XRayTraceAction* pTrace = nullptr;
  std::vector<XShape*> shapes;  // not counted: the root holds them
  explicit Scene(const std::vector<std::vector<Tri>>& shapeTriangles) {
    pRoot = auxtest::New<XGroup>();
    for (const auto& triangles : shapeTriangles) {
      XShape* pShape = auxtest::TriangleShape(triangles, false);
      shapes.push_back(pShape);
      auxtest::AddChild(pRoot, pShape);
      pShape->Release();
    }
    pTrace = auxtest::NewAction<XRayTraceAction>();
    EXPECT_EQ(pTrace->Apply(pRoot), S_OK);
  }
  ~Scene() {
    pTrace->Release();
    pRoot->Release();
  }
  // The shape hit (null on a miss).
  XShape* Cast(XCoord3f o, XCoord3f d, float fMin = 0.001f, float fMax = 1e20f, float* pPoint = nullptr) {
    XShape* pHit = nullptr;
    const float origin[3] = {o.x, o.y, o.z}, direction[3] = {d.x, d.y, d.z};
    return pTrace->CastRay(origin, direction, fMin, fMax, &pHit, pPoint) ? pHit : nullptr;
  }
};

TEST(XRayTraceActionTest, ARayAlongAFlatBoxMissesOutsideItsSlabAndHitsInside) {
  Scene scene({WallAt(5.0f)});
  float point[3] = {};
  EXPECT_EQ(scene.Cast({0, 0.2f, 0.3f}, {1, 0, 0}, 0.001f, 1e20f, point), scene.shapes[0]);
  EXPECT_FLOAT_EQ(point[0], 5.0f);
  EXPECT_EQ(scene.Cast({0, 2.0f, 0.3f}, {1, 0, 0}), nullptr) << "outside the y slab";
  EXPECT_EQ(scene.Cast({0, 0.2f, 0.3f}, {-1, 0, 0}), nullptr) << "behind the origin";
}

TEST(XRayTraceActionTest, FaceModesAndTheEndsOfTheRange) {
  Scene scene({WallAt(5.0f)});
  struct Case {
    int32_t iMode;
    float fDirection;  // +1 sees the front, -1 the back
    bool bHit;
  };
  const Case kCases[] = {{0, 1, true}, {0, -1, false}, {1, 1, true}, {1, -1, true}, {2, 1, true}, {2, -1, false}};
  for (const Case& c : kCases) {
    scene.pTrace->SetFaceMode(c.iMode);
    const XCoord3f origin{c.fDirection > 0 ? 0.0f : 10.0f, 0.4f, 0.3f};
    EXPECT_EQ(scene.Cast(origin, {c.fDirection, 0, 0}) != nullptr, c.bHit)
        << "mode " << c.iMode << " direction " << c.fDirection;
  }
  scene.pTrace->SetFaceMode(1);
  EXPECT_EQ(scene.Cast({5, 0.4f, 0.3f}, {1, 0, 0}, -1.0f, 1.0f), nullptr) << "t = 0 is no hit";
  EXPECT_NE(scene.Cast({0, 0.4f, 0.3f}, {1, 0, 0}, 5.0f, 6.0f), nullptr) << "t = tMin";
  EXPECT_NE(scene.Cast({0, 0.4f, 0.3f}, {1, 0, 0}, 1.0f, 5.0f), nullptr) << "t = tMax";
  EXPECT_EQ(scene.Cast({0, 0.4f, 0.3f}, {1, 0, 0}, 1.0f, 4.99f), nullptr);
}

TEST(XRayTraceActionTest, ElevenTrianglesThatCannotPutFiveOnEachSideStayALeaf) {
  std::vector<Tri> stack;
  // Every triangle starts at 0 on every axis: none lies wholly above
  // another's start.
  for (int i = 0; i < 11; ++i) {
    const float f = 1.0f + 0.01f * i;
    stack.push_back(Tri{XCoord3f{0, 0, 0}, XCoord3f{f, 1, 0.5f}, XCoord3f{0.5f, 1, f}});
  }
  Scene scene({stack});
  scene.Cast({-1, 0.5f, 0.5f}, {1, 0, 0});
  EXPECT_EQ(scene.pTrace->m_RayNodes[0].m_Kind, 4);
}

TEST(XRayTraceActionTest, AGraphWithoutTrianglesMissesEveryRay) {
  Scene scene({});
  EXPECT_EQ(scene.pTrace->m_RayNodes[0].m_Min[0], 1e30f);
  EXPECT_EQ(scene.Cast({0, 0, 0}, {1, 0, 0}), nullptr);
  EXPECT_EQ(scene.Cast({0, 0, 0}, {0, -1, 0}), nullptr);
}

// A slanted triangle A across the split at x = 5 is met by the ray at
// x = 7.0625, beyond the low leaf, and a wall B at x = 6 lies in the high
// leaf only: B is the answer, and without B, A is found in the high leaf
// although the low leaf tested it first.
void SplitAtFive(Scene& scene, bool bWithWall) {
  XRayTraceAction::RayNode& root = scene.pTrace->m_RayNodes[0];
  XRayTraceAction::RayNode low = root, high = root;
  low.m_Max[0] = high.m_Min[0] = 5.0f;
  low.m_Kind = high.m_Kind = 4;
  low.m_Triangles = {0};
  high.m_Triangles = bWithWall ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{0};
  root.m_Kind = 0;
  root.m_Split = 5.0f;
  root.m_Child[0] = 1;
  root.m_Child[1] = 2;
  root.m_Triangles.clear();
  scene.pTrace->m_RayNodes.push_back(low);
  scene.pTrace->m_RayNodes.push_back(high);
}

TEST(XRayTraceActionTest, TheNearestHitWinsAlsoWhenAFarTriangleCrossesTheSplit) {
  // Through x = 8 at z = -1, slanting back to x = 0.5 at z = 3.
  const std::vector<Tri> slanted = {Tri{XCoord3f{8, -1, -1}, XCoord3f{0.5f, 0.5f, 3}, XCoord3f{8, 3, -1}}};
  Scene scene({slanted, WallAt(6.0f, -2.0f, 2.0f)});
  SplitAtFive(scene, true);
  float point[3] = {};
  EXPECT_EQ(scene.Cast({-1, 0.5f, -0.5f}, {1, 0, 0}, 0.001f, 1e20f, point), scene.shapes[1]);
  EXPECT_FLOAT_EQ(point[0], 6.0f);
  Scene without({slanted});
  SplitAtFive(without, false);
  EXPECT_EQ(without.Cast({-1, 0.5f, -0.5f}, {1, 0, 0}, 0.001f, 1e20f, point), without.shapes[0]);
  EXPECT_NEAR(point[0], 7.0625f, 1e-4f);
  EXPECT_EQ(without.pTrace->m_RayTriangles[0].m_RayId, without.pTrace->m_RayId) << "tested by this query";
}

// Random rays through a split tree answer as one leaf holding every
// triangle does.
TEST(XRayTraceActionTest, ASplitTreeAnswersAsAnUnsplitOne) {
  std::vector<std::vector<Tri>> shapes;
  uint32_t seed = 7;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 300; ++i) {
    const XCoord3f a{next() * 10, next() * 10, next() * 10};
    shapes.push_back({Tri{a, XCoord3f{a.x + next() * 2 - 1, a.y + next() * 2 - 1, a.z + next()},
                          XCoord3f{a.x + next() - 0.5f, a.y + next(), a.z + next() * 2 - 1}}});
  }
  Scene split(shapes), whole(shapes);
  whole.pTrace->m_RayNodes[0].m_Kind = 4;  // one leaf of everything
  uint32_t uHits = 0;
  for (int r = 0; r < 400; ++r) {
    const XCoord3f o{next() * 10, next() * 10, next() * 10};
    const XCoord3f d{next() * 2 - 1, next() * 2 - 1, next() * 2 - 1};
    float p[3] = {}, q[3] = {};
    XShape* pSplit = split.Cast(o, d, 0.001f, 1e20f, p);
    XShape* pWhole = whole.Cast(o, d, 0.001f, 1e20f, q);
    // The same triangle of the same place in the list answers.
    const auto index = [](const Scene& s, XShape* pShape) {
      for (size_t i = 0; i < s.shapes.size(); ++i)
        if (s.shapes[i] == pShape) return static_cast<int>(i);
      return -1;
    };
    ASSERT_EQ(index(split, pSplit), index(whole, pWhole)) << "ray " << r;
    if (pSplit != nullptr) {
      ++uHits;
      EXPECT_FLOAT_EQ(p[0], q[0]);
    }
  }
  EXPECT_GT(uHits, 50u);
  EXPECT_GT(split.pTrace->m_RayNodes.size(), 20u);
}

}  // namespace
