/*
 * Builds the water surface and keeps its passes, cameras, meshes and shader parameters in step
 * with the environment settings. Update is the frame's entry: it initialises on demand, follows a
 * changed scene script, queues the background copies, places the meshes and finally fills the
 * water sets in use. Creation runs through the resource manager: a record is marked as current,
 * and the resource's callback comes back through BuildInstanceGeometry to fill it. Passes and
 * layers are borrowed from the script, which is kept referenced, while cameras, meshes and records
 * are owned here and go back in Reset or the destructor.
 */
#include "common/worldsystem/WS_WaterGeomManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_WaterGeomManagerImpl {

// The creation values of the water's tiling, kept for the whole process.
constexpr float kTileBase[2] = {65.0f, 10.0f};

// Null is accepted because the pass pointers are empty before SetUpPasses has found them and after
// ForgetPasses, while SetEnabled and ApplyQuality can run at either time.
void EnablePass(ScenePass* pPass, bool bEnabled) {
  if (pPass != nullptr) pPass->SetEnabled(bEnabled);
}

// (x, y, z, 1) times the matrix, row vector on the left.
XVector4f RowTransform(const XMatrix4f& m, float x, float y, float z) {
  // The point's w is 1, so the fourth row is added whole and acts as the translation. With an
  // identity matrix whose m42 is 5, the point (1, 2, 3) becomes (1, 7, 3, 1); this is why the
  // water level is written to m42.
  return XVector4f{x * m.m11 + y * m.m21 + z * m.m31 + m.m41, x * m.m12 + y * m.m22 + z * m.m32 + m.m42,
                   x * m.m13 + y * m.m23 + z * m.m33 + m.m43, x * m.m14 + y * m.m24 + z * m.m34 + m.m44};
}

template <class T>
void ReleaseRef(T*& rp) {
  // The pointer is taken by reference and cleared, so a second call on the same member does
  // nothing and the "is it null" tests elsewhere see that it has to be made again.
  if (rp != nullptr) rp->Release();
  rp = nullptr;
}

// A four-float shader uniform of that name in the shader, or null.
XUniformVector4f* FindVectorUniform(XContainer* pShader, const char* pszName) {
  // The class is tested before the downcast, as the node found by name could be of another kind.
  // Null, a wrong class and a missing uniform all end as null, which the caller has to expect.
  if (pShader == nullptr || !pShader->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) return nullptr;
  XUniform* pUniform = QebFindShaderUniform(static_cast<XPsShaderInstance*>(pShader), pszName);
  if (pUniform == nullptr || !pUniform->GetClass()->IsKindOf(&XUniformVector4f::c_class)) return nullptr;
  return static_cast<XUniformVector4f*>(pUniform);
}

// A null uniform is skipped, so a background mesh whose shader lacks the fog uniforms is still
// drawn without them being set.
void SetVectorUniform(IXUnknown* pUniform, float x, float y, float z, float w) {
  if (pUniform == nullptr) return;
  // The cast is not checked here: the pointer has to come from FindVectorUniform, which has
  // already tested the class.
  auto* pVector = static_cast<XUniformVector4f*>(XContainerFromUnknown(pUniform));
  const float afValue[4] = {x, y, z, w};
  pVector->SetValue(afValue);
  // Raised on each call, since the new value is not compared with the old one.
  pVector->m_DataModified = 1;
}

// The sky box's corners (x, y, z with signs from the index bits) and its
// twelve triangles, two per face.
constexpr uint16_t kSkyboxIndices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                         2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};

// Hands the caller's reference over to the list at uOffset inside the owner. The caller must not
// use the item afterwards unless it holds another reference, which is why CreateGeometry takes an
// extra one for the shape that its record keeps.
template <class T>
void AppendTo(XContainer* pOwner, uint32_t uOffset, T* pItem) {
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pItem)));
  pItem->Release();
}

}  // namespace WS_WaterGeomManagerImpl

// The environment gets its owner before Reset, because Reset goes on to reset the environment.
// Reset also releases what the pointer members hold, so they must already be null when this body
// runs.
WS_WaterGeomManager::WS_WaterGeomManager() {
  m_Environment.SetOwner(this);
  Reset();
}

// Does the releasing half of Reset without putting the default values back.
WS_WaterGeomManager::~WS_WaterGeomManager() {
  ReleaseMeshes();
  ReleaseRecords();
  ForgetPasses();
}

// Gives back all four records, the back and front of both qualities. It may run on empty or
// half-made records, as each pointer is tested by itself.
void WS_WaterGeomManager::ReleaseRecords() {
  for (WS_WaterGeomRecord* pRecords : {m_HighQualityRecords, m_LowQualityRecords})
    for (int i = 0; i < 2; ++i) {
      WS_WaterGeomRecord& record = pRecords[i];
      if (record.m_pInstance != nullptr) {
        // The root node belongs to the instance, so it is taken out of the scene layer before the
        // instance is released. A record without a shape was not put in a layer by
        // ShowActiveShapes and has nothing to take out.
        if (record.m_pShape != nullptr)
          WS_RenderData::Get().SetInLayer(record.m_pszSceneLayer, record.m_pInstance->GetRootNode(), false);
        record.m_pInstance->Release();
      }
      if (record.m_pShape != nullptr) record.m_pShape->Release();
      if (record.m_pShaderInstance != nullptr) record.m_pShaderInstance->Release();
      if (record.m_pGeomSet != nullptr) record.m_pGeomSet->Release();
      // A cleared record has no instance, which is the mark CreateWaterInstances looks for when it
      // decides what to make again.
      record = WS_WaterGeomRecord{};
    }
}

// Brings the manager back to its state before Initialise. With the initialised flag down, the next
// Update sets up the passes again, and that in turn switches the water off outside the editor in
// spite of the enabled flag set here.
void WS_WaterGeomManager::Reset() {
  m_Environment.Reset();
  m_fWind = 1.0f;
  m_bWireframe = false;
  m_bInitialised = false;
  m_bEnabled = true;
  m_bReflectionRebuildPending = false;
  m_bBackgroundVisible = true;
  // Forces the reflection levels of the background objects to be worked out on the first full
  // update.
  m_bBackgroundOrderDirty = true;
  // Zero stands for "no earlier frame": FrameStep then returns a step of 0 in place of the whole
  // time since the clock began.
  m_fLastTime = 0.0f;
  m_bHighQuality = true;
  m_fWaterLevel = kResetWaterLevel;
  m_bReloadPending = false;
  m_fTime = 0.0f;
  // The scrolling speeds before scaling; UpdateWaterSets multiplies them by the environment's
  // multipliers, the wind and the speed factor.
  m_BaseSpeedA = XVector2f{0.05f, 0.05f};
  m_BaseSpeedB = XVector2f{0.1f, 0.1f};
  m_WaterMatrix = XMatrix4f::c_Identity;
  ReleaseMeshes();
  ReleaseRecords();
  ForgetPasses();
}

// Covers the meshes held directly by the manager. Those of the background objects are held by the
// environment and are dropped in ReleaseResources.
void WS_WaterGeomManager::ReleaseMeshes() {
  using WS_WaterGeomManagerImpl::ReleaseRef;
  ReleaseRef(m_pFishTankBack);
  ReleaseRef(m_pFishTankFront);
  ReleaseRef(m_pWindSpecks);
  ReleaseRef(m_pSkybox);
}

// The passes and layers are borrowed from the script, so they are simply cleared, and this happens
// before the reference that keeps the script is given up. The cameras are released too: a null
// camera is what makes SetUpPasses create and bind it again for the next script.
void WS_WaterGeomManager::ForgetPasses() {
  using WS_WaterGeomManagerImpl::ReleaseRef;
  m_pScenePassWaterBack = m_pScenePassWaterFront = m_pSceneBackgroundPass = m_pPassPPBlurH = nullptr;
  m_pWaterReflectionPassBack = m_pWaterReflectionPassFront = nullptr;
  m_pWaterReflectionLayerBack = m_pWaterReflectionLayerFront = nullptr;
  ReleaseRef(m_pCamera);
  ReleaseRef(m_pReflectionLayerCamera);
  ReleaseRef(m_pBGCamera);
  if (m_pScript != nullptr) static_cast<IXUnknown*>(m_pScript)->Release();
  m_pScript = nullptr;
  ReleaseRef(m_pScreenCopyCamera);
  if (m_pScreenCopyScript != nullptr) static_cast<IXUnknown*>(m_pScreenCopyScript)->Release();
  m_pScreenCopyScript = nullptr;
}

// Gives the camera one unit for each pixel, with the origin in the middle. A 1280 x 720 target
// spans -640 to 640 and -360 to 360, which is just the area covered by the quad of DrawTargetInto
// for the same size.
void WS_WaterGeomManager::SetUpTargetCamera(XCamera* pCamera, float fWidth, float fHeight) {
  if (pCamera == nullptr) return;
  pCamera->SetFrustum(-fWidth * 0.5f, fWidth * 0.5f, -fHeight * 0.5f, fHeight * 0.5f, -1.0f, 1.0f, true);
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
}

// A missing pass raises an assertion but is still returned as null, so callers go on and have to
// test the pointer. A null script counts as a missing pass.
ScenePass* WS_WaterGeomManager::FindPass(SceneScript* pScript, const char* pszName, const char* pszAssertion) {
  ScenePass* pPass = pScript != nullptr ? pScript->FindPass(pszName) : nullptr;
  if (pPass == nullptr) QebAssertFailed(__FILE__, __LINE__, pszAssertion);
  return pPass;
}

