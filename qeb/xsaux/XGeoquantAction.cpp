/*
 * Shrinks vertex data, mainly from floats to 16-bit integers. For ordinary shapes a target number
 * picks the rule: the geometry's method calls XGeoquantSlot, which visits a data set, that set's
 * method leaves a converted copy in m_apPending, and the slot adopts it. The source sets are not
 * written to. Platform shapes do not consult the target: XGeoquantPsShape rewrites their streams
 * in place, picks the treatment by parameter name, and passes the steps and offsets to the shader
 * as uniforms. XGeoquantQuantise does the arithmetic for the centre rule and for the streams.
 */
#include "qeb/xsaux/XGeoquantAction.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XGeoquantActionInfo = {
    "XGeoquantAction", 0, sizeof(XGeoquantAction), &CLSID_XGeoquantAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XGeoquantAction::c_class(&s_XGeoquantActionInfo, &XAction::c_class, &XActionCreate<XGeoquantAction>,
                                      kCategoryAction, &XActionClass::RegisterActionClass);

XGeoquantAction::~XGeoquantAction() {
  for (uint32_t i = 0; i < kPendingCount; ++i) ReleasePending(static_cast<Pending>(i));
  XSAuxHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
}

// Empties the pending entries, so a result left by an earlier walk cannot be adopted in this one.
HRESULT XGeoquantAction::Start(XContainer*) {
  for (uint32_t i = 0; i < kPendingCount; ++i) ReleasePending(static_cast<Pending>(i));
  return S_OK;
}

// Runs the same cleanup, so converted sets that no slot took are not kept alive after the walk.
HRESULT XGeoquantAction::Finish(XContainer*) { return Start(nullptr); }

HRESULT XGeoquantAction::SetGraphFilter(IXUnknown* pFilter) {
  XSAuxHold(m_pGraphFilter, pFilter);
  return S_OK;
}

// The result is held, while the source is stored as a bare pointer. It serves for an identity
// comparison in XGeoquantSlot and should not be dereferenced.
void XGeoquantAction::SetPending(Pending eKind, XContainer* pSource, XContainer* pResult) {
  XSAuxHold(m_apPending[eKind], pResult);
  m_apPendingSource[eKind] = pSource;
}

// Result and source are cleared together, so an old source cannot be matched with a new result.
void XGeoquantAction::ReleasePending(Pending eKind) {
  XSAuxHold(m_apPending[eKind], static_cast<XContainer*>(nullptr));
  m_apPendingSource[eKind] = nullptr;
}

namespace {

// Half of the value range maps to this number, so converted values run from -32766 to 32766 and
// stay just inside the 16-bit limits, even if rounding lands slightly above.
constexpr float kXGeoquantRange = 32766.0f;

XGeoquantAction* XGeoquantOf(XActionBase* a) { return static_cast<XGeoquantAction*>(XAction::FromBase(a)); }

// The low 16 bits of the value truncated toward zero; a value no integer
// can hold (not finite, or beyond 32 bits) gives 0.
int16_t XGeoquantShort(double d) {
  // The limits are those of 32-bit integers after truncation: -2147483648.5 is accepted because it
  // truncates to -2147483648. Testing first also keeps the cast below defined.
  if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0) return 0;
  const auto i = static_cast<int64_t>(d);
  // Large values wrap and are not clamped: 40000.7 truncates to 40000, which is 0x9C40 and reads
  // as -25536. Callers choose their factors with this in mind.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(i) & 0xFFFFu));
}

// A scale that cannot divide (0, not finite) is 1.
float XGeoquantUsable(float f) { return std::isfinite(f) && f != 0.0f ? f : 1.0f; }

const float* XGeoquantFloats(const QebArray* p) {
  return p != nullptr ? reinterpret_cast<const float*>(p->GetElements()) : nullptr;
}

int16_t* XGeoquantShorts(QebArray** pp, uint32_t nElements, uint32_t nComponents) {
  // One array element holds all components of a vertex, so 3 components make an element of 6 bytes
  // and the element count stays the vertex count. Old contents are discarded.
  uint8_t* p = XMFImpl::Resize(pp, nElements, nComponents * 2u, XMFImpl::kDiscard);
  return reinterpret_cast<int16_t*>(p);
}

