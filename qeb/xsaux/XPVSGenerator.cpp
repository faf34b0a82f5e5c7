/*
 * Estimates by random ray casting which nodes of a tree are seen from each node, and stores the
 * result as a bit matrix in m_PVS, one row per viewing node. Generate first has IsWellFormed check
 * the arrays, then maps shapes to node indices and walks the tree. At a leaf, SampleLeaf casts
 * rays from random points in the leaf's box and collects the nodes whose shapes are hit; an inner
 * node's row is the union of its children's rows. The random numbers come from a generator seeded
 * in the constructor and not reseeded by Generate, so a second run on the same object continues
 * the sequence.
 */
#include "qeb/xsaux/XPVSGenerator.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsaux/XRayTraceAction.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XPVSGeneratorInfo = {
    "XPVSGenerator", 0, sizeof(XPVSGenerator), &CLSID_XPVSGenerator, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
QebClass XPVSGenerator::c_class(&s_XPVSGeneratorInfo, &XPVSGenerator::c_class, &QebCreateTracked<XPVSGenerator>,
                                kCategoryObject, nullptr);

// The fixed seed gives every new object the same sequence. The first eight of the forty steps are
// discarded, and the other 32 fill the table from the top down.
XPVSGenerator::XPVSGenerator() {
  m_RandomState = 1;
  for (int i = 39; i >= 0; --i) {
    Step();
    if (i < 32) m_RandomTable[i] = m_RandomState;
  }
  m_RandomLast = m_RandomTable[0];
}

XPVSGenerator::~XPVSGenerator() = default;

// The minimal standard generator (16807 modulo 2^31 - 1) by Schrage's
// decomposition.
void XPVSGenerator::Step() {
  // The split keeps each product within 32 bits: the remainder is at most 127772, and 16807 *
  // 127772 is 2147464004. A state of 127773 gives k = 1 and remainder 0, hence -2836, which the
  // last line lifts to 2147480811. A state of 0 would stay 0 for ever, so the seed must not be 0.
  const int32_t k = m_RandomState / 127773;
  m_RandomState = 16807 * (m_RandomState - k * 127773) - 2836 * k;
  if (m_RandomState < 0) m_RandomState += 2147483647;
}

float XPVSGenerator::Draw() {
  Step();
  // The previous output picks the slot, and the fresh state replaces the value taken from it,
  // which breaks up the correlation between successive states. Outputs lie below 2^31, so dividing
  // by 2^26 gives 0 to 31.
  const int32_t j = m_RandomLast / 67108864;
  m_RandomLast = m_RandomTable[j];
  m_RandomTable[j] = m_RandomState;
  const float f = static_cast<float>(m_RandomLast) * (1.0f / 2147483648.0f);
  // Values near 2^31 round up to 1.0 when converted to float; the cap keeps the result below 1.
  return f < 0.9999999f ? f : 0.9999999f;
}

namespace {

// A missing array counts as empty, so the size checks reject it before XPVSElements, which has no
// null test, is used on it.
uint32_t XPVSCount(const QebArray* p) { return p != nullptr ? p->GetElementCount() : 0; }

template <class T>
const T* XPVSElements(const QebArray* p) {
  return reinterpret_cast<const T*>(p->GetElements());
}

}  // namespace