// Layers are named as pass, colon, layer. The pass part is needed because both reflection passes
// have a layer called WaterReflectionLayer.
SceneLayer* WS_WaterGeomManager::FindLayer(SceneScript* pScript, const char* pszName, const char* pszAssertion) {
  SceneLayer* pLayer = pScript != nullptr ? pScript->FindLayer(pszName) : nullptr;
  if (pLayer == nullptr) QebAssertFailed(__FILE__, __LINE__, pszAssertion);
  return pLayer;
}

// Binds by name, and the name may be that of a whole pass as well as of a layer. Without a render
// manager nothing is bound.
void WS_WaterGeomManager::BindCamera(const char* pszName, IXUnknown* pCamera) {
  if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager())
    pRenderManager->SetLayerCamera(pszName, pCamera);
}

// Can be called again at any time: what is already found or made is kept. False means that there
// is no script or no back water pass. True may also mean that the reflection still waits for its
// target, with the rebuild flag raised.
bool WS_WaterGeomManager::SetUpPasses() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  QEB_ASSERT(pScript != NULL && "pScript != NULL");
  if (pScript == nullptr) return false;
  // A new script (a display reset reads it again) is set up from scratch;
  // its passes are as the script has them, so the sky box's pass, on while
  // a box is loaded, is switched on in it again.
  if (pScript != m_pScript) {
    ForgetPasses();
    if (m_pSkybox != nullptr)
      if (ScenePass* pSkyPass = pScript->FindPass(kSkyboxPass)) pSkyPass->SetEnabled(true);
  }
  // Five passes decide whether the lookup is repeated. The blur pass and the reflection layers are
  // left out, so a script without them is not searched again on their account.
  const bool bKnown = m_pScenePassWaterBack && m_pScenePassWaterFront && m_pSceneBackgroundPass &&
                      m_pWaterReflectionPassBack && m_pWaterReflectionPassFront;
  if (!bKnown) {
    if (m_pScript == nullptr) {
      // The reference keeps the borrowed passes valid. It also keeps the old script's address
      // occupied, so the pointer comparison above cannot take a new script for the old one.
      m_pScript = pScript;
      static_cast<IXUnknown*>(pScript)->AddRef();
    }
    m_pScenePassWaterBack = FindPass(pScript, "WaterPassBack", "m_pScenePassWaterBack != NULL");
    SceneLayer* pSceneLayer = FindLayer(pScript, "WaterPassBack:DRL_WaterLayer", "pSceneLayer != NULL");
    // The camera is fetched once per script. Without the null test, a repeated lookup would add
    // another reference that ForgetPasses releases only once.
    if (pSceneLayer != nullptr && m_pCamera == nullptr) {
      m_pCamera = pRenderManager->GetLayerCamera<IXCamera>("WaterPassBack:DRL_WaterLayer");
      QEB_ASSERT(m_pCamera && "m_pCamera");
      if (m_pCamera != nullptr) {
        m_pCamera->AddRef();
        // Both fish tank layers share the water's camera, so the tank lines up with the surface
        // drawn in the water passes.
        BindCamera(kFishTankBackLayer, m_pCamera);
        BindCamera(kFishTankFrontLayer, m_pCamera);
      }
    }
    m_pScenePassWaterFront = FindPass(pScript, "WaterPassFront", "m_pScenePassWaterFront != NULL");
    m_pWaterReflectionPassBack = FindPass(pScript, "WaterReflectionPassBack", "m_pWaterReflectionPassBack != NULL");
    m_pWaterReflectionLayerBack = FindLayer(pScript, "WaterReflectionPassBack:WaterReflectionLayer",
                                            "m_pWaterReflectionLayerBack != NULL");
    m_pSceneBackgroundPass = FindPass(pScript, "BackgroundPass", "m_pSceneBackgroundPass != NULL");
    m_pPassPPBlurH = FindPass(pScript, "Pass_PP_BlurH", "m_pPassPPBlurH != NULL");
    m_pWaterReflectionPassFront =
        FindPass(pScript, "WaterReflectionPassFront", "m_pWaterReflectionPassFront != NULL");
    m_pWaterReflectionLayerFront = FindLayer(pScript, "WaterReflectionPassFront:WaterReflectionLayer",
                                             "m_pWaterReflectionLayerFront != NULL");
    // The copies into the reflection layers are primitives of those layers.
    XPrimitiveSystem& primitives = pRenderManager->GetPrimitiveSystem();
    // Storage is created once for each layer, and its size of 1 matches the single copy that
    // DrawTargetInto lets in per frame.
    for (SceneLayer* pLayer : {m_pWaterReflectionLayerBack, m_pWaterReflectionLayerFront})
      if (pLayer != nullptr && !primitives.HasLayerStorage(pLayer->GetIndex()))
        primitives.CreateLayerStorage(pLayer->GetIndex(), 1);
  }
  // Of all the passes looked up, this is the one whose absence makes the set-up fail, and
  // Initialise with it.
  if (m_pScenePassWaterBack == nullptr) return false;

  XOpenGLRenderManager::PassTarget target;
  // The camera doubles as the mark that the reflection has been set up. While it is null, each
  // call asks for the target again.
  if (m_pReflectionLayerCamera == nullptr) {
    // Targets are made on the render context; a run that draws nothing has
    // none, and the reflection waits for one.
    if (!pRenderManager->GetPassTarget(m_pWaterReflectionPassBack, &target)) {
      // The next enabled Update sees the flag and calls RebuildReflection, which comes back here
      // as long as the cameras are missing.
      m_bReflectionRebuildPending = true;
      return true;
    }
    m_pReflectionLayerCamera = new XCamera;
    m_pReflectionLayerCamera->AddRef();
    SetUpTargetCamera(m_pReflectionLayerCamera, static_cast<float>(target.iWidth),
                      static_cast<float>(target.iHeight));
    for (const char* pszName : {"WaterReflectionPassBack", "WaterReflectionPassFront",
                                "WaterReflectionPassBack:WaterReflectionLayer",
                                "WaterReflectionPassFront:WaterReflectionLayer"})
      BindCamera(pszName, static_cast<IXUnknown*>(m_pReflectionLayerCamera));
  }
  if (m_pBGCamera == nullptr) {
    m_pBGCamera = new XCamera;
    m_pBGCamera->AddRef();
    // Sized by the back water pass, the same pass that CopyBackgroundLayer uses for the size of
    // its quad, so the quad fills this camera's view.
    pRenderManager->GetPassTarget(m_pScenePassWaterBack, &target);
    SetUpTargetCamera(m_pBGCamera, static_cast<float>(target.iWidth), static_cast<float>(target.iHeight));
    // Looked up directly on the script, so a script without this layer raises no assertion.
    if (pScript->FindLayer("FishTankPass:BG_Copy_Layer") != nullptr)
      BindCamera("FishTankPass:BG_Copy_Layer", static_cast<IXUnknown*>(m_pBGCamera));
  }
  return true;
}

// Fits the cameras and the geometry sets to the present size of the reflection and water targets.
// When a pass or the target is not there yet, the request is raised again and a later Update
// repeats it.
void WS_WaterGeomManager::RebuildReflection() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  XOpenGLRenderManager::PassTarget reflection, back;
  const bool bPasses = m_pScenePassWaterBack && m_pScenePassWaterFront && m_pWaterReflectionPassBack &&
                       m_pWaterReflectionPassFront;
  if (pRenderManager == nullptr || !bPasses ||
      !pRenderManager->GetPassTarget(m_pWaterReflectionPassBack, &reflection)) {
    m_bReflectionRebuildPending = true;
    return;
  }
  // The surface is found by name where the water is drawn, so a surface made
  // again is the one sampled; the sets keep its width.
  for (WS_WaterGeomRecord& record : m_HighQualityRecords) {
    record.m_pszReflectionSurface = kReflectionSurface;
    // Only the high-quality sets are touched, as CreateGeometry gives the low-quality ones a
    // reflection mode of 0 and no surface.
    if (record.m_pGeomSet != nullptr) record.m_pGeomSet->m_ReflectionWidth = reflection.iWidth;
  }
  if (m_pReflectionLayerCamera == nullptr || m_pBGCamera == nullptr) {
    // The cameras are made where the passes are set up.
    SetUpPasses();
    return;
  }
  // The existing cameras are resized in place, so the bindings made in SetUpPasses stay valid.
  SetUpTargetCamera(m_pReflectionLayerCamera, static_cast<float>(reflection.iWidth),
                    static_cast<float>(reflection.iHeight));
  pRenderManager->GetPassTarget(m_pScenePassWaterBack, &back);
  SetUpTargetCamera(m_pBGCamera, static_cast<float>(back.iWidth), static_cast<float>(back.iHeight));
}

