#include "game/render/PostProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "game/app/GameApp.h"
#include "game/render/AntiAliasing.h"
#include "game/render/ShaderUniform.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

struct PostProcessor::ShapeInfo {
  const char* pszResource;
  const char* pszLayer;
  const char* pszCallback;
  XResourceCallback pfnCallback;
  const char* pszShapeName;
  const char* pszShaderName;
  const char* pszVertexProgram;
  const char* pszFragmentProgram;
};

PostProcessor::PostProcessor() { Reset(); }

PostProcessor::~PostProcessor() {
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager()) {
    pRender->SetPassCopyRule("BloomCompositePass", XOpenGLRenderManager::PassCopyRule{});
    pRender->SetPassCopyRule("EffectsPass", XOpenGLRenderManager::PassCopyRule{});
  }
  m_bEffectsPassLeftOut = m_bCompositePassLeftOut = false;
  ChooseTheCombinationsShader();
  for (uint32_t u = 0; u < kShapeCount; ++u) ReleaseOwnGroup(static_cast<Shape>(u));
}

PostProcessor* PostProcessor::GetInstance() {
  if (c_pTheInstance == nullptr) c_pTheInstance = new PostProcessor();
  QEB_ASSERT(c_pTheInstance);
  return c_pTheInstance;
}

void PostProcessor::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

ScenePass* PostProcessor::FindPass(const char* pszName) {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  return pScript != nullptr ? pScript->FindPass(pszName) : nullptr;
}

void PostProcessor::SetPassEnabled(const char* pszName, bool bOn) {
  if (ScenePass* pPass = FindPass(pszName)) pPass->SetEnabled(bOn);
}

void PostProcessor::ReleaseBindings() {
  // The screen blurs', the combination's and the effects shape's.
  m_pBlurVSize = m_pBlurHSize = QebPtr<XUniformFloat>();
  m_pBlurVRes = m_pBlurHRes = m_pEffectMode = m_pSepiaColour = m_pTintColour = QebPtr<XUniformVector4f>();
  m_pBlurTexture = m_pFinalTexture = m_pEffectsTexture = QebPtr<XPsProxyTexture>();
}

void PostProcessor::ReleaseRebuiltShapes() {
  // The combination's shape lets go of another set's program before any
  // set goes.
  m_bEffectsPassLeftOut = m_bCompositePassLeftOut = false;
  ChooseTheCombinationsShader();
  for (Shape eShape : {kShape_BlurV, kShape_BlurH, kShape_Combine, kShape_Effects}) {
    ShapeSet(eShape)->Release();
    ReleaseOwnGroup(eShape);
  }
}

