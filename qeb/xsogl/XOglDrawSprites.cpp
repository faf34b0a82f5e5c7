// The OpenGL draw action's sprite batches: the glyph sprites of a text, one
// quad per glyph, drawn page by page with each font page's own program and
// picture; sprite sets of one picture; and particle sets, one quad per
// particle rebuilt in the shared work buffer whenever the set changed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"


namespace {

// The arrays a sprite set's quads are built from, and its picture's cells.
struct XOglSpriteSource {
  uint32_t uCount = 0, uPositions = 0, uSizes = 0, uColours = 0, uRotations = 0, uEnables = 0, uCoords = 0,
           uTexSizes = 0;
  const XCoord3f* pPositions = nullptr;
  const XVector2f* pSizes = nullptr;
  const XColor4ub* pColours = nullptr;
  const float* pRotations = nullptr;
  const uint8_t* pEnables = nullptr;
  const XCoord2f* pCoords = nullptr;
  const XVector2f* pTexSizes = nullptr;
};

template <class Set>
XOglSpriteSource XOglSpriteSourceOf(const Set& set, QebArray* pCoords, QebArray* pTexSizes) {
  XOglSpriteSource src;
  src.pPositions = XOglArrayElements<XCoord3f>(set.m_Position, src.uPositions);
  src.pSizes = XOglArrayElements<XVector2f>(set.m_Size, src.uSizes);
  src.pColours = XOglArrayElements<XColor4ub>(set.m_Color, src.uColours);
  src.pRotations = XOglArrayElements<float>(set.m_Rotation, src.uRotations);
  src.pEnables = XOglArrayElements<uint8_t>(set.m_Enable, src.uEnables);
  src.pCoords = XOglArrayElements<XCoord2f>(pCoords, src.uCoords);
  src.pTexSizes = XOglArrayElements<XVector2f>(pTexSizes, src.uTexSizes);
  return src;
}

// Four vertices a sprite (position 3, texture 2, colour 4 floats each) for
// every enabled sprite whose frame rImage (fromFrame) gives; the bottom
// pair of corners takes rBottom's colour and the top pair rTop's
// (colourOf), so that a text's gradient can recolour either edge.
template <class Frame, class ImageOf, class ColourOf>
void XOglSpriteQuads(const XOglSpriteSource& src, const Frame* pFrames, ImageOf imageOf, ColourOf colourOf,
                     std::vector<float>& rVertices) {
  rVertices.clear();
  const uint32_t uCount = src.uCount;
  QEB_ASSERT(src.uPositions == uCount && "nDummy == nCount");
  QEB_ASSERT((src.uSizes == 0 || src.uSizes == 1 || src.uSizes == uCount) &&
             "nSizeCount == 0 || nSizeCount == 1 || nSizeCount == nCount");
  QEB_ASSERT((src.uColours == 0 || src.uColours == 1 || src.uColours == uCount) &&
             "nColorCount == 0 || nColorCount == 1 || nColorCount == nCount");
  QEB_ASSERT((src.uEnables == 0 || src.uEnables == uCount) && "nEnableCount == 0 || nEnableCount == nCount");
  QEB_ASSERT((src.uRotations == 0 || src.uRotations == uCount) && "nRotCount == 0 || nRotCount == nCount");
  const uint32_t n = std::min(uCount, src.uPositions);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t uImage = 0;
    if (!imageOf(pFrames[i], uImage)) continue;
    if (src.uEnables == uCount && src.pEnables && src.pEnables[i] == 0) continue;
    // A frame its picture has no cell of draws nothing.
    if (uImage >= src.uCoords || uImage >= src.uTexSizes) continue;
    const XVector2f half = src.uSizes == 0 ? XVector2f{1.0f, 1.0f} : src.pSizes[src.uSizes == 1 ? 0 : i];
    const float fAngle = src.uRotations == uCount && src.pRotations ? src.pRotations[i] : 0.0f;
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    const XCoord3f& centre = src.pPositions[i];
    const float u = src.pCoords[uImage].x, v = src.pCoords[uImage].y;
    const float w = src.pTexSizes[uImage].x, h = src.pTexSizes[uImage].y;
    std::array<float, 4> base{1.0f, 1.0f, 1.0f, 1.0f};
    const auto aColour = [](const XColor4ub& k) {
      return std::array<float, 4>{k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f};
    };
    if (src.uColours == uCount && src.uColours >= 2) base = aColour(src.pColours[i]);
    else if (src.uColours >= 1) base = aColour(src.pColours[0]);
    std::array<float, 4> bottom = base, top = base;
    colourOf(i, bottom, top);
    const float aOffsets[4][2] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    const float aUV[4][2] = {{u, 1.0f - (v + h)}, {u + w, 1.0f - (v + h)}, {u + w, 1.0f - v}, {u, 1.0f - v}};
    for (int32_t k = 0; k < 4; ++k) {
      const float ox = aOffsets[k][0], oy = aOffsets[k][1];
      rVertices.push_back(centre.x + ox * c + oy * s);
      rVertices.push_back(centre.y - ox * s + oy * c);
      rVertices.push_back(centre.z);
      rVertices.push_back(aUV[k][0]);
      rVertices.push_back(aUV[k][1]);
      const std::array<float, 4>& colour = k < 2 ? bottom : top;
      rVertices.insert(rVertices.end(), colour.begin(), colour.end());
    }
  }
}

}  // namespace

