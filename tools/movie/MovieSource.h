// A movie source of data/Movies: the clip's settings and what paints it.
// One "Key = value" a line, '#' starting a comment line:
//   Width, Height, Rate, Frames, Tone   numbers (the encoder's settings)
//   Painter = "TestPattern" | "Title"   the test card (the default) or the
//                                       title card (SplashTitle)
//   Title = "...", Maker = "..."        the title card's two lines
// Text values are in double quotes, at most kMaxText bytes, without a
// quote inside; a key given twice keeps its last value.
#pragma once

#include <cstdint>
#include <string>

#include "sys/movie/SysMovieEncoder.h"

struct MovieSource {
  enum class Painter { kTestPattern, kTitle };
  static constexpr size_t kMaxText = 64;

  SysMovieEncoder::Settings m_Settings;
  Painter m_ePainter = Painter::kTestPattern;
  std::string m_strTitle;
  std::string m_strMaker;

  // False with "<name>:<line>: <reason>" in *pError for a line that does not
  // parse, an unknown key or painter, and a title card without a title.
  bool Parse(const std::string& strText, const std::string& strName, std::string* pError);
  bool Load(const std::string& strPath, std::string* pError);
};
