/*
 * Captures the triangles of a scene, sorts them into a kd-tree and writes the tree as an
 * XTreeCullNode with a group of rebuilt shapes. Start sets the root and transforms; the group,
 * matrix and shape methods then walk the scene, and the geometry extractor feeds each shape back
 * through DeclareAttribute, SetAttribute and EmitVertex. These fill m_Attributes and m_Triangles,
 * which Build reads afterwards. Build splits the triangles into nodes, makes meshes per node and
 * flattens the nodes into parallel arrays. Depending on m_ReplaceSource, the result stands alone
 * or takes the place of the source shapes' contents.
 */
#include "qeb/xsaux/XTreeCullAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XExtractGeometryAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xsaux/XMeshBuilder.h"
#include "qeb/xsaux/XPruneAction.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XTreeCullActionInfo = {
    "XTreeCullAction", 0, sizeof(XTreeCullAction), &CLSID_XTreeCullAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XTreeCullAction::c_class(&s_XTreeCullActionInfo, &XAction::c_class, &XActionCreate<XTreeCullAction>,
                                      kCategoryAction, &XActionClass::RegisterActionClass);

namespace {

XTreeCullAction* XTreeCullOf(XActionBase* a) { return static_cast<XTreeCullAction*>(XAction::FromBase(a)); }

// The transpose of the inverse of the matrix's 3x3 part.
XMatrix3f XTreeCullNormalMatrix(const XMatrix43f& m) {
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a
  // scale of 2 along x multiplies a normal's x by 0.5. The length of the normal is not restored.
  XMatrix3f inverse;
  inverse.SetInverse(m.GetRotation());
  XMatrix3f out;
  out.SetTranspose(inverse);
  return out;
}

// The object as a T, reported and null when it is none.
template <class T>
T* XTreeCullCast(XContainer* pObj) {
  QEB_ASSERT(pObj != 0);
  if (pObj == nullptr) return nullptr;
  QEB_ASSERT(pObj->GetClass()->IsKindOf(&T::c_class));
  return pObj->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(pObj) : nullptr;
}

// A new object of the class by its record, held by the pointer.
template <class T>
QebPtr<T> XTreeCullNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  return p != nullptr ? QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p))) : QebPtr<T>();
}

}  // namespace

XTreeCullAction::XTreeCullAction() = default;
XTreeCullAction::~XTreeCullAction() = default;

// Succeeds even when the root is null or no interior node; m_pSourceRoot is then null and Build
// answers null.
HRESULT XTreeCullAction::Start(XContainer* pRoot) {
  m_Matrix = XMatrix43f::c_Identity;
  m_NormalMatrix = XMatrix3f::c_Identity;
  m_pSourceRoot = XTreeCullCast<XInteriorNode>(pRoot);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Capture
// ---------------------------------------------------------------------------

float XTreeCullAction::TriangleArea(const float* a, const float* b, const float* c) {
  // Half the length of the cross product of two edges. For (0,0,0), (2,0,0), (0,3,0) the product
  // is (0,0,6) and the area 3. The squares are summed in double, where large float components do
  // not overflow.
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double d =
      static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] + static_cast<double>(n[2]) * n[2];
  return static_cast<float>(0.5 * std::sqrt(d));
}

// Must run before the shape's vertices arrive, because SetAttribute and EmitVertex file their data
// under the current shape, shader and flags. The shader is also held in m_HeldShaders, since
// triangles keep a bare pointer to it.
void XTreeCullAction::BeginShape(XShape* pShape) {
  m_CurrentShader = pShape->m_pShader;
  if (m_CurrentShader != nullptr &&
      std::none_of(m_HeldShaders.begin(), m_HeldShaders.end(),
                   [this](const QebPtr<XContainer>& p) { return p.Get() == m_CurrentShader; }))
    m_HeldShaders.emplace_back(m_CurrentShader);
  m_CurrentShapeIndex = static_cast<uint32_t>(m_ShapeAttributeSets.size());
  // Keeps bits 1 and 2 as a value from 0 to 3, so flags of 4 give 2. MakeNodeMeshes shifts them
  // back into place.
  m_CurrentShapeFlags = (pShape->m_Flags >> 1) & 3u;
  m_ShapeAttributeSets.emplace_back();
}

// The first declaration of a key fixes its size; later ones change nothing. Vertices already
// emitted are filled with zeros so that the array stays in step: after 5 vertices, an attribute of
// size 2 starts with 10 floats.
HRESULT XTreeCullAction::DeclareAttribute(uint32_t uKind, uint32_t uIndex, uint32_t uSize) {
  const AttributeKey key{static_cast<int32_t>(uKind), uIndex};
  if (m_Attributes.find(key) != m_Attributes.end()) return S_OK;
  AttributeRecord& record = m_Attributes[key];
  record.m_Size = static_cast<int32_t>(uSize);
  record.m_Data.assign(static_cast<size_t>(m_VertexCount) * uSize, 0.0f);
  return S_OK;
}

