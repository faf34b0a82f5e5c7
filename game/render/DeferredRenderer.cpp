/*
 * Builds full-screen quads as shapes in a scene graph, and keeps the deferred renderer's state in
 * step with the display. A FullScreenShapeSet holds references to every piece of one quad, so that
 * the quad can be taken out of its root again. The renderer is a single instance driven by flags:
 * Initialise enables it, a request marks the display state as stale, and Update then runs the
 * set-up again. Update does nothing until the context option is on, so SetUp or
 * SetContextOption(1) has to follow Initialise before the per-frame path works.
 */
#include "game/render/DeferredRenderer.h"

#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {
// Null until GetInstance makes the renderer, and again after DestroyInstance.
CDeferredRenderer* c_pTheInstance = nullptr;

// The OpenGL enumerant GL_FLOAT.
constexpr int32_t kGlFloat = 5126;
constexpr const char* kGameLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
constexpr const char* kLightOverdrawPass = "DRP_LightOverdraw";

void ReportMissing(const char* pszWhat) { QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszWhat); }

// A new container of the class, held by the pointer (one reference).
template <class T>
bool Make(QebPtr<T>& rOut) {
  // Attach takes over the new object's only reference, so no Release is needed here. A failed
  // allocation leaves the pointer empty and gives false.
  rOut.Attach(XSNewContainer<T>());
  return static_cast<bool>(rOut);
}

// The set's one data block, four elements of the type's bytes; a block
// already of that size is written over.
void FillSet(XPsVertexDataSet* pSet, int32_t iDimensions, const float* pValues) {
  // pValues must hold four elements of iDimensions floats: 48 bytes for three-part positions, 32
  // for two-part UVs.
  const uint32_t uBytes = static_cast<uint32_t>(iDimensions) * 4u * sizeof(float);
  pSet->m_Format = kGlFloat;
  pSet->m_Dimensions = iDimensions;
  pSet->m_ElementCount = 4;
  // If the block cannot be sized, the copy is skipped, though the format and counts above are
  // already set.
  if (uint8_t* p = XMFImpl::Resize(&pSet->m_Data, uBytes, 1, XMFImpl::kDiscard)) std::memcpy(p, pValues, uBytes);
  pSet->SetChanged();
}

}  // namespace

// ---------------------------------------------------------------------------
// Full-screen shapes.

FullScreenShapeSet::FullScreenShapeSet() = default;

// Drops the references only and does not visit the root, so a shape still listed there stays in
// the scene. Call Release first to take it out.
FullScreenShapeSet::~FullScreenShapeSet() { ReleaseMembers(); }

// Gives up the set's own references and leaves m_pRoot alone. Objects that the scene graph also
// holds live on.
void FullScreenShapeSet::ReleaseMembers() {
  m_pInstance.Release();
  m_pShape.Release();
  m_pShaderInstance.Release();
  m_pFragmentProgram.Release();
  m_pVertexProgram.Release();
  m_pPositionSet.Release();
  m_pUVSet.Release();
  m_pCullState.Release();
  m_pDepthTest.Release();
  m_pDepthWrite.Release();
  m_pAlphaTest.Release();
  m_pBlendMode.Release();
  m_pGeoSet.Release();
}

// Takes the shape out of the scene, then drops the set's references. No reference to the root is
// taken when the shape is built, so the root must still exist when this runs.
void FullScreenShapeSet::Release() {
  if (m_pRoot != nullptr && m_pShape) {
    // The cast is valid because BuildFullScreenShape stores a root only after checking that it is
    // an interior node.
    auto* pRoot = static_cast<XInteriorNode*>(m_pRoot);
    // The shape stands once in the root's children: that entry goes.
    for (uint32_t i = XSListCount(pRoot->m_Children); i-- > 0;) {
      if (XSListEntry(pRoot->m_Children, i) == m_pShape.Get()) {
        XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
        break;
      }
    }
  }
  // With the root cleared, a second Release skips the child search and does no harm.
  m_pRoot = nullptr;
  ReleaseMembers();
}

