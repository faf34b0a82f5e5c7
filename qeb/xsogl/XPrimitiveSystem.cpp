/*
 * Collects drawing records per layer during a frame, then sorts each layer, merges neighbours that
 * share render state into batches and passes the batches to the back-end's draw calls. The Add
 * methods all take their record from AddPrimitive; DrawLayer later runs BuildBatches, which calls
 * SortAndMerge and the Build methods, draws the result and empties the layer. The vertex and index
 * arrays are shared by all layers and refilled by each build, so a layer must be drawn before the
 * next one is built. Between BeginCapture and EndCapture new records go to a capture layer
 * instead, and EndCapture gives them a rectangle of the scratch surface. Initialise must come
 * before any add, and a scene script must be set before InitialiseCapture.
 */
#include "qeb/xsogl/XPrimitiveSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Depths no further apart than this count as equal in the sort, so the texture decides their order
// instead.
constexpr float kDepthEpsilon = 1.1920929e-7f;
// The colour a record has after a reset, and the one it gets when a caller passes no colour.
const float kMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};

// Lines are drawn as one group per layer, at the lowest order of any line
// in it: among themselves they sort by texture and integer width whatever
// their order. Giving the group one order keeps the comparison a strict
// weak ordering against the other kinds (records compared by order, then
// kind).
//
// Negative, zero or positive as a sorts before, with or after b. Records
// of equal keys are kept in submission order by the stable sort.
int32_t Compare(const XPrimitiveSortKey& a, const XPrimitiveSortKey& b) {
  if (a.iOrder != b.iOrder) return a.iOrder < b.iOrder ? -1 : 1;
  if (a.uKind != b.uKind) return a.uKind < b.uKind ? -1 : 1;
  if (a.uKind == XPrimitive::kLine) {
    if (a.uTexture != b.uTexture) return a.uTexture < b.uTexture ? -1 : 1;
    return a.iWidth < b.iWidth ? -1 : (a.iWidth > b.iWidth ? 1 : 0);
  }
  // Smaller depths sort first and so are drawn first. A NaN depth makes fDiff NaN, which fails
  // both tests, so such a record is ordered by its texture alone.
  const float fDiff = a.fDepth - b.fDepth;
  if (fDiff > kDepthEpsilon) return 1;
  if (fDiff < -kDepthEpsilon) return -1;
  if (a.uTexture != b.uTexture) return a.uTexture < b.uTexture ? -1 : 1;
  return 0;
}

// Widths compared as integers: NaN and huge widths clamp rather than make
// the conversion undefined.
int32_t LineWidthKey(float f) {
  // Only NaN differs from itself. The result is truncated, so widths of 1.2 and 1.9 share the key
  // 1; SortAndMerge still splits them, as it compares the exact widths.
  if (!(f == f)) return 0;
  if (f > 1e9f) return 1000000000;
  if (f < -1e9f) return -1000000000;
  return static_cast<int32_t>(f);
}

// A merge sort over the preallocated scratch half: stable, no allocation,
// and it never reads outside the list whatever the comparison answers.
void StableSort(XPrimitiveSortKey* pList, XPrimitiveSortKey* pScratch, int32_t iCount) {
  // Each pass merges runs of iWidth entries into runs of twice that length, from one array into
  // the other. The arrays then change roles, so after the loop pList is the one that holds the
  // result.
  for (int32_t iWidth = 1; iWidth < iCount; iWidth *= 2) {
    for (int32_t iLeft = 0; iLeft < iCount; iLeft += 2 * iWidth) {
      // Both ends are clamped to the count, so a short last run merges with nothing or with a
      // shorter partner. With five entries and iWidth 4, the second step has iLeft 4 and iMid and
      // iEnd both 5.
      const int32_t iMid = iLeft + iWidth < iCount ? iLeft + iWidth : iCount;
      const int32_t iEnd = iLeft + 2 * iWidth < iCount ? iLeft + 2 * iWidth : iCount;
      int32_t i = iLeft, j = iMid, k = iLeft;
      // Runs already in order (text laid out in order) are copied whole.
      if (iMid < iEnd && Compare(pList[iMid], pList[iMid - 1]) >= 0) {
        // The copy is needed even though nothing moves: the next pass reads from the scratch half,
        // which would otherwise keep old entries here.
        std::memcpy(pScratch + iLeft, pList + iLeft, sizeof(XPrimitiveSortKey) * static_cast<size_t>(iEnd - iLeft));
        continue;
      }
      while (i < iMid && j < iEnd) pScratch[k++] = Compare(pList[j], pList[i]) < 0 ? pList[j++] : pList[i++];
      while (i < iMid) pScratch[k++] = pList[i++];
      while (j < iEnd) pScratch[k++] = pList[j++];
    }
    std::swap(pList, pScratch);
  }
  // An odd number of passes left the result in the other half.
  int32_t iPasses = 0;
  // The passes are counted again because the swaps have hidden which array is the caller's. Five
  // entries take widths 1, 2 and 4, which is three passes, so the result is in the scratch half
  // and is copied back; four entries take two passes and need no copy.
  for (int32_t iWidth = 1; iWidth < iCount; iWidth *= 2) ++iPasses;
  if (iPasses % 2 == 1) std::memcpy(pScratch, pList, sizeof(XPrimitiveSortKey) * static_cast<size_t>(iCount));
}

// The rectangles matter only when both sides have the clip flag. An unclipped record may still
// carry the rectangle of an earlier use of its slot, so that must not split a run. The comparison
// is of bytes, so 0.0 and -0.0 count as different and merely start another batch.
bool SameClip(const XPrimitive& r, uint32_t uRunFlags, const float* pRunClip) {
  const bool bClip = (r.uFlags & XPrimitive::kFlagClip) != 0;
  if (bClip != ((uRunFlags & XPrimitive::kFlagClip) != 0)) return false;
  return !bClip || std::memcmp(r.afClipRect, pRunClip, sizeof(r.afClipRect)) == 0;
}

}  // namespace

// Gives back the object reference and returns every field to its default except the clip
// rectangle, which is carried over. An add that sets kFlagClip without giving a rectangle
// therefore finds the one the slot last held. The release must come first, since the assignment
// wipes the pointer.
void XPrimitive::Reset() {
  if (pObject) pObject->Release();
  const float afClip[4] = {afClipRect[0], afClipRect[1], afClipRect[2], afClipRect[3]};
  *this = XPrimitive();
  std::memcpy(afClipRect, afClip, sizeof(afClipRect));
  SetAllColours(kMagenta);
}

void XPrimitive::SetAllColours(const float afColour[4]) {
  for (auto& corner : aafCornerColours) std::memcpy(corner, afColour, sizeof(corner));
}

// Reads four floats, or sixteen when kFlagFourColours is set, so the flag must match the array the
// caller passes. The corners run in the order of QuadCorners: the record's own point, then along
// the width, then the opposite corner, then along the height.
void XPrimitive::SetColours(uint32_t uColourFlags, const float* pColour) {
  if (!pColour) {
    QEB_ASSERT(pColour != NULL);
    SetAllColours(kMagenta);
    return;
  }
  std::memcpy(aafCornerColours[0], pColour, sizeof(aafCornerColours[0]));
  for (int i = 1; i < 4; ++i)
    std::memcpy(aafCornerColours[i], (uColourFlags & kFlagFourColours) ? pColour + 4 * i : pColour,
                sizeof(aafCornerColours[i]));
}

// Releases the object that BuildCaptureBatch moved into the batch. The release has to precede the
// assignment, which would lose the pointer.
void XPrimitiveBatch::Reset() {
  if (m_pQeb) m_pQeb->Release();
  *this = XPrimitiveBatch();
}

// The capture exists from here on: Shutdown and SetSceneScript replace it with a new one rather
// than clear it, which is why the other methods use it without a null check.
XPrimitiveSystem::XPrimitiveSystem() : m_pCapture(std::make_unique<XPrimitiveCapture>()) {}

XPrimitiveSystem::~XPrimitiveSystem() {
  // The subclass has shut down (its shaders need it); what is left is ours.
  m_pLayers.reset();
  if (m_pCullSortAction) static_cast<IXAction*>(m_pCullSortAction)->Release();
  if (m_pBoundAction) m_pBoundAction->Release();
}

