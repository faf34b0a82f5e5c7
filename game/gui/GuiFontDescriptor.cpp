/*
 * Loads faces through FreeType, measures UTF-8 text in ems and, on demand, turns a face into a
 * text descriptor that can draw. Find caches fonts by name in a process-wide state, which also
 * holds the one FreeType library and the folder. GetTextDescriptor builds the drawable side when
 * it is first asked: characters are packed into pages of up to 256, each with its own picture and
 * metrics, and the result is wrapped in a shape and a group. A face needs both the library and its
 * file bytes for as long as it is open.
 */
#include "game/gui/GuiFontDescriptor.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>

#include "game/gui/GuiFileBytes.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xmath/XCoord.h"

namespace Gui {

namespace {

constexpr size_t kFontNameLimit = 64;

struct FontDescriptorState {
  FT_Library Library = nullptr;
  std::string strFolder = "uifonts:/";
  // Found fonts by name; null: the name has no face (said once).
  std::map<std::string, std::unique_ptr<FontDescriptor>> fonts;
};

FontDescriptorState& FontDescriptorGlobals() {
  static FontDescriptorState s;
  return s;
}

FT_Library FontDescriptorLibrary() {
  FontDescriptorState& s = FontDescriptorGlobals();
  // A failed start leaves the pointer null, so the next call tries again.
  if (s.Library == nullptr && FT_Init_FreeType(&s.Library) != 0) s.Library = nullptr;
  return s.Library;
}

// One UTF-8 character from p (p < pEnd); advances p. Invalid or truncated
// sequences give U+FFFD and step one byte.
uint32_t FontDescriptorNextCode(const char*& p, const char* pEnd) {
  const auto b0 = static_cast<uint8_t>(*p);
  if (b0 < 0x80) {
    ++p;
    return b0;
  }
  int32_t iMore = 0;
  uint32_t uCode = 0;
  if ((b0 & 0xE0) == 0xC0) {
    iMore = 1;
    uCode = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    iMore = 2;
    uCode = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    iMore = 3;
    uCode = b0 & 0x07;
  } else {
    ++p;
    return 0xFFFD;
  }
  // The whole sequence must lie before pEnd: E2 with two bytes left in all, itself included, gives
  // 2 <= 2 and counts as truncated.
  if (pEnd - p <= iMore) {
    ++p;
    return 0xFFFD;
  }
  for (int32_t i = 1; i <= iMore; ++i) {
    const auto b = static_cast<uint8_t>(p[i]);
    if ((b & 0xC0) != 0x80) {
      ++p;
      return 0xFFFD;
    }
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
    uCode = (uCode << 6) | (b & 0x3F);
  }
  p += iMore + 1;
  return uCode;
}

}  // namespace

FontDescriptor::~FontDescriptor() {
  if (m_pText) {
    XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
    if (pGrm) pGrm->UnregisterDescriptor(m_pText);  // only when the name is the font's
    m_pText->Release();
  }
  // Done in the body because m_Bytes, which FreeType reads the face from, is destroyed after it.
  if (m_pFace) FT_Done_Face(static_cast<FT_Face>(m_pFace));
}

namespace {

// The fragment program every glyph page draws with (the vertex program is
// the shared textured quads' one): the text's colour, its alpha the page's coverage.
constexpr const char* kGlyphFragmentProgram =
    "#version 330 compatibility\n"
    "uniform sampler2D GlyphPage;\n"
    "in vec2 vUV;\n"
    "in vec4 vColour;\n"
    "void main() {\n"
    "  gl_FragColor = vec4(vColour.rgb, vColour.a * texture(GlyphPage, vUV).a);\n"
    "}\n";

XPsProg* FontDescriptorProgram(bool bVertex) {
  return QebNewGlslProgram(bVertex, bVertex ? kQebTexturedQuadVertexProgram : kGlyphFragmentProgram);
}

// The prototype all pages of a font share; null when it cannot be made.
XPsShaderPrototype* FontDescriptorPrototype() {
  XPsShaderPrototype* pPrototype = XSNewContainer<XPsShaderPrototype>();
  if (!pPrototype) return nullptr;
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  // The vertex program goes in first, then the fragment program. Each is released after the
  // append, so the list must hold a reference of its own.
  for (const bool bVertex : {true, false}) {
    XPsProg* pProgram = FontDescriptorProgram(bVertex);
    if (!pProgram) {
      pPrototype->Release();
      return nullptr;
    }
    XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pProgram)));
    pProgram->Release();
  }
  return pPrototype;
}

