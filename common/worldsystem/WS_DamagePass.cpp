/*
 * Sets up, draws, refills and reads back the damage target on the scene script that the render
 * manager draws. Create draws both canvases once so that their framebuffers exist, checks them,
 * binds the camera and has the damage shape built, either through the resource manager's callback
 * or directly in a group of its own. Draw then renders the queued entries on top of what the
 * target already holds. The accessors look the pass up again by name and answer 0 once another
 * script is current, so Create has to run again after a script change. Release undoes Create in
 * any state it stopped in.
 */
#include "common/worldsystem/WS_DamagePass.h"

#include <algorithm>
#include <vector>

#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_DamagePassImpl {

const XRenderCanvas* CanvasOf(const ScenePass* pPass) {
  return pPass ? static_cast<const XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas())) : nullptr;
}

// The pass's canvas was drawn into and its framebuffer is complete.
bool IsDrawable(const ScenePass* pPass) {
  const XRenderCanvas* pCanvas = CanvasOf(pPass);
  if (pCanvas == nullptr || pCanvas->m_FrameBuffer == 0) return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  // A stored number alone proves nothing: the context must still know it as a framebuffer before
  // it is bound.
  if (!gl->IsFramebuffer(pCanvas->m_FrameBuffer)) return false;
  // The check needs the canvas bound, so the binding found here is put back afterwards and the
  // caller's drawing state is not disturbed.
  const uint32_t uPrevious = gl->GetFramebufferToRestore();
  gl->BindFramebuffer(XGL_FRAMEBUFFER, pCanvas->m_FrameBuffer);
  const bool bComplete = gl->CheckFramebufferStatus(pCanvas->m_FrameBuffer) == XGL_FRAMEBUFFER_COMPLETE;
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uPrevious);
  return bComplete;
}

}  // namespace WS_DamagePassImpl