HRESULT XTreeCullAction::SetAttribute(uint32_t uKind, uint32_t uIndex, const float* pData) {
  const AttributeKey key{static_cast<int32_t>(uKind), uIndex};
  auto ii = m_Attributes.find(key);
  // An undeclared key, or a second value for this vertex, is reported and
  // ignored: every attribute keeps one value per vertex.
  QEB_ASSERT(ii != m_Attributes.end());
  if (ii == m_Attributes.end() || pData == nullptr) return S_OK;
  const size_t uSize = static_cast<size_t>(ii->second.m_Size);
  QEB_ASSERT(ii->second.m_Data.size() == m_VertexCount * ii->second.m_Size);
  // The array holds exactly m_VertexCount values only while the current vertex has none for this
  // key. Once a value is appended the sizes differ, which is how a second one is recognised.
  if (ii->second.m_Data.size() != m_VertexCount * uSize) return S_OK;
  std::vector<float> value(pData, pData + uSize);  // pData may point into m_Data
  std::vector<float>& data = ii->second.m_Data;
  if (uKind == kPosition || uKind == kNormal) {
    QEB_ASSERT(ii->second.m_Size == 3);
    if (uSize != 3) return S_OK;
    const float x = value[0], y = value[1], z = value[2];
    if (uKind == kPosition) {
      // Positions are row vectors, with the translation in the fourth row. They are stored already
      // transformed, so the tree and the output meshes share one space whatever group a shape came
      // from.
      const XMatrix43f& m = m_Matrix;
      value[0] = x * m.m11 + y * m.m21 + z * m.m31 + m.m41;
      value[1] = x * m.m12 + y * m.m22 + z * m.m32 + m.m42;
      value[2] = x * m.m13 + y * m.m23 + z * m.m33 + m.m43;
    } else {
      const XMatrix3f& n = m_NormalMatrix;
      value[0] = x * n.m11 + y * n.m21 + z * n.m31;
      value[1] = x * n.m12 + y * n.m22 + z * n.m32;
      value[2] = x * n.m13 + y * n.m23 + z * n.m33;
    }
  }
  data.insert(data.end(), value.begin(), value.end());
  // Remembers which attributes this shape really supplied, so that output does not pass on the
  // zeros used as padding for the others.
  if (m_CurrentShapeIndex < m_ShapeAttributeSets.size()) m_ShapeAttributeSets[m_CurrentShapeIndex].insert(key);
  return S_OK;
}

// Closes the current vertex, and with each third one a triangle. The triangle is added at its
// first corner and gets its box, area, shape and shader at its last.
HRESULT XTreeCullAction::EmitVertex() {
  if (m_CornerCount == 0) {
    Triangle t;
    std::memset(&t, 0, sizeof(t));
    m_Triangles.push_back(t);
  }
  // Attributes without a value for this vertex get zeros, so afterwards each array that was in
  // step holds m_VertexCount + 1 values and one index serves them all.
  for (auto& [key, record] : m_Attributes)
    if (record.m_Data.size() == static_cast<size_t>(m_VertexCount) * record.m_Size)
      record.m_Data.resize(record.m_Data.size() + record.m_Size, 0.0f);
  Triangle& t = m_Triangles.back();
  t.m_Index[m_CornerCount] = m_VertexCount;
  if (++m_CornerCount == 3) {
    auto ii = m_Attributes.find(AttributeKey{kPosition, 0});
    QEB_ASSERT(ii != m_Attributes.end());
    if (ii != m_Attributes.end() && ii->second.m_Size == 3) {
      // The positions are copied out because the tree builder works on m_Vertex and the box, not
      // on the attribute arrays. Without a position of size 3 the corners stay zero.
      for (int c = 0; c < 3; ++c) std::memcpy(t.m_Vertex[c], &ii->second.m_Data[3ull * t.m_Index[c]], 3 * sizeof(float));
    }
    const float* a = t.m_Vertex[0];
    const float* b = t.m_Vertex[1];
    const float* c = t.m_Vertex[2];
    for (int k = 0; k < 3; ++k) {
      t.m_Min[k] = a[k];
      t.m_Max[k] = a[k];
      if (b[k] < t.m_Min[k]) t.m_Min[k] = b[k];
      if (b[k] > t.m_Max[k]) t.m_Max[k] = b[k];
      if (c[k] < t.m_Min[k]) t.m_Min[k] = c[k];
      if (c[k] > t.m_Max[k]) t.m_Max[k] = c[k];
    }
    t.m_Area = TriangleArea(a, b, c);
    t.m_ShapeIndex = m_CurrentShapeIndex;
    t.m_Shader = m_CurrentShader;
    t.m_ShapeFlags = m_CurrentShapeFlags;
    m_CornerCount = 0;
  }
  // Advanced last: the index stored above and the padding test both rely on the count before this
  // vertex.
  ++m_VertexCount;
  return S_OK;
}