void PostProcessor::ReleaseOwnGroup(Shape eShape) {
  QebPtr<XGroup>& rGroup = m_apOwnGroups[eShape];
  QebPtr<XGroup>& rLayer = m_apOwnLayerGroups[eShape];
  if (rGroup && rLayer) {
    for (uint32_t i = XSListCount(rLayer->m_Children); i-- > 0;) {
      if (XSListEntry(rLayer->m_Children, i) == rGroup.Get()) {
        XMFImpl::RemoveInterfaces(rLayer.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
        break;
      }
    }
  }
  rGroup.Release();
  rLayer.Release();
}

void PostProcessor::Reset() {
  m_Sepia.Reset();
  m_Vivid.ResetRamp();
  m_Bloom.Reset();
  m_Invert.ResetRamp();
  m_Tint.Reset();
  m_Vignette.Reset();
  m_bBloomEnabled = m_bBloomStateKnown = 0;
  m_BlurSize = 1.2f;
  m_bBlurEnabled = 0;
  m_Width = m_Height = m_FullScreen = -1;
  m_bSizeChanged = 1;
  std::fill(m_afEffectModeCache, m_afEffectModeCache + 4, 0.0f);
  ReleaseRebuiltShapes();
  ReleaseBindings();
  m_pGameCamera = nullptr;
  m_bSetUpPending = m_bTeardownPending = 1;
  m_bEnabled = 0;
  for (PostEffectDesc& slot : m_aSlots) {
    slot.Reset();
    slot.m_Intensity = 0.0f;
  }
  ShowScreenCopyBlurredWhileTheBlurDraws();
}

bool PostProcessor::Enable() {
  if (!m_bEnabled) {
    m_bSetUpPending = m_bTeardownPending = 1;
    m_bEnabled = 1;
  }
  return true;
}

void PostProcessor::SetScreenSize(int32_t iWidth, int32_t iHeight, uint8_t uFullScreen) {
  if (iWidth != m_Width || iHeight != m_Height || uFullScreen != m_FullScreen) m_bSizeChanged = 1;
  m_Width = iWidth;
  m_Height = iHeight;
  m_FullScreen = uFullScreen;
}

bool PostProcessor::Update(float fTime) {
  if (!m_bEnabled) return true;
  m_Time = fTime;
  m_FrameTime = fTime - m_LastTime;
  ReleaseInstances(false);
  SetUpInstances();
  if (m_bSizeChanged) {
    const float afRes[4] = {static_cast<float>(m_Width), static_cast<float>(m_Height), 0.0f, 0.0f};
    if (m_pBlurVRes && m_pBlurHRes) {
      m_pBlurVRes->SetValue(afRes);
      m_pBlurHRes->SetValue(afRes);
      if (m_pBloomBlurVRes && m_pBloomBlurHRes) {
        m_pBloomBlurVRes->SetValue(afRes);
        m_pBloomBlurHRes->SetValue(afRes);
      }
      m_bSizeChanged = 0;
      // The anti-aliasing's frame constants follow the screen's size.
      if (AntiAliasing* pAA = AntiAliasing::GetInstance()) pAA->Refresh();
    }
  }
  if (m_pBlurVSize && m_pBlurHSize && m_bBlurSizeDirty) {
    m_bBlurSizeDirty = 0;
    m_pBlurVSize->SetValue(m_BlurSize);
    m_pBlurHSize->SetValue(m_BlurSize);
  }
  UpdateEffects();
  ShowEffectsShapeWhenItChangesThePicture();
  ShowScreenCopyBlurredWhileTheBlurDraws();
  m_LastTime = fTime;
  return true;
}

bool PostProcessor::EffectModeIsAtZero() const {
  return std::all_of(m_afEffectModeCache, m_afEffectModeCache + 4, [](float f) { return f == 0.0f; });
}

bool PostProcessor::EffectsAreAllAtZero() const {
  return EffectModeIsAtZero() && m_Vignette.GetAlpha() == 0.0f;
}

bool PostProcessor::EffectsLeaveThePictureAsItIs() const { return m_bBloomEnabled == 0 && EffectsAreAllAtZero(); }

void PostProcessor::ShowEffectsShapeWhenItChangesThePicture() {
  // The shape's own root group holds the shape alone: hidden, the frame's
  // cull passes it by.
  FullScreenShapeSet* pSet = ShapeSet(kShape_Effects);
  if (!pSet->IsBuilt() || pSet->m_pRoot == nullptr || !pSet->m_pRoot->GetClass()->IsKindOf(&XGroup::c_class)) return;
  static_cast<XGroup*>(pSet->m_pRoot)->SetObjectFlag(XGroup::kObjectFlagHidden, EffectsLeaveThePictureAsItIs());
}

// The effects pass draws the effects shape over the whole world's picture
// (blend one/zero, alpha 1) and the combination then copies that picture
// texel for texel onto the screen: the same program drawn by the
// combination itself, with the same inputs on a quad of the same size,
// gives the screen the same bytes a full-screen pass earlier. (With bloom
// off the shape reads the world's picture, which the pass left out leaves
// as it was: what the copy taken at the pass's start held.) The render
// manager leaves the pass out when the shape is all its layer holds in the
// frame being drawn, its viewport covering its canvas.
namespace PostProcessorDetail {

// Whether the set's program has been linked and drawn with, unchanged since:
// the combination takes only a program known to draw (one that does not
// compile or link draws nothing, and the picture it would stand for would
// be lost; a program never used yet is first drawn by its own pass).
bool ProgramKnownToDraw(const FullScreenShapeSet* pSet) {
  const XPsShaderInstance* pShader = pSet->m_pShaderInstance.Get();
  const XPsShaderPrototype* pPrototype = pShader != nullptr ? pShader->m_Prototype : nullptr;
  if (pPrototype == nullptr || pPrototype->m_ApiHandle == 0 || pPrototype->m_uRunLinkFailed != 0 ||
      pPrototype->IsChanged())
    return false;
  for (uint32_t i = 0; i < XSListCount(pPrototype->m_Programs); ++i) {
    auto* pStage = static_cast<XPsProg*>(XSListEntry(pPrototype->m_Programs, i));
    if (pStage == nullptr || pStage->IsChanged()) return false;
    if (pStage->GetClass()->IsKindOf(&XPsProgReference::c_class)) {
      const XPsProg* pCompiled = static_cast<XPsProgReference*>(pStage)->m_Prog;
      if (pCompiled == nullptr || pCompiled->IsChanged() || !pCompiled->m_Compiled) return false;
    }
  }
  return true;
}

// Whether the set has its program and its quad to draw with.
bool HasProgramAndQuad(const FullScreenShapeSet* pSet) {
  return pSet->IsBuilt() && pSet->m_pShaderInstance && pSet->m_pGeoSet;
}

// Whether the combination can draw the set's shape in the place of the pass
// that holds it: the item culled is that shape, both are built and the
// set's program is known to draw.
bool CombinationCanDraw(const FullScreenShapeSet* pSet, const FullScreenShapeSet* pCombine, const XNode* pItem) {
  return HasProgramAndQuad(pSet) && pItem == static_cast<const XNode*>(pSet->m_pShape.Get()) &&
         pCombine->IsBuilt() && ProgramKnownToDraw(pSet);
}

}  // namespace PostProcessorDetail

bool PostProcessor::CombinationDrawsTheEffectsShape(void* pUser, const XNode* pItem) {
  const auto* pThis = static_cast<const PostProcessor*>(pUser);
  const FullScreenShapeSet* pSet = pThis->ShapeSet(kShape_Effects);
  const FullScreenShapeSet* pCombine = pThis->ShapeSet(kShape_Combine);
  return pThis->m_bEnabled && PostProcessorDetail::CombinationCanDraw(pSet, pCombine, pItem);
}

void PostProcessor::HearEffectsPassLeftOut(void* pUser, bool bLeftOut) {
  auto* pThis = static_cast<PostProcessor*>(pUser);
  pThis->m_bEffectsPassLeftOut = bLeftOut;
  pThis->ChooseTheCombinationsShader();
}

// With bloom on, the effects shape maps the bloom's composite by the
// effects' colour map and vignette. While every effect is at zero the map
// is the identity and the composite's program darkens by the vignette
// itself, as its 8-bit target would hold the composite, so the
// combination, drawn with the composite's program and inputs and the
// vignette's weight, shows the bytes of both passes without either. With
// an effect on, the composite draws in its own pass and the effects shape
// maps it (the composite's program has no colour map: the frames without
// effects, nearly all of them, pay nothing for one). The composite's pass
// is left out only when the effects pass is left out in the same frame
// (the render manager decides both at once), never while something else in
// the effects pass reads it.
bool PostProcessor::CombinationDrawsTheComposite(void* pUser, const XNode* pItem) {
  const auto* pThis = static_cast<const PostProcessor*>(pUser);
  const FullScreenShapeSet* pSet = pThis->ShapeSet(kShape_BloomCombine);
  const FullScreenShapeSet* pCombine = pThis->ShapeSet(kShape_Combine);
  return pThis->m_bEnabled && pThis->m_bBloomEnabled && pThis->EffectModeIsAtZero() &&
         pThis->m_pEffectsTexture &&
         std::strcmp(pThis->m_pEffectsTexture->m_RenderCanvasBufferName.c_str(), "DRS_Background") == 0 &&
         PostProcessorDetail::CombinationCanDraw(pSet, pCombine, pItem);
}

void PostProcessor::HearCompositePassLeftOut(void* pUser, bool bLeftOut) {
  auto* pThis = static_cast<PostProcessor*>(pUser);
  pThis->m_bCompositePassLeftOut = bLeftOut;
  pThis->ShowTheVignetteInTheComposite(bLeftOut);
  pThis->ChooseTheCombinationsShader();
}

// Told at the composite's place in each frame, before it or the
// combination draws: the vignette's weight of this frame while the
// combination draws the composite's shape, zero while its own pass does.
void PostProcessor::ShowTheVignetteInTheComposite(bool bOn) {
  if (m_pCompositeVignetteAlpha)
    m_pCompositeVignetteAlpha->SetValue(bOn && m_pVignetteAlpha ? m_pVignetteAlpha->m_Value : 0.0f);
}

void PostProcessor::ChooseTheCombinationsShader() {
  FullScreenShapeSet* pCombine = ShapeSet(kShape_Combine);
  XPsShape* pShape = pCombine->m_pShape.Get();
  Shape eDraws = m_bCompositePassLeftOut ? kShape_BloomCombine : m_bEffectsPassLeftOut ? kShape_Effects : kShape_Combine;
  const FullScreenShapeSet* pFrom = ShapeSet(eDraws);
  if (!PostProcessorDetail::HasProgramAndQuad(pFrom)) {
    eDraws = kShape_Combine;
    pFrom = pCombine;
  }
  m_eCombinationDraws = eDraws;
  if (pShape == nullptr || !pFrom->m_pShaderInstance || !pFrom->m_pGeoSet) return;
  XContainer* pShader = pFrom->m_pShaderInstance.Get();
  XContainer* pGeometry = pFrom->m_pGeoSet.Get();
  if (pShape->m_pShader == pShader && pShape->m_pGeometry == pGeometry) return;
  // The set's own quad comes with its program: its vertex array was made
  // for that program's attribute locations. The shape's handles are looked
  // up again for the program it now draws with.
  pShader->AddRef();
  pGeometry->AddRef();
  if (pShape->m_pShader != nullptr) pShape->m_pShader->Release();
  if (pShape->m_pGeometry != nullptr) pShape->m_pGeometry->Release();
  pShape->m_pShader = pShader;
  pShape->m_pGeometry = pGeometry;
  pShape->m_GeometryParameterHandlesValid = 0;
  pShape->m_TextureParameterHandlesValid = 0;
}

XOpenGLRenderManager::PassCopyRule PostProcessor::EffectsPassRule(PostProcessor* pPost) {
  XOpenGLRenderManager::PassCopyRule rule;
  rule.pfnIsCopy = &PostProcessor::CombinationDrawsTheEffectsShape;
  rule.pfnTold = &PostProcessor::HearEffectsPassLeftOut;
  rule.pUser = pPost;
  return rule;
}

XOpenGLRenderManager::PassCopyRule PostProcessor::CompositePassRule(PostProcessor* pPost) {
  XOpenGLRenderManager::PassCopyRule rule;
  rule.pfnIsCopy = &PostProcessor::CombinationDrawsTheComposite;
  rule.pfnTold = &PostProcessor::HearCompositePassLeftOut;
  rule.pUser = pPost;
  rule.pszThenLeftOut = "EffectsPass";
  return rule;
}

void PostProcessor::RegisterPassRules() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender == nullptr) return;
  pRender->SetPassCopyRule("EffectsPass", EffectsPassRule(this));
  pRender->SetPassCopyRule("BloomCompositePass", CompositePassRule(this));
}