// What a page draws with besides its programs: its glyph picture as the
// program's "GlyphPage", the view's matrix and alpha blending.
bool FontDescriptorDressPage(XPsMultiTexFontPage* pPage, XPsShaderPrototype* pPrototype, XImage* pPicture) {
  // The five parts are made together and checked once. The loop at the end drops their creation
  // references whether or not the page was dressed, which is why every pointer stored directly
  // gets an AddRef first.
  auto* pMap = XSNewContainer<XTextureMap>();
  auto* pReference = XSNewContainer<XPsTextureReference>();
  auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
  auto* pUniform = XSNewContainer<XUniformInstance>();
  auto* pBlend = XSNewContainer<XBlendModeGL>();
  const bool bMade = pMap && pReference && pMatrix && pUniform && pBlend;
  if (bMade) {
    pPrototype->AddRef();
    pPage->m_Prototype = pPrototype;
    pPicture->AddRef();
    pMap->m_Texture = pPicture;
    pMap->m_AddressModeS = kAddressModeClamp;
    pMap->m_AddressModeT = kAddressModeClamp;
    pMap->m_MinFilter = kFilterModeLinear;
    pMap->m_MagFilter = kFilterModeLinear;
    pMap->m_MipFilter = kFilterModeNone;
    // Must match the sampler's name in kGlyphFragmentProgram.
    pReference->m_PsParameterName = "GlyphPage";
    pMap->AddRef();
    pReference->m_TextureMap = pMap;
    XMFImpl::AppendInterface(pPage, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
    pMatrix->m_Name = "ModelViewProj";
    pMatrix->AddRef();
    pUniform->m_Contents = pMatrix;
    XMFImpl::AppendInterface(pPage, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pUniform)));
    pBlend->m_SourceFactor = kBlendFactorSrcAlpha;
    pBlend->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
    XMFImpl::AppendInterface(pPage, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pBlend)));
  }
  for (XContainer* p : std::initializer_list<XContainer*>{pMap, pReference, pMatrix, pUniform, pBlend})
    if (p) p->Release();
  return bMade;
}

// Where each glyph cell of a page lies in its picture: cells one advance
// wide and one line high at kGlyphPixelsPerEm, in rows, each with a clear
// texel all round so that filtering never reaches a neighbour.
struct FontDescriptorCell {
  uint32_t x = 0, y = 0;  // the cell's top left, below its border
};

uint32_t FontDescriptorLayout(const std::vector<float>& advances, float fLinePixels,
                              std::vector<FontDescriptorCell>& rCells) {
  // Two texels more than the line, one above and one below: 37.2 pixels give rows of 38 + 2 = 40.
  const auto uRow = static_cast<uint32_t>(std::ceil(fLinePixels)) + 2;
  uint32_t x = 0, y = 0;
  rCells.assign(advances.size(), {});
  for (size_t i = 0; i < advances.size(); ++i) {
    // An advance of 20.5 pixels takes 21 + 2 = 23 texels.
    const uint32_t uWidth =
        std::min(static_cast<uint32_t>(std::ceil(advances[i] * FontDescriptor::kGlyphPixelsPerEm)) + 2,
                 FontDescriptor::kGlyphPageWidth);
    if (x + uWidth > FontDescriptor::kGlyphPageWidth) {
      x = 0;
      y += uRow;
    }
    rCells[i] = {x + 1, y + 1};
    x += uWidth;
  }
  return advances.empty() ? 0 : y + uRow;
}

