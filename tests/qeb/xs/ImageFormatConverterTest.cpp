// The image format converter: per-pixel expansion and packing, the tiled
// console layouts, the height-difference layout, the P2P8 read-back, the
// level walk, and what happens with pairs outside the table or levels that
// their data do not cover.
#include "qeb/xs/ImageFormatConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using F = XImage::ImageFormat;

// An image of the format whose bytes are given (sized by its levels).
XImageRef ImageOf(int32_t eFormat, uint16_t w, uint16_t h, const std::vector<uint8_t>& bytes, uint16_t uMips = 1) {
  XImageRef p = xstest::MakeImage(eFormat, w, h, uMips);
  EXPECT_LE(bytes.size(), p->GetDataSize());
  if (!bytes.empty()) std::memcpy(p->GetWritableData(), bytes.data(), std::min<size_t>(bytes.size(), p->GetDataSize()));
  return p;
}

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

TEST(ImageFormatConverterTest, PerPixelConversionsExpandWithoutBitReplication) {
  struct Case {
    int32_t eFrom, eTo;
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      {F::kImageFormat_A1R5G5B5, F::kImageFormat_A8R8G8B8, {0x1F, 0x80}, {248, 0, 0, 255}},
      {F::kImageFormat_A1R5G5B5, F::kImageFormat_A8R8G8B8, {0xFF, 0x7F}, {248, 248, 248, 0}},
      {F::kImageFormat_A8R8G8B8, F::kImageFormat_A1R5G5B5, {7, 0, 0, 127}, {0x00, 0x00}},
      {F::kImageFormat_A8R8G8B8, F::kImageFormat_A1R5G5B5, {8, 16, 255, 128}, {0x41, 0xFC}},
      {F::kImageFormat_R8G8B8, F::kImageFormat_A1R5G5B5, {0, 0, 0}, {0x00, 0x80}},
      {F::kImageFormat_R8G8B8, F::kImageFormat_A8R8G8B8, {1, 2, 3}, {1, 2, 3, 255}},
      {F::kImageFormat_A8R8G8B8, F::kImageFormat_R8G8B8, {1, 2, 3, 4}, {1, 2, 3}},
      {F::kImageFormat_A1R5G5B5, F::kImageFormat_R8G8B8, {0x1F, 0x80}, {248, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eFrom << " -> " << c.eTo);
    XImageRef p = ImageOf(c.eFrom, 1, 1, c.in);
    ASSERT_EQ(ImageFormatConverter::Convert(p.get(), c.eTo), S_OK);
    EXPECT_EQ(p->m_Format, c.eTo);
    EXPECT_EQ(xstest::ImageBytes(p.get()), c.out);
  }
}

TEST(ImageFormatConverterTest, Rgb5A3KeepsFiveBitColourFromAlpha224AndThreeBitAlphaBelow) {
  XImageRef p = ImageOf(F::kImageFormat_A8R8G8B8, 2, 1, {255, 0, 0, 224, 0x10, 0x20, 0x30, 223});
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_NgcRGB5A3), S_OK);
  ASSERT_EQ(p->GetDataSize(), 32u);
  EXPECT_EQ(Big16(p->GetData()), 0x8000 | (31 << 10));
  const uint16_t uSecond = Big16(p->GetData() + 2);
  EXPECT_EQ(uSecond >> 15, 0);
  EXPECT_EQ((uSecond >> 12) & 7, 6);
  EXPECT_EQ(uSecond & 0x0FFF, 0x123);

  // From A1R5G5B5 the clear-alpha texel gets alpha field 0.
  XImageRef q = ImageOf(F::kImageFormat_A1R5G5B5, 2, 1, {0x1F, 0x80, 0x1F, 0x00});
  ASSERT_EQ(ImageFormatConverter::Convert(q.get(), F::kImageFormat_NgcRGB5A3), S_OK);
  EXPECT_EQ(Big16(q->GetData()), 0x8000 | (31 << 10));
  EXPECT_EQ(Big16(q->GetData() + 2), 0x0F00);
}

