#include "qeb/xs/XCullSortAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Sigslot.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xmath/XQuat.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCullSortActionInfo = {
    "XCullSortAction", 0,      sizeof(XCullSortAction), &CLSID_XCullSortAction, &g_XSUnit, 0, 0, 0,
    nullptr,           nullptr};
XActionClass XCullSortAction::c_class(&s_XCullSortActionInfo, &XAction::c_class,
                                      &XActionCreate<XCullSortAction>, kCategoryAction,
                                      &XActionClass::RegisterActionClass);

namespace {

// A stable sort that keeps its merge buffer between frames (one per
// thread), so sorting a frame's bins allocates nothing once the buffer has
// reached the largest bin: runs of 16 by insertion, then merged pairwise.
template <class T, class Less>
void StableSortReusingBuffer(std::vector<T>& rItems, Less less) {
  const size_t n = rItems.size();
  if (n < 2) return;
  constexpr size_t kRun = 16;
  T* pItems = rItems.data();
  for (size_t uStart = 0; uStart < n; uStart += kRun) {
    const size_t uEnd = std::min(uStart + kRun, n);
    for (size_t i = uStart + 1; i < uEnd; ++i) {
      T item = pItems[i];
      size_t j = i;
      for (; j > uStart && less(item, pItems[j - 1]); --j) pItems[j] = pItems[j - 1];
      pItems[j] = item;
    }
  }
  if (n <= kRun) return;
  thread_local std::vector<T> s_Buffer;
  if (s_Buffer.size() < n) s_Buffer.resize(n);
  T* pFrom = pItems;
  T* pTo = s_Buffer.data();
  for (size_t uWidth = kRun; uWidth < n; uWidth *= 2) {
    for (size_t uStart = 0; uStart < n; uStart += 2 * uWidth) {
      const size_t uMiddle = std::min(uStart + uWidth, n), uEnd = std::min(uStart + 2 * uWidth, n);
      // Equal items come from the left run first: the order stays stable.
      std::merge(pFrom + uStart, pFrom + uMiddle, pFrom + uMiddle, pFrom + uEnd, pTo + uStart, less);
    }
    std::swap(pFrom, pTo);
  }
  if (pFrom != pItems) std::copy(pFrom, pFrom + n, pItems);
}

}  // namespace

// Every live action, so that a change of the container classes' ids
// restamps their pooled entries (main thread: where classes register).
class XCullSortActionEvents : public sigslot::has_slots<> {
 public:
  void OnClassInitialised(uint32_t) { RestampAll(); }
  void OnIdsChanged() { RestampAll(); }
  static void RestampAll() {
    for (XCullSortAction* p : Live()) p->RestampPools();
  }
  static std::vector<XCullSortAction*>& Live() {
    static std::vector<XCullSortAction*> s_Live;
    return s_Live;
  }
};

namespace {

void ConnectCullSortEvents() {
  static XCullSortActionEvents* s_pEvents = nullptr;
  if (s_pEvents) return;
  s_pEvents = new XCullSortActionEvents();
  XContainerClass::GetEventSignals().classInitialised.Connect(s_pEvents, &XCullSortActionEvents::OnClassInitialised);
  XContainerClass::GetEventSignals().idsChanged.Connect(s_pEvents, &XCullSortActionEvents::OnIdsChanged);
}

}  // namespace

XCullSortAction::XCullSortAction() {
  m_ParticleShapes.resize(kMaxParticleShapes);
  // The first display list, unless the class is not ready yet (then the
  // first SortBins makes it).
  if (XDisplayList::c_class.IsInitialised()) EnsureResultsList();
  // One block of each pool, likewise.
  if (XMatrixEntry::c_class.IsInitialised()) {
    GrowPool(m_MatrixPool, &XMatrixEntry::c_class);
    GrowPool(m_ProjectionPool, &XProjectionMatrixEntry::c_class);
    GrowPool(m_ViewPool, &XViewMatrixEntry::c_class);
  }
  ConnectCullSortEvents();
  XCullSortActionEvents::Live().push_back(this);
}

void XCullSortAction::RestampPools() {
  const struct {
    std::vector<XMatrixEntry*>* pPool;
    const QebClass* pClass;
  } pools[] = {{&m_MatrixPool, &XMatrixEntry::c_class},
               {&m_ProjectionPool, &XProjectionMatrixEntry::c_class},
               {&m_ViewPool, &XViewMatrixEntry::c_class}};
  for (const auto& pool : pools) {
    const auto uId = static_cast<uint16_t>(pool.pClass->GetDispatchIndex());
    // Entries made since the ids changed carry the new id already.
    for (XMatrixEntry* pEntry : *pool.pPool) {
      if (pEntry->GetContainerId() == uId) break;
      pEntry->SetContainerId(uId);
    }
  }
}

XCullSortAction::~XCullSortAction() {
  std::vector<XCullSortAction*>& live = XCullSortActionEvents::Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (Bin& bin : m_ShapeBinList) {
    Hold(bin.pCamera, nullptr);
    Hold(bin.pSortedCamera, nullptr);
  }
  for (auto* pPool : {&m_MatrixPool, &m_ProjectionPool, &m_ViewPool})
    for (XMatrixEntry* p : *pPool) p->Release();
  for (XDisplayList* p : m_ResultsList) p->Release();
  if (m_pNoLightSet) m_pNoLightSet->Release();
}