// Queues a quad in pLayer that shows what pSource has drawn, at the size of pSizeFrom's target.
// Nothing is drawn at once: the quad waits in the layer until the frame gets there. A missing
// pass, layer, render context or target ends the call quietly.
void WS_WaterGeomManager::DrawTargetInto(ScenePass* pSource, SceneLayer* pLayer, ScenePass* pSizeFrom,
                                         uint32_t uFlags) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (pRenderManager == nullptr || pSource == nullptr || pLayer == nullptr || !pRenderManager->HasRenderContext())
    return;
  XOpenGLRenderManager::PassTarget source, size;
  // A texture of 0 means that the source has nothing to sample yet.
  if (!pRenderManager->GetPassTarget(pSource, &source) || source.uTexture == 0) return;
  if (pSizeFrom != nullptr && !pRenderManager->GetPassTarget(pSizeFrom, &size)) return;
  const float fWidth = static_cast<float>(size.iWidth), fHeight = static_cast<float>(size.iHeight);
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The target's rows run bottom to top: the quad's top samples its top row.
  static const float kTexCoords[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  // One copy a frame is the whole of it: a second (an update run twice
  // before a frame is drawn) would overflow the copy layer, which empties
  // every layer for the frame.
  if (pRenderManager->GetPrimitiveSystem().LayerHasPrimitives(pLayer->GetIndex())) return;
  // The quad starts at its top left corner in the centred space of SetUpTargetCamera: for 800 x
  // 600 that is (-400, 300), then 800 wide and 600 high. The layer's camera has to be set to the
  // same size, or the copy would not fill the view.
  pRenderManager->GetPrimitiveSystem().AddTexturedRectUV(pLayer->GetIndex(), source.uTexture, kTexCoords,
                                                         -fWidth * 0.5f, fHeight * 0.5f, fWidth, fHeight, 0.0f, 0,
                                                         kWhite, uFlags);
}

// A switched-off pass gets no copy. In low quality ApplyQuality has disabled both reflection
// passes, so this returns before queuing anything.
void WS_WaterGeomManager::CopyToReflectionLayer(ScenePass* pPass, SceneLayer* pLayer) {
  if (pPass == nullptr || !pPass->IsEnabled() || pLayer == nullptr || !pLayer->IsEnabled()) return;
  DrawTargetInto(m_pSceneBackgroundPass, pLayer, pPass, kReflectionCopyFlags);
}

// Looks at what is really queued in the back layer, not at whether the last call succeeded. A copy
// left by an earlier update in the same frame therefore counts too. Update asks this straight
// after the back copy and uses the front pass only when the answer is no.
bool WS_WaterGeomManager::IsReflectionCopiedByBackPass() const {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager != nullptr && m_pWaterReflectionPassBack != nullptr &&
         m_pWaterReflectionPassBack->IsEnabled() && m_pWaterReflectionLayerBack != nullptr &&
         m_pWaterReflectionLayerBack->IsEnabled() &&
         pRenderManager->GetPrimitiveSystem().LayerHasPrimitives(m_pWaterReflectionLayerBack->GetIndex());
}

namespace WS_WaterGeomManagerImpl {
// The screen copy's layer callback: the world's water manager blits the
// background's target into the copy pass's canvas when its update asked.
void BlitScreenCopy(SceneCallRecord*, const char*, void*) {
  // The callback's own arguments are ignored and the manager is reached through the world, so a
  // manager that is not the world's does not get the call.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetWaterGeomManager().BlitPendingScreenCopy();
}
}  // namespace WS_WaterGeomManagerImpl

// Shows the background pass on the screen, by a framebuffer blit where source and target match
// exactly and by a textured quad otherwise. It keeps its own script reference and camera apart
// from those of SetUpPasses, so it works without Initialise having run.
void WS_WaterGeomManager::CopyBackgroundToScreen() {
  using WS_WaterGeomManagerImpl::ReleaseRef;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr || !pRenderManager->HasRenderContext()) return;
  ScenePass* pSource = pScript->FindPass(kBackgroundPass);
  ScenePass* pBlurred = m_bScreenCopyBlurred ? pScript->FindPass(kScreenBlurPass) : nullptr;
  SceneLayer* pLayer = pScript->FindLayer(kScreenCopyLayer);
  XOpenGLRenderManager::PassTarget target;
  if (pSource == nullptr || pLayer == nullptr || !pRenderManager->GetPassTarget(pSource, &target)) return;
  if (pScript != m_pScreenCopyScript) {
    // A new script (a display reset reads it again): its copy layer takes
    // primitives and the copy's camera.
    if (m_pScreenCopyScript != nullptr) static_cast<IXUnknown*>(m_pScreenCopyScript)->Release();
    m_pScreenCopyScript = pScript;
    static_cast<IXUnknown*>(pScript)->AddRef();
    // The camera was bound in the old script's layer; releasing it makes the block below create
    // one and bind it in the new script.
    ReleaseRef(m_pScreenCopyCamera);
    // The callback was added to the old script's layer, so the new layer needs it added again.
    m_bScreenCopyBlitAdded = false;
    XPrimitiveSystem& primitives = pRenderManager->GetPrimitiveSystem();
    if (!primitives.HasLayerStorage(pLayer->GetIndex())) primitives.CreateLayerStorage(pLayer->GetIndex(), 1);
  }
  if (m_pScreenCopyCamera == nullptr) {
    m_pScreenCopyCamera = new XCamera;
    m_pScreenCopyCamera->AddRef();
    BindCamera(kScreenCopyLayer, static_cast<IXUnknown*>(m_pScreenCopyCamera));
    WS_Report(20, "WS_WaterGeomManager: the screen shows a copy of the background pass's %d x %d target",
              target.iWidth, target.iHeight);
  }
  // Sized by the target at each frame: a resized screen resizes it.
  SetUpTargetCamera(m_pScreenCopyCamera, static_cast<float>(target.iWidth), static_cast<float>(target.iHeight));
  // The blur's target is made by its pass's first frame: until then the
  // copy stays sharp.
  XOpenGLRenderManager::PassTarget blurred;
  // Falling back to null here changes the source, and it also opens the way to the blit below,
  // which is meant for the sharp copy.
  if (pBlurred != nullptr && (!pRenderManager->GetPassTarget(pBlurred, &blurred) || blurred.uTexture == 0))
    pBlurred = nullptr;
  if (pBlurred == nullptr && CanBlitScreenCopy(pScript, pSource)) {
    // Added once per script; doing it on each call would pile up callbacks on the layer.
    if (!m_bScreenCopyBlitAdded) {
      pLayer->AddCallback(&WS_WaterGeomManagerImpl::BlitScreenCopy, "", "WS_BlitScreenCopy");
      m_bScreenCopyBlitAdded = true;
    }
    // Only a request. The blit runs from the layer's callback, when the frame has reached the copy
    // pass and that pass is the current one.
    m_bScreenCopyBlitPending = true;
    return;
  }
  // Drops a request left by an earlier update, so that a frame does not get both the blit and the
  // quad.
  m_bScreenCopyBlitPending = false;
  // The size comes from the background pass even when the blurred picture is the source, so a blur
  // target of another size is stretched over the whole screen.
  DrawTargetInto(pBlurred != nullptr ? pBlurred : pSource, pLayer, pSource, kReflectionCopyFlags);
}

// True when a plain pixel copy gives the same picture as the quad: both colour surfaces have one
// format, both targets one size, both framebuffers exist, and the copy pass's viewport covers its
// whole target.
bool WS_WaterGeomManager::CanBlitScreenCopy(SceneScript* pScript, ScenePass* pSource) const {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ScenePass* pCopyPass = pScript->FindPass(kScreenCopyPass);
  // A negative canvas number means that the pass has no canvas in the script; it is tested before
  // the number is cast to unsigned for the lookup.
  if (!m_bScreenCopyBlitAllowed || pRenderManager == nullptr || pCopyPass == nullptr ||
      pSource->GetCanvas() < 0 || pCopyPass->GetCanvas() < 0)
    return false;
  const SceneCanvas* pFrom = pScript->GetCanvas(static_cast<uint32_t>(pSource->GetCanvas()));
  const SceneCanvas* pTo = pScript->GetCanvas(static_cast<uint32_t>(pCopyPass->GetCanvas()));
  const SceneSurface* pFromColour = pFrom != nullptr && pFrom->iColour >= 0
                                        ? pScript->GetSurface(static_cast<uint32_t>(pFrom->iColour))
                                        : nullptr;
  const SceneSurface* pToColour = pTo != nullptr && pTo->iColour >= 0
                                      ? pScript->GetSurface(static_cast<uint32_t>(pTo->iColour))
                                      : nullptr;
  // Both framebuffers are made by the time the frame reaches the copy (a
  // canvas not drawn into yet has none: the quad then).
  const auto framebuffer = [](const ScenePass* pPass) {
    const auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
    return pCanvas != nullptr ? pCanvas->m_FrameBuffer : 0u;
  };
  XOpenGLRenderManager::PassTarget from, to;
  // Equal sizes matter because BlitPendingScreenCopy uses the source's size for both rectangles,
  // so a target of another size would be filled in part or cut off.
  if (pFromColour == nullptr || pToColour == nullptr || pFromColour->iFormat != pToColour->iFormat ||
      framebuffer(pSource) == 0 || framebuffer(pCopyPass) == 0 ||
      !pRenderManager->GetPassTarget(pSource, &from) || !pRenderManager->GetPassTarget(pCopyPass, &to) ||
      from.iWidth != to.iWidth || from.iHeight != to.iHeight)
    return false;
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pCopyPass->GetViewport(aViewport);
  // A blit takes no notice of the viewport, while the quad is drawn inside it. For a 1280 x 720
  // target only 0, 0, 1280, 720 passes; a letterboxed viewport such as 0, 60, 1280, 600 leaves the
  // copy to the quad.
  return aViewport[0] == 0.0f && aViewport[1] == 0.0f && aViewport[2] == static_cast<float>(to.iWidth) &&
         aViewport[3] == static_cast<float>(to.iHeight);
}

