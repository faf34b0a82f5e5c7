// QebPaletteGenerator builds a palette of up to 256 colours for a
// true-colour image by median cut, then answers nearest-colour queries
// against it. A plain object: its working memory comes from the heap and is
// gone when Generate returns; the palette table is the caller's and must
// outlive the queries.
//
// Pixels are worked on as 4 bytes, channel 3 the alpha. Without keep
// channel order a pixel's channels 0 and 2 are exchanged, and FindNearest
// compares its first argument with an entry's channel 2 and its third with
// channel 0, to match.
#pragma once

#include <cstdint>
#include <vector>

class QebPaletteGenerator {
 public:
  static constexpr uint32_t kHashChains = 20023;
  static constexpr uint32_t kMaxColours = 32767;
  static constexpr uint32_t kAlphaCut = 4;
  static constexpr uint32_t kMaxPaletteColours = 256;

  // Writes uColours entries of 4 bytes into pPalette (opaque colours in the
  // top slots, the others from slot 0). Any bits per pixel but 24 and 32,
  // or a colour count outside 1..256, does nothing.
  void Generate(const uint8_t* pPixels, uint8_t uBitsPerPixel, uint32_t uPixelCount, uint32_t uColours,
                uint8_t* pPalette, bool bKeepChannelOrder, bool bAlphaCut);
  // The first palette entry nearest the colour (0 without a palette, 255
  // when the palette has no entries).
  uint8_t FindNearest(int c0, int c1, int c2, int c3) const;

  // The hash chain of a colour.
  static uint32_t Hash(const uint8_t* c);

  const uint8_t* GetPalette() const { return m_pPalette; }
  int32_t GetColourCount() const { return m_iColourCount; }
  // Slot of each median-cut box of the last Generate.
  const int32_t* GetSlotMap() const { return m_aSlotMap; }

 private:
  struct Record {
    uint8_t c[4];
    uint32_t uCount;
  };
  struct Box {
    uint32_t uFirst;
    uint32_t uCount;
    uint32_t uPixels;
  };
  // The colour records of the working image, or false when it holds more
  // than kMaxColours colours.
  static bool Histogram(const std::vector<uint8_t>& work, std::vector<Record>& records);
  static void MedianCut(std::vector<Record>& records, uint32_t uColours, uint32_t uMax, std::vector<Box>& boxes,
                        std::vector<uint8_t>& colours);

  const uint8_t* m_pPalette = nullptr;
  int32_t m_aSlotMap[256] = {};
  int32_t m_iColourCount = 0;
};
