/*
 * Keeps the state that resource kinds share: reference count, descriptor, layers, transform and
 * the owner and child links. A transform change runs through SetTransformPart, which applies it to
 * this instance and then hands each child a new parent matrix and makes it recompute, so changes
 * flow down the tree. AttachChild and DetachChild keep the child list and the child's owner
 * pointer in step. When the count reaches zero, OnFinalRelease tells the descriptor, cuts the
 * links and resets the transform, but does not delete the object.
 */
#include "qeb/xrm/XResourceInstance.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/SceneScript.h"

XResourceInstance::XResourceInstance() {
  // -1 ends the layer list, so a new instance has no layers until Initialise runs.
  for (int32_t& i : m_Layers) i = -1;
}

XResourceInstance::~XResourceInstance() { ReleaseDescriptor(); }

HRESULT XResourceInstance::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOINTERFACE;
}

uint32_t XResourceInstance::AddRef() {
  QEB_ASSERT(m_uRefs != 0x3fff);
  m_uRefs = static_cast<uint16_t>((m_uRefs + 1) & 0x3fff);
  return m_uRefs;
}

uint32_t XResourceInstance::Release() {
  QEB_ASSERT(m_uRefs > 0);
  // An extra Release leaves the count at 0 and does not run OnFinalRelease again.
  if (m_uRefs == 0) return 0;
  --m_uRefs;
  if (m_uRefs == 0) OnFinalRelease();
  // The count is read again after OnFinalRelease, so an override must not free the instance's
  // memory.
  return m_uRefs;
}

// Sets the pointer only. The owner's child list is the business of AttachChild and DetachChild.
HRESULT XResourceInstance::SetOwner(XResourceInstance* pOwner) {
  m_pOwner = pOwner;
  return 0;
}

HRESULT XResourceInstance::Initialise(XBaseResourceDescriptor*, const char* pszLayerNames, bool bRealtime) {
  // Indices are gathered here first, so a list with too many layers returns before m_Layers or the
  // realtime bit changes.
  int32_t layers[kSceneRefsMax];
  uint32_t uCount = 0;
  bool bMissing = false;
  if (pszLayerNames) {
    const SceneScript* pScript =
        XGraphicalResourceManager::c_pTheInstance ? XGraphicalResourceManager::c_pTheInstance->GetSceneScript() : nullptr;
    const char* p = pszLayerNames;
    while (true) {
      const char* pEnd = std::strchr(p, ',');
      // Names are cut at commas and not trimmed: "sky,world" gives lengths 3 and 5. An empty
      // string still counts as one empty name to look up.
      const size_t uLength = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
      const XString strName(p, static_cast<uint32_t>(uLength));
      const int32_t iIndex = pScript ? pScript->GetLayerIndex(strName.c_str()) : -1;
      if (iIndex < 0) {
        bMissing = true;
      } else {
        // Nine layers fit, because the tenth slot must stay free for the closing -1.
        if (uCount + 1 >= kSceneRefsMax) {
          QebAssertFailed(__FILE__, __LINE__, "Maximum number of layers exceeded");
          return E_FAIL;
        }
        layers[uCount++] = iIndex;
      }
      if (!pEnd) break;
      p = pEnd + 1;
    }
  }
  for (uint32_t i = 0; i < uCount; ++i) m_Layers[i] = layers[i];
  m_Layers[uCount] = -1;
  m_uState = static_cast<uint8_t>(bRealtime ? (m_uState | kStateRealtime) : (m_uState & ~kStateRealtime));
  return bMissing ? E_FAIL : 0;
}

HRESULT XResourceInstance::SetPoolIndex(uint16_t uIndex) {
  m_uPoolIndex = uIndex;
  return 0;
}

void XResourceInstance::ReleaseDescriptor() {
  XBaseResourceDescriptor* p = m_pDescriptor;
  // Cleared before the Release, so code run by that call no longer finds the descriptor here.
  m_pDescriptor = nullptr;
  if (p) p->Release();
}

void XResourceInstance::ReturnToDescriptor() {
  XBaseResourceDescriptor* pDescriptor = m_pDescriptor;
  if (!pDescriptor) return;
  // This temporary reference keeps pDescriptor valid through DestroyInstance and after the
  // instance's own reference is dropped.
  pDescriptor->AddRef();
  pDescriptor->DestroyInstance(this);
  ReleaseDescriptor();
  pDescriptor->Release();
}

