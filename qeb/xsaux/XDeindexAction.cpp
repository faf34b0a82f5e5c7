/*
 * Replaces indexed geometry with plain geometry by writing out one vertex per index. XDeindexShape
 * visits the geometry, XDeindexIndexedSet creates the plain set in m_pOutput and visits the index
 * set and then the data sets, and the method of each bound data set puts an expanded copy into
 * that output. Back in XDeindexShape the finished output takes the place of the shape's geometry.
 * The methods talk to each other through the action's members m_pOutput, m_pOutputMulti and
 * m_pIndexSet, so the order of the visits matters.
 */
#include "qeb/xsaux/XDeindexAction.h"

#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XDeindexActionInfo = {
    "XDeindexAction", 0, sizeof(XDeindexAction), &CLSID_XDeindexAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XDeindexAction::c_class(&s_XDeindexActionInfo, &XAction::c_class, &XActionCreate<XDeindexAction>,
                                     kCategoryAction, &XActionClass::RegisterActionClass);

namespace {

XDeindexAction* XDeindexOf(XActionBase* a) { return static_cast<XDeindexAction*>(XAction::FromBase(a)); }

// A missing set or array gives a null pointer together with a count of 0, so a loop bounded by the
// count does not touch the pointer.
const uint16_t* XDeindexIndices(const XIndexSet* pSet, uint32_t* puCount) {
  const QebArray* p = pSet != nullptr ? pSet->m_Index : nullptr;
  *puCount = p != nullptr ? p->GetElementCount() : 0;
  return p != nullptr ? reinterpret_cast<const uint16_t*>(p->GetElements()) : nullptr;
}

// Copies vertex Index[i] of the source array into vertex i of the copy's
// array; an index out of range is reported and leaves its vertex zeroed.
void XDeindexFill(const XSVertexArray& source, const XSVertexArray& copy, const uint16_t* pIndex, uint32_t n,
                  bool bWeights, bool bPalette) {
  const uint32_t uBytes = source.VertexBytes();
  // This counts array elements, not vertices: a weight array with 4 weights per vertex and 40
  // elements describes 10 vertices. The source slot must hold an array, as it is dereferenced
  // here.
  const uint32_t nInCount = (*source.ppArray)->GetElementCount();
  const uint32_t nWeightCount = source.uPerVertex;
  // The source bytes are taken before the copy is resized, so the reads below do not depend on
  // whether the clone and its source share storage.
  std::vector<uint8_t> from(source.Data(), source.Data() + static_cast<size_t>(nInCount) * source.uArrayElement);
  uint8_t* pTo = copy.Resize(n);
  if (pTo == nullptr) return;
  using uint = unsigned int;
  // With indices 2, 0, 2 the output holds source vertices 2, 0 and 2; a vertex used twice is
  // written twice.
  for (uint32_t i = 0; i < n; ++i) {
    // The test that follows multiplies in 64 bits, so a large element count per vertex cannot wrap
    // it. With 4 elements per vertex and 40 in the array, index 9 gives 40 and passes, while index
    // 10 gives 44 and fails.
    const uint32_t uSource = pIndex[i];
    // A vertex must lie whole inside the source array.
    const bool bInRange = static_cast<uint64_t>(uSource + 1u) * nWeightCount <= nInCount;
    if (!bInRange) {
      if (bPalette) {
        const uint32_t nIndex = uSource;
        QEB_ASSERT((uint)(nIndex * nWeightCount) < nInCount);
      } else {
        const uint32_t nIndex = bWeights ? uSource * nWeightCount : uSource;
        QEB_ASSERT(nIndex < nInCount);
      }
      // Cleared by hand, so the result does not rely on what Resize leaves in the buffer. The loop
      // goes on, which keeps later vertices at their own positions.
      std::memset(pTo + static_cast<size_t>(i) * uBytes, 0, uBytes);
      continue;
    }
    std::memcpy(pTo + static_cast<size_t>(i) * uBytes, from.data() + static_cast<size_t>(uSource) * uBytes, uBytes);
  }
}

// The expanded copy of a data set (one reference), or null with a report.
XContainer* XDeindexExpand(XDeindexAction* pAction, XContainer* pSource) {
  // Expansion needs both an index set, stored earlier by XDeindexIndexSet, and a class whose
  // vertex array XSGetVertexArray can describe. If either is missing the caller gets null and
  // leaves the output's slot as it was.
  XSVertexArray source;
  XContainer* pCtr = pAction->m_pIndexSet != nullptr && XSGetVertexArray(pSource, &source) ? pSource : nullptr;
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return nullptr;
  XContainer* pCopy = pSource->Clone();
  if (pCopy == nullptr) return nullptr;
  // This is the reference the callers give up with Release once a slot or list has the copy.
  pCopy->AddRef();
  uint32_t n = 0;
  const uint16_t* pIndex = XDeindexIndices(pAction->m_pIndexSet, &n);
  XSVertexArray copy;
  XSGetVertexArray(pCopy, &copy);
  // Both flags choose the form of the range report in XDeindexFill; they do not change which bytes
  // are copied.
  const bool bWeights = pSource->GetClass()->IsKindOf(&XWeightSet::c_class);
  const bool bPalette = pSource->GetClass()->IsKindOf(&XPaletteWeightSet::c_class);
  XDeindexFill(source, copy, pIndex, n, bWeights, bPalette);
  if (bPalette) {
    // The palette indices run beside the weights, one byte per weight.
    auto* pFrom = static_cast<XPaletteWeightSet*>(pSource);
    auto* pTo = static_cast<XPaletteWeightSet*>(pCopy);
    // The indices are expanded with the same index list as the weights, or the two arrays would no
    // longer match. With 4 weights per vertex, index 3 takes bytes 12 to 15.
    XSVertexArray indicesFrom{&pFrom->m_Indices, 1, pFrom->m_WeightCount};
    XSVertexArray indicesTo{&pTo->m_Indices, 1, pTo->m_WeightCount};
    XDeindexFill(indicesFrom, indicesTo, pIndex, n, true, true);
  }
  return pCopy;
}

// Visits the geometry and adopts whatever output that visit produced. Without an output the shape
// keeps the geometry it has.
HRESULT XDeindexShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_pGeometry == nullptr) return S_OK;
  XDeindexAction* pAction = XDeindexOf(a);
  // Clears the output of an earlier shape; otherwise a geometry that yields nothing would be given
  // that shape's result.
  pAction->ReleaseOutput();
  QebActionVisit(a, pShape->m_pGeometry);
  if (pAction->m_pOutput != nullptr) {
    QEB_ASSERT(pAction->m_pOutput->GetClass()->IsKindOf(&XGeometry::c_class));
    // The shape takes its own reference first, so the release that follows does not destroy the
    // new geometry.
    XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pAction->m_pOutput));
    pAction->ReleaseOutput();
  }
  return S_OK;
}