// Per component minimum and maximum over n elements of d floats (both
// starting at the first element).
void XGeoquantRange(const float* pIn, uint32_t n, uint32_t d, float* pMin, float* pMax) {
  // Reads the first element unconditionally, so n must be at least 1. If a component of that
  // element is not a number, the comparisons below fail and its range stays not a number, which
  // callers have to handle.
  for (uint32_t k = 0; k < d; ++k) pMin[k] = pMax[k] = pIn[k];
  for (uint32_t i = 1; i < n; ++i)
    for (uint32_t k = 0; k < d; ++k) {
      const float v = pIn[static_cast<size_t>(i) * d + k];
      if (v < pMin[k]) pMin[k] = v;
      if (v > pMax[k]) pMax[k] = v;
    }
}

// The element count of a float set, with the report when it is empty.
uint32_t XGeoquantCount(const QebArray* p) {
  // A missing array counts as empty. Callers return null on 0 before they create a set or read an
  // element.
  const uint32_t nIn = p != nullptr ? p->GetElementCount() : 0;
  QEB_ASSERT(nIn != 0);
  return nIn;
}

// Extent rule: positions to XCoord3sSet_4fScale.
XContainer* XGeoquantExtent(const XCoord3fSet* pSource) {
  const uint32_t n = XGeoquantCount(pSource->m_Coord);
  if (n == 0) return nullptr;
  const float* pIn = XGeoquantFloats(pSource->m_Coord);
  float afMin[3], afMax[3], afExtent[3];
  XGeoquantRange(pIn, n, 3, afMin, afMax);
  // The 1.25 leaves headroom: with a largest magnitude of 4 the extent is 5, and 4 / 5 * 32768
  // truncates to 26214, well below the 16-bit limit. A component that is 0 throughout would divide
  // by 0, so its extent becomes 1.
  for (uint32_t k = 0; k < 3; ++k)
    afExtent[k] = XGeoquantUsable(std::fmax(std::fabs(afMin[k]), std::fabs(afMax[k])) * 1.25f);
  auto* pSet = XSNewContainer<XCoord3sSet_4fScale>();
  if (pSet == nullptr) return nullptr;
  int16_t* pOut = XGeoquantShorts(&pSet->m_Coord, n, 3);
  if (pOut == nullptr) {
    pSet->Release();
    return nullptr;
  }
  // The reader gets a position back as stored value / 32768 * scale, per component. The fourth
  // scale is a fixed 1.
  pSet->m_Scale = XCoord4f{afExtent[0], afExtent[1], afExtent[2], 1.0f};
  // Components lie one after the other, so i % 3 picks the extent of the component in hand.
  for (size_t i = 0; i < static_cast<size_t>(n) * 3; ++i) pOut[i] = XGeoquantShort(pIn[i] / afExtent[i % 3] * 32768.0f);
  return pSet;
}

// Fractional-bits rule: positions to XCoord3sSet_1uScale; null when a
// component needs more than 15 doublings.
XContainer* XGeoquantFractional(const XCoord3fSet* pSource) {
  const uint32_t n = XGeoquantCount(pSource->m_Coord);
  if (n == 0) return nullptr;
  const float* pIn = XGeoquantFloats(pSource->m_Coord);
  float afMin[3], afMax[3];
  XGeoquantRange(pIn, n, 3, afMin, afMax);
  float afLargest[3];
  for (uint32_t k = 0; k < 3; ++k) afLargest[k] = std::fmax(std::fabs(afMin[k]), std::fabs(afMax[k]));
  // Finds the smallest power of two above the largest magnitude, shared by all three components.
  // For a largest value of 5, m goes 1, 2, 4, 8 and b drops from 15 to 12. Equality also doubles,
  // so that a value equal to m does not scale to 32768 and wrap.
  float m = 1.0f;
  int32_t b = 15;
  while ((afLargest[0] >= m || afLargest[1] >= m || afLargest[2] >= m) && b >= 0) {
    m *= 2.0f;
    --b;
  }
  // Values of 32768 and above end here: 15 doublings bring b to 0 with m at 32768, and one more
  // makes it negative.
  if (b < 0) return nullptr;
  auto* pSet = XSNewContainer<XCoord3sSet_1uScale>();
  if (pSet == nullptr) return nullptr;
  int16_t* pOut = XGeoquantShorts(&pSet->m_Coord, n, 3);
  if (pOut == nullptr) {
    pSet->Release();
    return nullptr;
  }
  pSet->m_FractionalBits = static_cast<uint8_t>(b);
  // 32768 / m equals 2 to the power b, so the stored bit count is enough to undo the scaling. With
  // m = 8 and b = 12, 5 becomes 20480, and 20480 / 4096 is 5 again.
  for (size_t i = 0; i < static_cast<size_t>(n) * 3; ++i) pOut[i] = XGeoquantShort(pIn[i] * 32768.0f / m);
  return pSet;
}

