/*
 * Turns dense skin weights, one per bone for each vertex, into a short list of the heaviest bones
 * per vertex. In plain mode the new weight set simply replaces the dense one in its geometry. In
 * packed mode a new PS2 geometry is built whose spare coordinate and texture slots carry the
 * weights and palette registers, and the skin shape swaps it in. The bound callbacks hand results
 * to each other through members of the action, so each slot is cleared before a visit that may
 * fill it and read right after.
 */
#include "qeb/xsaux/XToPalettedSkinningAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XToPalettedSkinningActionInfo = {"XToPalettedSkinningAction",
                                                             0,
                                                             sizeof(XToPalettedSkinningAction),
                                                             &CLSID_XToPalettedSkinningAction,
                                                             &g_XSAuxUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XToPalettedSkinningAction::c_class(&s_XToPalettedSkinningActionInfo, &XAction::c_class,
                                                &XActionCreate<XToPalettedSkinningAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

namespace {

using Skinning = XToPalettedSkinningAction;

// The downcast holds because these callbacks are bound under this action's own class id.
Skinning* SkinningOf(XActionBase* a) { return static_cast<Skinning*>(XAction::FromBase(a)); }

// Value x 4096 truncated to 16 bits; out-of-range values (and NaN) saturate
// instead of overflowing the conversion.
int16_t SkinFixed412(float f) {
  // 0.5 becomes 2048 and 1.0 becomes 4096; 10.0 would scale to 40960 and is held at 32767, so the
  // usable range runs from -8 to just under 8.
  const float fScaled = f * 4096.0f;
  // The test is negated on purpose: a comparison with NaN is false, so NaN leaves here and never
  // reaches the cast.
  if (!(fScaled > -32768.0f)) return -32768;
  if (fScaled >= 32767.0f) return 32767;
  return static_cast<int16_t>(fScaled);
}

// Carries the bone number along with its weight, since sorting loses the column that identified
// the bone.
struct SkinWeightPair {
  float fWeight;
  uint32_t uBone;
};

// Largest weight first; only a strictly larger weight moves ahead, so equal
// weights keep their order and NaN cannot upset the sort.
void SkinSortPairs(std::vector<SkinWeightPair>& pairs) {
  // Insertion sort: weights 0.2, 0.5, 0.5 for bones 0, 1, 2 come out as bones 1, 2, 0.
  for (size_t i = 1; i < pairs.size(); ++i) {
    const SkinWeightPair pair = pairs[i];
    size_t j = i;
    while (j > 0 && pair.fWeight > pairs[j - 1].fWeight) {
      pairs[j] = pairs[j - 1];
      --j;
    }
    pairs[j] = pair;
  }
}

// The register word of a packed vertex: the float value of the second
// register with the first register in the low 16 bits of its pattern.
float SkinPackRegisters(uint32_t uFirst, uint32_t uSecond) {
  // With registers 20 and 30, 30.0f has the pattern 0x41F00000 and the result is 0x41F00014: the
  // low half reads back as 20, and the float is still 30 once its fraction is cut off. The upper
  // half holds eight significant bits of the second number.
  const float fSecond = static_cast<float>(uSecond);
  uint32_t uBits = 0;
  // Copying the bytes reads the float's pattern without breaking the aliasing rules.
  std::memcpy(&uBits, &fSecond, sizeof(uBits));
  uBits = (uBits & 0xFFFF0000u) | (uFirst & 0xFFFFu);
  float fOut = 0.0f;
  std::memcpy(&fOut, &uBits, sizeof(fOut));
  return fOut;
}

HRESULT SkinWeightSet(XActionBase* a, XContainer* p) {
  // Derived classes (palette sets among them) are already in their form.
  if (p->GetClass() != &XWeightSet::c_class) return S_OK;
  // The return value is dropped. SkinGeoSet and SkinSlGeoSet learn of a failure by finding
  // m_pWeightResult still null, which works because they clear it before the visit.
  SkinningOf(a)->ConvertWeights(static_cast<XWeightSet*>(p));
  return S_OK;
}

// The vertex count of a packed set made from the source, or 0 when the
// source's kind has no packed form.
uint32_t SkinPackedVertexCount(XGeoSet* pSource) {
  if (pSource->GetClass() == &XTriangleStripSet::c_class) {
    const QebArray* pLengths = static_cast<XTriangleStripSet*>(pSource)->m_StripLength;
    if (pLengths == nullptr || pLengths->GetElementCount() == 0) return 0;
    return reinterpret_cast<const uint16_t*>(pLengths->GetElements())[0];
  }
  // Three unshared vertices per triangle, so 12 triangles need 36. The product is formed in 64
  // bits and capped, since a wrapped count could look small enough to pass the weight check in
  // SkinPackGeoSet.
  if (pSource->GetClass()->IsKindOf(&XTriangleSet::c_class))
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(pSource->m_PrimitiveCount) * 3u, 0xFFFFFFFFu));
  return 0;
}