bool WS_DamagePass::Create(XDamageGeomSet* pGeometry, XCamera* pCamera) {
  using namespace WS_DamagePassImpl;
  // A second call on the same script changes nothing, and its geometry and camera are not looked
  // at. To use others, call Release first.
  if (IsCreated() && IsOnCurrentScript()) return true;
  Release();
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = WS_ShaderProgram::FindDrawingScript();
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  // Every failure below leaves through this, so whatever has been stored in the members by then is
  // given back.
  const auto fail = [this](const char* pszWhy) {
    WS_Report(50, "WS_DamagePass::Create --> the damage pass cannot be set up: %s", pszWhy);
    Release();
    return false;
  };
  if (pGeometry == nullptr || !pGeometry->HasQueues()) return fail("no damage geometry");
  if (pScript == nullptr) return fail("the render manager draws no scene script");
  ScenePass* pPass = pScript->FindPass(kPass);
  ScenePass* pOccluders = pScript->FindPass(kOccluderPass);
  QEB_ASSERT(pPass != NULL && "m_pScenePass != NULL");
  QEB_ASSERT(pScript->FindLayer(kLayer) != NULL && "m_pSceneLayer != NULL");
  if (pPass == nullptr || pOccluders == nullptr || pScript->FindLayer(kLayer) == nullptr)
    return fail("the scene script lacks the pass DamagePass, its layer DamagePass:Damage or the pass "
                "Pass_OMGOccluder");
  // Both canvases are made and drawn once (nothing is in their layers yet),
  // so that their framebuffers exist; the damage target starts clear.
  const float aNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->SetClearColour(aNone);
  // Clearing is on for this one draw only. Left on, each later draw would wipe the damage drawn
  // before it.
  pPass->SetClearsColour(true);
  const bool bDrawn = pRenderManager->RenderPassNow(kOccluderPass) == 0 && pRenderManager->RenderPassNow(kPass) == 0;
  pPass->SetClearsColour(false);
  XOpenGLRenderManager::PassTarget target;
  if (!bDrawn || !pRenderManager->GetPassTarget(pPass, &target) || target.uTexture == 0)
    return fail("its canvas DRC_FullSurface cannot be drawn");
  if (target.iWidth != kWidth || target.iHeight != kHeight)
    return fail("its target DRS_FullSurfaceColor is not 8192 x 4096");
  // This must follow the draw above, because a canvas that was never drawn has framebuffer 0 and
  // would be refused.
  if (!IsDrawable(pPass) || !IsDrawable(pOccluders))
    return fail("the damage target or the occluder canvas cannot be drawn into");
  if (WS_RenderData::FindProgram(kVertexProgram) == nullptr || WS_RenderData::FindProgram(kFragmentProgram) == nullptr)
    return fail("its programs cannot be read");
  // The reference is taken before the remaining steps, since Release needs m_pScript to find the
  // layer and to give the reference back if one of them fails.
  static_cast<IXUnknown*>(pScript)->AddRef();
  m_pScript = pScript;

  // The camera covers the target: the pass's viewport must be all of it.
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->GetViewport(aViewport);
  if (aViewport[0] != 0.0f || aViewport[1] != 0.0f || aViewport[2] != static_cast<float>(kWidth) ||
      aViewport[3] != static_cast<float>(kHeight))
    return fail("the viewport of DamagePass is not its whole 8192 x 4096 target");
  QEB_ASSERT(pCamera != NULL && "m_pCamera != NULL");
  if (pCamera == nullptr || FAILED(pRenderManager->SetLayerCamera(kPass, pCamera)))
    return fail("its camera cannot be set");
  // Stored only once it is bound, so a failed Create never unbinds a camera it did not set. No
  // reference is taken: the camera must outlive its use here.
  m_pCamera = pCamera;

  // The instance's callback builds the shape around the geometry; without
  // a resource manager (a tool, a bench) the shape stands in a group of the
  // pass's own.
  XContainer* pRoot = nullptr;
  if (pResources != nullptr && pResources->IsInitialised()) {
    XResourceInstance* pMade = nullptr;
    // The callback gets no pointer to this pass, so the pass and geometry are left in the static
    // for the length of the CreateInstance call. The former value is put back afterwards, which
    // keeps an enclosing creation intact.
    const Creating previous = s_Creating;
    s_Creating = Creating{this, pGeometry};
    const HRESULT result = pResources->CreateInstance(kResource, pMade, nullptr, true);
    s_Creating = previous;
    QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
    // Only a custom instance has the root group needed here. One of another type is released at
    // once, and the null m_pInstance then fails the setup.
    if (pMade != nullptr && pMade->GetResourceType() == kRDT_Custom)
      m_pInstance = static_cast<XCustomInstance*>(pMade);
    else if (pMade != nullptr)
      pMade->Release();
    if (FAILED(result) || m_pInstance == nullptr) return fail("the instance Damage cannot be made");
    pRoot = m_pInstance->GetRootNode();
  } else {
    m_pOwnGroup = WS_NewContainer<XGroup>();
    if (m_pOwnGroup != nullptr) {
      m_pOwnGroup->m_Name = kResource;
      BuildShape(m_pOwnGroup, pGeometry);
    }
    pRoot = m_pOwnGroup;
  }
  // On the resource manager's path this also catches a callback that did not run or could not
  // build: the instance exists then, but m_pShape is still null.
  if (pRoot == nullptr || m_pShape == nullptr) return fail("the damage shape cannot be made");
  // A program that does not compile would draw no damage at all.
  if (!WS_RenderData::CompileShaderInstance(m_pShaderInstance)) return fail("its programs do not compile");
  // Its root group stands in the pass's layer of this script.
  XMFImpl::AppendInterface(pScript->FindLayer(kLayer)->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pRoot));
  m_uDrawn = 0;
  return true;
}

bool WS_DamagePass::BuildShape(XContainer* pInstanceRoot, XDamageGeomSet* pGeometry) {
  if (pInstanceRoot == nullptr || pGeometry == nullptr || !pInstanceRoot->GetClass()->IsKindOf(&XInteriorNode::c_class))
    return false;
  // A repeated build replaces the earlier shape and shader instance, whose references would
  // otherwise be lost.
  if (m_pShape != nullptr) m_pShape->Release();
  m_pShape = nullptr;
  if (m_pShaderInstance != nullptr) m_pShaderInstance->Release();
  m_pShaderInstance = WS_RenderData::CreateShaderInstance("Damage", kVertexProgram, kFragmentProgram, "ModelViewProj");
  WS_RenderData::SetShaderEngineValue(m_pShaderInstance, 0.0f);
  if (m_pShaderInstance != nullptr) m_pShape = WS_RenderData::CreateShape("XDamageShape", m_pShaderInstance, pGeometry);
  if (m_pShape == nullptr) return false;
  XMFImpl::AppendInterface(pInstanceRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(m_pShape));
  return true;
}

