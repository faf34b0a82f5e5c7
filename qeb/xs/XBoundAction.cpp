/*
 * Computes bounding volumes for a scene graph by walking it with an action, one handler per class,
 * bound through a table that is registered once. Results travel upwards through the action itself:
 * a visited object leaves its sphere (and box) there, and the caller merges or stores it straight
 * after the visit. Two spaces are in use: spheres are passed up one level at a time and
 * transformed at each matrix, while platform geometry also grows a union box using the matrix
 * accumulated since the root. Start has to run before a walk, because the union box, matrix and
 * de-quantisation values carry over from object to object. An object in static mode answers with
 * its stored bounds, and freeze flags switch objects to that mode once they have been computed.
 */
#include "qeb/xs/XBoundAction.h"

#include <cmath>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"

static const QebClassInfo s_XBoundActionInfo = {
    "XBoundAction", 0, sizeof(XBoundAction), &CLSID_XBoundAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XBoundAction::c_class(&s_XBoundActionInfo, &XAction::c_class, &XActionCreate<XBoundAction>,
                                   kCategoryAction, &XActionClass::RegisterActionClass);

// Gives back the reference that SetGraphFilter took.
XBoundAction::~XBoundAction() {
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
}

// Puts all per-walk state back to neutral: scale 1 and offset 0 leave 16-bit positions unchanged
// by de-quantisation. The graph filter is not touched, so it stays in force from one walk to the
// next.
HRESULT XBoundAction::Start(XContainer*) {
  m_Sphere = XBoundSphere::c_Empty;
  m_Box = XBoundBox::c_Empty;
  m_UnionBox = XBoundBox::c_Empty;
  m_Matrix = XMatrix43f::c_Identity;
  for (float& f : m_DeQuantScale) f = 1.0f;
  for (float& f : m_DeQuantOffset) f = 0.0f;
  m_bDeQuantMatrix = 0;
  m_pCurrentShape = nullptr;
  return S_OK;
}

// The new filter is referenced before the old one is released, so setting the filter that is
// already held cannot drop its last reference in between. Null clears the filter.
HRESULT XBoundAction::SetGraphFilter(IXUnknown* pFilter) {
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

// The copy is needed because callers pass the action's own sphere, which would otherwise be
// overwritten while it is still being read. Only the sphere moves; m_Box keeps its former value.
void XBoundAction::TransformSphere(const XBoundSphere& sphere, const XMatrix43f& m) {
  const XBoundSphere copy = sphere;
  m_Sphere.SetTransformed(m, copy);
}

// Sphere and box are set as a pair, here and in SetBox, so that a handler may deliver either and
// its caller may read the other.
void XBoundAction::SetSphere(const XBoundSphere& sphere) {
  m_Sphere = sphere;
  m_Box.SetFromSphere(sphere);
}

void XBoundAction::SetBox(const XBoundBox& box) {
  m_Box = box;
  m_Sphere.SetFromBox(box);
}

// Grows the union and never shrinks it; Start is what empties it. Adding the same box twice
// therefore changes nothing. fmin and fmax ignore a NaN operand when the other is a number. The
// assertions check the incoming box, not the union.
void XBoundAction::ExtendUnionBox(const XBoundBox& box) {
  m_UnionBox.min_x = std::fmin(m_UnionBox.min_x, box.min_x);
  m_UnionBox.min_y = std::fmin(m_UnionBox.min_y, box.min_y);
  m_UnionBox.min_z = std::fmin(m_UnionBox.min_z, box.min_z);
  m_UnionBox.max_x = std::fmax(m_UnionBox.max_x, box.max_x);
  m_UnionBox.max_y = std::fmax(m_UnionBox.max_y, box.max_y);
  m_UnionBox.max_z = std::fmax(m_UnionBox.max_z, box.max_z);
  QEB_ASSERT(box.min_x <= box.max_x);
  QEB_ASSERT(box.min_y <= box.max_y);
  QEB_ASSERT(box.min_z <= box.max_z);
}

// The new matrix is the first operand and the accumulated one the second, so a nested transform
// applies before those of its ancestors. Callers save the old matrix and restore it after the
// subtree.
void XBoundAction::MultMatrix(const XMatrix43f& m) { m_Matrix.SetProduct(m, m_Matrix); }

// ---------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------

namespace {

// The cast is unchecked: these handlers may be bound to XBoundAction and its subclasses only.
XBoundAction* XBoundActionOf(XActionBase* a) { return static_cast<XBoundAction*>(XAction::FromBase(a)); }

// Switches an object to static if the action's update flags ask for it; it never switches one
// back. Callers do this last, after the bounds have been stored, since later walks will read them
// instead of recomputing.
void XBoundActionFreeze(XBoundAction* b, uint32_t uFlag, int32_t* pMode) {
  if ((b->GetUpdateFlags() & uFlag) != 0) *pMode = kUpdateModeStatic;
}

// Merges the spheres of the children, reading the action's sphere after each visit because the
// next one overwrites it. A failing child ends the walk here, before the node's stored bounds are
// changed.
HRESULT XBoundActionInteriorNode(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pNode = static_cast<XInteriorNode*>(p);
  // A static node is answered from storage and its children are not visited, so nothing below it
  // grows the union box in this walk.
  if (pNode->m_BoundMode == kUpdateModeStatic) {
    b->SetSphere(pNode->m_Bounds);
    return S_OK;
  }
  XBoundSphere s;
  QebArray* pChildren = pNode->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
    XContainer* pChild = XSListEntry(pChildren, i);
    if (pChild == nullptr) continue;
    const HRESULT hr = QebActionVisit(a, pChild);
    if (hr < 0) return hr;
    // The copy keeps the union's input apart from its output, which is the same variable.
    const XBoundSphere merged = s;
    s.SetUnion(merged, *b->GetSphere());
  }
  // Catches NaN or infinity, for instance from bad vertex data, before it is stored and spreads to
  // the ancestors.
  QEB_ASSERT(std::isfinite(s.Radius) && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
  pNode->m_Bounds = s;
  pNode->m_BoundBox = *b->GetUnionBox();
  b->SetSphere(s);
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeNodes, &pNode->m_BoundMode);
  return S_OK;
}

// A group with a core lets the core drive the walk: the core's handler visits the group's children
// through m_pLinkedParent and may then transform the result. Without a core it behaves as a plain
// interior node.
HRESULT XBoundActionGroup(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pGroup = static_cast<XGroup*>(p);
  if (pGroup->m_BoundMode == kUpdateModeStatic) {
    b->SetSphere(pGroup->m_Bounds);
    if (b->GetDescendStatic() == 0) return S_OK;
    // To descend into a static group, the mode is made dynamic for the length of one dispatch;
    // otherwise the handler would return at the static test again. The mode is restored on failure
    // as well.
    pGroup->m_BoundMode = kUpdateModeDynamic;
    const HRESULT hr = QebActionCallClassMethod(a, p, p->GetClass());
    pGroup->m_BoundMode = kUpdateModeStatic;
    return hr;
  }
  // Tested after the static case, so a static group supplies its stored sphere even when hidden. A
  // hidden dynamic group keeps its stored bounds as they are.
  if (pGroup->HasObjectFlag(XGroup::kObjectFlagHidden)) return S_OK;
  if (pGroup->m_pCore == nullptr) return XBoundActionInteriorNode(a, p);
  // Set directly before the visit, because nested groups overwrite the same field. The core's
  // handler reads it before it descends.
  a->m_pLinkedParent = pGroup;
  QebActionVisit(a, pGroup->m_pCore);
  // The interior-node step has already stored the sphere in the children's space; this replaces it
  // with the one the core left, which a matrix core has moved into the parent's space.
  pGroup->m_Bounds = *b->GetSphere();
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeNodes, &pGroup->m_BoundMode);
  return S_OK;
}

HRESULT XBoundActionSkeletonRoot(XActionBase* a, XContainer* p) {
  auto* pRoot = static_cast<XGroup*>(p);
  if (pRoot->m_pCore == nullptr) return XBoundActionInteriorNode(a, p);
  a->m_pLinkedParent = pRoot;
  QebActionVisit(a, pRoot->m_pCore);
  pRoot->m_Bounds = *XBoundActionOf(a)->GetSphere();
  return S_OK;
}

// Offsets the sphere of the skin's children by the centre of a dynamic skeleton; the radius is
// kept. A children's sphere at (1, 0, 0) with radius 2 and a skeleton centred at (0, 5, 0) give
// (1, 5, 0) with radius 2. With a missing, non-node or static skeleton the children's sphere
// stands.
HRESULT XBoundActionSkin(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  const HRESULT hr = XBoundActionInteriorNode(a, p);
  if (hr < 0) return hr;
  XContainer* pSkeleton = XSGetRefField(p, "Skeleton");
  if (pSkeleton == nullptr || !pSkeleton->GetClass()->IsKindOf(&XInteriorNode::c_class)) return S_OK;
  if (static_cast<XInteriorNode*>(pSkeleton)->m_BoundMode != kUpdateModeDynamic) return S_OK;
  XBoundSphere c = *b->GetSphere();
  XBoundSphere zero;
  zero.Radius = 0.0f;
  // Clears the skin's own sphere first, so that a skeleton visit which sets nothing does not add
  // the skin's centre to itself.
  b->SetSphere(zero);
  QebActionVisit(a, pSkeleton);
  // This refers to the action's live sphere, so its centre must be read before SetSphere below
  // replaces it.
  const XBoundSphere& skeleton = *b->GetSphere();
  c.x += skeleton.x;
  c.y += skeleton.y;
  c.z += skeleton.z;
  b->SetSphere(c);
  if (b->m_pCurrentShape != nullptr) static_cast<XNode*>(b->m_pCurrentShape)->m_Bounds = c;
  return S_OK;
}

// A plain core adds no transform; it just hands the walk on to the children of the node that owns
// it.
HRESULT XBoundActionCore(XActionBase* a, XContainer*) {
  if (a->m_pLinkedParent == nullptr) return S_OK;
  return XBoundActionInteriorNode(a, a->m_pLinkedParent);
}

// The accumulated matrix is in force only while the children are visited, for the union box. The
// sphere comes back in the children's space and is moved by this matrix alone, because each
// enclosing matrix adds its own step on the way up.
HRESULT XBoundActionMatrix(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  const XMatrix43f& m = static_cast<XMatrix*>(p)->m_Matrix;
  // Held by value, since MultMatrix changes the matrix that GetMatrix points to. It is restored
  // before the error test, so a failed subtree does not leave its transform behind.
  const XMatrix43f saved = *b->GetMatrix();
  b->MultMatrix(m);
  const HRESULT hr = a->m_pLinkedParent != nullptr ? XBoundActionInteriorNode(a, a->m_pLinkedParent) : S_OK;
  b->SetMatrix(saved);
  if (hr < 0) return hr;
  b->TransformSphere(*b->GetSphere(), m);
  return S_OK;
}

HRESULT XBoundActionShape(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_BoundMode == kUpdateModeStatic) {
    b->SetSphere(pShape->m_Bounds);
    return S_OK;
  }
  // Without this, a shape with no geometry would store the sphere of whatever was visited before
  // it.
  b->SetSphere(XBoundSphere::c_Empty);
  if (pShape->m_pGeometry != nullptr) QebActionVisit(a, pShape->m_pGeometry);
  pShape->m_Bounds = *b->GetSphere();
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeShapes, &pShape->m_BoundMode);
  return S_OK;
}