void XOglGlyphQuads(const XMultiPageSpriteSet& set, const XPsMultiTexFontPage& page, uint32_t uPage,
                    std::vector<float>& rVertices) {
  XOglSpriteSource src = XOglSpriteSourceOf(set, page.m_GlyphCoords, page.m_GlyphSizes);
  const uint16_t* pFrames = XOglArrayElements<uint16_t>(set.m_FrameNumber, src.uCount);
  const auto aColour = [](const XColor4ub& c) {
    return std::array<float, 4>{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  };
  XOglSpriteQuads(
      src, pFrames,
      [uPage](uint16_t uFrame, uint32_t& rImage) {
        rImage = uFrame & 0xFFu;
        return (uFrame >> 8) == uPage;
      },
      [&](uint32_t i, std::array<float, 4>& rBottom, std::array<float, 4>& rTop) {
        // The gradient recolours the top and/or the bottom edge of the
        // glyphs from its first character on.
        const int32_t eGradient = i >= set.m_FirstGradientCharacter ? set.m_GradientSettings : kGradientNone;
        QEB_ASSERT(eGradient >= 0 && eGradient < 4 && "Unknown gradient setting");
        if (eGradient == kGradientTop || eGradient == kGradientBoth) rTop = aColour(set.m_TopColor);
        if (eGradient == kGradientBottom || eGradient == kGradientBoth) rBottom = aColour(set.m_BottomColor);
      },
      rVertices);
}

void XOglSpriteSetQuads(const XSpriteSet& set, const XPsTexFont& font, std::vector<float>& rVertices) {
  XOglSpriteSource src = XOglSpriteSourceOf(set, font.m_CharCoords, font.m_CharSizes);
  const uint8_t* pFrames = XOglArrayElements<uint8_t>(set.m_FrameNumber, src.uCount);
  XOglSpriteQuads(
      src, pFrames,
      [](uint8_t uFrame, uint32_t& rImage) {
        rImage = uFrame;
        return true;
      },
      [](uint32_t, std::array<float, 4>&, std::array<float, 4>&) {}, rVertices);
}

XOglSpriteCells XOglSpriteCellsOf(XContainer* pFont) {
  XOglSpriteCells cells;
  QebArray* pCoords = nullptr;
  QebArray* pSizes = nullptr;
  if (pFont != nullptr && pFont->GetClass()->IsKindOf(&XPsTexFont::c_class)) {
    pCoords = static_cast<XPsTexFont*>(pFont)->m_CharCoords;
    pSizes = static_cast<XPsTexFont*>(pFont)->m_CharSizes;
  } else if (pFont != nullptr && pFont->GetClass()->IsKindOf(&XTexFont::c_class)) {
    pCoords = static_cast<XTexFont*>(pFont)->m_CharCoords;
    pSizes = static_cast<XTexFont*>(pFont)->m_CharSizes;
  }
  uint32_t uCoords = 0, uSizes = 0;
  cells.pCoords = XOglArrayElements<XCoord2f>(pCoords, uCoords);
  cells.pSizes = XOglArrayElements<XVector2f>(pSizes, uSizes);
  cells.uCount = std::min(uCoords, uSizes);
  return cells;
}

namespace {

// Four corners about a centre (bottom left, bottom right, top right, top
// left) of half-size (sx, sy) turned by the angle, each placed by place(a, b)
// for its turned offset, with the image's cell unflipped and one colour.
template <class Place>
void XOglFacingQuad(float sx, float sy, float fAngle, const XCoord2f& uv, const XVector2f& wh,
                    const std::array<float, 4>& colour, Place place, std::vector<float>& rOut) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  const float aOffsets[4][2] = {{-sx, -sy}, {sx, -sy}, {sx, sy}, {-sx, sy}};
  const float aUV[4][2] = {{uv.x, uv.y}, {uv.x + wh.x, uv.y}, {uv.x + wh.x, uv.y + wh.y}, {uv.x, uv.y + wh.y}};
  for (int32_t k = 0; k < 4; ++k) {
    const float ox = aOffsets[k][0], oy = aOffsets[k][1];
    const XVector3f at = place(ox * c + oy * s, -ox * s + oy * c);
    rOut.insert(rOut.end(), {at.x, at.y, at.z, aUV[k][0], aUV[k][1]});
    rOut.insert(rOut.end(), colour.begin(), colour.end());
  }
}

// A float colour as the byte the driver would be given (value x 255, cut).
float XOglColourByte(float f) {
  const float fClamped = std::clamp(f, 0.0f, 1.0f);
  return std::floor(fClamped * 255.0f) / 255.0f;
}

// The sprites of a billboard or plane-aligned set: the counts checked, each
// enabled sprite whose image has a cell placed by place(centre, a, b).
template <class Place>
void XOglFacingSpriteQuads(const XSpriteSet& set, const XOglSpriteCells& cells, Place place,
                           std::vector<float>& rOut) {
  rOut.clear();
  XOglSpriteSource src = XOglSpriteSourceOf(set, nullptr, nullptr);
  const uint8_t* pFrames = XOglArrayElements<uint8_t>(set.m_FrameNumber, src.uCount);
  const uint32_t uCount = src.uCount;
  QEB_ASSERT(src.uPositions == uCount && "nDummy == nCount");
  QEB_ASSERT((src.uSizes == 0 || src.uSizes == 1 || src.uSizes == uCount) &&
             "nSizeCount == 0 || nSizeCount == 1 || nSizeCount == nCount");
  QEB_ASSERT((src.uColours == 0 || src.uColours == 1 || src.uColours == uCount) &&
             "nColorCount == 0 || nColorCount == 1 || nColorCount == nCount");
  QEB_ASSERT((src.uEnables == 0 || src.uEnables == uCount) && "nEnableCount == 0 || nEnableCount == nCount");
  QEB_ASSERT((src.uRotations == 0 || src.uRotations == uCount) && "nRotCount == 0 || nRotCount == nCount");
  const uint32_t n = std::min(uCount, src.uPositions);
  const auto aColour = [](const XColor4ub& k) {
    return std::array<float, 4>{k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f};
  };
  for (uint32_t i = 0; i < n; ++i) {
    if (src.uEnables == uCount && src.pEnables[i] == 0) continue;
    // An image the font has no cell of draws nothing.
    const uint32_t uImage = pFrames[i];
    if (uImage >= cells.uCount) continue;
    const XVector2f half = src.uSizes == 0 ? XVector2f{1.0f, 1.0f} : src.pSizes[src.uSizes == 1 ? 0 : i];
    const float fAngle = src.uRotations == uCount ? src.pRotations[i] : 0.0f;
    // One colour each, one for all, else white (a shader has no current
    // colour to fall back on).
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    if (src.uColours == uCount && src.uColours >= 2)
      colour = aColour(src.pColours[i]);
    else if (src.uColours >= 1)
      colour = aColour(src.pColours[0]);
    const XCoord3f& centre = src.pPositions[i];
    XOglFacingQuad(half.x, half.y, fAngle, cells.pCoords[uImage], cells.pSizes[uImage], colour,
                   [&](float a, float b) { return place(centre, a, b); }, rOut);
  }
}

}  // namespace

