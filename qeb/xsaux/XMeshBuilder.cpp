/*
 * Collects polygons one vertex at a time and turns them into indexed triangle or fan sets in which
 * near-equal vertices are shared. Setters change a current vertex, which AddVertex copies whole
 * into the open polygon; the stream calls SetAttribute and EmitVertex feed the same path.
 * BuildGeometry sorts the finished polygons by translucency and shape, EmitList welds their
 * vertices and splits the sets to suit 16-bit indices, and FinishOutput writes the attribute
 * arrays. Output mode and grouping are to be set before the first BeginPolygon, and BuildGeometry
 * expects the last polygon to be closed.
 */
#include "qeb/xsaux/XMeshBuilder.h"

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XMeshBuilderInfo = {
    "XMeshBuilder", 0, sizeof(XMeshBuilder), &CLSID_XMeshBuilder, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
QebClass XMeshBuilder::c_class(&s_XMeshBuilderInfo, &XMeshBuilder::c_class, &QebCreateTracked<XMeshBuilder>,
                               kCategoryObject, nullptr);

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// Shared by every builder, as the tools expect: setting one affects all.
struct XMeshBuilderTolerances {
  // Distances are kept squared so that a comparison needs no square root: 0.001 is stored as
  // 0.000001. The weight tolerance is not squared, as it is checked against a plain difference.
  float fPositionSq = 0.001f * 0.001f;
  float fNormalSq = 0.001f * 0.001f;
  float fTexCoordSq = (1.0f / 1024.0f) * (1.0f / 1024.0f);
  float fColorSq = (1.0f / 256.0f) * (1.0f / 256.0f);  // stored only: colours compare exactly
  float fWeight = 0.01f;
};
XMeshBuilderTolerances g_Tolerances;

float XMeshBuilderDistanceSq(const float* a, const float* b, int n) {
  float f = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = a[i] - b[i];
    f += d * d;
  }
  return f;
}

// Clamping matters for sorting too: an alpha of 1.2 becomes exactly 1, which BuildGeometry counts
// as opaque. A NaN alpha fails that equality and counts as translucent.
float XMeshBuilderClamp01(float f) {
  if (f > 1.0f) return 1.0f;
  if (f < 0.0f) return 0.0f;
  return f;  // NaN passes through as given
}

float* XMeshBuilderFloats(QebArray** ppArray, uint32_t uElements, uint32_t uFloats) {
  return reinterpret_cast<float*>(
      XMFImpl::Resize(ppArray, uElements, uFloats * static_cast<uint32_t>(sizeof(float)), XMFImpl::kDiscard));
}

}  // namespace

XMeshBuilder::XMeshBuilder() { Clear(); }

XMeshBuilder::~XMeshBuilder() { ReleaseOutputs(); }

// m_Outputs and m_OutputGroups run in step, so both are emptied together. Each set loses the
// builder's reference and lives on only if someone else holds one.
void XMeshBuilder::ReleaseOutputs() {
  for (XGeoSet* p : m_Outputs) p->Release();
  m_Outputs.clear();
  m_OutputGroups.clear();
}

// The pointer is lent without a reference: Clear, the next BuildGeometry and the destructor
// release the set, so a caller that keeps it must take its own. An index out of range gives null
// and leaves the flag unwritten.
XGeoSet* XMeshBuilder::GetGeometry(int32_t iIndex, bool* pbTranslucent) {
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Outputs.size()) return nullptr;
  if (pbTranslucent != nullptr) *pbTranslucent = m_OutputGroups[static_cast<size_t>(iIndex)];
  return m_Outputs[static_cast<size_t>(iIndex)];
}

// Attribute word 1 has bits 1 to 31 off, so normals, colours and texture coordinates stay out of
// the outputs until enabled, and mode 0 makes BuildGeometry produce nothing. Output options and
// the shared tolerances keep their values.
HRESULT XMeshBuilder::ResetSettings() {
  m_uAttributes = 1;
  m_iOutputMode = 0;
  m_iSingleGroup = 0;
  return Clear();
}