// Carries out the blit asked for by CopyBackgroundToScreen. It is called from the copy layer's
// callback, which runs on each frame, so without a pending request it returns at once.
void WS_WaterGeomManager::BlitPendingScreenCopy() {
  if (!m_bScreenCopyBlitPending) return;
  // Cleared before the checks: a request that cannot be carried out is dropped and not kept for a
  // later frame.
  m_bScreenCopyBlitPending = false;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (pScript == nullptr || gl == nullptr) return;
  // A layer switched off draws nothing (its callbacks still run).
  const SceneLayer* pLayer = pScript->FindLayer(kScreenCopyLayer);
  ScenePass* pSource = pScript->FindPass(kBackgroundPass);
  ScenePass* pCopyPass = pRenderManager->GetCurrentPass();
  // The current pass has to be the copy pass, because the blit below writes into whatever
  // framebuffer is bound for drawing. Layer and canvases are tested again here, as the script may
  // have changed since the request.
  if (pLayer == nullptr || !pLayer->IsEnabled() || pSource == nullptr || pCopyPass == nullptr ||
      pCopyPass != pScript->FindPass(kScreenCopyPass) || pSource->GetRenderCanvas() == nullptr ||
      pCopyPass->GetRenderCanvas() == nullptr)
    return;
  const auto* pFrom = static_cast<XRenderCanvas*>(XContainerFromUnknown(pSource->GetRenderCanvas()));
  const auto* pTo = static_cast<XRenderCanvas*>(XContainerFromUnknown(pCopyPass->GetRenderCanvas()));
  XOpenGLRenderManager::PassTarget from;
  if (pFrom->m_FrameBuffer == 0 || pTo->m_FrameBuffer == 0 || !pRenderManager->GetPassTarget(pSource, &from))
    return;
  // Every pixel of the source, to the same place: the scissor test would
  // keep the driver from copying the memory as it stands.
  constexpr uint32_t kReadFramebuffer = 0x8CA8;
  // Both states are noted before being changed, so that the frame goes on with the scissor test
  // and forced mode it had, whichever way they were set.
  const bool bScissor = gl->IsEnabled(XGL_SCISSOR_TEST);
  const bool bForced = gl->IsForced();
  gl->SetForced(true);
  if (bScissor) gl->Disable(XGL_SCISSOR_TEST);
  // Only the read binding is changed. The draw binding stays on the copy pass's framebuffer, which
  // becomes the target of the blit.
  gl->BindFramebuffer(kReadFramebuffer, static_cast<uint32_t>(pFrom->m_FrameBuffer));
  gl->BlitFramebuffer(0, 0, from.iWidth, from.iHeight, 0, 0, from.iWidth, from.iHeight, XGL_COLOR_BUFFER_BIT,
                      XGL_NEAREST);
  // The pass's framebuffer bound again, for reading and drawing.
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(pTo->m_FrameBuffer));
  // Put back while forced mode is still on; the mode itself is restored last.
  if (bScissor) gl->Enable(XGL_SCISSOR_TEST);
  gl->SetForced(bForced);
}

// Feeds the fish tank pass with the background, blurred when the blur pass is enabled and
// otherwise from DRP_TransBG. A missing source or layer needs no test here, as DrawTargetInto
// returns on null.
void WS_WaterGeomManager::CopyBackgroundLayer() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr) return;
  ScenePass* pSource = m_pPassPPBlurH && m_pPassPPBlurH->IsEnabled() ? m_pPassPPBlurH : pScript->FindPass("DRP_TransBG");
  DrawTargetInto(pSource, pScript->FindLayer("FishTankPass:BG_Copy_Layer"), m_pScenePassWaterBack, 0);
}

float WS_WaterGeomManager::ScreenLevel(IXCamera* pCamera, float fY, float fZ) {
  if (pCamera == nullptr) return 0.0f;
  XMatrix4f viewProjection;
  // View comes first in the product because points are row vectors on the left.
  viewProjection.SetProduct(pCamera->GetViewMatrix(), pCamera->GetProjectionMatrix());
  const XVector4f p = WS_WaterGeomManagerImpl::RowTransform(viewProjection, 0.0f, fY, fZ);
  // A point in the camera's own plane has w = 0 and no place on the screen. It counts as level 0,
  // as does an overflowing quotient.
  if (p.w == 0.0f || !std::isfinite(p.y / p.w)) return 0.0f;
  return (p.y / p.w + 1.0f) * 0.5f;
}

// Turns a world z, taken at x = y = 0, into the depth a perspective projection would store, from 0
// at the near plane to 1 at the far plane.
float WS_WaterGeomManager::NormalizedDepth(IXCamera* pCamera, float fZ) {
  if (pCamera == nullptr) return 0.0f;
  const float ze = WS_WaterGeomManagerImpl::RowTransform(pCamera->GetViewMatrix(), 0.0f, 0.0f, fZ).z;
  const XCameraFrustum& frustum = pCamera->GetFrustum();
  const float n = frustum.fNear, f = frustum.fFar;
  // Both values are divisors below: an eye depth of 0, or near and far planes that coincide, would
  // give no usable number.
  if (ze == 0.0f || f == n) return 0.0f;
  // The eye looks along negative z, so visible depths are negative. With near 1 and far 3, ze = -1
  // gives 0, ze = -1.5 gives 0.5 and ze = -3 gives 1; depth does not grow evenly with distance.
  const float fDepth = (1.0f - (-((f + n) / (f - n)) * ze - 2.0f * f * n / (f - n)) / ze) * 0.5f;
  return std::isfinite(fDepth) ? fDepth : 0.0f;
}

void WS_WaterGeomManager::SortReflectionLevels(const float afLevel[4], const float afDepth[4], XVector4f& rLevels,
                                               XVector4f& rDepths, int32_t aiIndex[4]) {
  struct Slot {
    int32_t iIndex;
    float fLevel;
    float fDepth;
  };
  // Fillers have level 1, the top of the screen, depth 1 and the number -1 for "no object".
  Slot slots[4] = {{-1, 1.0f, 1.0f}, {-1, 1.0f, 1.0f}, {-1, 1.0f, 1.0f}, {-1, 1.0f, 1.0f}};
  // Each entry goes before the first slot of a greater level, the later
  // slots moving down one (the last drops out): ascending, and an equal
  // level never passes an earlier object.
  for (int32_t i = 0; i < 4; ++i) {
    int32_t k = 0;
    while (k < 4 && !(slots[k].fLevel > afLevel[i])) ++k;
    // Reached by a level of 1 or more when no greater slot is left: the object lies at or above
    // the top of the screen and gets no slot.
    if (k == 4) continue;
    // Runs from the end down, so each slot is copied before it is overwritten. What drops out is a
    // filler, since at most three entries are in place before an insertion.
    for (int32_t j = 3; j > k; --j) slots[j] = slots[j - 1];
    slots[k] = Slot{i, afLevel[i], afDepth[i]};
  }
  rLevels = XVector4f{slots[0].fLevel, slots[1].fLevel, slots[2].fLevel, slots[3].fLevel};
  rDepths = XVector4f{slots[0].fDepth, slots[1].fDepth, slots[2].fDepth, slots[3].fDepth};
  for (int32_t i = 0; i < 4; ++i) aiIndex[i] = slots[i].iIndex;
}

void WS_WaterGeomManager::UpdateBackgroundReflectionLevels() {
  // An object without a mesh counts with level 0 and depth 0.
  float afLevel[4] = {0.0f, 0.0f, 0.0f, 0.0f}, afDepth[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The arrays and the sort have four places, so kNumBackgroundObjects must not go above four
  // without changing them too.
  for (uint32_t i = 0; i < WS_Environment::kNumBackgroundObjects; ++i) {
    const WS_BackgroundObject& object = m_Environment.m_BackgroundObjects[i];
    if (object.m_pInstance.Get() == nullptr || m_pCamera == nullptr) continue;
    // The object keeps its mesh as an IXUnknown made from IXResourceInstance, so the way back goes
    // through the same interface before the downcast.
    const XVector3f& position =
        static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(object.m_pInstance.Get()))->GetPosition();
    afLevel[i] = ScreenLevel(m_pCamera, position.y, position.z);
    afDepth[i] = NormalizedDepth(m_pCamera, position.z);
  }
  XVector4f levels, depths;
  int32_t aiIndex[4];
  SortReflectionLevels(afLevel, afDepth, levels, depths, aiIndex);
  // Only the full-quality back water takes the levels. When its set does not exist yet they are
  // dropped, and CreateGeometry raises the dirty flag again once it makes one.
  if (XWaterGeomSet* pSet = m_HighQualityRecords[0].m_pGeomSet) {
    pSet->m_BackgroundReflectionLevels = levels;
    pSet->m_BackgroundReflectionLevelsDepthNormalized = depths;
  }
  m_bBackgroundOrderDirty = false;
}

// Does its work once; later calls return true at once. After a failure the flag stays down, so the
// next Update tries again.
bool WS_WaterGeomManager::Initialise() {
  if (m_bInitialised) return true;
  if (!SetUpPasses()) {
    WSRML_InternalError("WS_WaterGeomManager::Initialise --> Problem setting up the camera");
    return false;
  }
  m_bInitialised = true;
  WS_System* pWorld = WS_System::PeekInstance();
  // Outside the editor the water starts switched off, and it stays so until SetEnabled(true) is
  // called. Update then returns right after the script check.
  if (pWorld == nullptr || !pWorld->IsEditorMode()) SetEnabled(false);
  return true;
}

