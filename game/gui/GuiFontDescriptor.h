// Gui::FontDescriptor: what the GUI knows of one named font to lay text out
// with: the advance of each character, in units of the font's size (a size
// of 1 draws an em one unit high).
//
// Fonts are found by name among the UI's TrueType faces: the face of
// "Arial" is "<folder>arial.ttf" (the name in lower case). The folder is
// an alias of the engine's storage that the program sets at boot. Names
// hold only letters, digits, blanks, '-' and '_', so a name from the GUI
// data never reaches outside the folder. A face is read once and kept
// until ReleaseAll; a name that has no face is remembered as missing.
//
// Each font also gives the engine a text resource of its name (an
// XTextDescriptor over a multi-page font built from the face), which the
// GUI's text instances are made from. Its glyphs are cells one line high
// (from the face's descender to its ascender) and one advance wide, drawn
// by FreeType into one coverage picture per page (kGlyphPixelsPerEm pixels
// to the em), which the pages' programs draw in the text's colours.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XTextDescriptor;

namespace Gui {

class FontDescriptor {
 public:
  ~FontDescriptor();
  FontDescriptor(const FontDescriptor&) = delete;
  FontDescriptor& operator=(const FontDescriptor&) = delete;

  // The font of that name; null (said once per name) when it has no face.
  static FontDescriptor* Find(const char* pszName);
  // The folder faces are read from (with its trailing '/'); changing it
  // drops every font already found.
  static void SetFolder(const char* pszFolder);
  static const std::string& GetFolder();
  static void ReleaseAll();
  // A font over a face's bytes already in memory (tests, tools); null when
  // FreeType refuses them.
  static std::unique_ptr<FontDescriptor> FromBytes(const char* pszName, std::vector<uint8_t> bytes);
  // Enters a font under its own name, replacing one found before (tests,
  // tools); answers it.
  static FontDescriptor* Register(std::unique_ptr<FontDescriptor> pFont);
  // Whether the name may name a face file.
  static bool IsValidName(const char* pszName);

  // The width of UTF-8 text [pBegin, pEnd) at size 1: the sum of its
  // characters' advances. Invalid bytes measure as U+FFFD; a character the
  // face lacks measures as the face's missing glyph.
  float MeasureWidth(const char* pBegin, const char* pEnd);
  float GetAdvance(uint32_t uCode);
  const std::string& GetName() const { return m_strName; }
  // The font's text resource, built on first use and registered with the
  // graphical resource manager under the font's name while one is running
  // (a name another resource holds already is left to it). Null when it
  // cannot be built. No reference is added.
  XTextDescriptor* GetTextDescriptor();
  // The characters the text resource holds: U+0020 to U+024F and U+FFFD,
  // those the face has.
  static constexpr uint32_t kFirstCode = 0x20;
  static constexpr uint32_t kLastCode = 0x24F;
  // The glyph pictures: pixels to the em and the width of a page's picture.
  static constexpr uint32_t kGlyphPixelsPerEm = 32;
  static constexpr uint32_t kGlyphPageWidth = 1024;

 private:
  FontDescriptor() = default;

  std::string m_strName;
  std::vector<uint8_t> m_Bytes;  // FreeType reads the face from them
  void* m_pFace = nullptr;       // FT_Face
  float m_fUnitsPerEm = 1.0f;
  float m_aAscii[128] = {};  // advances of 0..127, filled at load
  XTextDescriptor* m_pText = nullptr;  // counted
};

}  // namespace Gui