// A platform shape without its shader or geometry skips the missing one.
HRESULT XBoundActionPsShape(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_BoundMode == kUpdateModeStatic) {
    b->SetSphere(pShape->m_Bounds);
    return S_OK;
  }
  // The order matters: the scale goes back to 1 so the previous shape's does not carry over, then
  // the shader may set new values, and only then is the geometry read with them.
  b->SetDeQuantScale(1.0f, 1.0f, 1.0f);
  b->m_pCurrentShape = p;
  QebActionVisit(a, pShape->m_pShader);
  const HRESULT hr = QebActionVisit(a, pShape->m_pGeometry);
  pShape->m_Bounds = *b->GetSphere();
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeShapes, &pShape->m_BoundMode);
  return hr;
}

// Visits every batch even if one fails. An empty list gives S_OK.
HRESULT XBoundActionPsMultiShape(XActionBase* a, XContainer* p) {
  QebArray* pBatches = XSGetListField(p, "Batches");
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < XSListCount(pBatches); ++i) hr = QebActionVisit(a, XSListEntry(pBatches, i));
  return hr;
}

HRESULT XBoundActionPsGeoBatch(XActionBase* a, XContainer* p) {
  return QebActionVisit(a, XSGetRefField(p, "Geometry"));
}

HRESULT XBoundActionGeoSet(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pSet = static_cast<XGeoSet*>(p);
  if (pSet->m_BoundMode == kUpdateModeStatic) {
    b->SetBox(pSet->m_BoundBox);
    return S_OK;
  }
  if (pSet->m_pCoordSet != nullptr) QebActionVisit(a, pSet->m_pCoordSet);
  // Coordinate handlers have already added their box, so this repeats it without effect in that
  // case.
  b->ExtendUnionBox(*b->GetBox());
  pSet->m_BoundBox = *b->GetBox();
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeGeometry, &pSet->m_BoundMode);
  return S_OK;
}

