// zarns_movie <source.txt> <out.wmv>: paints the test clip the source
// describes (Width, Height, Rate, Frames, Tone lines) and encodes it: eight
// colour bars over the top three quarters, a grey ramp below, the same in
// every frame, and a sine tone of Tone Hz (0: silent, no sound stream).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sys/movie/SysMovieEncoder.h"

namespace {

constexpr uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

bool ReadSource(const char* pszPath, SysMovieEncoder::Settings& s, std::string& strError) {
  std::ifstream in(pszPath);
  if (!in) {
    strError = std::string(pszPath) + ": cannot be read";
    return false;
  }
  std::string line;
  int iLine = 0;
  while (std::getline(in, line)) {
    ++iLine;
    if (line.empty() || line[0] == '#') continue;
    char szKey[32] = {};
    double d = 0.0;
    if (std::sscanf(line.c_str(), "%31s = %lf", szKey, &d) != 2) {
      strError = std::string(pszPath) + ":" + std::to_string(iLine) + ": expected 'Key = number'";
      return false;
    }
    const std::string key = szKey;
    if (key == "Width") s.m_iWidth = static_cast<int32_t>(d);
    else if (key == "Height") s.m_iHeight = static_cast<int32_t>(d);
    else if (key == "Rate") s.m_iRate = static_cast<int32_t>(d);
    else if (key == "Frames") s.m_iFrames = static_cast<int32_t>(d);
    else if (key == "Tone") s.m_fToneHz = static_cast<float>(d);
    else {
      strError = std::string(pszPath) + ":" + std::to_string(iLine) + ": unknown key '" + key + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_movie <source.txt> <out.wmv>\n");
    return 2;
  }
  SysMovieEncoder::Settings s;
  std::string strError;
  if (!ReadSource(argv[1], s, strError)) {
    std::fprintf(stderr, "zarns_movie: %s\n", strError.c_str());
    return 1;
  }
  const int32_t w = s.m_iWidth, h = s.m_iHeight;
  auto draw = [w, h](int32_t, uint8_t* p) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* px = p + (static_cast<size_t>(y) * w + x) * 4;
        if (y < h * 3 / 4) {
          const uint8_t* rgb = kBars[x * 8 / w];
          px[0] = rgb[2];
          px[1] = rgb[1];
          px[2] = rgb[0];
        } else {
          px[0] = px[1] = px[2] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
        }
        px[3] = 255;
      }
  };
  if (!SysMovieEncoder::Write(argv[2], s, draw, &strError)) {
    std::fprintf(stderr, "zarns_movie: %s\n", strError.c_str());
    return 1;
  }
  return 0;
}