// Returns the system to the state before Initialise, which also calls this when layers already
// exist. Object references are given back from records and from batches before the arrays go,
// because a reference may sit in either, depending on whether the layer has been built.
void XPrimitiveSystem::Shutdown() {
  if (m_pLayers)
    for (int32_t i = 0; i < m_LayerAmount; ++i) {
      XPrimitiveLayer& layer = m_pLayers[i];
      // MakeLayerArrays makes a layer's arrays together, so a missing record array means there is
      // no batch list either. This is the normal state of a layer that never received a record.
      if (!layer.m_pSubList) continue;
      for (int32_t r = 0; r < layer.m_Capacity; ++r)
        if (layer.m_pSubList[r].pObject) layer.m_pSubList[r].Reset();
      for (int32_t b = 0; b < layer.m_Capacity; ++b) layer.m_pBatchList[b].Reset();
    }
  m_pLayers.reset();
  m_LayerAmount = 0;
  m_uCurrentShaderType = 0;
  m_uBoundTexture = 0;
  m_iCaptureLayer2D = m_iCaptureLayer3D = -1;
  m_iCaptureStart = -1;
  // Runs while the table below still holds its entries; blanking the table first would lose the
  // program handles.
  ReleaseShaders();
  for (XPRIM_SHADER& shader : m_Shaders) shader = XPRIM_SHADER();
  m_pCapture = std::make_unique<XPrimitiveCapture>();
  if (m_pCullSortAction) static_cast<IXAction*>(m_pCullSortAction)->Release();
  if (m_pBoundAction) m_pBoundAction->Release();
  // Nulled because the destructor releases the same two pointers if they are set.
  m_pCullSortAction = nullptr;
  m_pBoundAction = nullptr;
}

// Both limits are exclusive: a count must be above zero and below its maximum. Existing layers are
// shut down before the arguments are checked, so a refused call on a running system leaves it
// without layers. No record arrays are made here; each layer gets its own with its first record.
bool XPrimitiveSystem::Initialise(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode) {
  if (m_pLayers) Shutdown();
  QEB_ASSERT(iMaxLayers < XPRIM_MAX_LAYERS && iMaxLayers > 0);
  QEB_ASSERT(iMaxItemsPerLayer < XPRIM_MAX_SUBS && iMaxItemsPerLayer > 0);
  if (iMaxLayers <= 0 || iMaxLayers >= XPRIM_MAX_LAYERS || iMaxItemsPerLayer <= 0 ||
      iMaxItemsPerLayer >= XPRIM_MAX_SUBS)
    return false;
  m_LayerAmount = iMaxLayers;
  m_iLayerCapacity = iMaxItemsPerLayer;
  // The calling thread becomes the owner. DrawCapture compares against it to decide whether a node
  // may be released at once or must be queued.
  m_OwnerThread = std::this_thread::get_id();
  m_pLayers = std::make_unique<XPrimitiveLayer[]>(static_cast<size_t>(iMaxLayers));
  for (int32_t i = 0; i < iMaxLayers; ++i) m_pLayers[i].m_Index = i;

  // Each action is held by one reference, taken here and given back by Shutdown or the destructor.
  if (IXUnknown* p = XBoundAction::c_class.CreateInstance()) {
    p->AddRef();
    m_pBoundAction = static_cast<XBoundAction*>(static_cast<IXAction*>(p));
  }
  if (IXUnknown* p = XCullSortAction::c_class.CreateInstance()) {
    p->AddRef();
    m_pCullSortAction = static_cast<XCullSortAction*>(static_cast<IXAction*>(p));
  }
  QEB_ASSERT(m_pCullSortAction != NULL);
  if (m_pCullSortAction) {
    m_pCullSortAction->SetBinCount(161);
    for (uint32_t i = 0; i < 160; ++i) m_pCullSortAction->SetBinSortMode(i, XCullSortAction::kSortNone);
    m_pCullSortAction->SetBinSortMode(160, XCullSortAction::kSortOff);
  }
  m_bEditorMode = bEditorMode;
  return true;
}

// Needs the layers from Initialise and the script from SetSceneScript. The layer indices are read
// even when the capture reports failure, so one that was not found may be negative, and the range
// test keeps it from marking a layer. The mark is what makes BuildQuadVertices move records into
// their nodes.
bool XPrimitiveSystem::InitialiseCapture() {
  if (!m_pLayers) return false;
  const bool bResult = m_pCapture->Initialise(m_pSceneScript, "Pass_PrimScratch", "Pass_PrimScratch:Layer_PrimScratch",
                                              kCaptureLayer3DName);
  QEB_ASSERT(bResult && "Problem Initialising the capture system");
  m_iCaptureLayer2D = m_pCapture->GetLayer2DIndex();
  m_iCaptureLayer3D = m_pCapture->GetLayer3DIndex();
  for (const int32_t iLayer : {m_iCaptureLayer2D, m_iCaptureLayer3D})
    if (iLayer >= 0 && iLayer < m_LayerAmount) m_pLayers[iLayer].m_bCaptureLayer = true;
  return bResult;
}

// Setting the same script again changes nothing. A different one replaces the capture and with it
// the node tree, so nodes that items still hold are no longer found by HoldsNode and are refused.
// InitialiseCapture has to be called again before anything can be captured.
void XPrimitiveSystem::SetSceneScript(SceneScript* pScript) {
  if (pScript == m_pSceneScript) return;
  m_pSceneScript = pScript;
  m_pCapture = std::make_unique<XPrimitiveCapture>();
  m_iCaptureStart = -1;
  m_iCaptureLayer2D = m_iCaptureLayer3D = -1;
  if (m_pLayers)
    for (int32_t i = 0; i < m_LayerAmount; ++i) m_pLayers[i].m_bCaptureLayer = false;
}

// The indices are stored before any check, so they can be set while no layers exist. AddPrimitive
// and ReleaseCaptureNode test them against the layer count when they use them.
void XPrimitiveSystem::SetCaptureLayers(int32_t iLayer2D, int32_t iLayer3D) {
  m_iCaptureLayer2D = iLayer2D;
  m_iCaptureLayer3D = iLayer3D;
  if (!m_pLayers) return;
  for (const int32_t iLayer : {iLayer2D, iLayer3D})
    if (iLayer >= 0 && iLayer < m_LayerAmount) m_pLayers[iLayer].m_bCaptureLayer = true;
}

bool XPrimitiveSystem::Update(float fDt, int32_t iFrameValue) {
  if (!m_pLayers) return true;
  m_fAccumulatedTime += fDt;
  m_fFrameTime = fDt;
  m_iFrameValue = iFrameValue;
  m_pCapture->Tick();
  return true;
}

// Adds the layer's records to the frame's counts by kind. DrawLayer and ResetLayers both call it
// just before they empty a layer, so a record is counted once whether it was drawn or dropped. The
// bound on the kind protects the array index.
void XPrimitiveSystem::TallyLayer(const XPrimitiveLayer& layer) {
  if (!layer.m_pSubList) return;
  for (int32_t i = 0; i < layer.m_Count; ++i) {
    const uint32_t uKind = layer.m_pSubList[i].uKind;
    if (uKind != XPrimitive::kEmpty && uKind < kKindCount) ++m_FrameKinds[uKind];
  }
}

void XPrimitiveSystem::ResetLayers() {
  if (!m_pLayers) return;
  for (int32_t i = 0; i < m_LayerAmount; ++i) {
    TallyLayer(m_pLayers[i]);
    // Only the counts go back to zero. The records stay in their slots, and an object one of them
    // holds is released when AddPrimitive reuses the slot or the storage goes. The counts must be
    // cleared before the queued nodes are released below, since that adds erasing rectangles which
    // have to survive for the next draw.
    m_pLayers[i].m_Count = 0;
    m_pLayers[i].m_BatchCount = 0;
  }
  // Records of an open capture are gone with their layer.
  if (m_iCaptureStart >= 0) m_iCaptureStart = 0;
  // No record reads a node any more: the nodes other threads handed back
  // go now.
  ReleaseQueuedCaptures();
}

// Sets a layer's capacity and drops whatever the layer held. A negative capacity means the default
// from Initialise, while zero or one at or above the maximum is refused and leaves the layer as it
// was.
bool XPrimitiveSystem::CreateLayerStorage(int32_t iLayerIndex, int32_t iCapacity) {
  if (!m_pLayers || iLayerIndex < 0 || iLayerIndex >= m_LayerAmount) return false;
  if (iCapacity < 0) iCapacity = m_iLayerCapacity;
  if (iCapacity <= 0 || iCapacity >= XPRIM_MAX_SUBS) return false;
  XPrimitiveLayer& layer = m_pLayers[iLayerIndex];
  // Records holding objects give them back before their array goes; the
  // arrays of the new capacity come with the layer's first record.
  if (layer.m_pSubList)
    for (int32_t r = 0; r < layer.m_Capacity; ++r)
      if (layer.m_pSubList[r].pObject) layer.m_pSubList[r].Reset();
  layer.m_pSubList.reset();
  layer.m_pSortList.reset();
  layer.m_pSortKeys.reset();
  layer.m_pSortScratch.reset();
  layer.m_pBatchList.reset();
  layer.m_Capacity = iCapacity;
  layer.m_Count = 0;
  layer.m_BatchCount = 0;
  return true;
}

