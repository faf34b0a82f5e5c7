/*
 * Runs FXAA as two full-screen passes and switches them with the mode. SetMode first has
 * CreateInstances make the two custom instances, whose geometry callback builds one shape per call
 * through BuildShape. BuildShape also compiles each fragment program and records the outcome in
 * the supported-mode mask, so SetMode can judge the mode only after the instances exist. It then
 * enables or disables the passes and redirects the final post-processing pass. Refresh repeats the
 * size, camera and mode steps for the current display settings, and ReleaseAll drops the objects
 * so that the next SetMode starts over.
 */
#include "game/render/AntiAliasing.h"

#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace AntiAliasingLocal {

// __LINE__ expands here, so each report carries this line's number; the text has to tell the call
// sites apart.
void Report(const char* pszWhat) { QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszWhat); }

// A program reference of the name and type, its program the library's
// entry of that name (counted); null when nothing can be made.
XPsProgReference* MakeProgReference(const char* pszName, int32_t iType, XPsProg** ppFound) {
  // The caller owns the returned reference. A program missing from the library is reported but
  // still gives a reference, one without a program.
  auto* pReference = XSNewContainer<XPsProgReference>();
  if (pReference == nullptr) return nullptr;
  pReference->m_Name = pszName;
  pReference->m_Type = iType;
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  IXUnknown* pEntry = pResources != nullptr ? pResources->FindShaderProgram(pszName) : nullptr;
  auto* pProgram = pEntry != nullptr ? static_cast<XPsProg*>(XContainerFromUnknown(pEntry)) : nullptr;
  if (pProgram == nullptr) {
    Report("Can't find prog int library!");
  } else {
    // Counts the reference that m_Prog holds. The pointer handed out through ppFound is not
    // counted for the caller, so it must not outlive the program reference.
    pProgram->AddRef();
    pReference->m_Prog = pProgram;
  }
  if (ppFound != nullptr) *ppFound = pProgram;
  return pReference;
}

// Appends the state (marked changed) and lets the shader hold it alone.
void AppendState(XPsShaderInstance* pShader, XAttribute* pState) {
  pState->SetChanged();
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                           static_cast<IXSerializable*>(pState));
  pState->Release();
}

// Wraps the uniform and appends the wrapper to the list at uField of pOwner. Each wrapper counts
// its own reference to the uniform, which lets both shapes share one. If either piece is missing
// nothing is appended, and a wrapper already made is released.
void AppendUniformInstance(XContainer* pOwner, size_t uField, XUniformVector2f* pUniform) {
  auto* pWrapper = XSNewContainer<XUniformInstance>();
  if (pWrapper == nullptr || pUniform == nullptr) {
    if (pWrapper) pWrapper->Release();
    return;
  }
  pUniform->AddRef();
  pWrapper->m_Contents = pUniform;  // the wrapper takes that reference
  XMFImpl::AppendInterface(pOwner, uField, static_cast<IXSerializable*>(pWrapper));
  pWrapper->Release();
}

// Null without a render manager; callers test the result before use.
SceneScript* CurrentScript() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return pRender != nullptr ? pRender->GetSceneScript() : nullptr;
}

}  // namespace AntiAliasingLocal

// A second instance is reported and still becomes the current one. The destructor therefore clears
// the pointer only while it names the object being destroyed, so the end of a replaced instance
// leaves the newer one in place.
AntiAliasing::AntiAliasing() {
  if (c_pTheInstance != nullptr) AntiAliasingLocal::Report("c_pTheInstance == 0");
  c_pTheInstance = this;
}

AntiAliasing::~AntiAliasing() {
  if (c_pTheInstance != this) AntiAliasingLocal::Report("c_pTheInstance == this");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  ReleaseAll();
}

// With a mask of 3, mode 1 tests 1 << 1 = 2 and passes. After a failed build the mask is 0 and
// even mode 0 is refused, which SetMode answers by switching the passes off. The range test also
// keeps the shift defined.
bool AntiAliasing::IsModeSupported(int32_t iMode) const {
  // A negative or too large mode has no bit: not supported.
  if (iMode < 0 || iMode > 7) return false;
  return (m_uSupportedModes & (1u << iMode)) != 0;
}

