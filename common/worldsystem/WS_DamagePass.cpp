#include "common/worldsystem/WS_DamagePass.h"

#include <algorithm>
#include <vector>

#include "common/worldsystem/WS_DamageRaster.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDamageDraw.h"

namespace WS_DamagePassImpl {

constexpr uint32_t kR8 = 0x8229;
constexpr uint32_t kRed = 0x1903;

// The occluders go to the pass's own occluder canvas.
class OwnTargets final : public XOglDamageDraw::Targets {
 public:
  OwnTargets(uint32_t uTarget, uint32_t uOccluders) : m_uTarget(uTarget), m_uOccluders(uOccluders) {}
  bool Select(bool bOccluders) override {
    XGLWindows::GetInstance()->BindFramebuffer(XGL_FRAMEBUFFER, bOccluders ? m_uOccluders : m_uTarget);
    return true;
  }

 private:
  uint32_t m_uTarget, m_uOccluders;
};

}  // namespace WS_DamagePassImpl

bool WS_DamagePass::Create() {
  using namespace WS_DamagePassImpl;
  if (IsCreated()) return true;
  if (!m_Program.Create(kVertexProgram, kFragmentProgram) ||
      !WS_ShaderProgram::CreateTarget(kWidth, kHeight, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer) ||
      !WS_ShaderProgram::CreateTarget(kWidth, kHeight, kR8, kRed, m_uOccluder, m_uOccluderFramebuffer)) {
    Release();
    return false;
  }
  if (!m_Program.CreateGeometry(XOglDamageDraw::kUnitQuad, sizeof(XOglDamageDraw::kUnitQuad), m_uVertexArray, m_uVertexBuffer)) {
    Release();
    return false;
  }
  m_uDrawn = 0;
  Clear();
  return true;
}

void WS_DamagePass::Release() {
  WS_ShaderProgram::ReleaseGeometry(m_uVertexArray, m_uVertexBuffer);
  WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
  WS_ShaderProgram::ReleaseTarget(m_uOccluder, m_uOccluderFramebuffer);
  m_Program.Release();
}

bool WS_DamagePass::Restore(const WS_DamageRaster& raster) {
  if (!IsCreated()) return false;
  const uint8_t* pCarved = raster.GetCarved();
  const uint8_t* pAdded = raster.GetAdded();
  // Nothing was ever painted: the target Create cleared is the same.
  if (pCarved == nullptr || pAdded == nullptr) return true;
  constexpr int32_t kStrip = 128;  // rows a time: 4 MiB of pixels
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kStrip * 4);
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, m_uTarget);
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
  for (int32_t r0 = 0; r0 < kHeight; r0 += kStrip) {
    // Create cleared the target: rows without damage stay as they are.
    const size_t uFirst = static_cast<size_t>(r0) * WS_DamageRaster::kRowBytes;
    const size_t uBytes = static_cast<size_t>(kStrip) * WS_DamageRaster::kRowBytes;
    const auto empty = [&](const uint8_t* pPlane) {
      return std::all_of(pPlane + uFirst, pPlane + uFirst + uBytes, [](uint8_t u) { return u == 0; });
    };
    if (empty(pCarved) && empty(pAdded)) continue;
    uint8_t* p = pixels.data();
    for (int32_t r = r0; r < r0 + kStrip; ++r)
      for (int32_t c = 0; c < kWidth; ++c, p += 4) {
        const size_t i = static_cast<size_t>(c) / 8 + static_cast<size_t>(r) * WS_DamageRaster::kRowBytes;
        const uint8_t uBit = static_cast<uint8_t>(1u << (c % 8));
        p[0] = (pCarved[i] & uBit) ? 255 : 0;
        p[1] = 0;
        p[2] = 0;
        p[3] = (pAdded[i] & uBit) ? 255 : 0;
      }
    gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, r0, kWidth, kStrip, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
  }
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  return true;
}

bool WS_DamagePass::ReadTarget(int32_t iColumn, int32_t iRow, int32_t iWidth, int32_t iHeight,
                               uint8_t* pRgba) const {
  if (!IsCreated() || !pRgba || iColumn < 0 || iRow < 0 || iWidth <= 0 || iHeight <= 0 ||
      iColumn > kWidth - iWidth || iRow > kHeight - iHeight)
    return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  const int32_t iPrevious = gl->GetBoundFramebuffer();
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  gl->ReadPixels(iColumn, iRow, iWidth, iHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pRgba);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  return true;
}

void WS_DamagePass::Clear() {
  if (IsCreated()) WS_ShaderProgram::ClearTarget(m_uFramebuffer);
}

void WS_DamagePass::Draw(XDamageGeomSet& geometry, const XCamera& camera) {
  using namespace WS_DamagePassImpl;
  if (!IsCreated() || !geometry.HasQueues() || geometry.m_SubmissionQueueCount == 0) {
    geometry.ResetQueues();
    return;
  }
  XGLWindows* gl = XGLWindows::GetInstance();
  int32_t L[XOglDamageDraw::kCount];
  L[XOglDamageDraw::kPosition] = -1;  // bound with the geometry
  for (int i = XOglDamageDraw::kMode; i < XOglDamageDraw::kCount; ++i)
    L[i] = m_Program.Uniform(XOglDamageDraw::kNames[i]);
  int32_t aViewport[4] = {0, 0, 0, 0};
  WS_ShaderProgram::GetViewport(aViewport);
  const int32_t iPrevious = gl->GetBoundFramebuffer();
  const bool bScissor = gl->IsEnabled(XGL_SCISSOR_TEST);

  gl->Disable(XGL_SCISSOR_TEST);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
  gl->DepthMask(0);
  gl->ColorMask(1, 1, 1, 1);
  gl->UseProgram(m_Program.GetHandle());
  gl->BindVertexArray(m_uVertexArray);
  const uint32_t uRim = geometry.m_iRimTexture > 0 ? static_cast<uint32_t>(geometry.m_iRimTexture) : 0;
  const uint32_t uLaser =
      geometry.m_iOccluderSurfaceTexture > 0 ? static_cast<uint32_t>(geometry.m_iOccluderSurfaceTexture) : 0;
  XOglDamageDraw::BindTextures(L, m_uOccluder, uRim, uLaser);
  m_Program.SetCamera(camera);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  gl->Viewport(0, 0, kWidth, kHeight);
  OwnTargets targets(m_uFramebuffer, m_uOccluderFramebuffer);
  m_uDrawn += XOglDamageDraw::DrawQueue(L, geometry, targets);
  // Every entry is drawn once.
  geometry.ResetQueues();

  XOglDamageDraw::UnbindTextures();
  gl->BindVertexArray(0);
  gl->UseProgram(0);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  gl->Viewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  if (bScissor) gl->Enable(XGL_SCISSOR_TEST);
}