// Every array has one entry per record. That is enough for the batch list even when no two records
// merge, so BuildBatches can append to it without a bounds test, and the sort needs a scratch half
// as long as the key list.
void XPrimitiveSystem::MakeLayerArrays(XPrimitiveLayer& layer) {
  const auto uCapacity = static_cast<size_t>(layer.m_Capacity);
  layer.m_pSubList = std::make_unique<XPrimitive[]>(uCapacity);
  layer.m_pSortList = std::make_unique<XPrimitive*[]>(uCapacity);
  layer.m_pSortKeys = std::make_unique<XPrimitiveSortKey[]>(uCapacity);
  layer.m_pSortScratch = std::make_unique<XPrimitiveSortKey[]>(uCapacity);
  layer.m_pBatchList = std::make_unique<XPrimitiveBatch[]>(uCapacity);
  QEB_ASSERT(layer.m_pSubList != NULL && "pLayer->m_pSubList != NULL");
  for (size_t r = 0; r < uCapacity; ++r) layer.m_pSubList[r].SetAllColours(kMagenta);
}

bool XPrimitiveSystem::LayerHasPrimitives(int32_t iLayerIndex) const {
  if (!m_pLayers || iLayerIndex < 0 || iLayerIndex >= m_LayerAmount) return false;
  return m_pLayers[iLayerIndex].m_Count != 0;
}

const XPrimitiveLayer* XPrimitiveSystem::GetLayer(int32_t iLayerIndex) const {
  if (!m_pLayers || iLayerIndex < 0 || iLayerIndex >= m_LayerAmount) return nullptr;
  return &m_pLayers[iLayerIndex];
}

XPrimitiveLayer* XPrimitiveSystem::GetLayer(int32_t iLayerIndex) {
  return const_cast<XPrimitiveLayer*>(static_cast<const XPrimitiveSystem*>(this)->GetLayer(iLayerIndex));
}

// Hands out the next free slot of a layer, reset and ready to fill, or null. The pointer is good
// only until the layer is drawn, reset or given new storage, after which the slot is reused. The
// 3-D argument matters only while a capture is open, where it picks the capture layer.
XPrimitive* XPrimitiveSystem::AddPrimitive(int32_t iLayerIndex, bool bUse3DCaptureLayer) {
  QEB_ASSERT(iLayerIndex < m_LayerAmount && "layerIndex < m_LayerAmount");
  if (!m_pLayers || iLayerIndex < 0 || iLayerIndex >= m_LayerAmount) return nullptr;
  // An open capture takes the record onto its layer; capture layers that
  // were never found leave it on the layer asked for.
  if (m_pCapture->IsCapturing()) {
    const int32_t iCapture = bUse3DCaptureLayer ? m_iCaptureLayer3D : m_iCaptureLayer2D;
    if (iCapture >= 0 && iCapture < m_LayerAmount) {
      iLayerIndex = iCapture;
      // The first record of a capture fixes where its range begins; EndCapture takes everything
      // from this index to the layer's count. Erasing rectangles already waiting on the layer lie
      // before it and stay out of the bounds.
      if (m_iCaptureStart < 0) m_iCaptureStart = m_pLayers[iCapture].m_Count;
    }
  }
  XPrimitiveLayer& layer = m_pLayers[iLayerIndex];
  if (layer.m_Capacity <= 0 && !CreateLayerStorage(iLayerIndex, -1)) return nullptr;
  if (!layer.m_pSubList) MakeLayerArrays(layer);
  // A full layer empties all layers and this add fails. With a capacity of 100, the 101st add
  // returns null and the next one starts again at slot 0, so callers must expect null and must not
  // keep earlier record pointers.
  if (layer.m_Count >= layer.m_Capacity) {
    ResetLayers();
    return nullptr;
  }
  XPrimitive* pRecord = &layer.m_pSubList[layer.m_Count];
  // Written anew with each add because the last SortAndMerge left the pointers in sorted order.
  // Afterwards entry i points to record i again, which the stable sort relies on to keep
  // submission order.
  layer.m_pSortList[layer.m_Count] = pRecord;
  ++layer.m_Count;
  pRecord->Reset();
  return pRecord;
}

namespace {

// The point is the rectangle's first corner, not its centre: QuadCorners extends it toward +x by
// the width and toward -y by the height. Angles come in as degrees and are stored as radians, so
// 90 becomes about 1.5708.
void FillRect(XPrimitive* p, uint32_t uKind, uint32_t uTexture, float fX, float fY, float fDepth, float fW, float fH,
              float fAngleDegrees, int32_t iOrder, uint32_t uFlags) {
  p->uKind = uKind;
  p->m_TexID[0] = uTexture;
  p->fX = fX;
  p->fY = fY;
  p->fDepth = fDepth;
  p->fWidth = fW;
  p->fHeight = fH;
  p->fRotation = fAngleDegrees * kDegreesToRadians;
  p->iOrder = iOrder;
  p->uFlags = uFlags;
}

}  // namespace

// Like the other adds, it returns null when AddPrimitive has no slot, and otherwise the record,
// which the caller may change until the layer is drawn. The flags are stored and also tell
// SetColours how many floats to read.
XPrimitive* XPrimitiveSystem::AddRect(int32_t iLayer, float fX, float fY, float fW, float fH, float fAngleDegrees,
                                      int32_t iOrder, const float* pColour, uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, 0, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  p->SetColours(uFlags, pColour);
  return p;
}

// The order is fixed at 0, so these records sort among themselves by depth. The depth affects only
// the sorting unless kFlagDepthAsZ is set, in which case it also becomes the z of the vertices.
XPrimitive* XPrimitiveSystem::AddRectWithDepth(int32_t iLayer, float fX, float fY, float fDepth, float fW, float fH,
                                               float fAngleDegrees, const float* pColour, uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, 0, fX, fY, fDepth, fW, fH, fAngleDegrees, 0, uFlags);
  p->SetColours(uFlags, pColour);
  return p;
}

XPrimitive* XPrimitiveSystem::AddTexturedRect(int32_t iLayer, uint32_t uTexture, float fX, float fY, float fW,
                                              float fH, float fAngleDegrees, int32_t iOrder, const float* pColour,
                                              uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, uTexture, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  p->SetColours(uFlags, pColour);
  return p;
}

XPrimitive* XPrimitiveSystem::AddTexturedRectWithDepth(int32_t iLayer, uint32_t uTexture, float fX, float fY,
                                                       float fDepth, float fW, float fH, float fAngleDegrees,
                                                       const float* pColour, uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, uTexture, fX, fY, fDepth, fW, fH, fAngleDegrees, 0, uFlags);
  p->SetColours(uFlags, pColour);
  return p;
}

// The four texture coordinates are left, top, right and bottom, as BuildQuadVertices reads them.
// Passing null keeps the record's default ones.
XPrimitive* XPrimitiveSystem::AddTexturedRectUV(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX,
                                                float fY, float fW, float fH, float fAngleDegrees, int32_t iOrder,
                                                const float* pColour, uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, uTexture, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  if (afUV) std::memcpy(p->afTexCoords, afUV, sizeof(p->afTexCoords));
  p->SetColours(uFlags, pColour);
  return p;
}

// The font kind keeps glyphs in batches of their own, drawn by DrawFontBatch. The clip rectangle
// is copied only when both the flag and the pointer are given, and glyphs merge only when their
// rectangles match exactly.
XPrimitive* XPrimitiveSystem::AddFontQuad(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY,
                                          float fW, float fH, float fAngleDegrees, int32_t iOrder,
                                          const float* pColour, uint32_t uFlags, const float* pClipRect) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kFont, uTexture, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  if (afUV) std::memcpy(p->afTexCoords, afUV, sizeof(p->afTexCoords));
  if ((uFlags & XPrimitive::kFlagClip) && pClipRect) std::memcpy(p->afClipRect, pClipRect, sizeof(p->afClipRect));
  p->SetColours(uFlags, pColour);
  return p;
}

// The desaturation, toning and the two colours are stored once per batch, so a record with bTexFX
// set always gets a batch to itself. Many of these rectangles therefore mean as many draw calls.
XPrimitive* XPrimitiveSystem::AddTexFXRect(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX,
                                           float fY, float fW, float fH, float fAngleDegrees, float fDesaturation,
                                           float fToning, const float afPaperColour[4],
                                           const float afStainColour[4], int32_t iOrder, const float* pColour,
                                           uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kQuad, uTexture, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  if (afUV) std::memcpy(p->afTexCoords, afUV, sizeof(p->afTexCoords));
  p->bTexFX = true;
  p->fDesaturation = fDesaturation;
  p->fToning = fToning;
  if (afPaperColour) std::memcpy(p->afPaperColour, afPaperColour, sizeof(p->afPaperColour));
  if (afStainColour) std::memcpy(p->afStainColour, afStainColour, sizeof(p->afStainColour));
  p->SetColours(uFlags, pColour);
  return p;
}

// Both points are read without a null check and are used as they are, z included. Only the first
// corner colour reaches the vertices. The order given here is not the line's own in the end, since
// SortAndMerge gives all lines of a layer their lowest one.
XPrimitive* XPrimitiveSystem::AddLine(int32_t iLayer, const float afPointA[3], const float afPointB[3], float fWidth,
                                      int32_t iOrder, const float* pColour, uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  p->uKind = XPrimitive::kLine;
  p->m_TexID[0] = 0;
  p->fWidth = fWidth;
  p->iOrder = iOrder;
  p->uFlags = uFlags;
  std::memcpy(p->afPointA, afPointA, sizeof(p->afPointA));
  std::memcpy(p->afPointB, afPointB, sizeof(p->afPointB));
  p->SetColours(uFlags, pColour);
  return p;
}

