// zarns_wad <folder> <out.wad>: packs every file below the folder into a
// WAD archive, with the atlas records its "atlases.txt" names.
#include <cstdio>
#include <string>

#include "tools/wad/WadWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_wad <folder> <out.wad>\n");
    return 2;
  }
  WadWriter writer;
  std::string strError;
  if (!writer.AddFolder(argv[1], strError) || !writer.WriteFile(argv[2], strError)) {
    std::fprintf(stderr, "zarns_wad: %s\n", strError.c_str());
    return 1;
  }
  std::printf("zarns_wad: %s: %zu files\n", argv[2], writer.GetFileCount());
  return 0;
}