// The weights lie flat, vertex after vertex: 120 values at 4 per vertex make 30 vertices. A
// partial vertex at the end is dropped, and a width of zero gives 0 instead of a division by zero.
uint32_t SkinWeightVertexCount(const XWeightSet* pSet) {
  const QebArray* pWeights = pSet->m_Weight;
  const uint32_t uCount = pWeights != nullptr ? pWeights->GetElementCount() : 0;
  return pSet->m_WeightCount != 0 ? uCount / pSet->m_WeightCount : 0;
}

// Builds the packed copy of one geometry and leaves it in m_pPackedGeometry for SkinSkinShape. The
// checks up front return before that slot is touched, so a refused geometry stays in its shape
// unchanged; they still report S_OK so that the traversal goes on.
HRESULT SkinPackGeoSet(Skinning* pAction, XActionBase* a, XGeoSet* pSource) {
  XContainer* pWeights = pSource->m_pWeightSet;
  if (pWeights == nullptr) return S_OK;
  // Only a dense weight set has weights to pack.
  if (pWeights->GetClass() != &XWeightSet::c_class) return S_OK;
  auto* pWeightSet = static_cast<XWeightSet*>(pWeights);
  // A set the weight step refuses would leave the palette of an earlier one.
  const bool bAddressable = pWeightSet->m_WeightCount != 0 && pWeightSet->m_WeightCount <= Skinning::kMaxBones;
  QEB_ASSERT(bAddressable && "Packed skinning needs 1 to 256 weights per vertex");
  if (!bAddressable) return S_OK;
  // A packed vertex holds exactly two bones.
  const uint32_t uKept = pAction->KeptWeights(pWeightSet->m_WeightCount);
  // A limit of 4 passes for a set only two bones wide when padding is off, but not for a wider set
  // or with padding on.
  QEB_ASSERT((uKept == 2) && "Packed skinning keeps exactly two weights per vertex");
  if (uKept != 2) return S_OK;
  const bool bStrip = pSource->GetClass() == &XTriangleStripSet::c_class;
  const uint32_t uVertices = SkinPackedVertexCount(pSource);
  // Tested apart from the count, because a count of 0 can also come from a known kind that is
  // merely empty.
  const bool bKnownKind = bStrip || pSource->GetClass()->IsKindOf(&XTriangleSet::c_class);
  QEB_ASSERT(bKnownKind && "Packed skinning needs a triangle set or a triangle strip set");
  if (!bKnownKind) return S_OK;
  // Every packed vertex takes its weights from the weight set.
  const bool bWeighted = uVertices <= SkinWeightVertexCount(pWeightSet);
  QEB_ASSERT(bWeighted && "The geometry has more vertices than its weight set");
  if (!bWeighted) return S_OK;

  XGeoSet* pPacked = nullptr;
  if (bStrip) {
    auto* pStrips = XSNewContainer<XPS2SkinnedTriStripSet>();
    if (pStrips == nullptr) return S_OK;
    uint8_t* pLength = XMFImpl::Resize(&pStrips->m_StripLength, 1, sizeof(uint16_t), XMFImpl::kDiscard);
    if (pLength != nullptr) {
      // A strip's count was read from a 16-bit length, so this cast loses nothing.
      const uint16_t uLength = static_cast<uint16_t>(uVertices);
      std::memcpy(pLength, &uLength, sizeof(uLength));
    }
    pPacked = pStrips;
  } else {
    pPacked = XSNewContainer<XPS2SkinnedTriSet>();
    if (pPacked == nullptr) return S_OK;
  }
  // The action's slot takes its own reference and the creation reference is given up, leaving the
  // action as owner; pPacked stays usable below because the slot holds it.
  XSAuxHold(pAction->m_pPackedGeometry, pPacked);
  pPacked->Release();
  // Normals and colours are shared with the source by reference, not copied, so a later change to
  // either set shows in both geometries.
  XSAuxHold(pPacked->m_pNormalSet, pSource->m_pNormalSet);
  XSAuxHold(pPacked->m_pColorSet, pSource->m_pColorSet);
  pPacked->m_PrimitiveCount = pSource->m_PrimitiveCount;

  auto* pTexCoords = XSNewContainer<XTexCoord4sSet>();
  auto* pCoords = XSNewContainer<XCoord4fSet>();
  if (pTexCoords == nullptr || pCoords == nullptr) {
    if (pTexCoords != nullptr) pTexCoords->Release();
    if (pCoords != nullptr) pCoords->Release();
    return S_OK;
  }
  // The creation references pass straight to the packed set, so neither set is released here.
  pPacked->m_pTexCoordSet = pTexCoords;
  pPacked->m_pCoordSet = pCoords;
  // Each vertex gets four shorts (u, v, second weight, first weight) and four floats (x, y, z,
  // register word). The coordinate callbacks fill the first parts and ConvertWeights the rest, so
  // no visit overwrites another's values.
  uint8_t* pTexOut = XMFImpl::Resize(&pTexCoords->m_TexCoord, uVertices, 4 * sizeof(int16_t), XMFImpl::kDiscard);
  uint8_t* pCoordOut = XMFImpl::Resize(&pCoords->m_Coord, uVertices, sizeof(XCoord4f), XMFImpl::kDiscard);
  if (uVertices != 0 && (pTexOut == nullptr || pCoordOut == nullptr)) return S_OK;
  if (uVertices != 0) {
    std::memset(pTexOut, 0, static_cast<size_t>(uVertices) * 4 * sizeof(int16_t));
    std::memset(pCoordOut, 0, static_cast<size_t>(uVertices) * sizeof(XCoord4f));
  }
  // These raw pointers tell the callbacks where to write. They are good only while the two arrays
  // are not resized.
  pAction->m_pPackedTexCoords = reinterpret_cast<int16_t*>(pTexOut);
  pAction->m_pPackedCoords = reinterpret_cast<float*>(pCoordOut);
  pAction->m_uPackedVertexCount = uVertices;
  // The results of these visits are not consulted: a set the packing cannot
  // read leaves its part of the vertices zero and the conversion goes on.
  QebActionVisit(a, pSource->m_pCoordSet);
  QebActionVisit(a, pSource->m_pTexCoordSet);
  QebActionVisit(a, pSource->m_pWeightSet);
  // Cleared so that coordinate sets visited outside this function find no target and are left
  // alone.
  pAction->m_pPackedTexCoords = nullptr;
  pAction->m_pPackedCoords = nullptr;
  pAction->m_uPackedVertexCount = 0;

  // Must follow the weight visit, which numbers the bone table. Walking the bones upward repeats
  // the numbering order of ConvertWeights, so entry n of the palette is the bone given slot n:
  // bones 2, 5 and 9 in use give the list 2, 5, 9 for slots 0, 1, 2.
  std::vector<uint16_t> palette;
  for (uint32_t b = 0; b < Skinning::kMaxBones; ++b)
    if (pAction->m_aBoneTable[b] != Skinning::kUnusedBone) palette.push_back(static_cast<uint16_t>(b));
  auto* pBones = bStrip ? &static_cast<XPS2SkinnedTriStripSet*>(pPacked)->m_BoneIndices
                                 : &static_cast<XPS2SkinnedTriSet*>(pPacked)->m_BoneIndices;
  uint8_t* pOut = XMFImpl::Resize(pBones, static_cast<uint32_t>(palette.size()), sizeof(uint16_t), XMFImpl::kDiscard);
  if (pOut != nullptr && !palette.empty()) std::memcpy(pOut, palette.data(), palette.size() * sizeof(uint16_t));
  return S_OK;
}

