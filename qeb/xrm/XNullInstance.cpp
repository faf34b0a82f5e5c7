/*
 * Places an empty root group in a single render layer and takes it down again. Initialise builds
 * the group, ties the instance to its descriptor and appends the group to the layer's children. At
 * the end of its life OnFinalRelease runs the base release and hands the instance to the resource
 * manager, while FreeToPool returns it through its descriptor.
 */
#include "qeb/xrm/XNullInstance.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"

XNullInstance::XNullInstance() { ++c_uConstructed; }

XNullInstance::~XNullInstance() {
  QEB_ASSERT(m_uRefs == 0);
  --c_uConstructed;
}

HRESULT XNullInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                  bool bRealtime) {
  XGraphBasedInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_Null);
  QEB_ASSERT(pDescriptor->IsLoaded());
  const XString strName = XString("Instance-N-") + pDescriptor->GetId();
  if (!BuildRootGroup(strName.c_str(), false)) return E_FAIL;
  SetDescriptor(pDescriptor);
  // The whole text is one layer's name: a text naming no single layer
  // joins none rather than reaching for a missing layer.
  HRESULT hr = 0;
  SceneLayer* pLayer = FindLayer(pszLayerNames);
  if (pLayer && pLayer->GetGroup()) {
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(m_pRootGroup));
    m_Layers[0] = pLayer->GetIndex();
    // -1 ends the list of layer indices, so an instance in no layer has it in the first slot.
    m_Layers[1] = -1;
  } else {
    QebPrintf("XNullInstance: '%s' names no single layer; the instance stands in none\n",
              pszLayerNames ? pszLayerNames : "(null)");
    m_Layers[0] = -1;
    // Only the result records the failure: the instance is still set up fully, made visible and
    // counted.
    hr = E_FAIL;
  }
  SetVisibleBit(true);
  m_pOwner = nullptr;
  m_bTransformInSync = 1;
  m_bRegistered = 0;
  ++c_uInitialised;
  return hr;
}

HRESULT XNullInstance::Update(float) { return E_NOTIMPL; }

uint8_t XNullInstance::GetSectionId() const {
  QEB_ASSERT(m_pDescriptor != 0);
  return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0;
}

XTransform* XNullInstance::GetTransformForEdit() {
  // Initialise marks the transform as in sync; handing it out for edits withdraws that. The result
  // is null when there is no root transform.
  m_bTransformInSync = 0;
  XTransform* p = GetRootTransform();
  if (p) p->ClearChanged();
  return p;
}

HRESULT XNullInstance::OnFinalRelease() {
  if (m_bRegistered) {
    if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance)
      pGrm->UnregisterForUpdate(this);
    m_bRegistered = 0;
  }
  const HRESULT hr = XGraphBasedInstance::OnFinalRelease();
  // Comes last because the instance may be given up here; hr is held in a local so that no member
  // is read afterwards.
  XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

HRESULT XNullInstance::FreeToPool() {
  if (m_pDescriptor) m_pDescriptor->DestroyInstance(this);
  // The counter is static, so changing it does not touch the instance just handed back.
  --c_uInitialised;
  return 0;
}
