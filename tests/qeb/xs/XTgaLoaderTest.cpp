#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An 18-byte TGA header, its id field and colour map (filler bytes), then the body.
Bytes Tga(uint8_t uType, uint16_t uWidth, uint16_t uHeight, uint8_t uDepth, uint8_t uDescriptor,
          const Bytes& body, uint8_t uIdLength = 0, uint8_t uMapType = 0, uint16_t uMapLength = 0,
          uint8_t uMapBits = 0) {
  Bytes file = {uIdLength,
                uMapType,
                uType,
                0,
                0,
                static_cast<uint8_t>(uMapLength & 0xFF),
                static_cast<uint8_t>(uMapLength >> 8),
                uMapBits,
                0,
                0,
                0,
                0,
                static_cast<uint8_t>(uWidth & 0xFF),
                static_cast<uint8_t>(uWidth >> 8),
                static_cast<uint8_t>(uHeight & 0xFF),
                static_cast<uint8_t>(uHeight >> 8),
                uDepth,
                uDescriptor};
  for (uint8_t i = 0; i < uIdLength; ++i) file.push_back(0xEE);
  const uint32_t uMapBytes = uMapType == 1 ? uMapLength * ((uMapBits + 7u) / 8u) : 0u;
  for (uint32_t i = 0; i < uMapBytes; ++i) file.push_back(0xDD);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct DecodeCase {
  const char* pszWhat;
  Bytes file;
  int32_t iFormat;
  uint16_t uWidth;
  uint16_t uHeight;
  Bytes pixels;  // top row first, R G B (A)
};

class XTgaLoaderDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(XTgaLoaderDecodeTest, GivesTopRowFirstInRgbOrder) {
  const DecodeCase& c = GetParam();
  XImage image;
  image.m_Name = "kept.tga";
  ASSERT_EQ(XTgaLoader::Decode(c.file.data(), static_cast<uint32_t>(c.file.size()), image), 0) << c.pszWhat;
  EXPECT_EQ(image.m_iFormat, c.iFormat) << c.pszWhat;
  EXPECT_EQ(image.m_uWidth, c.uWidth) << c.pszWhat;
  EXPECT_EQ(image.m_uHeight, c.uHeight) << c.pszWhat;
  EXPECT_EQ(image.m_uMipLevels, 1) << c.pszWhat;
  EXPECT_EQ(image.m_Data, c.pixels) << c.pszWhat;
  EXPECT_EQ(image.m_Data.size(), image.GetTotalBytes()) << c.pszWhat;
  EXPECT_EQ(image.m_Name, "kept.tga") << c.pszWhat;
}

// Pixels in the file are B, G, R (, A); rows bottom first unless bit 5 of
// the descriptor is set, columns right first when bit 4 is set.
INSTANTIATE_TEST_SUITE_P(Pictures, XTgaLoaderDecodeTest,
                         ::testing::Values(DecodeCase{"24-bit, bottom origin",
                                                      Tga(2, 2, 2, 24, 0x00,
                                                          {1, 2, 3, 4, 5, 6, /* top: */ 7, 8, 9, 10, 11, 12}),
                                                      XImage::kImageFormat_R8G8B8,
                                                      2,
                                                      2,
                                                      {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
                                           DecodeCase{"32-bit, top origin",
                                                      Tga(2, 1, 2, 32, 0x28, {1, 2, 3, 4, 5, 6, 7, 8}),
                                                      XImage::kImageFormat_A8R8G8B8,
                                                      1,
                                                      2,
                                                      {3, 2, 1, 4, 7, 6, 5, 8}},
                                           DecodeCase{"24-bit, top right origin",
                                                      Tga(2, 2, 1, 24, 0x30, {1, 2, 3, 4, 5, 6}),
                                                      XImage::kImageFormat_R8G8B8,
                                                      2,
                                                      1,
                                                      {6, 5, 4, 3, 2, 1}},
                                           DecodeCase{"8-bit grey becomes RGB",
                                                      Tga(3, 2, 1, 8, 0x20, {10, 200}),
                                                      XImage::kImageFormat_R8G8B8,
                                                      2,
                                                      1,
                                                      {10, 10, 10, 200, 200, 200}},
                                           DecodeCase{"grey with alpha becomes RGBA",
                                                      Tga(3, 1, 1, 16, 0x28, {50, 128}),
                                                      XImage::kImageFormat_A8R8G8B8,
                                                      1,
                                                      1,
                                                      {50, 50, 50, 128}},
                                           DecodeCase{"id field and colour map are skipped",
                                                      Tga(2, 1, 1, 24, 0x20, {1, 2, 3}, 5, 1, 2, 24),
                                                      XImage::kImageFormat_R8G8B8,
                                                      1,
                                                      1,
                                                      {3, 2, 1}},
                                           // A run of 3 crosses the row end, then a raw packet of 1.
                                           DecodeCase{"RLE true colour, a run across rows",
                                                      Tga(10, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6}),
                                                      XImage::kImageFormat_R8G8B8,
                                                      2,
                                                      2,
                                                      {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}},
                                           DecodeCase{"RLE 32-bit, bottom origin",
                                                      Tga(10, 1, 2, 32, 0x08, {0x01, 1, 2, 3, 4, 5, 6, 7, 8}),
                                                      XImage::kImageFormat_A8R8G8B8,
                                                      1,
                                                      2,
                                                      {7, 6, 5, 8, 3, 2, 1, 4}},
                                           // The last run says 4 pixels where 1 remains: it fills the image.
                                           DecodeCase{"RLE grey, the last run clipped",
                                                      Tga(11, 3, 1, 8, 0x20, {0x01, 7, 9, 0x83, 40}),
                                                      XImage::kImageFormat_R8G8B8,
                                                      3,
                                                      1,
                                                      {7, 7, 7, 9, 9, 9, 40, 40, 40}}));

TEST(XTgaLoaderTest, RefusesBadFilesAndLeavesTheImageAlone) {
  Bytes hugeRle = Tga(10, 16384, 16384, 24, 0, {0xFF, 1, 2, 3});
  Bytes headerOnly = Tga(2, 2, 2, 24, 0, {});
  headerOnly.pop_back();  // 17 bytes
  Bytes mapCut = Tga(2, 1, 1, 24, 0, {1, 2, 3}, 0, 1, 60000, 32);
  mapCut.resize(40);  // the map says 240,000 bytes
  const struct {
    const char* pszWhat;
    Bytes file;
  } kCases[] = {
      {"shorter than a header", headerOnly},
      {"pixels cut short", Tga(2, 2, 2, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"RLE data cut short", Tga(10, 2, 2, 24, 0, {0x81, 1, 2, 3, 0x01, 4, 5})},
      {"RLE run without its pixel", Tga(10, 1, 1, 24, 0, {0x80, 1, 2})},
      {"zero width", Tga(2, 0, 2, 24, 0, {})},
      {"zero height", Tga(2, 2, 0, 24, 0, {})},
      {"wider than the largest edge", Tga(3, 16385, 1, 8, 0, Bytes(16385, 1))},
      {"colour-mapped", Tga(1, 1, 1, 8, 0, {0}, 0, 1, 1, 24)},
      {"RLE colour-mapped", Tga(9, 1, 1, 8, 0, {0x80, 0}, 0, 1, 1, 24)},
      {"16-bit true colour", Tga(2, 1, 1, 16, 0, {1, 2})},
      {"8-bit true colour", Tga(2, 1, 1, 8, 0, {1})},
      {"24-bit grey", Tga(3, 1, 1, 24, 0, {1, 2, 3})},
      {"unknown colour-map kind", Tga(2, 1, 1, 24, 0, {1, 2, 3}, 0, 2)},
      {"colour map past the end", mapCut},
      // Far too few bytes for so many pixels even at the best packing: refused
      // before anything is allocated.
      {"RLE image larger than its data can hold", hugeRle},
  };
  for (const auto& c : kCases) {
    XImage image;
    image.m_uWidth = 7;
    image.m_Data = {42};
    EXPECT_LT(XTgaLoader::Decode(c.file.data(), static_cast<uint32_t>(c.file.size()), image), 0) << c.pszWhat;
    EXPECT_EQ(image.m_uWidth, 7) << c.pszWhat;
    EXPECT_EQ(image.m_Data, Bytes{42}) << c.pszWhat;
  }
  XImage image;
  EXPECT_LT(XTgaLoader::Decode(nullptr, 100, image), 0);
}

TEST(XTgaLoaderTest, LoadReadsTheRestOfTheStream) {
  Bytes file = {0xAA, 0xBB};  // bytes before the picture, already consumed
  const Bytes tga = Tga(2, 1, 1, 24, 0, {1, 2, 3});
  file.insert(file.end(), tga.begin(), tga.end());
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_NE(pStream, nullptr);
  ASSERT_EQ(pStream->Seek(2, XSTREAM_SEEK_SET, nullptr), 0);
  auto* pLoader = new XTgaLoader();
  pLoader->AddRef();
  IXTgaLoader& loader = *pLoader;
  XImage image;
  EXPECT_EQ(loader.Load(pStream, &image), 0);
  EXPECT_EQ(image.m_Data, (Bytes{3, 2, 1}));

  // At the end of the stream nothing is left to read: no picture.
  XImage empty;
  EXPECT_LT(loader.Load(pStream, &empty), 0);
  EXPECT_TRUE(empty.m_Data.empty());
  EXPECT_LT(loader.Load(nullptr, &empty), 0);
  EXPECT_LT(loader.Load(pStream, nullptr), 0);
  pStream->Release();
  pLoader->Release();
}

}  // namespace
