// The UI fuzz targets' font: DejaVu Sans (fonts-dejavu-core) in a scratch UI
// root and a started font manager, so that texts have widths; null when the
// font is not installed (the targets then run with widths of 0).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVUZ_Paths.h"

namespace uifuzz {

inline FM_Font* StartFont(const char* pszScratch) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / pszScratch;
  std::error_code ec;
  fs::create_directories(root / "ui_fonts", ec);
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", root / "ui_fonts" / "dejavusans.ttf",
                fs::copy_options::overwrite_existing, ec);
  if (ec) return nullptr;
  if (std::FILE* pList = std::fopen((root / "ui_fonts" / "specialchars_pc.txt").c_str(), "wb")) {
    std::fputs("// none\n", pList);
    std::fclose(pList);
  }
  cVUZ_Paths::GetInstance()->Initialise("./WorldSystemPaths.txt");
  cVUZ_Paths::GetInstance()->SetRoot((root.string() + "/").c_str());
  FM_FontManager* pFonts = FM_FontManager::GetInstance();
  if (!pFonts->Initialise(2048.0f)) return nullptr;
  FM_Font* pFont = pFonts->GetFont(pFonts->AddFont("DejaVuSans", 20, 1000));
  if (pFont) pFonts->SetDefaultFont(pFont);
  pFonts->Update();
  return pFont;
}

// Whether a text is strict UTF-8: no broken, overlong or surrogate
// sequence, nothing past U+10FFFF.
inline bool IsStrictUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    int iMore = 0;
    uint32_t uCode = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      iMore = 1;
      uCode = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      iMore = 2;
      uCode = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      iMore = 3;
      uCode = c & 0x07u;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(iMore) >= n) return false;
    for (int k = 1; k <= iMore; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      uCode = (uCode << 6) | (p[i + k] & 0x3Fu);
    }
    const uint32_t uMin = iMore == 1 ? 0x80 : iMore == 2 ? 0x800 : 0x10000;
    if (uCode < uMin || uCode > 0x10FFFF || (uCode >= 0xD800 && uCode <= 0xDFFF)) return false;
    i += static_cast<size_t>(iMore) + 1;
  }
  return true;
}

}  // namespace uifuzz
