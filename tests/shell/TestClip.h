// The runs' own take of the test clip: the test card at 64 x 48, iSeconds
// long at 10 frames a second, with its tone, as "DataPC/Movies/TestPattern.wmv"
// of a scratch data copy (the GUI's movies) and as its copy in the UI's
// video folder "UIData/video/" (the front end's movie items). The shared
// (linked) files are replaced, not written into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "sys/movie/SysMovieEncoder.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarnstest {

inline void WriteTestClip(const ScratchData& data, int32_t iSeconds) {
  const std::filesystem::path clip = data.Data() / "DataPC" / "Movies" / "TestPattern.wmv";
  const std::filesystem::path uiClip = data.Data() / "UIData" / "video" / "TestPattern.wmv";
  std::filesystem::remove(clip);
  std::filesystem::remove(uiClip);
  SysMovieEncoder::Settings s;
  s.m_iWidth = 64;
  s.m_iHeight = 48;
  s.m_iRate = 10;
  s.m_iFrames = 10 * iSeconds;
  s.m_fToneHz = 440.0f;
  std::string strError;
  ASSERT_TRUE(SysMovieEncoder::Write(
      clip.string(), s, [](int32_t, uint8_t* p) { SysMovieEncoder::PaintTestPattern(64, 48, p); }, &strError))
      << strError;
  std::filesystem::create_directories(uiClip.parent_path());
  std::filesystem::copy_file(clip, uiClip);
}

}  // namespace zarnstest
