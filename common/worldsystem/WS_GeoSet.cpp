/*
 * Builds the drawable of one landscape layer and takes it down again. Create asks the resource
 * manager for the layer's instance, and while that is being made the layer's callback runs, finds
 * the set through the world's baker and calls CreateLandscapeGeometry on it. The baker must
 * therefore already hold the layer when Create is called. The set keeps its own counted reference
 * to each part it may change or must remove later, and Release gives them all back.
 */
#include "common/worldsystem/WS_GeoSet.h"

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_Geometry.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XUniform.h"

namespace WS_GeoSetImpl {

// Indexed by baked layer number minus one, so the order of the rows matters. The third column
// carries the names of the static callbacks below.
const WS_GeoSet::LayerNames kLayers[3] = {
    {"WSLandscapeBG", "FWDP_Transparent:WS_LandscapeBG", "CreateWSLayerBG", "WSLandscapeBGShape",
     "Root.System.WSLandscapeBGV.Vert", "Root.System.WSLandscapeBGF.Frag"},
    {"WSLandscapeMID", "FWDP_Transparent:WS_LandscapeMID", "CreateWSLayerMID", "WSLandscapeMIDShape",
     "Root.System.WSLandscapeV.Vert", "Root.System.WSLandscapeF.Frag"},
    {"WSLandscapeFG", "FWDP_Transparent:WS_LandscapeFG", "CreateWSLayerFG", "WSLandscapeFGShape",
     "Root.System.WSLandscapeFGV.Vert", "Root.System.WSLandscapeFGF.Frag"},
};

template <class T>
void Drop(T*& p) {
  if (p) p->Release();
  // Clearing the pointer makes a second Drop of the same field do nothing.
  p = nullptr;
}

// Hands the new object to the field, releasing what it held.
template <class T>
void Replace(T*& rField, T* pNew) {
  // Takes over the caller's reference without adding one: a newly made object can be passed
  // directly, but a borrowed one needs its own AddRef.
  if (rField) rField->Release();
  rField = pNew;
}

void AppendTo(XContainer* pOwner, QebArray** ppList, XContainer* pItem) {
  // The list is named by its byte offset within the owner, so ppList must point at a field of
  // pOwner itself.
  XMFImpl::AppendInterface(
      pOwner, static_cast<uint32_t>(reinterpret_cast<uint8_t*>(ppList) - reinterpret_cast<uint8_t*>(pOwner)),
      static_cast<IXSerializable*>(pItem));
}

int32_t RunCallback(int32_t iLayer, XContainer* pInstance, const char* pszFailure) {
  // The callback is given only the instance, so the set is looked up by layer number. A missing
  // world, baker or layer all end in the same report and a result of 1; success is 0.
  WS_System* pWorld = WS_System::PeekInstance();
  WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  WS_BakedLayer* pLayer = pBaker ? pBaker->GetBakedLayer(static_cast<uint32_t>(iLayer)) : nullptr;
  QEB_ASSERT(pLayer);
  const WS_GeoSet::LayerNames* pNames = WS_GeoSet::GetLayerNames(iLayer);
  if (!pLayer || !pNames) {
    WS_Report(30, "%s", pszFailure);
    return 1;
  }
  WS_GeoSet& set = pLayer->GetGrid().GetGeometry().GetGeoSet();
  if (!set.CreateLandscapeGeometry(pInstance, pNames->pszShape, pNames->pszVertexProgram,
                                   pNames->pszFragmentProgram)) {
    WS_Report(30, "%s", pszFailure);
    return 1;
  }
  return 0;
}

}  // namespace WS_GeoSetImpl

// Release looks at the pointers before clearing them, so they must already be null from their
// initialisers when this body runs.
WS_GeoSet::WS_GeoSet() { Release(); }

WS_GeoSet::~WS_GeoSet() { Release(); }

const WS_GeoSet::LayerNames* WS_GeoSet::GetLayerNames(int32_t iBakedLayer) {
  // Valid layers are 1 to 3: layer 2 gives kLayers[1], the MID row, while 0 or 4 gives null.
  if (iBakedLayer < 1 || iBakedLayer > 3) return nullptr;
  return &WS_GeoSetImpl::kLayers[iBakedLayer - 1];
}