TEST(ImageFormatConverterTest, TiledLayoutsPlaceTexelsInTilesRowMajor) {
  // 5 x 3 A8R8G8B8: two tiles of 64 bytes, texel (x, y) = (x, y, 7, 9).
  std::vector<uint8_t> in;
  for (uint8_t y = 0; y < 3; ++y)
    for (uint8_t x = 0; x < 5; ++x) in.insert(in.end(), {x, y, 7, 9});
  XImageRef src = ImageOf(F::kImageFormat_A8R8G8B8, 5, 3, in);
  XImageRef dst = xstest::MakeImage(F::kImageFormat_R8G8B8, 1, 1);
  ASSERT_EQ(ImageFormatConverter::Convert(src.get(), F::kImageFormat_NgcRGBA8, dst.get()), S_OK);
  ASSERT_EQ(dst->GetDataSize(), 128u);
  const uint8_t* t = dst->GetData();
  // Texel (1, 2) of the first tile: (A, R) at 8r + 2c, (G, B) 32 bytes on.
  EXPECT_EQ(t[8 * 2 + 2], 9);
  EXPECT_EQ(t[8 * 2 + 2 + 1], 1);
  EXPECT_EQ(t[32 + 8 * 2 + 2], 2);
  EXPECT_EQ(t[32 + 8 * 2 + 2 + 1], 7);
  // Texel (4, 1) is the second tile's (0, 1).
  EXPECT_EQ(t[64 + 8 + 1], 4);
  EXPECT_EQ(t[64 + 32 + 8], 1);

  // R5G6B5 fields carry over into the big-endian layout.
  const uint16_t v = static_cast<uint16_t>(3 | (45 << 5) | (17 << 11));
  XImageRef r = ImageOf(F::kImageFormat_R5G6B5, 1, 1, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  ASSERT_EQ(ImageFormatConverter::Convert(r.get(), F::kImageFormat_NgcR5G6B5), S_OK);
  EXPECT_EQ(Big16(r->GetData()), (3 << 11) | (45 << 5) | 17);
  XImageRef r8 = ImageOf(F::kImageFormat_R8G8B8, 1, 1, {255, 8, 64});
  ASSERT_EQ(ImageFormatConverter::Convert(r8.get(), F::kImageFormat_NgcR5G6B5), S_OK);
  EXPECT_EQ(Big16(r8->GetData()), (31 << 11) | (2 << 5) | 8);

  // P8 to CI8: 8 x 4 tiles, 8 bytes a tile row.
  std::vector<uint8_t> idx(16 * 4);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i);
  XImageRef p8 = ImageOf(F::kImageFormat_P8, 16, 4, idx);
  ASSERT_EQ(ImageFormatConverter::Convert(p8.get(), F::kImageFormat_NgcCI8), S_OK);
  ASSERT_EQ(p8->GetDataSize(), 64u);
  EXPECT_EQ(p8->GetData()[8], 16);        // tile 0, row 1, column 0
  EXPECT_EQ(p8->GetData()[32 + 9], 25);   // tile 1, row 1, column 1 = (9, 1)

  // P4 to CI4: 8 x 8 tiles of four bytes a row.
  std::vector<uint8_t> nib(8 * 8 / 2, 0);
  nib[4 * 3 + 1] = 0xA5;  // row 3, texels 2 and 3
  XImageRef p4 = ImageOf(F::kImageFormat_P4, 8, 8, nib);
  ASSERT_EQ(ImageFormatConverter::Convert(p4.get(), F::kImageFormat_NgcCI4), S_OK);
  ASSERT_EQ(p4->GetDataSize(), 32u);
  EXPECT_EQ(p4->GetData()[4 * 3 + 1], 0xA5);
}