bool XPVSGenerator::IsWellFormed(const XTreeCullNode* pNode) {
  const uint32_t n = XPVSCount(pNode->m_ShapeIndex);
  // The links are 16-bit and the root's link must equal n, so n cannot exceed 65535.
  if (n == 0 || n > 65535) return false;
  if (XPVSCount(pNode->m_ShapeCount) != n || XPVSCount(pNode->m_NextOutside) != n || XPVSCount(pNode->m_Axes) != n ||
      XPVSCount(pNode->m_Splits) != n || XPVSCount(pNode->m_Min) == 0 || XPVSCount(pNode->m_Max) == 0)
    return false;
  const uint64_t uRow = (n + 7) >> 3;
  // The matrix must already have its full size: Generate fails on a node whose m_PVS has not been
  // allocated to match.
  if (XPVSCount(pNode->m_PVS) != n * uRow) return false;
  const uint16_t* pNext = XPVSElements<uint16_t>(pNode->m_NextOutside);
  const uint16_t* pAxes = XPVSElements<uint16_t>(pNode->m_Axes);
  if (pNext[0] != n) return false;
  // Every subtree [b, NextOutside[b]) is the node and its two subtrees, the
  // low one from b + 1, the high one from NextOutside[b + 1].
  std::vector<uint32_t> pending{0};
  uint32_t uVisited = 0;
  while (!pending.empty()) {
    const uint32_t b = pending.back();
    pending.pop_back();
    ++uVisited;
    const uint32_t uEnd = pNext[b];
    if (uEnd <= b || uEnd > n) return false;
    if (uEnd == b + 1) continue;  // a leaf
    if (pAxes[b] > 2) return false;
    const uint32_t k = pNext[b + 1];
    // Both child ranges must be non-empty and together fill the parent's exactly, so ranges shrink
    // at each level and the walk ends. With five nodes, links {5, 2, 5, 4, 5} pass: node 0 has
    // children 1 and 2, and node 2 has children 3 and 4.
    if (k <= b + 1 || k >= uEnd || pNext[k] != uEnd) return false;
    pending.push_back(k);
    pending.push_back(b + 1);
  }
  return uVisited == n;
}

void XPVSGenerator::SampleLeaf(const float* pLo, const float* pHi) {
  for (int32_t i = 0; i < m_RaysPerLeaf; ++i) {
    float origin[3];
    for (int k = 0; k < 3; ++k) origin[k] = pLo[k] + (pHi[k] - pLo[k]) * Draw();
    float x, y, z;
    // Points outside the unit ball are drawn again; normalising points from the whole cube would
    // favour directions towards its corners.
    do {
      x = 2.0f * Draw() - 1.0f;
      y = 2.0f * Draw() - 1.0f;
      z = 2.0f * Draw() - 1.0f;
    } while (std::sqrt(x * x + y * y + z * z) > 1.0f);
    QEB_ASSERT(x * x + y * y + z * z != 0.0f);
    const float fLength = std::sqrt(x * x + y * y + z * z);
    if (fLength == 0.0f) continue;
    const float direction[3] = {x / fLength, y / fLength, z / fLength};
    XShape* pHit = nullptr;
    if (!m_pRayTrace->CastRay(origin, direction, 0.001f, 1e20f, &pHit, nullptr)) continue;
    auto ii = mShapeMap.find(pHit);
    // A shape that no node's range lists is reported and not counted.
    QEB_ASSERT(ii!=mShapeMap.end());
    if (ii != mShapeMap.end()) m_VisibleNodes.insert(ii->second);
  }
}

