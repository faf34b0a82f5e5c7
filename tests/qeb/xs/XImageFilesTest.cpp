/*
 * Exercises the code that turns images into BMP and PNG files and back, plus the depth-format
 * test, URL escaping and the item arrays of screen text. The file-writing tests build a small
 * image with known bytes, write it into a memory stream or buffer, and compare the header fields
 * and pixel bytes with values worked out by hand. PNG results go through lodepng as an independent
 * reader and writer, so an error shared by the project's own reader and writer would still show.
 * Refusal cases check both the error code and that the target image, buffer or stream was left as
 * it was.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/QebUrl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XSpriteSet.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using XImageFilesBytes = std::vector<uint8_t>;

// Sets level 0's row pitch (the frame read-back pads rows to four bytes).
void XImageFilesSetPitch(XImage& rImage, uint32_t uPitch) {
  // Replaces the storage of a one-level image, so pixels have to be written after this call, not
  // before. With a width of 3, a height of 2 and a pitch of 12, the data grows from the tight 18
  // bytes to 24.
  const uint32_t uSize = uPitch * rImage.m_Height;
  XMFImpl::Resize(&rImage.m_Data, uSize, 1, XMFImpl::kDiscard);
  // The stride array becomes one 4-byte entry. The data size and this entry must agree, since
  // readers of the image step from row to row by the stride.
  std::memcpy(XMFImpl::Resize(&rImage.m_Strides, 1, 4, XMFImpl::kDiscard), &uPitch, 4);
}

// Copies the bytes out, so the checks do not depend on the stream's own buffer.
XImageFilesBytes XImageFilesStreamBytes(const XLocalMemoryStream& rStream) {
  return XImageFilesBytes(rStream.GetData(), rStream.GetData() + rStream.GetDataSize());
}

// Reads little-endian whatever the host's byte order. The top byte is cast before its shift
// because a uint8_t promotes to int, where a value of 128 or more moved up by 24 would run into
// the sign bit. The caller must make sure that i + 3 lies inside the file.
uint32_t XImageFilesU32(const XImageFilesBytes& b, size_t i) {
  return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
}

uint16_t XImageFilesU16(const XImageFilesBytes& b, size_t i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); }

TEST(XImageFilesTest, BmpOfAThreeByTwoRgbImagePadsItsRowsAndSwapsRedAndBlue) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 3, 2);
  XImageFilesSetPitch(*pImage, 12);
  uint8_t* p = pImage->GetWritableData();
  // The padding gets values too: 10 to 12 after the first row and 22 to 24 after the second. If
  // the writer copied the image's padding instead of writing zeros, those numbers would turn up in
  // the file.
  for (uint32_t i = 0; i < 24; ++i) p[i] = static_cast<uint8_t>(i + 1);
  XLocalMemoryStream out;
  ASSERT_EQ(WriteBmp(pImage.get(), &out, false, 0), 0);
  const XImageFilesBytes b = XImageFilesStreamBytes(out);
  // 14 bytes of file header, 40 of info header and two rows of 12: three pixels take 9 bytes,
  // rounded up to a multiple of four.
  ASSERT_EQ(b.size(), 78u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // The offsets from here on are those of the BMP headers: file size, start of the pixels, info
  // header size, width, height, planes, bits per pixel, compression, pixel bytes, the two
  // resolutions and the palette count. The height is positive, which in a BMP means the bottom row
  // comes first, so the image's own row order needs no flip.
  EXPECT_EQ(XImageFilesU32(b, 2), 78u);
  EXPECT_EQ(XImageFilesU32(b, 10), 54u);
  EXPECT_EQ(XImageFilesU32(b, 14), 40u);
  EXPECT_EQ(XImageFilesU32(b, 18), 3u);
  EXPECT_EQ(XImageFilesU32(b, 22), 2u);
  EXPECT_EQ(XImageFilesU16(b, 26), 1u);
  EXPECT_EQ(XImageFilesU16(b, 28), 24u);
  EXPECT_EQ(XImageFilesU32(b, 30), 0u);
  EXPECT_EQ(XImageFilesU32(b, 34), 24u);
  // 2834 pixels per metre is about 72 per inch.
  EXPECT_EQ(XImageFilesU32(b, 38), 2834u);
  EXPECT_EQ(XImageFilesU32(b, 42), 2834u);
  EXPECT_EQ(XImageFilesU32(b, 46), 0u);
  // First stored row first, each pixel blue-green-red, three zero pad bytes;
  // the second row starts 12 bytes into the image.
  const XImageFilesBytes kRows = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0, 15, 14, 13, 18, 17, 16, 21, 20, 19, 0, 0, 0};
  EXPECT_EQ(XImageFilesBytes(b.begin() + 54, b.end()), kRows);
}

TEST(XImageFilesTest, BmpWritesAlphaAndA8ThroughAGreyPalette) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 4, 4);
  uint8_t* p = pImage->GetWritableData();
  // Byte k of pixel i is 4 * i + k, so the alpha of pixel i is 4 * i + 3.
  for (uint32_t i = 0; i < 64; ++i) p[i] = static_cast<uint8_t>(i);
  XLocalMemoryStream out;
  // With the third argument true the writer puts out the alpha channel alone, as an 8-bit picture.
  ASSERT_EQ(WriteBmp(pImage.get(), &out, true, 0), 0);
  const XImageFilesBytes b = XImageFilesStreamBytes(out);
  // 54 header bytes, 256 palette entries of four bytes and 16 pixels. A row of four one-byte
  // pixels needs no padding. The pixels therefore start at 54 + 1024 = 1078.
  ASSERT_EQ(b.size(), 1094u);
  EXPECT_EQ(XImageFilesU32(b, 2), 1094u);
  EXPECT_EQ(XImageFilesU32(b, 10), 1078u);
  EXPECT_EQ(XImageFilesU16(b, 28), 8u);
  EXPECT_EQ(XImageFilesU32(b, 46), 256u);
  EXPECT_EQ(XImageFilesU32(b, 50), 256u);
  // Entry i is the grey (i, i, i) followed by a zero byte, so a palette index shows as its own
  // brightness. The first, the last and one entry between them stand for the table.
  for (uint32_t i : {0u, 7u, 255u}) {
    EXPECT_EQ(b[54 + 4 * i], i);
    EXPECT_EQ(b[54 + 4 * i + 1], i);
    EXPECT_EQ(b[54 + 4 * i + 2], i);
    EXPECT_EQ(b[54 + 4 * i + 3], 0);
  }
  // The rows are already in the stored order, so pixel i of the file is pixel i of the image.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(b[1078 + i], 4 * i + 3) << i;

  // The same image in 24 bits drops alpha and reverses the colour bytes.
  XLocalMemoryStream out24;
  ASSERT_EQ(WriteBmp(pImage.get(), &out24, false, 0), 0);
  const XImageFilesBytes c = XImageFilesStreamBytes(out24);
  // Four pixels of three bytes make 12, already a multiple of four, so four rows give 48 bytes.
  ASSERT_EQ(c.size(), 54u + 48u);
  // The first pixel is stored as 0, 1, 2, 3 and comes out as 2, 1, 0. The next byte is 6, the
  // third byte of the second pixel, which shows that the alpha 3 was skipped.
  EXPECT_EQ((XImageFilesBytes{c[54], c[55], c[56], c[57]}), (XImageFilesBytes{2, 1, 0, 6}));

  // An A8 image has no colour to write, so it takes the palette form even when alpha was not asked
  // for. Its row of two bytes is padded to four with zeros.
  XImageRef pA8 = xstest::MakeImage(XImage::kImageFormat_A8, 2, 1);
  pA8->GetWritableData()[0] = 9;
  pA8->GetWritableData()[1] = 200;
  XLocalMemoryStream outA8;
  ASSERT_EQ(WriteBmp(pA8.get(), &outA8, false, 0), 0);
  const XImageFilesBytes d = XImageFilesStreamBytes(outA8);
  ASSERT_EQ(d.size(), 1078u + 4u);
  EXPECT_EQ((XImageFilesBytes(d.begin() + 1078, d.end())), (XImageFilesBytes{9, 200, 0, 0}));
}

TEST(XImageFilesTest, BmpLevelsHalveDownToOnePixel) {
  // The four levels are 10 x 4, 5 x 2, 2 x 1 and 1 x 1. Each side is halved rounding down and
  // stops at 1, so the height is already 1 at level 2 and stays there.
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 10, 4, 4);
  XLocalMemoryStream out;
  ASSERT_EQ(WriteBmp(pImage.get(), &out, false, 3), 0);
  const XImageFilesBytes b = XImageFilesStreamBytes(out);
  EXPECT_EQ(XImageFilesU32(b, 18), 1u);
  EXPECT_EQ(XImageFilesU32(b, 22), 1u);
  // One pixel of three bytes and one pad byte.
  EXPECT_EQ(b.size(), 54u + 4u);
}

TEST(XImageFilesTest, BmpSixteenBitRowsAreConvertedToTheFilesLayout) {
  struct Case {
    int32_t iFormat;
    // The pixel as a 16-bit number with red in the lowest five bits, the reverse of the file's
    // order. For example 0x801F is the alpha bit and red 31; red moves up to bits 10 to 14, giving
    // 0x7C00, and the alpha bit is dropped.
    uint16_t uPixel;
    uint16_t uExpected;  // 5-5-5 with blue lowest
  } const kCases[] = {
      {XImage::kImageFormat_A1R5G5B5, 0x801F, 0x7C00},      // pure red
      {XImage::kImageFormat_X1R5G5B5, 0x7C00, 0x001F},      // pure blue
      {XImage::kImageFormat_A1R5G5B5, 0x03E0, 0x03E0},      // pure green stays
      {XImage::kImageFormat_R5G6B5, 0x001F, 0x7C00},        // red
      {XImage::kImageFormat_R5G6B5, 0x07E0, 0x03E0},        // green, top five bits
      {XImage::kImageFormat_R5G6B5, 0xF800, 0x001F},        // blue
  };
  // A plain 16-bit BMP has five bits for each colour, so the 5-6-5 cases lose the lowest bit of
  // green: 0x07E0 is green 63, which becomes 31, or 0x03E0.
  for (const Case& c : kCases) {
    XImageRef pImage = xstest::MakeImage(c.iFormat, 1, 1);
    // Pixels are stored low byte first.
    pImage->GetWritableData()[0] = static_cast<uint8_t>(c.uPixel);
    pImage->GetWritableData()[1] = static_cast<uint8_t>(c.uPixel >> 8);
    XLocalMemoryStream out;
    ASSERT_EQ(WriteBmp(pImage.get(), &out, false, 0), 0);
    const XImageFilesBytes b = XImageFilesStreamBytes(out);
    // 54 header bytes, one two-byte pixel and two pad bytes, which are checked to be zero below.
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(XImageFilesU16(b, 28), 16u);
    EXPECT_EQ(XImageFilesU16(b, 54), c.uExpected) << c.iFormat << " " << c.uPixel;
    EXPECT_EQ(XImageFilesU16(b, 56), 0u);
  }
}

TEST(XImageFilesTest, BmpRefusesFormatsAndLevelsItCannotWriteBeforeWritingAnything) {
  XImageRef pDxt = xstest::MakeImage(XImage::kImageFormat_DXT1, 4, 4);
  XLocalMemoryStream out;
  // This refusal comes before the capture below is set up, so it is not part of the count of two
  // at the end.
  EXPECT_EQ(WriteBmp(pDxt.get(), &out, false, 0), E_FAIL);
  EXPECT_EQ(out.GetDataSize(), 0u);

  // A level beyond the described ones, and an image whose data is shorter
  // than its level says, would read outside the pixels.
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 4, 4);
  QebAssertCapture capture;
  EXPECT_EQ(WriteBmp(pImage.get(), &out, false, 1), E_FAIL);
  // A 4 x 4 image of three bytes per pixel needs 48 bytes. Leaving 20 makes the data contradict
  // the size and the stride, and the writer has to notice before it emits a header.
  XMFImpl::Resize(&pImage->m_Data, 20, 1, 0);
  EXPECT_EQ(WriteBmp(pImage.get(), &out, false, 0), E_FAIL);
  EXPECT_EQ(out.GetDataSize(), 0u);
  EXPECT_EQ(capture.Count(), 2u);
}

TEST(XImageFilesTest, OnlyTheFiveDepthFormatsAreDepthFormats) {
  // The depth formats are the run from 32 to 36, and 40 is the last value accepted without a
  // complaint.
  for (uint32_t u = 0; u < 41; ++u) EXPECT_EQ(IsDepthFormat(u), u >= 32 && u <= 36) << u;
  QebAssertCapture capture;
  // An unknown value answers false and also raises an assertion, so extending the format list
  // means extending this function as well.
  EXPECT_FALSE(IsDepthFormat(41));
  EXPECT_TRUE(capture.HasExpression("New image format added"));
}

TEST(XImageFilesTest, PngIsWrittenTopRowFirstWithOpaqueAlpha) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 3, 2);
  XImageFilesSetPitch(*pImage, 12);
  uint8_t* p = pImage->GetWritableData();
  // The padding bytes hold 19 to 21 and 31 to 33. None of them occurs in the expected pixels, so a
  // writer that ignored the stride would fail here.
  for (uint32_t i = 0; i < 24; ++i) p[i] = static_cast<uint8_t>(10 + i);
  // The pointer has to be null on entry; a later test shows that a non-null one is refused.
  uint8_t* pBuffer = nullptr;
  uint32_t uCount = 0;
  ASSERT_EQ(WritePNGToMemory(pImage.get(), &pBuffer, &uCount), 0);
  ASSERT_NE(pBuffer, nullptr);
  std::vector<uint8_t> decoded;
  unsigned w = 0, h = 0;
  // Decoding to RGBA gives four bytes per pixel whatever colour type the file uses, with alpha 255
  // where the file has none.
  ASSERT_EQ(lodepng::decode(decoded, w, h, pBuffer, uCount, LCT_RGBA, 8), 0u);
  // The buffer belongs to the caller, who gives it back with free.
  std::free(pBuffer);
  ASSERT_EQ(w, 3u);
  ASSERT_EQ(h, 2u);
  // The top row is the image's second stored row, which starts at byte 12.
  const std::vector<uint8_t> kExpected = {22, 23, 24, 255, 25, 26, 27, 255, 28, 29, 30, 255,
                                          10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
  EXPECT_EQ(decoded, kExpected);

  // The stream form writes the same file.
  XLocalMemoryStream out;
  ASSERT_EQ(WritePNGToStream(pImage.get(), &out), 0);
  EXPECT_EQ(out.GetDataSize(), uCount);
  EXPECT_EQ(WritePNGToStream(pImage.get(), nullptr), E_FAIL);
}

TEST(XImageFilesTest, PngReadGivesOneLevelOfA8R8G8B8WithRowsFlipped) {
  XImageRef pSource = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 2, 3);
  uint8_t* p = pSource->GetWritableData();
  for (uint32_t i = 0; i < 24; ++i) p[i] = static_cast<uint8_t>(100 + i);
  XLocalMemoryStream out;
  ASSERT_EQ(WritePNGToStream(pSource.get(), &out), 0);

  // The target starts with another format, another size and three levels, so a field which the
  // read forgot to set would keep a value that the checks below reject.
  XImageRef pRead = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 7, 7, 3);
  ASSERT_EQ(ReadPNGFromMemory(pRead.get(), out.GetData(), out.GetDataSize()), 0);
  EXPECT_EQ(pRead->m_Format, XImage::kImageFormat_A8R8G8B8);
  EXPECT_EQ(pRead->m_Width, 2);
  EXPECT_EQ(pRead->m_Height, 3);
  EXPECT_EQ(pRead->m_MipLevels, 3);  // untouched
  // After a read the stride and offset arrays describe one level although m_MipLevels still says
  // 3. The array counts, not m_MipLevels, tell how many levels have pixels.
  ASSERT_EQ(pRead->GetStrideCount(), 1u);
  ASSERT_EQ(pRead->GetOffsetCount(), 1u);
  EXPECT_EQ(pRead->GetStride(0), 8u);
  EXPECT_EQ(pRead->GetOffset(0), 0u);
  ASSERT_EQ(pRead->GetDataSize(), 24u);
  // Writing flips the rows and reading flips them again, so the stored bytes come back in their
  // first order. The alphas differ from pixel to pixel and must survive exactly.
  EXPECT_EQ(std::memcmp(pRead->GetData(), pSource->GetData(), 24), 0);
}

TEST(XImageFilesTest, PngWritingAndReadingRefuseWhatTheyCannotDo) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 2, 2);
  // A non-null pointer on entry may be a buffer the caller still holds, and overwriting it would
  // lose it. The call fails and leaves both the pointer and the count alone.
  uint8_t kHeld = 0;
  uint8_t* pBuffer = &kHeld;
  uint32_t uCount = 5;
  EXPECT_EQ(WritePNGToMemory(pImage.get(), &pBuffer, &uCount), E_FAIL);
  EXPECT_EQ(pBuffer, &kHeld);
  EXPECT_EQ(uCount, 5u);

  XImageRef pA8 = xstest::MakeImage(XImage::kImageFormat_A8, 2, 2);
  // Set back to null so that the format is the one remaining reason to fail.
  pBuffer = nullptr;
  EXPECT_EQ(WritePNGToMemory(pA8.get(), &pBuffer, &uCount), E_FAIL);
  EXPECT_EQ(pBuffer, nullptr);

  // Garbage, a truncated file and a header naming a picture too large for an
  // image leave the image as it was.
  std::vector<uint8_t> png;
  ASSERT_EQ(lodepng::encode(png, std::vector<uint8_t>(16, 7), 2, 2), 0u);
  // Valid headers (checksums remade) naming a side above 65535, and a
  // picture of 10000 x 10000 (400 MB decoded).
  auto resized = [&png](uint32_t w, uint32_t h) {
    // A PNG opens with an 8-byte signature, then the header chunk's length and type at 8 and 12,
    // so width and height sit at 16 and 20, highest byte first. 70000 is 0x00011170 and is written
    // as 00 01 11 70.
    std::vector<uint8_t> out = png;
    for (int i = 0; i < 4; ++i) {
      out[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
      out[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    // The checksum covers the changed bytes. Without remaking it the file would be turned down for
    // a bad checksum before its size mattered.
    lodepng_chunk_generate_crc(out.data() + 8);
    return out;
  };
  const std::vector<uint8_t> wide = resized(70000, 1);
  const std::vector<uint8_t> huge = resized(10000, 10000);
  unsigned uInspectW = 0, uInspectH = 0;
  lodepng::State inspectState;
  // Shows that lodepng itself accepts the edited header and sees the width of 70000.
  ASSERT_EQ(lodepng_inspect(&uInspectW, &uInspectH, &inspectState, wide.data(), wide.size()), 0u);
  ASSERT_EQ(uInspectW, 70000u);
  const uint8_t kGarbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const uint8_t* pData;
    uint32_t uSize;
  } const kCases[] = {{kGarbage, sizeof(kGarbage)},
                      {png.data(), static_cast<uint32_t>(png.size() / 2)},
                      {wide.data(), static_cast<uint32_t>(wide.size())},
                      {huge.data(), static_cast<uint32_t>(huge.size())},
                      {png.data(), 0}};
  // After each failure the image must still be 2 x 2 with three bytes per pixel, 12 bytes in all.
  // A read that changed the format or the size before decoding would be caught here.
  for (const Case& c : kCases) {
    QebAssertCapture capture;
    EXPECT_EQ(ReadPNGFromMemory(pImage.get(), c.pData, c.uSize), E_FAIL) << c.uSize;
    EXPECT_EQ(pImage->m_Width, 2);
    EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
    EXPECT_EQ(pImage->GetDataSize(), 12u);
  }
}

// Interlaced files, other bit depths and palettes read as RGBA; a pixel
// stream that inflates to more than its header's picture is refused before
// it is inflated further.
TEST(XImageFilesTest, PngPixelStreamsAreReadUpToTheSizeTheirHeaderGives) {
  // 5 x 3 RGBA with distinct pixels: every Adam7 pass has pixels.
  std::vector<uint8_t> rgba(5 * 3 * 4);
  // Because 7 is odd, the 60 values stay distinct when cut to a byte, so a swapped pixel or
  // channel cannot go unnoticed.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + 1);
  struct Case {
    const char* pszName;
    LodePNGColorType eType;
    unsigned uDepth;
    unsigned uInterlace;
  } const kCases[] = {{"plain RGBA 8", LCT_RGBA, 8, 0},  {"interlaced RGBA 8", LCT_RGBA, 8, 1},
                      {"interlaced RGBA 16", LCT_RGBA, 16, 1}, {"RGB 16", LCT_RGB, 16, 0},
                      {"interlaced grey 1", LCT_GREY, 1, 1}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> source = rgba;
    // One bit of grey holds nothing but black and white, so the source is rebuilt from values that
    // survive the encoding: pixels 0, 3, 6 and so on are white, the others black, all opaque.
    if (c.eType == LCT_GREY)  // black and white only
      for (size_t i = 0; i < source.size(); ++i) source[i] = (i % 4 == 3 || (i / 4) % 3 == 0) ? 255 : 0;
    // info_raw describes the bytes handed to the encoder and info_png the form wanted in the file.
    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = c.eType;
    state.info_png.color.bitdepth = c.uDepth;
    state.info_png.interlace_method = c.uInterlace;
    // Left on, this option lets lodepng choose a smaller colour type that fits the pixels, and the
    // case would no longer test the type it names.
    state.encoder.auto_convert = 0;
    std::vector<uint8_t> png;
    ASSERT_EQ(lodepng::encode(png, source.data(), 5, 3, state), 0u) << c.pszName;
    XImageRef pImage(XImage::Create());
    ASSERT_EQ(ReadPNGFromMemory(pImage.get(), png.data(), static_cast<uint32_t>(png.size())), 0) << c.pszName;
    // The result is 5 x 3 x 4 = 60 bytes whatever the depth of the file.
    ASSERT_EQ(pImage->GetDataSize(), source.size()) << c.pszName;
    // Row 0 of the image is the file's last row; RGB files read opaque.
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 5; ++x)
        for (uint32_t k = 0; k < 4; ++k) {
          // For y = 0, x = 0 and k = 0 the expected byte is source[40], the start of the last row.
          // The 16-bit cases give back the same bytes, since widening a byte to 16 bits and
          // narrowing it again loses nothing.
          const uint8_t uWant = (c.eType == LCT_RGB && k == 3) ? 255 : source[((2 - y) * 5 + x) * 4 + k];
          ASSERT_EQ(pImage->GetData()[(y * 5 + x) * 4 + k], uWant) << c.pszName << " " << x << "," << y;
        }
  }

  // A 1 x 1 header whose pixel stream inflates to 4 MB.
  std::vector<uint8_t> tiny;
  ASSERT_EQ(lodepng::encode(tiny, std::vector<uint8_t>(4, 9), 1, 1), 0u);
  // 8 bytes of signature and 25 of header chunk: length, type, 13 bytes of data and checksum.
  std::vector<uint8_t> bomb(tiny.begin(), tiny.begin() + 33);  // signature and header
  std::vector<uint8_t> stream;
  ASSERT_EQ(lodepng::compress(stream, std::vector<uint8_t>(4u << 20, 0)), 0u);
  unsigned char* pChunks = nullptr;
  size_t uChunks = 0;
  // Each call enlarges the buffer and appends a complete chunk with a valid checksum, so the
  // amount of pixel data is what is wrong with this file.
  ASSERT_EQ(lodepng_chunk_create(&pChunks, &uChunks, static_cast<unsigned>(stream.size()), "IDAT", stream.data()), 0u);
  ASSERT_EQ(lodepng_chunk_create(&pChunks, &uChunks, 0, "IEND", nullptr), 0u);
  bomb.insert(bomb.end(), pChunks, pChunks + uChunks);
  // The chunk buffer was allocated by lodepng and is copied into the vector first.
  std::free(pChunks);
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 2, 2);
  {
    QebAssertCapture capture;
    EXPECT_EQ(ReadPNGFromMemory(pImage.get(), bomb.data(), static_cast<uint32_t>(bomb.size())), E_FAIL);
  }
  EXPECT_EQ(pImage->m_Width, 2);
  EXPECT_EQ(pImage->GetDataSize(), 12u);
}

TEST(XImageFilesTest, UrlEscapingEncodesEveryByteButTheUnreservedOnes) {
  struct Case {
    const char* pszPlain;
    const char* pszEncoded;
  } const kCases[] = {
      {"a b&c", "a%20b%26c"},
      {"\n", "%0a"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"\xff/", "%ff%2f"},
      {"", ""},
  };
  // Each pair is checked in both directions. The byte 0xff must be handled as unsigned to give
  // %ff, and the hex digits are written in lower case.
  for (const Case& c : kCases) {
    EXPECT_STREQ(QebUrlEncode(c.pszPlain).c_str(), c.pszEncoded);
    EXPECT_STREQ(QebUrlDecode(c.pszEncoded).c_str(), c.pszPlain);
  }
  // The encoder leaves A as it is, but the decoder accepts any escaped byte.
  EXPECT_STREQ(QebUrlDecode("%41").c_str(), "A");
  // The g is used up as the failed second digit and does not appear in the result, while the
  // character after it does.
  EXPECT_STREQ(QebUrlDecode("%4g!").c_str(), "\x04!");  // a bad digit ends the number
  // The string ends after one digit, and that digit alone gives the value 2. A percent sign with
  // no digit after it adds nothing.
  const XString strTail = QebUrlDecode("ab%2");
  ASSERT_EQ(strTail.GetLength(), 3u);
  EXPECT_EQ(strTail.c_str()[2], '\x02');
  EXPECT_STREQ(QebUrlDecode("ab%").c_str(), "ab");
  // A decoded zero byte is kept inside the string, so the length has to come from GetLength; a C
  // string function would stop at once.
  const XString strZero = QebUrlDecode("%00x");
  ASSERT_EQ(strZero.GetLength(), 2u);
  EXPECT_EQ(strZero.c_str()[1], 'x');
}

TEST(XImageFilesTest, ScreenTextKeepsItsFourItemArraysInStep) {
  XScreenText* pText = xstest::New<XScreenText>();
  ASSERT_NE(pText, nullptr);
  // The return value is the index of the new item, which is the same in all four arrays while they
  // are in step.
  EXPECT_EQ(pText->AddText("one", XCoord2f{1.0f, 2.0f}, 12, XColor4f{1, 0, 0, 1}), 0u);
  EXPECT_EQ(pText->AddText("two", XCoord2f{3.0f, 4.0f}, 14, XColor4f{0, 1, 0, 1}), 1u);
  ASSERT_EQ(pText->m_Text->GetElementCount(), 2u);
  // The arrays hand out untyped memory, so each cast must name the type that array stores:
  // XString, XCoord2f, uint16_t and XColor4f.
  EXPECT_STREQ(reinterpret_cast<const XString*>(pText->m_Text->GetElements())[1].c_str(), "two");
  EXPECT_EQ(reinterpret_cast<const XCoord2f*>(pText->m_Position->GetElements())[1], (XCoord2f{3.0f, 4.0f}));
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(pText->m_FontSize->GetElements())[0], 12);
  EXPECT_EQ(reinterpret_cast<const XColor4f*>(pText->m_Color->GetElements())[1], (XColor4f{0, 1, 0, 1}));

  pText->Clear();
  EXPECT_EQ(pText->m_Text->GetElementCount(), 0u);
  EXPECT_EQ(pText->m_Position->GetElementCount(), 0u);
  EXPECT_EQ(pText->m_FontSize->GetElementCount(), 0u);
  EXPECT_EQ(pText->m_Color->GetElementCount(), 0u);

  // Arrays out of step are reported once each, and every one still grows.
  XMFImpl::Resize(&pText->m_FontSize, 2, sizeof(uint16_t), 0);
  XMFImpl::Resize(&pText->m_Color, 1, sizeof(XColor4f), 0);
  QebAssertCapture capture;
  // The index comes from the text array, hence 0, although the new font size lands at index 2 and
  // the new colour at index 1.
  EXPECT_EQ(pText->AddText("x", XCoord2f{}, 1, XColor4f{}), 0u);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_EQ(pText->m_Text->GetElementCount(), 1u);
  EXPECT_EQ(pText->m_FontSize->GetElementCount(), 3u);
  EXPECT_EQ(pText->m_Color->GetElementCount(), 2u);
  pText->Release();
}

}  // namespace