TEST(ImageFormatConverterTest, EveryLevelIsConvertedWithItsHalvedSize) {
  struct Case {
    uint16_t w, h, uMips;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
  };
  for (const Case& c : {Case{8, 8, 3, {{8, 8}, {4, 4}, {2, 2}}}, Case{1, 4, 3, {{1, 4}, {1, 2}, {1, 1}}}}) {
    // Level j's pixels are all (j + 1).
    XImageRef p = xstest::MakeImage(F::kImageFormat_A8R8G8B8, c.w, c.h, c.uMips);
    for (uint32_t j = 0; j < c.uMips; ++j) {
      const uint32_t uBytes = c.sizes[j].first * c.sizes[j].second * 4;
      std::memset(p->GetWritableData() + p->GetOffset(j), static_cast<int>(j + 1), uBytes);
    }
    ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_R8G8B8), S_OK);
    for (uint32_t j = 0; j < c.uMips; ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(p->GetStride(j), c.sizes[j].first * 3);
      const uint8_t* pLevel = p->GetData() + p->GetOffset(j);
      const uint32_t uBytes = c.sizes[j].first * c.sizes[j].second * 3;
      EXPECT_TRUE(std::all_of(pLevel, pLevel + uBytes, [&](uint8_t b) { return b == j + 1; }));
    }
  }
}

TEST(ImageFormatConverterTest, IndirectHoldsAQuarterOfTheHeightSteps) {
  XImageRef flat = ImageOf(F::kImageFormat_P8, 4, 4, std::vector<uint8_t>(16, 77));
  ASSERT_EQ(ImageFormatConverter::Convert(flat.get(), F::kImageFormat_NgcIndirect), S_OK);
  ASSERT_EQ(flat->GetDataSize(), 32u);
  EXPECT_TRUE(std::all_of(flat->GetData(), flat->GetData() + 32, [](uint8_t b) { return b == 128; }));

  // Columns 0..1 at 0, 2..3 at 255: texel (1, y) steps 0 -> 255 to the right.
  std::vector<uint8_t> step(16);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) step[y * 4 + x] = x < 2 ? 0 : 255;
  XImageRef p = ImageOf(F::kImageFormat_P8, 4, 4, step);
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_NgcIndirect), S_OK);
  EXPECT_EQ(p->GetData()[2 * 1], 64);       // (1, 0): (0 - 255) >> 2 = -64
  EXPECT_EQ(p->GetData()[2 * 1 + 1], 128);  // no vertical step
  EXPECT_EQ(p->GetData()[2 * 3], 128 + 63); // (3, 0) wraps to column 0: 255 >> 2
}

TEST(ImageFormatConverterTest, P2P8ReadsTheIndicesBackAsHalfSizeWords) {
  std::vector<uint8_t> idx(128 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 128; ++x) idx[y * 128 + x] = static_cast<uint8_t>(x * 7 + y * 13);
  XImageRef p = ImageOf(F::kImageFormat_P8, 128, 64, idx);
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_P2P8), S_OK);
  ASSERT_EQ(p->GetDataSize(), idx.size());
  // The first word holds the indices of (0, 0), (4, 2), (8, 0) and (12, 2).
  const uint8_t* w = p->GetData();
  EXPECT_EQ(w[0], idx[0]);
  EXPECT_EQ(w[1], idx[2 * 128 + 4]);
  EXPECT_EQ(w[2], idx[8]);
  EXPECT_EQ(w[3], idx[2 * 128 + 12]);
  // A whole page is a permutation of its indices.
  std::vector<uint8_t> a = idx, b = xstest::ImageBytes(p.get());
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