// m_iMode and the mask keep their values. Clearing m_bBuildFailed is what lets the next successful
// build set the FXAA bit again, so a mask of 0 becomes 2.
void AntiAliasing::ReleaseAll() {
  m_pAAInstance.Release();
  m_pPreInstance.Release();
  m_pAAShape.Release();
  m_pPreShape.Release();
  m_pRcpFrame.Release();
  m_pAAInput.Release();
  m_pPreInput.Release();
  m_bBuildFailed = false;
}

// The layer borrows the camera that kCameraLayer has at this moment. A later camera change there
// is not followed until Refresh assigns it again.
void AntiAliasing::AssignCamera(const char* pszLayer) {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender == nullptr) return;
  IXUnknown* pCamera = pRender->GetLayerCamera<IXUnknown>(kCameraLayer);
  pRender->SetLayerCamera(pszLayer, pCamera);
}

// The order matters: the geometry callback picks the shape by which one is still missing, so the
// FXAA instance has to come first and the pre instance second. Both passes start disabled and wait
// for SetMode.
HRESULT AntiAliasing::CreateInstances() {
  if (m_pAAInstance) return 0;
  const HRESULT hrAA = Rm::CreateInstance<XCustomInstance>(kResource, m_pAAInstance, kAALayer, true);
  if (m_pAAInstance) {
    AssignCamera(kAALayer);
    if (SceneScript* pScript = AntiAliasingLocal::CurrentScript()) pScript->SetPassEnabled("AAPass", false);
  }
  const HRESULT hrPre = Rm::CreateInstance<XCustomInstance>(kResource, m_pPreInstance, kPreLayer, true);
  // The pre instance's own error wins, then the FXAA instance's; if both calls report success and
  // there is still no pre instance, the result is E_FAIL.
  if (!m_pPreInstance) return FAILED(hrPre) ? hrPre : (FAILED(hrAA) ? hrAA : E_FAIL);
  AssignCamera(kPreLayer);
  if (SceneScript* pScript = AntiAliasingLocal::CurrentScript()) pScript->SetPassEnabled("AAPrePass", false);
  return 0;
}

// Stores one pixel's share of the width and height: 1920 by 1080 gives about 0.00052 and 0.00093.
// Without settings or with a size of zero or less the old value stays, which also avoids dividing
// by zero.
void AntiAliasing::WriteRcpFrame() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  const XDisplaySettings* pSettings = pRender != nullptr ? pRender->GetCurrentSettings() : nullptr;
  if (!m_pRcpFrame || pSettings == nullptr || pSettings->iWidth <= 0 || pSettings->iHeight <= 0) return;
  const float afRcp[2] = {1.0f / static_cast<float>(pSettings->iWidth), 1.0f / static_cast<float>(pSettings->iHeight)};
  m_pRcpFrame->SetValue(afRcp);
  m_pRcpFrame->SetChanged();
}

void AntiAliasing::Refresh() {
  WriteRcpFrame();
  AssignCamera(kAALayer);
  AssignCamera(kPreLayer);
  SetMode(m_iMode);
}

// CreateInstances has to run before the mode is judged: the mask starts at 1, and building the
// shapes is what adds FXAA's bit. Its result is not looked at here, since a failed build shows in
// the mask. m_iMode is stored once the mode is accepted, so a refused mode leaves the earlier one
// for Refresh.
int32_t AntiAliasing::SetMode(int32_t iMode) {
  if (c_pTheInstance == nullptr) {
    AntiAliasingLocal::Report("pAAInst");
    return 1;
  }
  CreateInstances();
  SceneScript* pScript = AntiAliasingLocal::CurrentScript();
  ScenePass* pAAPass = pScript != nullptr ? pScript->FindPass("AAPass") : nullptr;
  ScenePass* pPrePass = pScript != nullptr ? pScript->FindPass("AAPrePass") : nullptr;
  if (pScript == nullptr) {
    AntiAliasingLocal::Report("pScript");
    return 1;
  }
  if (pAAPass == nullptr) {
    AntiAliasingLocal::Report("pAAPass");
    return 1;
  }
  if (pPrePass == nullptr) {
    AntiAliasingLocal::Report("preAAPass");
    return 1;
  }
  // This pass is optional: without it the two FXAA passes are still switched and just the
  // redirection is skipped.
  ScenePass* pFinal = pScript->FindPass("PostProcessA");
  auto Off = [&]() {
    pAAPass->SetEnabled(false);
    pPrePass->SetEnabled(false);
    if (pFinal != nullptr) pFinal->SetCanvas(-1);
  };
  if (!IsModeSupported(iMode)) {
    Off();
    return 1;
  }
  m_iMode = iMode;
  switch (iMode) {
    case kMode_None:
      Off();
      return 1;
    case kMode_Fxaa: {
      const int32_t iInput = pScript->GetCanvasIndex("AAInputCanvasWithLum");
      pPrePass->SetEnabled(true);
      pAAPass->SetEnabled(true);
      // The FXAA pass draws where the canvas of that name is: the script
      // has none (it is the pre pass's surface), so the screen.
      pAAPass->SetCanvas(pScript->GetCanvasIndex("AASurfaceInputCol"));
      // Sends the final pass's picture into the canvas that feeds the filter; Off undoes this with
      // -1, or the picture would go on being drawn into a canvas that no enabled pass reads.
      if (pFinal != nullptr) pFinal->SetCanvas(iInput);
      return 0;
    }
    default:
      AntiAliasingLocal::Report("Unsupported anti alias mode set!");
      if (pFinal != nullptr) pFinal->SetCanvas(-1);
      return 1;
  }
}

