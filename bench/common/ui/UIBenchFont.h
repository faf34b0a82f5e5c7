// The UI benchmarks' font: a UI root in a scratch folder holding DejaVu
// Sans (fonts-dejavu-core) as "dejavusans.ttf" and an empty special-
// character list, and a started font manager; the font of that pixel size,
// or null when the font is not installed.
#pragma once

#include <cstdio>
#include <filesystem>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVUZ_Paths.h"

namespace uibench {

inline FM_Font* BenchFont(int32_t iPixelSize) {
  namespace fs = std::filesystem;
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    const fs::path root = fs::temp_directory_path() / "zarns_ui_font_bench";
    fs::create_directories(root / "ui_fonts");
    std::error_code ec;
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", root / "ui_fonts" / "dejavusans.ttf",
                  fs::copy_options::overwrite_existing, ec);
    if (std::FILE* pList = std::fopen((root / "ui_fonts" / "specialchars_pc.txt").c_str(), "wb")) {
      std::fputs("// none\n", pList);
      std::fclose(pList);
    }
    cVUZ_Paths::GetInstance()->Initialise("./WorldSystemPaths.txt");
    cVUZ_Paths::GetInstance()->SetRoot((root.string() + "/").c_str());
    if (!FM_FontManager::GetInstance()->Initialise(2048.0f)) return nullptr;
  }
  FM_FontManager* pManager = FM_FontManager::GetInstance();
  if (!pManager->IsInitialised()) return nullptr;
  return pManager->GetFont(pManager->AddFont("DejaVuSans", iPixelSize, 1000 + iPixelSize));
}

}  // namespace uibench
