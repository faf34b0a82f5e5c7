// zarns_bundles [--seeds] <data folder> <output folder>
//
// Builds the boot bundles from the manifests in <data folder>/Bundles and
// writes each into the output folder. With --seeds it writes the bundle fuzz target's seeds instead.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bundles/BootBundles.h"

int main(int argc, char** argv) {
  const bool bSeeds = argc == 4 && std::strcmp(argv[1], "--seeds") == 0;
  if (argc != 3 && !bSeeds) {
    std::fprintf(stderr, "usage: zarns_bundles [--seeds] <data folder> <output folder>\n");
    return 2;
  }
  const std::string strData = argv[argc - 2];
  const std::filesystem::path folder = argv[argc - 1];
  std::vector<BootBundles::File> files;
  std::string strError;
  BootBundles::SetLog([](const std::string& strLine) { std::printf("zarns_bundles: %s\n", strLine.c_str()); });
  if (!BootBundles::BuildFolder(strData, files, strError)) {
    std::fprintf(stderr, "zarns_bundles: %s\n", strError.c_str());
    return 1;
  }
  if (bSeeds) files = BootBundles::BuildFuzzSeeds(files);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const BootBundles::File& file : files) {
    const std::filesystem::path path = folder / file.strName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "zarns_bundles: %s could not be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
