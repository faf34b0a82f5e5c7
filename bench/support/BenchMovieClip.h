// The benchmarks' movie clip: a 1280 x 720 clip at 30 frames a second and
// 4 Mbit/s whose every frame differs (a ramp that moves with the frame), so
// that decoding and uploading do their whole work. False, with the reason,
// when it cannot be written.
#pragma once

#include <cstdint>
#include <string>

#include "sys/movie/SysMovieEncoder.h"

namespace bench_support {

inline constexpr int32_t kClipWidth = 1280;
inline constexpr int32_t kClipHeight = 720;

inline bool WriteBenchMovieClip(const std::string& strPath, int32_t iFrames, std::string* pWhy) {
  SysMovieEncoder::Settings s;
  s.m_iWidth = kClipWidth;
  s.m_iHeight = kClipHeight;
  s.m_iRate = 30;
  s.m_iFrames = iFrames;
  s.m_iBitRate = 4000000;
  return SysMovieEncoder::Write(
      strPath, s,
      [](int32_t iFrame, uint8_t* p) {
        for (int32_t i = 0; i < kClipWidth * kClipHeight; ++i) {
          p[i * 4 + 0] = static_cast<uint8_t>(i + iFrame * 3);
          p[i * 4 + 1] = static_cast<uint8_t>((i / kClipWidth) * 255 / kClipHeight);
          p[i * 4 + 2] = static_cast<uint8_t>(iFrame * 4);
          p[i * 4 + 3] = 255;
        }
      },
      pWhy);
}

}  // namespace bench_support
