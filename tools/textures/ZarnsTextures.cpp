// zarns_textures <data source folder> <data folder>
//
// Paints every texture of the texture table (Content/Textures/Textures.txt
// below the source folder) in the style's colours (Content/Style.txt) and
// writes each as a PNG picture at its path below the data folder. A table
// or style that does not read is reported with its file and line and
// nothing is written.
#include <lodepng.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentModel.h"
#include "tools/content/ContentTextures.h"

namespace {

bool ReadWhole(const std::filesystem::path& path, std::string& rText) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_textures <data source folder> <data folder>\n");
    return 2;
  }
  const std::filesystem::path source(argv[1]), out(argv[2]);
  std::string strStyle, strTable, strError;
  if (!ReadWhole(source / Content::kStylePath, strStyle) ||
      !ReadWhole(source / Content::kTexturesPath, strTable)) {
    std::fprintf(stderr, "zarns_textures: %s or %s cannot be read below %s\n", Content::kStylePath,
                 Content::kTexturesPath, argv[1]);
    return 1;
  }
  Content::Style style;
  std::vector<Content::TextureEntry> entries;
  if (!Content::ReadStyle(Content::kStylePath, strStyle, style, strError) ||
      !Content::ReadTextures(Content::kTexturesPath, strTable, style, entries, strError)) {
    std::fprintf(stderr, "zarns_textures: %s\n", strError.c_str());
    return 1;
  }
  for (const Content::TextureEntry& entry : entries) {
    const std::filesystem::path path = out / entry.strPath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<uint8_t> rgba = Content::PaintTexture(style, entry);
    // Always eight-bit RGBA, as the pictures were, whatever the colours.
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<uint8_t> png;
    unsigned uError = lodepng::encode(png, rgba, static_cast<unsigned>(entry.iWidth),
                                      static_cast<unsigned>(entry.iHeight), state);
    if (uError == 0) uError = lodepng::save_file(png, path.string());
    if (uError != 0) {
      std::fprintf(stderr, "zarns_textures: %s cannot be written (%s)\n", path.string().c_str(),
                   lodepng_error_text(uError));
      return 1;
    }
  }
  return 0;
}