void XCullSortAction::RewindLightSets() {
  if (!m_pNoLightSet) {
    // Shapes under no scope refer to this one; flag bit 3 marks it as the
    // action's own.
    m_pNoLightSet = XSNewContainer<XLightScope>();
    if (m_pNoLightSet) m_pNoLightSet->SetObjectFlags(static_cast<uint8_t>(m_pNoLightSet->GetObjectFlags() | 0x08));
  }
  m_Lights.assign(1, m_pNoLightSet);
  m_uLightIndex = 0;
}

void XCullSortAction::Hold(IXCamera*& rSlot, IXCamera* pCamera) {
  if (pCamera) pCamera->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = pCamera;
}

HRESULT XCullSortAction::Apply(XContainer* pRoot) {
  m_uNextDisplayListIndex = 0;
  m_uPassFilter = 0;
  m_pCurrentMatrix = &XMatrix4f::c_Identity;
  m_uMatrixStamp = 0;
  m_uEmittedStamp = 0xFFFFFFFFu;
  m_Band = Band();
  m_pLinkedParent = nullptr;
  if (m_Lights.empty()) RewindLightSets();
  m_pCurrentLightSet = m_pNoLightSet;
  m_bSkinUpdate = true;
  m_pLastSkeleton = nullptr;
  m_uNextParticle = 0;
  const HRESULT hr = XAction::Apply(pRoot);
  FileParticleShapes();
  return hr;
}

void XCullSortAction::HoldParticleShape(XShape* pShape) {
  QEB_ASSERT(m_uNextParticle < kMaxParticleShapes && "pAction->m_NextLOPS<XCullSortAction::MAX_PARTICLE_SHAPES");
  if (m_uNextParticle >= kMaxParticleShapes) return;
  m_ParticleShapes[m_uNextParticle++] = {pShape, m_uSortKey, false};
}

void XCullSortAction::FileParticleShapes() {
  // Shapes of one key go together, the keys in the order they first came;
  // every item takes the key, light scope and matrix in force now.
  const uint32_t uBin = GetGeomClassBin(0);
  for (uint32_t i = 0; i < m_uNextParticle; ++i) {
    ParticleRecord& rFirst = m_ParticleShapes[i];
    if (rFirst.bDone) continue;
    rFirst.bDone = true;
    AddShapeToBin(uBin, rFirst.pShape);
    for (uint32_t j = i + 1; j < m_uNextParticle; ++j) {
      ParticleRecord& r = m_ParticleShapes[j];
      if (r.bDone || r.uKey != rFirst.uKey) continue;
      r.bDone = true;
      AddShapeToBin(uBin, r.pShape);
    }
  }
  m_uNextParticle = 0;
}

void XCullSortAction::SetBinCount(uint32_t uCount) {
  for (Bin& bin : m_ShapeBinList) {
    Hold(bin.pCamera, nullptr);
    Hold(bin.pSortedCamera, nullptr);
  }
  m_ShapeBinList.clear();
  m_ShapeBinList.resize(uCount);
  for (Bin& bin : m_ShapeBinList) bin.items.reserve(kBinItemReserve);
  m_Flags.assign(uCount, 0);
  m_uFlagCount = 1;  // so that the clear below walks nothing and sets the range
  m_uFlagLow = 1;
  m_uFlagHigh = 0;
  ClearSceneFlags();
}

void XCullSortAction::SetBinSortMode(uint32_t uBin, uint32_t uMode) {
  QEB_ASSERT(uBin < m_ShapeBinList.size());
  if (uBin < m_ShapeBinList.size()) m_ShapeBinList[uBin].uMode = uMode;
}

void XCullSortAction::SetGeomClassBin(uint32_t uClass, uint32_t uBin) {
  QEB_ASSERT(uClass < kGeomClassCount);
  if (uClass < kGeomClassCount) m_ClassBins[uClass] = uBin;
}

XNode* XCullSortAction::GetBinItem(uint32_t uBin, uint32_t uItem) const {
  if (uBin >= m_ShapeBinList.size() || uItem >= m_ShapeBinList[uBin].items.size()) return nullptr;
  return m_ShapeBinList[uBin].items[uItem].pShape;
}

HRESULT XCullSortAction::SetBinCamera(uint32_t uBin, IXCamera* pCamera) {
  if (uBin >= m_ShapeBinList.size()) {
    QEB_ASSERT(false && "Invalid bin specified");
    return E_FAIL;
  }
  Hold(m_ShapeBinList[uBin].pCamera, pCamera);
  return 0;
}

HRESULT XCullSortAction::SetBinsCamera(uint32_t uBinA, uint32_t uBinB, IXCamera* pCamera) {
  HRESULT res = S_OK;
  for (uint32_t uBin : {uBinA, uBinB}) {
    if (uBin < m_ShapeBinList.size())
      Hold(m_ShapeBinList[uBin].pCamera, pCamera);
    else
      res = E_FAIL;
  }
  QEB_ASSERT((res==S_OK) && "Invalid bin specified");
  return res;
}