// The world's picture starts as a copy of the background's target
// (WS_WaterGeomManager::kScreenCopyLayer). While the screen blur draws (both
// its passes on, its shapes built), its second pass leaves the blurred
// background in a target of a quarter of the screen's size and the copy is
// of that target instead, scaled up: the background is shaded once at full
// size, blurred or sharp. The copy is switched with the passes themselves.
void PostProcessor::ShowScreenCopyBlurredWhileTheBlurDraws() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  const ScenePass* pBlurV = pScript != nullptr ? pScript->FindPass("Pass_PP_BlurV") : nullptr;
  const ScenePass* pBlurH = pScript != nullptr ? pScript->FindPass("Pass_PP_BlurH") : nullptr;
  const bool bBlurred = m_bEnabled && pBlurV != nullptr && pBlurV->IsEnabled() && pBlurH != nullptr &&
                        pBlurH->IsEnabled() && ShapeSet(kShape_BlurV)->IsBuilt() &&
                        ShapeSet(kShape_BlurH)->IsBuilt();
  pWorld->GetWaterGeomManager().SetScreenCopyBlurred(bBlurred);
}

void PostProcessor::SetUpInstances() {
  if (!m_bEnabled || !m_bSetUpPending) return;
  m_bSetUpPending = 0;
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender != nullptr) {
    if (const XDisplaySettings* pSettings = pRender->GetCurrentSettings())
      SetScreenSize(pSettings->iWidth, pSettings->iHeight, pSettings->bFullscreen);
  }
  for (uint32_t u = 0; u < kShapeCount; ++u) MakeInstance(static_cast<Shape>(u));
  SetUpCameras();
  RegisterPassRules();
  SetPassEnabled("Pass_PP_BlurV", m_bBlurEnabled != 0);
  SetPassEnabled("Pass_PP_BlurH", m_bBlurEnabled != 0);
  const GameApp* pApp = GameApp::GetInstance();
  if (pApp == nullptr) QEB_ASSERT(!"pGameApp");
  EnableBloom(pApp != nullptr && pApp->IsPostProcessingBloomEnabled());
  // The final pass's canvas follows the anti-alias mode.
  if (AntiAliasing* pAA = AntiAliasing::GetInstance(); pAA != nullptr && pApp != nullptr)
    pAA->SetMode(pApp->GetAntiAliasMode());
}