// Centre rule into a new set of class T; the origin and scale go to the
// set's Origin and Scale when it has them.
template <class T, uint32_t D, bool bStore>
XContainer* XGeoquantCentre(const QebArray* pArray) {
  const uint32_t n = XGeoquantCount(pArray);
  if (n == 0) return nullptr;
  auto* pSet = XSNewContainer<T>();
  if (pSet == nullptr) return nullptr;
  QebArray** ppOut = nullptr;
  // The array member is chosen at compile time by its name, so T must have either m_Coord or
  // m_Normal.
  if constexpr (requires { pSet->m_Coord; })
    ppOut = &pSet->m_Coord;
  else
    ppOut = &pSet->m_Normal;
  int16_t* pOut = XGeoquantShorts(ppOut, n, D);
  float afStep[4], afOffset[4];
  // The null test comes first, so nothing is written through a failed allocation. Equal forced
  // limits of 0 tell XGeoquantQuantise to measure the range itself.
  if (pOut == nullptr ||
      !XGeoquantQuantise(XGeoquantFloats(pArray), n, D, pOut, afStep, afOffset, 0.0f, 0.0f)) {
    pSet->Release();
    return nullptr;
  }
  if constexpr (bStore) {
    // Origin and scale are addressed as D floats in a row starting at x, so their members must be
    // laid out without gaps.
    float* pOrigin = &pSet->m_Origin.x;
    float* pScale = &pSet->m_Scale.x;
    for (uint32_t k = 0; k < D; ++k) {
      pOrigin[k] = afOffset[k];
      pScale[k] = afStep[k];
    }
  }
  return pSet;
}

// Each component times a factor into a new 16-bit set of class T.
template <class T, uint32_t D>
XContainer* XGeoquantScaled(const QebArray* pArray, float fFactor, int32_t iFractionalBits) {
  const uint32_t n = XGeoquantCount(pArray);
  if (n == 0) return nullptr;
  auto* pSet = XSNewContainer<T>();
  if (pSet == nullptr) return nullptr;
  QebArray** ppOut = nullptr;
  if constexpr (requires { pSet->m_Normal; })
    ppOut = &pSet->m_Normal;
  else
    ppOut = &pSet->m_TexCoord;
  int16_t* pOut = XGeoquantShorts(ppOut, n, D);
  if (pOut == nullptr) {
    pSet->Release();
    return nullptr;
  }
  // A class without this field ignores the bit count. Where it exists the count has to agree with
  // fFactor, as 7 does with 128.
  if constexpr (requires { pSet->m_FractionalBits; }) pSet->m_FractionalBits = static_cast<uint8_t>(iFractionalBits);
  const float* pIn = XGeoquantFloats(pArray);
  for (size_t i = 0; i < static_cast<size_t>(n) * D; ++i) pOut[i] = XGeoquantShort(pIn[i] * fFactor);
  return pSet;
}

XContainer* XGeoquantColors(const XColor4ubSet* pSource) {
  const uint32_t n = XGeoquantCount(pSource->m_Color);
  if (n == 0) return nullptr;
  auto* pSet = XSNewContainer<XColor4444Set>();
  if (pSet == nullptr) return nullptr;
  auto* pOut = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pSet->m_Color, n, 2, XMFImpl::kDiscard));
  if (pOut == nullptr) {
    pSet->Release();
    return nullptr;
  }
  // The upper four bits of each byte are kept and the first byte lands lowest: bytes 0x12, 0x34,
  // 0x56, 0x78 become 0x7531. The lower bits are cut off, not rounded.
  const uint8_t* c = pSource->m_Color->GetElements();
  for (uint32_t i = 0; i < n; ++i, c += 4)
    pOut[i] = static_cast<uint16_t>((c[0] >> 4) | (c[1] & 0xF0) | ((c[2] >> 4) << 8) | ((c[3] >> 4) << 12));
  return pSet;
}

