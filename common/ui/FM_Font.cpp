/*
 * Turns text into textured quads on a 2D layer, with glyphs from a FreeType face or from pictures.
 * Initialise opens the face and makes the glyph table; drawing then converts bytes to UTF-16,
 * breaks boxed text into lines, places each line by its alignment and adds a quad per glyph.
 * Positions are relative to the centre of the box, and later lines have a smaller y. Box,
 * alignment and vertical centring are state that has to be set before a draw call.
 */
#include "common/ui/FM_Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/ui/FM_FontManager.h"
#include "qeb/xbase/XString.h"
#include "common/ui/FM_FontTable.h"
#include "common/ui/FM_Glyph.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xs/XImage.h"
#include "sys/base/SysFile.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace {

// A font file larger than this is refused rather than read.
constexpr uint32_t kFM_FontMaxFileBytes = 32u << 20;
constexpr float kFM_FontIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A file of the host's own file system (the fallback face), size-capped,
// through the data door.
bool FM_FontReadHostFile(const std::string& strPath, uint32_t uMaxBytes, std::vector<uint8_t>& rOut) {
  rOut.clear();
  std::string strBytes;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strPath.c_str(), uMaxBytes, strBytes, eError) || strBytes.empty()) return false;
  rOut.assign(strBytes.begin(), strBytes.end());
  return true;
}

// True the first time a font file is reported in this run.
bool FM_FontFirstReport(const std::string& strPath) {
  static std::mutex s_Lock;
  static std::set<std::string> s_Reported;
  std::lock_guard<std::mutex> guard(s_Lock);
  return s_Reported.insert(strPath).second;
}

bool FM_FontIsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool FM_FontIsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

}  // namespace

FM_Font::~FM_Font() { FM_Font::Free(); }

// FreeType does not copy the bytes of a memory face, so rData has to stay unchanged until
// FT_Done_Face. Rendering an 'A' is a trial: a file that opens but cannot be drawn is refused
// here. On false rFace is null and there is nothing to release.
bool FM_Font::OpenFace(FT_Library pLibrary, const std::vector<uint8_t>& rData, int32_t iPixelSize, FT_Face& rFace) {
  rFace = nullptr;
  if (pLibrary == nullptr || rData.empty() || iPixelSize < 1) return false;
  if (FT_New_Memory_Face(pLibrary, rData.data(), static_cast<FT_Long>(rData.size()), 0, &rFace) != FT_Err_Ok) {
    rFace = nullptr;
    return false;
  }
  if (FT_Set_Pixel_Sizes(rFace, 0, static_cast<FT_UInt>(iPixelSize)) != FT_Err_Ok ||
      FT_Load_Char(rFace, 'A', FT_LOAD_RENDER) != FT_Err_Ok) {
    FT_Done_Face(rFace);
    rFace = nullptr;
    return false;
  }
  return true;
}

void FM_Font::Free() {
  // The face goes before m_FaceData, because FreeType still refers to those bytes. The swap gives
  // the memory back, which clear() would not.
  if (m_pFace) FT_Done_Face(m_pFace);
  m_pFace = nullptr;
  std::vector<uint8_t>().swap(m_FaceData);
  m_pTable.reset();
  m_iPixelSize = 0;
  std::memset(m_afBox, 0, sizeof(m_afBox));
  m_iAlignment = 0;
  m_iVerticalCentre = 0;
  m_fLineHeight = 0.0f;
  m_fLastTextHeight = 0.0f;
  m_bInitialised = false;
}