void PostProcessor::MakeInstance(Shape eShape) {
  FullScreenShapeSet* pSet = ShapeSet(eShape);
  if (pSet->m_pInstance || m_apOwnGroups[eShape]) return;
  const ShapeInfo& info = InfoOf(eShape);
  const char* pszLayer = info.pszLayer;
  if (eShape == kShape_Combine) {
    // The world editor's own script combines in its own pass.
    const WS_System* pWorld = WS_System::PeekInstance();
    if (pWorld != nullptr && pWorld->GetRunMode() == WS_System::WS_MODE_EDITOR)
      pszLayer = "WE_PostProcess:CombineLayers";
  }
  // The manager that holds the resources, when one runs: never made here.
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  if (pResources != nullptr && pResources->IsInitialised() && pResources->GetSceneScript() != nullptr &&
      pResources->FindDescriptor(info.pszResource) != nullptr) {
    QebPtr<XCustomInstance> pInstance;
    Rm::CreateInstance<XCustomInstance>(info.pszResource, pInstance, pszLayer, true);
    pSet->m_pInstance = pInstance;
    return;
  }
  // Without the resource: where a script is drawn, a group of the
  // processor's own in the layer; without a display, nothing.
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  SceneLayer* pLayer = pScript != nullptr ? pScript->FindLayer(pszLayer) : nullptr;
  XGroup* pLayerGroup = pLayer != nullptr ? pLayer->GetGroup() : nullptr;
  if (pLayerGroup == nullptr) return;
  QebPtr<XGroup> pGroup;
  pGroup.Attach(XSNewContainer<XGroup>());
  if (!pGroup) return;
  pGroup->m_Name = info.pszResource;
  BuildShapeInto(eShape, pGroup.Get());
  XMFImpl::AppendInterface(pLayerGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pGroup.Get()));
  m_apOwnGroups[eShape] = pGroup;
  m_apOwnLayerGroups[eShape] = pLayerGroup;
}

void PostProcessor::SetUpCameras() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender == nullptr || pRender->GetSceneScript() == nullptr) return;
  m_pGameCamera = pRender->GetLayerCamera<IXCamera>("FWDP_Transparent:WS_RenderGeometry_GameMID");
  static const char* const kSharedLayers[] = {
      "PostProcessA:CombineLayers", "Pass_PP_BlurV:Layer_BlurV",  "Pass_PP_BlurH:Layer_BlurH",
      "PostProcessA:PPL_Last",      "PostProcessA:PPL_Debug",     "DRL_RenderGeometry_GameBG",
      "EffectsPass:EffectsLayer",   "BloomLumPass:BloomLumLayer", "BloomCompositePass:BloomCompositeLayer",
      "BloomBlurV:BloomBlurVLayer", "BloomBlurH:BloomBlurHLayer",
  };
  // Without a game camera the layers keep the cameras they have.
  if (m_pGameCamera != nullptr)
    for (const char* pszLayer : kSharedLayers) pRender->SetLayerCamera(pszLayer, m_pGameCamera);
  m_pGuiCamera.Attach(new (std::nothrow) XCamera);
  if (m_pGuiCamera) m_pGuiCamera->AddRef();
  if (!m_pGuiCamera) {
    QEB_ASSERT(!"m_pGUICamera");
    return;
  }
  float afViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (ScenePass* pPass = FindPass("PostProcessA")) pPass->GetViewport(afViewport);
  // The pass's viewport is (x, y, width, height).
  XPrimitiveSystem::SetCentredOrthoCamera(m_pGuiCamera, afViewport[2], afViewport[3]);
  pRender->SetLayerCamera("PostProcessA:PPL_GUI_NEW", static_cast<IXUnknown*>(m_pGuiCamera.Get()));
}

// ---------------------------------------------------------------------------
// The shapes and their geometry callbacks.