// Writes a fixed box of 20000 units a side into the geometry itself; the vertices are not read,
// and the action's own sphere and boxes stay as they were.
HRESULT XBoundActionFixedBox(XActionBase*, XContainer* p) {
  static_cast<XGeometry*>(p)->m_BoundBox.Set(XVector3f{-10000.0f, -10000.0f, -10000.0f},
                                             XVector3f{10000.0f, 10000.0f, 10000.0f});
  return S_OK;
}

// Common last step of the coordinate-set handlers: SetBox also derives the sphere that the
// enclosing shape picks up.
void XBoundActionSetCoordBox(XActionBase* a, const XBoundBox& box) {
  XBoundAction* b = XBoundActionOf(a);
  b->SetBox(box);
  b->ExtendUnionBox(box);
}

HRESULT XBoundActionCoord3f(XActionBase* a, XContainer* p) {
  QebArray* pCoord = static_cast<XCoord3fSet*>(p)->m_Coord;
  XBoundBox box;
  // The cast relies on each array element being exactly three packed floats, as the count is in
  // elements, not bytes.
  box.SetFromPoints(reinterpret_cast<const XVector3f*>(pCoord->GetElements()), pCoord->GetElementCount());
  XBoundActionSetCoordBox(a, box);
  return S_OK;
}