void XOglBillboardQuads(const XSpriteSet& set, const XOglSpriteCells& cells, const XMatrix4f& modelView,
                        std::vector<float>& rOut) {
  XOglFacingSpriteQuads(
      set, cells,
      [&](const XCoord3f& c, float a, float b) {
        const XVector3f eye = modelView.TransformPoint(XVector3f{c.x, c.y, c.z});
        return XVector3f{eye.x + a, eye.y + b, eye.z};
      },
      rOut);
}

void XOglPlaneAlignedQuads(const XPlaneAlignedSpriteSet& set, const XOglSpriteCells& cells,
                           std::vector<float>& rOut) {
  const XVector3f& ax = set.m_PlaneXAxis;
  const XVector3f& ay = set.m_PlaneYAxis;
  XOglFacingSpriteQuads(
      set, cells,
      [&](const XCoord3f& c, float a, float b) {
        return XVector3f{c.x + a * ax.x + b * ay.x, c.y + a * ax.y + b * ay.y, c.z + a * ax.z + b * ay.z};
      },
      rOut);
}

void XOglParticleSetQuads(const XParticleSet& set, const XOglSpriteCells& cells, const XMatrix4f& modelView,
                          std::vector<float>& rOut) {
  rOut.clear();
  uint32_t uCount = 0, uAlphas = 0, uColours = 0, uFrames = 0, uRotations = 0;
  const XCoord4f* pParticles = XOglArrayElements<XCoord4f>(set.m_PositionSize, uCount);
  const float* pAlphas = XOglArrayElements<float>(set.m_Alpha, uAlphas);
  const XColor4f* pColours = XOglArrayElements<XColor4f>(set.m_Color, uColours);
  const float* pFrames = XOglArrayElements<float>(set.m_Frame, uFrames);
  const float* pRotations = XOglArrayElements<float>(set.m_Rotation, uRotations);
  QEB_ASSERT((uAlphas == 0 || uAlphas == uCount) && "uAlphaCount == 0 || uAlphaCount == uCount");
  QEB_ASSERT((uColours == 0 || uColours == uCount) && "uColorCount == 0 || uColorCount == uCount");
  QEB_ASSERT((uFrames == 0 || uFrames == uCount) && "uFrameCount == 0 || uFrameCount == uCount");
  QEB_ASSERT((uRotations == 0 || uRotations == uCount) && "uRotCount == 0 || uRotCount == uCount");
  // An array shorter than the particles' is left out (read past its end
  // never).
  if (uAlphas < uCount) pAlphas = nullptr;
  if (uColours < uCount) pColours = nullptr;
  if (uFrames < uCount) pFrames = nullptr;
  if (uRotations < uCount) pRotations = nullptr;
  const bool bColours = pColours != nullptr && uColours >= 2;
  const bool bAlphas = pAlphas != nullptr && uAlphas >= 2;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t uFrame = pFrames != nullptr ? static_cast<uint8_t>(pFrames[i]) : 0u;
    QEB_ASSERT(uFrame < cells.uCount && "nFrameNum < nCharCount");
    if (uFrame >= cells.uCount) continue;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    if (bColours) {
      colour = {pColours[i].r, pColours[i].g, pColours[i].b, bAlphas ? pAlphas[i] : pColours[i].a};
    } else if (bAlphas) {
      colour[3] = pAlphas[i];
    }
    for (float& f : colour) f = XOglColourByte(f);
    const XCoord4f& p = pParticles[i];
    const XVector3f eye = modelView.TransformPoint(XVector3f{p.x, p.y, p.z});
    XOglFacingQuad(p.w, p.w, pRotations != nullptr ? pRotations[i] : 0.0f, cells.pCoords[uFrame],
                   cells.pSizes[uFrame], colour,
                   [&](float a, float b) { return XVector3f{eye.x + a, eye.y + b, eye.z}; }, rOut);
  }
}