// Draws the face's glyph of a code into its cell, the picture's first row
// being its bottom; what reaches outside the cell is left out.
void FontDescriptorRasterise(FT_Face Face, uint32_t uCode, const FontDescriptorCell& cell, float fAdvancePixels,
                             float fAscentPixels, float fLinePixels, XImage* pPicture) {
  if (FT_Load_Char(Face, uCode, FT_LOAD_RENDER) != 0) return;
  const FT_Bitmap& bitmap = Face->glyph->bitmap;
  // Just 8-bit coverage is copied. A glyph without a picture, such as a space, ends here and its
  // cell stays blank.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return;
  uint8_t* pTexels = pPicture->GetWritableData();
  if (!pTexels) return;
  const uint32_t uStride = pPicture->GetStride(0);
  const auto iCellWidth = static_cast<int32_t>(std::ceil(fAdvancePixels));
  const auto iCellHeight = static_cast<int32_t>(std::ceil(fLinePixels));
  // bitmap_top counts up from the baseline, while cell rows count down from the ascender: an
  // ascent of 30 and a top of 22 put the glyph's first row at 8.
  const int32_t iTop = static_cast<int32_t>(std::lround(fAscentPixels)) - Face->glyph->bitmap_top;
  const int32_t iLeft = Face->glyph->bitmap_left;
  for (uint32_t r = 0; r < bitmap.rows; ++r) {
    const int32_t iRow = iTop + static_cast<int32_t>(r);
    if (iRow < 0 || iRow >= iCellHeight) continue;
    // Turns rows counted from the top into rows counted from the bottom: in a picture 256 high, a
    // cell at y = 1 has its row 0 at 256 - 1 - 1 = 254.
    const uint32_t uTexelRow = pPicture->m_Height - 1u - (cell.y + static_cast<uint32_t>(iRow));
    const uint8_t* pSource = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    for (uint32_t c = 0; c < bitmap.width; ++c) {
      const int32_t iColumn = iLeft + static_cast<int32_t>(c);
      if (iColumn < 0 || iColumn >= iCellWidth) continue;
      pTexels[static_cast<size_t>(uTexelRow) * uStride + cell.x + static_cast<uint32_t>(iColumn)] = pSource[c];
    }
  }
}