// Carries a key in place of corner colours, which stay as the reset left them. BuildQuadVertices
// works out one origin and one pair of axes per batch for this kind, so silhouettes are never
// merged.
XPrimitive* XPrimitiveSystem::AddSilhouette(int32_t iLayer, uint32_t uTexture, float fX, float fY, float fW,
                                            float fH, float fAngleDegrees, const float afKey[4], int32_t iOrder,
                                            uint32_t uFlags) {
  QEB_ASSERT(uTexture != XPRIM_INVALID_TEXTURE_HANDLE && "texHandle != INVALID_TEXTURE_HANDLE");
  XPrimitive* p = AddPrimitive(iLayer);
  if (!p) return nullptr;
  FillRect(p, XPrimitive::kSilhouette, uTexture, fX, fY, 0.0f, fW, fH, fAngleDegrees, iOrder, uFlags);
  if (afKey) std::memcpy(p->afKey, afKey, sizeof(p->afKey));
  return p;
}

// The two values are judged separately, so one may be taken while the other is refused. Layers
// that already exist are not changed.
void XPrimitiveSystem::SetLimits(int32_t iMaxLayers, int32_t iMaxItemsPerLayer) {
  QEB_ASSERT(iMaxLayers < XPRIM_MAX_LAYERS && "maxLayers < XPRIM_MAX_LAYERS");
  QEB_ASSERT(iMaxItemsPerLayer < XPRIM_MAX_SUBS && "maxItemsPerLayer < XPRIM_MAX_SUBS");
  // A value out of range is reported and not taken: Initialise could not
  // use it.
  if (iMaxLayers > 0 && iMaxLayers < XPRIM_MAX_LAYERS) m_iMaxLayersLimit = iMaxLayers;
  if (iMaxItemsPerLayer > 0 && iMaxItemsPerLayer < XPRIM_MAX_SUBS) m_iMaxItemsLimit = iMaxItemsPerLayer;
}

const XPRIM_SHADER* XPrimitiveSystem::GetShader(uint32_t uType) const {
  QEB_ASSERT(uType < XPRIM_SHADER::MaxShaders && "st < XPRIM_SHADER::XPRIM_SHADERTYPE::MaxShaders");
  return uType < XPRIM_SHADER::MaxShaders ? &m_Shaders[uType] : nullptr;
}

void XPrimitiveSystem::SetShader(const XPRIM_SHADER* pShader, uint32_t uType) {
  QEB_ASSERT(pShader != NULL && uType < XPRIM_SHADER::MaxShaders &&
             "pShader != NULL && st < XPRIM_SHADER::XPRIM_SHADERTYPE::MaxShaders");
  if (pShader && uType < XPRIM_SHADER::MaxShaders) m_Shaders[uType] = *pShader;
}

// Reads texture handles and coordinates through the stored pointers as late as possible, so what
// they point to must still exist when the layer is built. Clearing the flag makes this happen once
// and lets the record merge with ordinary ones, since a run needs equal flags.
void XPrimitiveSystem::ResolveDeferred(XPrimitive& r) {
  if (!(r.uFlags & XPrimitive::kFlagDeferred)) return;
  for (int i = 0; i < 3; ++i)
    if (r.apTexSources[i]) r.m_TexID[i] = *r.apTexSources[i];
  if (r.pTexCoordSource) std::memcpy(r.afTexCoords, r.pTexCoordSource, sizeof(r.afTexCoords));
  r.uFlags &= ~XPrimitive::kFlagDeferred;
}

// Sorts the layer's pointer list, without moving the records, and marks the runs: a run's first
// record gets its length in uBatchCount and the rest get 0. Three quads alike but for textures 5,
// 7 and 5 sort to 5, 5, 7 and are marked 2, 0, 1. BuildBatches and DrawLayer walk the list by
// these counts.
void XPrimitiveSystem::SortAndMerge(XPrimitiveLayer& layer) {
  const int32_t iCount = layer.m_Count;
  // One pass over the records (they are large; the keys are small): the
  // deferred values resolved and the keys taken; the lines' common order
  // is put into their keys after it.
  int32_t iLineOrder = INT32_MAX;
  bool bLines = false;
  XPrimitiveSortKey* pKeys = layer.m_pSortKeys.get();
  for (int32_t i = 0; i < iCount; ++i) {
    XPrimitive* p = layer.m_pSortList[i];
    // Has to precede the key, which takes the texture handle from the record.
    ResolveDeferred(*p);
    const bool bLine = p->uKind == XPrimitive::kLine;
    if (bLine) {
      bLines = true;
      if (p->iOrder < iLineOrder) iLineOrder = p->iOrder;
    }
    pKeys[i] = {p->iOrder, p->uKind, p->fDepth, p->m_TexID[0], bLine ? LineWidthKey(p->fWidth) : 0, p};
  }
  // Lines of orders 3 and 7 both get order 3 in their keys, so a quad of order 5 is drawn after
  // both. The records keep their own order; only the keys change.
  if (bLines)
    for (int32_t i = 0; i < iCount; ++i)
      if (pKeys[i].uKind == XPrimitive::kLine) pKeys[i].iOrder = iLineOrder;
  StableSort(pKeys, layer.m_pSortScratch.get(), iCount);
  for (int32_t i = 0; i < iCount; ++i) layer.m_pSortList[i] = pKeys[i].pRecord;

  // Runs of neighbours drawn with one render state.
  XPrimitive* pLeader = nullptr;
  uint32_t uRunKind = 0, uRunFlags = 0, uRunTexture = 0;
  float fRunDepth = 0.0f, fRunMask = 999.0f, fRunWidth = 1.0f;
  bool bRunTexFX = false;
  const float* pRunClip = nullptr;
  for (int32_t i = 0; i < iCount; ++i) {
    XPrimitive& r = *layer.m_pSortList[i];
    r.uBatchCount = 0;
    if (r.uKind == XPrimitive::kEmpty) continue;
    // A run goes on only while everything the batch stores once is the same. TexFX records,
    // capture objects, silhouettes and bakes always start a new one because they carry data for a
    // single record. The negated equality tests make a NaN depth or mask start its own batch too.
    bool bNew = !pLeader || r.bTexFX != bRunTexFX || !SameClip(r, uRunFlags, pRunClip) || r.bTexFX ||
                r.m_TexID[0] != uRunTexture || r.uKind != uRunKind || r.uKind == XPrimitive::kCaptureObject ||
                !(r.fDepth == fRunDepth) || r.uKind == XPrimitive::kSilhouette || r.uKind == XPrimitive::kBake ||
                r.uFlags != uRunFlags || !(r.fMaskTest == fRunMask);
    // The sort sees whole widths only, so lines of width 1.2, 1.7 and 1.2 stay in submission order
    // and make three batches.
    if (!bNew && r.uKind == XPrimitive::kLine && !(r.fWidth == fRunWidth)) bNew = true;
    if (bNew) {
      pLeader = &r;
      r.uBatchCount = 1;
      uRunKind = r.uKind;
      uRunFlags = r.uFlags;
      uRunTexture = r.m_TexID[0];
      fRunDepth = r.fDepth;
      fRunMask = r.fMaskTest;
      fRunWidth = r.fWidth;
      bRunTexFX = r.bTexFX;
      pRunClip = r.afClipRect;
    } else {
      ++pLeader->uBatchCount;
    }
  }
}

