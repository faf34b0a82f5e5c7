/*
 * Builds small TGA files in memory, reads them back and compares the decoded image with values
 * worked out by hand. Each test fills a tgatest::Header, turns it into file bytes with
 * tgatest::File and passes them to tgatest::Read, which gives an image or null. A returned image
 * is checked by its fields and pixels and then released with FreeTga; a null one is checked, where
 * the text matters, through TgaLastError. Headers are reused within a test, so fields set for an
 * earlier file still hold for a later one.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/qeb/xsogl/TgaTestFiles.h"

namespace {

using tgatest::Bytes;

TEST(XOglTgaReaderTest, RunLengthPacketsCrossingRowEndsDecodeLikeTheRawTwin) {
  // 3 x 2, 24-bit: row 0 = A A B, row 1 = B B C (file order).
  const Bytes a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9};
  Bytes raw;
  for (const Bytes* p : {&a, &a, &b, &b, &b, &c}) raw.insert(raw.end(), p->begin(), p->end());
  tgatest::Header h;
  h.uWidth = 3;
  h.uHeight = 2;
  Bytes rawFile = tgatest::File(h, {}, raw);
  // A run of 2 A's, a run of 3 B's that crosses the row end, a raw C.
  Bytes rle = {0x81, 1, 2, 3, 0x82, 4, 5, 6, 0x00, 7, 8, 9};
  // Type 10 is run-length true colour. A packet byte with the top bit set repeats one pixel (low
  // bits + 1) times, so 0x81 gives 2 and 0x82 gives 3; 0x00 copies 1 pixel as it stands.
  h.uType = 10;
  Bytes rleFile = tgatest::File(h, {}, rle);
  TgaImage* pRaw = tgatest::Read(rawFile);
  TgaImage* pRle = tgatest::Read(rleFile);
  ASSERT_NE(pRaw, nullptr);
  ASSERT_NE(pRle, nullptr) << TgaLastError();
  EXPECT_EQ(pRaw->format, kTgaGlBgr);
  EXPECT_EQ(pRaw->components, 3);
  // True-colour pixels keep the file's blue-first byte order, so the raw body itself is the
  // expected result.
  EXPECT_EQ(tgatest::Pixels(pRaw), raw);
  EXPECT_EQ(tgatest::Pixels(pRle), raw);
  FreeTga(pRaw);
  FreeTga(pRle);

  // A run that goes past the image's last pixel is cut there.
  Bytes longRun = {0xFF, 1, 2, 3};
  // The type is still 10 here: 0xFF asks for 128 pixels, and the 2 x 1 image has room for 2.
  h.uWidth = 2;
  h.uHeight = 1;
  Bytes longFile = tgatest::File(h, {}, longRun);
  TgaImage* pLong = tgatest::Read(longFile);
  ASSERT_NE(pLong, nullptr);
  EXPECT_EQ(tgatest::Pixels(pLong), (Bytes{1, 2, 3, 1, 2, 3}));
  FreeTga(pLong);
}

TEST(XOglTgaReaderTest, RowOrderFollowsTheOriginBitAndTheFlip) {
  // 1 x 2 grey: first stored row 10, second 20.
  tgatest::Header h;
  h.uType = 3;
  h.uBpp = 8;
  h.uHeight = 2;
  struct Case {
    uint8_t uDescriptor;
    int32_t iFlip;
    Bytes expected;
  };
  // The origin bit 0x20 and the flip each reverse the rows, so setting both cancels out and gives
  // 10, 20 again.
  for (const Case& c : {Case{0x00, 0, {10, 20}}, Case{0x20, 0, {20, 10}}, Case{0x00, 1, {20, 10}},
                        Case{0x20, 1, {10, 20}}}) {
    h.uDescriptor = c.uDescriptor;
    Bytes file = tgatest::File(h, {}, {10, 20});
    TgaImage* p = tgatest::Read(file, c.iFlip);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, kTgaGlLuminance);
    EXPECT_EQ(tgatest::Pixels(p), c.expected) << int(c.uDescriptor) << " flip " << c.iFlip;
    FreeTga(p);
  }
  // Right-to-left rows are reversed pixel by pixel.
  h.uDescriptor = 0x10;
  // A single row keeps the row order out of this check.
  h.uWidth = 3;
  h.uHeight = 1;
  Bytes file = tgatest::File(h, {}, {1, 2, 3});
  TgaImage* p = tgatest::Read(file);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(tgatest::Pixels(p), (Bytes{3, 2, 1}));
  FreeTga(p);
}

TEST(XOglTgaReaderTest, ColourMapsAreStoredAsRgbAfterTheFirstIndex) {
  tgatest::Header h;
  h.uType = 1;
  h.uBpp = 8;
  h.uWidth = 2;
  h.uMapType = 1;
  h.uMapFirst = 1;
  h.uMapLength = 2;
  h.uMapBits = 24;
  Bytes file = tgatest::File(h, {1, 2, 3, 4, 5, 6}, {1, 2});
  TgaImage* p = tgatest::Read(file);
  ASSERT_NE(p, nullptr) << TgaLastError();
  EXPECT_EQ(p->format, kTgaGlColorIndex);
  EXPECT_EQ(p->cmapFormat, kTgaGlRgb);
  EXPECT_EQ(p->cmapEntries, 3);
  EXPECT_EQ(p->cmapEntrySize, 24);
  // The first index 1 plus 2 stored entries makes 3 entries. Entry 0 is zero-filled, and the
  // file's 1, 2, 3 becomes 3, 2, 1 in entry 1.
  EXPECT_EQ(Bytes(p->cmap, p->cmap + 9), (Bytes{0, 0, 0, 3, 2, 1, 6, 5, 4}));
  FreeTga(p);
}

TEST(XOglTgaReaderTest, BadFilesFailWithTheirMessage) {
  const std::string kChannels = "TGA: channel sizes other than 8 bits are unimplemented";
  struct Case {
    const char* pszWhat;
    tgatest::Header h;
    Bytes map;
    Bytes body;
    std::string strMessage;
  };
  tgatest::Header rgb16;
  rgb16.uBpp = 16;
  // The indices are 8 bits wide, so only the map's 16-bit entries can cause the refusal.
  tgatest::Header map16;
  map16.uType = 1;
  map16.uBpp = 8;
  map16.uMapType = 1;
  map16.uMapLength = 1;
  map16.uMapBits = 16;
  tgatest::Header zero;
  zero.uWidth = 0;
  tgatest::Header type5;
  type5.uType = 5;
  tgatest::Header mapOnRgb;
  mapOnRgb.uMapType = 1;
  tgatest::Header huge;
  huge.uWidth = 16000;
  huge.uHeight = 16000;
  tgatest::Header tooWide;
  tooWide.uWidth = 20000;
  tgatest::Header noMap;
  noMap.uType = 9;
  noMap.uBpp = 8;
  const Case kCases[] = {
      {"16-bit true colour", rgb16, {}, {0, 0}, kChannels},
      {"16-bit colour map", map16, {0, 0}, {0}, kChannels},
      {"no width", zero, {}, {}, "TGA: width, height, or bpp is zero in \"test.tga\""},
      {"unknown type", type5, {}, {}, "TGA: unrecognized image type 5\n"},
      {"colour map on true colour", mapOnRgb, {}, {}, "TGA: non-indexed image has invalid color map type 1\n"},
      {"indexed without a map", noMap, {}, {}, "TGA: indexed image has invalid color map type 0\n"},
      {"a size the file cannot hold", huge, {}, {1, 2, 3}, ""},
      {"wider than the reader takes", tooWide, {}, {}, ""},
  };
  for (const Case& c : kCases) {
    Bytes file = tgatest::File(c.h, c.map, c.body);
    EXPECT_EQ(tgatest::Read(file), nullptr) << c.pszWhat;
    // Cases that name no message need only the null result.
    if (!c.strMessage.empty()) {
      EXPECT_EQ(std::string(TgaLastError()), c.strMessage) << c.pszWhat;
    }
  }
  // Under 26 bytes there is no footer to read.
  Bytes small(25, 0);
  EXPECT_EQ(tgatest::Read(small), nullptr);
  EXPECT_EQ(std::string(TgaLastError()), "TGA: Cannot read footer from \"test.tga\"");
  // A raw row cut short.
  tgatest::Header h;
  h.uWidth = 4;
  Bytes cut = tgatest::File(h, {}, {1, 2, 3, 4, 5, 6}, false);
  // 26 bytes are enough for the footer read, so the failure comes later: after the 18-byte header
  // 8 bytes remain, and a row of four 24-bit pixels needs 12.
  cut.resize(26);
  EXPECT_EQ(tgatest::Read(cut), nullptr);
}

}  // namespace