// Once it has succeeded, further calls answer true whatever their arguments. strWhy doubles as the
// state: empty means the data's own face is open, anything else sends the font to the fallback.
bool FM_Font::Initialise(XID id, const char* pszName, int32_t iPixelSize) {
  if (m_bInitialised) return true;
  if (id.GetType() == 0 || id.GetIndex() == 0 || !pszName || iPixelSize < 4) return false;
  m_strName = pszName;
  m_iPixelSize = iPixelSize;
  m_XID = id;
  cVUZ_String strFolder;
  cVUZ_Paths::GetInstance()->GetPath("[FONT]", "<FONT>", strFolder);
  std::string strPath = std::string(strFolder.c_str()) + pszName;
  for (char& c : strPath)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (strPath.find(".ttf") == std::string::npos) strPath += ".ttf";
  FT_Library pLibrary = FM_FontManager::GetInstance()->GetLibrary();
  // The data's face, or why it cannot be used: then the fallback face draws
  // the font, said once per file (each size of a font opens it again).
  std::string strWhy;
  // Clears the reason left by an earlier read, so the one fetched after a failure here belongs to
  // this file.
  sys::ClearLastDataFileFailure();
  if (!RM_ReadWholeFile(strPath.c_str(), kFM_FontMaxFileBytes, m_FaceData) || m_FaceData.empty()) {
    const sys::DataFileError eWhy = sys::GetLastDataFileFailure().eError;
    strWhy = eWhy != sys::DataFileError::kNone ? std::string("it is ") + sys::DescribeDataFileError(eWhy)
             : m_FaceData.empty()              ? std::string("it is empty or larger than the 32 MiB a font may be")
                                               : std::string("it cannot be read");
  } else if (!FM_Font::OpenFace(pLibrary, m_FaceData, iPixelSize, m_pFace)) {
    strWhy = "it is not a font FreeType can draw (damaged or cut short)";
  }
  if (!strWhy.empty()) {
    const std::string& strFallback = FM_FontManager::GetInstance()->GetFallbackFaceFile();
    // Reading the fallback replaces m_FaceData. OpenFace leaves m_pFace null when it fails, so no
    // face still refers to the old bytes.
    if (strFallback.empty() || !FM_FontReadHostFile(strFallback, kFM_FontMaxFileBytes, m_FaceData) ||
        !FM_Font::OpenFace(pLibrary, m_FaceData, iPixelSize, m_pFace)) {
      VUZ_Error("FM_Font :: Initialise --> Error Creating Freetype Face for [%s][%d]: %s cannot be used (%s) and "
                "there is no fallback face",
                pszName, iPixelSize, QebNameWithHostPath(strPath.c_str()).c_str(), strWhy.c_str());
      Free();
      return false;
    }
    if (FM_FontFirstReport(strPath))
      VUZ_Warning("FM_Font :: Initialise --> [%s]: %s cannot be used (%s): drawn with %s", pszName,
                  QebNameWithHostPath(strPath.c_str()).c_str(), strWhy.c_str(), strFallback.c_str());
  }
  if (FT_Set_Pixel_Sizes(m_pFace, 0, static_cast<FT_UInt>(iPixelSize)) != FT_Err_Ok) {
    VUZ_Error("FM_Font :: Initialise --> Error Setting Pointsize to Face --> [%s][%d]", pszName, iPixelSize);
    Free();
    return false;
  }
  m_pTable = std::make_unique<FM_FontTable>();
  if (!m_pTable->Initialise(this)) {
    VUZ_Error("FM_Font :: Initialise --> Problem Creating the font table --> [%s][%d]", pszName, iPixelSize);
    Free();
    return false;
  }
  m_bInitialised = true;
  return true;
}

// Opens no face: the glyphs come from pictures through LoadSpecialCharacters, which needs the
// table made here.
bool FM_Font::InitialiseSpecial(XID id) {
  if (m_bInitialised) return true;
  if (id.GetType() == 0 || id.GetIndex() == 0) return false;
  m_XID = id;
  m_strName = "Special";
  m_iPixelSize = 20;
  m_bSpecial = true;
  m_pTable = std::make_unique<FM_FontTable>();
  if (!m_pTable->Initialise(this)) {
    VUZ_Error("FM_Font :: Initialise --> Problem Creating the font table --> [%s][%d]", "Special", 20);
    Free();
    return false;
  }
  m_bInitialised = true;
  return true;
}