// Hands a new set over to the pending entry and then gives up the creation reference, so callers
// must not use pResult afterwards. A null result leaves the entry empty, and the slot keeps its
// present set.
void XGeoquantOffer(XActionBase* a, XGeoquantAction::Pending eKind, XContainer* pSource, XContainer* pResult) {
  if (pResult == nullptr) return;
  XGeoquantOf(a)->SetPending(eKind, pSource, pResult);
  pResult->Release();
}

// Targets 3 and 9 use the extent rule, 4 and 10 the fractional-bits rule and 5 the centre rule.
// Other targets produce no result, and the positions stay floats.
HRESULT XGeoquantCoord3f(XActionBase* a, XContainer* p) {
  auto* pSource = static_cast<XCoord3fSet*>(p);
  const int32_t iTarget = XGeoquantOf(a)->GetTarget();
  XContainer* pResult = nullptr;
  if (iTarget == 3 || iTarget == 9) pResult = XGeoquantExtent(pSource);
  if (iTarget == 4 || iTarget == 10) {
    pResult = XGeoquantFractional(pSource);
    // Returned before anything is offered. XGeoquantSlot does not look at the visit's result, but
    // it finds no pending set and leaves the positions as they are.
    if (pResult == nullptr) return E_FAIL;
  }
  if (iTarget == 5) pResult = XGeoquantCentre<XCoord3psSet, 3, true>(pSource->m_Coord);
  XGeoquantOffer(a, XGeoquantAction::kPendingCoord, p, pResult);
  return S_OK;
}

HRESULT XGeoquantCoord4f(XActionBase* a, XContainer* p) {
  if (XGeoquantOf(a)->GetTarget() != 5) return S_OK;
  XGeoquantOffer(a, XGeoquantAction::kPendingCoord, p,
                 XGeoquantCentre<XCoord4psSet, 4, true>(static_cast<XCoord4fSet*>(p)->m_Coord));
  return S_OK;
}

HRESULT XGeoquantNormal3f(XActionBase* a, XContainer* p) {
  const int32_t iTarget = XGeoquantOf(a)->GetTarget();
  const QebArray* pNormals = static_cast<XNormal3fSet*>(p)->m_Normal;
  XContainer* pResult = nullptr;
  // The factor 128 is 2 to the power 7, matching the bit count passed beside it: a component of 1
  // becomes 128 and -0.5 becomes -64.
  if (iTarget == 4 || iTarget == 10) pResult = XGeoquantScaled<XNormal3sSet_1uScale, 3>(pNormals, 128.0f, 7);
  if (iTarget == 5) pResult = XGeoquantCentre<XNormal3sSet, 3, false>(pNormals);
  XGeoquantOffer(a, XGeoquantAction::kPendingNormal, p, pResult);
  return S_OK;
}

HRESULT XGeoquantColor4ub(XActionBase* a, XContainer* p) {
  if (XGeoquantOf(a)->GetTarget() != 9) return S_OK;
  XGeoquantOffer(a, XGeoquantAction::kPendingColor, p, XGeoquantColors(static_cast<XColor4ubSet*>(p)));
  return S_OK;
}

HRESULT XGeoquantTexCoord2f(XActionBase* a, XContainer* p) {
  const int32_t iTarget = XGeoquantOf(a)->GetTarget();
  const QebArray* pCoords = static_cast<XTexCoord2fSet*>(p)->m_TexCoord;
  XContainer* pResult = nullptr;
  // With 4096 as the factor, coordinates from -8 up to just below 8 fit into 16 bits; 1 is stored
  // as 4096.
  if (iTarget == 3) pResult = XGeoquantScaled<XTexCoord2sSet, 2>(pCoords, 4096.0f, 0);
  if (iTarget == 9) {
    const uint32_t n = pCoords != nullptr ? pCoords->GetElementCount() : 0;
    const float* pIn = XGeoquantFloats(pCoords);
    // The larger factor 32768 suits coordinates from 0 to 1, so one value outside, or one that is
    // not a number, keeps the whole set in floats. An empty set passes this loop and is then
    // turned down by XGeoquantScaled.
    bool bInUnit = true;
    for (size_t i = 0; i < static_cast<size_t>(n) * 2; ++i) bInUnit = bInUnit && pIn[i] >= 0.0f && pIn[i] <= 1.0f;
    if (bInUnit) pResult = XGeoquantScaled<XTexCoord2sSet, 2>(pCoords, 32768.0f, 0);
  }
  XGeoquantOffer(a, XGeoquantAction::kPendingTexCoord, p, pResult);
  return S_OK;
}