namespace {

// Decides how the children of a group are reached. Without a core, or with a tree cull node as
// core, they are visited directly under the current transform. Otherwise the group is remembered
// and its core visited, and the matrix method goes on to the children. In replace mode, a core
// with the tested flag set leaves the whole group out.
HRESULT XTreeCullGroup(XActionBase* a, XContainer* p) {
  XTreeCullAction* t = XTreeCullOf(a);
  auto* pGroup = static_cast<XGroup*>(p);
  XCore* pCore = pGroup->m_pCore;
  if (pCore == nullptr) return QebActionVisitChildren(a, p);
  if (t->m_ReplaceSource && (pCore->GetInternalFlags() & 0x08) != 0) return S_OK;
  if (pCore->GetClass()->IsKindOf(&XTreeCullNode::c_class)) return QebActionVisitChildren(a, p);
  t->m_pMatrixGroup = pGroup;
  // The standard core methods find no remembered group: a core that is no
  // transform contributes nothing, rather than some earlier group's
  // children.
  a->m_pLinkedParent = nullptr;
  return QebActionVisit(a, pCore);
}

HRESULT XTreeCullMatrix(XActionBase* a, XContainer* p) {
  XTreeCullAction* t = XTreeCullOf(a);
  auto* pCore = static_cast<XMatrix*>(p);
  XContainer* pGroup = t->m_pMatrixGroup;
  if (pGroup == nullptr) return S_OK;
  // Cleared before the children are visited, so that a matrix reached other than as a group's core
  // finds no group and does nothing.
  t->m_pMatrixGroup = nullptr;
  QebTransformRefresh(pCore);
  // Kept by value on the stack, which lets groups nest to any depth. Both matrices are put back
  // even when a child's visit fails, so siblings see the parent's transform.
  const XMatrix43f saved = t->m_Matrix;
  t->m_Matrix.SetProduct(pCore->m_Matrix, saved);
  t->m_NormalMatrix = XTreeCullNormalMatrix(t->m_Matrix);
  const HRESULT hr = QebActionVisitChildren(a, pGroup);
  t->m_Matrix = saved;
  t->m_NormalMatrix = XTreeCullNormalMatrix(saved);
  return hr;
}

HRESULT XTreeCullShape(XActionBase* a, XContainer* p) {
  XTreeCullAction* t = XTreeCullOf(a);
  auto* pShape = static_cast<XShape*>(p);
  t->BeginShape(pShape);
  if (IXUnknown* pObject = XExtractGeometryAction::c_class.CreateInstance()) {
    QebPtr<XExtractGeometryAction> pExtract = static_cast<XExtractGeometryAction*>(static_cast<IXAction*>(pObject));
    // From here the extractor calls this action back as its stream during Apply. It is detached
    // afterwards so that it keeps no pointer to the action.
    pExtract->SetStream(static_cast<IXGeometryInputStream*>(t));
    pExtract->Apply(pShape);
    pExtract->SetStream(nullptr);
  }
  // Held for Build, which empties these shapes in replace mode.
  t->m_SourceShapes.emplace_back(pShape);
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// The kd-tree
// ---------------------------------------------------------------------------

bool XTreeCullAction::Sweep(const BuildNode& node, int axis, float* pSplit, float* pCost) const {
  // Moves a plane through the triangles' minimums on one axis and keeps the cheapest position. A
  // side's cost is its area times its count, with straddlers charged to both. Take four triangles
  // of area 1 spanning 0 to 0.5, 1 to 1.5, 2 to 2.5 and 3 to 3.5: plane 1 has one low, one
  // straddling and two high, costing 3 * 3 + 2 * 2 = 13. Plane 2 also costs 13, and the strict
  // comparison keeps plane 1.
  const std::vector<uint32_t>& list = node.m_NodeTriangles;
  const size_t n = list.size();
  // Candidates by their minimum on the axis, ties in the node's order.
  using Entry = std::pair<float, uint32_t>;
  std::vector<Entry> byMin(n);
  for (size_t i = 0; i < n; ++i) byMin[i] = {m_Triangles[list[i]].m_Min[axis], static_cast<uint32_t>(i)};
  std::sort(byMin.begin(), byMin.end());
  double fHighArea = 0.0, fStraddleArea = 0.0, fLowArea = 0.0;
  for (uint32_t i : list) fHighArea += m_Triangles[i].m_Area;
  uint64_t uHigh = n, uStraddle = 0, uLow = 0;
  // Straddlers by their maximum, smallest first.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> straddlers;
  double fBest = 1e30;
  bool bValid = false;
  size_t uNext = 0;
  for (size_t k = 0; k < n; ++k) {
    const float c = byMin[k].first;
    // Planes come in rising order, so a triangle goes from high to straddling to low and never
    // back. The 0.001 margins here and below match those BuildTree uses to share out the
    // triangles.
    while (uNext < n && byMin[uNext].first <= c + 0.001f) {
      const Triangle& t = m_Triangles[list[byMin[uNext].second]];
      --uHigh;
      fHighArea -= t.m_Area;
      ++uStraddle;
      fStraddleArea += t.m_Area;
      straddlers.push({t.m_Max[axis], byMin[uNext].second});
      ++uNext;
    }
    while (!straddlers.empty() && straddlers.top().first < c - 0.001f) {
      const Triangle& t = m_Triangles[list[straddlers.top().second]];
      straddlers.pop();
      --uStraddle;
      fStraddleArea -= t.m_Area;
      ++uLow;
      fLowArea += t.m_Area;
    }
    const double fCost = (fHighArea + fStraddleArea) * static_cast<double>(uHigh + uStraddle) +
                         (fStraddleArea + fLowArea) * static_cast<double>(uLow + uStraddle);
    // Straddlers do not count towards the minimum for a side. If no plane qualifies, the function
    // returns false, the cost stays at 1e30 and *pSplit is not written.
    if (fCost < fBest && uLow >= m_MinSideTriangles && uHigh >= m_MinSideTriangles) {
      fBest = fCost;
      *pSplit = c;
      bValid = true;
    }
  }
  *pCost = static_cast<float>(fBest);
  return bValid;
}

// Fills m_Nodes with node 0 as the root. Returns false when the node limit would be exceeded, and
// Build then abandons the whole result.
bool XTreeCullAction::BuildTree() {
  // The bounds start inside out, so the first finite triangle sets them. If there is none they
  // stay that way, which Build recognises as an empty tree.
  for (int k = 0; k < 3; ++k) {
    m_BoundsMin[k] = 1e30f;
    m_BoundsMax[k] = -1e30f;
  }
  m_Nodes.clear();
  BuildNode root;
  // A triangle whose box is not finite has no place in the tree: reported
  // and left out.
  root.m_NodeTriangles.reserve(m_Triangles.size());
  for (size_t i = 0; i < m_Triangles.size(); ++i) {
    const Triangle& t = m_Triangles[i];
    bool bFinite = true;
    for (int k = 0; k < 3; ++k) bFinite = bFinite && std::isfinite(t.m_Min[k]) && std::isfinite(t.m_Max[k]);
    QEB_ASSERT(bFinite);
    if (!bFinite) continue;
    root.m_NodeTriangles.push_back(static_cast<uint32_t>(i));
    for (int k = 0; k < 3; ++k) {
      if (t.m_Min[k] < m_BoundsMin[k]) m_BoundsMin[k] = t.m_Min[k];
      if (t.m_Max[k] > m_BoundsMax[k]) m_BoundsMax[k] = t.m_Max[k];
    }
  }
  std::memcpy(root.m_Min, m_BoundsMin, sizeof(root.m_Min));
  std::memcpy(root.m_Max, m_BoundsMax, sizeof(root.m_Max));
  m_Nodes.push_back(std::move(root));

  // Depth first, low child before high child, on a stack of our own.
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t uNode = pending.back();
    pending.pop_back();
    BuildNode& node = m_Nodes[uNode];
    const size_t n = node.m_NodeTriangles.size();
    // Axis 4 marks a leaf, while 0 to 2 mark an inner node. It is set first so that the early
    // exits below leave a valid leaf.
    node.m_Axis = 4;
    if (n <= m_MaxLeafTriangles) continue;  // a leaf, however much empty space it holds
    float e[3];
    for (int k = 0; k < 3; ++k) e[k] = node.m_Max[k] - node.m_Min[k];
    const float s = e[0] + e[1] + e[2];
    int iAxis = 4;
    float fBestRatio = 0.0f;
    for (int k = 0; k < 3; ++k) {
      // The edge divided by the mean of the other two: a box of 8 by 2 by 2 gives 32-bit results
      // of 4 for x and 0.4 for y and z. A box with no extent on the other axes gives infinity, and
      // a single point gives NaN, which fails both comparisons.
      const float r = 2.0f * e[k] / (s - e[k]);
      if (r > m_ElongationThresholds[k] && r > fBestRatio) {
        iAxis = k;
        fBestRatio = r;
      }
    }
    float fSplit = 0.0f;
    if (iAxis != 4) {
      // An elongated box is cut in the middle without looking at the triangles, so one child may
      // end up empty.
      fSplit = (node.m_Min[iAxis] + node.m_Max[iAxis]) * 0.5f;
    } else {
      // An axis without a valid plane is given cost 1e30, which at a weight of 1 is above this
      // limit and cannot win. When no axis wins, the node stays a leaf with all its triangles.
      float fLimit = 1e20f;
      for (int k = 0; k < 3; ++k) {
        float fAxisSplit = 0.0f, fCost = 1e30f;
        if (!Sweep(node, k, &fAxisSplit, &fCost)) fCost = 1e30f;
        const float w = m_AxisCostWeights[k] * fCost;
        if (w < fLimit) {
          fLimit = w;
          iAxis = k;
          fSplit = fAxisSplit;
        }
      }
      if (iAxis == 4) continue;
    }
    node.m_Axis = iAxis;
    node.m_Split = fSplit;
    // Checked before the two children are added. Build writes node numbers as 16-bit values, so
    // the count has to stay bounded.
    if (m_Nodes.size() + 2 > kMaxOutputNodes) {
      QEB_ASSERT(m_Nodes.size() + 2 <= kMaxOutputNodes);
      return false;
    }
    BuildNode low, high;
    std::memcpy(low.m_Min, node.m_Min, sizeof(low.m_Min));
    std::memcpy(low.m_Max, node.m_Max, sizeof(low.m_Max));
    std::memcpy(high.m_Min, node.m_Min, sizeof(high.m_Min));
    std::memcpy(high.m_Max, node.m_Max, sizeof(high.m_Max));
    low.m_Max[iAxis] = fSplit;
    high.m_Min[iAxis] = fSplit;
    std::vector<uint32_t> kept;
    for (uint32_t i : node.m_NodeTriangles) {
      const Triangle& t = m_Triangles[i];
      if (t.m_Max[iAxis] < fSplit - 0.001f) {
        low.m_NodeTriangles.push_back(i);
      } else if (t.m_Min[iAxis] > fSplit + 0.001f) {
        high.m_NodeTriangles.push_back(i);
      } else {
        // A triangle touching the plane belongs to the side of its centroid, provided it would not
        // stretch that child too far.
        const float c = (t.m_Vertex[0][iAxis] + t.m_Vertex[1][iAxis] + t.m_Vertex[2][iAxis]) / 3.0f;
        if (c < fSplit) {
          QEB_ASSERT((t.m_Max[iAxis] - fSplit) > -0.1f);
          // The overhang relative to the child's width. With the child starting at 0, a split at
          // 10 and a maximum of 10.5, r is 0.05; a tolerance of 0.1 accepts it and the low box
          // grows to 10.5. The measure uses fSplit, not the grown side, so overhangs do not add
          // up. Sibling boxes may overlap as a result.
          const float r = (t.m_Max[iAxis] - low.m_Min[iAxis]) / (fSplit - low.m_Min[iAxis]) - 1.0f;
          if (r < m_StraddleTolerance) {
            low.m_NodeTriangles.push_back(i);
            if (t.m_Max[iAxis] > low.m_Max[iAxis]) low.m_Max[iAxis] = t.m_Max[iAxis];
            continue;
          }
        } else {
          QEB_ASSERT((t.m_Min[iAxis] - fSplit) < 0.1f);
          const float r = (high.m_Max[iAxis] - t.m_Min[iAxis]) / (high.m_Max[iAxis] - fSplit) - 1.0f;
          if (r < m_StraddleTolerance) {
            high.m_NodeTriangles.push_back(i);
            if (t.m_Min[iAxis] < high.m_Min[iAxis]) high.m_Min[iAxis] = t.m_Min[iAxis];
            continue;
          }
        }
        // Too large for either child, so it stays here: inner nodes can own triangles and shapes
        // as well as leaves.
        kept.push_back(i);
      }
    }
    // The node had more than m_MaxLeafTriangles triangles: the split stands.
    node.m_NodeTriangles = std::move(kept);
    // The children always sit side by side, low first. Their numbers are stored before the
    // push_back calls, which may move m_Nodes and leave the node reference dangling.
    const int32_t iLow = static_cast<int32_t>(m_Nodes.size());
    node.m_Child[0] = iLow;
    node.m_Child[1] = iLow + 1;
    m_Nodes.push_back(std::move(low));  // node is not used past here
    m_Nodes.push_back(std::move(high));
    // The high child is pushed first because the stack hands out the last entry first.
    pending.push_back(static_cast<uint32_t>(iLow + 1));
    pending.push_back(static_cast<uint32_t>(iLow));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

bool XTreeCullAction::MakeNodeMeshes(BuildNode& node, const std::map<XContainer*, uint32_t>& shaderRank) {
  // Rebuilds the node's triangles as shapes, one batch per shader. A node without triangles
  // succeeds with no shapes; the result is false when no builder can be made or the node ends up
  // with too many shapes.
  node.m_NodeShapes.clear();
  if (node.m_NodeTriangles.empty()) return true;
  IXUnknown* pObject = XMeshBuilder::c_class.CreateInstance();
  if (pObject == nullptr) return false;
  QebPtr<XMeshBuilder> pBuilder = static_cast<XMeshBuilder*>(static_cast<IXMeshBuilder*>(pObject));
  IXGeometryInputStream* pStream = static_cast<IXGeometryInputStream*>(pBuilder.Get());
  // Batches of one shader each, in the order the shaders were first
  // captured; triangles in the node's order within a batch.
  std::vector<uint32_t> order(node.m_NodeTriangles);
  // at() needs each shader to be in the map already; Build enters those of all triangles, a null
  // shader included.
  std::stable_sort(order.begin(), order.end(), [this, &shaderRank](uint32_t l, uint32_t r) {
    return shaderRank.at(m_Triangles[l].m_Shader) < shaderRank.at(m_Triangles[r].m_Shader);
  });
  XContainer* pBatchShader = nullptr;
  uint32_t uBatchFlags = 0;
  bool bOpen = false;
  // Reads the batch's shader and flags by reference, so it has to run before they change to the
  // next batch's. One batch may give several shapes.
  auto finish = [&]() {
    pStream->EndPrimitives();
    const int32_t n = pBuilder->BuildGeometry();
    for (int32_t i = 0; i < n; ++i) {
      QebPtr<XShape> pShape = XTreeCullNew<XShape>();
      if (!pShape) continue;
      XGeoSet* pGeometry = pBuilder->GetGeometry(i, nullptr);
      if (pGeometry != nullptr) pGeometry->AddRef();
      pShape->m_pGeometry = pGeometry;
      if (pBatchShader != nullptr) pBatchShader->AddRef();
      pShape->m_pShader = pBatchShader;
      // Replaces bits 1 and 2 with the captured value and leaves the shape's other flags alone.
      pShape->m_Flags = (pShape->m_Flags & ~6u) | ((uBatchFlags & 3u) << 1);
      node.m_NodeShapes.push_back(pShape);
    }
  };
  const BuildNode& c = node;
  for (uint32_t uTriangle : order) {
    const Triangle& t = m_Triangles[uTriangle];
    // These hold because BuildTree widens a child's box for each overhanging triangle it accepts,
    // before that child is itself split.
    QEB_ASSERT(t.m_Min[0] >= c.m_Min[0]);
    QEB_ASSERT(t.m_Min[1] >= c.m_Min[1]);
    QEB_ASSERT(t.m_Min[2] >= c.m_Min[2]);
    QEB_ASSERT(t.m_Max[0] <= c.m_Max[0]);
    QEB_ASSERT(t.m_Max[1] <= c.m_Max[1]);
    QEB_ASSERT(t.m_Max[2] <= c.m_Max[2]);
    // bOpen is needed beside the shader comparison: a first batch with a null shader would
    // otherwise look like a continuation and never be started.
    if (!bOpen || t.m_Shader != pBatchShader) {
      if (bOpen) finish();
      bOpen = true;
      pBatchShader = t.m_Shader;
      uBatchFlags = t.m_ShapeFlags;
      pBuilder->ResetSettings();
      pBuilder->SetOutputMode(1);
      pBuilder->SetPositionTolerance(0.01f);
      pBuilder->SetTexCoordTolerance(0.01f);
      pBuilder->SetNormalTolerance(0.01f);
      for (uint32_t uKind : {3u, 2u, 0u, 1u}) pBuilder->EnableAttribute(uKind);
      pBuilder->SetWeightCount(0);
      pStream->BeginStream();
      pStream->BeginPrimitives(IXGeometryInputStream::kTriangleList);
      for (const auto& [key, record] : m_Attributes)
        pStream->DeclareAttribute(static_cast<uint32_t>(key.kind), key.index, static_cast<uint32_t>(record.m_Size));
    }
    // All captured attributes were declared for the batch, but a triangle sends only those its own
    // shape supplied.
    const std::set<AttributeKey>& keys = m_ShapeAttributeSets[t.m_ShapeIndex];
    for (int c = 0; c < 3; ++c) {
      for (const AttributeKey& key : keys) {
        auto ii = m_Attributes.find(key);
        if (ii == m_Attributes.end()) continue;
        // The corner's place in the flat array: vertex 7 of an attribute of size 3 occupies floats
        // 21 to 23. A value that would run past the end is left out.
        const size_t uAt = static_cast<size_t>(t.m_Index[c]) * ii->second.m_Size;
        if (uAt + ii->second.m_Size > ii->second.m_Data.size()) continue;
        pStream->SetAttribute(static_cast<uint32_t>(key.kind), key.index, &ii->second.m_Data[uAt]);
      }
      pStream->EmitVertex();
    }
  }
  if (bOpen) finish();
  QEB_ASSERT(node.m_NodeShapes.size() <= kMaxNodeShapes);
  return node.m_NodeShapes.size() <= kMaxNodeShapes;
}

namespace {

// Sizes the member's array to the count and answers its elements.
template <class T>
T* XTreeCullArray(QebArray** ppMember, uint32_t uCount) {
  // Old contents are not kept, so the caller has to write the elements itself. Build checks the
  // answers for null.
  return reinterpret_cast<T*>(XMFImpl::Resize(ppMember, uCount, sizeof(T), XMFImpl::kDiscard));
}

}  // namespace

// Runs once the scene has been captured. Returns the source root in replace mode and the new group
// otherwise, or null on failure with both outputs dropped. The pointer carries no reference for
// the caller; the action's own members hold the object.
XNode* XTreeCullAction::Build() {
  QEB_ASSERT(m_pSourceRoot != nullptr);
  if (!m_pSourceRoot) return nullptr;
  m_pCullNode = XTreeCullNew<XTreeCullNode>();
  m_pKdRoot = XTreeCullNew<XGroup>();
  if (!m_pCullNode || !m_pKdRoot) return nullptr;
  m_pKdRoot->m_Name = "KD_Root_" + m_pSourceRoot->m_Name;
  if (!BuildTree()) {
    m_pCullNode = nullptr;
    m_pKdRoot = nullptr;
    return nullptr;
  }
  std::map<XContainer*, uint32_t> shaderRank;
  // The rank is the number of shaders seen before; emplace leaves a known shader's rank alone.
  // Triangles with shaders A, B, A give A rank 0 and B rank 1.
  for (const Triangle& t : m_Triangles) shaderRank.emplace(t.m_Shader, static_cast<uint32_t>(shaderRank.size()));
  uint32_t uShapes = 0;
  for (BuildNode& node : m_Nodes) {
    if (!MakeNodeMeshes(node, shaderRank)) {
      m_pCullNode = nullptr;
      m_pKdRoot = nullptr;
      return nullptr;
    }
    // A node's shapes follow one another among the group's children, so a first number and a count
    // describe them. With 2, 0 and 1 shapes, three nodes start at 0, 2 and 2. This relies on the
    // children being appended in the same order.
    node.m_FirstShape = uShapes;
    for (const QebPtr<XShape>& pShape : node.m_NodeShapes) {
      XMFImpl::AppendInterface(m_pKdRoot.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pShape.Get())));
      ++uShapes;
    }
  }

  // Pre-order: node, low subtree, high subtree.
  const uint32_t uCount = static_cast<uint32_t>(m_Nodes.size());
  XTreeCullNode* pCull = m_pCullNode.Get();
  auto* pMin = XTreeCullArray<XCoord3f>(&pCull->m_Min, uCount);
  auto* pMax = XTreeCullArray<XCoord3f>(&pCull->m_Max, uCount);
  auto* pShapeIndex = XTreeCullArray<uint32_t>(&pCull->m_ShapeIndex, uCount);
  auto* pShapeCount = XTreeCullArray<uint16_t>(&pCull->m_ShapeCount, uCount);
  auto* pSplits = XTreeCullArray<float>(&pCull->m_Splits, uCount);
  auto* pAxes = XTreeCullArray<uint16_t>(&pCull->m_Axes, uCount);
  auto* pNext = XTreeCullArray<uint16_t>(&pCull->m_NextOutside, uCount);
  // One bit per node, rounded up to whole bytes: 10 nodes need 2 bytes a row and 20 for the table.
  const uint32_t uRow = (uCount + 7) >> 3;
  auto* pPVS = XTreeCullArray<uint8_t>(&pCull->m_PVS, uCount * uRow);
  if (!pMin || !pMax || !pShapeIndex || !pShapeCount || !pSplits || !pAxes || !pNext || !pPVS) {
    m_pCullNode = nullptr;
    m_pKdRoot = nullptr;
    return nullptr;
  }
  const auto isInner = [](const BuildNode& node) { return node.m_Axis >= 0 && node.m_Axis <= 2; };
  uint32_t uFlat = 0;
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    BuildNode& node = m_Nodes[pending.back()];
    pending.pop_back();
    // Numbers follow the order of visiting and differ from positions in m_Nodes, which m_Child
    // uses. m_FlatIndex links the two for the pass below.
    const uint32_t k = uFlat++;
    node.m_FlatIndex = k;
    pMin[k] = XCoord3f{node.m_Min[0], node.m_Min[1], node.m_Min[2]};
    pMax[k] = XCoord3f{node.m_Max[0], node.m_Max[1], node.m_Max[2]};
    pShapeIndex[k] = node.m_FirstShape;
    pShapeCount[k] = static_cast<uint16_t>(node.m_NodeShapes.size());
    pSplits[k] = node.m_Split;
    pAxes[k] = static_cast<uint16_t>(node.m_Axis);
    if (isInner(node)) {
      pending.push_back(static_cast<uint32_t>(node.m_Child[1]));
      pending.push_back(static_cast<uint32_t>(node.m_Child[0]));
    }
  }
  // Each node's first node after its subtree.
  std::vector<std::pair<uint32_t, uint32_t>> given{{0u, uCount}};
  while (!given.empty()) {
    const auto [uNode, uValue] = given.back();
    given.pop_back();
    const BuildNode& node = m_Nodes[uNode];
    pNext[node.m_FlatIndex] = static_cast<uint16_t>(uValue);
    if (isInner(node)) {
      const uint32_t uHigh = static_cast<uint32_t>(node.m_Child[1]);
      given.push_back({uHigh, uValue});
      given.push_back({static_cast<uint32_t>(node.m_Child[0]), m_Nodes[uHigh].m_FlatIndex});
    }
  }
  // With all bits set, no node rules out another.
  std::memset(pPVS, 0xFF, static_cast<size_t>(uCount) * uRow);