TEST(ImageFormatConverterTest, PaletteIndicesFillTheirConsoleTiles) {
  // Indices in, the tiles' bytes out (texels outside the level unwritten and
  // left out of the comparison: only the listed bytes are checked).
  struct Case {
    int32_t eFrom, eTo;
    uint16_t w, h;
    std::vector<uint8_t> in;
    uint32_t uBytes;
    std::vector<std::pair<uint32_t, uint8_t>> out;  // (byte, value)
  };
  const Case cases[] = {
      // P8 5 x 2 to CI12A4: two 4 x 4 tiles of big-endian words 0xF000 | index.
      {F::kImageFormat_P8, F::kImageFormat_NgcCI12A4, 5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF},
       64,
       {{0, 0xF0}, {1, 1}, {6, 0xF0}, {7, 4}, {8, 0xF0}, {9, 6}, {14, 0xF0}, {15, 9}, {32, 0xF0}, {33, 5},
        {40, 0xF0}, {41, 0xFF}}},
      // P4 4 x 1 to CI12A4: the first texel of a pair is the high half.
      {F::kImageFormat_P4, F::kImageFormat_NgcCI12A4, 4, 1, {0xAB, 0xC0},
       32,
       {{0, 0xF0}, {1, 0x0A}, {2, 0xF0}, {3, 0x0B}, {4, 0xF0}, {5, 0x0C}}},
      // P4 10 x 2 to CI8: 8 x 4 tiles of a byte a texel, rows 8 bytes apart.
      {F::kImageFormat_P4, F::kImageFormat_NgcCI8, 10, 2, {0x01, 0x23, 0x45, 0x67, 0x89, 0xFE, 0xDC, 0xBA, 0x98, 0x76},
       64,
       {{0, 0}, {1, 1}, {7, 7}, {8, 0xF}, {9, 0xE}, {15, 0x8}, {32, 8}, {33, 9}, {40, 7}, {41, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eFrom << " -> " << c.eTo << " " << c.w << " x " << c.h);
    XImageRef p = ImageOf(c.eFrom, c.w, c.h, c.in);
    ASSERT_EQ(p->GetDataSize(), c.in.size());
    ASSERT_EQ(ImageFormatConverter::Convert(p.get(), c.eTo), S_OK);
    EXPECT_EQ(p->m_Format, c.eTo);
    ASSERT_EQ(p->GetDataSize(), c.uBytes);
    for (const auto& [uAt, uValue] : c.out) EXPECT_EQ(p->GetData()[uAt], uValue) << "byte " << uAt;
  }
}

// One DXT1 block: colours 0x1234 and 0xABCD (little-endian), then the
// selector rows 0 1 2 3, 3 2 1 0, 0 0 0 3, 1 1 1 1 (first texel lowest).
std::vector<uint8_t> Dxt1Block(uint8_t uTag) {
  return {0x34, uTag, 0xCD, 0xAB, 0xE4, 0x1B, 0xC0, 0x55};
}

TEST(ImageFormatConverterTest, Dxt1BlocksRegroupIntoCmprTilesOfFour) {
  // 16 x 8: blocks 4 x 2 (tagged by their place), two tiles of 32 bytes.
  std::vector<uint8_t> in;
  for (uint8_t by = 0; by < 2; ++by)
    for (uint8_t bx = 0; bx < 4; ++bx) {
      const std::vector<uint8_t> b = Dxt1Block(static_cast<uint8_t>(by * 4 + bx));
      in.insert(in.end(), b.begin(), b.end());
    }
  XImageRef p = ImageOf(F::kImageFormat_DXT1, 16, 8, in);
  ASSERT_EQ(p->GetDataSize(), 64u);
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_NgcCMPR), S_OK);
  ASSERT_EQ(p->GetDataSize(), 64u);
  // Tile 0 holds blocks (0, 0), (1, 0), (0, 1), (1, 1); tile 1 the next two columns.
  const uint8_t kTags[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* b = p->GetData() + i * 8;
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8),
              (std::vector<uint8_t>{kTags[i], 0x34, 0xAB, 0xCD, 0x1B, 0xE4, 0x03, 0x55}));
  }

  // Levels of 16 x 16, 8 x 8 and 4 x 4 give tiles of 128, 32 and 32 bytes;
  // a 4 x 4 level is one block in the first quarter of its tile.
  XImageRef q = xstest::MakeImage(F::kImageFormat_DXT1, 16, 16, 3);
  ASSERT_EQ(q->GetDataSize(), 128u + 32u + 8u);
  std::memcpy(q->GetWritableData() + q->GetOffset(2), Dxt1Block(0x77).data(), 8);
  ASSERT_EQ(ImageFormatConverter::Convert(q.get(), F::kImageFormat_NgcCMPR), S_OK);
  ASSERT_EQ(q->GetDataSize(), 128u + 32u + 32u);
  EXPECT_EQ(q->GetOffset(2), 160u);
  const uint8_t* b = q->GetData() + 160;
  EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{0x77, 0x34, 0xAB, 0xCD, 0x1B, 0xE4, 0x03, 0x55}));
}

