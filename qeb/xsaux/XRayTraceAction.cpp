/*
 * Finds the nearest triangle along a ray with a kd-tree that is built as rays need it. Apply has
 * the geometry extraction feed BeginShape and Triangle and then wraps all triangles in one unsplit
 * root; CastRay walks the tree front to back, has SplitNode divide a node on first contact and
 * TestTriangle test the leaves' triangles. The current ray lives in members and its number marks
 * the triangles already tested, so queries must not overlap. Apply has to succeed before a ray can
 * hit anything.
 */
#include "qeb/xsaux/XRayTraceAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XExtractGeometryAction.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "qeb/xsaux/XTreeCullAction.h"

static const QebClassInfo s_XRayTraceActionInfo = {
    "XRayTraceAction", 0, sizeof(XRayTraceAction), &CLSID_XRayTraceAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XRayTraceAction::c_class(&s_XRayTraceActionInfo, &XAction::c_class, &XActionCreate<XRayTraceAction>,
                                      kCategoryAction, &XActionClass::RegisterActionClass);

namespace {

// A hit within this much past a leaf's part of the ray ends the trace there.
constexpr float kSlabTolerance = 0.01f;

}  // namespace

HRESULT XRayTraceAction::Apply(XContainer* pNode) {
  m_RayTriangles.clear();
  m_RayNodes.clear();
  IXUnknown* pObject = XExtractGeometryAction::c_class.CreateInstance();
  if (pObject == nullptr) return E_FAIL;
  QebPtr<XExtractGeometryAction> pExtract = static_cast<XExtractGeometryAction*>(static_cast<IXAction*>(pObject));
  pExtract->SetCallback(this);
  const HRESULT hr = pExtract->Apply(pNode);
  // Any code but S_OK leaves the node list empty, and CastRay then answers false for every ray.
  if (hr == S_OK) {
    RayNode root;
    for (int k = 0; k < 3; ++k) {
      // The box starts inside out so that the first triangle sets both ends. Without triangles it
      // stays so, and the root becomes an empty leaf that no ray can hit.
      root.m_Min[k] = 1e30f;
      root.m_Max[k] = -1e30f;
    }
    root.m_Triangles.resize(m_RayTriangles.size());
    for (size_t i = 0; i < m_RayTriangles.size(); ++i) {
      root.m_Triangles[i] = static_cast<uint32_t>(i);
      for (int k = 0; k < 3; ++k) {
        root.m_Min[k] = std::min(root.m_Min[k], m_RayTriangles[i].m_Min[k]);
        root.m_Max[k] = std::max(root.m_Max[k], m_RayTriangles[i].m_Max[k]);
      }
    }
    m_RayNodes.push_back(std::move(root));
  }
  pExtract->SetCallback(nullptr);
  return hr;
}

HRESULT XRayTraceAction::Triangle(const float* pA, const float* pB, const float* pC) {
  // A corner that is no finite point cannot be hit and would upset the
  // tree's ordering: reported and left out.
  bool bFinite = true;
  for (int k = 0; k < 3; ++k) bFinite = bFinite && std::isfinite(pA[k]) && std::isfinite(pB[k]) && std::isfinite(pC[k]);
  QEB_ASSERT(bFinite);
  if (!bFinite) return S_OK;
  RayTriangle t;
  // Zeroes m_RayId too. CastRay counts up before it tests, so a new triangle does not pass for one
  // already tested by the first query.
  std::memset(&t, 0, sizeof(t));
  std::memcpy(t.m_Vertex[0], pA, 3 * sizeof(float));
  std::memcpy(t.m_Vertex[1], pB, 3 * sizeof(float));
  std::memcpy(t.m_Vertex[2], pC, 3 * sizeof(float));
  for (int k = 0; k < 3; ++k) {
    t.m_Min[k] = t.m_Max[k] = pA[k];
    for (const float* p : {pB, pC}) {
      if (p[k] < t.m_Min[k]) t.m_Min[k] = p[k];
      if (p[k] > t.m_Max[k]) t.m_Max[k] = p[k];
    }
  }
  t.m_Area = XTreeCullAction::TriangleArea(pA, pB, pC);
  t.m_pShape = m_pCurrentShape;
  m_RayTriangles.push_back(t);
  return S_OK;
}

// Tries each distinct triangle minimum on the axis as the split. A triangle is low when its
// maximum lies below the candidate, high when its minimum is at or above it, and otherwise a
// straddler that both children will hold. The caller must ignore the split when the answer is
// false, as it is then not written.
bool XRayTraceAction::Sweep(const RayNode& node, int axis, float* pSplit, float* pCost) const {
  const size_t n = node.m_Triangles.size();
  std::vector<uint32_t> byMin(node.m_Triangles);
  // Sorted by minimum, the triangles leave the high side in order as the candidate advances.
  std::stable_sort(byMin.begin(), byMin.end(), [this, axis](uint32_t l, uint32_t r) {
    return m_RayTriangles[l].m_Min[axis] < m_RayTriangles[r].m_Min[axis];
  });
  // Straddlers by their maximum, smallest first.
  using Entry = std::pair<float, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> straddlers;
  // The sums are kept in double because areas are added and subtracted many times over the sweep.
  double fHigh = 0.0, fStraddle = 0.0, fLow = 0.0;
  for (uint32_t i : byMin) fHigh += m_RayTriangles[i].m_Area;
  uint64_t uHigh = n, uStraddle = 0, uLow = 0;
  float fBest = 1e30f;
  bool bValid = false;
  size_t k = 0;
  while (k < n) {
    const float g = m_RayTriangles[byMin[k]].m_Min[axis];
    // The comparison is strict: a triangle that ends exactly at the candidate stays a straddler,
    // which matches the high child's test in SplitNode.
    while (!straddlers.empty() && straddlers.top().first < g) {
      const float a = m_RayTriangles[straddlers.top().second].m_Area;
      straddlers.pop();
      fStraddle -= a;
      fLow += a;
      --uStraddle;
      ++uLow;
    }
    // Each child costs its summed area times its triangle count. With unit areas, 6 low, 2
    // straddling and 6 high triangles cost 8 * 8 + 8 * 8 = 128.
    const float fCost = static_cast<float>((fHigh + fStraddle) * static_cast<double>(uHigh + uStraddle) +
                                           (fStraddle + fLow) * static_cast<double>(uStraddle + uLow));
    // At least five triangles must lie wholly on each side. Each child then has at least five
    // fewer than its parent, so repeated splitting comes to an end.
    if (fCost < fBest && uLow >= 5 && uHigh >= 5) {
      fBest = fCost;
      *pSplit = g;
      bValid = true;
    }
    // The candidate and every following triangle with its minimum.
    for (size_t uFirst = k; k < n && (k == uFirst || m_RayTriangles[byMin[k]].m_Min[axis] == g); ++k) {
      const uint32_t i = byMin[k];
      const float a = m_RayTriangles[i].m_Area;
      fHigh -= a;
      fStraddle += a;
      --uHigh;
      ++uStraddle;
      straddlers.push({m_RayTriangles[i].m_Max[axis], i});
    }
  }
  *pCost = fBest;
  return bValid;
}

void XRayTraceAction::SplitNode(uint32_t uNode) {
  RayNode& node = m_RayNodes[uNode];
  // Marked as a leaf first, so that each early return below leaves a finished node.
  node.m_Kind = 4;
  if (node.m_Triangles.size() <= 10) return;
  float fLimit = 1e20f, fSplit = 0.0f;
  int iKind = 4;
  for (int k = 0; k < 3; ++k) {
    float fAxisSplit = 0.0f, fCost = 1e30f;
    // An axis without a valid candidate gets a cost above the starting limit and cannot win. On
    // equal costs the earlier axis stays.
    if (!Sweep(node, k, &fAxisSplit, &fCost)) fCost = 1e30f;
    if (fCost < fLimit) {
      fLimit = fCost;
      iKind = k;
      fSplit = fAxisSplit;
    }
  }
  if (iKind == 4) return;
  RayNode low, high;
  std::memcpy(low.m_Min, node.m_Min, sizeof(low.m_Min));
  std::memcpy(low.m_Max, node.m_Max, sizeof(low.m_Max));
  std::memcpy(high.m_Min, node.m_Min, sizeof(high.m_Min));
  std::memcpy(high.m_Max, node.m_Max, sizeof(high.m_Max));
  low.m_Max[iKind] = fSplit;
  high.m_Min[iKind] = fSplit;
  for (uint32_t i : node.m_Triangles) {
    // The two tests overlap on purpose: a triangle with minimum 1 and maximum 5 goes to both
    // children of a split at 3. One that starts at 3 goes to the high child only.
    if (fSplit > m_RayTriangles[i].m_Min[iKind]) low.m_Triangles.push_back(i);
    if (fSplit <= m_RayTriangles[i].m_Max[iKind]) high.m_Triangles.push_back(i);
  }
  node.m_Kind = iKind;
  node.m_Split = fSplit;
  node.m_Triangles.clear();
  node.m_Triangles.shrink_to_fit();
  const int32_t iLow = static_cast<int32_t>(m_RayNodes.size());
  node.m_Child[0] = iLow;
  node.m_Child[1] = iLow + 1;
  // Appending may move the whole vector, which makes the reference to the parent invalid. Its
  // fields and child indices are therefore written before this.
  m_RayNodes.push_back(std::move(low));  // node is not used past here
  m_RayNodes.push_back(std::move(high));
}

// A Moller-Trumbore test whose outcome is stored in the triangle, because a straddler can turn up
// in several leaves of one query. On false the values behind pT and pbBack have no meaning.
bool XRayTraceAction::TestTriangle(RayTriangle& tri, float* pT, bool* pbBack) {
  if (tri.m_RayId == m_RayId) {
    *pT = tri.m_T;
    *pbBack = tri.m_bBack;
    return tri.m_bHit;
  }
  // Recorded together with a miss before the first test, so that each early return is remembered
  // as a miss.
  tri.m_RayId = m_RayId;
  tri.m_bHit = false;
  const float* a = tri.m_Vertex[0];
  const float* d = m_RayDirection;
  const float e1[3] = {tri.m_Vertex[1][0] - a[0], tri.m_Vertex[1][1] - a[1], tri.m_Vertex[1][2] - a[2]};
  const float e2[3] = {tri.m_Vertex[2][0] - a[0], tri.m_Vertex[2][1] - a[1], tri.m_Vertex[2][2] - a[2]};
  const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  // Positive when the ray runs against the normal e1 x e2, which is the front. For corners
  // (0,0,0), (10,0,0), (0,10,0) and direction (0,0,-1) it is 100.
  const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  bool bBack = false;
  float s = 1.0f;
  if (det < 1e-4f) {
    // Between the two thresholds the ray is nearly parallel to the plane, and the triangle counts
    // as missed in all face modes.
    if (m_FaceMode == kFrontOnly || det > -1e-4f) return false;
    bBack = true;
    s = -1.0f;
  }
  const float q[3] = {m_RayOrigin[0] - a[0], m_RayOrigin[1] - a[1], m_RayOrigin[2] - a[2]};
  // Not divided by the determinant: u and v are compared with its absolute value instead of 1, and
  // s turns the signs round for a back face. From origin (2,3,5) the triangle above gives u = 20
  // and v = 30 against 100.
  const float u = (q[0] * p[0] + q[1] * p[1] + q[2] * p[2]) * s;
  if (u < -0.01f || u - s * det > -0.01f) return false;
  const float r[3] = {q[1] * e1[2] - q[2] * e1[1], q[2] * e1[0] - q[0] * e1[2], q[0] * e1[1] - q[1] * e1[0]};
  const float v = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) * s;
  if (v < -0.01f || u + v - s * det > -0.01f) return false;
  // Divides by the signed determinant, so back faces need no correction here. The example gives
  // 500 / 100 = 5, the point (2,3,0).
  const float t = (e2[0] * r[0] + e2[1] * r[1] + e2[2] * r[2]) / det;
  if (t < m_RayMin || t > m_RayMax) return false;
  tri.m_bHit = true;
  tri.m_bBack = bBack;
  tri.m_T = t;
  *pT = t;
  *pbBack = bBack;
  return true;
}