void XResourceInstance::SetDescriptor(XBaseResourceDescriptor* pDescriptor) {
  // Added first, so setting the current descriptor again cannot release its last reference.
  if (pDescriptor) pDescriptor->AddRef();
  ReleaseDescriptor();
  m_pDescriptor = pDescriptor;
}

HRESULT XResourceInstance::SetInheritFlags(uint8_t uFlags) {
  if (uFlags == m_uInheritFlags) return 0;
  m_uInheritFlags = uFlags;
  // The position is unchanged; forcing it is the way to send new matrices to the children.
  SetPosition(m_Position, true);
  return 0;
}

XMatrix43f XResourceInstance::BuildLocalMatrix(const XVector3f& r, const XVector3f& s, const XVector3f& t) {
  float sx, cx, sy, cy, sz, cz;
  XMath::SinCos(r.x, &sx, &cx);
  XMath::SinCos(r.y, &sy, &cy);
  XMath::SinCos(r.z, &sz, &cz);
  XMatrix43f m;
  // Vectors are rows here, with the translation in the fourth row, so scale acts before rotation.
  // A quarter turn about Z with unit scale gives m11 = 0 and m12 = 1, which turns the X axis to Y.
  m.m11 = cy * cz * s.x;
  m.m12 = cy * sz * s.x;
  m.m13 = -sy * s.x;
  m.m21 = (sx * sy * cz - cx * sz) * s.y;
  m.m22 = (sx * sy * sz + cx * cz) * s.y;
  m.m23 = sx * cy * s.y;
  m.m31 = (cx * sy * cz + sx * sz) * s.z;
  m.m32 = (cx * sy * sz - sx * cz) * s.z;
  m.m33 = cx * cy * s.z;
  m.m41 = t.x;
  m.m42 = t.y;
  m.m43 = t.z;
  return m;
}

XMatrix43f XResourceInstance::BuildChildMatrix(const XMatrix43f& world) const {
  if (m_uInheritFlags == kInheritAll) return world;
  const XVector3f zero{};
  const XVector3f one{1.0f, 1.0f, 1.0f};
  // The flags filter only this instance's own parts; its owner's matrix still comes in whole.
  // Flags 5, translation and scale, build the matrix with zero rotation.
  XMatrix43f m = BuildLocalMatrix((m_uInheritFlags & kInheritRotation) ? m_Rotation : zero,
                                  (m_uInheritFlags & kInheritScale) ? m_Scale : one,
                                  (m_uInheritFlags & kInheritTranslation) ? m_Position : zero);
  if (m_pOwner) m.SetProduct(m, m_ParentMatrix);
  return m;
}

HRESULT XResourceInstance::SetTransformPart(XVector3f& rField, const XVector3f& v, bool bForce,
                                            HRESULT (XResourceInstance::*pfnApply)(const XVector3f&)) {
  if (!bForce && rField.x == v.x && rField.y == v.y && rField.z == v.z) return 0;
  rField = v;
  // A lone instance needs just the changed part; with an owner or children the full world matrix
  // is applied instead.
  if (!m_pOwner && m_children.empty()) return (this->*pfnApply)(v);
  XMatrix43f world;
  GetWorldMatrix(world);
  const HRESULT hr = ApplyMatrix(world);
  const XMatrix43f child = BuildChildMatrix(world);
  // Indexing: a child's update may not change this list, but stay in range.
  for (size_t i = 0; i < m_children.size(); ++i) {
    XResourceInstance* pChild = m_children[i];
    // The parent matrix must be in place first, because the forced SetPosition reads it and then
    // does the same for the child's own children.
    pChild->SetParentMatrix(child);
    pChild->SetPosition(pChild->GetPosition(), true);
  }
  return hr;
}

HRESULT XResourceInstance::SetPosition(const XVector3f& v, bool bForce) {
  return SetTransformPart(m_Position, v, bForce, &XResourceInstance::ApplyPosition);
}
HRESULT XResourceInstance::SetRotation(const XVector3f& v, bool bForce) {
  return SetTransformPart(m_Rotation, v, bForce, &XResourceInstance::ApplyRotation);
}
HRESULT XResourceInstance::SetScale(const XVector3f& v, bool bForce) {
  return SetTransformPart(m_Scale, v, bForce, &XResourceInstance::ApplyScale);
}

