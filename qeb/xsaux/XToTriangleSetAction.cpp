/*
 * Expands the triangle strips and fans found under shapes into plain triangle lists. The shape
 * method clears m_pResult and visits the shape's geometry; for a strip or fan set that visit turns
 * the run lengths into a flat list of vertex numbers, from which Convert builds an XTriangleSet
 * and leaves it in m_pResult. Back in the shape method, a result that is present replaces the
 * shape's geometry. So m_pResult is the one channel between the two methods and must be empty
 * before each visit. DataSetIndexer does the copying, one vertex data set at a time.
 */
#include "qeb/xsaux/XToTriangleSetAction.h"

#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XToTriangleSetActionInfo = {"XToTriangleSetAction",
                                                        0,
                                                        sizeof(XToTriangleSetAction),
                                                        &CLSID_XToTriangleSetAction,
                                                        &g_XSAuxUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XActionClass XToTriangleSetAction::c_class(&s_XToTriangleSetActionInfo, &XAction::c_class,
                                           &XActionCreate<XToTriangleSetAction>, kCategoryAction,
                                           &XActionClass::RegisterActionClass);

// ---------------------------------------------------------------------------
// DataSetIndexer
// ---------------------------------------------------------------------------

DataSetIndexer::~DataSetIndexer() {
  XSAuxHold(m_Source.pSet, static_cast<XVertexDataSet*>(nullptr));
  XSAuxHold(m_Dest.pSet, static_cast<XVertexDataSet*>(nullptr));
}

// Classes are tested with IsKindOf, so a class derived from a listed one gets the same number. The
// const_cast is needed because GetClass is not a const method.
int32_t DataSetIndexer::KindOf(const XVertexDataSet* pSet) {
  if (pSet == nullptr) return 0;
  const QebClass* pClass = const_cast<XVertexDataSet*>(pSet)->GetClass();
  if (pClass->IsKindOf(&XCoord3fSet::c_class)) return 1;
  if (pClass->IsKindOf(&XNormal3fSet::c_class)) return 4;
  if (pClass->IsKindOf(&XColor4fSet::c_class)) return 2;
  if (pClass->IsKindOf(&XColor4ubSet::c_class)) return 3;
  if (pClass->IsKindOf(&XWeightSet::c_class)) return 6;
  // The 8-byte kind: two floats of texture coordinates.
  if (pClass->IsKindOf(&XTexCoord2fSet::c_class)) return 5;
  return 0;
}

// Accepts null, which gives kind 0. The sizes are 0 when the set has no kind or its vertex array
// cannot be reached.
void DataSetIndexer::Fill(Half& half, XVertexDataSet* pSet) {
  XSAuxHold(half.pSet, pSet);
  half.iKind = KindOf(pSet);
  XSVertexArray array;
  half.uElementSize = half.iKind != 0 && XSGetVertexArray(pSet, &array) ? array.VertexBytes() : 0;
  half.uCopySize = half.uElementSize;
}

void DataSetIndexer::Assign(XVertexDataSet* pSet) { Fill(m_Source, pSet); }

// Without an argument the copy is cloned from m_Source, so Assign has to run first; with no source
// the destination becomes null with kind 0, and Resize and CopyElement then do nothing.
void DataSetIndexer::AssignCopy(XVertexDataSet* pSet) {
  if (pSet != nullptr) {
    Fill(m_Dest, pSet);
    return;
  }
  XContainer* pCopy = m_Source.pSet != nullptr ? m_Source.pSet->Clone() : nullptr;
  Fill(m_Dest, static_cast<XVertexDataSet*>(pCopy));
}

void DataSetIndexer::Resize(uint32_t uElements) {
  XSVertexArray array;
  if (m_Dest.iKind == 0 || !XSGetVertexArray(m_Dest.pSet, &array)) return;
  array.Resize(uElements);
}