IXCamera* XCullSortAction::GetBinCamera(uint32_t uBin) const {
  if (uBin >= m_ShapeBinList.size()) {
    QEB_ASSERT(false && "Invalid bin specified");
    return nullptr;
  }
  return m_ShapeBinList[uBin].pCamera;
}

void XCullSortAction::Reset() {
  for (Bin& bin : m_ShapeBinList) {
    bin.items.clear();
    Hold(bin.pSortedCamera, nullptr);
  }
  m_uMatrixUsed = 0;
  m_uProjectionUsed = 0;
  m_uViewUsed = 0;
  m_uEmittedStamp = 0xFFFFFFFFu;
  m_LightRecords.clear();
  RewindLightSets();
  m_uSortKey = 0;
}

void XCullSortAction::ClearSceneFlags() {
  if (m_uFlagCount != 0)
    for (uint32_t i = m_uFlagLow; i <= m_uFlagHigh && i < m_Flags.size(); ++i) m_Flags[i] = 0;
  m_uFlagCount = 0;
  m_uFlagLow = m_Flags.empty() ? 0 : static_cast<uint32_t>(m_Flags.size() - 1);
  m_uFlagHigh = 0;
}

void XCullSortAction::SetSceneFlag(uint32_t uBin, uint8_t uFlag) {
  QEB_ASSERT(uBin < m_Flags.size() && "nBin<m_MaxNumberOfFlaggableScenes");
  PutSceneFlag(uBin, uFlag);
}

void XCullSortAction::SetSceneFlags(uint32_t uBinA, uint32_t uBinB, uint8_t uFlag) {
  QEB_ASSERT(uBinA < m_Flags.size() && "binA<m_MaxNumberOfFlaggableScenes");
  QEB_ASSERT(uBinB < m_Flags.size() && "binB<m_MaxNumberOfFlaggableScenes");
  QEB_ASSERT(uBinA < uBinB && "binA<binB");
  PutSceneFlag(uBinA, uFlag);
  PutSceneFlag(uBinB, uFlag);
}

void XCullSortAction::PutSceneFlag(uint32_t uBin, uint8_t uFlag) {
  // A bin past the flags has no byte to hold it: it stays out of the range.
  if (uBin >= m_Flags.size()) return;
  m_Flags[uBin] = uFlag;
  ++m_uFlagCount;
  m_uFlagLow = std::min(m_uFlagLow, uBin);
  m_uFlagHigh = std::max(m_uFlagHigh, uBin);
}

bool XCullSortAction::GrowPool(std::vector<XMatrixEntry*>& rPool, const QebClass* pClass) {
  // World-matrix entries come in blocks of 512, camera entries in blocks
  // of 32, so that a frame creates no engine object once the pools fit it.
  const uint32_t uBlock = pClass == &XMatrixEntry::c_class ? kMatrixEntryBlock : kCameraEntryBlock;
  rPool.reserve(rPool.size() + uBlock);
  for (uint32_t i = 0; i < uBlock; ++i) {
    IXUnknown* p = const_cast<QebClass*>(pClass)->CreateInstance();
    if (!p) return i != 0;
    p->AddRef();
    rPool.push_back(static_cast<XMatrixEntry*>(XContainerFromUnknown(p)));
  }
  return true;
}

XMatrixEntry* XCullSortAction::NextEntry(std::vector<XMatrixEntry*>& rPool, uint32_t& rUsed,
                                         const QebClass* pClass) {
  if (rUsed == rPool.size() && !GrowPool(rPool, pClass)) return nullptr;
  return rPool[rUsed++];
}

void XCullSortAction::AddShapeToBin(uint32_t uBin, XNode* pShape) {
  if (uBin >= m_ShapeBinList.size()) return;
  Bin& rBin = m_ShapeBinList[uBin];
  if (rBin.uMode == kSortOff) return;
  if (m_Lights.empty()) RewindLightSets();
  if (m_Lights[m_uLightIndex] != m_pCurrentLightSet) {
    // Only the set of the shape before is compared: a scope met again
    // later is appended again.
    if (m_pCurrentLightSet == m_pNoLightSet || !m_pCurrentLightSet) {
      m_uLightIndex = 0;
    } else {
      QEB_ASSERT(m_Lights.size() < kMaxLightSets && "m_Lights.size() < (1<<15)");
      if (m_Lights.size() >= kMaxLightSets) return;  // the shape is dropped: its index would not fit
      m_Lights.push_back(m_pCurrentLightSet);
      m_uLightIndex = static_cast<uint16_t>(m_Lights.size() - 1);
    }
  }
  if (m_uMatrixStamp != m_uEmittedStamp) {
    XMatrixEntry* pEntry = NextEntry(m_MatrixPool, m_uMatrixUsed, &XMatrixEntry::c_class);
    if (!pEntry) return;
    pEntry->m_Matrix = *m_pCurrentMatrix;
    if (m_bCullZeroScale) {
      const XMatrix4f& m = pEntry->m_Matrix;
      const float fVolume = std::sqrt(m.m11 * m.m11 + m.m12 * m.m12 + m.m13 * m.m13) *
                            std::sqrt(m.m21 * m.m21 + m.m22 * m.m22 + m.m23 * m.m23) *
                            std::sqrt(m.m31 * m.m31 + m.m32 * m.m32 + m.m33 * m.m33);
      if (fVolume < 1.1920929e-07f) {
        --m_uMatrixUsed;  // the entry goes back; the next shape tests again
        return;
      }
    }
    m_uEmittedStamp = m_uMatrixStamp;
  }
  rBin.items.push_back({m_uSortKey, pShape, 0.0f, m_uMatrixUsed - 1, m_uLightIndex, m_Band});
}