// Answers the number of UTF-16 units, which can exceed the number of characters. Without UTF-8
// each byte becomes the unit of the same value, so the bytes C3 A9 give two units, 00C3 and 00A9;
// as UTF-8 they give one, 00E9.
uint32_t FM_Font::ToWide(const char* pszText, bool bUtf8, std::u16string& rOut) {
  rOut.clear();
  if (!pszText) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(pszText);
  if (!bUtf8) {
    for (; *p; ++p) rOut += static_cast<char16_t>(*p);
    return static_cast<uint32_t>(rOut.size());
  }
  const unsigned char* const pEnd = p + std::strlen(pszText);
  while (p < pEnd) {
    uint32_t uCode = 0;
    const uint32_t uCount = QebUtf8ReadCodePoint(p, pEnd, &uCode);
    if (uCount == 0) {
      // A broken sequence costs one replacement character and its lead
      // byte; what follows is read again.
      rOut += u'\uFFFD';
      ++p;
      continue;
    }
    p += uCount;
    if (uCode >= 0x10000) {
      // Splits the code into a surrogate pair. U+1F600 leaves 0xF600: the upper bits 0x3D give
      // 0xD83D and the lower ten bits 0x200 give 0xDE00.
      uCode -= 0x10000;
      rOut += static_cast<char16_t>(0xD800 + (uCode >> 10));
      rOut += static_cast<char16_t>(0xDC00 + (uCode & 0x3FF));
    } else {
      rOut += static_cast<char16_t>(uCode);
    }
  }
  return static_cast<uint32_t>(rOut.size());
}

// A glyph of the special font wins over the font's own glyph for the same code; a miss there falls
// through to this font's table. The comparison with this sends the special font straight to its
// own table.
FM_Glyph* FM_Font::GetGlyphFor(uint16_t c) {
  if (FM_Font* pSpecial = FM_FontManager::GetInstance()->GetSpecialFont())
    if (pSpecial != this && pSpecial->GetTable())
      if (FM_Glyph* pGlyph = pSpecial->GetTable()->PeekGlyph(c)) return pGlyph;
  return m_pTable && m_pTable->IsInitialised() ? m_pTable->GetGlyph(c) : nullptr;
}

int32_t FM_Font::GetTextWidth(const char16_t* pszText) {
  if (!pszText) return 0;
  int32_t iWidth = 0;
  for (; *pszText; ++pszText) {
    const FM_Glyph* pGlyph = GetGlyphFor(*pszText);
    if (pGlyph) iWidth += static_cast<int32_t>(pGlyph->GetAdvance());
  }
  return iWidth;
}

int32_t FM_Font::GetTextWidth(const char* pszText, bool bUtf8) {
  if (!pszText || !*pszText) return 0;
  std::u16string strWide;
  ToWide(pszText, bUtf8, strWide);
  return GetTextWidth(strWide.c_str());
}

void FM_Font::GetTextOrigin(const std::u16string& strLine, float& rX, float& rY) {
  const float fW = GetBoxWidth();
  const float fH = GetBoxHeight();
  // Alignment 0 starts at the left edge, 1 centres and 2 ends at the right edge, measured from the
  // box centre: a box 200 wide and a text of 60 give -100, -30 and 40. The casts below drop
  // fractions towards zero, so -37.5 becomes -37.
  float fX = -fW / 2.0f;
  if (m_iAlignment == 1)
    fX = -static_cast<float>(GetTextWidth(strLine.c_str())) / 2.0f;
  else if (m_iAlignment == 2)
    fX = fW / 2.0f - static_cast<float>(GetTextWidth(strLine.c_str()));
  rX = static_cast<float>(static_cast<int32_t>(fX));
  rY = static_cast<float>(static_cast<int32_t>(-fH / 2.0f));
}

void FM_Font::SetBox(float fX0, float fY0, float fX1, float fY1) {
  m_afBox[0] = fX0;
  m_afBox[1] = fY0;
  m_afBox[2] = fX1;
  m_afBox[3] = fY1;
}

// Holds for the next draw: DrawText and DrawBoxedText clear the flag at their end. A DrawText call
// whose text is empty returns earlier and leaves it set.
void FM_Font::SetRectOption(const float afRect[4]) {
  std::memcpy(m_afOptionRect, afRect, sizeof(m_afOptionRect));
  m_bRectOption = true;
}

