/*
 * Draws the queued pictures of a WS_BakeTarget with OpenGL into the texture of a scene script's
 * pass, and can read the pixels back. FindPass looks up the pass and layer, AttachTarget puts a
 * frame buffer around the pass's texture, and DrawPictures calls Rebind to follow a changed script
 * or texture before it draws. Picture textures are cached by address, and the last list drawn is
 * kept so that an unchanged one is not drawn again. Lasting failures set m_bFailed, which none of
 * these methods clears.
 */
#include "common/worldsystem/WS_BakeGpu.h"

#include <algorithm>
#include <cstring>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_BakeGpuImpl {
// Query name of the bound frame buffer, used to put the earlier binding back.
constexpr uint32_t kFrameBufferBinding = 0x8CA6;

// Shared by all instances; lets bakes draw even while WS_RenderData has drawing disabled.
bool g_bBakesDraw = false;

SceneScript* CurrentScript() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
}
}  // namespace WS_BakeGpuImpl

WS_BakeGpu::~WS_BakeGpu() {
  if (IsAvailable()) {
    ReleasePictures();
    XGLWindows* gl = XGLWindows::GetInstance();
    if (m_uFrameBuffer) gl->DeleteFramebuffers(1, &m_uFrameBuffer);
    m_Draw.Release();
  } else {
    // Without a usable context no OpenGL call can be made, so the names are dropped instead of
    // deleted.
    m_Draw.Forget();
  }
  m_Textures.clear();
  WS_ShaderProgram::ReleaseCamera(m_pCamera);
}

void WS_BakeGpu::SetBakesDraw(bool bDraw) { WS_BakeGpuImpl::g_bBakesDraw = bDraw; }

bool WS_BakeGpu::IsAvailable() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const bool bDraws = WS_RenderData::IsDrawingEnabled() || WS_BakeGpuImpl::g_bBakesDraw;
  return bDraws && pRenderManager && pRenderManager->HasRenderContext() &&
         pRenderManager->GetSceneScript() != nullptr;
}

// Runs again whenever the current script changes, since the pass and layer pointers belong to the
// script they were found in.
bool WS_BakeGpu::FindPass() {
  SceneScript* pScript = WS_BakeGpuImpl::CurrentScript();
  QEB_ASSERT(pScript && "pScript");
  m_pScript = pScript;
  m_pPass = pScript ? pScript->FindPass(kPass) : nullptr;
  QEB_ASSERT(m_pPass && "m_pScenePass");
  m_pLayer = pScript ? pScript->FindLayer(kLayer) : nullptr;
  QEB_ASSERT(m_pLayer && "pLayer1");
  if (m_pPass == nullptr || m_pLayer == nullptr) {
    m_bFailed = true;
    return false;
  }
  float afViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pPass->GetViewport(afViewport);
  const float hw = afViewport[2] * 0.5f, hh = afViewport[3] * 0.5f;
  QEB_ASSERT(hw > 0.0f && "hw>0");
  QEB_ASSERT(hh > 0.0f && "hh>0");
  // Written as a negated comparison so that a NaN size fails as well as zero or a negative one.
  if (!(hw > 0.0f) || !(hh > 0.0f)) {
    m_bFailed = true;
    return false;
  }
  // Made once, from the first viewport: a width of 1024 gives hw 512 and a camera width of 1024. A
  // later script gets the same camera attached to its layer.
  if (m_pCamera == nullptr) m_pCamera = WS_ShaderProgram::CreatePassCamera(hw * 2.0f, hh * 2.0f);
  if (m_pCamera) m_pLayer->SetAttachment(m_pCamera);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetSceneLayer(kSceneLayerSlot, m_pLayer);
  return true;
}