bool WS_WaterGeomManager::Shutdown() {
  // The records are made by CreateWaterInstances, which the world's update
  // calls whether or not Initialise has run (the front end's water): they
  // go back either way.
  Reset();
  return true;
}

// Switches the four passes and the shapes together. The reflection passes are switched on here
// without regard to quality; in low quality the next Update turns them off again through
// ApplyQuality.
void WS_WaterGeomManager::SetEnabled(bool bEnabled) {
  using WS_WaterGeomManagerImpl::EnablePass;
  m_bEnabled = bEnabled;
  EnablePass(m_pScenePassWaterBack, bEnabled);
  EnablePass(m_pScenePassWaterFront, bEnabled);
  EnablePass(m_pWaterReflectionPassBack, bEnabled);
  EnablePass(m_pWaterReflectionPassFront, bEnabled);
  ShowActiveShapes();
}

// Drops the meshes but leaves records, passes and cameras alone. Since LoadResources fills in
// whatever is null, calling it later makes the tank, the sky box and the background objects again.
void WS_WaterGeomManager::ReleaseResources() {
  using WS_WaterGeomManagerImpl::ReleaseRef;
  ReleaseRef(m_pFishTankBack);
  ReleaseRef(m_pFishTankFront);
  ReleaseRef(m_pSkybox);
  // Without a box there is nothing for this pass to draw; LoadResources switches it on again.
  EnableScriptPass(kSkyboxPass, false);
  // The uniforms are looked up again when the meshes are made again.
  for (WS_BackgroundObject& object : m_Environment.m_BackgroundObjects) {
    object.m_pFogColorUniform = nullptr;
    object.m_pFogParamsUniform = nullptr;
    object.m_pInstance = nullptr;
    // The uniforms belong to the shader of the released mesh. With the flag down, UpdateMeshes
    // searches the shader of the new one.
    object.m_bUniformsReady = false;
  }
  ReleaseRef(m_pWindSpecks);
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld != nullptr && pWorld->IsEditorMode())
    if (XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager()) pResources->FlushPendingFrees();
}

// Switches a pass by name on the current script, so it works before SetUpPasses has run, unlike
// the helper that takes a pass pointer.
void WS_WaterGeomManager::EnableScriptPass(const char* pszPass, bool bEnabled) {
  // Without a render manager (a tool, a run that draws nothing) there is
  // no pass to switch; a script without the pass is a fault of the script.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (pRenderManager == nullptr) return;
  SceneScript* pScript = pRenderManager->GetSceneScript();
  QEB_ASSERT(pScript && "script");
  ScenePass* pPass = pScript ? pScript->FindPass(pszPass) : nullptr;
  QEB_ASSERT(pPass && "scenePass");
  if (pPass != nullptr) pPass->SetEnabled(bEnabled);
}

