// The start screen's title card, painted frame by frame for the movie tool:
// the game's name in the style's gold over the start screen's navy, a gold
// rule under it and the maker's line in white below. The name drops in and
// fades up over the first fifth of the clip, the rule and the maker's line
// fade up over the next fifth, the card holds still, and the last fifth
// fades it all back to the navy, so that the clip ends on the start
// screen's own backdrop. The letters are the DejaVu face the UI uses
// (fonts-dejavu-core), drawn with FreeType; each line is made smaller when
// it would not fit in nine tenths of the width. The same frame number
// always gives the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SplashTitle {
 public:
  // The start screen's colours (its backdrop and title), 0..255 RGB.
  static constexpr uint8_t kBackdrop[3] = {13, 23, 51};
  static constexpr uint8_t kGold[3] = {255, 204, 51};
  static constexpr uint8_t kWhite[3] = {255, 255, 255};

  // Lays both lines out for frames of that size; false with the reason in
  // *pError for a face that cannot be read, a size below 16 × 16 or an
  // empty title. An empty maker's line leaves the rule and the line out.
  bool Prepare(const std::string& strFontPath, const std::string& strTitle, const std::string& strMaker,
               int32_t iWidth, int32_t iHeight, std::string* pError);
  // Frame iFrame of iFrames: width × height BGRA pixels, top row first.
  void Paint(int32_t iFrame, int32_t iFrames, uint8_t* pBgra) const;

  // A line's coverage: iWidth × iHeight bytes, 0..255.
  struct Mask {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    std::vector<uint8_t> coverage;
  };
  const Mask& GetTitleMask() const { return m_Title; }
  const Mask& GetMakerMask() const { return m_Maker; }

 private:
  void Blend(const Mask& mask, int32_t iLeft, int32_t iTop, const uint8_t (&rgb)[3], float fAlpha,
             uint8_t* pBgra) const;

  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  Mask m_Title;
  Mask m_Maker;
};