// Bound to XGeoSet: it creates no output, so a shape whose geometry ends up here is left alone.
HRESULT XDeindexNothing(XActionBase*, XContainer*) { return S_OK; }

// Builds the plain counterpart and has the data sets fill it. Strip and fan lengths are taken over
// as the same array object, because writing out the indices does not change how many vertices a
// strip or fan has.
HRESULT XDeindexIndexedSet(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  auto* pSource = static_cast<XIndexedGeoSet*>(p);
  XGeoSet* pResult = nullptr;
  if (XSIsKindOfName(p, "XIndexedTriangleStripSet")) {
    auto* pStrips = XSNewContainer<XTriangleStripSet>();
    XSAuxHold(pStrips->m_StripLength, static_cast<XIndexedTriangleStripSet*>(p)->m_StripLength);
    pResult = pStrips;
  } else if (XSIsKindOfName(p, "XIndexedTriangleFanSet")) {
    auto* pFans = XSNewContainer<XTriangleFanSet>();
    XSAuxHold(pFans->m_FanLength, static_cast<XIndexedTriangleFanSet*>(p)->m_FanLength);
    pResult = pFans;
  } else if (XSIsKindOfName(p, "XIndexedTriangleSet")) {
    pResult = XSNewContainer<XTriangleSet>();
  }
  // A kind without a plain counterpart keeps its geometry.
  if (pResult == nullptr) return S_OK;
  pResult->m_Flags = pSource->m_Flags;
  pResult->m_PrimitiveCount = pSource->m_PrimitiveCount;
  // Must come before the visits below, since the data set methods return at once while m_pOutput
  // is null. The Release then gives up the creation reference.
  XSAuxHold(pAction->m_pOutput, pResult);
  pResult->Release();
  // Forgets the index set of the previous geometry, so its indices cannot be applied to this one.
  pAction->m_pIndexSet = nullptr;
  if (pSource->m_pIndexSet == nullptr) return S_OK;
  // The index set goes first because XDeindexExpand reads m_pIndexSet for the data sets that
  // follow.
  QebActionVisit(a, pSource->m_pIndexSet);
  QebActionVisit(a, pSource->m_pCoordSet);
  QebActionVisit(a, pSource->m_pColorSet);
  QebActionVisit(a, pSource->m_pNormalSet);
  QebActionVisit(a, pSource->m_pTexCoordSet);
  QebActionVisit(a, pSource->m_pWeightSet);
  return S_OK;
}