// Visits a slot's set and, when that set was converted, puts the result in
// its place. A result made from another set (a layer of a multi-layer
// texture-coordinate set) is not taken: it would replace every layer.
template <class Slot>
void XGeoquantSlot(XActionBase* a, Slot*& rSlot, XGeoquantAction::Pending eKind) {
  XGeoquantAction* q = XGeoquantOf(a);
  // Clears the entry first, so that after the visit a result there must come from this visit.
  q->ReleasePending(eKind);
  XContainer* pSource = rSlot;
  if (pSource == nullptr) return;
  // Adopting the result may drop the slot's reference to the source. This extra one keeps the
  // source alive until the comparison and the swap are over.
  pSource->AddRef();
  QebActionVisit(a, pSource);
  if (q->m_apPending[eKind] != nullptr && q->m_apPendingSource[eKind] == pSource)
    XSAuxHold(rSlot, static_cast<Slot*>(q->m_apPending[eKind]));
  // The slot has its own reference by now; a result that was not adopted is freed of the pending
  // one here.
  q->ReleasePending(eKind);
  pSource->Release();
}

// Goes through the slots one at a time, each with its own pending kind. Normals are visited for
// targets 4 and 10, colours for target 9 when the caller allows them.
HRESULT XGeoquantSets(XActionBase* a, XContainer* p, bool bColours) {
  auto* pSet = static_cast<XGeoSet*>(p);
  const int32_t iTarget = XGeoquantOf(a)->GetTarget();
  XGeoquantSlot(a, pSet->m_pCoordSet, XGeoquantAction::kPendingCoord);
  XGeoquantSlot(a, pSet->m_pTexCoordSet, XGeoquantAction::kPendingTexCoord);
  if (bColours && iTarget == 9) XGeoquantSlot(a, pSet->m_pColorSet, XGeoquantAction::kPendingColor);
  if (iTarget == 4 || iTarget == 10) XGeoquantSlot(a, pSet->m_pNormalSet, XGeoquantAction::kPendingNormal);
  return S_OK;
}

HRESULT XGeoquantGeoSet(XActionBase* a, XContainer* p) { return XGeoquantSets(a, p, true); }
// Indexed sets pass false, so their colours are left alone even for target 9.
HRESULT XGeoquantIndexedSet(XActionBase* a, XContainer* p) { return XGeoquantSets(a, p, false); }

// Only the geometry is visited; an ordinary shape's shader gets no de-quantisation values, as
// these go into the converted sets where they have a place for them.
HRESULT XGeoquantShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_pGeometry != nullptr) QebActionVisit(a, pShape->m_pGeometry);
  return S_OK;
}

// Bound to skin shapes: returning without a visit leaves their geometry unconverted.
HRESULT XGeoquantNothing(XActionBase*, XContainer*) { return S_OK; }

// The de-quantisation values of one platform shape.
struct XGeoquantDeQuant {
  // The defaults are a step of 1 and an offset of 0, so a stream that was not converted passes
  // through stored * step + offset unchanged.
  float afPositionStep[3] = {1.0f, 1.0f, 1.0f};
  float afPositionOffset[3] = {0.0f, 0.0f, 0.0f};
  float afTex1Step[2] = {1.0f, 1.0f};
  float afTex1Offset[2] = {0.0f, 0.0f};
  float afTex2Step[2] = {1.0f, 1.0f};
  float afTex2Offset[2] = {0.0f, 0.0f};
  float fNormalStep = 1.0f;
  float fWeightStep = 1.0f;
};

// Written by XGeoquantStream after a conversion and tested at its start, which keeps a stream
// reached twice from being converted twice.
constexpr int32_t kXGeoquantFormatShort = 5122;