uint32_t XOglPsParticleQuads(const XPsParticleSet& set, float* pOut, uint32_t uMaxParticles) {
  uint32_t uCount = 0, uAlphas = 0, uColours = 0, uRotations = 0, uVelocities = 0, uOffsets = 0, uFrames = 0;
  const XCoord4f* pParticles = XOglArrayElements<XCoord4f>(set.m_PositionSize, uCount);
  const float* pAlphas = XOglArrayElements<float>(set.m_Alpha, uAlphas);
  const XColor4f* pColours = XOglArrayElements<XColor4f>(set.m_Color, uColours);
  const float* pRotations = XOglArrayElements<float>(set.m_Rotation, uRotations);
  const XVector3f* pVelocities = XOglArrayElements<XVector3f>(set.m_Velocity, uVelocities);
  const XVector3f* pOffsets = XOglArrayElements<XVector3f>(set.m_Offsets, uOffsets);
  const float* pFrames = XOglArrayElements<float>(set.m_Frame, uFrames);
  QEB_ASSERT((uAlphas == 0 || uAlphas == uCount) && "uAlphaCount == 0 || uAlphaCount == uCount");
  QEB_ASSERT((uColours == 0 || uColours == uCount) && "uColorCount == 0 || uColorCount == uCount");
  QEB_ASSERT((uRotations == 0 || uRotations == uCount) && "uRotCount == 0 || uRotCount == uCount");
  QEB_ASSERT((uVelocities == 0 || uVelocities == uCount) && "vCount == 0 || uCount == vCount");
  QEB_ASSERT((uOffsets == 0 || uOffsets >= uCount) && "numOffsets == 0 || numOffsets >= uCount");
  QEB_ASSERT((uFrames == 0 || uFrames == uCount) && "uFrameCount == 0 || uFrameCount == uCount");
  // An array of another length than the particles' is left out (read past
  // its end never).
  if (uAlphas < uCount) pAlphas = nullptr;
  if (uColours < uCount) pColours = nullptr;
  if (uRotations < uCount) pRotations = nullptr;
  if (uVelocities < uCount) pVelocities = nullptr;
  if (uOffsets < uCount) pOffsets = nullptr;
  if (uFrames < uCount) pFrames = nullptr;
  const uint32_t n = std::min(uCount, uMaxParticles);
  // A sheet of no columns is one picture.
  const int32_t iColumns = std::max<int32_t>(1, set.m_PageFrameWidth);
  const float fCellW = set.m_FrameWidth, fCellH = set.m_FrameHeight;
  const float fReference = set.m_InitialSpeed != 0.0f ? set.m_InitialSpeed : 1.0f;
  const bool bAlongVelocity = set.m_RotationLockMode == RLM_VELOCITY && pVelocities != nullptr;
  float* v = pOut;
  for (uint32_t i = 0; i < n; ++i) {
    const XCoord4f& p = pParticles[i];
    const int32_t iFrame = pFrames != nullptr ? static_cast<uint8_t>(pFrames[i]) : 0;
    const int32_t iColumn = iFrame % iColumns;
    const int32_t iRow = iColumns - iFrame / iColumns - 1;
    const float fHalfW = p.w;
    float fStretched = p.w;
    if (set.m_VelocityStretchEnabled && pVelocities != nullptr)
      fStretched = std::sqrt(pVelocities[i].x * pVelocities[i].x + pVelocities[i].y * pVelocities[i].y) /
                   fReference * p.w;
    const float fHalfH = set.m_StretchMul * fStretched;
    float fAngle = 0.0f;
    if (bAlongVelocity)
      fAngle = -(std::atan2(pVelocities[i].y, pVelocities[i].x) - 1.5707964f);
    else if (pRotations != nullptr)
      fAngle = pRotations[i];
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    // Turned clockwise, as sprites are; the offset runs along the turned
    // x axis.
    float cx = p.x, cy = p.y;
    if (pOffsets != nullptr) {
      cx += pOffsets[i].x * c;
      cy -= pOffsets[i].x * s;
    }
    float aColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (pColours != nullptr) {
      aColour[0] = pColours[i].r;
      aColour[1] = pColours[i].g;
      aColour[2] = pColours[i].b;
      aColour[3] = pAlphas != nullptr ? pAlphas[i] : pColours[i].a;
    } else if (pAlphas != nullptr) {
      aColour[3] = pAlphas[i];
    }
    for (int32_t k = 0; k < 4; ++k) aColour[k] *= set.m_aTint[k];
    const float aCorners[4][2] = {{-fHalfW, -fHalfH}, {fHalfW, -fHalfH}, {fHalfW, fHalfH}, {-fHalfW, fHalfH}};
    const float u0 = static_cast<float>(iColumn) * fCellW, u1 = static_cast<float>(iColumn + 1) * fCellW;
    const float v0 = static_cast<float>(iRow) * fCellH, v1 = static_cast<float>(iRow + 1) * fCellH;
    const float aUV[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int32_t k = 0; k < 4; ++k) {
      const float ox = aCorners[k][0], oy = aCorners[k][1];
      *v++ = cx + ox * c + oy * s;
      *v++ = cy - ox * s + oy * c;
      *v++ = p.z;
      *v++ = 1.0f;
      *v++ = aUV[k][0];
      *v++ = aUV[k][1];
      for (const float f : aColour) *v++ = f;
    }
  }
  return n;
}

