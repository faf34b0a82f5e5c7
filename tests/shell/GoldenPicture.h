// Pictures the program takes, checked against golden pictures kept in
// tests/shell/golden. A golden picture is refreshed only when the picture
// is meant to change: run its test with ZARNS_WRITE_GOLDEN=1 and say why in
// the commit.
#pragma once

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/SourceData.h"

namespace goldentest {

namespace fs = std::filesystem;

struct Picture {
  unsigned uWidth = 0, uHeight = 0;
  std::vector<unsigned char> rgba;
  // The pixel's red, green and blue as 0xRRGGBB.
  unsigned RGB(unsigned x, unsigned y) const {
    const size_t i = (static_cast<size_t>(y) * uWidth + x) * 4;
    return (static_cast<unsigned>(rgba[i]) << 16) | (static_cast<unsigned>(rgba[i + 1]) << 8) | rgba[i + 2];
  }
};

inline fs::path GoldenFolder() { return fs::path(test_support::SourceDataFolder()) / ".." / "tests" / "shell" / "golden"; }

// An uncompressed 24-bit BMP, as the program's named screenshots are
// written (rows bottom up, each padded to 4 bytes).
inline bool ReadBmpPicture(const fs::path& path, Picture& rOut) {
  std::vector<unsigned char> bytes;
  if (lodepng::load_file(bytes, path.string()) != 0 || bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
    return false;
  const auto u32 = [&](size_t i) {
    return static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
           (static_cast<uint32_t>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24);
  };
  const uint32_t uOffset = u32(10), uWidth = u32(18), uHeight = u32(22);
  const unsigned uBits = bytes[28] | (bytes[29] << 8);
  if (uBits != 24 || u32(30) != 0 || uWidth == 0 || uHeight == 0 || uWidth > 16384 || uHeight > 16384) return false;
  const size_t uRow = (static_cast<size_t>(uWidth) * 3 + 3) / 4 * 4;
  if (uOffset > bytes.size() || (bytes.size() - uOffset) / uRow < uHeight) return false;
  rOut.uWidth = uWidth;
  rOut.uHeight = uHeight;
  rOut.rgba.assign(static_cast<size_t>(uWidth) * uHeight * 4, 255);
  for (uint32_t y = 0; y < uHeight; ++y) {
    const unsigned char* pRow = bytes.data() + uOffset + (uHeight - 1 - y) * uRow;
    for (uint32_t x = 0; x < uWidth; ++x) {
      unsigned char* pOut = rOut.rgba.data() + (static_cast<size_t>(y) * uWidth + x) * 4;
      pOut[0] = pRow[x * 3 + 2];
      pOut[1] = pRow[x * 3 + 1];
      pOut[2] = pRow[x * 3];
    }
  }
  return true;
}

// A PNG, or a BMP by its file's extension.
inline bool ReadPicture(const fs::path& path, Picture& rOut) {
  if (path.extension() == ".bmp") return ReadBmpPicture(path, rOut);
  return lodepng::decode(rOut.rgba, rOut.uWidth, rOut.uHeight, path.string()) == 0;
}

// Pixels within a few steps of the colour (red, green, blue): text in that
// colour.
inline size_t CountColour(const Picture& picture, const unsigned char aColour[3]) {
  size_t uCount = 0;
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    bool bNear = true;
    for (size_t c = 0; c < 3; ++c) bNear &= std::abs(static_cast<int>(picture.rgba[i + c]) - aColour[c]) <= 12;
    uCount += bNear ? 1u : 0u;
  }
  return uCount;
}

// The first match's first two teams' colours (red, green, blue), in which
// their plates' names and health are written.
inline constexpr unsigned char kFirstMatchTeamColours[2][3] = {{0xE1, 0x6A, 0x61}, {0x3E, 0x9A, 0xE0}};

// A rectangle of a picture's pixels: its left and top, width and height.
struct Region {
  unsigned uX = 0, uY = 0, uWidth = 0, uHeight = 0;
};

// How many pixels differ by more than the tolerance in a channel.
inline size_t CountDifferingPixels(const Picture& a, const Picture& b, int iChannelTolerance) {
  size_t uDiffering = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])) > iChannelTolerance) {
        ++uDiffering;
        break;
      }
  return uDiffering;
}