// Makes a mesh in the given layer and, with bGo, starts its "Go" animation. On true the caller
// owns one reference in rpInstance; on false rpInstance is null, because the old mesh is released
// before anything else is tried.
bool WS_WaterGeomManager::CreateMesh(const char* pszResource, const char* pszLayer, XMeshInstance*& rpInstance,
                                     bool bGo) {
  WS_WaterGeomManagerImpl::ReleaseRef(rpInstance);
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  if (pResources == nullptr || pszResource == nullptr || *pszResource == '\0') return false;
  XResourceInstance* pInstance = nullptr;
  if (FAILED(pResources->CreateInstance(pszResource, pInstance, pszLayer, true)) || pInstance == nullptr) {
    // A failing call may still have handed out an object, and its reference has to go back.
    if (pInstance != nullptr) pInstance->Release();
    return false;
  }
  // A resource of that name may be of another type, so the type is checked before the cast to a
  // mesh instance.
  if (pInstance->GetResourceType() != kRDT_Mesh) {
    QebAssertFailed(__FILE__, __LINE__,
                    "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
    pInstance->Release();
    return false;
  }
  rpInstance = static_cast<XMeshInstance*>(pInstance);
  if (bGo) {
    int32_t iHandle = -1;
    rpInstance->ScheduleAnimation("Go", &iHandle, 1.0f, 0.0f, 0.0f, true, false);
  }
  return true;
}

// Makes only what is missing, so it can be called repeatedly. The setters rely on this: they
// release the mesh that changed and call here, and the others are kept.
void WS_WaterGeomManager::LoadResources() {
  if (m_pFishTankBack == nullptr) CreateMesh(kFishTankBackResource, kFishTankBackLayer, m_pFishTankBack, true);
  if (m_pFishTankFront == nullptr) CreateMesh(kFishTankFrontResource, kFishTankFrontLayer, m_pFishTankFront, true);
  if (m_pSkybox == nullptr) {
    // Switched on by name for the box that is about to be made, as ReleaseResources may have
    // switched the pass off.
    EnableScriptPass(kSkyboxPass, true);
    if (CreateMesh(m_Environment.m_SkyboxName.c_str(), kSkyboxLayer, m_pSkybox, true)) {
      m_pSkybox->SetScale(XVector3f{1.0f, 1.0f, 1.0f}, false);
      // A new box takes over the visibility in force, so a hidden background does not show up
      // again after a change of sky box.
      m_pSkybox->SetVisible(m_bBackgroundVisible);
      WS_Report(20, "WS_WaterGeomManager: the sky box \"%s\" is drawn in %s", m_Environment.m_SkyboxName.c_str(),
                kSkyboxLayer);
    } else {
      QebAssertFailed(__FILE__, __LINE__, "XSUCCEEDED(hRes)");
    }
  }
  for (WS_BackgroundObject& object : m_Environment.m_BackgroundObjects) {
    if (object.m_pInstance.Get() != nullptr) continue;
    XMeshInstance* pInstance = nullptr;
    if (CreateMesh(object.m_MeshName.c_str(), kBackgroundLayer, pInstance, false)) {
      object.m_pInstance = static_cast<IXUnknown*>(static_cast<IXResourceInstance*>(pInstance));
      // The object's own pointer holds a reference by now, so the one from the creation is given
      // back.
      pInstance->Release();
    }
  }
  // The water's running time starts again on each call, even when nothing had to be loaded.
  m_fTime = 0.0f;
}

// Both halves of the tank are released together, so that LoadResources makes them as a pair.
void WS_WaterGeomManager::SetFishtankName(const XString& name) {
  m_Environment.m_FishtankName = name;
  WS_WaterGeomManagerImpl::ReleaseRef(m_pFishTankBack);
  WS_WaterGeomManagerImpl::ReleaseRef(m_pFishTankFront);
  LoadResources();
}

void WS_WaterGeomManager::SetSkyboxName(const XString& name) {
  m_Environment.m_SkyboxName = name;
  WS_WaterGeomManagerImpl::ReleaseRef(m_pSkybox);
  LoadResources();
}

void WS_WaterGeomManager::SetWindSpecksName(const XString& name) {
  m_Environment.m_WindSpecksName = name;
  WS_WaterGeomManagerImpl::ReleaseRef(m_pWindSpecks);
  LoadResources();
}

// Gives one background object another mesh. An index out of range changes nothing and returns
// false. When the mesh cannot be made the object is left without one but keeps the new name, so a
// later LoadResources tries it again.
bool WS_WaterGeomManager::SetBackgroundObjectMesh(int32_t iIndex, const XString& name) {
  if (iIndex < 0 || iIndex >= static_cast<int32_t>(WS_Environment::kNumBackgroundObjects)) return false;
  WS_BackgroundObject& object = m_Environment.m_BackgroundObjects[iIndex];
  object.m_MeshName = name;
  XMeshInstance* pInstance = nullptr;
  const bool bMade = CreateMesh(name.c_str(), kBackgroundLayer, pInstance, false);
  object.m_pInstance = bMade ? static_cast<IXUnknown*>(static_cast<IXResourceInstance*>(pInstance)) : nullptr;
  if (pInstance != nullptr) pInstance->Release();
  object.m_pFogColorUniform = nullptr;
  object.m_pFogParamsUniform = nullptr;
  object.m_bUniformsReady = false;
  // The new mesh may lie at another level or be missing, so the sorted reflection levels no longer
  // hold.
  m_bBackgroundOrderDirty = true;
  return bMade;
}

// Places the meshes for the frame and passes the fog on to the background objects. Visibility is
// compared first, so SetVisible is called just when it changes.
void WS_WaterGeomManager::UpdateMeshes() {
  using namespace WS_WaterGeomManagerImpl;
  // The tank has its origin at the water's surface and moves up and down with the level.
  const XVector3f tank{0.0f, m_fWaterLevel, 0.0f};
  if (m_pFishTankBack != nullptr) m_pFishTankBack->SetPosition(tank, false);
  if (m_pFishTankFront != nullptr) m_pFishTankFront->SetPosition(tank, false);
  if (m_pSkybox != nullptr) {
    m_pSkybox->SetPosition(XVector3f{0.0f, 0.0f, 0.0f}, false);
    if (m_pSkybox->IsVisible() != m_bBackgroundVisible) m_pSkybox->SetVisible(m_bBackgroundVisible);
  }
  // The fog is read from the active back water set. Update fills the sets after this call, so the
  // values are those written by an earlier UpdateWaterSets.
  const XWaterGeomSet* pFog = GetActiveRecord(0).m_pGeomSet;
  for (WS_BackgroundObject& object : m_Environment.m_BackgroundObjects) {
    if (object.m_pInstance.Get() == nullptr) continue;
    auto* pInstance = static_cast<XMeshInstance*>(static_cast<IXResourceInstance*>(object.m_pInstance.Get()));
    // The search by name runs once for each mesh. The flag is raised even when a uniform is
    // missing, so the warning comes once and not on each frame.
    if (!object.m_bUniformsReady) {
      XContainer* pShader = pInstance->GetRootGroup() != nullptr
                                ? XSearchAction::FindNamed(pInstance->GetRootGroup(), kBackgroundShader)
                                : nullptr;
      XUniformVector4f* pColour = FindVectorUniform(pShader, "FogcolorColor");
      XUniformVector4f* pParams = FindVectorUniform(pShader, "FogparamsColor");
      if (pColour == nullptr || pParams == nullptr) WSRM_InternalWarn("WaterGeomManager UNIFORM MISSING!");
      object.m_pFogColorUniform = pColour != nullptr ? static_cast<IXUnknown*>(static_cast<XContainer*>(pColour)) : nullptr;
      object.m_pFogParamsUniform = pParams != nullptr ? static_cast<IXUnknown*>(static_cast<XContainer*>(pParams)) : nullptr;
      object.m_bUniformsReady = true;
    }
    // The default position is relative to the water: with m42 at 10 in an otherwise identity
    // matrix, a default y of 2 puts the object at 12.
    const XVector4f p = RowTransform(m_WaterMatrix, object.m_DefaultPosition.x, object.m_DefaultPosition.y,
                                     object.m_DefaultPosition.z);
    pInstance->SetPosition(XVector3f{p.x, p.y, p.z}, false);
    pInstance->SetScale(object.m_DefaultScale, false);
    if (pInstance->IsVisible() != object.m_bVisible) pInstance->SetVisible(object.m_bVisible);
    if (pFog != nullptr) {
      SetVectorUniform(object.m_pFogColorUniform.Get(), pFog->m_FogColor.x, pFog->m_FogColor.y, pFog->m_FogColor.z,
                       1.0f);
      // The end distance goes first and the start second, the reverse of the usual order.
      SetVectorUniform(object.m_pFogParamsUniform.Get(), pFog->m_FogEnd, pFog->m_FogStart, 1.0f, 1.0f);
    }
  }
}

// Builds a cube with its shader under the mesh root node of the given graph set. E_FAIL comes back
// when the argument is null, when the set has no usable root, or when the shape cannot be made.
HRESULT WS_WaterGeomManager::CreateSkyboxMesh(IXUnknown* pGraphSet) {
  using WS_WaterGeomManagerImpl::AppendTo;
  IXGraphSet* pSet = nullptr;
  if (pGraphSet == nullptr ||
      FAILED(pGraphSet->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet))) || pSet == nullptr)
    return E_FAIL;
  IXUnknown* pRootObject = nullptr;
  const HRESULT hr = pSet->GetGraphOfType(&GUID_MeshRootNode, 0, &pRootObject);
  // Released before the result is tested, so that both the success and the failure path give back
  // the reference from QueryInterface.
  pSet->Release();
  if (FAILED(hr) || pRootObject == nullptr) return E_FAIL;
  XContainer* pRoot = XContainerFromUnknown(pRootObject);
  pRootObject->Release();  // the graph set keeps its own reference
  // Only an interior node has the list of children to which the shape is added at the end.
  if (pRoot == nullptr || !pRoot->GetClass()->IsKindOf(&XInteriorNode::c_class)) return E_FAIL;

  // The box: eight corners, the bits of the index choosing each sign.
  auto* pPositions = WS_NewContainer<XPsVertexDataSet>();
  pPositions->m_PsParameterName = "INvertPosition";
  pPositions->m_Format = static_cast<int32_t>(XGL_FLOAT);
  pPositions->m_Dimensions = 3;
  pPositions->m_ElementCount = 8;
  auto* pCorners =
      reinterpret_cast<float*>(XMFImpl::Resize(&pPositions->m_Data, 8 * 3 * sizeof(float), 1, XMFImpl::kDiscard));
  // Bit 2 of the index gives the sign of x, bit 1 of y and bit 0 of z: corner 5 is (+, -, +). The
  // index table relies on this order, so the two must change together.
  for (uint32_t i = 0; pCorners != nullptr && i < 8; ++i) {
    pCorners[3 * i + 0] = (i & 4) ? kSkyboxHalfSize : -kSkyboxHalfSize;
    pCorners[3 * i + 1] = (i & 2) ? kSkyboxHalfSize : -kSkyboxHalfSize;
    pCorners[3 * i + 2] = (i & 1) ? kSkyboxHalfSize : -kSkyboxHalfSize;
  }
  auto* pIndices = WS_NewContainer<XIndexSet>();
  if (auto* pOut = reinterpret_cast<uint16_t*>(
          XMFImpl::Resize(&pIndices->m_Index, 36, sizeof(uint16_t), XMFImpl::kDiscard)))
    std::copy(std::begin(WS_WaterGeomManagerImpl::kSkyboxIndices), std::end(WS_WaterGeomManagerImpl::kSkyboxIndices),
              pOut);
  auto* pGeometry = WS_NewContainer<XPsGeoSet>();
  pGeometry->m_Type = kPsGeoType_IndexedTriangles;
  // Twelve triangles of three indices each, matching the 36 entries of the index set.
  pGeometry->m_PrimitiveCount = 12;
  AppendTo(pGeometry, QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), pPositions);
  pGeometry->m_IndexSet = pIndices;  // the set takes the reference

  // Drawn behind everything, on the far plane, seen from inside: no depth
  // test or write, no culling.
  XContainer* pShader = WS_RenderData::CreateShaderInstance("WSSkybox", kSkyboxVertexProgram,
                                                            kSkyboxFragmentProgram, "ModelViewProj");
  auto* pDepth = WS_NewContainer<XDepthTest>();
  pDepth->m_Enable = 0;
  AppendTo(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pDepth);
  auto* pWrite = WS_NewContainer<XZBufferWriteEnable>();
  pWrite->m_Enable = 0;
  AppendTo(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pWrite);
  auto* pCull = WS_NewContainer<XCullFace>();
  pCull->m_CullMode = kCullModeOff;
  AppendTo(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pCull);
  XContainer* pShape = WS_RenderData::CreateShape("XSkyboxShape", pShader, pGeometry);
  // The local references go back before the null test, so a failed shape leaves nothing behind.
  pShader->Release();
  pGeometry->Release();
  if (pShape == nullptr) return E_FAIL;
  AppendTo(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), pShape);
  return 0;
}

// Asks for all four sets, both layers in both qualities, whichever quality is in use.
bool WS_WaterGeomManager::HasWaterGeometry() const {
  for (const WS_WaterGeomRecord* pRecords : {m_HighQualityRecords, m_LowQualityRecords})
    for (int i = 0; i < 2; ++i)
      if (pRecords[i].m_pGeomSet == nullptr) return false;
  return true;
}

// Makes the records that have no instance yet, so after a partial failure a further call repeats
// just the missing ones. The result is true only when none of the attempts failed.
bool WS_WaterGeomManager::CreateWaterInstances() {
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  if (pResources == nullptr || !pResources->IsInitialised()) {
    // The caller may try again on each frame, so the report is made once while the result stays
    // false.
    if (!m_bNoResourcesTold)
      WS_Report(30, "WS_WaterGeomManager::CreateWaterInstances --> no started resource manager: there is no water");
    m_bNoResourcesTold = true;
    return false;
  }
  // The creation stands on the left of the && below, so it is carried out even after an earlier
  // record has failed.
  bool bOk = true;
  // Back full, front full, back low, front low.
  for (WS_WaterGeomRecord* pRecord : {&m_HighQualityRecords[0], &m_HighQualityRecords[1], &m_LowQualityRecords[0],
                                      &m_LowQualityRecords[1]})
    if (pRecord->m_pInstance == nullptr)
      bOk = CreateRecordInstance(pRecord == &m_HighQualityRecords[1] || pRecord == &m_LowQualityRecords[1] ? 1 : 0,
                                 *pRecord) &&
            bOk;
  // Needed after the creation: the callback builds the shape while the record still has no
  // instance, and ShowActiveShapes passes over such records.
  ShowActiveShapes();
  return bOk;
}

// Makes one record by way of the resource manager, whose callback builds the geometry during
// CreateInstance. The caller must have checked that the resource manager exists.
bool WS_WaterGeomManager::CreateRecordInstance(int32_t iLayer, WS_WaterGeomRecord& record) {
  // A record left half made by a failed creation starts again.
  WS_WaterGeomManagerImpl::ReleaseRef(record.m_pShape);
  WS_WaterGeomManagerImpl::ReleaseRef(record.m_pShaderInstance);
  WS_WaterGeomManagerImpl::ReleaseRef(record.m_pGeomSet);
  const char* pszResource = iLayer == 0 ? "WSWaterBack" : "WSWaterFront";
  XResourceInstance* pMade = nullptr;
  WS_WaterGeomManager* pPrevious = s_pCreating;
  // Tells the callback which manager and which record it works for, as it receives only the layer
  // number. The previous manager is put back afterwards, so nested creations by different managers
  // keep apart.
  s_pCreating = this;
  m_pCreatingRecord = &record;
  const HRESULT result = QebGetGraphicalResourceManager()->CreateInstance(pszResource, pMade, nullptr, true);
  m_pCreatingRecord = nullptr;
  s_pCreating = pPrevious;
  if (pMade != nullptr && pMade->GetResourceType() != kRDT_Custom) {
    QebAssertFailed(__FILE__, __LINE__,
                    "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
    pMade->Release();
    return false;
  }
  // An instance alone is not enough: if the callback did not run or failed, the geometry set is
  // still null and the creation counts as failed.
  if (FAILED(result) || pMade == nullptr || record.m_pGeomSet == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "XSUCCEEDED(result)");
    if (pMade != nullptr) pMade->Release();
    return false;
  }
  // Set last, so a record with an instance is a finished one. CreateWaterInstances uses this to
  // tell which to skip.
  record.m_pInstance = static_cast<XCustomInstance*>(pMade);
  return true;
}