void FillFullScreenQuad(FullScreenShapeSet* pSet) {
  if (pSet == nullptr) {
    ReportMissing("pGSet");
    return;
  }
  if (!pSet->m_pPositionSet) ReportMissing("pGSet->m_pPositionSet");
  if (!pSet->m_pUVSet) ReportMissing("pGSet->m_pUVSet");
  // Both sets are tested before returning, so one call reports each that is missing, and neither
  // is filled alone.
  if (!pSet->m_pPositionSet || !pSet->m_pUVSet) return;
  // The two tables pair up by index and run counter-clockwise from the lower left: corner (-1, -1)
  // has UV (0, 0) and corner (1, 1) has UV (1, 1). The positions span -1 to 1, the full clip-space
  // range in x and y.
  static const float kUVs[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
  static const float kPositions[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
  FillSet(pSet->m_pUVSet.Get(), 2, kUVs);
  FillSet(pSet->m_pPositionSet.Get(), 3, kPositions);
}

void BuildFullScreenShape(XContainer* pRoot, FullScreenShapeSet* pSet, const char* pszShapeName,
                          const char* pszShaderName, const char* pszVertexProgram, const char* pszFragmentProgram,
                          bool bDepthWrite, bool bDepthTest, const char* pszTag) {
  // Every required argument is checked before giving up, so one call reports all that are missing.
  // The tag is optional and not listed.
  const struct {
    const void* p;
    const char* pszName;
  } kArguments[] = {{pRoot, "pRoot"},
                    {pSet, "pGSet"},
                    {pszShapeName, "pShapeName"},
                    {pszShaderName, "pShaderName"},
                    {pszVertexProgram, "pVertShaderName"},
                    {pszFragmentProgram, "pFragShaderName"}};
  bool bComplete = true;
  for (const auto& argument : kArguments) {
    if (argument.p == nullptr) {
      ReportMissing(argument.pszName);
      bComplete = false;
    }
  }
  // A set that is already built is left as it is; to build it with other programs or states,
  // release it first.
  if (!bComplete || pSet->IsBuilt()) return;
  // The children are reached through a field offset of XInteriorNode, so a root of another class
  // must not get past here.
  if (!pRoot->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    ReportMissing("pRoot");
    return;
  }

  // 1-3. The shader instance, its prototype with the two programs.
  QebPtr<XPsShaderPrototype> pPrototype;
  if (!Make(pSet->m_pShaderInstance) || !Make(pPrototype) || !Make(pSet->m_pVertexProgram) ||
      !Make(pSet->m_pFragmentProgram)) {
    // The root is not stored yet, so dropping the members is enough. The prototype is still held
    // by its local pointer, which frees it.
    pSet->ReleaseMembers();
    return;
  }
  pSet->m_pRoot = pRoot;
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  pSet->m_pVertexProgram->m_Name = pszVertexProgram;
  pSet->m_pVertexProgram->m_Type = kPsProgType_Vert;
  pSet->m_pFragmentProgram->m_Name = pszFragmentProgram;
  pSet->m_pFragmentProgram->m_Type = kPsProgType_Frag;
  XMFImpl::AppendInterface(pPrototype.Get(), QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                           static_cast<IXSerializable*>(pSet->m_pVertexProgram.Get()));
  XMFImpl::AppendInterface(pPrototype.Get(), QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                           static_cast<IXSerializable*>(pSet->m_pFragmentProgram.Get()));
  XPsShaderInstance* pShader = pSet->m_pShaderInstance.Get();
  // Detach empties the local pointer without releasing, so the reference moves to the instance
  // instead of being dropped at the end of this function.
  pShader->m_Prototype = pPrototype.Detach();  // the instance takes the reference
  pShader->m_Name = pszShaderName;
  pShader->m_Flags = 0;

  // 4. The render states, in their order.
  if (!Make(pSet->m_pCullState) || !Make(pSet->m_pDepthTest) || !Make(pSet->m_pDepthWrite) ||
      !Make(pSet->m_pAlphaTest) || !Make(pSet->m_pBlendMode)) {
    // From here on the root is stored, so Release is used to clear it as well. The shape does not
    // exist yet, and the child search is skipped.
    pSet->Release();
    return;
  }
  pSet->m_pCullState->SetCullMode(kCullModeOff);
  // With Always the test rejects nothing, even when enabled. Enabling it still matters, because
  // OpenGL does not write depth while the depth test is off: bDepthWrite needs bDepthTest to have
  // an effect.
  pSet->m_pDepthTest->SetCompareFunction(kCompareFunctionAlways);
  pSet->m_pDepthTest->SetEnable(bDepthTest);
  pSet->m_pDepthWrite->SetEnable(bDepthWrite);
  pSet->m_pAlphaTest->SetEnable(true);
  pSet->m_pAlphaTest->SetCompareFunction(kCompareFunctionAlways);
  // One and Zero make the result source * 1 + destination * 0, so the quad replaces what is in the
  // target.
  pSet->m_pBlendMode->SetSourceFactor(kBlendFactorOne);
  pSet->m_pBlendMode->SetDestFactor(kBlendFactorZero);
  pSet->m_pBlendMode->SetObjectFlags(static_cast<uint8_t>(pSet->m_pBlendMode->GetObjectFlags() & ~0x04u));
  for (XContainer* pState : {static_cast<XContainer*>(pSet->m_pCullState.Get()),
                             static_cast<XContainer*>(pSet->m_pDepthTest.Get()),
                             static_cast<XContainer*>(pSet->m_pDepthWrite.Get()),
                             static_cast<XContainer*>(pSet->m_pAlphaTest.Get()),
                             static_cast<XContainer*>(pSet->m_pBlendMode.Get())})
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(pState));

  // 5-7. The quad: positions and UVs, drawn as one quad.
  if (!Make(pSet->m_pPositionSet) || !Make(pSet->m_pUVSet) || !Make(pSet->m_pGeoSet)) {
    pSet->Release();
    return;
  }
  pSet->m_pPositionSet->m_PsParameterName = "INvert.Position";
  pSet->m_pPositionSet->m_UsageType = 1;
  pSet->m_pUVSet->m_PsParameterName = "INvert.UV";
  pSet->m_pUVSet->m_UsageType = 8;
  XMFImpl::AppendInterface(pSet->m_pGeoSet.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData),
                           static_cast<IXSerializable*>(pSet->m_pPositionSet.Get()));
  XMFImpl::AppendInterface(pSet->m_pGeoSet.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData),
                           static_cast<IXSerializable*>(pSet->m_pUVSet.Get()));
  pSet->m_pGeoSet->m_Type = kPsGeoType_Quads;
  pSet->m_pGeoSet->m_PrimitiveCount = 1;
  pSet->m_pGeoSet->m_NumInstances = 1;
  // The two vertex sets must exist by now, as the fill returns without writing if either is
  // missing.
  FillFullScreenQuad(pSet);

  // 8-9. The shape, below the root.
  if (!Make(pSet->m_pShape)) {
    pSet->Release();
    return;
  }
  XPsShape* pShape = pSet->m_pShape.Get();
  // The shape's fields are plain pointers, so a reference is added by hand for each. The set keeps
  // its own, and either side can let go first.
  pShader->AddRef();
  pShape->m_pShader = pShader;
  pSet->m_pGeoSet->AddRef();
  pShape->m_pGeometry = pSet->m_pGeoSet.Get();
  pShape->m_Name = pszShapeName;
  if (pszTag != nullptr) {
    uint32_t uTag = 0;
    // Packs up to four characters with the first in the lowest byte: "AB" gives 0x4241. Shorter
    // tags leave the upper bytes zero, longer ones are cut off. The cast to uint8_t keeps
    // characters above 127 from sign-extending into the other bytes.
    for (int i = 0; i < 4 && pszTag[i] != '\0'; ++i)
      uTag |= static_cast<uint32_t>(static_cast<uint8_t>(pszTag[i])) << (8 * i);
    pShape->m_PassTag = uTag;
  }
  // Linking comes last, so the root never holds a half-built shape and the failure paths above
  // have nothing to unlink.
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pShape));
}

