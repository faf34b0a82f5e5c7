// The font manager: the UI's fonts by id. This build keeps the registered
// faces, sizes and ids and the default font; glyph pages come later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FM_FontManager {
 public:
  struct Font {
    std::string strFace;
    int32_t iPixelSize = 0;
    int32_t iId = 0;
  };

  static FM_FontManager* GetInstance();

  // The glyph-page edge in pixels (a power of two, 64 to 8192); false for
  // another value.
  bool Initialise(int32_t iPageSize);
  bool IsInitialised() const { return m_bInitialised; }
  // Registers a font; the first becomes the default. False before
  // Initialise, for an empty face, a size below 1 or an id that is taken.
  bool AddFont(const char* pszFace, int32_t iPixelSize, int32_t iId);
  const Font* FindFontById(int32_t iId) const;
  const Font* GetDefaultFont() const { return m_Fonts.empty() ? nullptr : &m_Fonts[m_uDefault]; }
  uint32_t GetFontCount() const { return static_cast<uint32_t>(m_Fonts.size()); }
  void Update() { ++m_uUpdates; }
  void Shutdown();

 private:
  bool m_bInitialised = false;
  int32_t m_iPageSize = 0;
  std::vector<Font> m_Fonts;
  uint32_t m_uDefault = 0;
  uint32_t m_uUpdates = 0;
};
