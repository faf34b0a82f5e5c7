// Font files of the UI's font folder as the font reader takes them: a face
// is used only when FreeType opens it and draws a glyph with it; then every
// glyph of a line of text loads or fails without reading past the bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/ui/FM_Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FT_Library s_pLibrary = [] {
    FT_Library pLibrary = nullptr;
    if (FT_Init_FreeType(&pLibrary) != FT_Err_Ok) std::abort();
    return pLibrary;
  }();
  const std::vector<uint8_t> bytes(data, data + size);
  FT_Face pFace = nullptr;
  if (!FM_Font::OpenFace(s_pLibrary, bytes, 16, pFace)) {
    if (pFace != nullptr) std::abort();
    return 0;
  }
  FT_UInt uPrevious = 0;
  for (const char* p = "Zarns 0123 !?\xE9"; *p; ++p) {
    const FT_UInt uGlyph = FT_Get_Char_Index(pFace, static_cast<unsigned char>(*p));
    (void)FT_Load_Glyph(pFace, uGlyph, FT_LOAD_RENDER);
    FT_Vector kerning;
    if (uPrevious != 0) (void)FT_Get_Kerning(pFace, uPrevious, uGlyph, FT_KERNING_DEFAULT, &kerning);
    uPrevious = uGlyph;
  }
  FT_Done_Face(pFace);
  return 0;
}