// The multi-page font of a face: one image per character the face has, 256
// to a page, in code order. Every image is a cell one advance wide and one
// line high (from the descender to the ascender) of the page's picture,
// with the glyph drawn in it by FreeType; its centre sits half an advance
// along the pen and half way between the descender and the ascender. The
// glyph sizes are those of the cells in texture units; the design scale
// turns them into half sizes in ems, the sprites' sizes.
XPsMultiTexFont* FontDescriptorBuildFont(FT_Face Face, float fUnitsPerEm) {
  std::vector<uint32_t> codes;
  auto take = [&](uint32_t uCode) {
    // kFirstCode is kept even when the face has no glyph for it; it is then drawn with glyph 0,
    // the missing glyph.
    if (FT_Get_Char_Index(Face, uCode) != 0 || uCode == FontDescriptor::kFirstCode) codes.push_back(uCode);
  };
  for (uint32_t uCode = FontDescriptor::kFirstCode; uCode <= FontDescriptor::kLastCode; ++uCode) take(uCode);
  take(0xFFFD);
  const auto uCount = static_cast<uint32_t>(codes.size());
  std::vector<float> advances(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    FT_Fixed Advance = 0;
    // FT_LOAD_NO_SCALE gives font units, so the quotient is in ems: 1024 of 2048 units is 0.5. On
    // failure the advance stays 0.
    FT_Get_Advance(Face, FT_Get_Char_Index(Face, codes[i]), FT_LOAD_NO_SCALE, &Advance);
    advances[i] = static_cast<float>(Advance) / fUnitsPerEm;
  }
  const float fAscent = static_cast<float>(Face->ascender) / fUnitsPerEm;
  const float fDescent = static_cast<float>(Face->descender) / fUnitsPerEm;
  constexpr auto fPixels = static_cast<float>(FontDescriptor::kGlyphPixelsPerEm);
  const float fLinePixels = (fAscent - fDescent) * fPixels;
  // The size set here is the one FT_Load_Char later renders at; a width of 0 means the same as the
  // height.
  if (!(fLinePixels > 0.0f) || FT_Set_Pixel_Sizes(Face, 0, FontDescriptor::kGlyphPixelsPerEm) != 0) return nullptr;
  // Every page's picture has one height, that of the fullest page, so that
  // one design scale serves them all.
  std::vector<std::vector<FontDescriptorCell>> pageCells;
  uint32_t uHeight = 16;
  // This pass must split the codes exactly as the drawing loop below does, since that one looks up
  // pageCells by page and image number.
  for (uint32_t uFirst = 0; uFirst < uCount; uFirst += 256) {
    const uint32_t uImages = std::min<uint32_t>(256, uCount - uFirst);
    std::vector<float> pageAdvances(advances.begin() + uFirst, advances.begin() + uFirst + uImages);
    pageCells.emplace_back();
    uHeight = std::max(uHeight, FontDescriptorLayout(pageAdvances, fLinePixels, pageCells.back()));
  }
  // Rounds up to a power of two: 300 becomes 512. A face that would need a height of more than
  // four times the page width is refused, at a point where nothing has been created that would
  // need a release.
  uint32_t uPictureHeight = 16;
  while (uPictureHeight < uHeight) uPictureHeight *= 2;
  if (uPictureHeight > FontDescriptor::kGlyphPageWidth * 4) return nullptr;
  constexpr auto fWidth = static_cast<float>(FontDescriptor::kGlyphPageWidth);
  const auto fHeight = static_cast<float>(uPictureHeight);

  XPsMultiTexFont* pFont = XSNewContainer<XPsMultiTexFont>();
  XPsShaderPrototype* pPrototype = FontDescriptorPrototype();
  if (!pFont || !pPrototype) {
    if (pFont) pFont->Release();
    if (pPrototype) pPrototype->Release();
    return nullptr;
  }
  pFont->m_Ascent = fAscent;
  pFont->m_Descent = fDescent;
  // Undoes the texture units of the glyph sizes: an advance of 0.5 em is stored as 0.5 * fPixels /
  // fWidth, and times fWidth / (2 * fPixels) this gives 0.25, half the glyph's width in ems.
  pFont->m_DesignScale = XVector2f{fWidth / (2.0f * fPixels), fHeight / (2.0f * fPixels)};
  // Entry 0 stays 0 and the glyphs follow from 1, hence the extra element.
  XArrayView<uint16_t> characters = XArrayResize<uint16_t>(pFont->m_CharacterMap, uCount + 1);
  bool bComplete = characters.pData != nullptr;
  if (bComplete) characters[0] = 0;
  for (uint32_t uFirst = 0, uPage = 0; bComplete && uFirst < uCount; uFirst += 256, ++uPage) {
    const uint32_t uImages = std::min<uint32_t>(256, uCount - uFirst);
    XPsMultiTexFontPage* pPage = XSNewContainer<XPsMultiTexFontPage>();
    XImage* pPicture = XImage::Create();
    if (pPicture) {
      pPicture->m_Name = "GuiFontPage";
      pPicture->m_Format = XImage::kImageFormat_A8;
      pPicture->m_Width = static_cast<uint16_t>(FontDescriptor::kGlyphPageWidth);
      pPicture->m_Height = static_cast<uint16_t>(uPictureHeight);
      pPicture->m_MipLevels = 1;
    }
    bComplete = pPage && pPicture && pPicture->AllocateLevels(true) && pPicture->GetWritableData() &&
                FontDescriptorDressPage(pPage, pPrototype, pPicture);
    if (bComplete) {
      // Borders, and cells whose glyph is not drawn, must read as zero coverage.
      std::memset(pPicture->GetWritableData(), 0, static_cast<size_t>(pPicture->GetStride(0)) * uPictureHeight);
      pPage->m_Name = "GuiFontPage";
      XArrayView<uint16_t> map = XArrayResize<uint16_t>(pPage->m_CharacterMap, uImages);
      XArrayView<XCoord2f> coords = XArrayResize<XCoord2f>(pPage->m_GlyphCoords, uImages);
      XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pPage->m_GlyphSizes, uImages);
      XArrayView<XVector2f> bearings = XArrayResize<XVector2f>(pPage->m_Bearings, uImages);
      XArrayView<float> pageAdvances = XArrayResize<float>(pPage->m_Advances, uImages);
      bComplete = map.pData && coords.pData && sizes.pData && bearings.pData && pageAdvances.pData;
      for (uint32_t i = 0; bComplete && i < uImages; ++i) {
        const uint32_t uCode = codes[uFirst + i];
        const float fAdvance = advances[uFirst + i];
        const FontDescriptorCell& cell = pageCells[uPage][i];
        // The map holds 16-bit codes, so kLastCode must not go beyond 0xFFFF.
        map[i] = static_cast<uint16_t>(uCode);
        pageAdvances[i] = fAdvance;
        coords[i] = XCoord2f{static_cast<float>(cell.x) / fWidth, static_cast<float>(cell.y) / fHeight};
        sizes[i] = XVector2f{fAdvance * fPixels / fWidth, fLinePixels / fHeight};
        bearings[i] = XVector2f{fAdvance * 0.5f, (fAscent + fDescent) * 0.5f};
        // Page in the high byte, image in the low one: the 301st character is image 44 of page 1,
        // or 0x012C, and goes into entry 301.
        characters[uFirst + i + 1] = static_cast<uint16_t>((uPage << 8) | i);
        FontDescriptorRasterise(Face, uCode, cell, fAdvance * fPixels, fAscent * fPixels, fLinePixels, pPicture);
      }
      pPicture->SetChanged();
      pFont->Append(pPage);
    }
    if (pPage) pPage->Release();
    if (pPicture) pPicture->Release();
  }
  pPrototype->Release();
  if (!bComplete) {
    pFont->Release();
    return nullptr;
  }
  return pFont;
}

}  // namespace