HRESULT AntiAliasing::CreateAntiAliasGeometry(IXUnknown* pTarget) {
  AntiAliasing* pAA = GetInstance();
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  if (pAA == nullptr || pRoot == nullptr) return 0;
  if (!pAA->m_pAAShape) return pAA->BuildShape(pRoot, false);
  if (!pAA->m_pPreShape) return pAA->BuildShape(pRoot, true);
  return 0;
}

// The shape is stored in its member near the end, so an early E_FAIL leaves the member empty and
// the callback still sees the shape as missing. The QebPtr locals release whatever was made until
// then.
HRESULT AntiAliasing::BuildShape(XGroup* pRoot, bool bPre) {
  // 1-2. The fragment program, tried on the device: a build that fails
  //      leaves no mode usable.
  XPsProg* pFragment = nullptr;
  QebPtr<XPsProgReference> pFragRef;
  pFragRef.Attach(AntiAliasingLocal::MakeProgReference(bPre ? "Root.Effects.FXAAPreF.Frag" : "Root.Effects.FXAAF.Frag", kPsProgType_Frag,
                                    &pFragment));
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRender != nullptr ? pRender->GetContext() : nullptr;
  void* pGl = nullptr;
  // Without a context nothing is compiled and the mask stays as it was, so FXAA is not offered on
  // the strength of an untested program.
  if (pContext != nullptr && SUCCEEDED(pContext->QueryInterface(IID_IXOglRenderContext, &pGl)) && pGl != nullptr) {
    pContext->SetDeferredDefines(0, 0);
    const HRESULT hr = pFragment != nullptr ? pContext->CompileShader(pFragment, kPsProgType_Frag, true) : E_FAIL;
    // A failed build is not undone by the other shape's build succeeding
    // after it: the modes stay off until the shapes are built anew.
    if (FAILED(hr)) {
      m_uSupportedModes = 0;
      m_bBuildFailed = true;
    } else if (!m_bBuildFailed) {
      // Sets the bit of kMode_Fxaa. If the FXAA program builds and the pre program fails, the mask
      // goes 1, 3, 0; if the first fails, m_bBuildFailed keeps the second from raising it again.
      m_uSupportedModes |= 2;
    }
    static_cast<IXUnknown*>(pGl)->Release();
  }
  // 3. The vertex program and the shader.
  QebPtr<XPsProgReference> pVertRef;
  pVertRef.Attach(AntiAliasingLocal::MakeProgReference("Root.Effects.FXAAV.Vert", kPsProgType_Vert, nullptr));
  if (!pVertRef) AntiAliasingLocal::Report("pAAVertProg");
  if (!pFragRef) AntiAliasingLocal::Report("pAAFragProg");
  QebPtr<XPsShaderPrototype> pPrototype;
  pPrototype.Attach(XSNewContainer<XPsShaderPrototype>());
  QebPtr<XPsShaderInstance> pShader;
  pShader.Attach(XSNewContainer<XPsShaderInstance>());
  if (!pPrototype || !pShader) return E_FAIL;
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  for (XPsProgReference* pRef : {pVertRef.Get(), pFragRef.Get()})
    if (pRef != nullptr)
      XMFImpl::AppendInterface(pPrototype.Get(), QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                               static_cast<IXSerializable*>(pRef));
  pShader->m_Prototype = pPrototype.Detach();  // the instance takes the reference
  pShader->m_Name = bPre ? "AntiAliasingPre" : "AntiAliasing";
  // Drawn in the scene script's transparent passes.
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  // 4. The render states, each enabled and changed.
  auto* pCull = XSNewContainer<XCullFace>();
  auto* pDepthTest = XSNewContainer<XDepthTest>();
  auto* pDepthWrite = XSNewContainer<XZBufferWriteEnable>();
  auto* pAlpha = XSNewContainer<XAlphaTest>();
  auto* pBlend = XSNewContainer<XBlendModeGL>();
  // All five states are made before the shader is given the first, so a failure needs just this
  // one clean-up.
  if (!pCull || !pDepthTest || !pDepthWrite || !pAlpha || !pBlend) {
    for (XContainer* p : {static_cast<XContainer*>(pCull), static_cast<XContainer*>(pDepthTest),
                          static_cast<XContainer*>(pDepthWrite), static_cast<XContainer*>(pAlpha),
                          static_cast<XContainer*>(pBlend)})
      if (p) p->Release();
    return E_FAIL;
  }
  pCull->SetCullMode(kCullModeOff);
  // The quad must cover the whole target whatever was drawn before: the depth test passes for
  // every pixel, depth is not written, and the factors One and Zero replace the old colour instead
  // of mixing with it.
  pDepthTest->SetCompareFunction(kCompareFunctionAlways);
  pDepthTest->SetEnable(true);
  pDepthWrite->SetEnable(false);
  pAlpha->SetEnable(false);
  pBlend->SetSourceFactor(kBlendFactorOne);
  pBlend->SetDestFactor(kBlendFactorZero);
  for (XAttribute* pState : {static_cast<XAttribute*>(pCull), static_cast<XAttribute*>(pDepthTest),
                             static_cast<XAttribute*>(pDepthWrite), static_cast<XAttribute*>(pAlpha),
                             static_cast<XAttribute*>(pBlend)})
    AntiAliasingLocal::AppendState(pShader.Get(), pState);
  // 5-6. The shape over a full-screen quad.
  QebPtr<XPsShape> pShape;
  pShape.Attach(XSNewContainer<XPsShape>());
  auto* pQuad = XSNewContainer<XFullScreenQuad>();
  if (!pShape || pQuad == nullptr) {
    if (pQuad) pQuad->Release();
    return E_FAIL;
  }
  pShape->m_Name = bPre ? "AntiAliasingPre" : "AntiAliasing";
  pShape->m_pGeometry = pQuad;  // the shape takes the reference
  // 7. The picture it filters, found at draw time by the surface's name.
  QebPtr<XPsProxyTexture> pInput;
  pInput.Attach(XSNewContainer<XPsProxyTexture>());
  if (pInput) {
    // The two inputs chain the passes: the filter reads the surface that the pre pass fills.
    pInput->m_RenderCanvasBufferName = bPre ? "AASurfaceWithLum" : "AASurfaceInputCol";
    pInput->m_PsParameterName = "texture0";
    pInput->SetChanged();
    XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                             static_cast<IXSerializable*>(pInput.Get()));
  }
  (bPre ? m_pPreInput : m_pAAInput) = pInput;
  // 8. "rcpFrame", made with the FXAA shape; both shapes use it.
  if (!bPre) {
    // Relies on the FXAA shape being built first; the pre shape then finds the uniform already
    // there. The value is written at once because a Refresh before this point had no uniform to
    // write to.
    m_pRcpFrame.Attach(XSNewContainer<XUniformVector2f>());
    if (m_pRcpFrame) {
      m_pRcpFrame->m_Name = "rcpFrame";
      WriteRcpFrame();
    }
  }
  if (m_pRcpFrame)
    AntiAliasingLocal::AppendUniformInstance(pShape.Get(), QEB_FIELD_OFFSET(XPsShape, m_Uniforms), m_pRcpFrame.Get());
  // Detach empties pShader, so everything appended to the shader has to come before this line.
  pShape->m_pShader = pShader.Detach();  // the shape takes the reference
  (bPre ? m_pPreShape : m_pAAShape) = pShape;
  // 9. Into the instance's root.
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pShape.Get()));
  return 0;
}