  XBoundSphere& bounds = m_pKdRoot->m_Bounds;
  if (m_BoundsMin[0] > m_BoundsMax[0] || m_BoundsMin[1] > m_BoundsMax[1] || m_BoundsMin[2] > m_BoundsMax[2]) {
    bounds = XBoundSphere{};
  } else {
    bounds.x = (m_BoundsMin[0] + m_BoundsMax[0]) * 0.5f;
    bounds.y = (m_BoundsMin[1] + m_BoundsMax[1]) * 0.5f;
    bounds.z = (m_BoundsMin[2] + m_BoundsMax[2]) * 0.5f;
    const double dx = m_BoundsMax[0] - m_BoundsMin[0], dy = m_BoundsMax[1] - m_BoundsMin[1],
                 dz = m_BoundsMax[2] - m_BoundsMin[2];
    // Half the diagonal of the box, so the sphere reaches its corners: extents of 2, 4 and 4 give
    // a diagonal of 6 and a radius of 3.
    bounds.Radius = static_cast<float>(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  // The group needs a reference of its own, as m_pCullNode keeps the one it has.
  pCull->AddRef();
  if (m_pKdRoot->m_pCore != nullptr) m_pKdRoot->m_pCore->Release();
  m_pKdRoot->m_pCore = pCull;
  if (!m_ReplaceSource) return m_pKdRoot.Get();

  // The shapes give up their geometry and shader, whose content now lives in the new meshes. A
  // shape captured twice is handled, since its pointers are null the second time.
  for (QebPtr<XShape>& pShape : m_SourceShapes) {
    XContainer* pGeometry = pShape->m_pGeometry;
    pShape->m_pGeometry = nullptr;
    if (pGeometry != nullptr) pGeometry->Release();
    XContainer* pShader = pShape->m_pShader;
    pShape->m_pShader = nullptr;
    if (pShader != nullptr) pShader->Release();
  }
  m_SourceShapes.clear();
  // Pruning comes after the shapes are emptied and before the new group is attached, so the action
  // never walks the new group. If it cannot be created, the emptied shapes remain and the group is
  // still added.
  if (IXUnknown* pObject = XPruneAction::c_class.CreateInstance()) {
    QebPtr<XPruneAction> pPrune = static_cast<XPruneAction*>(static_cast<IXAction*>(pObject));
    pPrune->Apply(m_pSourceRoot.Get());
  }
  XMFImpl::AppendInterface(m_pSourceRoot.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(m_pKdRoot.Get())));
  return m_pSourceRoot.Get();
}

// ---------------------------------------------------------------------------
// Bindings
// ---------------------------------------------------------------------------

namespace {

const XActionMethodBinding kXTreeCullActionMethods[] = {
    {&CLSID_XGroup, &XTreeCullGroup, 1, 0},
    {&CLSID_XMatrix, &XTreeCullMatrix, 1, 0},
    {&CLSID_XShape, &XTreeCullShape, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XTreeCullActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                      &CLSID_XTreeCullAction, "XTreeCullAction_Methods", nullptr,
                                                      kXTreeCullActionMethods, 0};

}  // namespace

// Registers the method table a single time, however often it is called.
void XSAux_RegisterTreeCullMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XTreeCullActionMethodsNode);
}