// The part of the region inside the picture.
inline Region CutTo(const Region& region, const Picture& picture) {
  const unsigned uX = std::min(region.uX, picture.uWidth), uY = std::min(region.uY, picture.uHeight);
  return Region{uX, uY, std::min(region.uWidth, picture.uWidth - uX),
                std::min(region.uHeight, picture.uHeight - uY)};
}

// The same within the region of two pictures of one size.
inline size_t CountDifferingPixels(const Picture& a, const Picture& b, int iChannelTolerance,
                                   const Region& region) {
  const Region cut = CutTo(region, a);
  Picture cutA, cutB;
  for (const auto& [pFrom, pTo] : {std::pair{&a, &cutA}, std::pair{&b, &cutB}}) {
    pTo->uWidth = cut.uWidth;
    pTo->uHeight = cut.uHeight;
    for (unsigned y = cut.uY; y < cut.uY + cut.uHeight; ++y) {
      const auto row = pFrom->rgba.begin() + (static_cast<ptrdiff_t>(y) * pFrom->uWidth + cut.uX) * 4;
      pTo->rgba.insert(pTo->rgba.end(), row, row + static_cast<ptrdiff_t>(cut.uWidth) * 4);
    }
  }
  return CountDifferingPixels(cutA, cutB, iChannelTolerance);
}

// The picture matches the golden one of the name: at most the share of its
// pixels differ by more than the tolerance in a channel; with a region, only
// the region's pixels are compared, the share being of them. A picture that
// differs is kept in the test's working folder, named after the run, to be
// looked at; with ZARNS_WRITE_GOLDEN=1 it becomes the golden picture (whole).
inline void ExpectGoldenPicture(const fs::path& picturePath, const char* pszGolden, const std::string& strRun,
                                int iChannelTolerance, double fMostDifferingShare,
                                const std::optional<Region>& region = std::nullopt) {
  Picture picture;
  ASSERT_TRUE(ReadPicture(picturePath, picture)) << picturePath;
  const fs::path golden = GoldenFolder() / pszGolden;
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite != nullptr && *pszWrite == '1') {
    // Golden pictures are PNGs whatever the program wrote.
    if (picturePath.extension() == ".png")
      fs::copy_file(picturePath, golden, fs::copy_options::overwrite_existing);
    else
      ASSERT_EQ(lodepng::encode(golden.string(), picture.rgba, picture.uWidth, picture.uHeight), 0u) << golden;
    GTEST_SKIP() << "golden written: " << golden;
  }
  Picture expected;
  ASSERT_TRUE(ReadPicture(golden, expected)) << "no golden picture at " << golden;
  ASSERT_EQ(picture.uWidth, expected.uWidth);
  ASSERT_EQ(picture.uHeight, expected.uHeight);
  const Region compared = CutTo(region.value_or(Region{0, 0, picture.uWidth, picture.uHeight}), picture);
  const size_t uDiffering = CountDifferingPixels(picture, expected, iChannelTolerance, compared);
  const size_t uCompared = static_cast<size_t>(compared.uWidth) * compared.uHeight;
  const double fMost = fMostDifferingShare * static_cast<double>(uCompared);
  if (static_cast<double>(uDiffering) <= fMost) return;
  std::string strKept = strRun + "-" + picturePath.filename().string();
  for (char& c : strKept)
    if (c == ' ') c = '_';
  const fs::path kept = fs::current_path() / strKept;
  std::error_code error;
  fs::copy_file(picturePath, kept, fs::copy_options::overwrite_existing, error);
  ADD_FAILURE() << uDiffering << " of " << uCompared << " pixels compared differ from " << golden
                << " (at most " << fMost << "); the picture is kept at "
                << (error ? std::string("nowhere: ") + error.message() : kept.string());
}

}  // namespace goldentest