uint32_t WS_BakeGpu::PassTexture() const {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  XOpenGLRenderManager::PassTarget target;
  // The script comparison keeps a pass pointer from an earlier script from being handed to the
  // render manager. 0 means no usable target.
  if (pRenderManager == nullptr || m_pPass == nullptr || WS_BakeGpuImpl::CurrentScript() != m_pScript ||
      !pRenderManager->GetPassTarget(m_pPass, &target))
    return 0;
  // The size must match exactly, because DrawPictures reads back a full kWidth x kHeight block.
  if (target.iWidth != XOglBakeDraw::kWidth || target.iHeight != XOglBakeDraw::kHeight) return 0;
  return target.uTexture;
}

// Creates the frame buffer once and afterwards only swaps its colour texture. The caller's binding
// is restored on success and failure alike.
void WS_BakeGpu::MakeFrameBuffer(uint32_t uTexture) {
  XGLWindows* gl = XGLWindows::GetInstance();
  const int32_t iPrevious = gl->QueryInteger(WS_BakeGpuImpl::kFrameBufferBinding);
  if (m_uFrameBuffer == 0) gl->GenFramebuffers(1, &m_uFrameBuffer);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFrameBuffer);
  gl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, uTexture, 0);
  const bool bComplete = gl->CheckFramebufferStatus(XGL_FRAMEBUFFER) == XGL_FRAMEBUFFER_COMPLETE;
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  QEB_ASSERT(m_uFrameBuffer != 0 && "Problems initialising frame buffer");
  QEB_ASSERT(bComplete && "0");
  m_uTarget = uTexture;
  if (!bComplete) {
    WS_Report(30, "WS_BakeGpu: the bake pass's target is not complete; the layer pictures draw on the CPU");
    m_bFailed = true;
  }
}

bool WS_BakeGpu::AttachTarget() {
  if (m_bFailed || m_pPass == nullptr) return false;
  // Asking for the target makes it; the pass itself stays off.
  const uint32_t uTexture = PassTexture();
  if (uTexture == 0) {
    WS_Report(30, "WS_BakeGpu: the bake pass has no %d x %d target; the layer pictures draw on the CPU",
              XOglBakeDraw::kWidth, XOglBakeDraw::kHeight);
    m_bFailed = true;
    return false;
  }
  MakeFrameBuffer(uTexture);
  m_bAttached = !m_bFailed;
  return IsReady();
}

// For a context that is already gone: names are forgotten without delete calls. m_bAttached is
// left as it is, so the next Rebind sees frame buffer 0 and makes a new one.
void WS_BakeGpu::ForgetContext() {
  m_Draw.Forget();
  m_Textures.clear();
  m_LastDrawn.clear();
  m_uLastDrawnTarget = 0;
  m_uFrameBuffer = 0;
  m_uTarget = 0;
}

bool WS_BakeGpu::Rebind() {
  if (WS_BakeGpuImpl::CurrentScript() != m_pScript && !FindPass()) return false;
  if (!m_bAttached) return AttachTarget();
  const uint32_t uTexture = PassTexture();
  // Unlike in AttachTarget, a missing target here does not set m_bFailed, so a later call can try
  // again.
  if (uTexture == 0) return false;
  if (uTexture != m_uTarget || m_uFrameBuffer == 0) MakeFrameBuffer(uTexture);
  return !m_bFailed;
}

void WS_BakeGpu::ReleasePictures() {
  if (IsAvailable()) {
    XGLWindows* gl = XGLWindows::GetInstance();
    for (auto& entry : m_Textures) gl->DeleteTextures(1, &entry.second);
  }
  m_Textures.clear();
  // A later bake's pictures may be read anew at the same addresses.
  m_LastDrawn.clear();
  m_uLastDrawnTarget = 0;
}

// Uploads a picture on first use. The key is its address, so pixels changed in place are not seen
// until ReleasePictures empties the cache.
uint32_t WS_BakeGpu::TextureOf(const WS_BakeTarget::Picture& picture) {
  auto it = m_Textures.find(&picture);
  if (it != m_Textures.end()) return it->second;
  XGLWindows* gl = XGLWindows::GetInstance();
  uint32_t uTexture = 0;
  gl->GenTextures(1, &uTexture);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
  // Only level 0 is uploaded; OpenGL's default minifying filter expects mipmaps and would leave
  // the texture incomplete.
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
  gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), static_cast<int32_t>(picture.uWidth),
                 static_cast<int32_t>(picture.uHeight), 0, XGL_RGBA, XGL_UNSIGNED_BYTE,
                 picture.pixels.data());
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 4);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  m_Textures.emplace(&picture, uTexture);
  return uTexture;
}