TEST(ImageFormatConverterTest, NewLayoutsRefuseLevelsTheirDataDoNotCover) {
  struct Case {
    int32_t eFrom, eTo;
    uint16_t w, h;
  };
  const Case cases[] = {
      {F::kImageFormat_DXT1, F::kImageFormat_NgcCMPR, 16, 8},
      {F::kImageFormat_P8, F::kImageFormat_NgcCI12A4, 5, 3},
      {F::kImageFormat_P4, F::kImageFormat_NgcCI12A4, 6, 4},
      {F::kImageFormat_P4, F::kImageFormat_NgcCI8, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eFrom << " -> " << c.eTo);
    // Data one byte short of the level.
    XImageRef p = xstest::MakeImage(c.eFrom, c.w, c.h);
    const uint32_t uShort = p->GetDataSize() - 1;
    XMFImpl::Resize(&p->m_Data, uShort, 1, 0);
    EXPECT_EQ(ImageFormatConverter::Convert(p.get(), c.eTo), E_FAIL);
    EXPECT_EQ(p->m_Format, c.eFrom);
    EXPECT_EQ(p->GetDataSize(), uShort);
    // A row pitch narrower than a row of the level.
    XImageRef q = xstest::MakeImage(c.eFrom, c.w, c.h);
    const uint32_t uNarrow = q->GetStride(0) - 1;
    std::memcpy(q->m_Strides->GetElements(), &uNarrow, 4);
    EXPECT_EQ(ImageFormatConverter::Convert(q.get(), c.eTo), E_FAIL);
    EXPECT_EQ(q->m_Format, c.eFrom);
    // A second level whose offset lies beyond the data.
    XImageRef r = xstest::MakeImage(c.eFrom, c.w, c.h, 2);
    const uint32_t uFar = r->GetDataSize() + 1;
    std::memcpy(r->m_Offsets->GetElements() + 4, &uFar, 4);
    EXPECT_EQ(ImageFormatConverter::Convert(r.get(), c.eTo, xstest::MakeImage(F::kImageFormat_A8, 1, 1).get()), E_FAIL);
  }
}

TEST(ImageFormatConverterTest, UnlistedPairsAnswerNotImplementedAndLeaveTheSource) {
  struct Case {
    int32_t eFrom, eTo;
  };
  for (const Case& c : {Case{F::kImageFormat_DXT5, F::kImageFormat_A8R8G8B8}, Case{F::kImageFormat_R5G6B5, F::kImageFormat_R8G8B8},
                        Case{F::kImageFormat_NgcCMPR, F::kImageFormat_DXT1}, Case{F::kImageFormat_P4, F::kImageFormat_P8},
                        Case{F::kImageFormat_DXT3, F::kImageFormat_NgcCMPR}}) {
    SCOPED_TRACE(testing::Message() << c.eFrom << " -> " << c.eTo);
    XImageRef p = xstest::MakeImage(c.eFrom, 4, 4);
    std::memset(p->GetWritableData(), 0x5A, p->GetDataSize());
    const std::vector<uint8_t> before = xstest::ImageBytes(p.get());
    EXPECT_EQ(ImageFormatConverter::Convert(p.get(), c.eTo), E_NOTIMPL);
    EXPECT_EQ(p->m_Format, c.eFrom);
    EXPECT_EQ(xstest::ImageBytes(p.get()), before);
    // A separate destination keeps its new format.
    XImageRef d = xstest::MakeImage(F::kImageFormat_R8G8B8, 1, 1);
    EXPECT_EQ(ImageFormatConverter::Convert(p.get(), c.eTo, d.get()), E_NOTIMPL);
    EXPECT_EQ(d->m_Format, c.eTo);
    EXPECT_EQ(d->m_Width, 4);
  }
}

