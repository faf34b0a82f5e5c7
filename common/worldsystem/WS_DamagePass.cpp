#include "common/worldsystem/WS_DamagePass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/worldsystem/WS_DamageRaster.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"

namespace WS_DamagePassImpl {

constexpr uint32_t kR8 = 0x8229;
constexpr uint32_t kRed = 0x1903;

// The unit quad as two triangles, stretched over each entry's box.
constexpr float kUnitGeometry[18] = {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0, -1, 1, 0};

enum Location {
  kMode,
  kBox,
  kCircle,
  kCornerCount,
  kCorners,
  kCutOut,
  kCentroid,
  kOccluder,
  kRimWidth,
  kThemeTextures,
  kRim,
  kLaserScorch,
  kCount
};
constexpr const char* kNames[kCount] = {"mode",
                                        "box",
                                        "circle",
                                        "cornerCount",
                                        "corners",
                                        "cutOut",
                                        "screenSpaceCentroid",
                                        "sOccluderSurface",
                                        "rimWidth",
                                        "themeTextures",
                                        "sRim",
                                        "sDamageOMG_Occluders"};

// Texture units: the occluder canvas, the rim picture, the laser's scorch.
constexpr uint32_t kOccluderUnit = 1;
constexpr uint32_t kRimUnit = 2;
constexpr uint32_t kLaserScorchUnit = 3;

// The scorched band round a stamp, in quarter pixels.
constexpr int32_t kStampRim = 24;

void BlastBlending(XGLWindows* gl) {
  gl->BlendEquationSeparate(XGL_MAX, XGL_FUNC_REVERSE_SUBTRACT);
  gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ONE);
}

// Hands the shape to the programs and draws its box, widened by the
// scorched band (iRim quarter pixels) within the target; nothing for an
// empty shape.
void DrawShape(XGLWindows* gl, const int32_t* L, const WS_DamageRaster::Shape& s, int32_t iRim) {
  if (s.IsEmpty()) return;
  const int32_t iMargin = iRim > 0 ? iRim / 4 + 2 : 0;
  gl->Uniform1i(L[kMode], s.mode);
  gl->Uniform1i(L[kRimWidth], iRim);
  gl->Uniform4i(L[kBox], std::max(s.c0 - iMargin, 0), std::max(s.r0 - iMargin, 0),
                std::min(s.c1 + iMargin, WS_DamagePass::kWidth),
                std::min(s.r1 + iMargin, WS_DamagePass::kHeight));
  if (L[kCircle] != -1) gl->Uniform3i(L[kCircle], s.cx, s.cy, s.radius2);
  if (L[kCornerCount] != -1) gl->Uniform1i(L[kCornerCount], s.count);
  if (L[kCorners] != -1 && s.count > 0) {
    int32_t aCorners[2 * WS_DamageRaster::kMaxCorners];
    for (int32_t i = 0; i < s.count; ++i) {
      aCorners[2 * i] = s.x[i];
      aCorners[2 * i + 1] = s.y[i];
    }
    gl->Uniform2iv(L[kCorners], s.count, aCorners);
  }
  gl->DrawArrays(XGL_TRIANGLES, 0, 6);
}

void BindUnit(XGLWindows* gl, uint32_t uUnit, uint32_t uTexture) {
  gl->ActiveTexture(XGL_TEXTURE0 + uUnit);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
}

}  // namespace WS_DamagePassImpl

int32_t WS_DamagePass::BlastRimWidth(int32_t iRadius2) {
  if (iRadius2 <= 0) return 0;
  const int32_t iRim = static_cast<int32_t>(std::sqrt(static_cast<double>(iRadius2)) * 0.2);
  return std::clamp(iRim, 12, 96);
}

