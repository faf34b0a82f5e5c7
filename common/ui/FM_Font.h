// FM_Font: one TrueType face at one pixel size. Owns its glyph table;
// measures text and draws it as one quad per glyph into the UI's primitive
// layers: a plain draw on one line, and a boxed draw that wraps words,
// splits over-long words with '-' and changes colour at marked positions.
// Text is UTF-16 code units (UTF-8 input is decoded leniently). Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"

struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;
struct FT_LibraryRec_;
typedef struct FT_LibraryRec_* FT_Library;
class FM_FontTable;
class FM_Glyph;

struct FM_ColourMarker {
  float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t uIndex = 0;  // in the UTF-16 text
  bool bPop = false;
};

// One line of a boxed layout: characters [uStart, uEnd); a split line is
// drawn with a '-' after them.
struct FM_LayoutLine {
  uint32_t uStart = 0;
  uint32_t uEnd = 0;
  bool bSplit = false;
};

class FM_Font {
 public:
  static constexpr uint32_t kMaxLines = 100;
  // Characters drawn per line; longer lines are continued on the next.
  static constexpr uint32_t kMaxLineChars = 4094;

  FM_Font() = default;
  virtual ~FM_Font();
  FM_Font(const FM_Font&) = delete;
  FM_Font& operator=(const FM_Font&) = delete;

  // Opens "<FONT>" + the lower-cased name (+ ".ttf") at the pixel size and
  // precaches the default characters.
  bool Initialise(XID id, const char* pszName, int32_t iPixelSize);
  // The special font: image glyphs only, no face.
  bool InitialiseSpecial(XID id);
  virtual void Free();

  // UTF-8 (invalid sequences become U+FFFD, never an error) or one code unit
  // per byte. Answers the length.
  static uint32_t ToWide(const char* pszText, bool bUtf8, std::u16string& rOut);
  // A face of a font file's bytes at the pixel size that draws a glyph, or
  // false (rFace null): FreeType reads a font's tables as it needs them, so
  // a damaged or truncated file may open and fail only at its first glyph.
  // The bytes must outlive the face.
  static bool OpenFace(FT_Library pLibrary, const std::vector<uint8_t>& rData, int32_t iPixelSize, FT_Face& rFace);
  virtual int32_t GetTextWidth(const char16_t* pszText);
  virtual int32_t GetTextWidth(const char* pszText, bool bUtf8);
  // The pen origin of one line relative to the box centre.
  void GetTextOrigin(const std::u16string& strLine, float& rX, float& rY);
  FM_Glyph* GetGlyphFor(uint16_t c);

  virtual void DrawText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const char* pszText,
                        const float afColour[4], bool bUtf8);
  virtual void DrawTextAt(int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                          const float afColour[4], bool bUtf8);
  virtual void DrawBoxedText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const std::string& strText,
                             const float afColour[4], int32_t iLineSpacing, bool bUtf8,
                             const std::vector<FM_ColourMarker>& markers, bool bDraw);
  virtual void DrawBoxedText(int32_t iLayer, int32_t iOrder, const float afTransform[16], const std::string& strText,
                             const float afColour[4], int32_t iLineSpacing, bool bUtf8, bool bDraw);
  virtual void DrawBoxedTextAt(int32_t iLayer, int32_t iOrder, float fX, float fY, const std::string& strText,
                               const float afColour[4], int32_t iLineSpacing, bool bUtf8, bool bDraw);

  // The boxed draw's line breaking. The width of each character comes from
  // the function. Always ends: past kMaxLines lines the rest stays on the
  // last one, and a character at least as wide as the box stays on its line.
  static std::vector<FM_LayoutLine> BreakLines(const std::u16string& strText,
                                               const std::function<int32_t(char16_t)>& widthOf, float fBoxWidth);
  // The boxed draw's first pass alone, with this font's glyphs.
  std::vector<FM_LayoutLine> LayoutBoxedText(const std::u16string& strText);

  // The special-characters list loaded into this font's own table (no page
  // is built); false when the list or an icon cannot be read.
  virtual bool LoadSpecialCharacters();

  bool FlushNewGlyphs();
  void MarkNewGlyph() { m_bNewGlyph = true; }
  bool HasNewGlyphs() const { return m_bNewGlyph; }

  bool IsInitialised() const { return m_bInitialised; }
  bool IsSpecial() const { return m_bSpecial; }
  void SetSpecial(bool bSpecial) { m_bSpecial = bSpecial; }
  XID GetXID() const { return m_XID; }
  const char* GetName() const { return m_strName.c_str(); }
  int32_t GetPixelSize() const { return m_iPixelSize; }
  FM_FontTable* GetTable() const { return m_pTable.get(); }
  FT_Face GetFace() const { return m_pFace; }
  uint32_t GetSpecialPageTexture() const { return m_uSpecialTexture; }
  void SetSpecialPageTexture(uint32_t uTexture) { m_uSpecialTexture = uTexture; }
  void SetBox(float fX0, float fY0, float fX1, float fY1);
  float GetBoxWidth() const { return m_afBox[2] - m_afBox[0]; }
  float GetBoxHeight() const { return m_afBox[3] - m_afBox[1]; }
  void SetAlignment(int32_t iAlignment) { m_iAlignment = iAlignment; }
  void SetVerticalCentring(int32_t iCentre) { m_iVerticalCentre = iCentre; }
  void SetRectOption(const float afRect[4]);
  // The box, the alignment, the vertical centring and the clip option back
  // to none, as a draw that sets none of them expects.
  void ResetPlacement() {
    SetBox(0.0f, 0.0f, 0.0f, 0.0f);
    m_iAlignment = 0;
    m_iVerticalCentre = 0;
    m_bRectOption = false;
  }
  float GetLineHeight() const { return m_fLineHeight; }
  void SetLineHeight(float fHeight) { m_fLineHeight = fHeight; }
  float GetTextHeight() const { return m_fLastTextHeight; }

 private:
  // Adds one glyph quad to the UI layer; false when the layer is full or
  // there is no 2-D system.
  bool AddGlyphQuad(int32_t iLayer, int32_t iOrder, const float afTransform[16], const FM_Glyph& rGlyph, float fX,
                    float fY, const float afColour[4]);

  bool m_bInitialised = false;
  bool m_bNewGlyph = true;
  bool m_bRectOption = false;
  bool m_bSpecial = false;
  XID m_XID;
  std::string m_strName;
  int32_t m_iPixelSize = 0;
  uint32_t m_uSpecialTexture = 0;
  std::unique_ptr<FM_FontTable> m_pTable;
  float m_afBox[4] = {};
  int32_t m_iAlignment = 0;
  int32_t m_iVerticalCentre = 0;
  float m_fLineHeight = 0.0f;
  float m_afOptionRect[4] = {};
  float m_fLastTextHeight = 0.0f;
  FT_Face m_pFace = nullptr;
  // The face reads from this buffer for its whole life.
  std::vector<uint8_t> m_FaceData;
};