// Rewrites one float stream as 16-bit integers; false when it is left as it
// was (already 16-bit, no elements, a dimension outside 1 to 4).
bool XGeoquantStream(XPsVertexDataSet* pStream, bool bForced, float* pStep, float* pOffset) {
  if (pStream->m_Format == kXGeoquantFormatShort) return false;  // converted before
  // The data array is counted in bytes here, unlike the typed arrays of the ordinary sets.
  const uint32_t uBytes = pStream->m_Data != nullptr ? pStream->m_Data->GetElementCount() : 0;
  const uint32_t nFloats = uBytes / 4;
  const int32_t iDimensions = pStream->m_Dimensions;
  const bool bDimensions = (iDimensions >= 1) && (iDimensions <= 4);
  const uint32_t nDimensions = bDimensions ? static_cast<uint32_t>(iDimensions) : 0;
  const uint32_t nIn = bDimensions ? nFloats / nDimensions : 0;
  std::vector<float> values(static_cast<size_t>(nIn) * nDimensions);
  // The floats are copied out because the stream's own array is resized in place later, with its
  // contents discarded.
  if (!values.empty()) std::memcpy(values.data(), pStream->m_Data->GetElements(), values.size() * sizeof(float));
  std::vector<int16_t> shorts(values.size());
  // Runs on local buffers, so a refusal leaves the stream untouched. The forced limits -1 and 1
  // are for data expected in that range; 0 and 0 ask for a measured range.
  if (!XGeoquantQuantise(values.data(), nIn, nDimensions, shorts.data(), pStep, pOffset, bForced ? -1.0f : 0.0f,
                         bForced ? 1.0f : 0.0f))
    return false;
  pStream->SetChanged();
  uint8_t* pOut = XMFImpl::Resize(&pStream->m_Data, uBytes / 2, 1, XMFImpl::kDiscard);
  if (pOut == nullptr) return false;
  // Covers bytes left over when the float count is not a multiple of the dimension: 40 bytes are
  // 10 floats, which at 3 dimensions give 3 vertices, or 18 bytes of shorts in a 20-byte array.
  // The last 2 bytes stay 0.
  std::memset(pOut, 0, uBytes / 2);
  std::memcpy(pOut, shorts.data(), shorts.size() * sizeof(int16_t));
  // Set after the shorts are in place, so the format does not claim 16-bit data before it is
  // there.
  pStream->m_Format = kXGeoquantFormatShort;
  return true;
}

// Appends a named uniform (wrapped in a new instance) to the shader.
void XGeoquantAppendUniform(XPsShaderInstance* pShader, XUniform* pUniform, const char* pszName) {
  pUniform->m_Name = pszName;
  pUniform->SetChanged();
  // If the instance cannot be created, the shader is left without the uniform; the caller still
  // owns its reference to pUniform and releases it in either case.
  auto* pInstance = XSNewContainer<XUniformInstance>();
  if (pInstance == nullptr) return;
  XSAuxHold(pInstance->m_Contents, pUniform);
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
  pInstance->Release();
  pShader->SetChanged();
}

