#include "game/gui/GuiFontDescriptor.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>

#include "game/gui/GuiFileBytes.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"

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
  if (m_pFace) FT_Done_Face(static_cast<FT_Face>(m_pFace));
}

namespace {

// The multi-page font of a face: one image per character the face has, 256
// to a page, in code order; every image a cell one advance wide and one
// line high whose centre sits half an advance along the pen and half way
// between the descender and the ascender.
XPsMultiTexFont* FontDescriptorBuildFont(FT_Face Face, float fUnitsPerEm) {
  std::vector<uint32_t> codes;
  auto take = [&](uint32_t uCode) {
    if (FT_Get_Char_Index(Face, uCode) != 0 || uCode == FontDescriptor::kFirstCode) codes.push_back(uCode);
  };
  for (uint32_t uCode = FontDescriptor::kFirstCode; uCode <= FontDescriptor::kLastCode; ++uCode) take(uCode);
  take(0xFFFD);
  XPsMultiTexFont* pFont = XSNewContainer<XPsMultiTexFont>();
  if (!pFont) return nullptr;
  const float fAscent = static_cast<float>(Face->ascender) / fUnitsPerEm;
  const float fDescent = static_cast<float>(Face->descender) / fUnitsPerEm;
  pFont->m_Ascent = fAscent;
  pFont->m_Descent = fDescent;
  pFont->m_DesignScale = XVector2f{1.0f, 1.0f};
  const auto uCount = static_cast<uint32_t>(codes.size());
  XArrayView<uint16_t> characters = XArrayResize<uint16_t>(pFont->m_CharacterMap, uCount + 1);
  if (!characters.pData) {
    pFont->Release();
    return nullptr;
  }
  characters[0] = 0;
  for (uint32_t uFirst = 0; uFirst < uCount; uFirst += 256) {
    const uint32_t uImages = std::min<uint32_t>(256, uCount - uFirst);
    XPsMultiTexFontPage* pPage = XSNewContainer<XPsMultiTexFontPage>();
    if (!pPage) break;
    pPage->m_Name = "GuiFontPage";
    XArrayView<uint16_t> map = XArrayResize<uint16_t>(pPage->m_CharacterMap, uImages);
    XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pPage->m_GlyphSizes, uImages);
    XArrayView<XVector2f> bearings = XArrayResize<XVector2f>(pPage->m_Bearings, uImages);
    XArrayView<float> advances = XArrayResize<float>(pPage->m_Advances, uImages);
    for (uint32_t i = 0; map.pData && sizes.pData && bearings.pData && advances.pData && i < uImages; ++i) {
      const uint32_t uCode = codes[uFirst + i];
      FT_Fixed Advance = 0;
      FT_Get_Advance(Face, FT_Get_Char_Index(Face, uCode), FT_LOAD_NO_SCALE, &Advance);
      const float fAdvance = static_cast<float>(Advance) / fUnitsPerEm;
      map[i] = static_cast<uint16_t>(uCode);
      advances[i] = fAdvance;
      sizes[i] = XVector2f{fAdvance, fAscent - fDescent};
      bearings[i] = XVector2f{fAdvance * 0.5f, (fAscent + fDescent) * 0.5f};
      characters[uFirst + i + 1] = static_cast<uint16_t>(((uFirst / 256) << 8) | i);
    }
    pFont->Append(pPage);
    pPage->Release();
  }
  return pFont;
}

}  // namespace

XTextDescriptor* FontDescriptor::GetTextDescriptor() {
  if (!m_pText && m_pFace) {
    XPsMultiTexFont* pFont = FontDescriptorBuildFont(static_cast<FT_Face>(m_pFace), m_fUnitsPerEm);
    XGroup* pGroup = XSNewContainer<XGroup>();
    XPsShape* pShape = XSNewContainer<XPsShape>();
    if (pFont && pGroup && pShape) {
      pShape->m_pShader = pFont;  // the creation reference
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
  if (m_pText && pGrm && pGrm->IsInitialised() && pGrm->FindDescriptor(m_strName.c_str()) == nullptr)
    pGrm->RegisterDescriptor(m_pText);
  return m_pText;
}

bool FontDescriptor::IsValidName(const char* pszName) {
  if (pszName == nullptr || *pszName == '\0') return false;
  size_t uLength = 0;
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
  pFont->m_Bytes = std::move(bytes);
  FT_Face Face = nullptr;
  if (FT_New_Memory_Face(Library, pFont->m_Bytes.data(), static_cast<FT_Long>(pFont->m_Bytes.size()), 0,
                         &Face) != 0)
    return nullptr;
  pFont->m_pFace = Face;
  if (Face->units_per_EM == 0) return nullptr;
  pFont->m_fUnitsPerEm = static_cast<float>(Face->units_per_EM);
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
  if (found != s.fonts.end()) return found->second.get();
  std::string strPath = s.strFolder;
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
  s.fonts.emplace(pszName, std::move(pFont));
  return pResult;
}

FontDescriptor* FontDescriptor::Register(std::unique_ptr<FontDescriptor> pFont) {
  if (!pFont) return nullptr;
  FontDescriptor* pResult = pFont.get();
  FontDescriptorGlobals().fonts[pResult->m_strName] = std::move(pFont);
  return pResult;
}

void FontDescriptor::SetFolder(const char* pszFolder) {
  FontDescriptorState& s = FontDescriptorGlobals();
  s.fonts.clear();
  s.strFolder = pszFolder ? pszFolder : "";
}

const std::string& FontDescriptor::GetFolder() { return FontDescriptorGlobals().strFolder; }

void FontDescriptor::ReleaseAll() {
  FontDescriptorState& s = FontDescriptorGlobals();
  s.fonts.clear();
  if (s.Library) FT_Done_FreeType(s.Library);
  s.Library = nullptr;
}

}  // namespace Gui