HRESULT XBoundActionCoord4f(XActionBase* a, XContainer* p) {
  QebArray* pCoord = static_cast<XCoord4fSet*>(p)->m_Coord;
  XBoundBox box;
  box.SetFromVertices(reinterpret_cast<const XVector4f*>(pCoord->GetElements()), pCoord->GetElementCount());
  XBoundActionSetCoordBox(a, box);
  return S_OK;
}

HRESULT XBoundActionCoord3s1u(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XCoord3sSet_1uScale*>(p);
  XBoundBox box;  // an empty quantised set gives the empty box
  if (pSet->m_Coord->GetElementCount() != 0)
    box.SetFromShiftedShortPoints(reinterpret_cast<const XVector3s*>(pSet->m_Coord->GetElements()),
                                  pSet->m_Coord->GetElementCount(), pSet->m_FractionalBits);
  XBoundActionSetCoordBox(a, box);
  return S_OK;
}

// Only x, y and z of the four-component scale take part. The reader multiplies by 2^-15 as well,
// so a stored 16384 with scale 2 becomes 1.
HRESULT XBoundActionCoord3s4f(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XCoord3sSet_4fScale*>(p);
  XBoundBox box;
  if (pSet->m_Coord->GetElementCount() != 0)
    box.SetFromShortPoints(reinterpret_cast<const XVector3s*>(pSet->m_Coord->GetElements()),
                           pSet->m_Coord->GetElementCount(),
                           XVector3f{pSet->m_Scale.x, pSet->m_Scale.y, pSet->m_Scale.z});
  XBoundActionSetCoordBox(a, box);
  return S_OK;
}

// How 16-bit positions are read back: every "deQuantValues" matrix uniform,
// the last one winning, gives the step (the first column of its x, y and z
// rows) and the offset (the second column), as the geometry quantiser
// writes them: v = q * step + offset.
HRESULT XBoundActionDeQuantScale(XActionBase* a, XContainer* p) {
  QebArray* pUniforms = static_cast<XPsShaderInstance*>(p)->m_Uniforms;
  for (uint32_t i = 0; i < XSListCount(pUniforms); ++i) {
    XContainer* pEntry = XSListEntry(pUniforms, i);
    if (pEntry == nullptr || !pEntry->GetClass()->IsKindOf(&XUniformInstance::c_class)) continue;
    XUniform* pUniform = static_cast<XUniformInstance*>(pEntry)->m_Contents;
    if (pUniform == nullptr || !pUniform->GetClass()->IsKindOf(&XUniformMatrix4f::c_class)) continue;
    if (QebStrcmp(pUniform->m_Name.c_str(), "deQuantValues") != 0) continue;
    const XMatrix4f& m = static_cast<XUniformMatrix4f*>(pUniform)->m_Value;
    const float afStep[3] = {m.m11, m.m21, m.m31};
    const float afOffset[3] = {m.m12, m.m22, m.m32};
    // There is no break after a match, which is how the last one wins. With step 0.01 and offset
    // 5, a stored 100 stands for 6. If nothing matches, the scale set by the shape remains.
    XBoundActionOf(a)->SetDeQuantStepAndOffset(afStep, afOffset);
  }
  return S_OK;
}

