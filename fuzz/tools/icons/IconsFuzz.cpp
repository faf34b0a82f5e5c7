// The weapon-icon table and the UI art table are text from data/: any text
// must be refused with its file and line or read within the tool's bounds
// (rows, ids, letters, picture sizes), and what it names painted without
// reading or writing past a picture.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/ContentFuzzStyle.h"
#include "tools/icons/UiArt.h"
#include "tools/icons/WeaponIcons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  const Content::Style& style = ContentFuzzStyle();
  std::string strError;
  Icons::Table table;
  if (Icons::ReadTable("Fuzz.txt", strText, style, table, strError)) {
    // A few cells of the rows' letters and plates, in every variant.
    for (size_t i = 0; i < table.rows.size() && i < 4; ++i)
      for (int v = 0; v < 3; ++v)
        Icons::DrawCell(nullptr, table.rows[i].strLetters, table.rows[i].plate, static_cast<Icons::Variant>(v), style);
  }
  std::vector<Icons::ArtEntry> art;
  if (Icons::ReadUiArt("Fuzz.txt", strText, style, art, strError)) {
    std::vector<Icons::Picture> pictures = Icons::PaintAllArt(art, style);
    std::string strAtlas, strList;
    Icons::Pack(pictures, "textures", 100, strAtlas, strList);
  }
  return 0;
}