// Converts the streams it recognises by name and collects their steps and offsets in dq. The
// shader is updated once, after the loop, since one matrix carries the values of several streams.
HRESULT XGeoquantPsShape(XActionBase*, XContainer* p) {
  auto* pShape = static_cast<XPsShape*>(p);
  XContainer* pGeometry = pShape->m_pGeometry;
  if (pGeometry == nullptr || !pGeometry->GetClass()->IsKindOf(&XPsGeoSet::c_class)) return S_OK;
  auto* pSet = static_cast<XPsGeoSet*>(pGeometry);
  XGeoquantDeQuant dq;
  bool bConverted = false;
  for (uint32_t i = 0; i < XSListCount(pSet->m_VertexData); ++i) {
    XContainer* pEntry = XSListEntry(pSet->m_VertexData, i);
    if (pEntry == nullptr || !pEntry->GetClass()->IsKindOf(&XPsVertexDataSet::c_class)) continue;
    auto* pStream = static_cast<XPsVertexDataSet*>(pEntry);
    const char* pszName = pStream->m_PsParameterName.c_str();
    float afStep[4] = {1.0f, 1.0f, 1.0f, 1.0f}, afOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (QebStrcmp(pszName, "INvert.Position") == 0) {
      if (!XGeoquantStream(pStream, false, afStep, afOffset)) continue;
      // A successful conversion means the dimension is 1 to 4, so the cast cannot meet a negative
      // number. A stream with 2 dimensions keeps the default step and offset for the third.
      const uint32_t n = pStream->m_Dimensions < 3 ? static_cast<uint32_t>(pStream->m_Dimensions) : 3;
      for (uint32_t k = 0; k < n; ++k) {
        dq.afPositionStep[k] = afStep[k];
        dq.afPositionOffset[k] = afOffset[k];
      }
    } else if (QebStrcmp(pszName, "INvert.TexCoord1") == 0 || QebStrcmp(pszName, "INvert.TexCoord2") == 0) {
      if (!XGeoquantStream(pStream, false, afStep, afOffset)) continue;
      const bool bFirst = QebStrcmp(pszName, "INvert.TexCoord1") == 0;
      const uint32_t n = pStream->m_Dimensions < 2 ? static_cast<uint32_t>(pStream->m_Dimensions) : 2;
      for (uint32_t k = 0; k < n; ++k) {
        (bFirst ? dq.afTex1Step : dq.afTex2Step)[k] = afStep[k];
        (bFirst ? dq.afTex1Offset : dq.afTex2Offset)[k] = afOffset[k];
      }
    } else if (QebStrcmp(pszName, "INvert.Normal") == 0 || QebStrcmp(pszName, "INvert.Tangent") == 0 ||
               QebStrcmp(pszName, "INvert.Binormal") == 0) {
      if (!XGeoquantStream(pStream, true, afStep, afOffset)) continue;
      // The forced range gives every component the same step, 1 / 32766, and an offset of 0. One
      // number therefore serves normals, tangents and binormals, and no offset is passed on.
      dq.fNormalStep = afStep[0];
    } else if (QebStrcmp(pszName, "INvert.skinWeights") == 0) {
      if (!XGeoquantStream(pStream, true, afStep, afOffset)) continue;
      // Weights use the forced range too, so their first step stands for all components and their
      // offset is 0.
      dq.fWeightStep = afStep[0];
    } else {
      // Streams with other names stay as they are and do not set bConverted.
      continue;
    }
    bConverted = true;
  }
  // Nothing converted now (already 16-bit): the shader keeps the values it
  // was given then.
  if (!bConverted) return S_OK;
  // Four groups of four: position step, position offset, then step and offset pairs for each of
  // the two texture coordinates. The padding of 1 after the step and 0 after the offset leaves a
  // fourth position component unchanged.
  const float afRows[16] = {dq.afPositionStep[0], dq.afPositionStep[1], dq.afPositionStep[2], 1.0f,
                            dq.afPositionOffset[0], dq.afPositionOffset[1], dq.afPositionOffset[2], 0.0f,
                            dq.afTex1Step[0], dq.afTex1Step[1], dq.afTex1Offset[0], dq.afTex1Offset[1],
                            dq.afTex2Step[0], dq.afTex2Step[1], dq.afTex2Offset[0], dq.afTex2Offset[1]};
  XMatrix4f rows;
  std::memcpy(&rows, afRows, sizeof(afRows));
  XMatrix4f transposed;
  // After the transpose each group of four is a column of the matrix and no longer a row; shader
  // code that reads the values depends on this layout.
  transposed.SetTranspose(rows);
  XContainer* pShaderObject = pShape->m_pShader;
  auto* pShader = pShaderObject != nullptr && pShaderObject->GetClass()->IsKindOf(&XPsShaderInstance::c_class)
                      ? static_cast<XPsShaderInstance*>(pShaderObject)
                      : nullptr;
  // The name is looked up first, so the matrix is added for a shader that already has a uniform
  // called deQuantValues.
  if (QebFindShaderUniform(pShader, "deQuantValues") != nullptr) {
    auto* pMatrix = XSNewContainer<XUniformMatrix4f>();
    if (pMatrix != nullptr) {
      pMatrix->m_Value = transposed;
      XGeoquantAppendUniform(pShader, pMatrix, "deQuantValues");
      pMatrix->Release();
    }
  }
  if (pShader != nullptr && QebFindShaderUniform(pShader, "deQuantValues2") != nullptr) {
    auto* pVector = XSNewContainer<XUniformVector4f>();
    if (pVector != nullptr) {
      // The first two components carry the normal and weight steps, and the other two are 0.
      pVector->m_Value = XVector4f{dq.fNormalStep, dq.fWeightStep, 0.0f, 0.0f};
      XGeoquantAppendUniform(pShader, pVector, "deQuantValues2");
      pVector->Release();
    }
  }
  return S_OK;
}