// Returns true on every path, even when no instance could be made, so the result does not tell
// whether the layer will be drawn.
bool WS_GeoSet::Create(WS_Geometry* pWSParentGeometry) {
  if (m_bCreated || m_pInstance) return true;
  QEB_ASSERT(pWSParentGeometry != NULL);
  if (!pWSParentGeometry) return true;
  m_pParentGeometry = pWSParentGeometry;
  const int32_t iLayer = pWSParentGeometry->GetBakedLayer();
  const LayerNames* pNames = GetLayerNames(iLayer);
  if (!pNames) {
    WSRM_InternalWarn("WS_GeoSet::Create --> Cannot Identify Baked Layer Layer");
    return true;
  }
  // Making the instance runs the layer's callback, which builds the shape
  // below the instance's root group. The instance joins no layer of the
  // manager's script itself: it stands in the world's group of its layer.
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  XResourceInstance* pMade = nullptr;
  // A manager that is absent or not yet initialised is treated as a failed creation, and pMade
  // stays null.
  const HRESULT res = pResources && pResources->IsInitialised()
                          ? pResources->CreateInstance(pNames->pszResource, pMade, nullptr, true)
                          : E_FAIL;
  QEB_ASSERT(SUCCEEDED(res) && "XSUCCEEDED(res)");
  // The cast is made only after the type is checked; an instance of another kind counts as a
  // failure and is released below.
  m_pInstance = pMade && pMade->GetResourceType() == kRDT_Custom ? static_cast<XCustomInstance*>(pMade) : nullptr;
  if (FAILED(res) || !m_pInstance) {
    WS_Report(30, "WS_GeoSet::Create --> the instance of %s could not be made (0x%08X): the layer is not drawn",
              pNames->pszResource, static_cast<uint32_t>(res));
    m_pInstance = nullptr;
    if (pMade) pMade->Release();
    return true;
  }
  // Remembered so that Release can take the root node out of the same scene layer. It points into
  // the static table, so no copy is needed.
  m_pszSceneLayer = pNames->pszSceneLayer;
  WS_RenderData::Get().SetInLayer(m_pszSceneLayer, m_pInstance->GetRootNode(), true);
  return true;
}

int32_t WS_GeoSet::CreateWSLayerBG(XContainer* pInstance) {
  // The number must agree with the row of kLayers that names this callback; the MID and FG
  // versions differ only in number and message.
  return WS_GeoSetImpl::RunCallback(
      1, pInstance, "WS_GeoSet::CB_CreateLandscapeBG --> Problem Creating GeoSet for WSLandscape BG");
}
int32_t WS_GeoSet::CreateWSLayerMID(XContainer* pInstance) {
  return WS_GeoSetImpl::RunCallback(
      2, pInstance, "WS_GeoSet::CB_CreateLandscapeMID --> Problem Creating GeoSet for WSLandscape MID");
}
int32_t WS_GeoSet::CreateWSLayerFG(XContainer* pInstance) {
  return WS_GeoSetImpl::RunCallback(
      3, pInstance, "WS_GeoSet::CB_CreateLandscapeFG --> Problem Creating GeoSet for WSLandscape FG");
}

bool WS_GeoSet::CreateLandscapeGeometry(XContainer* pInst, const char* pShapeName,
                                        const char* pVertShaderName, const char* pFragShaderName) {
  using namespace WS_GeoSetImpl;
  QEB_ASSERT(pInst != NULL);
  QEB_ASSERT(pShapeName != NULL);
  QEB_ASSERT(pVertShaderName != NULL);
  QEB_ASSERT(pFragShaderName != NULL);
  // On this and every later failure the parts already made stay in their fields, to be given back
  // by Release or by Replace on another attempt.
  if (!pInst || !pShapeName || !pVertShaderName || !pFragShaderName) return false;
  // 1. and 3. The shader instance, its prototype of the two named programs
  //    and the world-view-projection matrix.
  Replace(m_pShaderInstance, static_cast<XPsShaderInstance*>(WS_RenderData::CreateShaderInstance(
                                 "WSLandscapeShader", pVertShaderName, pFragShaderName, "ModelViewProj")));
  if (!m_pShaderInstance) return false;
  WS_RenderData::SetShaderEngineValue(m_pShaderInstance, 0.0f);
  QebArray* pPrograms = m_pShaderInstance->m_Prototype->m_Programs;
  // Entries 0 and 1 are the vertex and fragment programs, in the order in which their names went
  // to CreateShaderInstance.
  Replace(m_pVertexProgram, static_cast<XPsProgReference*>(XSListEntry(pPrograms, 0)));
  Replace(m_pFragmentProgram, static_cast<XPsProgReference*>(XSListEntry(pPrograms, 1)));
  Replace(m_pModelViewProj, static_cast<XUniformWorldViewProjectionMatrix*>(
                                m_pShaderInstance->GetUniformInstance(0)->m_Contents));
  // These three were borrowed from the shader instance, not newly made. Without the extra
  // references, the Drop calls in Release would give up ones that belong to the shader.
  for (XContainer* pHeld :
       {static_cast<XContainer*>(m_pVertexProgram), static_cast<XContainer*>(m_pFragmentProgram),
        static_cast<XContainer*>(m_pModelViewProj)})
    pHeld->AddRef();
  // 2. The render states: no culling, depth compare "always", blending one
  //    / zero (the landscape set's draw blends by the instance's class).
  Replace(m_pCullFace, WS_NewContainer<XCullFace>());
  Replace(m_pDepthTest, WS_NewContainer<XDepthTest>());
  Replace(m_pBlendMode, WS_NewContainer<XBlendModeGL>());
  if (!m_pCullFace || !m_pDepthTest || !m_pBlendMode) return false;
  m_pCullFace->SetCullMode(kCullModeOff);
  m_pDepthTest->SetCompareFunction(kCompareFunctionAlways);
  m_pBlendMode->SetSourceFactor(kBlendFactorOne);
  m_pBlendMode->SetDestFactor(kBlendFactorZero);
  for (XContainer* pState : {static_cast<XContainer*>(m_pCullFace), static_cast<XContainer*>(m_pDepthTest),
                             static_cast<XContainer*>(m_pBlendMode)})
    AppendTo(m_pShaderInstance, &m_pShaderInstance->m_ShaderAttributes, pState);
  // 4. The damaged land's sampler; the texture itself is found by its name
  //    "DamagedLand" when the set is drawn (reported there when missing).
  Replace(m_pDamagedLandSampler, WS_NewContainer<XPsTextureReference>());
  if (!m_pDamagedLandSampler) return false;
  m_pDamagedLandSampler->m_PsParameterName = "sDamagedLand";
  AppendTo(m_pShaderInstance, &m_pShaderInstance->m_Textures, m_pDamagedLandSampler);
  // 5. The water height.
  Replace(m_pWaterHeight, WS_NewContainer<XUniformFloat>());
  auto* pWrapper = WS_NewContainer<XUniformInstance>();
  if (!m_pWaterHeight || !pWrapper) {
    // Only the local wrapper has to be dropped here; a uniform that was made already belongs to
    // its field.
    Drop(pWrapper);
    return false;
  }
  m_pWaterHeight->m_Name = "waterHeight";
  // The uniform has two holders, the field and the wrapper's m_Contents. Sharing one object lets
  // SetWaterHeight change the value the shader instance carries without rebuilding anything.
  m_pWaterHeight->AddRef();
  pWrapper->m_Contents = m_pWaterHeight;
  AppendTo(m_pShaderInstance, &m_pShaderInstance->m_Uniforms, pWrapper);
  // The local reference goes only after the list has taken the wrapper; releasing it earlier would
  // destroy it before it was appended.
  pWrapper->Release();
  // 4. The damaged-land texture is bound by the landscape set's draw, which
  //    finds it by name with the damage target.
  // 6. The landscape geometry set.
  Replace(m_pGeomSet, WS_NewContainer<XLandscapeGeomSet>());
  QEB_ASSERT(m_pGeomSet != NULL);
  if (!m_pGeomSet) return false;
  // 7. The shape, added to the container.
  Replace(m_pShape,
          static_cast<XPsShape*>(WS_RenderData::CreateShape(pShapeName, m_pShaderInstance, m_pGeomSet)));
  if (!m_pShape) return false;
  if (m_pContainer) m_pContainer->Release();
  m_pContainer = pInst;
  // Held with a reference so that the container still exists when Release has to find the shape
  // among its children.
  m_pContainer->AddRef();
  // Only XInteriorNode and classes derived from it have a child list; in any other container the
  // shape is kept by the set but attached to nothing.
  if (pInst->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    auto* pGroup = static_cast<XInteriorNode*>(pInst);
    AppendTo(pGroup, &pGroup->m_Children, m_pShape);
  }
  m_bCreated = 1;
  return true;
}

