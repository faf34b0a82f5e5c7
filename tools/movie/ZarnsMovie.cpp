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
  auto draw = [w, h](int32_t, uint8_t* p) { SysMovieEncoder::PaintTestPattern(w, h, p); };
  if (!SysMovieEncoder::Write(argv[2], s, draw, &strError)) {
    std::fprintf(stderr, "zarns_movie: %s\n", strError.c_str());
    return 1;
  }
  return 0;
}