bool XRayTraceAction::CastRay(const float* pOrigin, const float* pDirection, float fMin, float fMax,
                              XShape** ppHitShape, float* pHitPoint) {
  std::memcpy(m_RayOrigin, pOrigin, sizeof(m_RayOrigin));
  std::memcpy(m_RayDirection, pDirection, sizeof(m_RayDirection));
  m_RayMin = fMin;
  m_RayMax = fMax;
  m_ppHitShape = ppHitShape;
  m_pHitPoint = pHitPoint;
  // A new number makes the answers stored for earlier rays stale without touching the triangles.
  ++m_RayId;
  if (m_RayNodes.empty()) return false;
  // Nodes nearest first, each with its part of the ray. The nearest hit of
  // the leaves met so far is kept; once it lies within the current leaf's
  // part of the ray no later leaf can hold a nearer one, so the trace ends
  // with the nearest hit of the whole ray, whichever leaf first tested it.
  struct Visit {
    uint32_t uNode;
  };
  std::vector<Visit> stack{{0}};
  float fBest = 1e30f;
  bool bHit = false, bBackHit = false;
  RayTriangle* pBest = nullptr;
  while (!stack.empty()) {
    const uint32_t uNode = stack.back().uNode;
    stack.pop_back();
    float t0 = m_RayMin, t1 = m_RayMax;
    bool bMissed = false;
    {
      const RayNode& node = m_RayNodes[uNode];
      for (int k = 0; k < 3 && !bMissed; ++k) {
        const float o = m_RayOrigin[k], dk = m_RayDirection[k];
        // A ray parallel to this pair of planes either lies between them all along or misses the
        // box; dividing by the tiny component is avoided.
        if (std::fabs(dk) < 1e-6f) {
          if (o < node.m_Min[k] || o > node.m_Max[k]) bMissed = true;
          continue;
        }
        // For a box from 2 to 4, origin 0 and direction 2 give t from 1 to 2. A negative direction
        // yields the two values in reverse, hence the swap.
        float tNear = (node.m_Min[k] - o) / dk, tFar = (node.m_Max[k] - o) / dk;
        if (tNear > tFar) std::swap(tNear, tFar);
        if (tNear > t0) t0 = tNear;
        if (tFar < t1) t1 = tFar;
      }
      if (bMissed || t0 > t1) continue;
    }
    // The split may move the node vector, so the reference used below is fetched only afterwards.
    if (m_RayNodes[uNode].m_Kind == 3) SplitNode(uNode);
    RayNode& node = m_RayNodes[uNode];
    if (node.m_Kind == 4) {
      for (uint32_t i : node.m_Triangles) {
        float t = 0.0f;
        bool bBack = false;
        if (!TestTriangle(m_RayTriangles[i], &t, &bBack)) continue;
        // A hit must lie strictly in front of the origin, even when fMin is zero or negative.
        if (t > 0.0f && t < fBest) {
          fBest = t;
          bHit = true;
          bBackHit = bBack;
          pBest = &m_RayTriangles[i];
        }
      }
      // A straddler can be hit beyond this leaf: a hit at 5 in a leaf whose part of the ray ends
      // at 3 does not stop the walk, as the next leaf may hold one at 4.
      if (bHit && fBest <= t1 + kSlabTolerance) break;
      continue;
    }
    const int32_t axis = node.m_Kind;
    QEB_ASSERT(axis < 3);
    if (axis > 2) continue;
    // Moving towards smaller values, the ray meets the high child first. The nearer child is
    // pushed last so that it is popped first.
    const bool bHighFirst = m_RayDirection[axis] < 0.0f;
    const uint32_t uNear = static_cast<uint32_t>(node.m_Child[bHighFirst ? 1 : 0]);
    const uint32_t uFar = static_cast<uint32_t>(node.m_Child[bHighFirst ? 0 : 1]);
    stack.push_back({uFar});
    stack.push_back({uNear});
  }
  if (!bHit) return false;
  if (m_ppHitShape != nullptr) *m_ppHitShape = pBest->m_pShape;
  if (m_pHitPoint != nullptr)
    for (int k = 0; k < 3; ++k) m_pHitPoint[k] = m_RayOrigin[k] + fBest * m_RayDirection[k];
  // The shape and the point are already written here, so with kBackFaceBlocks a false answer can
  // still come with both.
  return !(m_FaceMode == kBackFaceBlocks && bBackHit);
}