HRESULT SkinGeoSet(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  auto* pSet = static_cast<XGeoSet*>(p);
  if (pAction->m_bPackedMode) return SkinPackGeoSet(pAction, a, pSet);
  // Drops any result of an earlier geometry, which would otherwise be installed here when this one
  // has no dense weights.
  pAction->ReleaseWeightResult();
  QebActionVisit(a, pSet->m_pCoordSet);
  QebActionVisit(a, pSet->m_pColorSet);
  QebActionVisit(a, pSet->m_pNormalSet);
  QebActionVisit(a, pSet->m_pTexCoordSet);
  QebActionVisit(a, pSet->m_pWeightSet);
  if (pAction->m_pWeightResult != nullptr) {
    // The geometry takes its own reference before the action lets go of the shared result.
    XSAuxHold(pSet->m_pWeightSet, static_cast<XContainer*>(pAction->m_pWeightResult));
    pAction->ReleaseWeightResult();
  }
  return S_OK;
}

HRESULT SkinSlGeoSet(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  // Packed output is made from XGeoSet geometry only, so this kind passes through unchanged in
  // that mode.
  if (pAction->m_bPackedMode) return S_OK;
  auto* pSet = static_cast<XSlGeoSet*>(p);
  pAction->ReleaseWeightResult();
  QebActionVisit(a, pSet->m_pIndexSet);
  QebActionVisitList(a, pSet->m_VertexData, false);
  if (pAction->m_pWeightResult == nullptr) return S_OK;
  for (uint32_t i = 0; i < XSListCount(pSet->m_VertexData); ++i) {
    XContainer* pEntry = XSListEntry(pSet->m_VertexData, i);
    // The same exact class test as in SkinWeightSet, so a palette set already in the list is not
    // mistaken for the dense one.
    if (pEntry == nullptr || pEntry->GetClass() != &XWeightSet::c_class) continue;
    XMFImpl::SetInterface(pSet, QEB_FIELD_OFFSET(XSlGeoSet, m_VertexData),
                          static_cast<IXSerializable*>(static_cast<XContainer*>(pAction->m_pWeightResult)), i);
    break;
  }
  pAction->ReleaseWeightResult();
  return S_OK;
}

