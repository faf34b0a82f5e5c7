// XBoundBox, XBoundSphere, XFrustum and the plane builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XBoundSphere.h"
#include "qeb/xmath/XFrustum.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XPlane.h"
#include "qeb/xmath/XRay.h"

namespace {

// Checks the bounding volumes and plane helpers against results worked out by hand. Boxes are
// built from float, short, strided and transformed points; spheres from points, boxes and unions;
// frustums are turned into planes and used to classify points and boxes. Empty volumes run through
// the box, sphere and frustum cases, because builders given no input must yield them and later
// steps must accept them. Many inputs are small integers or powers of two, so that results can be
// compared exactly.
constexpr float kShort = 1.0f / 32768.0f;

// With the default tolerance of zero both corners must match exactly; pass a tolerance once the
// expected numbers can round.
bool BoxEq(const XBoundBox& b, XVector3f lo, XVector3f hi, float tol = 0.0f) {
  return b.GetMin().IsEqual(lo, tol) && b.GetMax().IsEqual(hi, tol);
}

// --- boxes -------------------------------------------------------------------

TEST(XBoundBox, EmptyConstant) {
  EXPECT_TRUE(XBoundBox::c_Empty.IsEmpty());
  // The corners are inverted, largest float as minimum and its negative as maximum, so the first
  // Extend replaces both without a special case.
  EXPECT_EQ(XBoundBox::c_Empty.min_x, 3.4028235e38f);
  EXPECT_EQ(XBoundBox::c_Empty.max_z, -3.4028235e38f);
  XBoundBox b;
  b.Extend({1, 2, 3});
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_TRUE(BoxEq(b, {1, 2, 3}, {1, 2, 3}));
}

TEST(XBoundBox, FloatBuildersStartEmpty) {
  XBoundBox b;
  // A filled box comes first, to show that a builder discards the old contents even when it gets
  // no points.
  b.Set({0, 0, 0}, {1, 1, 1});
  b.SetFromPoints(nullptr, 0);
  EXPECT_TRUE(b.IsEmpty());

  const XVector3f pts[] = {{1, 5, -3}, {2, -1, 4}, {0, 0, 0}};
  b.SetFromPoints(pts, 3);
  EXPECT_TRUE(BoxEq(b, {0, -1, -3}, {2, 5, 4}));

  // The fourth components lie far outside the other values, so they would show in the box if they
  // were read as coordinates.
  const XVector4f verts[] = {{1, 5, -3, 99}, {2, -1, 4, -99}};
  b.SetFromVertices(verts, 2);
  EXPECT_TRUE(BoxEq(b, {1, -1, -3}, {2, 5, 4}));

  // Each record is 16 bytes with a 12-byte position. Stepping by anything but the given stride
  // would read the extra field as a coordinate.
  struct Record {
    float p[3];
    uint32_t extra;
  };
  const Record recs[] = {{{1, 1, 1}, 7}, {{-2, 3, 0}, 8}};
  b.SetFromStridedPoints(recs, 2, sizeof(Record));
  EXPECT_TRUE(BoxEq(b, {-2, 1, 0}, {1, 3, 1}));

  XMatrix43f m;
  m.SetTranslation(10, 0, 0);
  b.SetFromTransformedPoints(pts, 3, m);
  EXPECT_TRUE(BoxEq(b, {10, -1, -3}, {12, 5, 4}));
  // These vertices lack the origin that pts holds, so the smallest x is 1 + 10 = 11 here and 10
  // above.
  b.SetFromTransformedVertices(verts, 2, m);
  EXPECT_TRUE(BoxEq(b, {11, -1, -3}, {12, 5, 4}));
}

TEST(XBoundBox, ShortBuilders) {
  // The four-component points of the edge list: the fourth never counts.
  const XVector4s v4[] = {{1, 5, -3, 9}, {2, -1, 4, -7}};
  XBoundBox b;
  b.SetFromShortVertices(v4, 2, {1, 1, 1});
  // Scaled shorts are multiplied by scale / 32768. That factor is a power of two, which keeps the
  // comparison exact.
  EXPECT_TRUE(BoxEq(b, {1 * kShort, -1 * kShort, -3 * kShort}, {2 * kShort, 5 * kShort, 4 * kShort}));

  const XVector3s v3[] = {{1, 5, -3}, {2, -1, 4}};
  b.SetFromShortPoints(v3, 2, {2, 4, 8});
  // The scale applies per axis: y runs from -1 * 4 to 5 * 4 and z from -3 * 8 to 4 * 8, in units
  // of 1/32768.
  EXPECT_TRUE(BoxEq(b, {2 * kShort, -4 * kShort, -24 * kShort}, {4 * kShort, 20 * kShort, 32 * kShort}));

  // Shift by 2 (and 34, taken modulo 32).
  b.SetFromShiftedShortPoints(v3, 2, 2);
  // A shift divides by a power of two without the 1/32768 factor: by 2 means a quarter, so y runs
  // from -1/4 to 5/4.
  EXPECT_TRUE(BoxEq(b, {0.25f, -0.25f, -0.75f}, {0.5f, 1.25f, 1.0f}));
  XBoundBox b34;
  b34.SetFromShiftedShortPoints(v3, 2, 34);
  EXPECT_EQ(b34, b);
  b.SetFromShiftedShortVertices(v4, 2, 0);
  EXPECT_TRUE(BoxEq(b, {1, -1, -3}, {2, 5, 4}));

  // One point: a box of zero size at that point.
  b.SetFromShiftedShortPoints(v3, 1, 0);
  EXPECT_TRUE(BoxEq(b, {1, 5, -3}, {1, 5, -3}));
  // No point: the empty box (nothing is read).
  b.SetFromShortPoints(nullptr, 0, {1, 1, 1});
  EXPECT_TRUE(b.IsEmpty());

  // A negative scale converts the integer extremes as they are.
  b.SetFromShortPoints(v3, 2, {-1, 1, 1});
  // On x the minimum now lies above the maximum, since the corners are not sorted again after
  // scaling.
  EXPECT_EQ(b.min_x, -1 * kShort);
  EXPECT_EQ(b.max_x, -2 * kShort);
}

// Here the extremes are taken after each point is transformed, so a mirroring matrix still gives
// ordered corners: x values 1 and 2 become -1 and -2, and the minimum is -2.
TEST(XBoundBox, TransformedShortBuildersTakeFloatExtremes) {
  const XVector3s v3[] = {{1, 5, -3}, {2, -1, 4}};
  XMatrix43f flip;
  flip.SetScale(-1, 1, 1);
  flip.Translate(0, 0, 100);
  XBoundBox b;
  b.SetFromTransformedShiftedShortPoints(v3, 2, 0, flip);
  EXPECT_TRUE(BoxEq(b, {-2, -1, 97}, {-1, 5, 104}));
  // A scale of 32768 cancels the 1/32768 factor, so this must equal the result with shift 0.
  b.SetFromTransformedShortPoints(v3, 2, {32768, 32768, 32768}, flip);
  EXPECT_TRUE(BoxEq(b, {-2, -1, 97}, {-1, 5, 104}));
  const XVector4s v4[] = {{1, 5, -3, 9}, {2, -1, 4, -7}};
  b.SetFromTransformedShiftedShortVertices(v4, 2, 1, flip);
  EXPECT_TRUE(BoxEq(b, {-1, -0.5f, 98.5f}, {-0.5f, 2.5f, 102}));
  b.SetFromTransformedShortVertices(v4, 2, {32768, 32768, 32768}, flip);
  EXPECT_TRUE(BoxEq(b, {-2, -1, 97}, {-1, 5, 104}));
  b.SetFromTransformedShortVertices(v4, 0, {1, 1, 1}, flip);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(XBoundBox, FromSphereAndTransformed) {
  XBoundBox b;
  b.SetFromSphere(XBoundSphere{1, 2, 3, 2});
  EXPECT_TRUE(BoxEq(b, {-1, 0, 1}, {3, 4, 5}));
  b.SetFromSphere(XBoundSphere::c_Empty);
  EXPECT_TRUE(b.IsEmpty());

  XBoundBox src;
  src.Set({-1, -1, -1}, {1, 2, 3});
  XMatrix43f m;
  m.SetScale(-2, 1, 1);
  m.Translate(5, 0, 0);
  b.SetTransformed(m, src);
  // The mirrored x extent swaps ends: -1 becomes 2 + 5 = 7 and 1 becomes -2 + 5 = 3. The
  // translation added after the scale is not scaled itself.
  EXPECT_TRUE(BoxEq(b, {3, -1, -1}, {7, 2, 3}));
}

// --- spheres -------------------------------------------------------------------

TEST(XBoundSphere, Union) {
  const XBoundSphere s{1, 2, 3, 4};
  XBoundSphere r;
  // An empty sphere is neutral on either side of a union.
  r.SetUnion(XBoundSphere::c_Empty, s);
  EXPECT_EQ(r, s);
  r.SetUnion(s, XBoundSphere::c_Empty);
  EXPECT_EQ(r, s);
  r.SetUnion(s, s);
  EXPECT_EQ(r, s);
  r.SetUnion(XBoundSphere{0, 0, 0, 1}, XBoundSphere{4, 0, 0, 1});
  // Along x the pair spans -1 to 5, which gives centre 2 and radius 3.
  EXPECT_EQ(r, (XBoundSphere{2, 0, 0, 3}));
  // One holds the other: the larger is returned unchanged.
  const XBoundSphere big{0, 0, 0, 10}, small{1, 1, 1, 2};
  r.SetUnion(small, big);
  EXPECT_EQ(r, big);
  r.SetUnion(big, small);
  EXPECT_EQ(r, big);
  // In place.
  r = XBoundSphere{0, 0, 0, 1};
  // The destination is also an input, so SetUnion must not overwrite it before reading it. The
  // span -1 to 7 on y gives centre 3 and radius 4.
  r.SetUnion(r, XBoundSphere{0, 6, 0, 1});
  EXPECT_EQ(r, (XBoundSphere{0, 3, 0, 4}));
}

TEST(XBoundSphere, FromPoints) {
  // All coordinates are negative, which catches a search for the maximum that starts from zero or
  // from the smallest positive float.
  const XVector3f neg[] = {{-4, -1, -1}, {-2, -1, -1}};
  XBoundSphere s;
  s.SetFromPoints(neg, 2);
  EXPECT_EQ(s, (XBoundSphere{-3, -1, -1, 1}));

  // Every point ends inside, whatever the spread.
  std::vector<XVector3f> pts;
  // The remainders scatter the points in a repeatable way, with x in -5 to 5, y in 0 to 6 and z in
  // -6 to 0.
  for (int i = 0; i < 50; ++i)
    pts.push_back({static_cast<float>((i * 37) % 11) - 5.0f, static_cast<float>((i * 53) % 7),
                   static_cast<float>((i * 17) % 13) * -0.5f});
  s.SetFromPoints(pts.data(), static_cast<uint32_t>(pts.size()));
  for (const XVector3f& p : pts) EXPECT_LE((p - s.GetCentre()).Length(), s.Radius * 1.00001f);

  const XVector3f one[] = {{5, 6, 7}};
  s.SetFromPoints(one, 1);
  // A single point gives radius zero, which is still a valid sphere; only a count of zero gives an
  // empty one.
  EXPECT_EQ(s, (XBoundSphere{5, 6, 7, 0}));
  s.SetFromPoints(nullptr, 0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(XBoundSphere, FromBox) {
  XBoundSphere s{7, 7, 7, 1};
  s.SetFromBox(XBoundBox::c_Empty);
  // An empty box only marks the sphere as empty through its radius.
  EXPECT_EQ(s.Radius, -1.0f);
  EXPECT_EQ(s.x, 7.0f) << "centre kept";
  XBoundBox b;
  b.Set({0, 0, 0}, {2, 4, 4});
  s.SetFromBox(b);
  // The radius is half the box diagonal: the length of (1, 2, 2) is 3.
  EXPECT_EQ(s, (XBoundSphere{1, 2, 2, 3}));
}

TEST(XBoundSphere, Transformed) {
  const XBoundSphere s{1, 0, 0, 2};
  XMatrix43f m;
  m.SetScale(2, 2, 2);
  m.Translate(0, 5, 0);
  XBoundSphere r;
  r.SetTransformed(m, s);
  EXPECT_EQ(r, (XBoundSphere{2, 5, 0, 4}));
  // 1.004 squared is 1.008, close enough to 1 for the radius to stay exactly 2 instead of growing
  // to 2.008.
  m.SetScale(1.004f, 1, 1);  // squared row length within 0.01 of 1
  r.SetTransformed(m, s);
  EXPECT_EQ(r.Radius, 2.0f);
  XMatrix4f m4;
  m4.SetScale(1, 3, 1);
  r.SetTransformed(m4, s);
  // The largest axis scale sets the radius, 2 * 3 = 6, so the sphere still encloses a volume
  // stretched unevenly.
  EXPECT_FLOAT_EQ(r.Radius, 6.0f);
}

// --- frustums and planes --------------------------------------------------------

TEST(XFrustum, Symmetry) {
  XFrustum f;
  f.Set(-1, 1, 1, -1, 1, 10, 0);
  EXPECT_TRUE(f.IsSymmetric());
  f.Set(-1, 2, 1, -1, 1, 10, 0);
  EXPECT_FALSE(f.IsSymmetric());
  // Extents that differ by 0.01 still count as symmetric, while the difference of 1 above does
  // not.
  f.Set(-1, 1.01f, 1, -1, 1, 10, 0);
  EXPECT_TRUE(f.IsSymmetric());
}

TEST(XFrustum, PlanesOfPerspectiveVolume) {
  XFrustum f;
  f.Set(-1, 1, 1, -1, 1, 10, 0);
  XVector4f planes[6];
  // Plane normals point inwards, so a positive distance means inside. Index 4 is near and 5 is
  // far, an order the loop below relies on.
  f.GetPlanes(planes);
  const char* names[6] = {"left", "right", "top", "bottom", "near", "far"};
  // (0, 0, 5) is inside all six planes.
  for (int i = 0; i < 6; ++i) EXPECT_GT(XMath::PlaneDistance(planes[i], {0, 0, 5}), 0.0f) << names[i];
  // (0, 0, 0.5) is outside the near plane only.
  for (int i = 0; i < 6; ++i) {
    const float d = XMath::PlaneDistance(planes[i], {0, 0, 0.5f});
    if (i == 4)
      EXPECT_LT(d, 0.0f);
    else
      EXPECT_GE(d, 0.0f) << names[i];
  }
  EXPECT_TRUE(planes[4].IsEqual({0, 0, 1, -1}, 1e-6f));
  EXPECT_TRUE(planes[5].IsEqual({0, 0, -1, 10}, 1e-6f));
  const float h = 0.70710678f;
  // The side planes pass through the origin, hence w = 0, and lean 45 degrees because the extents
  // are 1 at distance 1.
  EXPECT_TRUE(planes[0].IsEqual({h, 0, h, 0}, 1e-6f));
  EXPECT_TRUE(planes[1].IsEqual({-h, 0, h, 0}, 1e-6f));
  EXPECT_TRUE(planes[2].IsEqual({0, -h, h, 0}, 1e-6f));
  EXPECT_TRUE(planes[3].IsEqual({0, h, h, 0}, 1e-6f));
  EXPECT_TRUE(f.IsPointInside({0, 0, 5}));
  EXPECT_FALSE(f.IsPointInside({0, 0, 0.5f}));
  EXPECT_FALSE(f.IsPointInside({6, 0, 5}));
  // At z = 5 the volume reaches x = 5, so 4.9 is inside and 6 is not.
  EXPECT_TRUE(f.IsPointInside({4.9f, 0, 5}));
  EXPECT_FALSE(f.IsPointInside({0, 0, 11}));
}

TEST(XFrustum, ParallelVolumeKeepsItsExtents) {
  XFrustum f;
  f.Set(-2, 2, 1, -1, 1, 10, 1);
  EXPECT_TRUE(f.IsPointInside({1.9f, 0.9f, 9.9f}));
  // A perspective volume with these extents would reach x = 18 at z = 9; a parallel one stays at
  // 2.
  EXPECT_FALSE(f.IsPointInside({2.1f, 0, 9}));
  EXPECT_FALSE(f.IsPointInside({0, -1.1f, 2}));
}

TEST(XFrustum, BoxClassification) {
  XFrustum f;
  f.Set(-1, 1, 1, -1, 1, 10, 0);
  XBoundBox b;
  b.Set({-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5});
  EXPECT_EQ(f.ClassifyBox(b), XFrustum::Side::Inside);
  b.Set({-0.5f, -0.5f, 9}, {0.5f, 0.5f, 12});
  // The box spans z 9 to 12 and so crosses the far plane at 10.
  EXPECT_EQ(f.ClassifyBox(b), XFrustum::Side::Intersecting);
  b.Set({20, 20, 4}, {21, 21, 5});
  EXPECT_EQ(f.ClassifyBox(b), XFrustum::Side::Outside);
  b.Set({-1, -1, -5}, {1, 1, 0.5f});
  // Everything up to z = 0.5 lies before the near plane at 1, although the box surrounds the apex.
  EXPECT_EQ(f.ClassifyBox(b), XFrustum::Side::Outside);
  EXPECT_EQ(f.ClassifyBox(XBoundBox::c_Empty), XFrustum::Side::Outside);
}

TEST(XPlane, FromPointsAndNormalise) {
  XVector4f plane;
  XMath::PlaneFromPoints(plane, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  // (p2 - p1) x (p2 - p3) = (1,0,0) x (1,-1,0) = (0,0,-1)
  EXPECT_TRUE(plane.IsEqual({0, 0, -1, 2}, 1e-7f));
  XMath::PlaneFromPoints(plane, {1, 1, 1}, {1, 1, 1}, {2, 2, 2});
  // Two equal points give a zero cross product. With the substitute normal, w = -2 shows that the
  // plane goes through the third point, whose x is 2, not the first.
  EXPECT_TRUE(plane.IsEqual({1, 0, 0, -2}, 0.0f)) << "a degenerate normal becomes (1, 0, 0)";
  XVector4f p{0, 3, 4, 10};
  XMath::NormalisePlane(p);
  // All four components are divided by the normal's length 5, w included, so the plane stays where
  // it was.
  EXPECT_TRUE(p.IsEqual({0, 0.6f, 0.8f, 2}, 1e-6f));
}

TEST(XRay, Layout) {
  XRay r;
  r.Set({1, 2, 3}, {0, 0, 2}, 1);
  // The direction keeps its length: 3 + 0.5 * 2 = 4, where a normalised one would give 3.5.
  EXPECT_TRUE(r.GetPoint(0.5f).IsEqual({1, 2, 4}, 0.0f));
  EXPECT_TRUE(r.IsInfinite());
  // Both flags must follow 24 bytes of data; adding or reordering members ahead of them breaks
  // this layout.
  EXPECT_EQ(offsetof(XRay, Infinite), 24u);
  EXPECT_EQ(offsetof(XFrustum, Parallel), 24u);
}

}  // namespace