HRESULT XPVSGenerator::Generate(XGroup* pKdRoot) {
  if (pKdRoot == nullptr || pKdRoot->m_pCore == nullptr ||
      !pKdRoot->m_pCore->GetClass()->IsKindOf(&XTreeCullNode::c_class))
    return 1;
  auto* pNode = static_cast<XTreeCullNode*>(pKdRoot->m_pCore);
  // The arrays come from a file: they must describe one tree before any of
  // them is followed.
  if (!IsWellFormed(pNode)) return E_FAIL;
  IXUnknown* pObject = XRayTraceAction::c_class.CreateInstance();
  if (pObject == nullptr) return E_FAIL;
  m_pRayTrace = static_cast<XRayTraceAction*>(static_cast<IXAction*>(pObject));
  m_pRayTrace->SetFaceMode(XRayTraceAction::kBackFaceBlocks);
  m_pRayTrace->Apply(pKdRoot);

  const uint32_t n = XPVSCount(pNode->m_ShapeIndex);
  const uint32_t uRow = (n + 7) >> 3;
  const uint32_t* pShapeIndex = XPVSElements<uint32_t>(pNode->m_ShapeIndex);
  const uint16_t* pShapeCount = XPVSElements<uint16_t>(pNode->m_ShapeCount);
  mShapeMap.clear();
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < pShapeCount[i]; ++j) {
      XContainer* pChild = XSListEntry(pKdRoot->m_Children, pShapeIndex[i] + j);
      if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XShape::c_class))
        mShapeMap.emplace(static_cast<XShape*>(pChild), i);
    }
  uint8_t* pBits = XMFImpl::Resize(&pNode->m_PVS, n * uRow, 1, 0);
  if (pBits == nullptr) return E_FAIL;
  const uint16_t* pNext = XPVSElements<uint16_t>(pNode->m_NextOutside);
  const uint16_t* pAxes = XPVSElements<uint16_t>(pNode->m_Axes);
  const float* pSplits = XPVSElements<float>(pNode->m_Splits);
  const XCoord3f& rootMin = XPVSElements<XCoord3f>(pNode->m_Min)[0];
  const XCoord3f& rootMax = XPVSElements<XCoord3f>(pNode->m_Max)[0];
  // Column c is bit c & 7 of byte c >> 3, lowest bit first: column 10 is bit 2 of the row's second
  // byte.
  const auto bit = [&](uint32_t r, uint32_t c) { return (pBits[r * uRow + (c >> 3)] >> (c & 7)) & 1; };
  const auto set = [&](uint32_t r, uint32_t c) { pBits[r * uRow + (c >> 3)] |= static_cast<uint8_t>(1u << (c & 7)); };

  // Depth first, low child first; an inner node's row is made once both
  // children's rows are.
  struct Visit {
    uint32_t b;
    float lo[3];
    float hi[3];
    bool bChildrenDone;
  };
  std::vector<Visit> stack;
  stack.push_back({0, {rootMin.x, rootMin.y, rootMin.z}, {rootMax.x, rootMax.y, rootMax.z}, false});
  while (!stack.empty()) {
    // Taken by value, because the pop and the later pushes would invalidate a reference into the
    // stack.
    Visit v = stack.back();
    stack.pop_back();
    const uint32_t b = v.b;
    if (pNext[b] == b + 1) {
      // Leaves come up in increasing index order, so the percentage only rises, and it stays below
      // 100 because b < n.
      if (m_pProgress != nullptr) m_pProgress->Progress(static_cast<float>(b) * 100.0f / static_cast<float>(n));
      m_VisibleNodes.clear();
      SampleLeaf(v.lo, v.hi);
      // When m_ClearRows is 0, bits already in the row survive and new hits are added to them.
      if (m_ClearRows != 0) std::memset(pBits + b * uRow, 0, uRow);
      // A leaf always sees itself, even if every ray misses.
      m_VisibleNodes.insert(b);
      for (uint32_t c : m_VisibleNodes) set(b, c);
      // The inner nodes of the row, children before parents: in pre-order
      // both children of a node come after it.
      if (pNext[0] != 1)
        for (uint32_t m = n; m-- > 0;) {
          if (pNext[m] == m + 1) continue;
          // In the five-node example, a row with bits 1 and 4 gains bit 2 from node 4, then bit 0
          // from node 1.
          if (bit(b, m + 1) || bit(b, pNext[m + 1])) set(b, m);
        }
      continue;
    }
    // Valid only past the leaf test: for a last leaf, b + 1 would be n, beyond the array.
    const uint32_t k = pNext[b + 1];
    if (v.bChildrenDone) {
      // Bits set in neither child are cleared, so nothing left over in this row survives, whatever
      // m_ClearRows says.
      for (uint32_t c = 0; c < n; ++c)
        if (bit(b + 1, c) || bit(k, c))
          set(b, c);
        else
          pBits[b * uRow + (c >> 3)] &= static_cast<uint8_t>(~(1u << (c & 7)));
      continue;
    }
    const uint32_t axis = pAxes[b];
    Visit low{b + 1, {v.lo[0], v.lo[1], v.lo[2]}, {v.hi[0], v.hi[1], v.hi[2]}, false};
    Visit high{k, {v.lo[0], v.lo[1], v.lo[2]}, {v.hi[0], v.hi[1], v.hi[2]}, false};
    // The children share the split plane: a box from 0 to 10 on the axis, split at 4, gives 0 to 4
    // and 4 to 10.
    low.hi[axis] = pSplits[b];
    high.lo[axis] = pSplits[b];
    v.bChildrenDone = true;
    // The node goes back beneath its children, so it is popped again only after both subtrees are
    // finished.
    stack.push_back(v);
    stack.push_back(high);
    stack.push_back(low);
  }
  return S_OK;
}