bool WS_DamagePass::BuildCreatingInstance(XContainer* pInstanceRoot) {
  // Outside Create the static holds null, so an instance made by anyone else gets no damage shape
  // and its creation fails.
  return s_Creating.pPass != nullptr && s_Creating.pPass->BuildShape(pInstanceRoot, s_Creating.pGeometry);
}

bool WS_DamagePass::IsOnCurrentScript() const {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Comparing addresses is enough: the reference held on m_pScript keeps that script alive, so a
  // newly loaded one cannot have the same address.
  return m_pScript != nullptr && pRenderManager != nullptr && pRenderManager->GetSceneScript() == m_pScript;
}

void WS_DamagePass::Release() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Worked out first, because the answer depends on m_pScript, which is cleared at the end.
  const bool bCurrent = IsOnCurrentScript();
  // The group that Create put in the layer: the instance's root, or the pass's own group when
  // there was no resource manager. It is taken out of the layer before the references to its owner
  // are dropped.
  const XContainer* pMine = m_pInstance != nullptr ? static_cast<XContainer*>(m_pInstance->GetRootNode())
                                                  : static_cast<XContainer*>(m_pOwnGroup);
  SceneLayer* pLayer = m_pScript != nullptr && pMine != nullptr ? m_pScript->FindLayer(kLayer) : nullptr;
  XInteriorNode* pRoot = pLayer != nullptr ? pLayer->GetRootNode() : nullptr;
  for (uint32_t i = 0; pRoot != nullptr && i < XSListCount(pRoot->m_Children); ++i)
    if (XSListEntry(pRoot->m_Children, i) == pMine) {
      XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
      break;
    }
  if (m_pInstance != nullptr) m_pInstance->Release();
  m_pInstance = nullptr;
  if (m_pOwnGroup != nullptr) m_pOwnGroup->Release();
  m_pOwnGroup = nullptr;
  if (m_pShape != nullptr) m_pShape->Release();
  m_pShape = nullptr;
  if (m_pShaderInstance != nullptr) m_pShaderInstance->Release();
  m_pShaderInstance = nullptr;
  // The camera is looked up by pass name without naming a script, so this is done only while our
  // script is current, and only if the camera bound there is still ours. One set by somebody else
  // since then stays.
  if (m_pCamera != nullptr && bCurrent && pRenderManager->FindLayerCamera(kPass) == static_cast<IXUnknown*>(m_pCamera))
    pRenderManager->SetLayerCamera(kPass, static_cast<IXUnknown*>(nullptr));
  m_pCamera = nullptr;
  if (m_pScript != nullptr) static_cast<IXUnknown*>(m_pScript)->Release();
  m_pScript = nullptr;
  m_uDrawn = 0;
}

void WS_DamagePass::Abandon() {
  // The flag is not tied to this object, so it is on only while Release runs and is switched off
  // before other objects are released.
  WS_ShaderProgram::SetAbandoning(true);
  Release();
  WS_ShaderProgram::SetAbandoning(false);
}

uint32_t WS_DamagePass::GetFramebuffer() const {
  if (!IsCreated() || !IsOnCurrentScript()) return 0;
  const XRenderCanvas* pCanvas = WS_DamagePassImpl::CanvasOf(m_pScript->FindPass(kPass));
  return pCanvas ? pCanvas->m_FrameBuffer : 0;
}

uint32_t WS_DamagePass::GetTargetTexture() const {
  if (!IsCreated() || !IsOnCurrentScript()) return 0;
  XOpenGLRenderManager::PassTarget target;
  return QebGetOpenGLRenderManager()->GetPassTarget(m_pScript->FindPass(kPass), &target) ? target.uTexture : 0;
}

