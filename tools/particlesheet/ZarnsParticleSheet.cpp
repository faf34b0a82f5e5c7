// zarns_particlesheet <source> <picture>
//
// Paints the particle sheet its source describes (data/Particles/
// ParticleSheet.txt: one cell a line) into a PNG picture. A source that is
// no sheet is reported with its line and nothing is written.
#include <lodepng.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xspx/XParticleSheet.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_particlesheet <source> <picture>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  const std::string strSource((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  if (!XParticleSheet::Parse(strSource.data(), strSource.size(), cells, strError)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], strError.c_str());
    return 1;
  }
  std::vector<uint8_t> rgba;
  uint32_t uWidth = 0, uHeight = 0;
  XParticleSheet::Paint(cells, rgba, uWidth, uHeight);
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
  if (const unsigned uError = lodepng::encode(argv[2], rgba, uWidth, uHeight); uError != 0) {
    std::fprintf(stderr, "%s: cannot be written (%s)\n", argv[2], lodepng_error_text(uError));
    return 1;
  }
  return 0;
}
