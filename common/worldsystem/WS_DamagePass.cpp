#include "common/worldsystem/WS_DamagePass.h"

#include <algorithm>
#include <cmath>

#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"

namespace WS_DamagePassImpl {

constexpr uint32_t kR8 = 0x8229;
constexpr uint32_t kRed = 0x1903;

// The unit quad as two triangles, then the stamp's triangle: apex at the
// origin, base corners at (-0.5, -0.5) and (0.5, -0.5).
constexpr float kUnitGeometry[27] = {1, -1, 0, -1, -1, 0, -1, 1,     0,     1, 1,    0,     1, -1,
                                     0, -1, 1, 0,  0,  0, 0,  -0.5f, -0.5f, 0, 0.5f, -0.5f, 0};

enum Location { kMode, kRadius, kCentre, kAngle, kCutOut, kDimensions, kCentroid, kOccluder, kCount };
constexpr const char* kNames[kCount] = {"mode",   "radius",     "centerPosition",      "angle",
                                        "cutOut", "dimensions", "screenSpaceCentroid", "sOccluderSurface"};

// Whole degrees as the shader takes them; angles beyond an int draw unturned.
int32_t WholeDegrees(float f) {
  return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? static_cast<int32_t>(f) : 0;
}

void BlastBlending(XGLWindows* gl) {
  gl->BlendEquationSeparate(XGL_MAX, XGL_FUNC_REVERSE_SUBTRACT);
  gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ONE);
}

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

void WS_DamagePass::Clear() {
  if (IsCreated()) WS_ShaderProgram::ClearTarget(m_uFramebuffer);
}

void WS_DamagePass::Draw(XDamageGeomSet& geometry) {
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
  gl->ActiveTexture(XGL_TEXTURE0 + 1);
  gl->BindTexture(XGL_TEXTURE_2D, m_uOccluder);
  gl->ActiveTexture(XGL_TEXTURE0);
  if (L[kOccluder] != -1) gl->Uniform1i(L[kOccluder], 1);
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
      gl->Uniform1i(L[kMode], 1);
      gl->Uniform1f(L[kRadius], b.size);
      gl->Uniform3f(L[kCentre], b.x, b.y, b.z);
      gl->Uniform1i(L[kAngle], WholeDegrees(b.angle));
      gl->Uniform1f(L[kCutOut], b.cutOut);
      gl->Uniform2f(L[kCentroid], b.x + kWidth * 0.5f, b.y + kHeight * 0.5f);
      gl->DrawArrays(XGL_TRIANGLES, 0, 6);
    } else if (e.kind == eDamageGirder && e.index < geometry.m_SubmissionQueueCountGIRDER) {
      const XDamageGirderEntry& g = geometry.GetGirderQueue()[e.index];
      gl->BlendEquationSeparate(XGL_FUNC_REVERSE_SUBTRACT, XGL_FUNC_ADD);
      gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ZERO);
      gl->Uniform1i(L[kMode], 5);
      gl->Uniform3f(L[kCentre], g.x, g.y, g.z);
      gl->Uniform1i(L[kAngle], WholeDegrees(g.angle));
      gl->Uniform2f(L[kDimensions], g.width, g.height);
      gl->DrawArrays(XGL_TRIANGLES, 0, 6);
    } else if (e.kind == eDamageOmg && e.index < geometry.m_SubmissionQueueCountOMG) {
      const XDamageOmgEntry& o = geometry.GetOmgQueue()[e.index];
      // The occluders replace the canvas, which starts empty.
      gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uOccluderFramebuffer);
      gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      gl->Clear(XGL_COLOR_BUFFER_BIT);
      gl->Disable(XGL_BLEND);
      const uint32_t uPieces = std::min(o.count, XDamageOmgEntry::kMaxOccluders);
      for (uint32_t i = 0; i < uPieces; ++i) {
        const XDamageOccluder& piece = o.occluders[i];
        gl->Uniform1i(L[kMode], 2);
        gl->Uniform3f(L[kCentre], piece.x, piece.y, 0.0f);
        gl->Uniform1i(L[kAngle], WholeDegrees(piece.angle));
        gl->Uniform2f(L[kDimensions], piece.width, piece.height);
        gl->Uniform1f(L[kCutOut], 1.0f);
        gl->DrawArrays(XGL_TRIANGLES, 0, 6);
      }
      gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
      gl->Enable(XGL_BLEND);
      BlastBlending(gl);
      gl->Uniform1i(L[kMode], 3);
      gl->Uniform3f(L[kCentre], o.x, o.y, 0.0f);
      gl->Uniform1i(L[kAngle], WholeDegrees(o.angle));
      gl->Uniform2f(L[kDimensions], o.width, o.height);
      gl->DrawArrays(XGL_TRIANGLES, 6, 3);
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
  gl->ActiveTexture(XGL_TEXTURE0 + 1);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindVertexArray(0);
  gl->UseProgram(0);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
  gl->Viewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  if (bScissor) gl->Enable(XGL_SCISSOR_TEST);
}