bool WS_DamagePass::Create() {
  using namespace WS_DamagePassImpl;
  if (IsCreated()) return true;
  if (!m_Program.Create(kVertexProgram, kFragmentProgram) ||
      !WS_ShaderProgram::CreateTarget(kWidth, kHeight, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer) ||
      !WS_ShaderProgram::CreateTarget(kWidth, kHeight, kR8, kRed, m_uOccluder, m_uOccluderFramebuffer)) {
    Release();
    return false;
  }
  if (!m_Program.CreateGeometry(kUnitGeometry, sizeof(kUnitGeometry), m_uVertexArray, m_uVertexBuffer)) {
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
  int32_t L[kCount];
  for (int i = 0; i < kCount; ++i) L[i] = m_Program.Uniform(kNames[i]);
  int32_t aViewport[4] = {0, 0, 0, 0};
  WS_ShaderProgram::GetViewport(aViewport);
  const int32_t iPrevious = gl->GetBoundFramebuffer();
  const bool bScissor = gl->IsEnabled(XGL_SCISSOR_TEST);
  float aClear[4];
  gl->GetClearColor(aClear);

  gl->Disable(XGL_SCISSOR_TEST);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
  gl->DepthMask(0);
  gl->ColorMask(1, 1, 1, 1);
  gl->UseProgram(m_Program.GetHandle());
  gl->BindVertexArray(m_uVertexArray);
  // The theme's pictures shade the scorch; without them it is plain.
  const uint32_t uRim = geometry.m_iRimTexture > 0 ? static_cast<uint32_t>(geometry.m_iRimTexture) : 0;
  const uint32_t uLaser =
      geometry.m_iOccluderSurfaceTexture > 0 ? static_cast<uint32_t>(geometry.m_iOccluderSurfaceTexture) : 0;
  BindUnit(gl, kOccluderUnit, m_uOccluder);
  BindUnit(gl, kRimUnit, uRim);
  BindUnit(gl, kLaserScorchUnit, uLaser);
  gl->ActiveTexture(XGL_TEXTURE0);
  if (L[kOccluder] != -1) gl->Uniform1i(L[kOccluder], static_cast<int32_t>(kOccluderUnit));
  if (L[kRim] != -1) gl->Uniform1i(L[kRim], static_cast<int32_t>(kRimUnit));
  if (L[kLaserScorch] != -1) gl->Uniform1i(L[kLaserScorch], static_cast<int32_t>(kLaserScorchUnit));
  if (L[kThemeTextures] != -1) gl->Uniform1i(L[kThemeTextures], (uRim ? 1 : 0) | (uLaser ? 2 : 0));
  m_Program.SetCamera(camera);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  gl->Viewport(0, 0, kWidth, kHeight);
  gl->Enable(XGL_BLEND);

  const XDamageSubmission* pOrder = geometry.GetSubmissionQueue();
  const uint32_t uEntries = std::min(geometry.m_SubmissionQueueCount, XDamageGeomSet::kMaxSubmissions);
  for (uint32_t uEntry = 0; uEntry < uEntries; ++uEntry) {
    const XDamageSubmission& e = pOrder[uEntry];
    if (e.kind == eDamageBlast && e.index < geometry.m_SubmissionQueueCountBLAST) {
      const XDamageBlastEntry& b = geometry.GetBlastQueue()[e.index];
      BlastBlending(gl);
      gl->Uniform1f(L[kCutOut], b.cutOut);
      gl->Uniform2f(L[kCentroid], b.x + kWidth * 0.5f, b.y + kHeight * 0.5f);
      const WS_DamageRaster::Shape shape = WS_DamageRaster::MakeBlast(b);
      DrawShape(gl, L, shape, BlastRimWidth(shape.radius2));
    } else if (e.kind == eDamageGirder && e.index < geometry.m_SubmissionQueueCountGIRDER) {
      gl->BlendEquationSeparate(XGL_FUNC_REVERSE_SUBTRACT, XGL_FUNC_ADD);
      gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ZERO);
      DrawShape(gl, L, WS_DamageRaster::MakeGirder(geometry.GetGirderQueue()[e.index]), 0);
    } else if (e.kind == eDamageOmg && e.index < geometry.m_SubmissionQueueCountOMG) {
      const XDamageOmgEntry& o = geometry.GetOmgQueue()[e.index];
      // The occluders replace the canvas, which starts empty.
      gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uOccluderFramebuffer);
      gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      gl->Clear(XGL_COLOR_BUFFER_BIT);
      gl->Disable(XGL_BLEND);
      gl->Uniform1f(L[kCutOut], 1.0f);
      const uint32_t uPieces = std::min(o.count, XDamageOmgEntry::kMaxOccluders);
      for (uint32_t i = 0; i < uPieces; ++i)
        DrawShape(gl, L, WS_DamageRaster::MakeOccluder(o.occluders[i]), 0);
      gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
      gl->Enable(XGL_BLEND);
      BlastBlending(gl);
      DrawShape(gl, L, WS_DamageRaster::MakeStamp(o), kStampRim);
    } else {
      continue;
    }
    ++m_uDrawn;
  }
  // Every entry is drawn once.
  geometry.ResetQueues();

  gl->Disable(XGL_BLEND);
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFunc(XGL_ONE, XGL_ZERO);
  gl->ClearColor(aClear[0], aClear[1], aClear[2], aClear[3]);
  for (uint32_t uUnit : {kOccluderUnit, kRimUnit, kLaserScorchUnit}) BindUnit(gl, uUnit, 0);
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindVertexArray(0);
  gl->UseProgram(0);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  gl->Viewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  if (bScissor) gl->Enable(XGL_SCISSOR_TEST);
}