bool FM_Font::AddGlyphQuad(int32_t iLayer, int32_t iOrder, const float afTransform[16], const FM_Glyph& rGlyph,
                           float fX, float fY, const float afColour[4]) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  XPrimitive* pQuad = p2D && iLayer >= 0 ? cVI2_2DSystem::AddPrimitive(static_cast<uint32_t>(iLayer)) : nullptr;
  if (!pQuad) return false;
  pQuad->uKind = rGlyph.GetRenderKind();
  pQuad->m_TexID[0] = rGlyph.GetTexture();
  pQuad->fX = fX;
  pQuad->fY = fY;
  pQuad->fWidth = rGlyph.GetWidth();
  pQuad->fHeight = rGlyph.GetHeight();
  pQuad->SetAllColours(afColour);
  pQuad->iOrder = iOrder;
  std::memcpy(pQuad->afMatrix, afTransform, sizeof(pQuad->afMatrix));
  std::memcpy(pQuad->afTexCoords, rGlyph.GetTexRect(), sizeof(pQuad->afTexCoords));
  pQuad->uFlags = m_bRectOption ? 0x4204u : 0x4004u;
  if (m_bRectOption) std::memcpy(pQuad->afClipRect, m_afOptionRect, sizeof(pQuad->afClipRect));
  return true;
}

void FM_Font::DrawText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const char* pszText,
                       const float afColour[4], bool bUtf8) {
  std::u16string strWide;
  if (ToWide(pszText, bUtf8, strWide) == 0) return;
  float fOriginX = 0.0f;
  float fOriginY = 0.0f;
  GetTextOrigin(strWide, fOriginX, fOriginY);
  // When centred, the box height cancels out and the line starts half a line height below the
  // origin: height 100 and line height 20 give 50 - 50 - 10 = -10. Otherwise the line sits at the
  // bottom edge of the box.
  const float fPenY =
      m_iVerticalCentre ? GetBoxHeight() / 2.0f + fOriginY - m_fLineHeight / 2.0f : fOriginY;
  float fPenX = 0.0f;
  for (const char16_t c : strWide) {
    if (FM_FontIsLineEnd(c)) continue;
    const FM_Glyph* pGlyph = GetGlyphFor(c);
    if (!pGlyph) continue;
    AddGlyphQuad(iLayer, iOrder, afTransform, *pGlyph, fPenX + fOriginX + pGlyph->GetBearingX(),
                 fPenY + pGlyph->GetBearingY(), afColour);
    fPenX += pGlyph->GetAdvance();
  }
  m_bRectOption = false;
}

void FM_Font::DrawTextAt(int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                         const float afColour[4], bool bUtf8) {
  float afTransform[16];
  std::memcpy(afTransform, kFM_FontIdentity, sizeof(afTransform));
  afTransform[12] = fX;
  afTransform[13] = fY;
  DrawText(iLayer, iOrder, afTransform, pszText, afColour, bUtf8);
}