HRESULT SkinSkinShape(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  auto* pShape = static_cast<XSkinShape*>(p);
  // In plain mode the weights are exchanged inside the geometry, so the shape itself needs no
  // change.
  if (!pAction->m_bPackedMode) return QebActionVisit(a, pShape->m_pGeometry);
  pAction->ReleasePackedGeometry();
  QebActionVisit(a, pShape->m_pGeometry);
  // Still null when the geometry was refused; the shape then keeps its source.
  if (pAction->m_pPackedGeometry != nullptr) {
    XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pAction->m_pPackedGeometry));
    pAction->ReleasePackedGeometry();
  }
  return S_OK;
}

// x, y and z of every element; w is the weight step's.
template <size_t kStride>
HRESULT SkinFloatCoords(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  // Packed mode alone is not enough: the target exists only during the visits made by
  // SkinPackGeoSet.
  if (!pAction->m_bPackedMode || pAction->m_pPackedCoords == nullptr) return S_OK;
  const QebArray* pArray = kStride == 3 ? static_cast<XCoord3fSet*>(p)->m_Coord : static_cast<XCoord4fSet*>(p)->m_Coord;
  // The smaller count wins: extra source elements are ignored, and vertices without a source keep
  // their zeros.
  const uint32_t uCount = pArray != nullptr ? std::min(pArray->GetElementCount(), pAction->m_uPackedVertexCount) : 0;
  const auto* pIn = uCount != 0 ? reinterpret_cast<const float*>(pArray->GetElements()) : nullptr;
  // At stride 3, vertex 2 reads floats 6 to 8 and writes 8 to 10, leaving float 11 for the
  // register word.
  for (uint32_t i = 0; i < uCount; ++i)
    for (uint32_t c = 0; c < 3; ++c) pAction->m_pPackedCoords[i * 4 + c] = pIn[i * kStride + c];
  return S_OK;
}