void XCullSortAction::FileLight(XPsLight* pLight) {
  XDrawLightRecord& r = m_LightRecords.emplace_back();
  r.pLight = pLight;
  r.World = *m_pCurrentMatrix;
}

void XCullSortAction::ComputeDepths(Bin& rBin, bool bRangedOnly) {
  const XMatrix4f* pView = rBin.pCamera ? &rBin.pCamera->GetViewMatrix() : nullptr;
  for (Item& item : rBin.items) {
    if (bRangedOnly && !item.band.bActive) continue;
    if (m_fFixedDepth != 0.0f) {
      item.fDepth = m_fFixedDepth;
      continue;
    }
    const XBoundSphere& s = item.pShape->m_Bounds;
    const XVector3f world = m_MatrixPool[item.uMatrix]->m_Matrix.TransformPoint(XVector3f{s.x, s.y, s.z});
    item.fDepth = pView ? pView->TransformPoint(world).z : world.z;
  }
}

bool XCullSortAction::EnsureResultsList() {
  if (!m_ResultsList.empty()) return true;
  IXUnknown* p = XDisplayList::c_class.CreateInstance();
  if (!p) return false;
  p->AddRef();
  m_ResultsList.push_back(static_cast<XDisplayList*>(XContainerFromUnknown(p)));
  return true;
}

void XCullSortAction::SetMaxDisplayLists(uint32_t uMaxDisplayLists) {
  QEB_ASSERT(uMaxDisplayLists > 0 && "uMaxDisplayLists > 0");
  if (!EnsureResultsList() || uMaxDisplayLists == 0) return;
  for (uint32_t i = 1; i < uMaxDisplayLists; ++i) {
    IXUnknown* p = XDisplayList::c_class.CreateInstance();
    if (!p) return;
    p->AddRef();
    m_ResultsList.push_back(static_cast<XDisplayList*>(XContainerFromUnknown(p)));
  }
}

XDisplayList* XCullSortAction::NextDisplayList() {
  if (!EnsureResultsList()) return nullptr;
  QEB_ASSERT(m_uNextDisplayListIndex < m_ResultsList.size() && "m_uNextDisplayListIndex < m_ResultsList.size()");
  // A pass that asks for more lists than it has refills the last one.
  const uint32_t uIndex = std::min<uint32_t>(m_uNextDisplayListIndex, static_cast<uint32_t>(m_ResultsList.size() - 1));
  XDisplayList* pList = QebCastToDisplayList(m_ResultsList[uIndex]);
  if (m_ResultsList.size() > 1 && m_uNextDisplayListIndex < m_ResultsList.size()) ++m_uNextDisplayListIndex;
  return pList;
}

