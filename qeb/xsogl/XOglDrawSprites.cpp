// The OpenGL draw action's sprite batches: the glyph sprites of a text, one
// quad per glyph, drawn page by page with each font page's own program and
// picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"


void XOglGlyphQuads(const XMultiPageSpriteSet& set, const XPsMultiTexFontPage& page, uint32_t uPage,
                    std::vector<float>& rVertices) {
  rVertices.clear();
  uint32_t uCount = 0, uPositions = 0, uSizes = 0, uColours = 0, uRotations = 0, uEnables = 0, uCoords = 0,
           uTexSizes = 0;
  const uint16_t* pFrames = XOglArrayElements<uint16_t>(set.m_FrameNumber, uCount);
  const XCoord3f* pPositions = XOglArrayElements<XCoord3f>(set.m_Position, uPositions);
  const XVector2f* pSizes = XOglArrayElements<XVector2f>(set.m_Size, uSizes);
  const XColor4ub* pColours = XOglArrayElements<XColor4ub>(set.m_Color, uColours);
  const float* pRotations = XOglArrayElements<float>(set.m_Rotation, uRotations);
  const uint8_t* pEnables = XOglArrayElements<uint8_t>(set.m_Enable, uEnables);
  const XCoord2f* pCoords = XOglArrayElements<XCoord2f>(page.m_GlyphCoords, uCoords);
  const XVector2f* pTexSizes = XOglArrayElements<XVector2f>(page.m_GlyphSizes, uTexSizes);
  QEB_ASSERT(uPositions == uCount && "nDummy == nCount");
  QEB_ASSERT((uSizes == 0 || uSizes == 1 || uSizes == uCount) &&
             "nSizeCount == 0 || nSizeCount == 1 || nSizeCount == nCount");
  QEB_ASSERT((uColours == 0 || uColours == 1 || uColours == uCount) &&
             "nColorCount == 0 || nColorCount == 1 || nColorCount == nCount");
  QEB_ASSERT((uEnables == 0 || uEnables == uCount) && "nEnableCount == 0 || nEnableCount == nCount");
  QEB_ASSERT((uRotations == 0 || uRotations == uCount) && "nRotCount == 0 || nRotCount == nCount");
  const uint32_t n = std::min(uCount, uPositions);
  const auto aColour = [](const XColor4ub& c) {
    return std::array<float, 4>{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  };
  for (uint32_t i = 0; i < n; ++i) {
    if ((pFrames[i] >> 8) != uPage) continue;
    if (uEnables == uCount && pEnables && pEnables[i] == 0) continue;
    const uint32_t uImage = pFrames[i] & 0xFFu;
    // A glyph its page has no picture of draws nothing.
    if (uImage >= uCoords || uImage >= uTexSizes) continue;
    const XVector2f half = uSizes == 0 ? XVector2f{1.0f, 1.0f} : pSizes[uSizes == 1 ? 0 : i];
    const float fAngle = uRotations == uCount && pRotations ? pRotations[i] : 0.0f;
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    const XCoord3f& centre = pPositions[i];
    const float u = pCoords[uImage].x, v = pCoords[uImage].y;
    const float w = pTexSizes[uImage].x, h = pTexSizes[uImage].y;
    std::array<float, 4> base{1.0f, 1.0f, 1.0f, 1.0f};
    if (uColours == uCount && uColours >= 2) base = aColour(pColours[i]);
    else if (uColours >= 1) base = aColour(pColours[0]);
    // The gradient recolours the top and/or the bottom edge of the glyphs
    // from its first character on.
    const int32_t eGradient = i >= set.m_FirstGradientCharacter ? set.m_GradientSettings : kGradientNone;
    QEB_ASSERT(eGradient >= 0 && eGradient < 4 && "Unknown gradient setting");
    std::array<float, 4> bottom = base, top = base;
    if (eGradient == kGradientTop || eGradient == kGradientBoth) top = aColour(set.m_TopColor);
    if (eGradient == kGradientBottom || eGradient == kGradientBoth) bottom = aColour(set.m_BottomColor);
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

namespace {

constexpr uint32_t kGlyphVertexFloats = 9;  // position 3, texture 2, colour 4
constexpr int32_t kGlyphStride = kGlyphVertexFloats * 4;

// The set's vertex buffer, every page's glyphs one after the other,
// made when the set has none (or the context let go of it) and filled
// again when the set changed. The buffer is the set's driver object with
// the API resource manager, which deletes it with the set or the context.
bool XOglFillGlyphBuffer(XOglDrawAction* d, XMultiPageSpriteSet* pSet, XPsMultiTexFont* pFont, uint32_t uPages,
                         bool bDirty) {
  XGLWindows* gl = Gl();
  XGeometry::BackEndBlock& be = pSet->m_BackEnd;  // buffer name, valid
  XOglContext* pContext = d->GetOglContext();
  XOglApiResourceManager* pManager = pContext ? pContext->GetApiResourceManager() : nullptr;
  const bool bHave = be.uByte != 0 && be.aWords[0] != 0 && (!pManager || pManager->GetName(pSet) == be.aWords[0]);
  if (bHave && !bDirty) return true;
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
  if (!bHave) {
    uint32_t uName = 0;
    gl->GenBuffers(1, &uName);
    if (uName == 0) return false;
    if (pManager) pManager->AddNamed(pSet, uName);
    be.aWords[0] = uName;
    be.uByte = 1;
  }
  gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
  gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(s_All.size() * sizeof(float)),
                 s_All.empty() ? nullptr : s_All.data(), XGL_STATIC_DRAW);
  return true;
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
  const int32_t aLocations[3] = {d->GetAttributeLocation("IN_Position"), d->GetAttributeLocation("IN_TextureUV"),
                                 d->GetAttributeLocation("IN_Colour")};
  if (aLocations[0] == -1) {
    QEB_ASSERT(false && "g_posHandle!=-1");
    return;
  }
  // The context's own vertex array: the pointers are set for this draw and
  // the arrays switched off again after it.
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
  gl->DrawArrays(XGL_QUADS, static_cast<int32_t>(entry.uFirstVertex), static_cast<int32_t>(entry.uVertexCount));
  d->AddTriangles(entry.uVertexCount / 2);
  for (const int32_t iLocation : aLocations)
    if (iLocation != -1) gl->DisableVertexAttribArray(static_cast<uint32_t>(iLocation));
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

const XActionMethodBinding kXOglSpriteMethods[] = {
    {&CLSID_XMultiPageSpriteSet, &XOglMultiPageSpriteSet, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOglSpriteMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglSpriteMethods,         0};

}  // namespace

ComponentRegistryNode* XOglSpriteMethodsNode() { return &g_XOglSpriteMethodsNode; }