// Both arrays are looked up again on each call, so a Resize in between is taken into account.
// Halves of different kinds or element sizes copy nothing.
void DataSetIndexer::CopyElement(uint32_t nDestIndex, uint32_t nSrcIndex) {
  const Half& rhs = m_Dest;
  QEB_ASSERT(GetType() == rhs.GetType());
  XSVertexArray from, to;
  if (m_Source.iKind == 0 || m_Source.iKind != m_Dest.iKind || !XSGetVertexArray(m_Source.pSet, &from) ||
      !XSGetVertexArray(m_Dest.pSet, &to) || from.VertexBytes() != to.VertexBytes())
    return;
  const uint32_t nSrcSize = from.VertexCount();
  const uint32_t nDestSize = to.VertexCount();
  QEB_ASSERT(nSrcIndex < nSrcSize);
  QEB_ASSERT(nDestIndex < nDestSize);
  if (nDestIndex >= nDestSize) return;
  uint8_t* pTo = (*to.ppArray)->GetElements() + static_cast<size_t>(nDestIndex) * to.VertexBytes();
  // A source number past the end gives a zeroed element instead of reading outside the array. With
  // 10 source vertices, entry 12 of a vertex list becomes all zero bytes, while a destination
  // number past the end has already returned above.
  if (nSrcIndex >= nSrcSize) {
    std::memset(pTo, 0, to.VertexBytes());
    return;
  }
  std::memcpy(pTo, from.Data() + static_cast<size_t>(nSrcIndex) * from.VertexBytes(), from.VertexBytes());
}

// ---------------------------------------------------------------------------
// The action
// ---------------------------------------------------------------------------

namespace {

XToTriangleSetAction* XToTriangleOf(XActionBase* a) {
  return static_cast<XToTriangleSetAction*>(XAction::FromBase(a));
}

HRESULT XToTriangleShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_pGeometry == nullptr) return S_OK;
  XToTriangleSetAction* pAction = XToTriangleOf(a);
  // Drops what an earlier visit may have left, so that a geometry which produces no result keeps
  // its place instead of receiving another shape's triangles.
  pAction->ReleaseResult();
  const HRESULT hr = QebActionVisit(a, pShape->m_pGeometry);
  if (hr < 0) return hr;
  if (pAction->m_pResult != nullptr) {
    // The shape takes its own reference here, after which the action gives up its own.
    XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pAction->m_pResult));
    pAction->ReleaseResult();
  }
  return S_OK;
}

// The lengths of a strip or fan set, each below 3 giving no triangle.
template <bool bFan>
HRESULT XToTriangleRuns(XActionBase* a, XContainer* p) {
  const QebArray* pLengths = bFan ? static_cast<XTriangleFanSet*>(p)->m_FanLength
                                  : static_cast<XTriangleStripSet*>(p)->m_StripLength;
  // A set without a length array counts as zero runs and is still converted, to a list with no
  // triangles.
  const uint32_t uRuns = pLengths != nullptr ? pLengths->GetElementCount() : 0;
  const auto* pLength = pLengths != nullptr ? reinterpret_cast<const uint16_t*>(pLengths->GetElements()) : nullptr;
  std::vector<uint32_t> indices;
  uint32_t uTriangles = 0;
  uint32_t s = 0;
  for (uint32_t r = 0; r < uRuns; ++r) {
    const uint32_t L = pLength[r];
    // The test for 3 must come before L - 2 is used: the subtraction is unsigned, so a length of 1
    // would wrap to 4294967295. A length of 5 gives three triangles.
    for (uint32_t k = 0; L >= 3 && k < L - 2; ++k) {
      if (bFan) {
        // All triangles of a fan share its first vertex: a fan of 4 starting at vertex 6 gives 6,
        // 7, 8 and 6, 8, 9.
        indices.insert(indices.end(), {s, s + k + 1, s + k + 2});
      } else {
        indices.insert(indices.end(), {s + k, s + k + 1, s + k + 2});
      }
      ++uTriangles;
    }
    // Short runs advance the start too, because their vertices still occupy the set. Lengths 2 and
    // 4 put the second run at vertex 2.
    s += L;
  }
  XToTriangleOf(a)->Convert(static_cast<XGeoSet*>(p), uTriangles, indices);
  return S_OK;
}