XDisplayList* XCullSortAction::SortBins() {
  uint32_t uCapacity = 0;
  bool bCameraMissing = false;
  // A flagged bin that has items to write and no camera to give them is
  // left out: its items would have no view to be drawn in.
  auto bWritten = [](const Bin& rBin) { return !rBin.items.empty() && rBin.pCamera != nullptr; };
  if (m_uFlagCount != 0) {
    for (uint32_t b = m_uFlagLow; b <= m_uFlagHigh && b < m_ShapeBinList.size(); ++b) {
      if (!m_Flags[b]) continue;
      Bin& rBin = m_ShapeBinList[b];
      if (!rBin.items.empty() && !rBin.pCamera) {
        bCameraMissing = true;
        continue;
      }
      const bool bNewCamera = rBin.pCamera != rBin.pSortedCamera;
      switch (rBin.uMode) {
        case kSortByKey:
          // Every pass: the band test must never read a depth this pass
          // did not write, and the items were filed anew.
          if (rBin.pCamera) ComputeDepths(rBin, true);
          StableSortReusingBuffer(rBin.items, [](const Item& a, const Item& b) { return a.uKey < b.uKey; });
          break;
        case kSortBackToFront:
        case kSortFrontToBack: {
          if (rBin.uAppliedMode == rBin.uMode && !bNewCamera) break;
          if (bNewCamera) ComputeDepths(rBin, false);
          const bool bAscending = rBin.uMode == kSortBackToFront;
          StableSortReusingBuffer(rBin.items, [bAscending](const Item& a, const Item& b) {
            return bAscending ? a.fDepth < b.fDepth : a.fDepth > b.fDepth;
          });
          break;
        }
        case kSortNone:
          if (bNewCamera) ComputeDepths(rBin, true);
          break;
        case kSortOff:
          break;
        default:
          QEB_ASSERT(false);
          break;
      }
      rBin.uAppliedMode = rBin.uMode;
      Hold(rBin.pSortedCamera, rBin.pCamera);
      if (bWritten(rBin)) uCapacity += 5 * static_cast<uint32_t>(rBin.items.size()) + 2;
    }
  }
  QEB_ASSERT(!bCameraMissing && "A flagged bin holds items but has no camera: its items are not drawn");
  XDisplayList* pList = NextDisplayList();
  if (!pList) return nullptr;
  if (uCapacity == 0) {
    XMFImpl::Resize(&pList->m_Children, 0, sizeof(void*), XMFImpl::kDiscard);
    return pList;
  }
  auto** ppOut =
      reinterpret_cast<IXUnknown**>(XMFImpl::Resize(&pList->m_Children, uCapacity, sizeof(void*), XMFImpl::kDiscard));
  if (!ppOut) return pList;
  uint32_t n = 0;
  const XMatrix4f* pLastProjection = nullptr;
  const XMatrix4f* pLastView = nullptr;
  uint32_t uLastMatrix = 0xFFFFFFFFu;
  uint32_t uLastLightSet = 0;  // so the empty scope is never written first
  auto put = [&](XContainer* p) { ppOut[n++] = static_cast<IXSerializable*>(p); };
  for (uint32_t b = m_uFlagLow; b <= m_uFlagHigh && b < m_ShapeBinList.size(); ++b) {
    if (!m_Flags[b]) continue;
    Bin& rBin = m_ShapeBinList[b];
    if (!bWritten(rBin) || rBin.uMode == kSortOff) continue;
    for (const Item& item : rBin.items) {
      if (item.band.bActive && !(item.band.fMin <= item.fDepth && item.fDepth < item.band.fMax)) continue;
      const XMatrix4f* pProjection = &rBin.pCamera->GetProjectionMatrix();
      if (pProjection != pLastProjection) {
        if (XMatrixEntry* p = NextEntry(m_ProjectionPool, m_uProjectionUsed, &XProjectionMatrixEntry::c_class)) {
          p->m_Matrix = *pProjection;
          put(p);
        }
        pLastProjection = pProjection;
      }
      const XMatrix4f* pView = &rBin.pCamera->GetViewMatrix();
      if (pView != pLastView) {
        if (XMatrixEntry* p = NextEntry(m_ViewPool, m_uViewUsed, &XViewMatrixEntry::c_class)) {
          p->m_Matrix = *pView;
          put(p);
        }
        pLastView = pView;
      }
      if (item.uMatrix != uLastMatrix) {
        put(m_MatrixPool[item.uMatrix]);
        uLastMatrix = item.uMatrix;
      }
      if (item.uLightSet != uLastLightSet && item.uLightSet < m_Lights.size() && m_Lights[item.uLightSet]) {
        put(m_Lights[item.uLightSet]);
        uLastLightSet = item.uLightSet;
      }
      put(item.pShape);
    }
    QEB_ASSERT(n <= uCapacity && "uint(pInfo->m_ppChildren - pInfo->m_ppStart) <= pInfo->m_nMaxCount");
  }
  XMFImpl::Resize(&pList->m_Children, n, sizeof(void*), 0);
  return pList;
}

XDisplayList* QebCastToDisplayList(XContainer* pObj) {
  if (!pObj) return nullptr;
  if (!pObj->GetClass()->IsKindOf(&XDisplayList::c_class)) {
    QEB_ASSERT(false && "pObj->GetClass()->IsKindOf(&T::c_class)");
    return nullptr;
  }
  return static_cast<XDisplayList*>(pObj);
}

// ---------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------