// Turns the layer's records into batches and fills the shared vertex and index arrays. These are
// cleared on entry, so the offsets of an earlier layer's batches mean nothing after this. An empty
// layer succeeds with no batches; only a bad index fails.
bool XPrimitiveSystem::BuildBatches(int32_t iLayerIndex) {
  XPrimitiveLayer* pLayer = GetLayer(iLayerIndex);
  if (!pLayer) return false;
  pLayer->m_BatchCount = 0;
  m_Vertices.clear();
  m_Indices.clear();
  if (pLayer->m_Count == 0 || !pLayer->m_pSubList) return true;
  SortAndMerge(*pLayer);
  for (int32_t i = 0; i < pLayer->m_Count; ++i) {
    XPrimitive& r = *pLayer->m_pSortList[i];
    if (r.uKind == XPrimitive::kEmpty || r.uBatchCount == 0) continue;
    const auto n = static_cast<int32_t>(r.uBatchCount);
    XPrimitiveBatch& batch = pLayer->m_pBatchList[pLayer->m_BatchCount++];
    batch.Reset();
    batch.uKind = r.uKind;
    std::memcpy(batch.m_TexID, r.m_TexID, sizeof(batch.m_TexID));
    batch.uRecordCount = r.uBatchCount;
    batch.fLineWidth = r.fWidth;
    batch.fRotation = r.fRotation;
    batch.uFlags = r.uFlags;
    batch.bTexFX = r.bTexFX;
    batch.fDesaturation = r.fDesaturation;
    batch.fToning = r.fToning;
    std::memcpy(batch.afPaperColour, r.afPaperColour, sizeof(batch.afPaperColour));
    std::memcpy(batch.afStainColour, r.afStainColour, sizeof(batch.afStainColour));
    // Noted before the Build methods run, since those clear the record's node pointer.
    batch.bCaptureNode = r.pCaptureNode != nullptr;
    batch.fMaskTest = r.fMaskTest;
    if (r.uFlags & XPrimitive::kFlagClip) std::memcpy(batch.afRect, r.afClipRect, sizeof(batch.afRect));
    std::memcpy(batch.afKey, r.afKey, sizeof(batch.afKey));
    std::memset(r.afKey, 0, sizeof(r.afKey));
    switch (r.uKind) {
      // Such a batch has no vertices and no object, so DrawLayer passes over it.
      case XPrimitive::kPlaceholder:
        break;
      case XPrimitive::kLine:
        BuildLineVertices(pLayer, &batch, i, n);
        break;
      case XPrimitive::kCaptureObject:
        BuildCaptureBatch(pLayer, &batch, i, n);
        break;
      default:
        BuildQuadVertices(pLayer, &batch, i, n);
        break;
    }
    // The loop's own increment adds the last step: a run of three starting at 4 continues at 7.
    i += n - 1;
  }
  return true;
}

// Builds, draws and empties one layer. Batches hidden by a cover are counted and skipped, but
// still reset like the others, so that captured objects are released.
bool XPrimitiveSystem::DrawLayer(int32_t iLayerIndex, const XMatrix4f& viewProjection, const int32_t aiViewport[4],
                                 Cover eCover) {
  const XPrimitiveLayer* pDrawn = GetLayer(iLayerIndex);
  if (!pDrawn) return false;
  TallyLayer(*pDrawn);
  if (!BuildBatches(iLayerIndex)) return false;
  XPrimitiveLayer& layer = m_pLayers[iLayerIndex];
  // The first batch drawn: the one holding the layer's last cover, when
  // its batches before it cannot be seen.
  int32_t iFirstDrawn = 0;
  // The whole layer is hidden, so no batch is drawn. It has still been built, because building
  // moves captured objects into batches and the loop below releases them from there.
  if (eCover == Cover::kLaterLayer) {
    iFirstDrawn = layer.m_BatchCount;
  } else if (eCover == Cover::kInLayer && aiViewport && !layer.m_bCaptureLayer &&
             GetShader(XPRIM_SHADER::Polygon)->m_ShaderProgramHandle != XPRIM_INVALID_SHADER_HANDLE) {
    // This point is reached only when the plain polygon program exists; without it the covering
    // batch itself would be skipped and nothing would hide the batches before it.
    const auto fWidth = static_cast<float>(aiViewport[2]), fHeight = static_cast<float>(aiViewport[3]);
    // The batches follow the sorted records' runs, as BuildBatches made them.
    int32_t b = 0;
    // Here b counts batches while i walks records. A later cover replaces an earlier one, so with
    // covers in batches 1 and 3 drawing starts at 3. The batch with the cover is drawn whole,
    // including records before the cover.
    for (int32_t i = 0; i < layer.m_Count && b < layer.m_BatchCount; ++i) {
      const XPrimitive& r = *layer.m_pSortList[i];
      if (r.uKind == XPrimitive::kEmpty || r.uBatchCount == 0) continue;
      const auto n = static_cast<int32_t>(r.uBatchCount);
      for (int32_t k = i; k < i + n && k < layer.m_Count; ++k)
        if (IsOpaqueCover(*layer.m_pSortList[k], viewProjection, fWidth, fHeight)) {
          iFirstDrawn = b;
          break;
        }
      ++b;
      i += n - 1;
    }
  }
  // Forgets what the previous layer left bound, since other drawing may have happened since then.
  m_uCurrentShaderType = 0;
  m_uBoundTexture = 0;
  for (int32_t b = 0; b < layer.m_BatchCount; ++b) {
    XPrimitiveBatch* pBatch = &layer.m_pBatchList[b];
    if (b < iFirstDrawn) {
      // Batches with nothing to draw are left out of this count.
      if (pBatch->uVertexCount != 0 || pBatch->m_pQeb) ++m_uBatchesLeftCovered;
    } else if (pBatch->uVertexCount != 0 || pBatch->m_pQeb) {
      // A batch whose program is missing is skipped, never drawn wrong.
      if (BindBatchShader(pBatch)) {
        switch (pBatch->uKind) {
          case XPrimitive::kQuad:
          case XPrimitive::kBake:
          case XPrimitive::kQuadAlt:
            DrawQuadBatch(pBatch, viewProjection);
            break;
          case XPrimitive::kLine:
            DrawLineBatch(pBatch, viewProjection);
            break;
          case XPrimitive::kSilhouette:
            DrawSilhouetteBatch(pBatch, viewProjection);
            break;
          case XPrimitive::kWorldSilhouette:
            DrawWorldSilhouetteBatch(pBatch, viewProjection);
            break;
          case XPrimitive::kFont:
            DrawFontBatch(pBatch, viewProjection);
            break;
          case XPrimitive::kCaptureObject:
            DrawCaptureObjectBatch(pBatch, viewProjection);
            break;
          default:
            break;
        }
      }
    }
    // Done for drawn, skipped and hidden batches alike; it gives back the object a capture batch
    // took over from its record.
    pBatch->Reset();
  }
  layer.m_Count = 0;
  layer.m_BatchCount = 0;
  return true;
}

// Gives the corners in the order first, along the width, opposite, along the height, with y
// pointing up. For x 10, y 20, width 4, height 2 and no rotation they are (10,20), (14,20),
// (14,18) and (10,18). Rotation is counter-clockwise about the first corner: at 90 degrees the
// second becomes (10,24) and the fourth (12,20).
void XPrimitiveSystem::QuadCorners(const XPrimitive& r, float afX[4], float afY[4]) {
  if (r.uFlags & XPrimitive::kFlagMatrix) {
    // The matrix replaces the rotation, which is ignored here. Its translation is in elements 12
    // and 13, the corners are taken at z 0, and only x and y are computed.
    const float* m = r.afMatrix;
    const float px[4] = {r.fX, r.fX + r.fWidth, r.fX + r.fWidth, r.fX};
    const float py[4] = {r.fY, r.fY, r.fY - r.fHeight, r.fY - r.fHeight};
    for (int i = 0; i < 4; ++i) {
      afX[i] = m[0] * px[i] + m[4] * py[i] + m[12];
      afY[i] = m[1] * px[i] + m[5] * py[i] + m[13];
    }
    return;
  }
  float fSin = 0.0f, fCos = 1.0f;
  if (r.fRotation != 0.0f) XMath::SinCos(r.fRotation, &fSin, &fCos);
  const float ox[4] = {0.0f, r.fWidth, r.fWidth, 0.0f};
  const float oy[4] = {0.0f, 0.0f, -r.fHeight, -r.fHeight};
  for (int i = 0; i < 4; ++i) {
    afX[i] = r.fX + ox[i] * fCos - oy[i] * fSin;
    afY[i] = r.fY + ox[i] * fSin + oy[i] * fCos;
  }
}

namespace {

// Writes position with w 1, colour and texture coordinates, ten floats in all, and returns the
// place of the next vertex. The stride kVertexFloats has to agree with this layout.
float* PutVertex(float* p, float x, float y, float z, const float* pColour, float u, float t) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
  p[3] = 1.0f;
  std::memcpy(p + 4, pColour, 4 * sizeof(float));
  p[8] = u;
  p[9] = t;
  return p + XPrimitiveSystem::kVertexFloats;
}

// Room for uCount more floats at the end of the scratch array; the array
// keeps its capacity from frame to frame.
float* GrowBy(XPrimitiveScratch<float>& v, size_t uCount) {
  // The returned pointer holds only until the array grows again, so callers ask once for the most
  // they can need, write in place and trim the rest.
  const size_t uAt = v.size();
  v.resize(uAt + uCount);
  return v.data() + uAt;
}

// Truncation toward zero that stays defined for NaN and huge values.
constexpr int32_t kMostCorner = 1000000000;
float TruncateCorner(float f) { return static_cast<float>(XMath::TruncToInt32(f, kMostCorner)); }
// A corner drawn into the capture surface goes to its nearest pixel. The
// captured content is moved into its node by an offset rebuilt from the
// node's bounds, whose float rounding depends on where the content stood
// when it was captured: content whose corners stand whole pixels apart
// (glyphs, plates) lies a hair either side of the pixel edges, and any
// rounding down (or toward zero, which also snaps the two sides of the
// surface's centre differently) drew the same content a pixel apart from
// one capture to the next.
float RoundCorner(float f) { return TruncateCorner(std::floor(f + 0.5f)); }

}  // namespace