// Adds up widths until a line reaches the box width, then starts a new line at the current word
// or, when that word already fills the line, inside it. starts and splits run in parallel: a set
// split means the line was broken there and gets a hyphen when drawn. With glyphs 10 wide and a
// box of 50, "aa bbb" reaches 50 at the second b, goes back to index 3 and gives "aa " and "bbb".
std::vector<FM_LayoutLine> FM_Font::BreakLines(const std::u16string& strText,
                                               const std::function<int32_t(char16_t)>& widthOf, float fBoxWidth) {
  std::vector<uint32_t> starts{0};
  std::vector<bool> splits{false};
  const int64_t n = static_cast<int64_t>(strText.size());
  int64_t iRunning = 0;
  bool bWord = false;
  // Index just before the current word, or before the rest of a split one, so b + 1 is where it
  // starts. It stays -1 through a first word at index 0, where there is no earlier place to break.
  int64_t b = -1;
  bool bFullReported = false;
  // Adds a line start; false when the table is full (the rest of the text
  // then stays on the last line).
  auto NewLine = [&](int64_t iStart, bool bReport) {
    if (starts.size() >= kMaxLines) {
      if (bReport && !bFullReported) QEB_ASSERT(0 && "lines<MAX_LINES");
      bFullReported = true;
      return false;
    }
    starts.push_back(static_cast<uint32_t>(iStart));
    splits.push_back(false);
    return true;
  };
  for (int64_t i = 0; i < n; ++i) {
    const char16_t c = strText[static_cast<size_t>(i)];
    if (FM_FontIsLineEnd(c)) {
      // The line end itself becomes the first character of the new line and is skipped when
      // drawing.
      NewLine(i, false);
      iRunning = 0;
    } else {
      iRunning += widthOf(c);
      if (static_cast<float>(iRunning) >= fBoxWidth) {
        const int64_t iSaved = i;
        const int64_t iSavedB = b;
        const bool bSavedWord = bWord;
        const int64_t iLineStart = starts.back();
        bool bSplitHere = false;
        if (b == -1 && bWord) {
          bSplitHere = true;
        } else if (b == -1) {
          if (FM_FontIsBlank(c)) {
            bSplitHere = true;
          } else {
            bWord = true;
            b = i - 1;
            bSplitHere = i == 0;
          }
        }
        int64_t iNewStart = 0;
        bool bMark = false;
        if (bSplitHere) {
          // Ends the line before this character and steps back, so the loop measures it again on
          // the new line. With glyphs 10 wide and a box of 35, "abcdef" overflows at d and gives
          // "abc-" and "def". The last character of the text stays on its line.
          if (i < n - 1) {
            bMark = true;
            --i;
          }
          iNewStart = i + 1;
          b = i;
        } else if (iLineStart >= b + 1) {
          // The word already starts at the line start, so going back to it would gain nothing. It
          // is broken instead, and the character before the overflowing one moves down too.
          bMark = true;
          --i;
          iNewStart = i;
        } else {
          i = b + 1;
          iNewStart = i;
        }
        // A break that would not move the line start on (a character at
        // least as wide as the box) keeps the character on its line, and a
        // full table keeps the rest on the last line.
        if (iNewStart <= iLineStart || iNewStart > n || !NewLine(iNewStart, true)) {
          i = iSaved;
          b = iSavedB;
          bWord = bSavedWord;
          iRunning = widthOf(c);
        } else {
          // NewLine has already added the new entry, so the line that was broken is the second
          // from the end.
          if (bMark) splits[splits.size() - 2] = true;
          iRunning = 0;
        }
      }
    }
    const char16_t cNow = i >= 0 && i < n ? strText[static_cast<size_t>(i)] : c;
    (void)cNow;
    if (FM_FontIsBlank(c)) {
      bWord = false;
    } else if (!bWord) {
      bWord = true;
      b = i - 1;
    }
  }
  std::vector<FM_LayoutLine> lines;
  for (size_t k = 0; k < starts.size(); ++k) {
    const uint32_t uEnd = k + 1 < starts.size() ? starts[k + 1] : static_cast<uint32_t>(n);
    if (k + 1 == starts.size() && uEnd <= starts[k]) break;  // an empty last line is dropped
    // A line longer than one draw can hold is continued on the next.
    for (uint32_t uFrom = starts[k]; uFrom < uEnd || uFrom == starts[k]; uFrom += kMaxLineChars) {
      // The second loop condition lets an empty line through once: text beginning with a line end
      // has two starts at 0 and keeps its blank first line.
      const uint32_t uTo = std::min(uEnd, uFrom + kMaxLineChars);
      lines.push_back(FM_LayoutLine{uFrom, uTo, splits[k] && uTo == uEnd});
      if (uTo >= uEnd) break;
    }
  }
  return lines;
}

std::vector<FM_LayoutLine> FM_Font::LayoutBoxedText(const std::u16string& strText) {
  return BreakLines(
      strText,
      [this](char16_t c) {
        const FM_Glyph* pGlyph = GetGlyphFor(c);
        return pGlyph ? static_cast<int32_t>(pGlyph->GetAdvance() + 0.5f) : 0;
      },
      GetBoxWidth());
}

