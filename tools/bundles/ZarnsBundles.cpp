// zarns_bundles [--check | --seeds] <output folder>
//
// Writes the boot bundles (BundleStrings.qeb, WorldSystem.bdl) into the
// output folder. With --check nothing is written: the program says which
// files differ and exits with 1 when any does. With --seeds it writes the
// bundle fuzz target's seeds instead.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bundles/BootBundles.h"

int main(int argc, char** argv) {
  const bool bCheck = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  const bool bSeeds = argc == 3 && std::strcmp(argv[1], "--seeds") == 0;
  if (argc != 2 && !bCheck && !bSeeds) {
    std::fprintf(stderr, "usage: zarns_bundles [--check | --seeds] <output folder>\n");
    return 2;
  }
  const std::string strFolder = argv[argc - 1];
  int iResult = 0;
  for (const BootBundles::File& file : bSeeds ? BootBundles::BuildFuzzSeeds() : BootBundles::Build()) {
    const std::string strPath = strFolder + "/" + file.strName;
    if (file.bytes.empty()) {
      std::fprintf(stderr, "%s: could not be built\n", strPath.c_str());
      return 1;
    }
    if (bCheck) {
      std::ifstream in(strPath, std::ios::binary);
      const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (committed != file.bytes) {
        std::printf("%s differs\n", strPath.c_str());
        iResult = 1;
      }
      continue;
    }
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: could not be written\n", strPath.c_str());
      return 1;
    }
  }
  return iResult;
}
