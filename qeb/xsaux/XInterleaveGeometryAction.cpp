/*
 * Run on a shape for target 9, this packs its geometry set into one array of fixed-size vertex
 * records. The shape method looks at the shader to decide on texture coordinates, makes an empty
 * result, passes it with the source to Convert and puts it in the shape only on success. Convert
 * classifies each attribute through the format tables into a stream (pointer, count, element
 * layout), lays the streams out, then copies them vertex by vertex. Palette weights first go
 * through m_WeightTable, which Start allocates, Finish frees and successive shapes reuse.
 */
#include "qeb/xsaux/XInterleaveGeometryAction.h"

#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XInterleaveGeometryActionInfo = {"XInterleaveGeometryAction",
                                                             0,
                                                             sizeof(XInterleaveGeometryAction),
                                                             &CLSID_XInterleaveGeometryAction,
                                                             &g_XSAuxUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XInterleaveGeometryAction::c_class(&s_XInterleaveGeometryActionInfo, &XAction::c_class,
                                                &XActionCreate<XInterleaveGeometryAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

XInterleaveGeometryAction::~XInterleaveGeometryAction() {
  XSAuxHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
}

// The 65,536 floats (256 KB) are allocated once here, so that Convert need not allocate a table
// for each shape.
HRESULT XInterleaveGeometryAction::Start(XContainer*) {
  m_WeightTable.assign(kMaxWeightSetLen, 0.0f);
  return S_OK;
}

HRESULT XInterleaveGeometryAction::Finish(XContainer*) {
  // clear alone keeps a vector's capacity; shrink_to_fit asks for the memory back.
  m_WeightTable.clear();
  m_WeightTable.shrink_to_fit();
  return S_OK;
}

HRESULT XInterleaveGeometryAction::SetGraphFilter(IXUnknown* pFilter) {
  XSAuxHold(m_pGraphFilter, pFilter);
  return S_OK;
}

namespace {

// One attribute of the record while a set is converted.
struct XInterleaveStream {
  const uint8_t* pData = nullptr;  // null: absent
  uint32_t uCount = 0;             // elements the source holds
  // An element is uComponents values of uComponentSize bytes: three floats give 4 * 3 = 12. A
  // component size of 0 marks a stream that takes no room in the record.
  uint32_t uComponentSize = 0;
  uint32_t uPad = 0;
  uint32_t uComponents = 0;
  uint32_t ElementBytes() const { return uComponentSize * uComponents; }
};

// A row of the format table: a class, the format it gives and its element
// layout (component size 0: no stream).
struct XInterleaveRow {
  const QebClass* pClass;
  int32_t iFormat;
  uint8_t uComponentSize;
  uint8_t uComponents;
};

// The array of a vertex data set of the format table: one element a vertex.
const QebArray* XInterleaveArray(XContainer* p) {
  // Each class keeps its array in a member of its own, so the cast has to follow the class test.
  // The scaled sets have no test here and count on matching XCoord3sSet or XNormal3sSet. A class
  // added to the format tables with a component size must match one of these tests, or it gets no
  // stream.
  const QebClass* pClass = p->GetClass();
  if (pClass->IsKindOf(&XCoord3fSet::c_class)) return static_cast<XCoord3fSet*>(p)->m_Coord;
  if (pClass->IsKindOf(&XCoord3sSet::c_class)) return static_cast<XCoord3sSet*>(p)->m_Coord;
  if (pClass->IsKindOf(&XNormal3fSet::c_class)) return static_cast<XNormal3fSet*>(p)->m_Normal;
  if (pClass->IsKindOf(&XNormal3sSet::c_class)) return static_cast<XNormal3sSet*>(p)->m_Normal;
  if (pClass->IsKindOf(&XNormal3bSet::c_class)) return static_cast<XNormal3bSet*>(p)->m_Normal;
  if (pClass->IsKindOf(&XNormal4fSet::c_class)) return static_cast<XNormal4fSet*>(p)->m_Normal;
  if (pClass->IsKindOf(&XNormal4bSet::c_class)) return static_cast<XNormal4bSet*>(p)->m_Normal;
  if (pClass->IsKindOf(&XColor4ubSet::c_class)) return static_cast<XColor4ubSet*>(p)->m_Color;
  if (pClass->IsKindOf(&XColor4fSet::c_class)) return static_cast<XColor4fSet*>(p)->m_Color;
  if (pClass->IsKindOf(&XColor4444Set::c_class)) return static_cast<XColor4444Set*>(p)->m_Color;
  if (pClass->IsKindOf(&XTexCoord2fSet::c_class)) return static_cast<XTexCoord2fSet*>(p)->m_TexCoord;
  if (pClass->IsKindOf(&XTexCoord3fSet::c_class)) return static_cast<XTexCoord3fSet*>(p)->m_TexCoord;
  if (pClass->IsKindOf(&XTexCoord2sSet::c_class)) return static_cast<XTexCoord2sSet*>(p)->m_TexCoord;
  if (pClass->IsKindOf(&XTexCoord4sSet::c_class)) return static_cast<XTexCoord4sSet*>(p)->m_TexCoord;
  return nullptr;
}

// The format of a set by the table (the last row whose class it is an
// instance of decides) and its stream; a missing set is format 0, a set of
// no row format 0 and false (the caller reports it).
template <size_t N>
bool XInterleaveClassify(XContainer* pSet, const XInterleaveRow (&rows)[N], int32_t* piFormat,
                         XInterleaveStream* pStream) {
  *piFormat = 0;
  *pStream = XInterleaveStream{};
  if (pSet == nullptr) return true;
  const XInterleaveRow* pRow = nullptr;
  // There is no break on a match: a later row overrides an earlier one, so a derived class must
  // stand below its base. A set that matches both XCoord3sSet and XCoord3sSet_4fScale ends as
  // format 3, not 2.
  for (const XInterleaveRow& row : rows)
    if (pSet->GetClass()->IsKindOf(row.pClass)) pRow = &row;
  if (pRow == nullptr) return false;
  *piFormat = pRow->iFormat;
  if (pRow->uComponentSize == 0) return true;
  const QebArray* pArray = XInterleaveArray(pSet);
  // A set without an array keeps its format but gets no room in the record, as its component size
  // stays 0.
  if (pArray == nullptr) return true;
  // The stream borrows the array's memory, so the source must not change until Convert has copied
  // it.
  pStream->pData = pArray->GetElements();
  pStream->uCount = pArray->GetElementCount();
  pStream->uComponentSize = pRow->uComponentSize;
  pStream->uComponents = pRow->uComponents;
  return true;
}

// Format 3 is also tested in Convert, which then casts to XCoord3sSet_4fScale, so row and test
// must change together.
const XInterleaveRow kXInterleaveCoordRows[] = {
    {&XCoord3fSet::c_class, 1, 4, 3},
    {&XCoord3sSet::c_class, 2, 2, 3},
    {&XCoord3sSet_4fScale::c_class, 3, 2, 3},
    {&XCoord3sSet_1uScale::c_class, 4, 2, 3},
};
const XInterleaveRow kXInterleaveNormalRows[] = {
    {&XNormal3fSet::c_class, 1, 4, 3}, {&XNormal3sSet::c_class, 2, 2, 3}, {&XNormal3sSet_1uScale::c_class, 3, 2, 3},
    {&XNormal3bSet::c_class, 4, 1, 3}, {&XNormal4fSet::c_class, 5, 4, 4}, {&XNormal4bSet::c_class, 6, 1, 4},
};
constexpr int32_t kXInterleaveConstColor = 4;
// XColor4ubSet counts as one 4-byte component and XColor4444Set as one 2-byte component: a packed
// colour is laid out as a whole word. XColor4fSet is four floats, 16 bytes.
const XInterleaveRow kXInterleaveColorRows[] = {
    {&XColor4ubSet::c_class, 1, 4, 1},
    {&XColor4fSet::c_class, 2, 4, 4},
    {&XColor4444Set::c_class, 3, 2, 1},
    {&XConstColorSet::c_class, kXInterleaveConstColor, 0, 0},
};
const XInterleaveRow kXInterleaveTexCoordRows[] = {
    {&XTexCoord2fSet::c_class, 2, 4, 2},
    {&XTexCoord3fSet::c_class, 3, 4, 3},
    {&XTexCoord2sSet::c_class, 4, 2, 2},
    {&XTexCoord4sSet::c_class, 5, 2, 4},
};
constexpr int32_t kXInterleavePaletteWeight = 2;
// The invalid value of each format.
constexpr int32_t kCoordInvalid = 0, kNormalInvalid = 0, kColorInvalid = 0, kTexCoordInvalid = 0,
                  kWeightInvalid = 0;

XInterleaveGeometryAction* XInterleaveOf(XActionBase* a) {
  return static_cast<XInterleaveGeometryAction*>(XAction::FromBase(a));
}

// A failed Convert is not passed on: S_OK is returned and the shape keeps its old geometry.
HRESULT XInterleaveShape(XActionBase* a, XContainer* p) {
  XInterleaveGeometryAction* pAction = XInterleaveOf(a);
  if (pAction->GetTarget() != 9) return S_OK;
  auto* pShape = static_cast<XShape*>(p);
  XContainer* pShader = pShape->m_pShader;
  // A shader of another class, or none, is reported and then treated as one without texture
  // stages.
  const XContainer* pCtr =
      pShader != nullptr && pShader->GetClass()->IsKindOf(&XSimpleShader::c_class) ? pShader : nullptr;
  QEB_ASSERT(pCtr != 0);
  QebArray* pStages = pCtr != nullptr ? static_cast<const XSimpleShader*>(pCtr)->m_TextureStages : nullptr;
  // This overwrites the caller's setting shape by shape: texture coordinates go in only if the
  // first stage exists.
  pAction->SetInterleaveTexCoords(XSListCount(pStages) != 0 && XSListEntry(pStages, 0) != nullptr ? 1 : 0);
  XContainer* pGeometry = pShape->m_pGeometry;
  // An interleaved set is the form this makes: it is not made again.
  if (pGeometry == nullptr || !pGeometry->GetClass()->IsKindOf(&XGeoSet::c_class) ||
      pGeometry->GetClass()->IsKindOf(&XInterleavedGeoSet::c_class))
    return S_OK;
  auto* pResult = XSNewContainer<XInterleavedGeoSet>();
  if (pResult == nullptr) return S_OK;
  if (pAction->Convert(static_cast<XGeoSet*>(pGeometry), pResult) >= 0)
    XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pResult));
  // Drops the creation reference. After a successful Convert the shape's own reference keeps the
  // set alive; after a failure this gives up the half-filled set.
  pResult->Release();
  return S_OK;
}