const XActionMethodBinding kXToTriangleSetActionMethods[] = {
    {&CLSID_XShape, &XToTriangleShape, 1, 0},
    {&CLSID_XTriangleStripSet, &XToTriangleRuns<false>, 1, 0},
    {&CLSID_XTriangleFanSet, &XToTriangleRuns<true>, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XToTriangleSetActionMethodsNode = {nullptr,
                                                           XActionClass::kMethodTable,
                                                           nullptr,
                                                           &CLSID_XToTriangleSetAction,
                                                           "XToTriangleSetAction_Methods",
                                                           nullptr,
                                                           kXToTriangleSetActionMethods,
                                                           0};

}  // namespace

XToTriangleSetAction::~XToTriangleSetAction() {
  ReleaseResult();
  XSAuxHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
}

void XToTriangleSetAction::ReleaseResult() { XSAuxHold(m_pResult, static_cast<XGeoSet*>(nullptr)); }

HRESULT XToTriangleSetAction::SetGraphFilter(IXUnknown* pFilter) {
  XSAuxHold(m_pGraphFilter, pFilter);
  return S_OK;
}

// Applies one vertex list to all the data sets, which keeps coordinates, normals, colours, texture
// coordinates and weights aligned by position. Two triangles give 6 entries, so each carried set
// ends with 6 elements. If the new set cannot be created, m_pResult stays as it was.
void XToTriangleSetAction::Convert(XGeoSet* pSource, uint32_t uTriangles, const std::vector<uint32_t>& indices) {
  auto* pResult = XSNewContainer<XTriangleSet>();
  if (pResult == nullptr) return;
  pResult->m_PrimitiveCount = uTriangles;
  const auto uVertices = static_cast<uint32_t>(indices.size());
  auto convert = [&](XVertexDataSet* pSet) -> XVertexDataSet* {
    // A set without a kind has no element size to copy by: it is not carried.
    if (pSet == nullptr || DataSetIndexer::KindOf(pSet) == 0) return nullptr;
    DataSetIndexer indexer;
    indexer.Assign(pSet);
    indexer.AssignCopy();
    // The copy has to be sized before the loop, since CopyElement ignores destinations beyond the
    // current count. The loop then writes each element, so nothing of the cloned contents remains.
    indexer.Resize(uVertices);
    for (uint32_t i = 0; i < uVertices; ++i) indexer.CopyElement(i, indices[i]);
    XVertexDataSet* pCopy = indexer.GetDestination();
    // The indexer drops its own reference when it goes out of scope at the end of this lambda, so
    // the pointer returned needs one of its own.
    if (pCopy != nullptr) pCopy->AddRef();
    return pCopy;  // one reference, for the result
  };
  pResult->m_pCoordSet = static_cast<XCoordSet*>(convert(pSource->m_pCoordSet));
  pResult->m_pNormalSet = static_cast<XNormalSet*>(convert(pSource->m_pNormalSet));
  pResult->m_pColorSet = static_cast<XColorSet*>(convert(pSource->m_pColorSet));
  pResult->m_pTexCoordSet = static_cast<XTexCoordSet*>(convert(pSource->m_pTexCoordSet));
  pResult->m_pWeightSet = convert(static_cast<XVertexDataSet*>(pSource->m_pWeightSet));
  // m_pResult takes its own reference, and the Release below gives back the one from creation.
  XSAuxHold(m_pResult, static_cast<XGeoSet*>(pResult));
  pResult->Release();
}

// The flag makes repeated calls harmless to the registry: the one static node is registered a
// single time.
void XSAux_RegisterToTriangleSetMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XToTriangleSetActionMethodsNode);
}