namespace {

constexpr uint32_t kGlyphVertexFloats = 9;  // position 3, texture 2, colour 4
constexpr int32_t kGlyphStride = kGlyphVertexFloats * 4;
constexpr int32_t kPsParticleStride = kPsParticleVertexFloats * 4;
constexpr uint32_t kPsParticleBytes = kPsParticleStride * 4;  // four vertices

// Whether the set holds a buffer the context still knows as its own.
bool XOglHasSpriteBuffer(XOglDrawAction* d, XGeometry* pSet) {
  const XGeometry::BackEndBlock& be = pSet->m_BackEnd;  // buffer name, valid
  XOglContext* pContext = d->GetOglContext();
  XOglApiResourceManager* pManager = pContext ? pContext->GetApiResourceManager() : nullptr;
  return be.uByte != 0 && be.aWords[0] != 0 && (!pManager || pManager->GetName(pSet) == be.aWords[0]);
}

// The vertices into the set's buffer, which is made first when the set has
// none; false when no buffer can be made.
bool XOglUploadSpriteBuffer(XOglDrawAction* d, XGeometry* pSet, const void* pData, size_t uBytes) {
  XGLWindows* gl = Gl();
  XGeometry::BackEndBlock& be = pSet->m_BackEnd;
  if (!XOglHasSpriteBuffer(d, pSet)) {
    uint32_t uName = 0;
    gl->GenBuffers(1, &uName);
    if (uName == 0) return false;
    XOglContext* pContext = d->GetOglContext();
    if (XOglApiResourceManager* pManager = pContext ? pContext->GetApiResourceManager() : nullptr)
      pManager->AddNamed(pSet, uName);
    be.aWords[0] = uName;
    be.uByte = 1;
  }
  gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
  gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(uBytes), uBytes != 0 ? pData : nullptr, XGL_STATIC_DRAW);
  return true;
}

bool XOglUploadSpriteBuffer(XOglDrawAction* d, XGeometry* pSet, const std::vector<float>& vertices) {
  return XOglUploadSpriteBuffer(d, pSet, vertices.data(), vertices.size() * sizeof(float));
}

// The sprites' vertices [first, first + count) of the set's buffer, drawn
// with the bound program through its three vertex inputs. The context's
// own vertex array: the pointers are set for this draw and the arrays
// switched off again after it. False when the program takes no positions.
bool XOglDrawSpriteVertices(XOglDrawAction* d, const XGeometry* pSet, uint32_t uFirst, uint32_t uCount) {
  const int32_t aLocations[3] = {d->GetAttributeLocation("IN_Position"), d->GetAttributeLocation("IN_TextureUV"),
                                 d->GetAttributeLocation("IN_Colour")};
  if (aLocations[0] == -1) return false;
  XGLWindows* gl = Gl();
  gl->BindVertexArray(0);
  gl->BindBuffer(XGL_ARRAY_BUFFER, pSet->m_BackEnd.aWords[0]);
  const int32_t aSizes[3] = {3, 2, 4};
  const uintptr_t aOffsets[3] = {0, 12, 20};
  for (int32_t k = 0; k < 3; ++k) {
    if (aLocations[k] == -1) continue;
    gl->VertexAttribPointer(static_cast<uint32_t>(aLocations[k]), aSizes[k], XGL_FLOAT, 0, kGlyphStride,
                            reinterpret_cast<const void*>(aOffsets[k]));
    gl->EnableVertexAttribArray(static_cast<uint32_t>(aLocations[k]));
  }
  gl->Enable(XGL_BLEND);
  gl->DrawArrays(XGL_QUADS, static_cast<int32_t>(uFirst), static_cast<int32_t>(uCount));
  d->AddTriangles(uCount / 2);
  for (const int32_t iLocation : aLocations)
    if (iLocation != -1) gl->DisableVertexAttribArray(static_cast<uint32_t>(iLocation));
  return true;
}