namespace {

XCullSortAction* CullOf(XActionBase* a) { return static_cast<XCullSortAction*>(XAction::FromBase(a)); }

HRESULT CullInteriorNode(XActionBase* a, XContainer* p) { return QebActionVisitChildren(a, p); }

HRESULT CullGroup(XActionBase* a, XContainer* p) {
  auto* pGroup = static_cast<XGroup*>(p);
  if (pGroup->HasObjectFlag(XGroup::kObjectFlagHidden)) return 0;
  // A frozen group's skins keep their poses.
  XCullSortAction* c = CullOf(a);
  const bool bSkinUpdate = c->m_bSkinUpdate;
  if (pGroup->HasObjectFlag(XGroup::kObjectFlagFrozen)) c->m_bSkinUpdate = false;
  HRESULT hr = 0;
  if (!pGroup->m_pCore) {
    hr = QebActionVisitChildren(a, pGroup);
  } else {
    a->m_pLinkedParent = pGroup;
    hr = QebActionVisit(a, pGroup->m_pCore);
  }
  c->m_bSkinUpdate = bSkinUpdate;
  return hr;
}

HRESULT CullMatrix(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pMatrix = static_cast<XMatrix*>(p);
  XContainer* pParent = a->m_pLinkedParent;
  XMatrix4f world;
  world.SetProduct(pMatrix->m_Matrix, *c->m_pCurrentMatrix);
  if (p->GetClass()->IsKindOf(&XViewPlaneAlignTransform::c_class)) {
    const XVector3f& s = static_cast<XTransform*>(p)->m_Scale;
    world.m11 = s.x, world.m12 = 0.0f, world.m13 = 0.0f;
    world.m21 = 0.0f, world.m22 = s.y, world.m23 = 0.0f;
    world.m31 = 0.0f, world.m32 = 0.0f, world.m33 = s.z;
  }
  const XMatrix4f* pSaved = c->m_pCurrentMatrix;
  ++c->m_uMatrixStamp;
  c->m_pCurrentMatrix = &world;
  const HRESULT hr = pParent ? QebActionVisitChildren(a, pParent) : 0;
  ++c->m_uMatrixStamp;
  c->m_pCurrentMatrix = pSaved;
  return hr;
}

// A group's light scope (a scene layer's own group has one) is in force for
// the shapes filed while the group's children are culled.
HRESULT CullLightScope(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  XContainer* pParent = a->m_pLinkedParent;
  XLightScope* pSaved = c->m_pCurrentLightSet;
  c->m_pCurrentLightSet = static_cast<XLightScope*>(p);
  const HRESULT hr = pParent ? QebActionVisitChildren(a, pParent) : 0;
  c->m_pCurrentLightSet = pSaved;
  return hr;
}

// A light: its name hash when not known yet; an enabled light captures the
// world matrix it is met under and is filed as a light record.
HRESULT CullPsLight(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pLight = static_cast<XPsLight*>(p);
  if (pLight->m_LightNameHash == 0) pLight->m_LightNameHash = XPsLight::HashName(pLight->m_Name.c_str());
  if (pLight->m_Enable) {
    pLight->m_CapturedTransform = *c->m_pCurrentMatrix;
    c->FileLight(pLight);
  }
  return 0;
}

// What a class would do under an action that binds nothing of its own
// (the walk of a core, a switch, a platform selector).
HRESULT CullStandard(XActionBase* a, XContainer* p) {
  return XAction::c_class.GetMethod(p->GetContainerId())(a, p);
}

// The child the selector names, when the remembered group has it.
HRESULT CullChildSelector(XActionBase* a, XContainer* p) {
  XContainer* pGroup = a->m_pLinkedParent;
  if (!pGroup) return 0;
  QebArray* pChildren = static_cast<XInteriorNode*>(pGroup)->m_Children;
  const uint32_t uChild = static_cast<XChildSelector*>(p)->m_SelectedChild;
  return uChild < XSListCount(pChildren) ? QebActionVisit(a, XSListEntry(pChildren, uChild)) : 0;
}

// One child of the remembered group: the level of detail rounded down into
// the child list (a level that is no number shows the first child).
HRESULT CullDetail(XActionBase* a, XContainer* p) {
  XContainer* pGroup = a->m_pLinkedParent;
  if (!pGroup) return 0;
  QebArray* pChildren = static_cast<XInteriorNode*>(pGroup)->m_Children;
  const uint32_t uCount = XSListCount(pChildren);
  if (uCount == 0) return 0;
  const float fLevel = std::floor(static_cast<XDetail*>(p)->m_Detail);
  uint32_t uChild = 0;
  if (fLevel >= static_cast<float>(uCount - 1))
    uChild = uCount - 1;
  else if (fLevel > 0.0f)
    uChild = static_cast<uint32_t>(fLevel);
  return QebActionVisit(a, XSListEntry(pChildren, uChild));
}

// Distance bands: child i is drawn from the band's lower end (the end of the
// band before, -1e38 for the first) up to "Range"[i]; children past the
// shorter of the two lists are not visited. An inner switch's bands replace
// this one's for its subtree.
HRESULT CullDetailSwitch(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  XContainer* pGroup = a->m_pLinkedParent;
  if (!pGroup) return 0;
  QebArray* pChildren = static_cast<XInteriorNode*>(pGroup)->m_Children;
  const QebArray* pRange = static_cast<XDetailSwitch*>(p)->m_Range;
  const uint32_t uRanges = pRange ? pRange->GetElementCount() : 0;
  const uint32_t n = std::min(XSListCount(pChildren), uRanges);
  const XCullSortAction::Band saved = c->m_Band;
  c->m_Band.bActive = true;
  c->m_Band.fMin = -1.0e38f;
  HRESULT hr = 0;
  for (uint32_t i = 0; i < n; ++i) {
    float fMax = 0.0f;
    std::memcpy(&fMax, pRange->GetElements() + i * sizeof(float), sizeof(float));
    c->m_Band.fMax = fMax;
    hr = QebActionVisit(a, XSListEntry(pChildren, i));
    if (hr < 0) break;
    c->m_Band.fMin = fMax;
  }
  c->m_Band = saved;
  return hr < 0 ? hr : 0;
}

// The render-bin groups walk as groups.
HRESULT CullBinGroup(XActionBase* a, XContainer* p) { return QebActionCallClassMethod(a, p, &XGroup::c_class); }

// An emitter draws itself (in the opaque class's bin), then its children
// are culled.
HRESULT CullPfxEmitter(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pEmitter = static_cast<XPfxEmitterBase*>(p);
  c->AddShapeToBin(c->GetGeomClassBin(0), pEmitter);
  QebActionVisitList(a, pEmitter->m_Children, false);
  return 0;
}

// A particle set's emitter is asked with the shape that draws the set:
// its answer S_FALSE skips the shape.
HRESULT CullParticleSet(XActionBase* a, XContainer* p) {
  if (XContainer* pEmitter = static_cast<XPsParticleSet*>(p)->m_pEmitter) return QebActionVisit(a, pEmitter);
  return 0;
}

HRESULT CullShape(XActionBase* a, XContainer* p);

// A platform shape: its particle set's emitter first (which may skip the
// shape: an emitter with nothing to show); a shape of another
// pass than the filter's is dropped; the shape takes its shader's
// transparency class before its bin is chosen.
HRESULT CullPsShape(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pShape = static_cast<XPsShape*>(p);
  if (pShape->m_pGeometry && pShape->m_pGeometry->GetClass()->IsKindOf(&XPsParticleSet::c_class) &&
      QebActionVisit(a, pShape->m_pGeometry) == S_FALSE)
    return 0;
  uint32_t uFilter = 0;
  c->GetPassFilter(&uFilter);
  if (pShape->m_PassTag != 0 && uFilter != 0 && pShape->m_PassTag != uFilter) return 0;
  if (pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XShader::c_class))
    pShape->m_Flags = (pShape->m_Flags & ~6u) | (static_cast<XShader*>(pShape->m_pShader)->m_Flags & 6u);
  return CullShape(a, p);
}

