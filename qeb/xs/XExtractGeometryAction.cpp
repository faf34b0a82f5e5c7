/*
 * Walks a scene graph and hands out its triangles, either to a callback as three finished corners
 * or to an input stream as vertices with attributes. Matrix nodes keep a running product that
 * EmitTriangle applies for the callback. For a stream, an indexed set visits its attribute sets
 * once to declare them and then again for each corner to fill them; m_eState tells the attribute
 * methods which pass is running, and m_nVertex which element to read. Where both routes exist the
 * callback is tested first, and setting a non-null target drops the other.
 */
#include "qeb/xs/XExtractGeometryAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XVertexDataSet.h"

static const QebClassInfo s_XExtractGeometryActionInfo = {"XExtractGeometryAction",
                                                          0,
                                                          sizeof(XExtractGeometryAction),
                                                          &CLSID_XExtractGeometryAction,
                                                          &g_XSUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XActionClass XExtractGeometryAction::c_class(&s_XExtractGeometryActionInfo, &XAction::c_class,
                                             &XActionCreate<XExtractGeometryAction>, kCategoryAction,
                                             &XActionClass::RegisterActionClass);

// Only the stream is counted. The callback is a plain pointer, so its owner has to keep it alive
// while the action may use it.
XExtractGeometryAction::~XExtractGeometryAction() {
  if (m_pStream != nullptr) m_pStream->Release();
  m_pStream = nullptr;
}

// EmitTriangle and the matrix method dereference m_pMatrix without a test, so it has to point at
// something before the first node is visited. Identity means that geometry with no matrix above it
// comes out unchanged.
HRESULT XExtractGeometryAction::Start(XContainer*) {
  m_pMatrix = &XMatrix43f::c_Identity;
  return S_OK;
}

// A non-null callback releases the stream, which keeps the two targets exclusive. Null only clears
// the callback and leaves a held stream in place.
HRESULT XExtractGeometryAction::SetCallback(IXGeometryCallback* pCallback) {
  m_pCallback = pCallback;
  if (pCallback != nullptr && m_pStream != nullptr) {
    m_pStream->Release();
    m_pStream = nullptr;
  }
  return S_OK;
}

HRESULT XExtractGeometryAction::SetStream(IXGeometryInputStream* pStream) {
  // The new stream is counted before the old one is released, so setting the stream that is
  // already held cannot destroy it in between.
  if (pStream != nullptr) pStream->AddRef();
  if (m_pStream != nullptr) m_pStream->Release();
  m_pStream = pStream;
  if (pStream != nullptr) m_pCallback = nullptr;
  return S_OK;
}

// Callback route only: the callers have tested m_pCallback, and it is used here without another
// check. The range test comes before any address is formed, so an empty set with null positions is
// refused as well, since no vertex number is below a count of 0.
HRESULT XExtractGeometryAction::EmitTriangle(const float* pPositions, uint32_t uCount, uint32_t i, uint32_t j,
                                             uint32_t k) {
  // A vertex number past the positions is a broken set: reported, skipped.
  QEB_ASSERT(i < uCount && j < uCount && k < uCount);
  if (i >= uCount || j >= uCount || k >= uCount) return E_INVALIDARG;
  const float* p[3] = {pPositions + 3 * i, pPositions + 3 * j, pPositions + 3 * k};
  // With raw coordinates the callback gets pointers straight into the position array, in the space
  // of the shape itself.
  if (m_RawCoordinates == 1) return m_pCallback->Triangle(p[0], p[1], p[2]);
  if (m_RawCoordinates != 0) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  const XMatrix43f& m = *m_pMatrix;
  float w[3][3];
  for (int c = 0; c < 3; ++c) {
    const float x = p[c][0], y = p[c][1], z = p[c][2];
    // Points are row vectors, so the translation sits in m41, m42 and m43. With an identity upper
    // part and a translation of 10, 0, 0, the point 1, 2, 3 becomes 11, 2, 3.
    w[c][0] = m.m11 * x + m.m21 * y + m.m31 * z + m.m41;
    w[c][1] = m.m12 * x + m.m22 * y + m.m32 * z + m.m42;
    w[c][2] = m.m13 * x + m.m23 * y + m.m33 * z + m.m43;
  }
  // The transformed corners live on this stack frame, so a callback that wants to keep them must
  // copy them before it returns.
  return m_pCallback->Triangle(w[0], w[1], w[2]);
}

namespace {

// The cast is unchecked. It holds because the methods here are bound in a table registered for
// this action class alone.
XExtractGeometryAction* XExtractOf(XActionBase* a) {
  return static_cast<XExtractGeometryAction*>(XAction::FromBase(a));
}

template <class T>
bool XExtractIsKind(XContainer* p) {
  // Derived classes pass too, which is what the static casts after this test rely on.
  return p != nullptr && p->GetClass()->IsKindOf(&T::c_class);
}

uint32_t XExtractCount(const QebArray* p) { return p != nullptr ? p->GetElementCount() : 0; }

// Corners a set of the primitive count can give from what its arrays hold:
// a count beyond them is reported and cut, so a broken file cannot make the
// walk run on past its data.
uint32_t XExtractCorners(uint32_t uPrimitives, uint64_t uAvailable) {
  // The product is formed in 64 bits, because three times a large primitive count does not fit in
  // 32. The result is a multiple of three: 4 primitives want 12 corners, but with 10 available the
  // cut gives 9, so the walk never ends inside a triangle.
  const uint64_t uWanted = 3ull * uPrimitives;
  QEB_ASSERT(uWanted <= uAvailable);
  return static_cast<uint32_t>((uWanted <= uAvailable ? uWanted : uAvailable) / 3 * 3);
}

HRESULT XExtractMatrix(XActionBase* a, XContainer* p) {
  XExtractGeometryAction* e = XExtractOf(a);
  auto* pCore = static_cast<XMatrix*>(p);
  // Has to come before m_Matrix is read, so that the product is built from the refreshed matrix.
  QebTransformRefresh(pCore);
  // The running matrix is a pointer into the stack frame of the innermost matrix node. Each level
  // saves the pointer it found and puts it back after its children, so siblings see the parent's
  // product and m_pMatrix does not outlive the local it points to.
  const XMatrix43f* pSaved = e->m_pMatrix;
  XMatrix43f local;
  local.SetProduct(pCore->m_Matrix, *pSaved);
  e->m_pMatrix = &local;
  QebActionContinueChildren(a, p);
  e->m_pMatrix = pSaved;
  return S_OK;
}

// The shape and its shader are announced before the standard method goes on into the shape, so the
// callback can assign the triangles that follow to them. A stream gets no such notice.
HRESULT XExtractShape(XActionBase* a, XContainer* p) {
  XExtractGeometryAction* e = XExtractOf(a);
  auto* pShape = static_cast<XShape*>(p);
  if (e->m_pCallback != nullptr) {
    e->m_pCallback->BeginShape(pShape);
    e->m_pCallback->SetShader(pShape->m_pShader);
  }
  return QebActionStandardMethod(a, p, &XShape::c_class);
}

HRESULT XExtractTriangleSet(XActionBase* a, XContainer* p) {
  XExtractGeometryAction* e = XExtractOf(a);
  if (e->m_pCallback == nullptr) {
    IXGeometryInputStream* pStream = e->m_pStream;
    QEB_ASSERT(pStream);
    return E_NOTIMPL;  // a non-indexed set cannot be streamed
  }
  auto* pSet = static_cast<XGeoSet*>(p);
  // Positions of another kind are passed over with success, so the rest of the graph is still
  // walked.
  if (!XExtractIsKind<XCoord3fSet>(pSet->m_pCoordSet)) return S_OK;
  const QebArray* pCoords = static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord;
  const uint32_t uPositions = XExtractCount(pCoords);
  const uint32_t uCorners = XExtractCorners(pSet->m_PrimitiveCount, uPositions);
  const auto* pPositions = reinterpret_cast<const float*>(pCoords != nullptr ? pCoords->GetElements() : nullptr);
  // Each three positions in a row form one triangle: 2 primitives read 0, 1, 2 and then 3, 4, 5.
  // The result is not looked at, so one refused triangle does not stop the others.
  for (uint32_t c = 0; c < uCorners; c += 3) e->EmitTriangle(pPositions, uPositions, c, c + 1, c + 2);
  return S_OK;
}

// With a callback the arrays are read directly and only positions and indices count. With a stream
// the attribute sets are visited through the action's own methods, so each kind of set decides how
// it is declared and read.
HRESULT XExtractIndexedTriangleSet(XActionBase* a, XContainer* p) {
  XExtractGeometryAction* e = XExtractOf(a);
  auto* pSet = static_cast<XIndexedGeoSet*>(p);
  if (e->m_pCallback != nullptr) {
    if (!XExtractIsKind<XCoord3fSet>(pSet->m_pCoordSet) || !XExtractIsKind<XIndexSet>(pSet->m_pIndexSet)) return S_OK;
    const QebArray* pCoords = static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord;
    const QebArray* pIndexArray = static_cast<XIndexSet*>(pSet->m_pIndexSet)->m_Index;
    const uint32_t uPositions = XExtractCount(pCoords);
    const uint32_t uCorners = XExtractCorners(pSet->m_PrimitiveCount, XExtractCount(pIndexArray));
    const auto* pPositions = reinterpret_cast<const float*>(pCoords != nullptr ? pCoords->GetElements() : nullptr);
    const auto* pIndex = reinterpret_cast<const uint16_t*>(pIndexArray != nullptr ? pIndexArray->GetElements() : nullptr);
    for (uint32_t c = 0; c < uCorners; c += 3)
      e->EmitTriangle(pPositions, uPositions, pIndex[c], pIndex[c + 1], pIndex[c + 2]);
    return S_OK;
  }
  IXGeometryInputStream* pStream = e->m_pStream;
  QEB_ASSERT(pStream);
  if (pStream == nullptr) return E_FAIL;
  // The index set must stay first. Its method replaces the corner number in m_nVertex by the
  // vertex number, which the sets after it then use to find their element.
  XContainer* const sets[] = {pSet->m_pIndexSet, pSet->m_pCoordSet,  pSet->m_pTexCoordSet,
                              pSet->m_pColorSet, pSet->m_pNormalSet, pSet->m_pWeightSet};
  pStream->BeginStream();
  e->m_eState = XExtractGeometryAction::kStateDeclare;
  for (XContainer* pAttributes : sets) {
    // This pass declares the vertex layout before the first primitive begins; a failure ends the
    // set before any vertex is sent.
    const HRESULT hr = QebActionVisit(a, pAttributes);
    if (hr < 0) return hr;
  }
  e->m_eState = XExtractGeometryAction::kStateEmission;
  pStream->BeginPrimitives(IXGeometryInputStream::kTriangleList);
  // The corners the set's own arrays can name: its index set's, else its
  // positions'.
  uint64_t uAvailable = 0;
  if (pSet->m_pIndexSet != nullptr)
    uAvailable = XExtractIsKind<XIndexSet>(pSet->m_pIndexSet)
                     ? XExtractCount(static_cast<XIndexSet*>(pSet->m_pIndexSet)->m_Index)
                     : 3ull * pSet->m_PrimitiveCount;  // another index kind answers for itself
  else if (XExtractIsKind<XCoord3fSet>(pSet->m_pCoordSet))
    uAvailable = XExtractCount(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord);
  const uint32_t uCorners = XExtractCorners(pSet->m_PrimitiveCount, uAvailable);
  for (uint32_t c = 0; c < uCorners; ++c) {
    // Set afresh for each corner, because the index method overwrote it during the previous one.
    e->m_nVertex = c;
    for (XContainer* pAttributes : sets) {
      const HRESULT hr = QebActionVisit(a, pAttributes);
      if (hr < 0) return hr;
    }
    pStream->EmitVertex();
  }
  pStream->EndPrimitives();
  return S_OK;
}

// The state as the attribute methods read it: anything but the two states
// is reported and treated as emission.
bool XExtractDeclaring(XExtractGeometryAction* pAction) {
  if (pAction->GetState() == XExtractGeometryAction::kStateDeclare) return true;
  QEB_ASSERT(pAction->GetState() == XExtractGeometryAction::kStateEmission);
  return false;
}

HRESULT XExtractIndex(XActionBase* a, XContainer* pCtr) {
  XExtractGeometryAction* e = XExtractOf(a);
  QEB_ASSERT(pCtr != 0);
  // Indices are not an attribute of the vertex, so there is nothing to declare.
  if (pCtr == nullptr || XExtractDeclaring(e)) return S_OK;
  const QebArray* pIndex = static_cast<XIndexSet*>(pCtr)->m_Index;
  const uint32_t uCount = XExtractCount(pIndex);
  QEB_ASSERT(e->m_nVertex < uCount);
  if (e->m_nVertex >= uCount) return E_INVALIDARG;
  // With indices 0, 1, 2, 2, 1, 3, corner 4 becomes vertex 1. Only the corner is checked here; the
  // vertex number is checked by each attribute method against its own array.
  e->m_nVertex = reinterpret_cast<const uint16_t*>(pIndex->GetElements())[e->m_nVertex];
  return S_OK;
}

// Declares the attribute, or sets vertex m_nVertex's value from an array of
// uSize floats per element (checked against the array).
HRESULT XExtractFloats(XActionBase* a, XContainer* pCtr, const QebArray* pArray, uint32_t uKind, uint32_t uSize) {
  XExtractGeometryAction* e = XExtractOf(a);
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr || e->m_pStream == nullptr) return S_OK;
  // The size declared is also the stride used below, so it must equal the number of floats in one
  // array element. For normals, size 3, vertex 5 starts at float 15.
  if (XExtractDeclaring(e)) return e->m_pStream->DeclareAttribute(uKind, 0, uSize);
  const uint32_t uCount = XExtractCount(pArray);
  QEB_ASSERT(e->m_nVertex < uCount);
  if (e->m_nVertex >= uCount) return E_INVALIDARG;
  const auto* pValues = reinterpret_cast<const float*>(pArray->GetElements()) + static_cast<size_t>(e->m_nVertex) * uSize;
  e->m_pStream->SetAttribute(uKind, 0, pValues);
  return S_OK;
}

HRESULT XExtractPositions(XActionBase* a, XContainer* p) {
  return XExtractFloats(a, p, p != nullptr ? static_cast<XCoord3fSet*>(p)->m_Coord : nullptr,
                        IXGeometryInputStream::kPosition, 3);
}

HRESULT XExtractNormals(XActionBase* a, XContainer* p) {
  return XExtractFloats(a, p, p != nullptr ? static_cast<XNormal3fSet*>(p)->m_Normal : nullptr,
                        IXGeometryInputStream::kNormal, 3);
}

HRESULT XExtractFloatColours(XActionBase* a, XContainer* p) {
  return XExtractFloats(a, p, p != nullptr ? static_cast<XColor4fSet*>(p)->m_Color : nullptr,
                        IXGeometryInputStream::kColor, 4);
}

HRESULT XExtractTexCoords(XActionBase* a, XContainer* p) {
  return XExtractFloats(a, p, p != nullptr ? static_cast<XTexCoord2fSet*>(p)->m_TexCoord : nullptr,
                        IXGeometryInputStream::kTexCoord, 2);
}

HRESULT XExtractByteColours(XActionBase* a, XContainer* pCtr) {
  XExtractGeometryAction* e = XExtractOf(a);
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr || e->m_pStream == nullptr) return S_OK;
  if (XExtractDeclaring(e)) return e->m_pStream->DeclareAttribute(IXGeometryInputStream::kColor, 0, 4);
  const QebArray* pArray = static_cast<XColor4ubSet*>(pCtr)->m_Color;
  const uint32_t uCount = XExtractCount(pArray);
  QEB_ASSERT(e->m_nVertex < uCount);
  if (e->m_nVertex >= uCount) return E_INVALIDARG;
  const uint8_t* pBytes = pArray->GetElements() + 4ull * e->m_nVertex;
  const float colour[4] = {pBytes[0] / 255.0f, pBytes[1] / 255.0f, pBytes[2] / 255.0f, pBytes[3] / 255.0f};
  e->m_pStream->SetAttribute(IXGeometryInputStream::kColor, 0, colour);
  return S_OK;
}