XTextDescriptor* FontDescriptor::GetTextDescriptor() {
  // Built once and kept. If a step fails, m_pText stays null and the next call starts over.
  if (!m_pText && m_pFace) {
    XPsMultiTexFont* pFont = FontDescriptorBuildFont(static_cast<FT_Face>(m_pFace), m_fUnitsPerEm);
    XGroup* pGroup = XSNewContainer<XGroup>();
    XPsShape* pShape = XSNewContainer<XPsShape>();
    if (pFont && pGroup && pShape) {
      pShape->m_pShader = pFont;  // the creation reference
      // Text blends into what lies behind it: the transparent class, which
      // the scene script's transparent passes draw. The class is the
      // shader's: the cull gives a platform shape its shader's class.
      pShape->m_Flags = (pShape->m_Flags & ~6u) | 2u;
      // Clears bits 1 and 2, then sets bit 1, and leaves the other flags alone: 0x0D becomes 0x0B.
      pFont->m_Flags = (pFont->m_Flags & ~6u) | 2u;
      // The shape now owns that reference; without this the clean-up below would release it a
      // second time.
      pFont = nullptr;
      XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
      auto* pText = new XTextDescriptor();
      pText->AddRef();
      pText->SetResourceId(m_strName.c_str());
      pText->SetGroup(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
      if (pText->CopyFrom(pText) >= 0 && pText->BuildUnicodeMap() >= 0)
        m_pText = pText;
      else
        pText->Release();
    }
    if (pFont) pFont->Release();
    if (pShape) pShape->Release();
    if (pGroup) pGroup->Release();
  }
  // Registered with the manager that runs now (a new one after a restart).
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  // Checked on every call, not just after building. A descriptor already registered under the name
  // is left in place.
  if (m_pText && pGrm && pGrm->IsInitialised() && pGrm->FindDescriptor(m_strName.c_str()) == nullptr)
    pGrm->RegisterDescriptor(m_pText);
  return m_pText;
}

bool FontDescriptor::IsValidName(const char* pszName) {
  if (pszName == nullptr || *pszName == '\0') return false;
  size_t uLength = 0;
  // Dots, slashes and colons do not pass, so what Find adds to the folder stays a plain file name.
  for (const char* p = pszName; *p; ++p, ++uLength) {
    const char c = *p;
    const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                     c == '-' || c == '_';
    if (!bOk || uLength >= kFontNameLimit) return false;
  }
  return true;
}

std::unique_ptr<FontDescriptor> FontDescriptor::FromBytes(const char* pszName, std::vector<uint8_t> bytes) {
  FT_Library Library = FontDescriptorLibrary();
  if (Library == nullptr || bytes.empty()) return nullptr;
  std::unique_ptr<FontDescriptor> pFont(new FontDescriptor());
  pFont->m_strName = pszName ? pszName : "";
  // The bytes move into the font before the face is opened on them, because FreeType keeps reading
  // that memory and does not copy it.
  pFont->m_Bytes = std::move(bytes);
  FT_Face Face = nullptr;
  if (FT_New_Memory_Face(Library, pFont->m_Bytes.data(), static_cast<FT_Long>(pFont->m_Bytes.size()), 0,
                         &Face) != 0)
    return nullptr;
  // Stored before the next check, so that the destructor closes the face if the font is refused.
  // Zero units per em would make every advance a division by zero.
  pFont->m_pFace = Face;
  if (Face->units_per_EM == 0) return nullptr;
  pFont->m_fUnitsPerEm = static_cast<float>(Face->units_per_EM);
  // A negative entry means not yet known. All are set first because GetAdvance looks here before
  // it asks FreeType.
  for (uint32_t c = 0; c < 128; ++c) pFont->m_aAscii[c] = -1.0f;
  for (uint32_t c = 0; c < 128; ++c) pFont->m_aAscii[c] = pFont->GetAdvance(c);
  return pFont;
}

float FontDescriptor::GetAdvance(uint32_t uCode) {
  if (uCode < 128 && m_aAscii[uCode] >= 0.0f) return m_aAscii[uCode];
  auto Face = static_cast<FT_Face>(m_pFace);
  const FT_UInt uGlyph = FT_Get_Char_Index(Face, uCode);
  FT_Fixed Advance = 0;
  if (FT_Get_Advance(Face, uGlyph, FT_LOAD_NO_SCALE, &Advance) != 0) return 0.0f;
  return static_cast<float>(Advance) / m_fUnitsPerEm;
}

float FontDescriptor::MeasureWidth(const char* pBegin, const char* pEnd) {
  float fWidth = 0.0f;
  // Each step moves p by at least a byte, so the loop ends on broken text too. Kerning is not
  // counted, and the sum is for a size of 1 em.
  for (const char* p = pBegin; p < pEnd;) fWidth += GetAdvance(FontDescriptorNextCode(p, pEnd));
  return fWidth;
}

FontDescriptor* FontDescriptor::Find(const char* pszName) {
  FontDescriptorState& s = FontDescriptorGlobals();
  if (!IsValidName(pszName)) {
    GuiLogError("Gui font: \"%.64s\" is not a font name", pszName ? pszName : "");
    return nullptr;
  }
  const auto found = s.fonts.find(pszName);
  // Also returns the stored null of a name that failed before, without another read or message.
  if (found != s.fonts.end()) return found->second.get();
  std::string strPath = s.strFolder;
  // The file name is lower case: "Menu Bold" reads "menu bold.ttf". The cache key keeps its case,
  // so "menu bold" would be a second entry for the same file.
  for (const char* p = pszName; *p; ++p)
    strPath += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
  strPath += ".ttf";
  std::vector<uint8_t> bytes;
  std::string strWhy;
  std::unique_ptr<FontDescriptor> pFont;
  if (!ReadGuiFile(strPath.c_str(), bytes, strWhy))
    GuiLogError("Gui font %s: %s %s", pszName, strPath.c_str(), strWhy.c_str());
  else if (!(pFont = FromBytes(pszName, std::move(bytes))))
    GuiLogError("Gui font %s: %s is not a face FreeType reads", pszName, strPath.c_str());
  FontDescriptor* pResult = pFont.get();
  // Stored even when null, so the file is not tried again until the cache is cleared.
  s.fonts.emplace(pszName, std::move(pFont));
  return pResult;
}

FontDescriptor* FontDescriptor::Register(std::unique_ptr<FontDescriptor> pFont) {
  if (!pFont) return nullptr;
  FontDescriptor* pResult = pFont.get();
  // Replaces a font, or a remembered failure, of the same name. The old font is destroyed, so
  // pointers that Find returned for it are no longer valid.
  FontDescriptorGlobals().fonts[pResult->m_strName] = std::move(pFont);
  return pResult;
}

void FontDescriptor::SetFolder(const char* pszFolder) {
  FontDescriptorState& s = FontDescriptorGlobals();
  // Destroys the fonts found so far, so pointers to them go stale. Find adds the name straight
  // after the folder, which must therefore end in its separator.
  s.fonts.clear();
  s.strFolder = pszFolder ? pszFolder : "";
}

const std::string& FontDescriptor::GetFolder() { return FontDescriptorGlobals().strFolder; }

void FontDescriptor::ReleaseAll() {
  FontDescriptorState& s = FontDescriptorGlobals();
  // Fonts go before the library: FT_Done_FreeType also frees the faces still open, and a later
  // FT_Done_Face would then work on freed memory.
  s.fonts.clear();
  if (s.Library) FT_Done_FreeType(s.Library);
  s.Library = nullptr;
}

}  // namespace Gui