const PostProcessor::ShapeInfo& PostProcessor::InfoOf(Shape eShape) {
  static const ShapeInfo kShapes[kShapeCount] = {
      {"Combine", "PostProcessA:CombineLayers", "CreatePostProcessGeometry", &CreatePostProcessGeometry,
       "Full-screen combination", "RenderFinalPass", "Root.System.FinalPassV.Vert", "Root.System.FinalPassF.Frag"},
      {"PP_BloomLum", "BloomLumPass:BloomLumLayer", "CreateBloomLumGeometry", &CreateBloomLumGeometry, "PP_BloomLum",
       "PP_BloomLum", "Root.Effects.PP_BloomLumV.Vert", "Root.Effects.PP_BloomLumF.Frag"},
      {"PP_BloomCombine", "BloomCompositePass:BloomCompositeLayer", "CreateBloomCombineGeometry",
       &CreateBloomCombineGeometry, "PP_BloomCombine", "PP_BloomCombine",
       // a plain quad, as the bright parts' (the composite has no colour map)
       "Root.Effects.PP_BloomLumV.Vert", "Root.Effects.PP_BloomCombine.Frag"},
      {"PP_BloomBlurV", "BloomBlurV:BloomBlurVLayer", "CreateBloomBlurV", &CreateBloomBlurV, "PP_BloomBlurV_Shape",
       "PP_BloomBlurV", "Root.Effects.PP_BlurVerticalV.Vert", "Root.Effects.PP_BlurVerticalF.Frag"},
      {"PP_BloomBlurH", "BloomBlurH:BloomBlurHLayer", "CreateBloomBlurH", &CreateBloomBlurH, "PP_BloomBlurH_Shape",
       "PP_BloomBlurH", "Root.Effects.PP_BlurHorizontalV.Vert", "Root.Effects.PP_BlurHorizontalF.Frag"},
      {"PP_Sepia", "EffectsPass:EffectsLayer", "CreatePPSepiaGeometry", &CreatePPSepiaGeometry, "PP_Sepia", "PP_Sepia",
       "Root.Effects.PP_SepiaV.Vert", "Root.Effects.PP_SepiaF.Frag"},
      {"PP_BlurV", "Pass_PP_BlurV:Layer_BlurV", "CreatePPBlurVGeometry", &CreatePPBlurVGeometry, "PP_BlurV_Shape",
       "PP_BlurV", "Root.Effects.PP_BlurVerticalV.Vert", "Root.Effects.PP_BlurVerticalF.Frag"},
      {"PP_BlurH", "Pass_PP_BlurH:Layer_BlurH", "CreatePPBlurHGeometry", &CreatePPBlurHGeometry, "PP_BlurH_Shape",
       "PP_BlurH", "Root.Effects.PP_BlurHorizontalV.Vert", "Root.Effects.PP_BlurHorizontalF.Frag"},
  };
  return kShapes[static_cast<uint32_t>(eShape) < kShapeCount ? static_cast<uint32_t>(eShape) : 0u];
}

FullScreenShapeSet* PostProcessor::ShapeSet(Shape eShape) const {
  return &m_aShapes[static_cast<uint32_t>(eShape) < kShapeCount ? static_cast<uint32_t>(eShape) : 0u];
}

XResourceCallback PostProcessor::FindGeometryCallback(const char* pszName) {
  if (pszName == nullptr) return nullptr;
  for (uint32_t u = 0; u < kShapeCount; ++u) {
    const ShapeInfo& info = InfoOf(static_cast<Shape>(u));
    if (std::strcmp(info.pszCallback, pszName) == 0) return info.pfnCallback;
  }
  return nullptr;
}

HRESULT PostProcessor::CreatePostProcessGeometry(IXUnknown* p) { return GetInstance()->BuildShape(kShape_Combine, p); }
HRESULT PostProcessor::CreatePPBlurHGeometry(IXUnknown* p) { return GetInstance()->BuildShape(kShape_BlurH, p); }
HRESULT PostProcessor::CreatePPBlurVGeometry(IXUnknown* p) { return GetInstance()->BuildShape(kShape_BlurV, p); }
HRESULT PostProcessor::CreatePPSepiaGeometry(IXUnknown* p) { return GetInstance()->BuildShape(kShape_Effects, p); }
HRESULT PostProcessor::CreateBloomLumGeometry(IXUnknown* p) { return GetInstance()->BuildShape(kShape_BloomLum, p); }
HRESULT PostProcessor::CreateBloomCombineGeometry(IXUnknown* p) {
  return GetInstance()->BuildShape(kShape_BloomCombine, p);
}
HRESULT PostProcessor::CreateBloomBlurV(IXUnknown* p) { return GetInstance()->BuildShape(kShape_BloomBlurV, p); }
HRESULT PostProcessor::CreateBloomBlurH(IXUnknown* p) { return GetInstance()->BuildShape(kShape_BloomBlurH, p); }

namespace PostProcessorDetail {

// A texture of the shader instance found at draw time by the surface's
// name, kept by the pointer.
void AddSurface(XPsShaderInstance* pShader, const char* pszSurface, const char* pszSampler,
                QebPtr<XPsProxyTexture>& rKeep) {
  QebPtr<XPsProxyTexture> pProxy;
  pProxy.Attach(XSNewContainer<XPsProxyTexture>());
  if (!pProxy) return;
  pProxy->m_RenderCanvasBufferName = pszSurface;
  pProxy->m_PsParameterName = pszSampler;
  pProxy->SetChanged();
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(pProxy.Get()));
  rKeep = pProxy;
}

// The texture map of the bitmap resource "Vignette"; without one a single
// white texel, which leaves the picture as it is (reported unless told
// not to: a second shape reading the vignette reports nothing more).
XTextureMap* VignetteMap(bool bReportMissing) {
  XBaseResourceDescriptor* pDescriptor = Rm::FindDescriptor("Vignette");
  if (pDescriptor != nullptr && pDescriptor->GetType() == kRDT_Bitmap) {
    if (XOglTextureMap* pMap = static_cast<XBitmapDescriptor*>(pDescriptor)->GetImage()) {
      pMap->AddRef();
      return pMap;
    }
  }
  if (bReportMissing)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                    "Could not find Sepia texture Vignette resource");
  auto* pMap = XSNewContainer<XOglTextureMap>();
  auto* pImage = XSNewContainer<XImage>();
  if (pMap == nullptr || pImage == nullptr || !(pImage->m_Width = 1, pImage->m_Height = 1,
                                                pImage->m_Format = XImage::kImageFormat_A8R8G8B8,
                                                pImage->AllocateLevels(true))) {
    if (pMap != nullptr) pMap->Release();
    if (pImage != nullptr) pImage->Release();
    return nullptr;
  }
  pImage->m_Name = "VignetteWhite";
  std::memset(pImage->GetWritableData(), 0xFF, 4);
  pImage->SetChanged();
  pMap->m_Texture = pImage;  // the map takes the reference
  return pMap;
}