HRESULT XDeindexIndexSet(XActionBase* a, XContainer* p) {
  // A bare pointer with no reference taken; it is meant for use while the owning geometry is being
  // visited.
  XDeindexOf(a)->m_pIndexSet = static_cast<XIndexSet*>(p);
  return S_OK;
}

// One body serves coordinates, normals and colours. The table chooses the slot type and the
// member, and the cast relies on the bound class deriving from that slot type.
template <class Slot, Slot* XGeoSet::*Member>
HRESULT XDeindexAttach(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  // No output means no indexed set is being converted, so there is nothing to attach to.
  if (pAction->m_pOutput == nullptr) return S_OK;
  XContainer* pCopy = XDeindexExpand(pAction, p);
  if (pCopy == nullptr) return S_OK;
  XSAuxHold(pAction->m_pOutput->*Member, static_cast<Slot*>(pCopy));
  pCopy->Release();
  return S_OK;
}

// Separate from XDeindexAttach because the weight slot takes the container pointer without a cast.
HRESULT XDeindexWeights(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  if (pAction->m_pOutput == nullptr) return S_OK;
  XContainer* pCopy = XDeindexExpand(pAction, p);
  if (pCopy == nullptr) return S_OK;
  XSAuxHold(pAction->m_pOutput->m_pWeightSet, pCopy);
  pCopy->Release();
  return S_OK;
}

// A constant colour has no element per vertex to expand, so it is cloned whole. No reference is
// added here as XDeindexExpand does, hence no Release after the slot takes it.
HRESULT XDeindexConstColor(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  if (pAction->m_pOutput == nullptr) return S_OK;
  XContainer* pCopy = p->Clone();
  if (pCopy == nullptr) return S_OK;
  XSAuxHold(pAction->m_pOutput->m_pColorSet, static_cast<XColorSet*>(pCopy));
  return S_OK;
}

// While XDeindexMulti is running, m_pOutputMulti is set and the copy becomes one of its layers;
// otherwise it goes straight into the output's texture-coordinate slot.
HRESULT XDeindexTexCoords(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  if (pAction->m_pOutput == nullptr) return S_OK;
  XContainer* pCopy = XDeindexExpand(pAction, p);
  if (pCopy == nullptr) return S_OK;
  if (pAction->m_pOutputMulti != nullptr)
    XMFImpl::AppendInterface(pAction->m_pOutputMulti, QEB_FIELD_OFFSET(XMultiTexCoordSet, m_TexCoordSets),
                             static_cast<IXSerializable*>(pCopy));
  else
    XSAuxHold(pAction->m_pOutput->m_pTexCoordSet, static_cast<XTexCoordSet*>(pCopy));
  pCopy->Release();
  return S_OK;
}