HRESULT CullShape(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pShape = static_cast<XShape*>(p);
  const uint32_t uClass = ((pShape->m_Flags >> 1) & 3u) == 1u ? 1u : 0u;
  if (pShape->m_pShader)
    QebActionVisit(a, pShape->m_pShader);
  else
    c->m_uSortKey = 0;
  c->AddShapeToBin(c->GetGeomClassBin(uClass), pShape);
  return 0;
}

// A bone takes its pose under the current world matrix; its children are
// culled under the same matrix.
HRESULT CullBone(XActionBase* a, XContainer* p) {
  auto* pBone = static_cast<XBone*>(p);
  pBone->m_Transform.SetProduct(pBone->m_PoseMatrix, *CullOf(a)->m_pCurrentMatrix);
  return XSListCount(pBone->m_Children) != 0 ? QebActionVisitChildren(a, pBone) : 0;
}

// A visible skin brings its skeleton up to date once per frame stamp (and
// once per pass when consecutive skins share it), then its children are
// culled.
HRESULT CullSkin(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pSkin = static_cast<XSkin*>(p);
  if (pSkin->m_Visible == 0 || pSkin->m_Visible > 127) return 0;
  if (pSkin->m_Skeleton && c->m_bSkinUpdate && pSkin->m_LastFrameProcessed != c->GetFrameStamp()) {
    pSkin->m_LastFrameProcessed = c->GetFrameStamp();
    if (pSkin->m_Skeleton != c->m_pLastSkeleton) {
      QebActionVisit(a, pSkin->m_Skeleton);
      c->m_pLastSkeleton = pSkin->m_Skeleton;
    }
  }
  return QebActionVisitChildren(a, pSkin);
}

// A skinned shape writes its bones' transforms into its palette (one 4 x 3
// matrix per bone) once per frame stamp, then is filed as any shape.
HRESULT CullPsSkinShape(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pShape = static_cast<XPsSkinShape*>(p);
  if (pShape->m_LastFrameProcessed != c->GetFrameStamp()) {
    pShape->m_LastFrameProcessed = c->GetFrameStamp();
    const uint32_t uBones = XSListCount(pShape->m_Bones);
    auto* pPalette = static_cast<uint8_t*>(
        XMFImpl::Resize(&pShape->m_BoneTransforms, uBones * sizeof(XMatrix43f), 1, XMFImpl::kDiscard));
    for (uint32_t i = 0; pPalette && i < uBones; ++i) {
      XMatrix43f m;
      XContainer* pBone = XSListEntry(pShape->m_Bones, i);
      if (pBone && pBone->GetClass()->IsKindOf(&XBone::c_class)) m.Set(static_cast<XBone*>(pBone)->m_Transform);
      std::memcpy(pPalette + i * sizeof(XMatrix43f), &m, sizeof(XMatrix43f));
    }
  }
  return CullPsShape(a, p);
}

// The matrix that takes a mirrored placement's rotation back to a proper
// one: a flip of x followed by a half turn about y (z flipped).
const XMatrix4f& EffectMirror() {
  static const XMatrix4f s_Mirror = [] {
    XMatrix4f m;
    m.SetScale(-1.0f, 1.0f, 1.0f);
    m.PostRotateY(3.14159265f);
    return m;
  }();
  return s_Mirror;
}