const XActionMethodBinding kXInterleaveGeometryActionMethods[] = {
    {&CLSID_XShape, &XInterleaveShape, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XInterleaveGeometryActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XInterleaveGeometryAction,
    "XInterleaveGeometryAction_Methods", nullptr, kXInterleaveGeometryActionMethods, 0};

}  // namespace

HRESULT XInterleaveGeometryAction::Convert(XGeoSet* pSource, XInterleavedGeoSet* pResult) {
  // Layout order: weights, texture coordinates, colour, normal, position.
  enum { kWeights, kTexCoords, kColor, kNormal, kCoord, kStreams };
  XInterleaveStream streams[kStreams];
  {
    int32_t Format = 0;
    // False means a set of an unlisted class: it is reported, the format stays 0 and the
    // conversion goes on without it. No set at all also gives format 0, but no report. The normal,
    // colour and texture coordinate blocks work the same way.
    if (!XInterleaveClassify(pSource->m_pCoordSet, kXInterleaveCoordRows, &Format, &streams[kCoord]))
      QEB_ASSERT(Format!=kCoordInvalid);
    pResult->m_CoordFormat = Format;
    pResult->m_CoordScale = XCoord4f{0.0f, 0.0f, 0.0f, 0.0f};
    // Format 3 comes only from the XCoord3sSet_4fScale row, which is what makes this cast valid.
    if (Format == 3) pResult->m_CoordScale = static_cast<XCoord3sSet_4fScale*>(pSource->m_pCoordSet)->m_Scale;
  }
  {
    int32_t Format = 0;
    if (m_bNormals != 0) {
      if (!XInterleaveClassify(pSource->m_pNormalSet, kXInterleaveNormalRows, &Format, &streams[kNormal]))
        QEB_ASSERT(Format!=kNormalInvalid);
    }
    pResult->m_NormalFormat = Format;
  }
  {
    int32_t Format = 0;
    // The switch forces the constant format whatever class the colour set has, and no colour goes
    // into the records. Without a colour set the format is still 0.
    if (m_bConstantColor != 0 && pSource->m_pColorSet != nullptr) {
      Format = kXInterleaveConstColor;
    } else {
      if (!XInterleaveClassify(pSource->m_pColorSet, kXInterleaveColorRows, &Format, &streams[kColor]))
        QEB_ASSERT(Format!=kColorInvalid);
    }
    pResult->m_ColorFormat = Format;
  }
  {
    int32_t Format = 0;
    if (m_bTexCoords != 0) {
      if (!XInterleaveClassify(pSource->m_pTexCoordSet, kXInterleaveTexCoordRows, &Format, &streams[kTexCoords]))
        QEB_ASSERT(Format!=kTexCoordInvalid);
    }
    pResult->m_TexCoordFormat = Format;
  }
  {
    int32_t Format = 0;
    XContainer* pWeightSet = pSource->m_pWeightSet;
    if (pWeightSet != nullptr && pWeightSet->GetClass()->IsKindOf(&XPaletteWeightSet::c_class)) {
      Format = kXInterleavePaletteWeight;
      auto* pWeights = static_cast<XPaletteWeightSet*>(pWeightSet);
      const uint32_t WeightCount = pWeights->m_WeightCount;
      QEB_ASSERT(WeightCount<=kMaxPSPWeights);
      if (WeightCount > kMaxPSPWeights) return E_FAIL;
      const uint32_t nFloats = XSListCount(pWeights->m_Weight) != 0 ? pWeights->m_Weight->GetElementCount() : 0;
      // Counts whole vertices only: 10 floats at 3 a vertex give 3, and the tenth is dropped. The
      // test for 0 avoids a division by zero.
      const uint32_t n = WeightCount != 0 ? nFloats / WeightCount : 0;
      const float* pW = n != 0 ? reinterpret_cast<const float*>(pWeights->m_Weight->GetElements()) : nullptr;
      const uint32_t nIndices = pWeights->m_Indices != nullptr ? pWeights->m_Indices->GetElementCount() : 0;
      const uint8_t* pIndex = nIndices != 0 ? pWeights->m_Indices->GetElements() : nullptr;
      // Covers a call to Convert with no Start before it.
      if (m_WeightTable.size() < kMaxWeightSetLen) m_WeightTable.assign(kMaxWeightSetLen, 0.0f);
      for (uint32_t i = 0; i < n; ++i) {
        // The source packs WeightCount weights a vertex; the table has eight slots a vertex,
        // indexed by bone. With 3 weights a vertex, weight 1 of vertex 2 is read at 2 * 3 + 1 = 7,
        // and with bone index 5 it lands in slot 2 * 8 + 5 = 21.
        const uint32_t TempWeightIndex = i * kMaxPSPWeights;
        QEB_ASSERT(TempWeightIndex<kMaxWeightSetLen);
        // Vertex 8,191 starts at 65,528 and just fits; vertex 8,192 would start at 65,536, past
        // the end.
        if (TempWeightIndex >= kMaxWeightSetLen) return E_FAIL;
        // The table may still hold an earlier shape's weights, so the bones this vertex does not
        // name must be zeroed.
        std::memset(&m_WeightTable[TempWeightIndex], 0, kMaxPSPWeights * sizeof(float));
        for (uint32_t j = 0; j < WeightCount; ++j) {
          const uint32_t uAt = i * WeightCount + j;
          if (uAt >= nIndices) continue;  // a short index array: the weight is left out
          const uint32_t BoneIndex = pIndex[uAt];
          QEB_ASSERT(BoneIndex<kMaxPSPWeights);
          if (BoneIndex >= kMaxPSPWeights) return E_FAIL;
          // Assigned, not added: if a vertex names a bone twice, the later weight stands.
          m_WeightTable[TempWeightIndex + BoneIndex] = pW[uAt];
        }
      }
      // This points into m_WeightTable, which must not be resized before the copy loop below has
      // run.
      streams[kWeights].pData = reinterpret_cast<const uint8_t*>(m_WeightTable.data());
      streams[kWeights].uCount = n;
      streams[kWeights].uComponentSize = 4;
      streams[kWeights].uComponents = kMaxPSPWeights;
    } else if (pWeightSet != nullptr) {
      QEB_ASSERT(Format!=kWeightInvalid);
    }
    pResult->m_WeightFormat = Format;
  }
  if (m_bStripped != 0) pResult->m_Type = 1;
  // A constant colour has no bytes in the record, so the result holds the colour set itself and
  // shares it with the source.
  if (pResult->m_ColorFormat == kXInterleaveConstColor) XSAuxHold(pResult->m_pColorSet, pSource->m_pColorSet);

  // Layout: each stream padded by the running offset modulo its component
  // size, the pad after its data; the stride a multiple of the largest
  // component.
  uint32_t o = 0, b = 0;
  // For example, without weights, 2f texture coordinates start at 0, a 4ub colour at 8, a 3f
  // normal at 12 and a 3f position at 24, 36 bytes in all. An absent stream records the running
  // offset and adds nothing to it.
  uint32_t auStart[kStreams] = {};
  for (uint32_t k = 0; k < kStreams; ++k) {
    XInterleaveStream& s = streams[k];
    auStart[k] = o;
    if (s.uComponentSize == 0) continue;  // absent
    s.uPad = k == kWeights ? 0 : o % s.uComponentSize;
    o += s.ElementBytes() + s.uPad;
    if (s.uComponentSize > b) b = s.uComponentSize;
  }
  // Rounds up to a multiple of b: o = 14 with b = 4 gives (14 + 3) / 4 * 4 = 16. With no stream at
  // all the stride is 0.
  const uint32_t uStride = b != 0 ? (o + b - 1) / b * b : 0;
  // The widest rows and the weights add up to 32 + 12 + 16 + 16 + 12 = 88 bytes, so 8 bits are
  // enough; a wider row would need this checked again.
  pResult->m_Stride = static_cast<uint8_t>(uStride);
  pResult->m_TexCoordOffset = static_cast<uint8_t>(auStart[kTexCoords]);
  pResult->m_ColorOffset = static_cast<uint8_t>(auStart[kColor]);
  pResult->m_NormalOffset = static_cast<uint8_t>(auStart[kNormal]);
  pResult->m_CoordOffset = static_cast<uint8_t>(auStart[kCoord]);

  // Positions decide the vertex count: longer streams are cut, and a source without positions
  // gives an empty set.
  const uint32_t n = streams[kCoord].uCount;
  pResult->m_NumVertices = n;
  // The product is taken in 64 bits so that a size beyond 32 bits is refused below and does not
  // wrap.
  const uint64_t uBytes = static_cast<uint64_t>(uStride) * n;
  uint8_t* pOut = uBytes <= 0xFFFFFFFFu
                      ? XMFImpl::Resize(&pResult->m_VertexData, static_cast<uint32_t>(uBytes), 1, XMFImpl::kDiscard)
                      : nullptr;
  // A null pointer is a failure only if bytes were asked for; an empty set passes.
  if (pOut == nullptr && uBytes != 0) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  if (uBytes != 0) std::memset(pOut, 0, static_cast<size_t>(uBytes));
  // A stream shorter than the positions gives zero bytes past its end.
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* pRecord = pOut + static_cast<size_t>(i) * uStride;
    for (uint32_t k = 0; k < kStreams; ++k) {
      const XInterleaveStream& s = streams[k];
      if (s.uComponentSize == 0 || s.pData == nullptr || i >= s.uCount) continue;
      std::memcpy(pRecord + auStart[k], s.pData + static_cast<size_t>(i) * s.ElementBytes(), s.ElementBytes());
    }
  }
  pResult->m_Flags = pSource->m_Flags;
  pResult->m_PrimitiveCount = pSource->m_PrimitiveCount;
  return S_OK;
}

void XSAux_RegisterInterleaveGeometryMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  // The node is a single static object, so it is handed to the registry once, however often this
  // is called.
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XInterleaveGeometryActionMethodsNode);
}
