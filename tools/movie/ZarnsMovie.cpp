// zarns_movie <source.txt> <out.wmv> [<face.ttf>]: paints the clip the
// source describes (MovieSource) and encodes it: the test card (eight colour
// bars over the top three quarters, a grey ramp below, the same in every
// frame) or the title card (SplashTitle, lettered in the face given), with
// a sine tone of Tone Hz (0: silent, no sound stream).
#include <cstdio>
#include <string>

#include "sys/movie/SysMovieEncoder.h"
#include "tools/movie/MovieSource.h"
#include "tools/movie/SplashTitle.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zarns_movie <source.txt> <out.wmv> [<face.ttf>]\n");
    return 2;
  }
  MovieSource source;
  std::string strError;
  if (!source.Load(argv[1], &strError)) {
    std::fprintf(stderr, "zarns_movie: %s\n", strError.c_str());
    return 1;
  }
  const SysMovieEncoder::Settings& s = source.m_Settings;
  SysMovieEncoder::DrawFrame draw;
  SplashTitle title;
  if (source.m_ePainter == MovieSource::Painter::kTitle) {
    if (argc != 4) {
      std::fprintf(stderr, "zarns_movie: %s: the title card needs a font face (the third argument)\n",
                   argv[1]);
      return 1;
    }
    if (!title.Prepare(argv[3], source.m_strTitle, source.m_strMaker, s.m_iWidth, s.m_iHeight, &strError)) {
      std::fprintf(stderr, "zarns_movie: %s: %s\n", argv[1], strError.c_str());
      return 1;
    }
    const int32_t iFrames = s.m_iFrames;
    draw = [&title, iFrames](int32_t iFrame, uint8_t* p) { title.Paint(iFrame, iFrames, p); };
  } else {
    const int32_t w = s.m_iWidth, h = s.m_iHeight;
    draw = [w, h](int32_t, uint8_t* p) { SysMovieEncoder::PaintTestPattern(w, h, p); };
  }
  if (!SysMovieEncoder::Write(argv[2], s, draw, &strError)) {
    std::fprintf(stderr, "zarns_movie: %s\n", strError.c_str());
    return 1;
  }
  return 0;
}