// Attribute bits, output mode and grouping survive this, but the weight count returns to 0 and
// must be set again before SetWeights can store anything.
HRESULT XMeshBuilder::Clear() {
  ReleaseOutputs();
  m_Vertices.clear();
  m_Polygons.clear();
  for (auto& group : m_Lists)
    for (auto& list : group) list.clear();
  m_Polygons.reserve(5000);
  m_Vertices.reserve(5000);
  // The box starts inside out, minimum above maximum, so that the first vertex sets both ends.
  for (int i = 0; i < 3; ++i) {
    m_Box.aMin[i] = kFloatMax;
    m_Box.aMax[i] = -kFloatMax;
  }
  m_Current = Vertex{};
  m_uWeightCount = 0;
  m_Open = Polygon{};
  mVertexCount = 0;
  m_eState = kStateInitial;
  return S_OK;
}

// FinishOutput reads bit 1 for normals, bit 2 for colours and bits from 3 up for texture units.
// Shifting by 32 or more would be undefined, so such a bit is ignored, still with S_OK.
HRESULT XMeshBuilder::EnableAttribute(uint32_t uBit) {
  if (uBit < 32) m_uAttributes |= 1u << uBit;
  return S_OK;
}
HRESULT XMeshBuilder::DisableAttribute(uint32_t uBit) {
  if (uBit < 32) m_uAttributes &= ~(1u << uBit);
  return S_OK;
}
bool XMeshBuilder::IsAttributeEnabled(uint32_t uBit) { return uBit < 32 && (m_uAttributes & (1u << uBit)) != 0; }
HRESULT XMeshBuilder::SetOutputOption(uint32_t uBit) {
  if (uBit < 32) m_uOutputOptions |= 1u << uBit;
  return S_OK;
}
HRESULT XMeshBuilder::ClearOutputOption(uint32_t uBit) {
  if (uBit < 32) m_uOutputOptions &= ~(1u << uBit);
  return S_OK;
}
bool XMeshBuilder::TestOutputOption(uint32_t uBit) {
  return uBit < 32 && (m_uOutputOptions & (1u << uBit)) != 0;
}

// Only mode 1 makes BuildGeometry emit anything.
HRESULT XMeshBuilder::SetOutputMode(int32_t iMode) {
  QEB_ASSERT(m_eState == kStateInitial);
  m_iOutputMode = iMode;
  return S_OK;
}

// A nonzero value puts all polygons in the opaque group, whatever their alpha.
HRESULT XMeshBuilder::SetSingleGroup(int32_t iSingle) {
  QEB_ASSERT(m_eState == kStateInitial);
  m_iSingleGroup = iSingle;
  return S_OK;
}

// Vertices already stored are not touched: FinishOutput pads each one's weights with 0, or cuts
// them, to the count in force at that time.
HRESULT XMeshBuilder::SetWeightCount(uint32_t uCount) {
  m_uWeightCount = uCount;
  return S_OK;
}

HRESULT XMeshBuilder::BeginPolygon() {
  QEB_ASSERT((m_eState == kStateIdle) || (m_eState == kStateInitial));
  m_eState = kStatePolygon;
  // An index, not a pointer, since m_Vertices may move in memory as it grows.
  m_Open.uFirst = static_cast<uint32_t>(m_Vertices.size());
  m_Open.uCount = 0;
  return S_OK;
}

HRESULT XMeshBuilder::EndPolygon() {
  QEB_ASSERT(m_eState == kStatePolygon);
  m_eState = kStateIdle;
  // Polygons with fewer than three vertices are stored as well; BuildGeometry skips them.
  m_Polygons.push_back(m_Open);
  m_Open.uCount = 0;
  return S_OK;
}

// The value stays current for all later vertices until it is set again, as with the other
// attribute setters. It is stored as given, without being normalised.
HRESULT XMeshBuilder::SetNormal(float x, float y, float z) {
  m_Current.aNormal[0] = x;
  m_Current.aNormal[1] = y;
  m_Current.aNormal[2] = z;
  return S_OK;
}
HRESULT XMeshBuilder::SetBinormal(float x, float y, float z) {
  m_Current.aBinormal[0] = x;
  m_Current.aBinormal[1] = y;
  m_Current.aBinormal[2] = z;
  return S_OK;
}
HRESULT XMeshBuilder::SetTangent(float x, float y, float z) {
  m_Current.aTangent[0] = x;
  m_Current.aTangent[1] = y;
  m_Current.aTangent[2] = z;
  return S_OK;
}