// Shapes, skin shapes and platform shapes have separate rows because they are treated differently.
// The null row stays last.
const XActionMethodBinding kXGeoquantActionMethods[] = {
    {&CLSID_XShape, &XGeoquantShape, 1, 0},
    {&CLSID_XSkinShape, &XGeoquantNothing, 1, 0},
    {&CLSID_XPsShape, &XGeoquantPsShape, 1, 0},
    {&CLSID_XGeoSet, &XGeoquantGeoSet, 1, 0},
    {&CLSID_XIndexedGeoSet, &XGeoquantIndexedSet, 1, 0},
    {&CLSID_XCoord3fSet, &XGeoquantCoord3f, 1, 0},
    {&CLSID_XCoord4fSet, &XGeoquantCoord4f, 1, 0},
    {&CLSID_XNormal3fSet, &XGeoquantNormal3f, 1, 0},
    {&CLSID_XColor4ubSet, &XGeoquantColor4ub, 1, 0},
    {&CLSID_XTexCoord2fSet, &XGeoquantTexCoord2f, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XGeoquantActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                      &CLSID_XGeoquantAction, "XGeoquantAction_Methods", nullptr,
                                                      kXGeoquantActionMethods, 0};

}  // namespace

// Maps floats to shorts so that value = stored * pStep[k] + pOffset[k], up to truncation. pStep
// and pOffset need room for nDimensions entries and pOut for nIn * nDimensions. On false none of
// them has been written.
bool XGeoquantQuantise(const float* pIn, uint32_t nIn, uint32_t nDimensions, int16_t* pOut, float* pStep,
                       float* pOffset, float fForcedMin, float fForcedMax) {
  QEB_ASSERT(nIn != 0);
  QEB_ASSERT((nDimensions >= 1) && (nDimensions <= 4));
  if (nIn == 0 || nDimensions < 1 || nDimensions > 4) return false;
  // Limits count as forced when the minimum is below the maximum, so passing 0 and 0 selects the
  // measured range.
  const bool bForced = fForcedMin < fForcedMax;
  float afMin[4], afMax[4];
  if (bForced) {
    for (uint32_t k = 0; k < nDimensions; ++k) {
      afMin[k] = fForcedMin;
      afMax[k] = fForcedMax;
    }
  } else {
    XGeoquantRange(pIn, nIn, nDimensions, afMin, afMax);
  }
  float afHalf[4];
  for (uint32_t k = 0; k < nDimensions; ++k) {
    // The offset is the middle of the range: for 2 to 10 it is 6 and the half width is 4, so the
    // step is 4 / 32766.
    pOffset[k] = (afMin[k] + afMax[k]) * 0.5f;
    afHalf[k] = pOffset[k] - afMin[k];
    // Keeps narrow data from being stretched and a constant component from dividing by 0. For a
    // range of 0 to 0.5 the half width rises from 0.25 to 1, and 0.5 is stored as 8191.
    if (!(afHalf[k] >= 1.0f)) afHalf[k] = 1.0f;  // below 1, or not a number
    if (!std::isfinite(afHalf[k])) afHalf[k] = 1.0f;
    pStep[k] = afHalf[k] / kXGeoquantRange;
  }
  for (size_t i = 0; i < static_cast<size_t>(nIn) * nDimensions; ++i) {
    const uint32_t k = static_cast<uint32_t>(i % nDimensions);
    float fInFloat = pIn[i];
    if (bForced) {
      // Both reports allow a tenth beyond the limits: with limits -1 and 1, a value of 1.05 is
      // clamped without a report, while 1.2 is reported and then clamped as well.
      QEB_ASSERT((fForcedMin * 1.1) < fInFloat);
      QEB_ASSERT((fForcedMax * 1.1) > fInFloat);
      if (fInFloat < fForcedMin) fInFloat = fForcedMin;
      if (fInFloat > fForcedMax) fInFloat = fForcedMax;
    }
    // In the range 2 to 10, the value 10 gives 4 * 32766 / 4 = 32766 and 2 gives -32766. A value
    // that is not a number becomes 0 in XGeoquantShort.
    pOut[i] = XGeoquantShort((fInFloat - pOffset[k]) * kXGeoquantRange / afHalf[k]);
  }
  return true;
}

void XSAux_RegisterGeoquantMethods() {
  static bool s_bRegistered = false;
  // Repeated calls stop here, so the method table is registered once.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XGeoquantActionMethodsNode);
}
