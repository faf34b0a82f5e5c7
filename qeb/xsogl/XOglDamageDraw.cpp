/*
 * Turns queued damage entries into draws of one quad, handing each entry's shape to the program in
 * use as integer uniforms. The table L holds that program's locations, indexed by Name, and an
 * input whose location is -1 is skipped. A caller binds the textures, runs DrawQueue and then
 * unbinds them; DrawQueue picks the blending for each entry and leaves the uniforms of its shape
 * to DrawShape.
 */
#include "qeb/xsogl/XOglDamageDraw.h"

#include <algorithm>
#include <cmath>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDamageShape.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"

namespace {

// Colour takes the larger of source and target, where the factors play no part; alpha becomes
// target minus source. Where alpha was 1 and the source writes 1, 0 is left.
void XOglDamageBlending(XGLWindows* gl) {
  gl->BlendEquationSeparate(XGL_MAX, XGL_FUNC_REVERSE_SUBTRACT);
  gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ONE);
}

void XOglDamageBindUnit(XGLWindows* gl, uint32_t uUnit, uint32_t uTexture) {
  gl->ActiveTexture(XGL_TEXTURE0 + uUnit);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
}

}  // namespace

// The order has to match Name, since L is indexed by it: the last string belongs to kLaserScorch.
const char* const XOglDamageDraw::kNames[kCount] = {
    "INvertPosition",      "mode",     "box",           "circle",
    "cornerCount",         "corners",  "cutOut",        "screenSpaceCentroid",
    "sOccluderSurface",    "rimWidth", "themeTextures", "sRim",
    "sDamageOMG_Occluders"};

const float XOglDamageDraw::kUnitQuad[18] = {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0, -1, 1, 0};

int32_t XOglDamageDraw::BlastRimWidth(int32_t iRadius2) {
  if (iRadius2 <= 0) return 0;
  // A fifth of the radius, cut to a whole number and then held within 12 to 96: a squared radius
  // of 40000 gives 200 and so 40, while 100 gives 2, raised to 12. Zero or less has already
  // returned with no band at all.
  const int32_t iRim = static_cast<int32_t>(std::sqrt(static_cast<double>(iRadius2)) * 0.2);
  return std::clamp(iRim, 12, 96);
}

void XOglDamageDraw::BindTextures(const int32_t* L, uint32_t uOccluderCanvas, uint32_t uRim,
                                  uint32_t uLaserScorch) {
  XGLWindows* gl = XGLWindows::GetInstance();
  XOglDamageBindUnit(gl, kOccluderUnit, uOccluderCanvas);
  XOglDamageBindUnit(gl, kRimUnit, uRim);
  XOglDamageBindUnit(gl, kLaserScorchUnit, uLaserScorch);
  gl->ActiveTexture(XGL_TEXTURE0);
  // A sampler uniform takes the unit's number, not the texture's name.
  if (L[kOccluder] != -1) gl->Uniform1i(L[kOccluder], static_cast<int32_t>(kOccluderUnit));
  if (L[kRim] != -1) gl->Uniform1i(L[kRim], static_cast<int32_t>(kRimUnit));
  if (L[kLaserScorch] != -1) gl->Uniform1i(L[kLaserScorch], static_cast<int32_t>(kLaserScorchUnit));
  // The theme's pictures shade the scorch; without them it is plain.
  if (L[kThemeTextures] != -1) gl->Uniform1i(L[kThemeTextures], (uRim ? 1 : 0) | (uLaserScorch ? 2 : 0));
}

void XOglDamageDraw::UnbindTextures() {
  XGLWindows* gl = XGLWindows::GetInstance();
  for (uint32_t uUnit : {kOccluderUnit, kRimUnit, kLaserScorchUnit}) XOglDamageBindUnit(gl, uUnit, 0);
  gl->ActiveTexture(XGL_TEXTURE0);
}

