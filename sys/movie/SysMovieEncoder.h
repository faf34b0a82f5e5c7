// Writes a short Windows Media movie with libavformat and libavcodec: an ASF
// file with WMV2 video drawn frame by frame by the caller and, when asked, a
// WMAV2 sine tone. Used by the movie tool and by tests that need clips; the
// frames and the tone are ours, nothing is read from outside.
// Blocking; sizes are limited as the decoder limits them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class SysMovieEncoder {
 public:
  struct Settings {
    int32_t m_iWidth = 64;   // even, 2..SysMovieDecoder::kMaxSide
    int32_t m_iHeight = 48;  // even
    int32_t m_iRate = 10;    // frames per second, 1..120
    int32_t m_iFrames = 10;  // 1..100000
    float m_fToneHz = 0.0f;  // 0: no sound stream
    int32_t m_iBitRate = 400000;
  };
  // Fills frame iFrame: width × height BGRA pixels, top row first.
  using DrawFrame = std::function<void(int32_t iFrame, uint8_t* pBgra)>;

  // Our test card, the same in every frame: eight colour bars (white,
  // yellow, cyan, green, magenta, red, blue, black) over the top three
  // quarters, a grey ramp from black to white below; width × height BGRA
  // pixels, top row first.
  static void PaintTestPattern(int32_t iWidth, int32_t iHeight, uint8_t* pBgra);

  // False with the reason in *pError; a failed write leaves no file.
  static bool Write(const std::string& strPath, const Settings& settings, const DrawFrame& draw,
                    std::string* pError);
};