// The set's vertex buffer, every page's glyphs one after the other,
// made when the set has none (or the context let go of it) and filled
// again when the set changed. The buffer is the set's driver object with
// the API resource manager, which deletes it with the set or the context.
bool XOglFillGlyphBuffer(XOglDrawAction* d, XMultiPageSpriteSet* pSet, XPsMultiTexFont* pFont, uint32_t uPages,
                         bool bDirty) {
  if (XOglHasSpriteBuffer(d, pSet) && !bDirty) return true;
  static std::vector<float> s_All;
  static std::vector<float> s_Page;
  s_All.clear();
  for (uint32_t uPage = 0; uPage < XMultiPageSpriteSet::kMaxPages; ++uPage) {
    XMultiPageSpriteSet::PageBuffer& entry = pSet->m_PageBuffers[uPage];
    entry = {};
    XContainer* pEntry = uPage < uPages ? XSListEntry(pFont->m_FontPages, uPage) : nullptr;
    if (!pEntry || !pEntry->GetClass()->IsKindOf(&XPsMultiTexFontPage::c_class)) continue;
    XOglGlyphQuads(*pSet, *static_cast<XPsMultiTexFontPage*>(pEntry), uPage, s_Page);
    entry.uFirstVertex = static_cast<uint32_t>(s_All.size() / kGlyphVertexFloats);
    entry.uVertexCount = static_cast<uint32_t>(s_Page.size() / kGlyphVertexFloats);
    entry.uStride = kGlyphStride;
    entry.bValid = 1;
    s_All.insert(s_All.end(), s_Page.begin(), s_Page.end());
  }
  return XOglUploadSpriteBuffer(d, pSet, s_All);
}

// One page's glyphs with the page's program, picture and uniforms, reached
// through the shape's font with the action's page set to this one.
void XOglDrawSpritePage(XOglDrawAction* d, XActionBase* a, XMultiPageSpriteSet* pSet, XPsMultiTexFontPage* pPage,
                        uint32_t uPage) {
  QEB_ASSERT(uPage < XMultiPageSpriteSet::kMaxPages && "uCurPageNum < 10");
  const XMultiPageSpriteSet::PageBuffer& entry = pSet->m_PageBuffers[uPage];
  if (!entry.bValid || entry.uVertexCount == 0) return;
  d->SetFontPage(static_cast<uint8_t>(uPage));
  XPsShape* pShape = d->m_pCurrentShape;
  if (!pShape || QebActionVisit(a, pShape->m_pShader) < 0) return;
  QEB_ASSERT(XSListCount(pPage->m_Textures) == 1 && "uTextureCount == 1");
  if (!XOglDrawSpriteVertices(d, pSet, entry.uFirstVertex, entry.uVertexCount)) QEB_ASSERT(false && "g_posHandle!=-1");
}

HRESULT XOglMultiPageSpriteSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XMultiPageSpriteSet*>(p);
  if (!pSet->m_FrameNumber || pSet->m_FrameNumber->GetElementCount() == 0) return 0;
  XContainer* pActive = d->GetCurrentFont();
  if (!pActive || !pActive->GetClass()->IsKindOf(&XPsMultiTexFont::c_class)) {
    QEB_ASSERT(false && "There is no active font!");
    return 0;
  }
  auto* pFont = static_cast<XPsMultiTexFont*>(pActive);
  const bool bDirty = pSet->m_bSpriteChanged != 0 || pSet->IsChanged();
  const uint32_t uPages = std::min(XSListCount(pFont->m_FontPages), XMultiPageSpriteSet::kMaxPages);
  if (XOglFillGlyphBuffer(d, pSet, pFont, uPages, bDirty)) {
    for (uint32_t uPage = 0; uPage < uPages; ++uPage) {
      XContainer* pEntry = XSListEntry(pFont->m_FontPages, uPage);
      if (pEntry && pEntry->GetClass()->IsKindOf(&XPsMultiTexFontPage::c_class))
        XOglDrawSpritePage(d, a, pSet, static_cast<XPsMultiTexFontPage*>(pEntry), uPage);
    }
  }
  d->SetFontPage(0);
  pSet->m_bSpriteChanged = 0;
  pSet->ClearChanged();
  XGLWindows* gl = Gl();
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  return 0;
}