HRESULT XMeshBuilder::SetColor(float r, float g, float b, float a) {
  m_Current.aColor[0] = XMeshBuilderClamp01(r);
  m_Current.aColor[1] = XMeshBuilderClamp01(g);
  m_Current.aColor[2] = XMeshBuilderClamp01(b);
  m_Current.aColor[3] = XMeshBuilderClamp01(a);
  return S_OK;
}

HRESULT XMeshBuilder::SetTexCoord(float u, float v, int32_t iUnit) {
  // A negative unit is out of range as well.
  const bool bInRange = iUnit >= 0 && iUnit < kTU;
  const int32_t nTexUnit = bInRange ? iUnit : kTU;
  QEB_ASSERT(nTexUnit < kTU);
  if (!bInRange) return S_OK;
  m_Current.aTexCoord[iUnit][0] = u;
  m_Current.aTexCoord[iUnit][1] = v;
  return S_OK;
}

HRESULT XMeshBuilder::SetWeights(const float* pValues, uint32_t uCount) {
  QEB_ASSERT(uCount <= m_uWeightCount);
  if (uCount > m_uWeightCount) return S_OK;
  // Values not supplied are 0: {0.7, 0.3} with a count of 4 is stored as {0.7, 0.3, 0, 0}. A null
  // pointer gives all zeros.
  m_Current.weights.assign(m_uWeightCount, 0.0f);
  for (uint32_t i = 0; i < uCount && pValues != nullptr; ++i) m_Current.weights[i] = pValues[i];
  return S_OK;
}

// Takes a list of any length; unlike SetWeights it does not compare it with the weight count.
HRESULT XMeshBuilder::SetWeightList(std::vector<float> weights) {
  m_Current.weights = std::move(weights);
  return S_OK;
}

HRESULT XMeshBuilder::AddVertex(float x, float y, float z) {
  const float a[3] = {x, y, z};
  // The box grows even for a vertex given outside a polygon, which is then not stored. A NaN fails
  // both comparisons and leaves the box as it was.
  for (int i = 0; i < 3; ++i) {
    if (a[i] < m_Box.aMin[i]) m_Box.aMin[i] = a[i];
    if (a[i] > m_Box.aMax[i]) m_Box.aMax[i] = a[i];
  }
  if (m_eState != kStatePolygon) return S_OK;
  std::memcpy(m_Current.aPosition, a, sizeof(a));
  ++m_Open.uCount;
  // This copies all current attributes, so later setter calls do not alter vertices already added.
  m_Vertices.push_back(m_Current);
  return S_OK;
}