TEST(ImageFormatConverterTest, TheSameFormatChangesNothingInPlaceAndCopiesToAnother) {
  XImageRef p = ImageOf(F::kImageFormat_R8G8B8, 2, 1, {1, 2, 3, 4, 5, 6});
  p->m_Name = "same";
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_R8G8B8), S_OK);
  EXPECT_EQ(xstest::ImageBytes(p.get()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  XImageRef d = xstest::MakeImage(F::kImageFormat_A8, 9, 9);
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_R8G8B8, d.get()), S_OK);
  EXPECT_TRUE(xstest::DifferingFields(p.get(), d.get()).empty());
  // Converting into another image leaves the source as it was.
  XImageRef e = xstest::MakeImage(F::kImageFormat_A8, 1, 1);
  ASSERT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_A8R8G8B8, e.get()), S_OK);
  EXPECT_EQ(p->m_Format, F::kImageFormat_R8G8B8);
  EXPECT_EQ(xstest::ImageBytes(e.get()), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(ImageFormatConverterTest, LevelsTheirDataDoNotCoverFailWithoutTouchingTheSource) {
  // A truncated A8R8G8B8 level.
  XImageRef p = xstest::MakeImage(F::kImageFormat_A8R8G8B8, 16, 16);
  XMFImpl::Resize(&p->m_Data, 100, 1, 0);
  EXPECT_EQ(ImageFormatConverter::Convert(p.get(), F::kImageFormat_NgcRGBA8), E_FAIL);
  EXPECT_EQ(p->m_Format, F::kImageFormat_A8R8G8B8);
  EXPECT_EQ(p->GetDataSize(), 100u);
  // A stride narrower than the row, an offset beyond the data, more levels
  // than strides.
  XImageRef q = xstest::MakeImage(F::kImageFormat_P8, 8, 8, 2);
  const uint32_t uBadStride = 3;
  std::memcpy(q->m_Strides->GetElements(), &uBadStride, 4);
  EXPECT_EQ(ImageFormatConverter::Convert(q.get(), F::kImageFormat_NgcIndirect), E_FAIL);
  XImageRef r = xstest::MakeImage(F::kImageFormat_P8, 8, 8, 2);
  const uint32_t uFar = 1u << 30;
  std::memcpy(r->m_Offsets->GetElements() + 4, &uFar, 4);
  EXPECT_EQ(ImageFormatConverter::Convert(r.get(), F::kImageFormat_NgcCI8), E_FAIL);
  XImageRef s = xstest::MakeImage(F::kImageFormat_R8G8B8, 8, 8, 1);
  s->m_MipLevels = 4;
  EXPECT_EQ(ImageFormatConverter::Convert(s.get(), F::kImageFormat_A8R8G8B8, xstest::MakeImage(F::kImageFormat_A8, 1, 1).get()),
            E_FAIL);
  // Sizes far beyond the data: refused before the target is sized, so a
  // separate destination stays as it was.
  XImageRef big = xstest::MakeImage(F::kImageFormat_P8, 4, 4);
  big->m_Width = 16000;
  big->m_Height = 16000;
  XImageRef untouched = xstest::MakeImage(F::kImageFormat_A8, 2, 2);
  EXPECT_EQ(ImageFormatConverter::Convert(big.get(), F::kImageFormat_NgcCI8, untouched.get()), E_FAIL);
  EXPECT_EQ(untouched->m_Format, F::kImageFormat_A8);
  EXPECT_EQ(untouched->GetDataSize(), 4u);
  EXPECT_EQ(ImageFormatConverter::Convert(big.get(), F::kImageFormat_NgcCI8), E_FAIL);
  EXPECT_EQ(big->GetDataSize(), 16u);
  // No levels at all.
  XImageRef t = xstest::MakeImage(F::kImageFormat_R8G8B8, 2, 2);
  t->m_MipLevels = 0;
  EXPECT_EQ(ImageFormatConverter::Convert(t.get(), F::kImageFormat_A8R8G8B8), E_NOTIMPL);
}

}  // namespace