HRESULT SkinShortCoords(XActionBase* a, XContainer*) {
  if (!SkinningOf(a)->m_bPackedMode) return S_OK;
  // 16-bit positions have no packed form.
  QEB_ASSERT(0);
  return E_NOTIMPL;
}

HRESULT SkinFloatTexCoords(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  if (!pAction->m_bPackedMode || pAction->m_pPackedTexCoords == nullptr) return S_OK;
  const QebArray* pArray = static_cast<XTexCoord2fSet*>(p)->m_TexCoord;
  const uint32_t uCount = pArray != nullptr ? std::min(pArray->GetElementCount(), pAction->m_uPackedVertexCount) : 0;
  const auto* pIn = uCount != 0 ? reinterpret_cast<const XCoord2f*>(pArray->GetElements()) : nullptr;
  for (uint32_t i = 0; i < uCount; ++i) {
    // Texture coordinates share the weights' 4.12 scale, so 0.25 is stored as 1024 and values of 8
    // or more saturate.
    pAction->m_pPackedTexCoords[i * 4 + 0] = SkinFixed412(pIn[i].x);
    pAction->m_pPackedTexCoords[i * 4 + 1] = SkinFixed412(pIn[i].y);
  }
  return S_OK;
}

HRESULT SkinShortTexCoords(XActionBase* a, XContainer* p) {
  Skinning* pAction = SkinningOf(a);
  if (!pAction->m_bPackedMode || pAction->m_pPackedTexCoords == nullptr) return S_OK;
  const QebArray* pArray = static_cast<XTexCoord2sSet*>(p)->m_TexCoord;
  const uint32_t uCount = pArray != nullptr ? std::min(pArray->GetElementCount(), pAction->m_uPackedVertexCount) : 0;
  const auto* pIn = uCount != 0 ? reinterpret_cast<const int16_t*>(pArray->GetElements()) : nullptr;
  for (uint32_t i = 0; i < uCount; ++i) {
    // Copied without scaling, unlike the float version: the source shorts go into the packed
    // vertex as they are.
    pAction->m_pPackedTexCoords[i * 4 + 0] = pIn[i * 2 + 0];
    pAction->m_pPackedTexCoords[i * 4 + 1] = pIn[i * 2 + 1];
  }
  return S_OK;
}

// The coordinate rows matter only to packed mode; their callbacks return at once in plain mode.
// The row of nulls closes the table, so new rows go above it.
const XActionMethodBinding kXToPalettedSkinningActionMethods[] = {
    {&CLSID_XWeightSet, &SkinWeightSet, 1, 0},
    {&CLSID_XGeoSet, &SkinGeoSet, 1, 0},
    {&CLSID_XSlGeoSet, &SkinSlGeoSet, 1, 0},
    {&CLSID_XSkinShape, &SkinSkinShape, 1, 0},
    {&CLSID_XCoord4fSet, &SkinFloatCoords<4>, 1, 0},
    {&CLSID_XCoord3fSet, &SkinFloatCoords<3>, 1, 0},
    {&CLSID_XCoord3sSet, &SkinShortCoords, 1, 0},
    {&CLSID_XTexCoord2sSet, &SkinShortTexCoords, 1, 0},
    {&CLSID_XTexCoord2fSet, &SkinFloatTexCoords, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XToPalettedSkinningActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XToPalettedSkinningAction,
    "XToPalettedSkinningAction_Methods", nullptr, kXToPalettedSkinningActionMethods, 0};

}  // namespace