// Bound to the general coordinate, normal, colour and texture coordinate kinds, which have no
// known element layout to read. The result is negative, so the stream route stops at such a set
// instead of sending vertices without it.
HRESULT XExtractNotImplemented(XActionBase*, XContainer*) { return E_NOTIMPL; }

// Pairs each class with the method that handles it; the row of nulls marks the end and must stay
// last. A new attribute kind needs a row here and a method that answers both the declare and the
// emission state.
const XActionMethodBinding kXExtractGeometryActionMethods[] = {
    {&CLSID_XMatrix, &XExtractMatrix, 1, 0},
    {&CLSID_XTriangleSet, &XExtractTriangleSet, 1, 0},
    {&CLSID_XTriangleSet, &XExtractTriangleSet, 1, 0},
    {&CLSID_XIndexedTriangleSet, &XExtractIndexedTriangleSet, 1, 0},
    {&CLSID_XShape, &XExtractShape, 1, 0},
    {&CLSID_XCoordSet, &XExtractNotImplemented, 1, 0},
    {&CLSID_XTexCoordSet, &XExtractNotImplemented, 1, 0},
    {&CLSID_XNormalSet, &XExtractNotImplemented, 1, 0},
    {&CLSID_XColorSet, &XExtractNotImplemented, 1, 0},
    {&CLSID_XIndexSet, &XExtractIndex, 1, 0},
    {&CLSID_XCoord3fSet, &XExtractPositions, 1, 0},
    {&CLSID_XNormal3fSet, &XExtractNormals, 1, 0},
    {&CLSID_XColor4fSet, &XExtractFloatColours, 1, 0},
    {&CLSID_XColor4ubSet, &XExtractByteColours, 1, 0},
    {&CLSID_XTexCoord2fSet, &XExtractTexCoords, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XExtractGeometryActionMethodsNode = {nullptr,
                                                             XActionClass::kMethodTable,
                                                             nullptr,
                                                             &CLSID_XExtractGeometryAction,
                                                             "XExtractGeometryAction_Methods",
                                                             nullptr,
                                                             kXExtractGeometryActionMethods,
                                                             0};

}  // namespace

// The table is local to this file, so this call is its way into the registry. The flag makes
// repeated calls harmless: the one static node is registered a single time.
void XS_RegisterExtractGeometryMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XExtractGeometryActionMethodsNode);
}