void WS_GeoSet::SetWaterHeight(float fValue) {
  // A height set before the geometry is built is not remembered, because the uniform is its only
  // storage.
  if (m_pWaterHeight) m_pWaterHeight->m_Value = fValue;
}

// Zero is also the answer when there is no uniform, so it does not prove that a height was set.
float WS_GeoSet::GetWaterHeight() const { return m_pWaterHeight ? m_pWaterHeight->m_Value : 0.0f; }

void WS_GeoSet::Release() {
  using WS_GeoSetImpl::Drop;
  // The shape leaves its container first.
  if (m_pContainer && m_pShape && m_pContainer->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    auto* pGroup = static_cast<XInteriorNode*>(m_pContainer);
    for (uint32_t i = 0; i < XSListCount(pGroup->m_Children); ++i) {
      // The child is found by identity, since its index may have changed since it was appended.
      // The loop stops after the removal because the later entries have moved.
      if (XSListEntry(pGroup->m_Children, i) == m_pShape) {
        XMFImpl::RemoveInterfaces(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
        break;
      }
    }
  }
  Drop(m_pContainer);
  if (m_pInstance) {
    // Has to come before the instance is released and before the layer name is cleared, as it
    // needs both the root node and the name.
    WS_RenderData::Get().SetInLayer(m_pszSceneLayer, m_pInstance->GetRootNode(), false);
    m_pInstance->Release();
    m_pInstance = nullptr;
  }
  m_pszSceneLayer = nullptr;
  // Each Drop gives up only this set's own reference, so a part still used by another, such as the
  // shader instance by the shape, lives until its last holder lets go.
  Drop(m_pShape);
  Drop(m_pGeomSet);
  Drop(m_pShaderInstance);
  Drop(m_pFragmentProgram);
  Drop(m_pVertexProgram);
  Drop(m_pCullFace);
  Drop(m_pDepthTest);
  Drop(m_pBlendMode);
  Drop(m_pModelViewProj);
  Drop(m_pDamagedLandSampler);
  // The parent is a plain back pointer for which no reference was taken, so it is cleared without
  // a release.
  m_pParentGeometry = nullptr;
  Drop(m_pWaterHeight);
  // With this and m_pInstance cleared, Create can build the set again.
  m_bCreated = 0;
}