// A sprite set of one picture (a bitmap's sheet, an icon): its quads in a
// buffer kept with the set and filled again when it changed, drawn with
// the program and picture its shape's shader (the active font) bound.
HRESULT XOglSpriteSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XSpriteSet*>(p);
  if (!pSet->m_FrameNumber || pSet->m_FrameNumber->GetElementCount() == 0) return 0;
  XContainer* pActive = d->GetCurrentFont();
  if (!pActive || !pActive->GetClass()->IsKindOf(&XPsTexFont::c_class)) {
    QEB_ASSERT(false && "There is no active font!");
    return 0;
  }
  // Without a program that takes the sprites' vertices nothing is drawn.
  if (d->GetAttributeLocation("IN_Position") == -1) return 0;
  uint32_t& rVertices = pSet->m_BackEnd.aWords[1];
  if (!XOglHasSpriteBuffer(d, pSet) || pSet->m_bSpriteChanged != 0 || pSet->IsChanged()) {
    static std::vector<float> s_Vertices;
    XOglSpriteSetQuads(*pSet, *static_cast<XPsTexFont*>(pActive), s_Vertices);
    if (!XOglUploadSpriteBuffer(d, pSet, s_Vertices)) return 0;
    rVertices = static_cast<uint32_t>(s_Vertices.size() / kGlyphVertexFloats);
    pSet->m_bSpriteChanged = 0;
    pSet->ClearChanged();
  }
  if (rVertices != 0) XOglDrawSpriteVertices(d, pSet, 0, rVertices);
  Gl()->BindBuffer(XGL_ARRAY_BUFFER, 0);
  return 0;
}

// The model-view on top of the stack as the caller left it.
XMatrix4f XOglCurrentModelView() {
  XMatrix4f modelView;
  std::memcpy(&modelView.m11, Gl()->GetTopMatrix(XGL_MODELVIEW), sizeof(modelView));
  return modelView;
}

// A billboard or particle set: its quads were built in eye space, so they
// are drawn with the model-view loaded as the identity (the bound program's
// "ModelViewProj" is the projection alone for the draw) and the saved
// model-view given back after. Rebuilt every draw: the set keeps nothing
// between frames but the buffer they are uploaded into.
void XOglDrawEyeSpaceQuads(XOglDrawAction* d, XGeometry* pSet, const float* pSavedModelView,
                           const std::vector<float>& vertices) {
  XGLWindows* gl = Gl();
  const uint32_t uVertices = static_cast<uint32_t>(vertices.size() / kGlyphVertexFloats);
  if (uVertices == 0) return;
  const int32_t iMatrix = d->GetUniformLocation("ModelViewProj");
  gl->MatrixMode(XGL_MODELVIEW);
  gl->LoadIdentity();
  if (iMatrix != -1) gl->UniformMatrix4fv(iMatrix, 1, 0, gl->GetTopMatrix(XGL_PROJECTION));
  if (XOglUploadSpriteBuffer(d, pSet, vertices)) XOglDrawSpriteVertices(d, pSet, 0, uVertices);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  gl->LoadMatrix(pSavedModelView);
  if (iMatrix != -1) {
    XMatrix4f mv, proj, m;
    std::memcpy(&mv.m11, pSavedModelView, sizeof(mv));
    std::memcpy(&proj.m11, gl->GetTopMatrix(XGL_PROJECTION), sizeof(proj));
    m.SetProduct(mv, proj);
    gl->UniformMatrix4fv(iMatrix, 1, 0, &m.m11);
  }
}

HRESULT XOglBillboardSpriteSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XBillboardSpriteSet*>(p);
  if (!pSet->m_FrameNumber || pSet->m_FrameNumber->GetElementCount() == 0) return 0;
  const XMatrix4f modelView = XOglCurrentModelView();
  static std::vector<float> s_Vertices;
  XOglBillboardQuads(*pSet, XOglSpriteCellsOf(d->GetCurrentFont()), modelView, s_Vertices);
  XOglDrawEyeSpaceQuads(d, pSet, &modelView.m11, s_Vertices);
  pSet->m_bSpriteChanged = 0;
  pSet->ClearChanged();
  return 0;
}

// Plane-aligned sprites are built in world space along the set's two axes,
// with the model-view left as it is.
HRESULT XOglPlaneAlignedSpriteSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XPlaneAlignedSpriteSet*>(p);
  if (!pSet->m_FrameNumber || pSet->m_FrameNumber->GetElementCount() == 0) return 0;
  static std::vector<float> s_Vertices;
  XOglPlaneAlignedQuads(*pSet, XOglSpriteCellsOf(d->GetCurrentFont()), s_Vertices);
  const uint32_t uVertices = static_cast<uint32_t>(s_Vertices.size() / kGlyphVertexFloats);
  if (uVertices != 0 && XOglUploadSpriteBuffer(d, pSet, s_Vertices)) XOglDrawSpriteVertices(d, pSet, 0, uVertices);
  Gl()->BindBuffer(XGL_ARRAY_BUFFER, 0);
  pSet->m_bSpriteChanged = 0;
  pSet->ClearChanged();
  return 0;
}