// ---------------------------------------------------------------------------
// The renderer.

CDeferredRenderer::CDeferredRenderer() { Reset(); }

CDeferredRenderer::~CDeferredRenderer() = default;

// Creates the renderer on first use. The allocation does not throw, so the result can be null when
// memory runs out.
CDeferredRenderer* CDeferredRenderer::GetInstance() {
  if (c_pTheInstance == nullptr) {
    c_pTheInstance = new (std::nothrow) CDeferredRenderer();
    QEB_ASSERT(c_pTheInstance);
  }
  return c_pTheInstance;
}

// Unlike GetInstance this never creates the renderer, so callers must expect null.
CDeferredRenderer* CDeferredRenderer::PeekInstance() { return c_pTheInstance; }

// Deleting null is harmless, so this may be called without an instance. Clearing the pointer lets
// a later GetInstance start afresh.
void CDeferredRenderer::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

// Returns to the disabled state with a set-up and a rebuild both due, so the first effective
// Update runs the whole sequence. The stored size and the light overdraw flag are not touched.
void CDeferredRenderer::Reset() {
  m_pGameCamera.Release();
  m_uSetUpPending = 1;
  m_uRebuildRequested = 1;
  m_uContextOption = 0;
  m_uEnabled = 0;
}

void CDeferredRenderer::ReadDisplaySize() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  const XDisplaySettings* pSettings = pRender != nullptr ? pRender->GetCurrentSettings() : nullptr;
  // Without a render manager or current settings the stored size stays as it was.
  if (pSettings != nullptr) SetScreenSize(pSettings->iWidth, pSettings->iHeight, pSettings->bFullscreen);
}