HRESULT XMeshBuilder::SetPositionTolerance(float f) {
  g_Tolerances.fPositionSq = f * f;
  return S_OK;
}
HRESULT XMeshBuilder::SetNormalTolerance(float f) {
  g_Tolerances.fNormalSq = f * f;
  return S_OK;
}
HRESULT XMeshBuilder::SetColorTolerance(float f) {
  g_Tolerances.fColorSq = f * f;
  return S_OK;
}
HRESULT XMeshBuilder::SetWeightTolerance(float f) {
  g_Tolerances.fWeight = f;
  return S_OK;
}
HRESULT XMeshBuilder::SetTexCoordTolerance(float f) {
  g_Tolerances.fTexCoordSq = f * f;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The triangle stream
// ---------------------------------------------------------------------------

HRESULT XMeshBuilder::DeclareAttribute(uint32_t uKind, uint32_t, uint32_t uSize) {
  // Only weights need declaring: SetAttribute later reads as many floats as the count given here.
  if (uKind == kWeights) SetWeightCount(uSize);
  return S_OK;
}

// Other kinds are refused because EmitVertex closes a polygon at every third vertex.
HRESULT XMeshBuilder::BeginPrimitives(uint32_t uKind) {
  if (uKind != kTriangleList) return E_FAIL;
  mVertexCount = 0;
  return S_OK;
}

HRESULT XMeshBuilder::EndPrimitives() {
  // A triangle left incomplete is reported; its vertices stay in the open
  // polygon.
  QEB_ASSERT(mVertexCount==0);
  return S_OK;
}

// pData must hold 2 floats for a texture coordinate, 4 for a colour, m_uWeightCount for weights
// and 3 for the other kinds.
HRESULT XMeshBuilder::SetAttribute(uint32_t uKind, uint32_t, const float* pData) {
  if (pData == nullptr) return E_INVALIDARG;
  switch (uKind) {
    // The position is only set aside until EmitVertex adds it, so the attributes of one vertex may
    // arrive in any order.
    case kPosition: std::memcpy(m_aPending, pData, sizeof(m_aPending)); return S_OK;
    case kTexCoord: return SetTexCoord(pData[0], pData[1], 0);
    case kColor: return SetColor(pData[0], pData[1], pData[2], pData[3]);
    case kNormal: return SetNormal(pData[0], pData[1], pData[2]);
    case kBinormal: return SetBinormal(pData[0], pData[1], pData[2]);
    case kTangent: return SetTangent(pData[0], pData[1], pData[2]);
    case kWeights: return SetWeights(pData, m_uWeightCount);
    default: QEB_ASSERT(false); return E_INVALIDARG;
  }
}

// mVertexCount runs 0, 1, 2 within a triangle: the first vertex opens a polygon, and the third
// closes it and starts the count again.
HRESULT XMeshBuilder::EmitVertex() {
  if (mVertexCount == 0) BeginPolygon();
  AddVertex(m_aPending[0], m_aPending[1], m_aPending[2]);
  if (++mVertexCount == 3) {
    EndPolygon();
    mVertexCount = 0;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Welding and output
// ---------------------------------------------------------------------------

bool XMeshBuilder::VerticesEqual(const Vertex& a, const Vertex& b) {
  const XMeshBuilderTolerances& t = g_Tolerances;
  // Written as "not within tolerance" so that a NaN distance, for which every comparison is false,
  // makes the vertices differ.
  if (!(XMeshBuilderDistanceSq(a.aPosition, b.aPosition, 3) <= t.fPositionSq)) return false;
  if (!(XMeshBuilderDistanceSq(a.aNormal, b.aNormal, 3) <= t.fNormalSq)) return false;
  if (!(XMeshBuilderDistanceSq(a.aBinormal, b.aBinormal, 3) <= t.fNormalSq)) return false;
  if (!(XMeshBuilderDistanceSq(a.aTangent, b.aTangent, 3) <= t.fNormalSq)) return false;
  for (int i = 0; i < 4; ++i)
    if (!(a.aColor[i] == b.aColor[i])) return false;
  for (int32_t u = 0; u < kTU; ++u)
    if (!(XMeshBuilderDistanceSq(a.aTexCoord[u], b.aTexCoord[u], 2) <= t.fTexCoordSq)) return false;
  // Every weight of the stored vertex (a); a weight the other lacks counts as 0.
  for (size_t i = 0; i < a.weights.size(); ++i) {
    const float fOther = i < b.weights.size() ? b.weights[i] : 0.0f;
    if (!(std::fabs(a.weights[i] - fOther) <= t.fWeight)) return false;
  }
  return true;
}

// Cuts the box into 256 slices along x. With a box from 0 to 512 a slice is 2 wide, so x = 5 gives
// 2.5 and bucket 2, while x = 512 gives 256 and is pulled back to 255.
uint32_t XMeshBuilder::BucketOf(const Welder& welder, float x) {
  float q = (x - welder.box.aMin[0]) / welder.aWidth[0];
  // This must come before the cast: a box with no width in x gives 0 / 0, the range tests let NaN
  // through, and converting it to int is undefined.
  if (std::isnan(q)) q = 255.0f;
  if (q < 0.0f) q = 0.0f;
  if (q > 255.0f) q = 255.0f;
  const int n = static_cast<int>(q);
  QEB_ASSERT(n >= 0 && n < kBucketCount);
  return static_cast<uint32_t>(n);
}

// Needed for each new output, since its vertex indices start again from 0. The box is that of all
// vertices added, not just those of one list.
void XMeshBuilder::ResetWelder(Welder& welder) const {
  welder.box = m_Box;
  for (int i = 0; i < 3; ++i) welder.aWidth[i] = (m_Box.aMax[i] - m_Box.aMin[i]) * (1.0f / 256.0f);
  welder.unique.clear();
  for (auto& bucket : welder.aBuckets) bucket.clear();
}

// Searches only the bucket of the vertex's own x, not the whole list. The first stored vertex that
// matches stands for the new one, whose slightly different values are dropped; nothing is
// averaged. Without a match the vertex is appended, and its place in unique is its index.
uint32_t XMeshBuilder::Weld(Welder& welder, const Vertex& v) const {
  std::vector<uint32_t>& bucket = welder.aBuckets[BucketOf(welder, v.aPosition[0])];
  for (uint32_t uIndex : bucket)
    if (VerticesEqual(welder.unique[uIndex], v)) return uIndex;
  const auto uIndex = static_cast<uint32_t>(welder.unique.size());
  welder.unique.push_back(v);
  bucket.push_back(uIndex);
  return uIndex;
}

// The polygons are kept, so this can run again, for instance after an attribute bit has changed;
// the earlier outputs are released first. Returns the number of sets, with the opaque ones before
// the translucent ones.
int32_t XMeshBuilder::BuildGeometry() {
  QEB_ASSERT(m_eState == kStateIdle);
  ReleaseOutputs();
  if (m_iOutputMode != 1) return 0;
  for (auto& group : m_Lists)
    for (auto& list : group) list.clear();
  const bool bFans = TestOutputOption(1);
  for (const Polygon& polygon : m_Polygons) {
    if (polygon.uCount < 3) continue;
    // A single vertex whose alpha is not exactly 1 makes the whole polygon translucent.
    bool bTranslucent = false;
    if (m_iSingleGroup == 0)
      for (uint32_t i = 0; i < polygon.uCount; ++i)
        if (!(m_Vertices[polygon.uFirst + i].aColor[3] == 1.0f)) bTranslucent = true;
    // A triangle goes to the triangle list even with fans on; a fan needs at least four vertices.
    m_Lists[bTranslucent ? 1 : 0][bFans && polygon.uCount > 3 ? 1 : 0].push_back(polygon);
  }
  EmitList(m_Lists[0][0], false, false);
  EmitList(m_Lists[0][1], true, false);
  if (m_iSingleGroup == 0) {
    EmitList(m_Lists[1][0], false, true);
    EmitList(m_Lists[1][1], true, true);
  }
  return static_cast<int32_t>(m_Outputs.size());
}

void XMeshBuilder::EmitList(const std::vector<Polygon>& list, bool bFans, bool bTranslucent) {
  if (list.empty()) return;
  Welder welder;
  XIndexedGeoSet* pSet = nullptr;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> fanLengths;
  uint32_t uPrimitives = 0;
  // Closes the set being filled: attaches the indices and any fan lengths, then has FinishOutput
  // write the vertices. Setting pSet to null lets the loop open another set, and a call with none
  // open does nothing.
  auto finish = [&] {
    if (pSet == nullptr) return;
    auto* pIndexSet = XSNewContainer<XIndexSet>();
    if (pIndexSet != nullptr) {
      if (auto* p = XMFImpl::Resize(&pIndexSet->m_Index, static_cast<uint32_t>(indices.size()), 2, XMFImpl::kDiscard))
        std::memcpy(p, indices.data(), indices.size() * 2);
      pSet->m_pIndexSet = pIndexSet;  // the set takes the creation reference
    }
    if (bFans) {
      auto* pFans = static_cast<XIndexedTriangleFanSet*>(pSet);
      if (auto* p = XMFImpl::Resize(&pFans->m_FanLength, static_cast<uint32_t>(fanLengths.size()), 2,
                                    XMFImpl::kDiscard))
        std::memcpy(p, fanLengths.data(), fanLengths.size() * 2);
    }
    pSet->m_PrimitiveCount = uPrimitives;
    FinishOutput(pSet, welder, bTranslucent);
    pSet = nullptr;
  };
  for (const Polygon& polygon : list) {
    // A polygon that could not fit in one output is dropped: its indices
    // would wrap.
    if (polygon.uCount > kMaxOutputVertices) {
      QEB_ASSERT(polygon.uCount <= kMaxOutputVertices);
      continue;
    }
    // Counts the polygon as if none of its vertices would weld, so that it is never split between
    // two sets. A set may therefore be closed with room left.
    if (pSet != nullptr && welder.unique.size() + polygon.uCount > kMaxOutputVertices) finish();
    if (pSet == nullptr) {
      pSet = bFans ? static_cast<XIndexedGeoSet*>(XSNewContainer<XIndexedTriangleFanSet>())
                   : static_cast<XIndexedGeoSet*>(XSNewContainer<XIndexedTriangleSet>());
      // Sets finished before this point stay in m_Outputs.
      if (pSet == nullptr) return;
      ResetWelder(welder);
      indices.clear();
      fanLengths.clear();
      uPrimitives = 0;
    }
    // The pointer stays valid because nothing is added to m_Vertices during a build.
    const Vertex* pV = &m_Vertices[polygon.uFirst];
    if (bFans) {
      // A fan's indices follow one another in polygon order; only the stored length tells where
      // the next fan begins.
      for (uint32_t i = 0; i < polygon.uCount; ++i) indices.push_back(static_cast<uint16_t>(Weld(welder, pV[i])));
      fanLengths.push_back(static_cast<uint16_t>(polygon.uCount));
      ++uPrimitives;
      continue;
    }
    // Splits the polygon into triangles around its first vertex, which suits convex polygons. Five
    // vertices give (0,1,2), (0,2,3) and (0,3,4), so 5 - 2 = 3 primitives. Carrying c over into b
    // welds each vertex only once.
    const uint32_t a = Weld(welder, pV[0]);
    uint32_t b = Weld(welder, pV[1]);
    for (uint32_t k = 2; k < polygon.uCount; ++k) {
      const uint32_t c = Weld(welder, pV[k]);
      indices.push_back(static_cast<uint16_t>(a));
      indices.push_back(static_cast<uint16_t>(b));
      indices.push_back(static_cast<uint16_t>(c));
      b = c;
    }
    uPrimitives += polygon.uCount - 2;
  }
  finish();
}

// Creates and fills the attribute sets first, then drops the normals, colours and texture
// coordinates whose bits are off. Binormals and tangents have no such test and stay. An array that
// could not be made has a null pointer and is passed over in the copy loop.
void XMeshBuilder::FinishOutput(XIndexedGeoSet* pSet, const Welder& welder, bool bTranslucent) {
  const auto n = static_cast<uint32_t>(welder.unique.size());
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  auto* pNormals = XSNewContainer<XNormal3fSet>();
  auto* pBinormals = XSNewContainer<XBinormal3fSet>();
  auto* pTangents = XSNewContainer<XTangent3fSet>();
  auto* pColors = XSNewContainer<XColor4fSet>();
  auto* pMulti = XSNewContainer<XMultiTexCoordSet>();
  // The units are listed by hand here and in apUV: a larger kTU would leave the further entries
  // null, so their coordinates would not be written.
  XTexCoord2fSet* apUnits[kTU] = {XSNewContainer<XTexCoord2fSet>(), XSNewContainer<XTexCoord2fSet>()};
  float* pC = pCoords ? XMeshBuilderFloats(&pCoords->m_Coord, n, 3) : nullptr;
  float* pN = pNormals ? XMeshBuilderFloats(&pNormals->m_Normal, n, 3) : nullptr;
  float* pB = pBinormals ? XMeshBuilderFloats(&pBinormals->m_Normal, n, 3) : nullptr;
  float* pT = pTangents ? XMeshBuilderFloats(&pTangents->m_Normal, n, 3) : nullptr;
  float* pK = pColors ? XMeshBuilderFloats(&pColors->m_Color, n, 4) : nullptr;
  float* apUV[kTU] = {apUnits[0] ? XMeshBuilderFloats(&apUnits[0]->m_TexCoord, n, 2) : nullptr,
                      apUnits[1] ? XMeshBuilderFloats(&apUnits[1]->m_TexCoord, n, 2) : nullptr};
  XWeightSet* pWeights = m_uWeightCount > 0 ? XSNewContainer<XWeightSet>() : nullptr;
  float* pW = nullptr;
  if (pWeights != nullptr) {
    pWeights->m_WeightCount = static_cast<uint16_t>(m_uWeightCount);
    // Weights are stored as one float array, vertex after vertex.
    pW = XMeshBuilderFloats(&pWeights->m_Weight, n * m_uWeightCount, 1);
  }
  for (uint32_t i = 0; i < n; ++i) {
    const Vertex& v = welder.unique[i];
    if (pC) std::memcpy(pC + 3 * i, v.aPosition, 12);
    if (pN) std::memcpy(pN + 3 * i, v.aNormal, 12);
    if (pB) std::memcpy(pB + 3 * i, v.aBinormal, 12);
    if (pT) std::memcpy(pT + 3 * i, v.aTangent, 12);
    if (pK) std::memcpy(pK + 4 * i, v.aColor, 16);
    for (int32_t u = 0; u < kTU; ++u)
      if (apUV[u]) std::memcpy(apUV[u] + 2 * i, v.aTexCoord[u], 8);
    if (pW != nullptr)
      for (uint32_t w = 0; w < m_uWeightCount; ++w)
        pW[static_cast<size_t>(i) * m_uWeightCount + w] = w < v.weights.size() ? v.weights[w] : 0.0f;
  }
  // The set takes the creation references.
  pSet->m_pCoordSet = pCoords;
  pSet->m_pNormalSet = pNormals;
  pSet->m_pBiNormalSet = pBinormals;
  pSet->m_pTangentSet = pTangents;
  pSet->m_pColorSet = pColors;
  pSet->m_pWeightSet = pWeights;
  if (pMulti != nullptr)
    for (XTexCoord2fSet* pUnit : apUnits)
      if (pUnit != nullptr) {
        // The list holds a reference of its own, so the creation reference is released right
        // after.
        XMFImpl::AppendInterface(pMulti, QEB_FIELD_OFFSET(XMultiTexCoordSet, m_TexCoordSets),
                                 static_cast<IXSerializable*>(static_cast<XContainer*>(pUnit)));
        pUnit->Release();
      }
  pSet->m_pTexCoordSet = pMulti;

  m_Outputs.push_back(pSet);  // the builder keeps the creation reference
  m_OutputGroups.push_back(bTranslucent);
  if (!IsAttributeEnabled(1)) XSAuxHold(pSet->m_pNormalSet, static_cast<XNormalSet*>(nullptr));
  if (!IsAttributeEnabled(2)) XSAuxHold(pSet->m_pColorSet, static_cast<XColorSet*>(nullptr));
  // Only an unbroken run of bits from 3 counts: bits 3 and 5 without 4 give one unit. The limit of
  // 29 keeps the highest bit tested at 3 + 28 = 31.
  uint32_t uNumActiveTexCoords = 0;
  while (uNumActiveTexCoords < 29 && IsAttributeEnabled(3 + uNumActiveTexCoords)) ++uNumActiveTexCoords;
  if (uNumActiveTexCoords == 0) {
    XSAuxHold(pSet->m_pTexCoordSet, static_cast<XTexCoordSet*>(nullptr));
  } else if (pMulti != nullptr) {
    QebArray* pList = pMulti->m_TexCoordSets;
    const uint32_t uNumSets = pList ? pList->GetElementCount() : 0;
    // With one active unit the geometry takes the plain coordinate set itself in place of the
    // multi set.
    if (uNumActiveTexCoords == 1) {
      XContainer* pFirst = uNumSets > 0 && reinterpret_cast<IXUnknown**>(pList->GetElements())[0]
                               ? XContainerFromUnknown(reinterpret_cast<IXUnknown**>(pList->GetElements())[0])
                               : nullptr;
      XSAuxHold(pSet->m_pTexCoordSet, static_cast<XTexCoordSet*>(pFirst));
    } else {
      QEB_ASSERT(uNumSets >= uNumActiveTexCoords);
      // Cuts surplus units from the end, so the first uNumActiveTexCoords keep their places.
      if (uNumSets > uNumActiveTexCoords)
        XMFImpl::RemoveInterfaces(pMulti, QEB_FIELD_OFFSET(XMultiTexCoordSet, m_TexCoordSets), uNumActiveTexCoords,
                                  uNumSets - uNumActiveTexCoords);
    }
  }
  pSet->SetObjectFlags(static_cast<uint8_t>(pSet->GetObjectFlags() | 0x01));
}