void FM_Font::DrawBoxedText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const std::string& strText,
                            const float afColour[4], int32_t iLineSpacing, bool bUtf8,
                            const std::vector<FM_ColourMarker>& markers, bool bDraw) {
  std::u16string strWide;
  ToWide(strText.c_str(), bUtf8, strWide);
  const std::vector<FM_LayoutLine> lines = LayoutBoxedText(strWide);
  const float fH = GetBoxHeight();
  const float fLines = static_cast<float>(lines.size());
  // Counted from the bottom edge of the box. Three lines of height 20 in a box of 100, without
  // extra spacing, start at 50 - 10 + 20 = 60 when centred and fill 20 to 80; uncentred, the first
  // line starts at 80.
  float fLineY = m_iVerticalCentre ? fH / 2.0f - m_fLineHeight / 2.0f + (fLines - 1.0f) * m_fLineHeight / 2.0f
                                   : fH - m_fLineHeight;
  std::vector<const float*> colours{afColour};
  size_t uNextMarker = 0;
  for (const FM_LayoutLine& rLine : lines) {
    std::u16string strLine = strWide.substr(rLine.uStart, rLine.uEnd - rLine.uStart);
    if (rLine.bSplit) strLine += u'-';
    float fOriginX = 0.0f;
    float fOriginY = 0.0f;
    GetTextOrigin(strLine, fOriginX, fOriginY);
    float fPenX = 0.0f;
    for (size_t k = 0; k < strLine.size(); ++k) {
      const uint32_t uTextIndex = rLine.uStart + static_cast<uint32_t>(k);
      // Applies the markers up to this index before the glyph is drawn. uNextMarker only moves
      // forward, so markers have to be sorted by uIndex, which counts UTF-16 units of the
      // converted text and not bytes.
      for (; uNextMarker < markers.size() && markers[uNextMarker].uIndex <= uTextIndex; ++uNextMarker) {
        if (markers[uNextMarker].bPop && !colours.empty())
          colours.pop_back();
        else
          colours.push_back(markers[uNextMarker].afColour);
        // A surplus pop must not leave the stack empty, because colours.back() is read below.
        if (colours.empty()) colours.push_back(afColour);
      }
      const char16_t c = strLine[k];
      if (FM_FontIsLineEnd(c)) continue;
      const FM_Glyph* pGlyph = GetGlyphFor(c);
      if (!pGlyph) continue;
      if (bDraw)
        AddGlyphQuad(iLayer, iOrder, afTransform, *pGlyph, fPenX + fOriginX + pGlyph->GetBearingX(),
                     fOriginY + fLineY + pGlyph->GetBearingY(), colours.back());
      fPenX += pGlyph->GetAdvance();
    }
    fLineY -= static_cast<float>(iLineSpacing) + m_fLineHeight;
  }
  m_bRectOption = false;
  // Centring lasts for one boxed draw, even one with bDraw false, and has to be set again for the
  // next; DrawText leaves it on.
  m_iVerticalCentre = 0;
  // The spacing counts after the last line too: three lines of 20 with spacing 4 give 72.
  m_fLastTextHeight = (m_fLineHeight + static_cast<float>(iLineSpacing)) * fLines;
}

void FM_Font::DrawBoxedText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const std::string& strText,
                            const float afColour[4], int32_t iLineSpacing, bool bUtf8, bool bDraw) {
  DrawBoxedText(iLayer, iOrder, afTransform, strText, afColour, iLineSpacing, bUtf8, {}, bDraw);
}

void FM_Font::DrawBoxedTextAt(int32_t iLayer, int32_t iOrder, float fX, float fY, const std::string& strText,
                              const float afColour[4], int32_t iLineSpacing, bool bUtf8, bool bDraw) {
  float afTransform[16];
  std::memcpy(afTransform, kFM_FontIdentity, sizeof(afTransform));
  afTransform[12] = fX;
  afTransform[13] = fY;
  DrawBoxedText(iLayer, iOrder, afTransform, strText, afColour, iLineSpacing, bUtf8, bDraw);
}

bool FM_Font::LoadSpecialCharacters() {
  if (!m_pTable || !m_pTable->IsInitialised()) return false;
  return FM_FontManager::GetInstance()->ForEachSpecialCharacter([this](uint16_t uCode, const XImage& rImage) {
    FM_Glyph* pGlyph = m_pTable->AddImageGlyph(uCode, &rImage);
    if (!pGlyph) {
      VUZ_Warning("Cannot Load TGA File");
      return true;
    }
    pGlyph->SetIconMetrics(static_cast<float>(rImage.m_Width), static_cast<float>(rImage.m_Height));
    return true;
  });
}

bool FM_Font::FlushNewGlyphs() {
  // The flag is cleared after marking the page, so one batch of new glyphs marks it once however
  // often this is called.
  if (m_bInitialised && m_bNewGlyph) {
    FM_FontManager::GetInstance()->SetPageDirty(true);
    m_bNewGlyph = false;
  }
  return true;
}