// Entry for the resource's callback. The manager that is creating takes precedence; when the
// resource is made by someone else, the world's manager is used. Layer 0 is the back and 1 the
// front, and other numbers are refused.
bool WS_WaterGeomManager::BuildInstanceGeometry(int32_t iLayer, XContainer* pInstanceRoot) {
  WS_WaterGeomManager* pManager = s_pCreating;
  if (pManager == nullptr)
    if (WS_System* pWorld = WS_System::PeekInstance()) pManager = &pWorld->GetWaterGeomManager();
  if (pManager == nullptr || (iLayer != 0 && iLayer != 1) || pInstanceRoot == nullptr) return false;
  return pManager->CreateGeometry(iLayer, pInstanceRoot);
}

bool WS_WaterGeomManager::CreateGeometry(int32_t iLayer, XContainer* pContainer) {
  const int32_t iIndex = iLayer == 1 ? 1 : 0;
  // With a record marked, that one decides the quality. Without one, the full-quality record is
  // filled first and the low-quality one on the next call.
  const bool bHigh = m_pCreatingRecord != nullptr ? m_pCreatingRecord == &m_HighQualityRecords[iIndex]
                                                  : m_HighQualityRecords[iIndex].m_pGeomSet == nullptr;
  WS_WaterGeomRecord& record = bHigh ? m_HighQualityRecords[iIndex] : m_LowQualityRecords[iIndex];
  // The callback of one layer's resource builds only that layer's records.
  if (m_pCreatingRecord != nullptr && m_pCreatingRecord != &record) return false;
  // A new set does not have the sorted background levels yet, so the next full update has to write
  // them.
  m_bBackgroundOrderDirty = true;
  IXUnknown* pObject = XWaterGeomSet::c_class.CreateInstance();
  if (pObject == nullptr) {
    QebAssertFailed(__FILE__, __LINE__,
                    "WS_WaterGeomManager::__CreateGeometry --> Problem Creating Water Geometry");
    return false;
  }
  // This is the record's reference, given back in ReleaseRecords.
  pObject->AddRef();
  auto* pSet = static_cast<XWaterGeomSet*>(XContainerFromUnknown(pObject));
  if (record.m_pGeomSet != nullptr) record.m_pGeomSet->Release();
  record.m_pGeomSet = pSet;
  record.m_pszName = iIndex == 0 ? "WSWaterBack" : "WSWaterFront";
  record.m_pszVertexProgram = bHigh ? kHighQualityVertexProgram : kLowQualityVertexProgram;
  record.m_pszFragmentProgram = bHigh ? kHighQualityFragmentProgram : kLowQualityFragmentProgram;
  WS_System* pWorld = WS_System::PeekInstance();
  const bool bEditor = pWorld != nullptr && pWorld->IsEditorMode();
  // The kind is 3 in the editor, and otherwise 2 for the back and 1 for the front. A full-quality
  // set takes it over as its reflection mode.
  record.m_iLayerKind = bEditor ? 3 : (iIndex == 0 ? 2 : 1);
  // Only the full quality reflects.
  pSet->m_ReflectionMode = bHigh ? record.m_iLayerKind : 0;
  record.m_pszReflectionSurface = bHigh ? kReflectionSurface : nullptr;
  BuildWaterMesh(iLayer, *pSet);
  record.m_pszSceneLayer = iIndex == 0 ? "WaterPassBack:DRL_WaterLayer" : "WaterPassFront:DRL_WaterLayer";
  // With drawing off, the geometry set still exists and the record counts as made; just its shader
  // and shape are missing.
  if (WS_RenderData::IsDrawingEnabled()) {
    // The shape of the record, in its scene layer while its quality is in
    // use.
    record.m_pShaderInstance = WS_RenderData::CreateShaderInstance(
        record.m_pszName, record.m_pszVertexProgram, record.m_pszFragmentProgram, "ViewProjM");
    record.m_pShape = WS_RenderData::CreateShape("XWaterShape", record.m_pShaderInstance, pSet);
    if (record.m_pShape != nullptr && pContainer != nullptr &&
        pContainer->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
      // AppendTo gives one reference away, and the record needs to keep its own for
      // ShowActiveShapes and ReleaseRecords.
      record.m_pShape->AddRef();
      WS_WaterGeomManagerImpl::AppendTo(pContainer, QEB_FIELD_OFFSET(XInteriorNode, m_Children), record.m_pShape);
    }
  }
  // Outside the editor each geometry built switches the whole water off, so it has to be switched
  // on after the creation and not before.
  if (!bEditor) SetEnabled(false);
  return true;
}

// Puts at most one record of each layer into its scene layer: the one whose quality is in use, and
// only while the water is enabled. The others are taken out. Records without a shape or an
// instance are passed over, so it can be called during creation.
void WS_WaterGeomManager::ShowActiveShapes() {
  WS_RenderData& data = WS_RenderData::Get();
  for (int i = 0; i < 2; ++i) {
    for (const bool bHigh : {true, false}) {
      const WS_WaterGeomRecord& record = GetRecord(bHigh, i);
      if (record.m_pShape != nullptr && record.m_pInstance != nullptr)
        data.SetInLayer(record.m_pszSceneLayer, record.m_pInstance->GetRootNode(),
                        m_bEnabled && bHigh == m_bHighQuality);
    }
  }
}

// Lays a flat strip of quads along z at y = 0, from -kHalfWidth to kHalfWidth in x. The back strip
// runs from 0 to kFarDepth and the front one from kFrontDepth to 0, so they meet at z = 0. An
// unknown layer asserts and returns false, but a default strip is still built.
bool WS_WaterGeomManager::BuildWaterMesh(int32_t iLayer, XWaterGeomSet& set) {
  float fDepth = 12500.0f, fStart = 0.0f;
  const bool bKnown = iLayer == 0 || iLayer == 1;
  if (iLayer == 0) {
    fDepth = -kFarDepth;
  } else if (iLayer == 1) {
    fDepth = kFrontDepth;
    fStart = kFrontDepth;
  } else {
    QEB_ASSERT(false && "Error!");
  }
  // Aims at quads twice as long as they are wide, rounded to a whole number. With a half width of
  // 100 and a depth of 900, 900 / 200 * 0.5 + 0.5 is 2.75, which gives 2 quads of 450 each.
  uint32_t n = static_cast<uint32_t>(fDepth / (2.0f * kHalfWidth) * 0.5f + 0.5f);
  // A short strip rounds down to 0, which would leave no surface and divide by zero in the next
  // step.
  if (n < 1) n = 1;
  const float fStep = fDepth / static_cast<float>(n);
  set.m_NumQuads = n;
  set.m_NumVertices = 4 * n;
  set.m_NumIndices = 6 * n;
  set.m_TileA = XVector2f{WS_WaterGeomManagerImpl::kTileBase[0], WS_WaterGeomManagerImpl::kTileBase[1]};
  set.m_TileB = set.m_TileA;
  // Eight floats for each vertex; the position fills the first three and the other five stay 0.
  set.m_Vertices.assign(static_cast<size_t>(set.m_NumVertices) * 8, 0.0f);
  set.m_Indices.assign(set.m_NumIndices, 0u);
  for (uint32_t i = 0; i < n; ++i) {
    // The far edge of one quad and the near edge of the next come from the same expression, so
    // they are equal to the last bit and leave no gap.
    const float z0 = fStart - static_cast<float>(i) * fStep, z1 = fStart - static_cast<float>(i + 1) * fStep;
    const float corners[4][3] = {
        {-kHalfWidth, 0.0f, z0}, {-kHalfWidth, 0.0f, z1}, {kHalfWidth, 0.0f, z0}, {kHalfWidth, 0.0f, z1}};
    for (uint32_t v = 0; v < 4; ++v)
      for (uint32_t k = 0; k < 3; ++k) set.m_Vertices[(4 * i + v) * 8 + k] = corners[v][k];
    // Quads share no vertices: quad 1 uses vertices 4 to 7, and its indices start at entry 6.
    const uint32_t b = 4 * i;
    const uint32_t tri[6] = {b, b + 1, b + 2, b + 2, b + 3, b + 1};
    for (uint32_t k = 0; k < 6; ++k) set.m_Indices[6 * i + k] = tri[k];
  }
  set.SetChanged();
  return bKnown;
}