// Tells whether a record surely overwrites every pixel of a viewport of this size. Every doubtful
// case answers false, which costs only some needless drawing, while a wrong true would leave out
// something visible. The record must be a plain untextured quad.
bool XPrimitiveSystem::IsOpaqueCover(const XPrimitive& r, const XMatrix4f& m, float fWidth, float fHeight) {
  // Only the flags that change no blending, no scissor and no program.
  constexpr uint32_t kPlainFlags =
      XPrimitive::kFlagMatrix | XPrimitive::kFlagFourColours | XPrimitive::kFlagAtlas | XPrimitive::kFlagDepthAsZ;
  if (r.uKind != XPrimitive::kQuad || (r.uFlags & ~kPlainFlags) != 0 || r.bTexFX || r.pCaptureNode ||
      r.m_TexID[0] != XPRIM_INVALID_TEXTURE_HANDLE || !(fWidth >= 1.0f) || !(fHeight >= 1.0f))
    return false;
  // The program writes the corners' colours, interpolated: the same alpha
  // of 1 at every corner is 1 at every pixel, and the plain blend then
  // keeps nothing of what was there.
  for (const auto& afColour : r.aafCornerColours) {
    if (afColour[3] != 1.0f) return false;
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(afColour[c])) return false;
  }
  // An orthographic view-projection that keeps x and y apart.
  if (m.m14 != 0.0f || m.m24 != 0.0f || m.m34 != 0.0f || m.m44 != 1.0f || m.m12 != 0.0f || m.m21 != 0.0f)
    return false;
  // The corners as BuildQuadVertices puts them, on the axes.
  float ax[4], ay[4];
  QuadCorners(r, ax, ay);
  for (int k = 0; k < 4; ++k) {
    ax[k] = TruncateCorner(ax[k]);
    ay[k] = TruncateCorner(ay[k]);
  }
  // The corners are whole numbers by now, so exact comparison works. A rectangle turned so little
  // that its truncated corners still line up passes, and rightly so, since it is drawn from the
  // same truncated corners.
  if (ax[0] != ax[3] || ax[1] != ax[2] || ay[0] != ay[1] || ay[2] != ay[3]) return false;
  const float fZ = (r.uFlags & XPrimitive::kFlagDepthAsZ) ? r.fDepth : 0.0f;
  float afX[2], afY[2];
  for (int k = 0; k < 4; ++k) {
    // Vectors are rows here, with the translation in the fourth row. The test above has made w
    // exactly 1, so these are already normalised coordinates and need no division.
    const float x = ax[k] * m.m11 + ay[k] * m.m21 + fZ * m.m31 + m.m41;
    const float y = ax[k] * m.m12 + ay[k] * m.m22 + fZ * m.m32 + m.m42;
    const float z = ax[k] * m.m13 + ay[k] * m.m23 + fZ * m.m33 + m.m43;
    // A corner outside the depth range would let the near or far plane cut into the quad, leaving
    // pixels uncovered.
    if (!std::isfinite(x) || !std::isfinite(y) || !(z >= -1.0f && z <= 1.0f)) return false;
    if (k == 0) {
      afX[0] = afX[1] = x;
      afY[0] = afY[1] = y;
    }
    afX[0] = std::min(afX[0], x);
    afX[1] = std::max(afX[1], x);
    afY[0] = std::min(afY[0], y);
    afY[1] = std::max(afY[1], y);
  }
  // Each edge a quarter of a pixel or more past the outermost pixel
  // centres, so that every centre lies inside whatever the rounding.
  const float fMarginX = 2.0f * 0.25f / fWidth, fMarginY = 2.0f * 0.25f / fHeight;
  // On a viewport 1000 pixels wide the first pixel centre is at -0.999 and the margin is 0.0005,
  // so the left edge must reach -0.9995 or further.
  return afX[0] <= -1.0f + fMarginX && afX[1] >= 1.0f - fMarginX && afY[0] <= -1.0f + fMarginY &&
         afY[1] >= 1.0f - fMarginY;
}

// Asks the same question for a whole layer before it is built, and changes nothing. Deferred
// records are passed over because their texture is not known until ResolveDeferred runs. Capture
// layers never count, since they draw into the scratch surface.
bool XPrimitiveSystem::LayerHasOpaqueCover(int32_t iLayerIndex, const XMatrix4f& viewProjection, float fWidth,
                                           float fHeight) const {
  const XPrimitiveLayer* pLayer = GetLayer(iLayerIndex);
  if (!pLayer || pLayer->m_bCaptureLayer || pLayer->m_Count == 0 || !pLayer->m_pSubList ||
      GetShader(XPRIM_SHADER::Polygon)->m_ShaderProgramHandle == XPRIM_INVALID_SHADER_HANDLE)
    return false;
  for (int32_t i = 0; i < pLayer->m_Count; ++i) {
    const XPrimitive& r = pLayer->m_pSubList[i];
    if (!(r.uFlags & XPrimitive::kFlagDeferred) && IsOpaqueCover(r, viewProjection, fWidth, fHeight)) return true;
  }
  return false;
}