void XResourceInstance::SetVisibleBit(bool bVisible) {
  m_uState = static_cast<uint8_t>(bVisible ? (m_uState | kStateVisible) : (m_uState & ~kStateVisible));
}

HRESULT XResourceInstance::SetVisible(bool bVisible) {
  if (bVisible == IsVisible()) return 0;
  // The bit is already updated when OnVisibilityChanged runs, and an unchanged value does not
  // reach it.
  SetVisibleBit(bVisible);
  return OnVisibilityChanged(bVisible);
}

HRESULT XResourceInstance::AttachChild(XResourceInstance* pChild, const char*) {
  if (!pChild) return E_INVALIDARG;
  QEB_ASSERT(pChild->GetAttached() == false);
  m_children.push_back(pChild);
  // The owner has to be set before the forced SetPosition, or the child would ignore the parent
  // matrix it is given.
  pChild->SetOwner(this);
  SetPosition(m_Position, true);
  return 0;
}

HRESULT XResourceInstance::DetachChild(XResourceInstance* pChild) {
  auto it = std::find(m_children.begin(), m_children.end(), pChild);
  if (it == m_children.end()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  m_children.erase(it);
  // The child's m_ParentMatrix keeps its old value, but GetWorldMatrix and BuildChildMatrix skip
  // it without an owner.
  pChild->SetOwner(nullptr);
  return 0;
}

XResourceInstance* XResourceInstance::GetChild(uint32_t uChildIndex) const {
  QEB_ASSERT(uChildIndex < m_children.size());
  return uChildIndex < m_children.size() ? m_children[uChildIndex] : nullptr;
}

HRESULT XResourceInstance::GetWorldMatrix(XMatrix43f& rOut) const {
  rOut = BuildLocalMatrix(m_Rotation, m_Scale, m_Position);
  // With no rotation and unit scale, a child at x = 2 under an owner at x = 10 ends at x = 12.
  if (m_pOwner) rOut.SetProduct(rOut, m_ParentMatrix);
  return 0;
}

HRESULT XResourceInstance::SetParentMatrix(const XMatrix43f& m) {
  m_ParentMatrix = m;
  return 0;
}

const XString& XResourceInstance::GetLayerNames(XString& rOut) const {
  rOut = "";
  const SceneScript* pScript =
      XGraphicalResourceManager::c_pTheInstance ? XGraphicalResourceManager::c_pTheInstance->GetSceneScript() : nullptr;
  for (uint32_t i = 0; i < kSceneRefsMax && m_Layers[i] != -1; ++i) {
    const SceneLayer* pLayer = (pScript && static_cast<uint32_t>(m_Layers[i]) < pScript->GetNumLayers())
                                   ? pScript->GetLayer(static_cast<uint32_t>(m_Layers[i]))
                                   : nullptr;
    // The comma is added even when a layer cannot be resolved, so two unknown layers give ",".
    if (i != 0) rOut += ",";
    if (pLayer) rOut += pLayer->GetName();
  }
  return rOut;
}

HRESULT XResourceInstance::OnFinalRelease() {
  HRESULT hrAnswer = 0;
  if (m_pDescriptor) m_pDescriptor->OnInstanceReleased(this);
  if (m_pOwner) {
    const HRESULT hr = m_pOwner->DetachChild(this);
    if (hr < 0) {
      QEB_ASSERT(false);
      hrAnswer = hr;
    }
  }
  // Children are only unlinked, not released, since the list holds no references.
  while (!m_children.empty()) {
    XResourceInstance* pChild = m_children.front();
    if (DetachChild(pChild) < 0) m_children.erase(m_children.begin());  // never loop on a stranger
  }
  m_Position = XVector3f{};
  m_Rotation = XVector3f{};
  m_Scale = XVector3f{1.0f, 1.0f, 1.0f};
  // Swapping with an empty vector also frees the storage, which clear() would keep.
  std::vector<XResourceInstance*>().swap(m_children);
  return hrAnswer;
}