bool WS_BakeGpu::DrawPictures(const WS_BakeTarget& target, uint8_t* pOut) {
  m_uDrawn = 0;
  if (!IsReady() || !IsAvailable()) return false;
  // Checks the whole queue before any drawing: a single quad of another mode refuses the call, so
  // a picture is never left half drawn.
  for (uint32_t i = 0; i < target.GetQueuedCount(); ++i) {
    XBakeQuad quad;
    WS_BakeTarget::Mode eMode = WS_BakeTarget::kMode_Picture;
    target.GetQueuedQuad(i, quad, nullptr, &eMode);
    if (eMode != WS_BakeTarget::kMode_Picture) return false;
  }
  // The pass's target is made anew when the render context was (a
  // display change): the frame buffer follows it.
  if (!Rebind()) return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  const char* pszWhy = "";
  if (!m_Draw.Prepare(&pszWhy)) {
    WS_Report(30, "WS_BakeGpu: the bake draw does not build (%s); the layer pictures draw on the CPU",
              pszWhy);
    m_bFailed = true;
    return false;
  }
  std::vector<DrawnQuad> queue;
  queue.reserve(target.GetQueuedCount());
  for (uint32_t i = 0; i < target.GetQueuedCount(); ++i) {
    DrawnQuad drawn{};
    if (target.GetQueuedQuad(i, drawn.quad, &drawn.pPicture, nullptr) && drawn.pPicture)
      queue.push_back(drawn);
  }
  // The same draws, bit for bit, into the same target: its picture stands.
  const auto same = [](const DrawnQuad& a, const DrawnQuad& b) {
    return a.pPicture == b.pPicture && std::memcmp(&a.quad, &b.quad, sizeof(XBakeQuad)) == 0;
  };
  // The four-iterator form of std::equal also compares the lengths. After ReleasePictures the last
  // target is 0, which no real target equals, so even an empty queue clears the texture once.
  const bool bDrawn = m_uLastDrawnTarget == m_uTarget &&
                      std::equal(queue.begin(), queue.end(), m_LastDrawn.begin(), m_LastDrawn.end(), same);
  // The frame's passes set their own targets and viewports; the binding
  // goes back.
  const int32_t iPrevious = gl->QueryInteger(WS_BakeGpuImpl::kFrameBufferBinding);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFrameBuffer);
  if (!bDrawn) {
    // The scissor test and colour mask also limit Clear; left on, they could keep old pixels in
    // the target.
    gl->Disable(XGL_SCISSOR_TEST);
    gl->ColorMask(1, 1, 1, 1);
    gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->Clear(XGL_COLOR_BUFFER_BIT);
    for (const DrawnQuad& drawn : queue) m_Draw.Draw(drawn.quad, TextureOf(*drawn.pPicture));
    ++m_uPictureDraws;
    // The queue is moved from here, so the count below is taken from m_LastDrawn, which holds the
    // right list whether or not this call drew.
    m_LastDrawn = std::move(queue);
    m_uLastDrawnTarget = m_uTarget;
  }
  m_uDrawn = static_cast<uint32_t>(m_LastDrawn.size());
  // pOut must hold kWidth * kHeight * 4 bytes. OpenGL delivers the bottom row first, and the read
  // happens even when the drawing was skipped.
  if (pOut) {
    gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
    gl->ReadPixels(0, 0, XOglBakeDraw::kWidth, XOglBakeDraw::kHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pOut);
    gl->PixelStorei(XGL_PACK_ALIGNMENT, 4);
  }
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  return true;
}