// Writes four vertices and six indices for each record of a run. On a capture layer the corners
// are first moved into the record's node. For silhouettes and bakes the first quad also yields the
// integer origin, axes and atlas offset in the batch.
void XPrimitiveSystem::BuildQuadVertices(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iFirst,
                                         int32_t iCount) {
  if (!pBatch || iCount <= 0) return;
  // Counted in floats rather than vertices, because the array holds floats.
  pBatch->uFirstVertex = static_cast<uint32_t>(m_Vertices.size());
  pBatch->uFirstIndex = static_cast<uint32_t>(m_Indices.size());
  const float fSurfaceW = m_pCapture->GetSurfaceWidth(), fSurfaceH = m_pCapture->GetSurfaceHeight();
  uint32_t uQuads = 0;
  // Written in place: four vertices and six indices a record at most.
  const size_t uVertexStart = m_Vertices.size(), uIndexStart = m_Indices.size();
  float* pV = GrowBy(m_Vertices, static_cast<size_t>(iCount) * 4u * kVertexFloats);
  m_Indices.resize(uIndexStart + static_cast<size_t>(iCount) * 6u);
  uint16_t* pI = m_Indices.data() + uIndexStart;
  float afFirstX[4] = {0, 0, 0, 0}, afFirstY[4] = {0, 0, 0, 0};
  float afFirstUV[2] = {0.0f, 0.0f};
  for (int32_t i = iFirst; i < iFirst + iCount; ++i) {
    XPrimitive* pR = pLayer->m_pSortList[i];
    if (!pR) continue;
    XPrimitive& r = *pR;
    const float fZ = (r.uFlags & XPrimitive::kFlagDepthAsZ) ? r.fDepth : 0.0f;
    float ax[4], ay[4];
    QuadCorners(r, ax, ay);
    if (pLayer->m_bCaptureLayer) {
      if (CXPrimitiveCaptureNode* pNode = r.pCaptureNode) {
        // Moves the content so that its right edge is at half the surface width minus the node's
        // x, and its top at half the height minus the node's y. With a surface 1024 wide, a node
        // at x 0 and content from 250 to 350, the shift is 512 - 0 - (50 + 300) = 162, giving 412
        // to 512. The erasing rectangle in ReleaseCaptureNode and the coordinates in GetCaptureUV
        // follow the same placement and must change with it.
        const float fDx = fSurfaceW / 2.0f - pNode->m_fX - (pNode->m_afBounds[2] / 2.0f + pNode->m_afBounds[0]);
        const float fDy = fSurfaceH / 2.0f - pNode->m_fY - (pNode->m_afBounds[3] / 2.0f + pNode->m_afBounds[1]);
        for (int k = 0; k < 4; ++k) {
          ax[k] += fDx;
          ay[k] += fDy;
        }
        // The node has served its purpose for this record; the pointer must not outlive the build,
        // as the node can be released afterwards.
        r.pCaptureNode = nullptr;
      } else if (!(r.uFlags & XPrimitive::kFlagReplace)) {
        // A record without a node comes from a capture that found no room, so it has no place on
        // the surface. Erasing rectangles have no node either, but are marked with kFlagReplace
        // and already stand in surface coordinates.
        continue;
      }
    }
    // On a capture layer corners at 9.9998 and 10.0002 both go to 10, where truncation would give
    // 9 and 10.
    float (*pfnCorner)(float) = pLayer->m_bCaptureLayer ? &RoundCorner : &TruncateCorner;
    for (int k = 0; k < 4; ++k) {
      ax[k] = pfnCorner(ax[k]);
      ay[k] = pfnCorner(ay[k]);
    }
    if (uQuads == 0) {
      std::memcpy(afFirstX, ax, sizeof(ax));
      std::memcpy(afFirstY, ay, sizeof(ay));
      afFirstUV[0] = r.afTexCoords[0];
      afFirstUV[1] = r.afTexCoords[1];
    }
    const float fL = r.afTexCoords[0], fT = r.afTexCoords[1], fR = r.afTexCoords[2], fB = r.afTexCoords[3];
    // The vertices go bottom left, top left, top right, bottom right, which is corners 3, 0, 1, 2.
    // Each takes its own corner's colour, and the index pattern below depends on this order.
    pV = PutVertex(pV, ax[3], ay[3], fZ, r.aafCornerColours[3], fL, fB);
    pV = PutVertex(pV, ax[0], ay[0], fZ, r.aafCornerColours[0], fL, fT);
    pV = PutVertex(pV, ax[1], ay[1], fZ, r.aafCornerColours[1], fR, fT);
    pV = PutVertex(pV, ax[2], ay[2], fZ, r.aafCornerColours[2], fR, fB);
    // Indices restart every 16,384 quads: the back-end draws a batch in
    // chunks of that many, so 16-bit indices never wrap.
    const auto b = static_cast<uint16_t>(4u * (uQuads % kQuadsPerChunk));
    // Two counter-clockwise triangles that share the diagonal from bottom left to top right. The
    // last quad of a chunk uses vertices 65,532 to 65,535, the most 16 bits can hold, and the next
    // quad starts again at 0.
    pI[0] = static_cast<uint16_t>(b + 2);
    pI[1] = static_cast<uint16_t>(b + 1);
    pI[2] = b;
    pI[3] = static_cast<uint16_t>(b + 3);
    pI[4] = static_cast<uint16_t>(b + 2);
    pI[5] = b;
    pI += 6;
    ++uQuads;
  }
  // Skipped records leave no gap.
  m_Vertices.resize(uVertexStart + uQuads * 4u * kVertexFloats);
  m_Indices.resize(uIndexStart + uQuads * 6u);
  pBatch->uVertexCount = 4u * uQuads;
  pBatch->uIndexCount = 6u * uQuads;
  // These values describe one quad only, which is why SortAndMerge never merges the two kinds.
  if (uQuads != 0 && (pBatch->uKind == XPrimitive::kSilhouette || pBatch->uKind == XPrimitive::kBake)) {
    const float fPassW = m_fAtlasSurfaceWidth, fPassH = m_fAtlasSurfaceHeight;
    // Moves the first corner from centred coordinates to ones counted from the surface's lower
    // left: on a surface 512 wide, x -100 becomes 156.
    pBatch->aiBL[0] = static_cast<int32_t>(fPassW / 2.0f + afFirstX[0]);
    pBatch->aiBL[1] = static_cast<int32_t>(fPassH / 2.0f + afFirstY[0]);
    const float vx[2] = {afFirstX[1] - afFirstX[0], afFirstY[1] - afFirstY[0]};
    const float vy[2] = {afFirstX[3] - afFirstX[0], afFirstY[3] - afFirstY[0]};
    const float fLx = std::sqrt(vx[0] * vx[0] + vx[1] * vx[1]);
    const float fLy = std::sqrt(vy[0] * vy[0] + vy[1] * vy[1]);
    QEB_ASSERT(fLx != 0.0f && "Vx.Magnitude() != 0");
    QEB_ASSERT(fLy != 0.0f && "Vy.Magnitude() != 0");
    for (int k = 0; k < 2; ++k) {
      // Directions are unit vectors in fixed point with 8192 standing for 1, so an unrotated quad
      // gives (8192, 0) and (0, -8192). A side of zero length is reported and gives a zero
      // direction instead of a division by zero.
      pBatch->aiVersorX[k] = fLx != 0.0f ? static_cast<int32_t>(vx[k] / fLx * 8192.0f) : 0;
      pBatch->aiVersorY[k] = fLy != 0.0f ? static_cast<int32_t>(vy[k] / fLy * 8192.0f) : 0;
    }
    // The same fixed point is used for the first quad's left and top coordinates: 0.25 becomes
    // 2048.
    pBatch->aiAtlasOffset[0] = XMath::TruncToInt32(afFirstUV[0] * 8192.0f, kMostCorner);
    pBatch->aiAtlasOffset[1] = XMath::TruncToInt32(afFirstUV[1] * 8192.0f, kMostCorner);
  }
}

// Writes two vertices a line and no indices. Unlike quad corners the points are not snapped to
// whole pixels. The second coordinate runs from 0 at the first point to 1 at the second.
void XPrimitiveSystem::BuildLineVertices(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iFirst,
                                         int32_t iCount) {
  if (!pBatch || iCount <= 0) return;
  pBatch->uFirstVertex = static_cast<uint32_t>(m_Vertices.size());
  const size_t uVertexStart = m_Vertices.size();
  float* pV = GrowBy(m_Vertices, static_cast<size_t>(iCount) * 2u * kVertexFloats);
  uint32_t uLines = 0;
  for (int32_t i = iFirst; i < iFirst + iCount; ++i) {
    const XPrimitive* pR = pLayer->m_pSortList[i];
    if (!pR) continue;
    pV = PutVertex(pV, pR->afPointA[0], pR->afPointA[1], pR->afPointA[2], pR->aafCornerColours[0], 0.0f, 0.0f);
    pV = PutVertex(pV, pR->afPointB[0], pR->afPointB[1], pR->afPointB[2], pR->aafCornerColours[0], 0.0f, 1.0f);
    ++uLines;
  }
  m_Vertices.resize(uVertexStart + uLines * 2u * kVertexFloats);
  pBatch->uVertexCount = 2u * uLines;
  pBatch->uIndexCount = 0;
}

// Prepares a batch for one captured object, which needs no vertices: DrawLayer draws it because
// m_pQeb is set. Without a node the batch stays empty and is skipped, and the object remains with
// the record until its slot is reset.
void XPrimitiveSystem::BuildCaptureBatch(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iIndex,
                                         int32_t iBatchAmount) {
  if (!pBatch || iBatchAmount == 0) return;
  QEB_ASSERT(iBatchAmount == 1 && "batchAmount == 1");
  XPrimitive* pSub = pLayer->m_pSortList[iIndex];
  QEB_ASSERT(pSub != NULL && "pSub != NULL");
  if (!pSub) return;
  QEB_ASSERT(pSub->pCaptureNode != NULL && "pSub->m_CaptureHandle != NULL");
  if (!pSub->pCaptureNode) return;
  // The reference moves from record to batch with no change of count. The record's pointer is
  // nulled so that only the batch's reset releases it.
  pBatch->m_pQeb = pSub->pObject;
  pSub->pObject = nullptr;
  QEB_ASSERT(pBatch->m_pQeb && "pBatch->m_pQeb");
  const CXPrimitiveCaptureNode& node = *pSub->pCaptureNode;
  pSub->fX = node.m_fX;
  pSub->fY = node.m_fY;
  pSub->fWidth = node.m_fW;
  pSub->fHeight = node.m_fH;
  pBatch->afRect[0] = node.m_fX;
  pBatch->afRect[1] = node.m_fY;
  pBatch->afRect[2] = node.m_fW;
  pBatch->afRect[3] = node.m_fH;
  // Three floats from the record's first point replace the start of the key that BuildBatches
  // copied; the fourth stays.
  std::memcpy(pBatch->afKey, pSub->afPointA, sizeof(pSub->afPointA));
  pSub->pCaptureNode = nullptr;
}

// Starts a capture, handing back the node of the previous one first so that its space can be used
// again. Records added from now until EndCapture land on a capture layer.
void XPrimitiveSystem::BeginCapture(CXPrimitiveCaptureNode* pPreviousNode, bool bIs3D) {
  DrawCapture(pPreviousNode);
  m_bCaptureIs3D = bIs3D;
  m_pCapture->SetCurrentNode(nullptr);
  m_pCapture->SetCurrentRect(0.0f, 0.0f, 1.0f, 1.0f);
  m_pCapture->SetCapturing(true);
  m_iCaptureStart = -1;
}