// The stream a platform geometry set draws its positions from: the first
// with the position usage, or of unknown usage with a parameter name ending
// in "Position".
XPsVertexDataSet* XBoundActionPositionStream(XPsGeoSet* pSet) {
  static constexpr int32_t kUsageUnknown = 0;
  static constexpr int32_t kUsagePosition = 1;
  static constexpr uint32_t kSuffixLength = 8;  // "Position"
  // List order decides: a stream of unknown usage with a fitting name beats a later one that has
  // the position usage.
  for (uint32_t i = 0; i < XSListCount(pSet->m_VertexData); ++i) {
    XContainer* pEntry = XSListEntry(pSet->m_VertexData, i);
    if (pEntry == nullptr || !pEntry->GetClass()->IsKindOf(&XPsVertexDataSet::c_class)) continue;
    auto* pStream = static_cast<XPsVertexDataSet*>(pEntry);
    if (pStream->m_UsageType == kUsagePosition) return pStream;
    if (pStream->m_UsageType != kUsageUnknown) continue;
    const XString& name = pStream->m_PsParameterName;
    // The length test keeps the pointer from landing before the start of a short name. For
    // "InPosition", length 10, the comparison starts at index 2.
    if (name.GetLength() >= kSuffixLength &&
        QebStrcmp(name.c_str() + name.GetLength() - kSuffixLength, "Position") == 0)
      return pStream;
  }
  return nullptr;
}

// The local box of a position stream: 16-bit streams by the shader's step
// and offset, or by the plain scale and 2^-15 without them; float streams
// as they are. A dimension this cannot read leaves the zero box (and is
// reported).
XBoundBox XBoundActionStreamBox(const XPsVertexDataSet* pStream, const XBoundAction* b) {
  static constexpr int32_t kFormatShort = 0x1402;
  XBoundBox box;
  box.Set(XVector3f{0.0f, 0.0f, 0.0f}, XVector3f{0.0f, 0.0f, 0.0f});
  QebArray* pData = pStream->m_Data;
  // The stream's array holds bytes, so its element count is a byte count; the divisions below turn
  // it into vertices and drop an incomplete last one.
  const uint32_t uBytes = pData != nullptr ? pData->GetElementCount() : 0;
  const void* pBytes = pData != nullptr ? pData->GetElements() : nullptr;
  if (pStream->m_Format == kFormatShort) {
    const float* pDeQuant = b->GetDeQuantScale();
    // With a matrix the step is per unit of q: the 2^-15 of the reading is undone.
    const float fUnit = b->HasDeQuantMatrix() ? 32768.0f : 1.0f;
    // For a step of 0.001 the scale becomes 32.768; the reader then turns a stored 16384 into
    // 16384 / 32768 * 32.768 = 16.384, which is 16384 * 0.001.
    const XVector3f scale{pDeQuant[0] * fUnit, pDeQuant[1] * fUnit, pDeQuant[2] * fUnit};
    if (pStream->m_Dimensions == 3) {
      box.SetFromShortPoints(static_cast<const XVector3s*>(pBytes), uBytes / sizeof(XVector3s), scale);
    } else if (pStream->m_Dimensions == 4) {
      box.SetFromShortVertices(static_cast<const XVector4s*>(pBytes), uBytes / sizeof(XVector4s), scale);
    } else {
      QEB_ASSERT(!"don't know how to deal with this dimension of quantised position set");
    }
    // The offset is added after scaling, and an empty box is skipped because it has no range to
    // shift.
    if (b->HasDeQuantMatrix() && !box.IsEmpty()) {
      const float* pOffset = b->GetDeQuantOffset();
      float* apMin[3] = {&box.min_x, &box.min_y, &box.min_z};
      float* apMax[3] = {&box.max_x, &box.max_y, &box.max_z};
      for (int i = 0; i < 3; ++i) {
        const float fLow = *apMin[i] + pOffset[i], fHigh = *apMax[i] + pOffset[i];
        *apMin[i] = fLow < fHigh ? fLow : fHigh;  // a negative step turns the range over
        *apMax[i] = fLow < fHigh ? fHigh : fLow;
      }
    }
    return box;
  }
  if (pStream->m_Dimensions == 3 || pStream->m_Dimensions == 4) {
    // The stride is 12 or 16 bytes. At 12, 100 bytes make 8 points and the remaining 4 bytes are
    // ignored. Zero dimensions give the zero box without a report.
    const uint32_t uStride = static_cast<uint32_t>(pStream->m_Dimensions) * sizeof(float);
    box.SetFromStridedPoints(pBytes, uBytes / uStride, uStride);
  } else if (pStream->m_Dimensions != 0) {
    QEB_ASSERT(!"don't know how to deal with this dimension of position set");
  }
  return box;
}

