// zarns_guidata [--check] <source> <output folder>
//
// Compiles the GUI text source into the language files and FrontEnd.gui in
// the output folder. With --check nothing is written: the program says which
// files differ from what the source gives and exits with 1 when any does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/gui/GuiSource.h"

namespace {

bool ZarnsGuiDataRead(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  const bool bCheck = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 3 && !bCheck) {
    std::fprintf(stderr, "usage: zarns_guidata [--check] <source> <output folder>\n");
    return 2;
  }
  const std::filesystem::path source = argv[bCheck ? 2 : 1];
  const std::filesystem::path folder = argv[bCheck ? 3 : 2];
  std::string strSource;
  if (!ZarnsGuiDataRead(source, strSource)) {
    std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
    return 1;
  }
  Gui::GuiSourceFiles files;
  std::string strWhy;
  if (!Gui::CompileGuiSource(strSource, files, strWhy)) {
    std::fprintf(stderr, "%s: %s\n", source.c_str(), strWhy.c_str());
    return 1;
  }
  int iResult = 0;
  for (const auto& file : files.files) {
    const std::filesystem::path path = folder / file.first;
    if (bCheck) {
      std::string strOld;
      if (!ZarnsGuiDataRead(path, strOld) || strOld.size() != file.second.size() ||
          std::memcmp(strOld.data(), file.second.data(), strOld.size()) != 0) {
        std::fprintf(stderr, "%s: differs from its source\n", path.c_str());
        iResult = 1;
      }
      continue;
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.second.data()), static_cast<std::streamsize>(file.second.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), file.second.size());
  }
  return iResult;
}