XToPalettedSkinningAction::~XToPalettedSkinningAction() {
  ReleaseWeightResult();
  ReleasePackedGeometry();
  XSAuxHold(m_pAttachedObject, static_cast<IXUnknown*>(nullptr));
}

// The action keeps a reference until the object is replaced or the action is destroyed; null
// detaches the current object.
HRESULT XToPalettedSkinningAction::SetAttachedObject(IXUnknown* pObject) {
  XSAuxHold(m_pAttachedObject, pObject);
  return S_OK;
}

void XToPalettedSkinningAction::ReleaseWeightResult() {
  // The null needs a pointer type, because XSAuxHold cannot deduce its second parameter from a
  // bare nullptr.
  XSAuxHold(m_pWeightResult, static_cast<XPaletteWeightSet*>(nullptr));
}

void XToPalettedSkinningAction::ReleasePackedGeometry() {
  XSAuxHold(m_pPackedGeometry, static_cast<XGeoSet*>(nullptr));
}

// With a limit of 4, a set two bones wide keeps 2 weights, or 4 when padding is on. Padding
// applies the limit to narrower sets too.
uint32_t XToPalettedSkinningAction::KeptWeights(uint32_t uWeightCount) const {
  if (m_bPadToMax) return m_uMaxWeights;
  return std::min(m_uMaxWeights, uWeightCount);
}