// Platform geometry: the position stream's local box becomes the action's
// box, and the same box in the walk's root space grows the union box. The
// set's own BoundBox is not written.
HRESULT XBoundActionPsGeoSet(XActionBase* a, XContainer* p) {
  XBoundAction* b = XBoundActionOf(a);
  auto* pSet = static_cast<XPsGeoSet*>(p);
  // Only the action's box and sphere are set here; the union box does not grow for static
  // geometry.
  if (pSet->m_BoundMode == kUpdateModeStatic) {
    b->SetBox(pSet->m_BoundBox);
    return S_OK;
  }
  const XPsVertexDataSet* pStream = XBoundActionPositionStream(pSet);
  // Without a position stream the action's sphere and boxes stay as they were, and the set is not
  // frozen.
  if (pStream == nullptr) return S_OK;
  const XBoundBox local = XBoundActionStreamBox(pStream, b);
  XBoundBox root;  // an empty box stays empty in any space
  if (!local.IsEmpty()) root.SetTransformed(*b->GetMatrix(), local);
  // The local box goes to the action because the enclosing matrices will still transform the
  // sphere derived from it; handing over the root-space box would apply them twice.
  b->SetBox(local);
  b->ExtendUnionBox(root);
  XBoundActionFreeze(b, XBoundAction::kBoundUpdate_FreezeGeometry, &pSet->m_BoundMode);
  return S_OK;
}

// Bound to geometry that takes no part in the bounds: it reports success and leaves the action's
// state alone.
HRESULT XBoundActionNothing(XActionBase*, XContainer*) { return S_OK; }

// Pairs a class id with its handler. The row of nulls ends the table and must stay last.
const XActionMethodBinding kXBoundActionMethods[] = {
    {&CLSID_XInteriorNode, &XBoundActionInteriorNode, 1, 0},
    {&CLSID_XGroup, &XBoundActionGroup, 1, 0},
    {&CLSID_XSkeletonRoot, &XBoundActionSkeletonRoot, 1, 0},
    {&CLSID_XSkin, &XBoundActionSkin, 1, 0},
    {&CLSID_XCore, &XBoundActionCore, 1, 0},
    {&CLSID_XMatrix, &XBoundActionMatrix, 1, 0},
    {&CLSID_XShape, &XBoundActionShape, 1, 0},
    {&CLSID_XPsShape, &XBoundActionPsShape, 1, 0},
    {&CLSID_XPsMultiShape, &XBoundActionPsMultiShape, 1, 0},
    {&CLSID_XPsGeoBatch, &XBoundActionPsGeoBatch, 1, 0},
    {&CLSID_XPsShaderInstance, &XBoundActionDeQuantScale, 1, 0},
    {&CLSID_XGeoSet, &XBoundActionGeoSet, 1, 0},
    {&CLSID_XInterleavedGeoSet, &XBoundActionFixedBox, 1, 0},
    {&CLSID_XCoord3fSet, &XBoundActionCoord3f, 1, 0},
    {&CLSID_XCoord4fSet, &XBoundActionCoord4f, 1, 0},
    {&CLSID_XCoord3sSet_1uScale, &XBoundActionCoord3s1u, 1, 0},
    {&CLSID_XCoord3sSet_4fScale, &XBoundActionCoord3s4f, 1, 0},
    {&CLSID_XPsGeoSet, &XBoundActionPsGeoSet, 1, 0},
    {&CLSID_XFullScreenQuad, &XBoundActionNothing, 1, 0},
    {&CLSID_XDRLightSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XDRBloodSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XDRLightOverdrawSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XLandscapeGeomSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XDamageGeomSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XWaterGeomSet, &XBoundActionNothing, 1, 0},
    {&CLSID_XGirderGeomSet, &XBoundActionNothing, 1, 0},
    {nullptr, nullptr, 0, 0},
};

// Ties the table to XBoundAction by class id. The registry is handed its address, so it has static
// storage.
ComponentRegistryNode g_XBoundActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XBoundAction, "XBoundAction_Methods",
    nullptr, kXBoundActionMethods,       0};

}  // namespace

// Repeated calls return at once, so the node is registered a single time.
void XS_RegisterBoundMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XBoundActionMethodsNode);
}
