// zarns_bundles [--seeds] <data folder> <output folder>
// zarns_bundles --one <file> <depfile> <data folder> <output folder>
// zarns_bundles --live <data folder> <game data root>
//
// Builds the boot bundles from the manifests in <data folder>/Bundles and
// writes each into the output folder. With --one it builds and writes the
// one file of that name, and writes the depfile: that file made from every
// file of the data folder the build read (the build remakes a bundle only
// when one of its own sources changes). With --seeds it writes the bundle fuzz
// target's seeds instead. With --live it writes, for dynamic loading, the
// bundler project at the game data root and the bundles' LiveLoad tree
// below its DataPC/Bundles. A bundle or entry file whose bytes are already
// there is left alone, so that only changed entries are reloaded by a
// running game; a changed one is written beside its place and renamed into
// it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bundles/BootBundles.h"
#include "tools/content/ContentDepfile.h"

namespace {

// Writes the file unless it holds these bytes already; false when it cannot.
// The bytes go to a file beside it that then takes its name, so that a
// running game never reads a half-written entry.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == bytes) return true;
  }
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::path temporary = path;
  temporary += ".writing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool bSeeds = argc == 4 && std::strcmp(argv[1], "--seeds") == 0;
  const bool bLive = argc == 4 && std::strcmp(argv[1], "--live") == 0;
  const bool bOne = argc == 6 && std::strcmp(argv[1], "--one") == 0;
  if (argc != 3 && !bSeeds && !bLive && !bOne) {
    std::fprintf(stderr,
                 "usage: zarns_bundles [--seeds] <data folder> <output folder>\n"
                 "       zarns_bundles --one <file> <depfile> <data folder> <output folder>\n"
                 "       zarns_bundles --live <data folder> <game data root>\n");
    return 2;
  }
  const std::string strData = argv[argc - 2];
  const std::filesystem::path folder = argv[argc - 1];
  std::vector<BootBundles::File> files;
  std::vector<std::string> read;
  std::string strError;
  BootBundles::SetLog(
      [](const std::string& strLine) { std::printf("zarns_bundles: %s\n", strLine.c_str()); });
  if (!BootBundles::BuildFolder(strData, files, strError, bOne ? argv[2] : "", bOne ? &read : nullptr)) {
    std::fprintf(stderr, "zarns_bundles: %s\n", strError.c_str());
    return 1;
  }
  if (bOne) {
    const std::filesystem::path path = std::filesystem::absolute(folder / files.front().strName);
    if (!WriteIfChanged(path, files.front().bytes)) {
      std::fprintf(stderr, "zarns_bundles: %s could not be written\n", path.c_str());
      return 1;
    }
    std::vector<std::string> sources;
    for (const std::string& strRead : read)
      sources.push_back((std::filesystem::path(strData) / strRead).string());
    if (!Content::WriteDepfile(argv[3], path.string(), sources)) {
      std::fprintf(stderr, "zarns_bundles: %s could not be written\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (bLive) {
    const std::filesystem::path bundles = std::filesystem::absolute(folder) / "DataPC" / "Bundles";
    std::vector<BootBundles::File> live;
    BootBundles::File project;
    if (!BootBundles::BuildLive(files, bundles.string(), live, project, strError)) {
      std::fprintf(stderr, "zarns_bundles: %s\n", strError.c_str());
      return 1;
    }
    for (const BootBundles::File& file : live)
      if (!WriteIfChanged(bundles / file.strName, file.bytes)) {
        std::fprintf(stderr, "zarns_bundles: %s could not be written\n", (bundles / file.strName).c_str());
        return 1;
      }
    if (!WriteIfChanged(folder / project.strName, project.bytes)) {
      std::fprintf(stderr, "zarns_bundles: %s could not be written\n", (folder / project.strName).c_str());
      return 1;
    }
    std::printf("zarns_bundles: the bundler project %s and %zu LiveLoad files below %s\n",
                (folder / project.strName).c_str(), live.size(), bundles.c_str());
    return 0;
  }
  if (bSeeds) files = BootBundles::BuildFuzzSeeds(files);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const BootBundles::File& file : files) {
    const std::filesystem::path path = folder / file.strName;
    if (!WriteIfChanged(path, file.bytes)) {
      std::fprintf(stderr, "zarns_bundles: %s could not be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