void CDeferredRenderer::FetchCamera() {
  // Without a render manager there is no display to keep in step with.
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  // Returning here also keeps the camera fetched earlier.
  if (pRender == nullptr) return;
  IXCamera* pCamera = pRender->GetLayerCamera<IXCamera>(kGameLayer);
  if (pCamera == nullptr) ReportMissing("pCamera");
  // Assigned even when null, so a layer without a camera clears the earlier one instead of leaving
  // it in use.
  m_pGameCamera = pCamera;
}

void CDeferredRenderer::SetOverdrawPass(bool bOn) {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  // Without a render manager, a script or a pass of that name this does nothing and reports
  // nothing; the callers have changed their flag by then either way.
  if (ScenePass* pPass = pScript != nullptr ? pScript->FindPass(kLightOverdrawPass) : nullptr) pPass->SetEnabled(bOn);
}

bool CDeferredRenderer::Initialise() {
  // Repeated calls change nothing, so a changed display is picked up through SetUp, not here.
  if (m_uEnabled) return true;
  ReadDisplaySize();
  FetchCamera();
  if (m_uLightOverdraw) {
    m_uLightOverdraw = 0;
    SetOverdrawPass(false);
  }
  // SetUp, SetContextOption and Update all return early until this is set. The context option is
  // not switched on here.
  m_uEnabled = 1;
  return true;
}

// Runs once for each time m_uSetUpPending is raised, by Reset or ReleaseAll.
void CDeferredRenderer::SetUp() {
  if (!m_uEnabled || !m_uSetUpPending) return;
  m_uSetUpPending = 0;
  ReadDisplaySize();
  // SetContextOption returns early when the value is unchanged. Zeroing the field first makes sure
  // that the option reaches the context again, even if it was already on.
  m_uContextOption = 0;
  SetContextOption(1);
  FetchCamera();
}

// Frees nothing itself: it marks the display state as stale so that the next SetUp reads it again.
// bForce skips the checks for being enabled and for a pending request.
void CDeferredRenderer::ReleaseAll(bool bForce) {
  if (!bForce && !(m_uEnabled && m_uRebuildRequested)) return;
  m_uRebuildRequested = 0;
  // A real width or height never equals -1, so the next SetScreenSize sees a change even if the
  // display is the same as before.
  m_iWidth = m_iHeight = m_iFullScreen = -1;
  m_uSizeChanged = 1;
  m_uSetUpPending = 1;
}

bool CDeferredRenderer::Update() {
  if (!m_uEnabled || m_uContextOption == 0) return true;
  // The order matters: ReleaseAll raises the pending flag that SetUp tests, so a requested rebuild
  // completes within one call. Once neither flag is raised, both return at once.
  ReleaseAll(false);
  SetUp();
  // Cleared last, so a size change stays visible until the end of the update that handled it.
  m_uSizeChanged = 0;
  return true;
}

void CDeferredRenderer::SetScreenSize(int32_t iWidth, int32_t iHeight, uint8_t uFullScreen) {
  // The flag is only raised here, never lowered, so a change survives further calls with the same
  // size until Update clears it.
  if (iWidth != m_iWidth || iHeight != m_iHeight || uFullScreen != m_iFullScreen) m_uSizeChanged = 1;
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_iFullScreen = uFullScreen;
}

void CDeferredRenderer::SetContextOption(uint8_t uOn) {
  if (!m_uEnabled || uOn == m_uContextOption) return;
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (XOglContext* pContext = pRender != nullptr ? pRender->GetContext() : nullptr) {
    if (pContext->IsDeferredAllowed() != uOn) pContext->SetDeferredAllowed(uOn);
    // The context's option takes the opposite value: turning this on passes 0, turning it off
    // passes 1.
    pContext->SetOption(uOn == 0 ? 1 : 0);
  }
  // Recorded even without a context, so a repeated call with the same value will not try again;
  // SetUp gets past that by zeroing the field.
  m_uContextOption = uOn;
}

void CDeferredRenderer::EnableLightOverdraw(bool bOn) {
  // The pass is looked up by name, so the search is skipped when the state does not change.
  if ((bOn ? 1 : 0) == m_uLightOverdraw) return;
  m_uLightOverdraw = bOn ? 1 : 0;
  SetOverdrawPass(bOn);
}

bool CDeferredRenderer::DisableLightOverdraw() {
  if (m_uLightOverdraw) {
    m_uLightOverdraw = 0;
    SetOverdrawPass(false);
  }
  return true;
}

void CDeferredRenderer::ClearCullSortLists() {
  // The manager that holds the action, when one runs: never made here.
  XGraphicalResourceManager* pManager = XGraphicalResourceManager::c_pTheInstance;
  if (pManager == nullptr) return;
  // Only an existing cull-sort action is reset; without one there are no lists to clear.
  if (XCullSortAction* pCullSort = pManager->GetCullSortAction()) pCullSort->Reset();
}