// Measures the records added since BeginCapture, allocates a node of that size and attaches it to
// each of them. The result is null when nothing was added, the content has no width or height, a
// capture layer is missing or the surface has no room; BuildQuadVertices then leaves the quads
// out.
CXPrimitiveCaptureNode* XPrimitiveSystem::EndCapture() {
  m_pCapture->SetCapturing(false);
  const int32_t iLayerIndex = m_bCaptureIs3D ? m_iCaptureLayer3D : m_iCaptureLayer2D;
  CXPrimitiveCaptureNode* pNode = nullptr;
  if (m_iCaptureStart >= 0 && m_iCaptureLayer2D >= 0 && m_iCaptureLayer3D >= 0 && m_pLayers &&
      iLayerIndex < m_LayerAmount) {
    XPrimitiveLayer& layer = m_pLayers[iLayerIndex];
    float fMinX = 0.0f, fMinY = 0.0f, fMaxX = 0.0f, fMaxY = 0.0f;
    bool bAny = false;
    for (int32_t i = m_iCaptureStart; i < layer.m_Count; ++i) {
      float ax[4], ay[4];
      QuadCorners(layer.m_pSubList[i], ax, ay);
      for (int k = 0; k < 4; ++k) {
        // The first corner seeds the bounds. Starting from the zeros above would stretch them to
        // include the origin.
        if (!bAny) {
          fMinX = fMaxX = ax[k];
          fMinY = fMaxY = ay[k];
          bAny = true;
        }
        fMinX = std::fmin(fMinX, ax[k]);
        fMaxX = std::fmax(fMaxX, ax[k]);
        fMinY = std::fmin(fMinY, ay[k]);
        fMaxY = std::fmax(fMaxY, ay[k]);
      }
    }
    const float fW = fMaxX - fMinX, fH = fMaxY - fMinY;
    m_pCapture->SetCurrentRect(0.0f, 0.0f, fW, fH);
    // The node takes whole pixels of the surface, so that every node starts
    // on a pixel: content of a fractional size would otherwise leave the
    // nodes after it at fractional places, where the same content is drawn
    // and sampled at another phase (a capture made again after a display
    // reset, in another node, stood a pixel off). The bounds keep the
    // content's own size.
    if (bAny && fW > 0.0f && fH > 0.0f) pNode = m_pCapture->AllocateNode(std::ceil(fW), std::ceil(fH));
    if (pNode) {
      for (int32_t i = m_iCaptureStart; i < layer.m_Count; ++i) layer.m_pSubList[i].pCaptureNode = pNode;
      // The centre and size kept here are those of the content, so 99.5 by 20 is stored as such
      // although the node measures 100 by 20. BuildQuadVertices uses them to place the content in
      // the node.
      pNode->m_afBounds[0] = fMinX + fW / 2.0f;
      pNode->m_afBounds[1] = fMinY + fH / 2.0f;
      pNode->m_afBounds[2] = fW;
      pNode->m_afBounds[3] = fH;
      pNode->m_b3D = m_bCaptureIs3D;
    }
  }
  m_pCapture->SetCurrentNode(pNode);
  m_iCaptureStart = -1;
  m_bCaptureIs3D = false;
  return pNode;
}

bool XPrimitiveSystem::GetCaptureUV(const CXPrimitiveCaptureNode* pNode, float (&afUV)[4]) const {
  // The caller may hold a node whose tree is gone, so membership is tested before any field is
  // read.
  if (!m_pCapture->HoldsNode(pNode)) return false;
  const float fW = m_pCapture->GetSurfaceWidth(), fH = m_pCapture->GetSurfaceHeight();
  if (fW <= 0.0f || fH <= 0.0f) return false;
  // The 2-D scratch camera looks along +z, so its picture lies mirrored on
  // the surface and is read back from right to left; the 3-D camera looks
  // at the object from +z, and its picture is read as it lies.
  const float fLeft = pNode->m_fX / fW, fRight = (pNode->m_fX + pNode->m_fW) / fW;
  // On a surface 1024 wide a node at x 256 of width 128 spans 0.25 to 0.375. A 2-D capture gets
  // 0.375 as its left coordinate and 0.25 as its right; a 3-D one gets them the other way round.
  afUV[0] = pNode->m_b3D ? fLeft : fRight;
  // The node's y counts down from the top while the texture coordinate counts up. At a height of
  // 1024, a node at y 0 of height 64 runs from 1 down to 0.9375.
  afUV[1] = 1.0f - pNode->m_fY / fH;
  afUV[2] = pNode->m_b3D ? fRight : fLeft;
  afUV[3] = 1.0f - (pNode->m_fY + pNode->m_fH) / fH;
  return true;
}

// Adds a quad showing the node, centred on the given point: the first corner of a rectangle is its
// top left, hence half a width to the left and half a height up. It uses the node's whole-pixel
// size, so one surface pixel maps to one unit. A node that is no longer held, or a layer without a
// free slot, gives false.
bool XPrimitiveSystem::DrawCapturedNode(int32_t iLayer, int32_t iOrder, float fX, float fY,
                                        CXPrimitiveCaptureNode* pNode) {
  float afUV[4];
  if (!GetCaptureUV(pNode, afUV)) return false;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  return AddTexturedRectUV(iLayer, m_pCapture->GetSurfaceTexture(), afUV, fX - pNode->m_fW / 2.0f,
                           fY + pNode->m_fH / 2.0f, pNode->m_fW, pNode->m_fH, 0.0f, iOrder, afWhite,
                           XPrimitive::kFlagPremultiplied) != nullptr;
}

// Hands a node back; the only thing it may draw is the rectangle that erases it. On the owner
// thread with no pool running the release happens at once. Elsewhere it is queued and true means
// only that it was accepted. Null gives false.
bool XPrimitiveSystem::DrawCapture(CXPrimitiveCaptureNode* pNode) {
  if (!pNode) return false;
  if (std::this_thread::get_id() != m_OwnerThread || XTThreadPoolLocal::GetRunningPool() != nullptr) {
    // Nothing else of the capture is touched here: the node is read by this
    // frame's batches on the system's thread and handed back after them
    // (a logic tick the system's thread runs itself is such a caller too).
    m_pCapture->QueueRelease(pNode);
    return true;
  }
  return ReleaseCaptureNode(pNode);
}

void XPrimitiveSystem::ReleaseQueuedCaptures() {
  // An open capture (a layer filled up while it was made) would take the
  // erasing rectangles into its bounds: the queue waits for the frame's end.
  if (m_pCapture->IsCapturing()) return;
  // The whole queue is taken first, then each node goes through the same checks as a direct
  // release, so one that a reset has removed in the meantime is refused.
  for (CXPrimitiveCaptureNode* pNode : m_pCapture->TakeQueuedReleases()) ReleaseCaptureNode(pNode);
}

// Drops the records that use the node, queues a rectangle that erases its area and only then frees
// it. Must run on the owner thread, because it changes the layers and the tree; DrawCapture and
// ReleaseQueuedCaptures see to that.
bool XPrimitiveSystem::ReleaseCaptureNode(CXPrimitiveCaptureNode* pNode) {
  // A node of a capture that has since been reset or shut down is gone.
  if (!m_pCapture->HoldsNode(pNode)) return false;
  // The frame's records made for the node are dropped with it (an object
  // record gives its object back): none may read the node once it is freed.
  if (m_pLayers)
    for (const int32_t iLayer : {m_iCaptureLayer2D, m_iCaptureLayer3D}) {
      if (iLayer < 0 || iLayer >= m_LayerAmount || !m_pLayers[iLayer].m_pSubList) continue;
      XPrimitiveLayer& layer = m_pLayers[iLayer];
      for (int32_t i = 0; i < layer.m_Count; ++i)
        if (layer.m_pSubList[i].pCaptureNode == pNode) layer.m_pSubList[i].Reset();
    }
  // The capture must not keep pointing to a node that is about to be freed.
  if (m_pCapture->GetCurrentNode() == pNode) m_pCapture->SetCurrentNode(nullptr);
  const float fW = m_pCapture->GetSurfaceWidth(), fH = m_pCapture->GetSurfaceHeight();
  const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (m_iCaptureLayer2D >= 0) {
    // Not captured itself, whatever capture is open.
    const bool bCapturing = m_pCapture->IsCapturing();
    m_pCapture->SetCapturing(false);
    // The order of -10 sorts the erasing before content of a higher order. That matters when the
    // freed area is handed out again in the same frame, as the new content would otherwise be
    // wiped. kFlagReplace also keeps BuildQuadVertices from dropping this record for want of a
    // node.
    AddRect(m_iCaptureLayer2D, fW / 2.0f - pNode->m_fX - pNode->m_fW, fH / 2.0f - pNode->m_fY, pNode->m_fW,
            pNode->m_fH, 0.0f, -10, afClear, XPrimitive::kFlagReplace);
    m_pCapture->SetCapturing(bCapturing);
  }
  // Comes last, since the rectangle above is made from the node's fields and freeing may merge the
  // node away.
  m_pCapture->ReleaseNode(pNode);
  return true;
}

// Shows or hides the object and those of its direct children that are meshes. Other children and
// deeper levels are left as they are.
void XPrimitiveSystem::ShowCaptureObject(XResourceInstance* pObject, bool bShown) {
  if (!pObject) return;
  pObject->SetVisible(bShown);
  for (uint32_t i = 0; i < pObject->GetNumChildren(); ++i)
    if (XResourceInstance* pChild = pObject->GetChild(i); pChild && pChild->GetResourceType() == kRDT_Mesh)
      pChild->SetVisible(bShown);
}

// Sets up a view in which one unit is one pixel and the origin is the surface's centre: 1024 by
// 512 gives x from -512 to 512 and y from -256 to 256. The offsets in BuildQuadVertices and
// ReleaseCaptureNode count from that centre.
void XPrimitiveSystem::SetCentredOrthoCamera(XCamera* pCamera, float fWidth, float fHeight) {
  if (!pCamera) return;
  pCamera->SetFrustum(-fWidth / 2.0f, fWidth / 2.0f, -fHeight / 2.0f, fHeight / 2.0f, -1.0f, 1.0f, true);
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
  pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 1.0f});
}