float WS_WaterGeomManager::SmoothWind(float fWind, float fTarget, float fStep, float fMin, bool bBlend) {
  if (bBlend && std::isfinite(fTarget)) fWind = fWind * fStep + fTarget * (1.0f - fStep);
  // A wind that is not finite would otherwise stay so in all later frames, as each result is the
  // next call's input.
  if (!std::isfinite(fWind)) fWind = 1.0f;
  // The strength is kept between fMin and 1 with its sign. With fMin = 0.1, a wind of -0.02
  // becomes -0.1 and -3 becomes -1; on the other side 0.02 becomes 0.1. A wind of exactly 0 counts
  // as positive.
  if (fWind < 0.0f) return std::fmax(-1.0f, std::fmin(fWind, -fMin));
  return std::fmax(fMin, std::fmin(fWind, 1.0f));
}

// The step is held between 0 and 1 second: a clock that runs back gives 0, and a pause of 5
// seconds gives 1. A last time of 0 means that there was no earlier frame.
float WS_WaterGeomManager::FrameStep(float fLastTime, float fNow) {
  if (fLastTime == 0.0f) return 0.0f;
  const float dt = fNow - fLastTime;
  return std::isfinite(dt) ? std::fmax(0.0f, std::fmin(dt, 1.0f)) : 0.0f;
}

// Update calls this only while the water is enabled; otherwise it would switch the reflection
// passes of disabled water back on.
void WS_WaterGeomManager::ApplyQuality() {
  using WS_WaterGeomManagerImpl::EnablePass;
  EnablePass(m_pWaterReflectionPassBack, m_bHighQuality);
  EnablePass(m_pWaterReflectionPassFront, m_bHighQuality);
  for (int i = 0; i < 2; ++i) {
    m_HighQualityRecords[i].m_bHidden = !m_bHighQuality;
    m_HighQualityRecords[i].m_bVisible = m_bHighQuality;
    m_LowQualityRecords[i].m_bHidden = m_bHighQuality;
    m_LowQualityRecords[i].m_bVisible = !m_bHighQuality;
  }
  ShowActiveShapes();
}

// Copies the environment into the two sets of the quality in use. The sets of the other quality
// keep their old values and catch up on the first update after a switch.
void WS_WaterGeomManager::UpdateWaterSets() {
  const WS_Environment& e = m_Environment;
  // The strength without direction shapes the normals, while the signed wind drives the speeds. A
  // wind of -0.5 ripples like 0.5 but scrolls the other way.
  const float w = std::fabs(m_fWind);
  m_WaterMatrix.m42 = m_fWaterLevel;
  for (int i = 0; i < 2; ++i) {
    XWaterGeomSet* pSet = GetActiveRecord(i).m_pGeomSet;
    if (pSet == nullptr) continue;
    pSet->m_WaterLevel = ScreenLevel(m_pCamera, m_fWaterLevel, 0.0f);
    // The same height taken at the near edge of the front strip, so the two levels tell where on
    // the screen the water begins and where back and front meet.
    pSet->m_WaterFrontLevel = ScreenLevel(m_pCamera, m_fWaterLevel, kFrontDepth);
    pSet->m_WaveSpeed = e.m_WaveSpeed;
    pSet->m_WaveScale = e.m_WaveScale;
    pSet->m_LightPosition = e.m_LightPos;
    // Wind scales x and z while y stays 1, so a weaker wind leaves the normals closer to upright.
    pSet->m_NormalMapMultA = XVector3f{w * e.m_NormalMapMult, 1.0f, w * e.m_NormalMapMult};
    pSet->m_NormalMapMultB = pSet->m_NormalMapMultA;
    pSet->m_VertexNormalMult = XVector3f{0.0f, 0.0f, 0.0f};
    pSet->m_FinalNormalMult = XVector3f{w * e.m_FinalNormalMult, 1.0f, w * e.m_FinalNormalMult};
    pSet->m_WireframeMode = m_bWireframe ? 1 : 0;
    // The multiplier works on the creation values and not on the present ones, so repeated updates
    // do not add up: a multiplier of 2 gives 130 and 20 each time.
    pSet->m_TileA = XVector2f{e.m_TileMultA * WS_WaterGeomManagerImpl::kTileBase[0],
                              e.m_TileMultA * WS_WaterGeomManagerImpl::kTileBase[1]};
    pSet->m_TileB = XVector2f{e.m_TileMultB * WS_WaterGeomManagerImpl::kTileBase[0],
                              e.m_TileMultB * WS_WaterGeomManagerImpl::kTileBase[1]};
    // With a multiplier of 2, a wind of -0.5 and a factor of 1, fA is -1, and the base speed of
    // 0.05 becomes -0.05 in both directions.
    const float fA = e.m_SpeedMultA * m_fWind * m_fSpeedFactor,
                fB = e.m_SpeedMultB * m_fWind * m_fSpeedFactor;
    pSet->m_SpeedA = XVector2f{fA * m_BaseSpeedA.x, fA * m_BaseSpeedA.y};
    pSet->m_SpeedB = XVector2f{fB * m_BaseSpeedB.x, fB * m_BaseSpeedB.y};
    pSet->m_SpecularExp = e.m_SpecularExp;
    pSet->m_SpecularMult = e.m_SpecularMult;
    pSet->m_ModelMatrix = m_WaterMatrix;
    pSet->m_FogEnd = e.m_FogEnd;
    pSet->m_FogStart = e.m_FogStart;
    pSet->m_AmbientColor = e.m_AmbientColor;
    pSet->m_DiffuseColor = e.m_DiffuseColor;
    pSet->m_SpecularColor = e.m_SpecularColor;
    pSet->m_FogColor = e.m_FogColor;
    pSet->m_Reflectivity = e.m_Reflectivity;
    // The drawn water's own colour: the environment's diffuse colour.
    pSet->m_WaterColour = XVector4f{e.m_DiffuseColor.x, e.m_DiffuseColor.y, e.m_DiffuseColor.z, 1.0f};
  }
}

// Runs one frame of the water. False means only that the set-up failed; disabled water returns
// true without doing the rest.
bool WS_WaterGeomManager::Update() {
  if (!m_bInitialised && !Initialise()) return false;
  // A script read again (a display reset) is set up again.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // A null script is not passed on: SetUpPasses would assert on it, and the passes already found
  // are kept until a new script arrives.
  if (pRenderManager != nullptr && pRenderManager->GetSceneScript() != m_pScript &&
      pRenderManager->GetSceneScript() != nullptr)
    SetUpPasses();
  // The last time is not renewed while the water is off, so the first step after switching it on
  // may cover a long gap. FrameStep limits it to 1 second.
  if (!m_bEnabled) return true;
  ApplyQuality();
  if (m_bReflectionRebuildPending) {
    // Cleared before the call, because RebuildReflection raises it again when the target is still
    // missing. Clearing it afterwards would lose that request.
    m_bReflectionRebuildPending = false;
    RebuildReflection();
  }
  // Said when the water starts or stops reflecting (the quality setting).
  XOpenGLRenderManager::PassTarget reflection;
  const bool bReflects = m_bHighQuality && m_pReflectionLayerCamera != nullptr && pRenderManager != nullptr &&
                         pRenderManager->GetPassTarget(m_pWaterReflectionPassBack, &reflection);
  // The value told last is remembered, so each report comes on a change and not on every frame.
  // The low-quality message is given only after the mirroring one.
  if (bReflects && m_iReflectionTold != 1) {
    WS_Report(20, "WS_WaterGeomManager: the water mirrors what the reflection passes draw into their %d x %d surface",
              reflection.iWidth, reflection.iHeight);
    m_iReflectionTold = 1;
  } else if (!bReflects && !m_bHighQuality && m_iReflectionTold == 1) {
    WS_Report(20, "WS_WaterGeomManager: the low-quality water reflects nothing");
    m_iReflectionTold = 0;
  }
  WS_System* pWorld = WS_System::PeekInstance();
  // Without a clock the last time is used again, so the step is 0 and the water's time stands
  // still.
  const float fNow =
      pWorld != nullptr && pWorld->GetAbsoluteTimeProvider() ? pWorld->GetAbsoluteTime() : m_fLastTime;
  const float dt = FrameStep(m_fLastTime, fNow);
  m_fTime += dt;
  m_fLastTime = fNow;
  // Only a running game with a scene graph blends towards its wind. Otherwise SmoothWind just
  // keeps the present value within its limits.
  const bool bBlend = pWorld != nullptr && pWorld->IsRuntimeMode();
  const WS_RunTimeSceneGraph* pGraph = pWorld ? pWorld->GetRunTimeSceneGraph() : nullptr;
  m_fWind = SmoothWind(m_fWind, pGraph ? pGraph->m_Wind[0] : 0.0f, dt, m_Environment.m_MinWindModifier,
                       bBlend && pGraph != nullptr);
  if (m_bReloadPending) {
    LoadResources();
    m_bReloadPending = false;
  }
  CopyBackgroundLayer();
  // The back copy has to come first: the test that follows looks for it in the back layer to
  // decide whether the front pass needs one of its own.
  CopyToReflectionLayer(m_pWaterReflectionPassBack, m_pWaterReflectionLayerBack);
  if (!IsReflectionCopiedByBackPass())
    CopyToReflectionLayer(m_pWaterReflectionPassFront, m_pWaterReflectionLayerFront);
  UpdateMeshes();
  // Done after UpdateMeshes, as the levels are taken from the positions it has just set.
  if (m_bBackgroundOrderDirty) UpdateBackgroundReflectionLevels();
  m_WaterMatrix.m42 = m_fWaterLevel;
  // Comes last, so that the sets receive this frame's wind and water level.
  UpdateWaterSets();
  return true;
}