// The vignette picture as the instance's "sVignette".
void AddVignette(XPsShaderInstance* pShader, bool bReportMissing) {
  QebPtr<XPsTextureReference> pVignette;
  pVignette.Attach(XSNewContainer<XPsTextureReference>());
  if (!pVignette) return;
  pVignette->m_PsParameterName = "sVignette";
  pVignette->m_TextureMap = VignetteMap(bReportMissing);  // the reference takes the map's reference
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(pVignette.Get()));
}

}  // namespace PostProcessorDetail

HRESULT PostProcessor::BuildShape(Shape eShape, IXUnknown* pTarget) {
  using namespace PostProcessorDetail;
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  if (pRoot == nullptr) return E_FAIL;
  BuildShapeInto(eShape, pRoot);
  return 0;
}

void PostProcessor::BuildShapeInto(Shape eShape, XGroup* pRoot) {
  using namespace PostProcessorDetail;
  FullScreenShapeSet* pSet = ShapeSet(eShape);
  const ShapeInfo& info = InfoOf(eShape);
  // A set still built for an instance that went is built afresh.
  if (pSet->IsBuilt() && pSet->m_pRoot != pRoot) pSet->Release();
  BuildFullScreenShape(pRoot, pSet, info.pszShapeName, info.pszShaderName, info.pszVertexProgram,
                       info.pszFragmentProgram, false, false, "POST");
  XPsShaderInstance* pShader = pSet->m_pShaderInstance.Get();
  if (pShader == nullptr) return;
  // The scene script draws the shapes in its transparent passes.
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  switch (eShape) {
    case kShape_Combine:
      AddSurface(pShader, "DRS_MainColour", "sLand", m_pFinalTexture);
      break;
    case kShape_BlurH:
      AddShaderUniform(pShader, "uScreenRes", m_pBlurHRes);
      AddShaderUniform(pShader, "uBlurSize", m_pBlurHSize);
      AddSurface(pShader, "DRS_BGBlurV", "Screen", m_pBlurTexture);
      break;
    case kShape_BlurV:
      AddShaderUniform(pShader, "uScreenRes", m_pBlurVRes);
      AddShaderUniform(pShader, "uBlurSize", m_pBlurVSize);
      AddSurface(pShader, "DRS_BG", "Screen", m_pBlurTexture);
      break;
    case kShape_Effects: {
      AddShaderUniform(pShader, "fEffectMode", m_pEffectMode);
      AddShaderUniform(pShader, "fSepiaColour", m_pSepiaColour);
      AddShaderUniform(pShader, "fTintColour", m_pTintColour);
      AddShaderUniform(pShader, "fVignetteAlpha", m_pVignetteAlpha);
      AddSurface(pShader, m_bBloomEnabled ? "DRS_Background" : "DRS_MainColour", "sScreen", m_pEffectsTexture);
      m_Sepia.SetUniform(m_pSepiaColour);
      m_Tint.SetUniform(m_pTintColour);
      m_Vignette.SetUniform(m_pVignetteAlpha);
      // The shape shows the effects' current values at once.
      m_Sepia.MarkChanged();
      m_Tint.MarkChanged();
      m_Vignette.MarkChanged();
      if (m_pEffectMode) m_pEffectMode->SetValue(m_afEffectModeCache);
      AddVignette(pShader, true);
      break;
    }
    case kShape_BloomLum:
      AddShaderUniform(pShader, "lumThreshold", m_pLumThreshold);
      AddShaderUniform(pShader, "lumMulti", m_pLumMulti);
      AddSurface(pShader, "DRS_MainColour", "sScreen", m_pBloomLumTexture);
      // The vignette goes with the bright parts to the composite.
      AddVignette(pShader, false);
      m_Bloom.SetLumUniforms(m_pLumThreshold, m_pLumMulti);
      m_Bloom.MarkChanged();
      break;
    case kShape_BloomCombine:
      AddSurface(pShader, "DRS_MainColour", "sScreen", m_pCombineScreenTexture);
      AddSurface(pShader, "DRS_BlurH", "sBloom", m_pCombineBloomTexture);
      // The vignette's weight, at zero until the combination draws this
      // shape in the place of the effects pass.
      AddShaderUniform(pShader, "fVignetteAlpha", m_pCompositeVignetteAlpha);
      ShowTheVignetteInTheComposite(m_bCompositePassLeftOut);
      break;
    case kShape_BloomBlurV:
      AddShaderUniform(pShader, "uScreenRes", m_pBloomBlurVRes);
      AddShaderUniform(pShader, "uBlurSize", m_pBloomBlurVSize);
      AddSurface(pShader, "DRS_BlurH", "Screen", m_pBloomBlurVTexture);
      m_Bloom.SetBlurSizeUniforms(m_pBloomBlurVSize, m_pBloomBlurHSize);
      m_Bloom.MarkChanged();
      break;
    case kShape_BloomBlurH:
      AddShaderUniform(pShader, "uScreenRes", m_pBloomBlurHRes);
      AddShaderUniform(pShader, "uBlurSize", m_pBloomBlurHSize);
      AddSurface(pShader, "DRS_BlurV", "Screen", m_pBloomBlurHTexture);
      m_Bloom.SetBlurSizeUniforms(m_pBloomBlurVSize, m_pBloomBlurHSize);
      m_Bloom.MarkChanged();
      break;
    case kShapeCount:
      break;
  }
  // Each shape stands once in its container (a second entry would draw it
  // twice).
}