bool WS_DamagePass::Draw(XDamageGeomSet& geometry, bool bClear) {
  // The pass renders the geometry given to Create. The one passed here is only counted and
  // emptied, so it has to be the same object.
  const uint32_t uQueued = geometry.HasQueues() ? geometry.m_SubmissionQueueCount : 0;
  ScenePass* pPass = IsCreated() && IsOnCurrentScript() ? m_pScript->FindPass(kPass) : nullptr;
  bool bDrawn = false;
  // With no clear wanted and nothing queued, the pass is not rendered and the result is false.
  if (pPass != nullptr && (bClear || uQueued > 0)) {
    pPass->SetClearsColour(bClear);
    bDrawn = QebGetOpenGLRenderManager()->RenderPassNow(kPass) == 0;
    pPass->SetClearsColour(false);
    // The draw handler drew every entry once and emptied the queues.
    if (bDrawn) m_uDrawn += uQueued - geometry.m_SubmissionQueueCount;
  }
  // The entries are gone after this even when the draw failed. A WS_DamageRaster that is to hold
  // the same damage must apply the geometry before Draw is called.
  geometry.ResetQueues();
  return bDrawn;
}

bool WS_DamagePass::Restore(const WS_DamageRaster& raster) {
  const uint32_t uTarget = GetTargetTexture();
  if (uTarget == 0) return false;
  const uint8_t* pCarved = raster.GetCarved();
  const uint8_t* pAdded = raster.GetAdded();
  XGLWindows* gl = XGLWindows::GetInstance();
  // 4096 rows make exactly 32 strips, so the last one is full too. Another height must stay a
  // multiple of the strip, or the loop would read past the planes.
  constexpr int32_t kStrip = 128;  // rows a time: 4 MiB of pixels
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kStrip * 4);
  gl->BindTexture(XGL_TEXTURE_2D, uTarget);
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
  for (int32_t r0 = 0; r0 < kHeight; r0 += kStrip) {
    // Create cleared the target: rows without damage stay as they are.
    const size_t uFirst = static_cast<size_t>(r0) * WS_DamageRaster::kRowBytes;
    const size_t uBytes = static_cast<size_t>(kStrip) * WS_DamageRaster::kRowBytes;
    const auto empty = [&](const uint8_t* pPlane) {
      // A raster that has not painted yet has no planes, which counts as no damage.
      return pPlane == nullptr ||
             std::all_of(pPlane + uFirst, pPlane + uFirst + uBytes, [](uint8_t u) { return u == 0; });
    };
    if (empty(pCarved) && empty(pAdded)) continue;
    uint8_t* p = pixels.data();
    for (int32_t r = r0; r < r0 + kStrip; ++r)
      for (int32_t c = 0; c < kWidth; ++c, p += 4) {
        // Column 13 of row 2 is in byte 1 + 2 * kRowBytes, at bit 13 % 8 = 5, mask 0x20. Rows are
        // not flipped: row 0 of the planes is row 0 of the texture.
        const size_t i = static_cast<size_t>(c) / 8 + static_cast<size_t>(r) * WS_DamageRaster::kRowBytes;
        const uint8_t uBit = static_cast<uint8_t>(1u << (c % 8));
        p[0] = pCarved != nullptr && (pCarved[i] & uBit) ? 255 : 0;
        p[1] = 0;
        p[2] = 0;
        p[3] = pAdded != nullptr && (pAdded[i] & uBit) ? 255 : 0;
      }
    gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, r0, kWidth, kStrip, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
  }
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  return true;
}

bool WS_DamagePass::ReadTarget(int32_t iColumn, int32_t iRow, int32_t iWidth, int32_t iHeight,
                               uint8_t* pRgba) const {
  const uint32_t uFramebuffer = GetFramebuffer();
  // The limits are subtracted rather than added so that large arguments cannot overflow: a width
  // of 100 allows columns up to 8092, and a width of 9000 gives -808, which refuses even column 0.
  if (uFramebuffer == 0 || !pRgba || iColumn < 0 || iRow < 0 || iWidth <= 0 || iHeight <= 0 ||
      iColumn > kWidth - iWidth || iRow > kHeight - iHeight)
    return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  const uint32_t uPrevious = gl->GetFramebufferToRestore();
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  // Writes 4 bytes a pixel without gaps between rows, so pRgba must have room for iWidth * iHeight
  // * 4 bytes.
  gl->ReadPixels(iColumn, iRow, iWidth, iHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pRgba);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uPrevious);
  return true;
}