HRESULT XOglParticleSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XParticleSet*>(p);
  if (!pSet->m_PositionSize || pSet->m_PositionSize->GetElementCount() == 0) return 0;
  const XMatrix4f modelView = XOglCurrentModelView();
  static std::vector<float> s_Vertices;
  XOglParticleSetQuads(*pSet, XOglSpriteCellsOf(d->GetCurrentFont()), modelView, s_Vertices);
  XOglDrawEyeSpaceQuads(d, pSet, &modelView.m11, s_Vertices);
  pSet->ClearChanged();
  return 0;
}

// A particle set: one quad a particle in the emitter's space, built in the
// shared work buffer and uploaded into the set's buffer whenever the set
// changed (its emitter gives it every frame's particles), drawn blended
// (additive for blend mode 1) without depth test or writes through the
// bound program's three particle inputs.
HRESULT XOglPsParticleSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XPsParticleSet*>(p);
  const uint32_t uCount = pSet->m_PositionSize ? pSet->m_PositionSize->GetElementCount() : 0;
  if (uCount == 0) return 0;
  XGLWindows* gl = Gl();
  const uint64_t uNeed = uint64_t{uCount} * kPsParticleBytes;
  gl->NoteInterleavedSize(static_cast<uint32_t>(std::min<uint64_t>(uNeed, UINT32_MAX)));
  QEB_ASSERT(uNeed < gl->GetWorkBufferMaxSize() && "vboByteSize < zGL.GetWorkBufferMaxSize()");
  if (uNeed > gl->GetWorkBufferMaxSize()) return 0;
  uint32_t& rVertices = pSet->m_BackEnd.aWords[1];
  if (!XOglHasSpriteBuffer(d, pSet) || pSet->IsChanged()) {
    auto* pWork = reinterpret_cast<float*>(gl->GetWorkBuffer());
    if (pWork == nullptr) return 0;
    const uint32_t uQuads = XOglPsParticleQuads(*pSet, pWork, uCount);
    if (!XOglUploadSpriteBuffer(d, pSet, pWork, size_t{uQuads} * kPsParticleBytes)) {
      QEB_ASSERT(false && "vbo != 0");
      return 0;
    }
    rVertices = uQuads * 4u;
    pSet->ClearChanged();
  }
  if (rVertices == 0) return 0;
  // The inputs of the set's program, looked up once (again while missing).
  uint32_t* pHandles = pSet->m_aRunHandles;
  static const char* const kInputs[3] = {"INvertPosition", "INvertTexCoord1", "INvertColour"};
  for (int32_t k = 0; k < 3; ++k)
    if (pHandles[k] == 0xFFFFFFFFu) pHandles[k] = static_cast<uint32_t>(d->GetAttributeLocation(kInputs[k]));
  QEB_ASSERT(pHandles[0] != 0xFFFFFFFFu && "attribHandle_Position != -1");
  QEB_ASSERT(pHandles[1] != 0xFFFFFFFFu && "attribHandle_TexCoord != -1");
  QEB_ASSERT(pHandles[2] != 0xFFFFFFFFu && "attribHandle_Colour != -1");
  if (pHandles[0] == 0xFFFFFFFFu) return 0;
  gl->DepthMask(0);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
  gl->Enable(XGL_BLEND);
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFunc(XGL_SRC_ALPHA, pSet->m_blendMode == kParticleBlendModeAdditive ? XGL_ONE : XGL_ONE_MINUS_SRC_ALPHA);
  gl->BindVertexArray(0);
  gl->BindBuffer(XGL_ARRAY_BUFFER, pSet->m_BackEnd.aWords[0]);
  const int32_t aSizes[3] = {4, 2, 4};
  const uintptr_t aOffsets[3] = {0, 16, 24};
  for (int32_t k = 0; k < 3; ++k) {
    if (pHandles[k] == 0xFFFFFFFFu) continue;
    gl->VertexAttribPointer(pHandles[k], aSizes[k], XGL_FLOAT, 0, kPsParticleStride,
                            reinterpret_cast<const void*>(aOffsets[k]));
    gl->EnableVertexAttribArray(pHandles[k]);
  }
  gl->DrawArrays(XGL_QUADS, 0, static_cast<int32_t>(rVertices));
  d->AddTriangles(rVertices / 2);
  for (int32_t k = 0; k < 3; ++k)
    if (pHandles[k] != 0xFFFFFFFFu) gl->DisableVertexAttribArray(pHandles[k]);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  return 0;
}

const XActionMethodBinding kXOglSpriteMethods[] = {
    {&CLSID_XMultiPageSpriteSet, &XOglMultiPageSpriteSet, 1, 0},
    {&CLSID_XSpriteSet, &XOglSpriteSet, 1, 0},
    {&CLSID_XBillboardSpriteSet, &XOglBillboardSpriteSet, 1, 0},
    {&CLSID_XPlaneAlignedSpriteSet, &XOglPlaneAlignedSpriteSet, 1, 0},
    {&CLSID_XParticleSet, &XOglParticleSet, 1, 0},
    {&CLSID_XPsParticleSet, &XOglPsParticleSet, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOglSpriteMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglSpriteMethods,         0};

}  // namespace

ComponentRegistryNode* XOglSpriteMethodsNode() { return &g_XOglSpriteMethodsNode; }
