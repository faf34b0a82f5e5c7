// zarns_icons <data source folder> <archive folder> [<depfile> <made file>]
//
// Draws the weapon icons of the icon table (Content/UI/WeaponIcons.txt below
// the source folder) and the HUD's art (Content/UI/UiArt.txt) into atlas pages of the UI archive being
// gathered in the archive folder: the pages go to uidata/textures/, their records are added to the folder's
// atlases.txt, and the UI's icon list, which names each picture by its id and file name, is written as
// uidata/system/ui_iconlist.txt. A table, style or mesh source that does not read is reported with its file
// and line and nothing is written. With a depfile, every source read is
// written to it as a source of the made file (the archive the pages go in).
#include <lodepng.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentDepfile.h"
#include "tools/content/ContentModel.h"
#include "tools/icons/UiArt.h"
#include "tools/icons/WeaponIcons.h"

namespace {

bool ReadWhole(const std::filesystem::path& path, std::string& rText) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The atlas keys of the archive's own pages stay below this one.
constexpr uint32_t kFirstKey = 100;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr,
                 "usage: zarns_icons <data source folder> <archive folder> [<depfile> <made file>]\n");
    return 2;
  }
  const std::filesystem::path source(argv[1]), stage(argv[2]);
  std::vector<std::string> sources;
  const Content::Reader read = [&](const std::string& strPath, std::string& rText) {
    if (!ReadWhole(source / strPath, rText)) return false;
    const std::string strSource = (source / strPath).lexically_normal().string();
    if (std::find(sources.begin(), sources.end(), strSource) == sources.end()) sources.push_back(strSource);
    return true;
  };
  std::string strStyle, strTable, strArt, strError;
  if (!read(Content::kStylePath, strStyle) || !read(Icons::kTablePath, strTable) ||
      !read(Icons::kUiArtPath, strArt)) {
    std::fprintf(stderr, "zarns_icons: %s, %s or %s cannot be read below %s\n", Content::kStylePath,
                 Icons::kTablePath, Icons::kUiArtPath, argv[1]);
    return 1;
  }
  Content::StartClasses();
  Content::Style style;
  Icons::Table table;
  std::vector<Icons::Picture> pictures;
  std::vector<Icons::ArtEntry> art;
  if (!Content::ReadStyle(Content::kStylePath, strStyle, style, strError) ||
      !Icons::ReadTable(Icons::kTablePath, strTable, style, table, strError) ||
      !Icons::MakePictures(table, read, style, pictures, strError) ||
      !Icons::ReadUiArt(Icons::kUiArtPath, strArt, style, art, strError)) {
    std::fprintf(stderr, "zarns_icons: %s\n", strError.c_str());
    return 1;
  }
  // The UI art after the icons; no id twice.
  for (Icons::Picture& picture : Icons::PaintAllArt(art, style)) {
    for (const Icons::Picture& icon : pictures)
      if (icon.uId == picture.uId || icon.strFile == picture.strFile) {
        std::fprintf(stderr, "zarns_icons: %s: the picture %s or its id %u is an icon's too\n",
                     Icons::kUiArtPath, picture.strFile.c_str(), static_cast<unsigned>(picture.uId));
        return 1;
      }
    pictures.push_back(std::move(picture));
  }
  std::string strAtlas,
      strList = "# The weapon icons, drawn by zarns_icons from " + std::string(Icons::kTablePath) + ".\n";
  const std::vector<Icons::Page> pages = Icons::Pack(pictures, "textures", kFirstKey, strAtlas, strList);
  std::error_code error;
  std::filesystem::create_directories(stage / "uidata" / "textures", error);
  std::filesystem::create_directories(stage / "uidata" / "system", error);
  for (const Icons::Page& page : pages) {
    const std::filesystem::path path = stage / "uidata" / "textures" / page.strFile;
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<uint8_t> png;
    unsigned uError = lodepng::encode(png, page.image.rgba, static_cast<unsigned>(page.image.iWidth),
                                      static_cast<unsigned>(page.image.iHeight), state);
    if (uError == 0) uError = lodepng::save_file(png, path.string());
    if (uError != 0) {
      std::fprintf(stderr, "zarns_icons: %s cannot be written (%s)\n", path.string().c_str(),
                   lodepng_error_text(uError));
      return 1;
    }
  }
  std::ofstream atlases(stage / "atlases.txt", std::ios::app);
  atlases << "# The weapon icons' pages (zarns_icons).\n" << strAtlas;
  std::ofstream list(stage / "uidata" / "system" / "ui_iconlist.txt", std::ios::binary);
  list << strList;
  if (!atlases || !list) {
    std::fprintf(stderr, "zarns_icons: the atlas records or the icon list cannot be written below %s\n",
                 argv[2]);
    return 1;
  }
  if (argc == 5 && !Content::WriteDepfile(argv[3], argv[4], sources)) {
    std::fprintf(stderr, "zarns_icons: the depfile %s cannot be written\n", argv[3]);
    return 1;
  }
  std::printf("zarns_icons: %zu pictures on %zu pages\n", pictures.size(), pages.size());
  return 0;
}
