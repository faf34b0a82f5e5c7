/*
 * Turns indexed geometry that uses one index list for all its vertex data into geometry with a
 * separate index list per attribute, merging equal elements on the way. The split handler opens a
 * multi-index set for a geometry set, applies the action to its coordinates, normals, colours and
 * texture coordinates, and then swaps the result in. The action holds the current geometry set and
 * multi-index set, so the attribute handler finds them between BeginMultiIndex and EndMultiIndex.
 * The handlers are tied to the action by a method table that has to be registered.
 */
#include "qeb/xs/XMultiIndexSetAction.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XVertexDataSet.h"

static const QebClassInfo s_XMultiIndexSetActionInfo = {"XMultiIndexSetAction",
                                                        0,
                                                        sizeof(XMultiIndexSetAction),
                                                        &CLSID_XMultiIndexSetAction,
                                                        &g_XSUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XActionClass XMultiIndexSetAction::c_class(&s_XMultiIndexSetActionInfo, &XAction::c_class,
                                           &XActionCreate<XMultiIndexSetAction>, kCategoryAction,
                                           &XActionClass::RegisterActionClass);

// Releases the two references the action owns. m_pCurrentMulti is non-null here when a begin had
// no matching end; m_pCurrentSet is borrowed and so is not released.
XMultiIndexSetAction::~XMultiIndexSetAction() {
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  if (m_pCurrentMulti != nullptr) m_pCurrentMulti->Release();
}

HRESULT XMultiIndexSetAction::SetGraphFilter(IXUnknown* pFilter) {
  // The new filter gains its reference before the old one is dropped, so passing the filter
  // already held cannot bring its count to zero in between. Null clears the filter.
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

// pSet is stored without a reference, so it must stay alive until the matching EndMultiIndex. A
// result left by an unfinished begin is dropped, which means that pairs cannot nest.
HRESULT XMultiIndexSetAction::BeginMultiIndex(XIndexedGeoSet* pSet) {
  m_pCurrentSet = pSet;
  if (m_pCurrentMulti != nullptr) m_pCurrentMulti->Release();
  m_pCurrentMulti = XSNewContainer<XMultiIndexSet>();
  return S_OK;
}

HRESULT XMultiIndexSetAction::EndMultiIndex() {
  if (m_pCurrentSet != nullptr && m_pCurrentMulti != nullptr) {
    XIndexArray* pOld = m_pCurrentSet->m_pIndexSet;
    m_pCurrentSet->m_pIndexSet = m_pCurrentMulti;  // the set takes the action's reference
    m_pCurrentMulti = nullptr;
    // Released after the swap, because the attribute handlers read the old index set until now and
    // this may be its last reference.
    if (pOld != nullptr) pOld->Release();
  }
  // Finds a pointer to release when there was no current set; after a swap it is already null.
  if (m_pCurrentMulti != nullptr) m_pCurrentMulti->Release();
  m_pCurrentMulti = nullptr;
  m_pCurrentSet = nullptr;
  return S_OK;
}

namespace {

XMultiIndexSetAction* XMultiIndexOf(XActionBase* a) {
  return static_cast<XMultiIndexSetAction*>(XAction::FromBase(a));
}

HRESULT XMultiIndexSplit(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XIndexedGeoSet*>(p);
  // Weighted sets stay as they are. The class must be exactly XIndexSet, as the attribute handler
  // casts to it and reads 16-bit indices. This also skips a set that already holds a multi-index
  // set, so a second run leaves it alone.
  if (pSet->m_pWeightSet != nullptr || pSet->m_pIndexSet == nullptr ||
      pSet->m_pIndexSet->GetClass() != &XIndexSet::c_class)
    return S_OK;
  XMultiIndexSetAction* pAction = XMultiIndexOf(a);
  pAction->BeginMultiIndex(pSet);
  for (XContainer* pData : {static_cast<XContainer*>(pSet->m_pCoordSet), static_cast<XContainer*>(pSet->m_pNormalSet),
                            static_cast<XContainer*>(pSet->m_pColorSet),
                            static_cast<XContainer*>(pSet->m_pTexCoordSet)})
    if (pData != nullptr) pAction->Apply(pData);
  pAction->EndMultiIndex();
  return S_OK;
}

// The equality key of one element: float components compare as numbers
// (0 and -0 alike); an element holding a NaN equals no other element.
std::string XMultiIndexKey(const uint8_t* pElement, uint32_t uBytes, bool bFloats, bool* pbUnique) {
  // The length is passed explicitly, so zero bytes inside the element stay part of the key.
  std::string key(reinterpret_cast<const char*>(pElement), uBytes);
  *pbUnique = false;
  if (!bFloats) return key;
  for (uint32_t i = 0; i + 4 <= uBytes; i += 4) {
    float f;
    std::memcpy(&f, pElement + i, 4);
    if (f != f) *pbUnique = true;
    // Equal floats have equal bits except for the two zeros. Writing +0 over -0 (0x80000000
    // becomes 0) therefore makes a byte comparison of keys enough.
    if (f == 0.0f) f = 0.0f;
    std::memcpy(&key[i], &f, 4);
  }
  return key;
}

// Slot selects at compile time which index list of the multi-index set to fill, so one body serves
// the four attributes. The array of p is rewritten in place with the distinct values still in use.
template <XIndexArray* XMultiIndexSet::*Slot>
HRESULT XMultiIndexAttribute(XActionBase* a, XContainer* p) {
  XMultiIndexSetAction* pAction = XMultiIndexOf(a);
  XMultiIndexSet* pMulti = pAction->GetCurrentMultiIndexSet();
  XIndexedGeoSet* pSet = pAction->GetCurrentGeoSet();
  XSVertexArray array;
  // A data set met outside a begin and end pair is left untouched.
  if (pMulti == nullptr || pSet == nullptr || !XSGetVertexArray(p, &array)) return S_OK;
  // The cast relies on the class check in the split handler. The original index set stays in place
  // until EndMultiIndex, so the four attributes start from the same indices.
  const QebArray* pIndexArray = static_cast<XIndexSet*>(pSet->m_pIndexSet)->m_Index;
  const uint32_t uIndices = pIndexArray->GetElementCount();
  std::vector<uint16_t> indices(uIndices);
  if (uIndices > 0) std::memcpy(indices.data(), pIndexArray->GetElements(), uIndices * 2u);

  // Elements fall into classes of equal values; a class takes its new index
  // in the order of its first element, when any index refers to it at all.
  const uint32_t nInCount = array.VertexCount();
  const uint32_t uBytes = array.VertexBytes();
  // Colours are bytes, not floats; read as a float, some would look like a NaN and never merge.
  const bool bFloats = !p->GetClass()->IsKindOf(&XColor4ubSet::c_class);
  const uint8_t* pData = array.Data();
  // For elements A, B, A, C the loop gives classOf 0, 1, 0, 2 and classFirst 0, 1, 3.
  std::vector<uint32_t> classOf(nInCount);
  std::vector<uint32_t> classFirst;
  std::map<std::string, uint32_t> classes;
  for (uint32_t j = 0; j < nInCount; ++j) {
    bool bUnique = false;
    std::string key = XMultiIndexKey(pData + static_cast<size_t>(j) * uBytes, uBytes, bFloats, &bUnique);
    // An element that equals nothing still stands for itself, so that the
    // indices that name it stay valid.
    const auto it = bUnique ? classes.end() : classes.find(key);
    if (it != classes.end()) {
      classOf[j] = it->second;
      continue;
    }
    classOf[j] = static_cast<uint32_t>(classFirst.size());
    classFirst.push_back(j);
    if (!bUnique) classes.emplace(std::move(key), classOf[j]);
  }
  // With indices 0, 2, 3 into A, B, A, C, classes 0 and 2 are referenced and B is dropped.
  // newIndex becomes 0, 0, 1, the data A, C and the indices 0, 0, 1.
  std::vector<bool> referenced(classFirst.size(), false);
  for (uint16_t& nIndex : indices) {
    QEB_ASSERT(nIndex < nInCount);
    if (nIndex < nInCount) referenced[classOf[nIndex]] = true;
  }
  // Indices of 16 bits name at most 65536 elements, so u stays within that and the new indices fit
  // uint16_t. Unreferenced classes keep a 0 that is not read.
  std::vector<uint32_t> newIndex(classFirst.size(), 0);
  uint32_t u = 0;
  for (size_t c = 0; c < classFirst.size(); ++c)
    if (referenced[c]) newIndex[c] = u++;
  // Gathered in a separate buffer, because pData points into the array that Resize is about to
  // change.
  std::vector<uint8_t> distinct(static_cast<size_t>(u) * uBytes);
  for (size_t c = 0; c < classFirst.size(); ++c)
    if (referenced[c])
      std::memcpy(distinct.data() + static_cast<size_t>(newIndex[c]) * uBytes,
                  pData + static_cast<size_t>(classFirst[c]) * uBytes, uBytes);
  // An index outside the array keeps its value: there is nothing it names.
  for (uint16_t& nIndex : indices)
    if (nIndex < nInCount) nIndex = static_cast<uint16_t>(newIndex[classOf[nIndex]]);
  if (uint8_t* pTo = XMFImpl::Resize(array.ppArray, u * array.uPerVertex, array.uArrayElement, XMFImpl::kDiscard))
    std::memcpy(pTo, distinct.data(), distinct.size());

  XIndexArray* pIndices = nullptr;
  // Up to 255 values need indices no higher than 254 and go into bytes; 256 values already take
  // the 16-bit set.
  if (u > 255) {
    auto* pWide = XSNewContainer<XIndexSet>();
    if (uint8_t* pTo = XMFImpl::Resize(&pWide->m_Index, uIndices, 2, XMFImpl::kDiscard))
      std::memcpy(pTo, indices.data(), indices.size() * 2);
    pIndices = pWide;
  } else {
    auto* pNarrow = XSNewContainer<XIndexSet8>();
    if (uint8_t* pTo = XMFImpl::Resize(&pNarrow->m_Index, uIndices, 1, XMFImpl::kDiscard))
      for (uint32_t i = 0; i < uIndices; ++i) pTo[i] = static_cast<uint8_t>(indices[i]);
    pIndices = pNarrow;
  }
  XIndexArray* pOld = pMulti->*Slot;
  pMulti->*Slot = pIndices;  // the multi-index set takes the creation reference
  if (pOld != nullptr) pOld->Release();
  return S_OK;
}

HRESULT XMultiIndexCore(XActionBase* a, XContainer* p) { return QebActionContinueChildren(a, p); }

// The class in a row must suit the cast in its handler: the split handler treats the three indexed
// sets as XIndexedGeoSet. The row of nulls ends the table.
const XActionMethodBinding kXMultiIndexSetActionMethods[] = {
    {&CLSID_XIndexedGeoSet, &XMultiIndexSplit, 1, 0},
    {&CLSID_XIndexedTriangleFanSet, &XMultiIndexSplit, 1, 0},
    {&CLSID_XIndexedTriangleStripSet, &XMultiIndexSplit, 1, 0},
    {&CLSID_XCoord3fSet, &XMultiIndexAttribute<&XMultiIndexSet::m_pPositionIndices>, 1, 0},
    {&CLSID_XNormal3fSet, &XMultiIndexAttribute<&XMultiIndexSet::m_pNormalIndices>, 1, 0},
    {&CLSID_XColor4ubSet, &XMultiIndexAttribute<&XMultiIndexSet::m_pColorIndices>, 1, 0},
    {&CLSID_XTexCoord2fSet, &XMultiIndexAttribute<&XMultiIndexSet::m_pTexCoordIndices>, 1, 0},
    {&CLSID_XCore, &XMultiIndexCore, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XMultiIndexSetActionMethodsNode = {nullptr,
                                                           XActionClass::kMethodTable,
                                                           nullptr,
                                                           &CLSID_XMultiIndexSetAction,
                                                           "XMultiIndexSetAction_Methods",
                                                           nullptr,
                                                           kXMultiIndexSetActionMethods,
                                                           0};

}  // namespace

// Later calls return early, so the one static node is registered a single time.
void XS_RegisterMultiIndexMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XMultiIndexSetActionMethodsNode);
}