void PostProcessor::ReleaseInstances(bool bForce) {
  if (!bForce && !(m_bEnabled && m_bTeardownPending)) return;
  m_bTeardownPending = 0;
  ReleaseRebuiltShapes();
  ReleaseBindings();
  m_pGuiCamera.Release();
  m_pGameCamera = nullptr;
  m_bBlurSizeDirty = 1;
  m_FullScreen = -1;
  m_bSizeChanged = 1;
  m_bSetUpPending = 1;
  // The script's passes may be new ones (a display reset loads it again,
  // its bloom passes off as the script has them): the set-up applies the
  // bloom state to them again rather than trusting the old script's.
  m_bBloomStateKnown = 0;
}

bool PostProcessor::EnableBloom(bool bOn) {
  if (m_bBloomStateKnown && (bOn ? 1 : 0) == m_bBloomEnabled) return bOn;
  m_bBloomStateKnown = 1;
  // Without a scene script (no display) there is nothing to switch and
  // nothing to report: the state is kept for when the passes exist.
  const bool bHaveScript = QebGetOpenGLRenderManager() != nullptr &&
                           QebGetOpenGLRenderManager()->GetSceneScript() != nullptr;
  if (bHaveScript) {
    static const char* const kPasses[] = {"EffectsPass", "BloomLumPass", "BloomBlurV", "BloomBlurH",
                                          "BloomCompositePass"};
    static const char* const kMissing[] = {"Missing Effects Pass EffectsPass", "Missing Bloom Pass BloomLumPass",
                                           "Missing Bloom Pass pBloomBlurVPass", "Missing Bloom Pass pBloomBlurHPass",
                                           "Missing Bloom Pass pCombinePass"};
    bool bAll = true;
    for (int i = 0; i < 5; ++i) {
      if (FindPass(kPasses[i]) == nullptr) {
        QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, kMissing[i]);
        bAll = false;
      }
    }
    if (!bAll) return bOn;
    for (int i = 1; i < 5; ++i) SetPassEnabled(kPasses[i], bOn);
  }
  if (m_pEffectsTexture) {
    m_pEffectsTexture->m_RenderCanvasBufferName = bOn ? "DRS_Background" : "DRS_MainColour";
    m_pEffectsTexture->SetChanged();
  }
  ++m_uBloomSwitches;
  m_bBloomEnabled = bOn ? 1 : 0;
  return bOn;
}

void PostProcessor::EnableBlur(bool bOn, bool bForce) {
  if (!bForce && (bOn ? 1 : 0) == m_bBlurEnabled) return;
  m_bBlurEnabled = bOn ? 1 : 0;
  SetPassEnabled("Pass_PP_BlurV", bOn);
  SetPassEnabled("Pass_PP_BlurH", bOn);
  ShowScreenCopyBlurredWhileTheBlurDraws();
}

void PostProcessor::SetBlurSize(float fSize) {
  m_BlurSize = fSize;
  m_bBlurSizeDirty = 1;
}

void PostProcessor::SetBloomParameters(float fBlurSize, float fMultiplier, float fThreshold) {
  m_Bloom.SetParameters(fBlurSize, fMultiplier, fThreshold);
  m_Bloom.ResetRamp();
  m_Bloom.MarkChanged();
}

// ---------------------------------------------------------------------------
// Effect records.

void PostProcessor::LoadExplosionEffects(const QebScript::Datum* pDatum) {
  if (pDatum == nullptr) return;
  uint32_t uCount = 0;
  QebScript::ToNumber(pDatum, "NumOfEffects", uCount);
  LoadEffectList(pDatum, "ExplosionEffect", uCount);
}

namespace PostProcessorDetail {

// Loads children prefix1, prefix2, ... into the records until the count or
// the first gap.
void LoadNumbered(const QebScript::Datum* pDatum, const char* pszName, uint32_t uCount, PostEffectDesc* pRecords) {
  if (pDatum == nullptr || pszName == nullptr) return;
  uCount = std::min(uCount, PostProcessor::kMaxLoadedEffects);
  for (uint32_t i = 0; i < uCount; ++i) {
    const std::string strChild = std::string(pszName) + std::to_string(i + 1);
    const QebScript::Datum* pChild = pDatum->FindChild(strChild.c_str());
    if (pChild == nullptr) break;
    pRecords[i] = PostEffectDesc(pChild);
  }
}

}  // namespace PostProcessorDetail

void PostProcessor::LoadEffectList(const QebScript::Datum* pDatum, const char* pszName, uint32_t uCount) {
  PostProcessorDetail::LoadNumbered(pDatum, pszName, uCount, m_aSlots);
}

void PostProcessor::LoadEffectRecords(const QebScript::Datum* pDatum, const char* pszName,
                                      PostEffectDesc* pRecords) {
  if (pRecords == nullptr) return;
  uint32_t uCount = kMaxLoadedEffects;
  if (pDatum != nullptr && pszName != nullptr && std::string(pszName) == "ExplosionEffect") {
    uCount = 0;
    QebScript::ToNumber(pDatum, "NumOfEffects", uCount);
  }
  for (uint32_t i = 0; i < kMaxLoadedEffects; ++i) pRecords[i].Reset();
  PostProcessorDetail::LoadNumbered(pDatum, pszName, uCount, pRecords);
}