HRESULT XDeindexMulti(XActionBase* a, XContainer* p) {
  XDeindexAction* pAction = XDeindexOf(a);
  if (pAction->m_pOutput == nullptr) return S_OK;
  auto* pMulti = XSNewContainer<XMultiTexCoordSet>();
  // The new set is put in the output before its layers exist; they are appended to the same object
  // during the loop.
  XSAuxHold(pAction->m_pOutput->m_pTexCoordSet, static_cast<XTexCoordSet*>(pMulti));
  XSAuxHold(pAction->m_pOutputMulti, pMulti);
  pMulti->Release();
  QebArray* pSets = static_cast<XMultiTexCoordSet*>(p)->m_TexCoordSets;
  for (uint32_t i = 0; i < XSListCount(pSets); ++i) QebActionVisit(a, XSListEntry(pSets, i));
  // Ends the layer mode, so a later texture-coordinate set is not appended to this one.
  XSAuxHold(pAction->m_pOutputMulti, static_cast<XMultiTexCoordSet*>(nullptr));
  return S_OK;
}

// Classes with the same slot share a method. The null row is the last, and new rows go above it.
const XActionMethodBinding kXDeindexActionMethods[] = {
    {&CLSID_XShape, &XDeindexShape, 1, 0},
    {&CLSID_XGeoSet, &XDeindexNothing, 1, 0},
    {&CLSID_XIndexedGeoSet, &XDeindexIndexedSet, 1, 0},
    {&CLSID_XIndexSet, &XDeindexIndexSet, 1, 0},
    {&CLSID_XCoord3sSet, &XDeindexAttach<XCoordSet, &XGeoSet::m_pCoordSet>, 1, 0},
    {&CLSID_XCoord3fSet, &XDeindexAttach<XCoordSet, &XGeoSet::m_pCoordSet>, 1, 0},
    {&CLSID_XCoord4fSet, &XDeindexAttach<XCoordSet, &XGeoSet::m_pCoordSet>, 1, 0},
    {&CLSID_XNormal3fSet, &XDeindexAttach<XNormalSet, &XGeoSet::m_pNormalSet>, 1, 0},
    {&CLSID_XColor4fSet, &XDeindexAttach<XColorSet, &XGeoSet::m_pColorSet>, 1, 0},
    {&CLSID_XColor4ubSet, &XDeindexAttach<XColorSet, &XGeoSet::m_pColorSet>, 1, 0},
    {&CLSID_XConstColorSet, &XDeindexConstColor, 1, 0},
    {&CLSID_XTexCoord2fSet, &XDeindexTexCoords, 1, 0},
    {&CLSID_XTexCoord4sSet, &XDeindexTexCoords, 1, 0},
    {&CLSID_XMultiTexCoordSet, &XDeindexMulti, 1, 0},
    {&CLSID_XWeightSet, &XDeindexWeights, 1, 0},
    {&CLSID_XPaletteWeightSet, &XDeindexWeights, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XDeindexActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                     &CLSID_XDeindexAction, "XDeindexAction_Methods", nullptr,
                                                     kXDeindexActionMethods, 0};

}  // namespace

XDeindexAction::~XDeindexAction() {
  ReleaseOutput();
  XSAuxHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
}

// Drops both results together. The destructor, Start, Finish and XDeindexShape all use it, so it
// must also work when nothing is held.
void XDeindexAction::ReleaseOutput() {
  XSAuxHold(m_pOutput, static_cast<XGeoSet*>(nullptr));
  XSAuxHold(m_pOutputMulti, static_cast<XMultiTexCoordSet*>(nullptr));
}

HRESULT XDeindexAction::Start(XContainer*) {
  ReleaseOutput();
  return S_OK;
}

HRESULT XDeindexAction::Finish(XContainer*) {
  ReleaseOutput();
  return S_OK;
}

HRESULT XDeindexAction::SetGraphFilter(IXUnknown* pFilter) {
  XSAuxHold(m_pGraphFilter, pFilter);
  return S_OK;
}

void XSAux_RegisterDeindexMethods() {
  static bool s_bRegistered = false;
  // The flag is set before Register is called, so even a nested call returns here.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XDeindexActionMethodsNode);
}