void XOglDamageDraw::DrawShape(const int32_t* L, const XDamageShape& s, int32_t iRim) {
  if (s.IsEmpty()) return;
  XGLWindows* gl = XGLWindows::GetInstance();
  // Quarter pixels become whole ones with two to spare: the stamp's 24 gives 24 / 4 + 2 = 8.
  // Without a band the box stays exact.
  const int32_t iMargin = iRim > 0 ? iRim / 4 + 2 : 0;
  if (L[kMode] != -1) gl->Uniform1i(L[kMode], s.mode);
  if (L[kRimWidth] != -1) gl->Uniform1i(L[kRimWidth], iRim);
  if (L[kBox] != -1)
    gl->Uniform4i(L[kBox], std::max(s.c0 - iMargin, 0), std::max(s.r0 - iMargin, 0),
                  std::min(s.c1 + iMargin, XDamageShape::kColumns),
                  std::min(s.r1 + iMargin, XDamageShape::kRows));
  if (L[kCircle] != -1) gl->Uniform3i(L[kCircle], s.cx, s.cy, s.radius2);
  if (L[kCornerCount] != -1) gl->Uniform1i(L[kCornerCount], s.count);
  if (L[kCorners] != -1 && s.count > 0) {
    // x and y are interleaved because Uniform2iv reads count pairs.
    int32_t aCorners[2 * XDamageShape::kMaxCorners];
    for (int32_t i = 0; i < s.count; ++i) {
      aCorners[2 * i] = s.x[i];
      aCorners[2 * i + 1] = s.y[i];
    }
    gl->Uniform2iv(L[kCorners], s.count, aCorners);
  }
  gl->DrawArrays(XGL_TRIANGLES, 0, 6);
}

uint32_t XOglDamageDraw::DrawQueue(const int32_t* L, const XDamageGeomSet& geometry, Targets& targets) {
  if (!geometry.HasQueues() || geometry.m_SubmissionQueueCount == 0) return 0;
  XGLWindows* gl = XGLWindows::GetInstance();
  float aClear[4];
  gl->GetClearColor(aClear);
  gl->Enable(XGL_BLEND);
  uint32_t uDrawn = 0;
  const XDamageSubmission* pOrder = geometry.GetSubmissionQueue();
  const uint32_t uEntries = std::min(geometry.m_SubmissionQueueCount, XDamageGeomSet::kMaxSubmissions);
  for (uint32_t uEntry = 0; uEntry < uEntries; ++uEntry) {
    const XDamageSubmission& e = pOrder[uEntry];
    // An entry whose index lies beyond its own queue's count, or whose kind is none of the three,
    // reaches the continue and is not counted.
    if (e.kind == eDamageBlast && e.index < geometry.m_SubmissionQueueCountBLAST) {
      const XDamageBlastEntry& b = geometry.GetBlastQueue()[e.index];
      XOglDamageBlending(gl);
      if (L[kCutOut] != -1) gl->Uniform1f(L[kCutOut], b.cutOut);
      if (L[kCentroid] != -1)
        gl->Uniform2f(L[kCentroid], b.x + XDamageShape::kColumns * 0.5f, b.y + XDamageShape::kRows * 0.5f);
      const XDamageShape shape = XDamageShape::MakeBlast(b);
      DrawShape(L, shape, BlastRimWidth(shape.radius2));
    } else if (e.kind == eDamageGirder && e.index < geometry.m_SubmissionQueueCountGIRDER) {
      // Red is taken away as target minus source; alpha is source times one plus target times
      // zero, so it is replaced whatever it was.
      gl->BlendEquationSeparate(XGL_FUNC_REVERSE_SUBTRACT, XGL_FUNC_ADD);
      gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ZERO);
      DrawShape(L, XDamageShape::MakeGirder(geometry.GetGirderQueue()[e.index]), 0);
    } else if (e.kind == eDamageOmg && e.index < geometry.m_SubmissionQueueCountOMG) {
      const XDamageOmgEntry& o = geometry.GetOmgQueue()[e.index];
      // The occluders replace the canvas, which starts empty.
      if (targets.Select(true)) {
        gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl->Clear(XGL_COLOR_BUFFER_BIT);
        gl->Disable(XGL_BLEND);
        if (L[kCutOut] != -1) gl->Uniform1f(L[kCutOut], 1.0f);
        // At most 64 pieces: a larger count is cut to the pieces the record holds.
        const uint32_t uPieces = std::min(o.count, XDamageOmgEntry::kMaxOccluders);
        for (uint32_t i = 0; i < uPieces; ++i) DrawShape(L, XDamageShape::MakeOccluder(o.occluders[i]), 0);
        targets.Select(false);
      } else {
        QEB_ASSERT(false && "the occluder canvas cannot be drawn into: the stamp is drawn unoccluded");
      }
      // Blending went off for the occluders and must be back on before the stamp.
      gl->Enable(XGL_BLEND);
      XOglDamageBlending(gl);
      DrawShape(L, XDamageShape::MakeStamp(o), kStampRim);
    } else {
      continue;
    }
    ++uDrawn;
  }
  // Blending ends off, with the equation and factors at GL's defaults, so later draws do not
  // inherit the last entry's.
  gl->Disable(XGL_BLEND);
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFunc(XGL_ONE, XGL_ZERO);
  gl->ClearColor(aClear[0], aClear[1], aClear[2], aClear[3]);
  return uDrawn;
}