// Keeps the heaviest weights of each vertex, rescales them to a sum of one and records which bones
// were used. Plain mode leaves the new set in m_pWeightResult; packed mode writes into the vertex
// arrays of SkinPackGeoSet and keeps only the bone table. Returns false with no new result when
// the set is refused or storage fails.
bool XToPalettedSkinningAction::ConvertWeights(XWeightSet* pSet) {
  const uint32_t uW = pSet->m_WeightCount;
  const uint32_t uN = KeptWeights(uW);
  // Bone numbers are stored in 8 bits: a wider set cannot be addressed.
  QEB_ASSERT((uW <= kMaxBones) && "A weight set addresses at most 256 bones");
  QEB_ASSERT((uN <= kMaxBones) && "At most 256 weights per vertex can be kept");
  if (uW == 0 || uW > kMaxBones || uN > kMaxBones) return false;
  const uint32_t uVertices = SkinWeightVertexCount(pSet);
  const float* pDense = uVertices != 0 ? reinterpret_cast<const float*>(pSet->m_Weight->GetElements()) : nullptr;

  auto* pResult = XSNewContainer<XPaletteWeightSet>();
  if (pResult == nullptr) return false;
  // Stored before it is filled, so each later failure has to release it or a geometry would
  // receive an incomplete set.
  XSAuxHold(m_pWeightResult, pResult);
  pResult->Release();
  // Kept weights are at most 256 times the dense ones; a count past 32 bits
  // cannot be held.
  const uint64_t uValues64 = static_cast<uint64_t>(uVertices) * uN;
  QEB_ASSERT((uValues64 <= 0xFFFFFFFFu) && "The palette weight set would be too large");
  if (uValues64 > 0xFFFFFFFFu) {
    ReleaseWeightResult();
    return false;
  }
  const uint32_t uValues = static_cast<uint32_t>(uValues64);
  uint8_t* pIndexOut = XMFImpl::Resize(&pResult->m_Indices, uValues, sizeof(uint8_t), XMFImpl::kDiscard);
  uint8_t* pWeightBytes = XMFImpl::Resize(&pResult->m_Weight, uValues, sizeof(float), XMFImpl::kDiscard);
  pResult->m_WeightCount = static_cast<uint16_t>(uN);
  // Null storage counts as failure only when there are values to hold; a set without vertices
  // still converts to an empty result.
  if (uValues != 0 && (pIndexOut == nullptr || pWeightBytes == nullptr)) {
    ReleaseWeightResult();
    return false;
  }
  auto* pWeightOut = reinterpret_cast<float*>(pWeightBytes);
  // Starts from no bones, so the palette describes this weight set and not an earlier one.
  std::memset(m_aBoneTable, 0, sizeof(m_aBoneTable));

  std::vector<SkinWeightPair> pairs(std::max(uW, uN));
  for (uint32_t v = 0; v < uVertices; ++v) {
    // Reloaded for each vertex because the sort reorders it. When more weights are kept than the
    // set has, the extra pairs are zero weights on bone 0.
    for (uint32_t b = 0; b < pairs.size(); ++b) pairs[b] = b < uW ? SkinWeightPair{pDense[v * uW + b], b} : SkinWeightPair{0.0f, 0};
    SkinSortPairs(pairs);
    // Dropping bones lowers the total, so the kept weights are divided by their own sum: 0.5, 0.3,
    // 0.2 cut to two gives 0.5 / 0.8 = 0.625 and 0.3 / 0.8 = 0.375.
    float fSum = 0.0f;
    for (uint32_t k = 0; k < uN; ++k) fSum += pairs[k].fWeight;
    for (uint32_t k = 0; k < uN; ++k) {
      pIndexOut[v * uN + k] = static_cast<uint8_t>(pairs[k].uBone);
      // Kept weights of nothing cannot be divided: the vertex follows its
      // first kept bone alone.
      const float fWeight = fSum != 0.0f ? pairs[k].fWeight / fSum : (k == 0 ? 1.0f : 0.0f);
      pWeightOut[v * uN + k] = fWeight;
      // Marked even at weight zero, since the vertex still names this bone and needs a palette
      // slot for it.
      m_aBoneTable[pairs[k].uBone] = 1;
    }
  }
  if (!m_bPackedMode) return true;

  // Replaces the marks by slot numbers in rising bone order: with bones 2, 5 and 9 marked, their
  // entries become 0, 1 and 2 and the palette size 3.
  m_uPaletteSize = 0;
  for (uint16_t& rEntry : m_aBoneTable) rEntry = rEntry != 0 ? static_cast<uint16_t>(m_uPaletteSize++) : kUnusedBone;
  // Packing takes exactly two bones per vertex; other counts leave the
  // vertices as they are (the geometry step refuses them first).
  if (uN == 2 && m_pPackedCoords != nullptr && m_pPackedTexCoords != nullptr) {
    const uint32_t uCount = std::min(uVertices, m_uPackedVertexCount);
    for (uint32_t i = 0; i < uCount; ++i) {
      // Each bone takes four registers, so slot 2 starts 8 past the first palette register. The
      // lookup finds a real slot because the loop above marked each bone it stored.
      const uint32_t uRp = m_aBoneTable[pIndexOut[i * 2]] * 4u + kFirstPaletteRegister;
      const uint32_t uRq = m_aBoneTable[pIndexOut[i * 2 + 1]] * 4u + kFirstPaletteRegister;
      m_pPackedCoords[i * 4 + 3] = SkinPackRegisters(uRp, uRq);
      // The heavier weight goes last: 0.625 and 0.375 are stored as 2560 in slot 3 and 1536 in
      // slot 2. Truncation can leave the pair one short of 4096, as two thirds and one third give
      // 2730 and 1365.
      m_pPackedTexCoords[i * 4 + 3] = SkinFixed412(pWeightOut[i * 2]);
      m_pPackedTexCoords[i * 4 + 2] = SkinFixed412(pWeightOut[i * 2 + 1]);
    }
  }
  // The weights now live in the vertex arrays.
  ReleaseWeightResult();
  return true;
}

void XSAux_RegisterPalettedSkinningMethods() {
  static bool s_bRegistered = false;
  // The node is a single static object handed over by address, so repeated calls must not register
  // it again.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XToPalettedSkinningActionMethodsNode);
}