void PostProcessor::UpdateEffects() {
  for (PostEffectDesc& slot : m_aSlots) {
    if (!slot.GetPending()) continue;
    if (slot.GetPlaysParallel()) {
      slot.Start();
      slot.Reset();
      continue;
    }
    const PP_Effect* const apBusy[] = {&m_Bloom, &m_Vivid, &m_Sepia, &m_Invert, &m_Tint};
    bool bBusy = false;
    for (const PP_Effect* pEffect : apBusy)
      if (pEffect->GetActive() && pEffect->GetValue() > PP_Effect::kArrived) bBusy = true;
    if (bBusy) continue;
    slot.Start();
    slot.Reset();
    break;
  }
  m_Bloom.Update(m_FrameTime);
  m_Vivid.Update(m_FrameTime);
  m_Sepia.Update(m_FrameTime);
  m_Invert.Update(m_FrameTime);
  m_Tint.Update(m_FrameTime);
  m_Vignette.Update(m_FrameTime);
  const float afMode[4] = {m_Sepia.GetValue(), m_Tint.GetValue(), m_Invert.GetValue(), m_Vivid.GetValue()};
  if (!std::equal(afMode, afMode + 4, m_afEffectModeCache)) {
    std::copy(afMode, afMode + 4, m_afEffectModeCache);
    ++m_uEffectModeWrites;
    if (m_pEffectMode) m_pEffectMode->SetValue(afMode);
  }
}

// ---------------------------------------------------------------------------
// Direct effect operations.

namespace PostProcessorDetail {
const float kSepiaColour[4] = {1.0f, 0.7f, 0.4f, 0.0f};
const float kGreyColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
}  // namespace PostProcessorDetail

void PostProcessor::FlashBloom(float fIn, float fSustain, float fOut, float fIntensity, float fBlurSize,
                               float fMultiplier, float fThreshold) {
  m_Bloom.SetMax(fBlurSize, fMultiplier, fThreshold);
  m_Bloom.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashVivid(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Vivid.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashSepia(float fIn, float fSustain, float fOut, float fIntensity, const float* pColour) {
  m_Sepia.SetColour(pColour != nullptr ? pColour : PostProcessorDetail::kSepiaColour);
  m_Sepia.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashGreyScale(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Sepia.SetColour(PostProcessorDetail::kGreyColour);
  m_Sepia.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashInvert(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Invert.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashTint(const float afColour[4], float fIn, float fSustain, float fOut, float fIntensity) {
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MaxAmount = fIntensity;
  m_Tint.StartFlash(fIn, fSustain, fOut, fIntensity, fIntensity);
}

void PostProcessor::FlashVignette(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Vignette.m_MaxAlpha = fIntensity;
  m_Vignette.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::HoldVivid(float fIn, float fLevel) { m_Vivid.StartHold(fIn, fLevel); }

void PostProcessor::HoldSepia(float fIn, float fLevel, const float* pColour) {
  m_Sepia.SetColour(pColour != nullptr ? pColour : PostProcessorDetail::kSepiaColour);
  m_Sepia.StartHold(fIn, fLevel);
  m_Sepia.SetActive(false);
}

void PostProcessor::HoldGreyScale(float fIn, float fLevel) {
  m_Sepia.SetColour(PostProcessorDetail::kGreyColour);
  m_Sepia.StartHold(fIn, fLevel);
  m_Sepia.SetActive(false);
}

void PostProcessor::HoldInvert(float fIn, float fLevel) {
  m_Invert.StartHold(fIn, fLevel);
  m_Invert.SetOutRate(fIn);
  m_Invert.SetActive(false);
}

void PostProcessor::HoldTint(const float afColour[4], float fIn, float fLevel) {
  m_Tint.SetActive(false);
  m_Tint.StartHold(fIn, fLevel);
  m_Tint.SetOutRate(fIn);
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MaxAmount = fLevel;
}

void PostProcessor::HoldVignette(float fIn, float fLevel) {
  m_Vignette.StartHold(fIn, fLevel);
  m_Vignette.m_MaxAlpha = fLevel;
}

namespace PostProcessorDetail {
void Release(PP_Effect& effect, float fRate, bool bStopFlash) {
  effect.SetInRate(fRate);
  effect.SetOutRate(fRate);
  effect.SetTarget(0.0f);
  if (bStopFlash) effect.SetActive(false);
}
}  // namespace PostProcessorDetail

void PostProcessor::ReleaseVivid(float fRate) { PostProcessorDetail::Release(m_Vivid, fRate, false); }
void PostProcessor::ReleaseVignette(float fRate) { PostProcessorDetail::Release(m_Vignette, fRate, false); }
void PostProcessor::ReleaseSepia(float fRate) { PostProcessorDetail::Release(m_Sepia, fRate, true); }
void PostProcessor::ReleaseInvert(float fRate) { PostProcessorDetail::Release(m_Invert, fRate, true); }
void PostProcessor::ReleaseTint(float fRate) { PostProcessorDetail::Release(m_Tint, fRate, true); }

void PostProcessor::SetTint(const float afColour[4], float fAmount) {
  std::copy(afColour, afColour + 4, m_Tint.m_afColourA);
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MinAmount = m_Tint.m_MaxAmount = fAmount;
  m_Tint.MarkChanged();
}

void PostProcessor::SetVignette(float fAlpha) {
  m_Vignette.m_MinAlpha = m_Vignette.m_MaxAlpha = fAlpha;
  m_Vignette.MarkChanged();
}