// A particle effect: its world placement (the current matrix, then its own
// rotation about x, y and z and its position) is given to it, it is updated
// with the action's time, and while it is active its particle shapes are
// held back for the end of the walk (their shaders visited for the key) and
// its other children culled.
HRESULT CullPfxEffect(XActionBase* a, XContainer* p) {
  XCullSortAction* c = CullOf(a);
  auto* pEffect = static_cast<XPfxEffectBase*>(p);
  if (!pEffect->m_bEnabled) return 0;
  const XMatrix4f& w = *c->m_pCurrentMatrix;
  // Mirrored when the third row is far from the cross product of the first two.
  const float dx = w.m31 - (w.m12 * w.m23 - w.m13 * w.m22);
  const float dy = w.m32 - (w.m13 * w.m21 - w.m11 * w.m23);
  const float dz = w.m33 - (w.m11 * w.m22 - w.m12 * w.m21);
  const bool bMirrored = std::fabs(dx + dy + dz) > 1.0f;
  XMatrix4f placed = w;
  placed.PostRotateX(pEffect->m_EffectRotation.x);
  placed.PostRotateY(pEffect->m_EffectRotation.y);
  placed.PostRotateZ(pEffect->m_EffectRotation.z);
  placed.PostTranslate(pEffect->m_EffectPosition.x, pEffect->m_EffectPosition.y, pEffect->m_EffectPosition.z);
  pEffect->m_EffectWsPosition = {placed.m41, placed.m42, placed.m43};
  if (!bMirrored) {
    pEffect->m_EffectWsRotation.SetFromMatrix(placed);
  } else {
    XMatrix4f unmirrored;
    unmirrored.SetProduct(placed, EffectMirror());
    XQuat q;
    q.SetFromMatrix(unmirrored);
    const float fLength = std::sqrt(q.Dot(q));
    if (fLength > 0.0f) q = XQuat{q.x / fLength, q.y / fLength, q.z / fLength, q.w / fLength};
    pEffect->m_EffectWsRotation = q;
  }
  pEffect->UpdateEffect(c->GetTime());
  if (!pEffect->IsActive()) return 0;
  for (uint32_t i = 0; i < XSListCount(pEffect->m_Children); ++i) {
    XContainer* pChild = XSListEntry(pEffect->m_Children, i);
    if (!pChild) continue;
    if (pChild->GetClass()->IsKindOf(&XPsShape::c_class)) {
      auto* pShape = static_cast<XPsShape*>(pChild);
      if (!pShape->m_pShader) continue;  // a particle shape draws with its shader
      QebActionVisit(a, pShape->m_pShader);
      c->HoldParticleShape(pShape);
    } else {
      QebActionVisit(a, pChild);
    }
  }
  return 0;
}

HRESULT CullShaderInstance(XActionBase* a, XContainer* p) {
  const auto uAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu);
  const uint32_t uFold = (uAddress >> 16) ^ (uAddress & 0xFFFFu);
  XCullSortAction* c = CullOf(a);
  c->m_uSortKey = (uFold << 16) | (c->m_uSortKey & 0xFFFFu);
  return 0;
}

HRESULT CullNothing(XActionBase*, XContainer*) { return 0; }

const XActionMethodBinding kXCullSortActionMethods[] = {
    {&CLSID_XInteriorNode, &CullInteriorNode, 1, 0},
    {&CLSID_XGroup, &CullGroup, 1, 0},
    {&CLSID_XMatrix, &CullMatrix, 1, 0},
    {&CLSID_XLightScope, &CullLightScope, 1, 0},
    {&CLSID_XPsLight, &CullPsLight, 1, 0},
    {&CLSID_XShape, &CullShape, 1, 0},
    {&CLSID_XPsShape, &CullPsShape, 1, 0},
    {&CLSID_XPsSkinShape, &CullPsSkinShape, 1, 0},
    {&CLSID_XBone, &CullBone, 1, 0},
    {&CLSID_XSkin, &CullSkin, 1, 0},
    {&CLSID_XPfxEffectBase, &CullPfxEffect, 1, 0},
    {&CLSID_XPsShaderInstance, &CullShaderInstance, 1, 0},
    {&CLSID_XCore, &CullStandard, 1, 0},
    {&CLSID_XSwitch, &CullStandard, 1, 0},
    {&CLSID_XPlatformSelector, &CullStandard, 1, 0},
    {&CLSID_XChildSelector, &CullChildSelector, 1, 0},
    {&CLSID_XDetail, &CullDetail, 1, 0},
    {&CLSID_XDetailSwitch, &CullDetailSwitch, 1, 0},
    {&CLSID_XBinSelector, &CullBinGroup, 1, 0},
    {&CLSID_XBinModifier, &CullBinGroup, 1, 0},
    {&CLSID_XPfxEmitterBase, &CullPfxEmitter, 1, 0},
    {&CLSID_XPsParticleSet, &CullParticleSet, 1, 0},
    {&CLSID_XNode, &CullNothing, 1, 0},
    {&CLSID_XGeometry, &CullNothing, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCullSortActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCullSortAction, "XCullSortAction_Methods",
    nullptr, kXCullSortActionMethods,    0};

}  // namespace

void XS_RegisterCullSortMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCullSortActionMethodsNode);
}
