#include "common/worldsystem/WS_CollisionPass.h"

#include <algorithm>

#include "qeb/xsogl/XGLWindows.h"

namespace WS_CollisionPassImpl {

constexpr uint32_t kR8 = 0x8229;
constexpr uint32_t kRed = 0x1903;
// The target's size about its centre, as the pass's camera sees it.
constexpr float kW = WS_CollisionPass::kTargetWidth / 2, kH = WS_CollisionPass::kTargetHeight / 2;
constexpr float kQuad[18] = {-kW, -kH, 0, kW, -kH, 0, kW, kH, 0, -kW, -kH, 0, kW, kH, 0, -kW, kH, 0};

}  // namespace WS_CollisionPassImpl

bool WS_CollisionPass::ClipToTarget(Rect& r) {
  const int64_t x0 = std::max<int64_t>(r.x, 0);
  const int64_t y0 = std::max<int64_t>(r.bottom, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(r.x) + r.width, kTargetWidth);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(r.bottom) + r.height, kTargetHeight);
  if (r.width <= 0 || r.height <= 0 || x1 <= x0 || y1 <= y0) {
    r = Rect{0, 0, 0, 0};
    return false;
  }
  r = Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
           static_cast<int32_t>(y1 - y0)};
  return true;
}

bool WS_CollisionPass::Create() {
  using namespace WS_CollisionPassImpl;
  if (IsCreated()) return true;
  if (!m_Program.Create(kVertexProgram, kFragmentProgram) ||
      !WS_ShaderProgram::CreateTarget(kTargetWidth, kTargetHeight, kR8, kRed, m_uTarget, m_uFramebuffer)) {
    Release();
    return false;
  }
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->GenTextures(1, &m_uLandState);
  gl->BindTexture(XGL_TEXTURE_2D, m_uLandState);
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(kR8), kLandWidth, kLandHeight, 0, kRed,
                 XGL_UNSIGNED_BYTE, nullptr);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  if (!m_Program.CreateGeometry(kQuad, sizeof(kQuad), m_uVertexArray, m_uVertexBuffer)) {
    Release();
    return false;
  }
  // The target starts empty: no land until a pass draws it.
  WS_ShaderProgram::ClearTarget(m_uFramebuffer);
  return true;
}

void WS_CollisionPass::Release() {
  WS_ShaderProgram::ReleaseGeometry(m_uVertexArray, m_uVertexBuffer);
  WS_ShaderProgram::ReleaseTexture(m_uLandState);
  WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
  m_Program.Release();
}

void WS_CollisionPass::UploadLandState(const uint8_t* pPixels) {
  using namespace WS_CollisionPassImpl;
  if (!IsCreated() || pPixels == nullptr) return;
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, m_uLandState);
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
  gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, 0, kLandWidth, kLandHeight, kRed, XGL_UNSIGNED_BYTE, pPixels);
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 4);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
}

void WS_CollisionPass::Draw(uint32_t uDamageTexture, const Rect& rect, const XCamera& camera) {
  using namespace WS_CollisionPassImpl;
  Rect r = rect;
  if (!IsCreated() || !ClipToTarget(r)) return;
  XGLWindows* gl = XGLWindows::GetInstance();
  int32_t aViewport[4] = {0, 0, 0, 0};
  WS_ShaderProgram::GetViewport(aViewport);
  const int32_t iPrevious = gl->GetBoundFramebuffer();
  const bool bScissor = gl->IsEnabled(XGL_SCISSOR_TEST);
  int32_t aScissor[4];
  gl->GetScissor(aScissor);

  gl->Disable(XGL_BLEND);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
  gl->ColorMask(1, 1, 1, 1);
  gl->UseProgram(m_Program.GetHandle());
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindTexture(XGL_TEXTURE_2D, m_uLandState);
  gl->ActiveTexture(XGL_TEXTURE0 + 1);
  gl->BindTexture(XGL_TEXTURE_2D, uDamageTexture);
  gl->ActiveTexture(XGL_TEXTURE0);
  const int32_t iLand = m_Program.Uniform("sLandStateTexture");
  const int32_t iDamage = m_Program.Uniform("sDRT");
  if (iLand != -1) gl->Uniform1i(iLand, 0);
  if (iDamage != -1) gl->Uniform1i(iDamage, 1);
  m_Program.SetCamera(camera);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  gl->Viewport(0, 0, kTargetWidth, kTargetHeight);
  // Only the rectangle is redrawn.
  gl->Enable(XGL_SCISSOR_TEST);
  gl->Scissor(r.x, r.bottom, r.width, r.height);
  gl->BindVertexArray(m_uVertexArray);
  gl->DrawArrays(XGL_TRIANGLES, 0, 6);

  gl->BindVertexArray(0);
  gl->ActiveTexture(XGL_TEXTURE0 + 1);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  gl->UseProgram(0);
  gl->Scissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
  if (!bScissor) gl->Disable(XGL_SCISSOR_TEST);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  gl->Viewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
}

bool WS_CollisionPass::Read(const Rect& rect, uint8_t* pOut) {
  using namespace WS_CollisionPassImpl;
  Rect r = rect;
  if (!IsCreated() || pOut == nullptr || !ClipToTarget(r)) return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  const int32_t iPrevious = gl->GetBoundFramebuffer();
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  gl->ReadPixels(r.x, r.bottom, r.width, r.height, kRed, XGL_UNSIGNED_BYTE, pOut);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 4);
  return true;
}
