/*
 * Checks an image's defaults, the layout of its levels, its alpha analysis, colour keying,
 * rescaling and its storage in files. Most tests make an image with its levels already laid out,
 * fill it with known bytes, call one operation and compare the format, size and bytes that result.
 * The operations rely on width, height, format, strides and data agreeing with one another, and
 * one test breaks that agreement to show that they then leave the image alone. The expected sizes
 * and offsets follow from the block, tile and bit sizes of the formats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using ImageBytes = std::vector<uint8_t>;

// Takes the whole data block, so an image with several levels gives them all, one after another.
ImageBytes XImageTestBytes(const XImage& rImage) {
  return ImageBytes(rImage.GetData(), rImage.GetData() + rImage.GetDataSize());
}

// The byte count must match the image's full data size. An ASSERT in a helper leaves the helper
// and not the test, and it needs a void return type.
void XImageTestFill(XImage& rImage, const ImageBytes& bytes) {
  ASSERT_EQ(rImage.GetDataSize(), bytes.size());
  std::memcpy(rImage.GetWritableData(), bytes.data(), bytes.size());
}

TEST(XImageTest, ANewImageHasItsDefaultsAndASerialNumber) {
  XImageRef pA(xstest::New<XImage>());
  XImageRef pB(xstest::New<XImage>());
  EXPECT_EQ(pA->m_Width, 0);
  EXPECT_EQ(pA->m_Depth, 1);
  EXPECT_EQ(pA->m_NumSlices, 1);
  EXPECT_EQ(pA->m_MipLevels, 1);
  EXPECT_EQ(pA->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(pA->m_Compression, kCompressionOpUseBest);
  EXPECT_EQ(pA->GetDataSize(), 0u);
  EXPECT_EQ(pA->m_pPalette, nullptr);
  // Serial numbers are 16 bits wide. The cast keeps the difference at 1 when the counter wraps
  // from 65535 to 0. It also means that no other image may be created between the two.
  EXPECT_EQ(static_cast<uint16_t>(pB->m_uSerial - pA->m_uSerial), 1);
  // GetName does not answer with m_Name; the two are separate.
  pA->m_Name = "named";
  EXPECT_STREQ(pA->GetName().c_str(), "");

  XImageRef pPaletteImage(xstest::New<XImage>());
  XPalette* pPalette = xstest::New<XPalette>();
  EXPECT_EQ(pPalette->m_Format, kPaletteFormat_R8G8B8A8);
  EXPECT_EQ(pPalette->m_IndexSize, 0);
  pPalette->Release();
}

TEST(XImageTest, LevelSizesFollowTheFormatsRules) {
  struct Case {
    int32_t iFormat;
    uint32_t uWidth, uHeight;
    uint32_t uStride;
    // Block formats round the size up to whole blocks: DXT1 at 5 x 3 is 2 x 1 blocks of 8 bytes,
    // so both the stride and the size are 16. The 4-bit format rounds down instead: 7 pixels are
    // 28 bits, which gives 3 bytes.
    uint64_t uSize;
  } const kCases[] = {
      {XImage::kImageFormat_DXT1, 5, 3, 16, 16},
      {XImage::kImageFormat_DXT5, 1, 1, 16, 16},
      {XImage::kImageFormat_DXT3, 8, 8, 32, 64},
      {XImage::kImageFormat_R8G8B8, 5, 3, 15, 45},
      {XImage::kImageFormat_A8R8G8B8, 3, 2, 12, 24},
      {XImage::kImageFormat_P4, 7, 1, 3, 3},
      {12, 5, 5, 32, 256},  // tiles 4 x 4 of 32 bits: 8 x 8
      {17, 5, 5, 8, 64},    // tiles 8 x 4 of 8 bits: 8 x 8
      {XImage::kImageFormat_NgcCMPR, 5, 5, 4, 32},   // one 8 x 8 tile of four DXT1 blocks
      {XImage::kImageFormat_NgcCMPR, 16, 9, 8, 128},  // 2 x 2 tiles
  };
  for (const Case& c : kCases) {
    // 99 is none of the expected results, so an output that was never written is noticed.
    uint32_t uStride = 99;
    uint64_t uSize = 99;
    XImage::GetLevelSize(c.uWidth, c.uHeight, XImage::BitsPerPixel(c.iFormat), c.iFormat, uStride, uSize);
    EXPECT_EQ(uStride, c.uStride) << c.iFormat << " " << c.uWidth << "x" << c.uHeight;
    EXPECT_EQ(uSize, c.uSize) << c.iFormat << " " << c.uWidth << "x" << c.uHeight;
  }
  QebAssertCapture capture;
  // Both values fall back to 24 bits. The check after them needs the assertion to have been raised
  // at least once.
  EXPECT_EQ(XImage::BitsPerPixel(26), 24u);
  EXPECT_EQ(XImage::BitsPerPixel(41), 24u);
  EXPECT_TRUE(capture.HasExpression("Unknown ImageFormat!"));
}

TEST(XImageTest, LevelsFollowEachOtherAndHalveDownToOnePixel) {
  XImageRef pBig = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 256, 256, 9);
  ASSERT_EQ(pBig->GetStrideCount(), 9u);
  // The row halves from 1024 bytes to 4, which is one pixel at level 8.
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(pBig->GetStride(i), 1024u >> i) << i;
  EXPECT_EQ(pBig->GetOffset(0), 0u);
  // Level 0 takes 256 x 256 x 4 = 262144 bytes and level 1 a quarter of that, 65536, so level 2
  // starts at 327680. All nine levels add up to 349524.
  EXPECT_EQ(pBig->GetOffset(1), 262144u);
  EXPECT_EQ(pBig->GetOffset(2), 327680u);
  EXPECT_EQ(pBig->GetDataSize(), 349524u);

  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 4, 1, 3);
  EXPECT_EQ(pImage->GetOffset(1), 16u);  // 4 x 1
  EXPECT_EQ(pImage->GetOffset(2), 24u);  // 2 x 1
  EXPECT_EQ(pImage->GetStride(2), 4u);   // 1 x 1
  // 16 + 8 + 4. The height is 1 from the start and is not halved to 0.
  EXPECT_EQ(pImage->GetDataSize(), 28u);
  pImage->m_NumSlices = 6;  // a cube: six chains
  ASSERT_TRUE(pImage->AllocateLevels(true));
  EXPECT_EQ(pImage->GetDataSize(), 6u * 28u);
  // Level 0 alone would need 14.4 billion bytes, more than 32 bits can count, so the size must be
  // computed in 64 bits before it is compared with the cap. A refusal keeps the old data, although
  // the width and height fields already hold the new numbers.
  pImage->m_Width = 60000;
  pImage->m_Height = 60000;
  EXPECT_FALSE(pImage->AllocateLevels(true, 1u << 20));  // beyond the cap: nothing allocated
  EXPECT_EQ(pImage->GetDataSize(), 6u * 28u);
}

TEST(XImageTest, AlphaKindsOfTrueColourAndIndexedImages) {
  struct Case {
    ImageBytes alphas;
    // Kind 0 means fully opaque, 2 means that the alphas are 0 or 255 with at least one 0, and 1
    // means that some alpha lies between. One value of 128 is enough to make it 1.
    uint32_t uKind;
  } const kCases[] = {{{255, 255}, 0}, {{0, 255}, 2}, {{255, 128}, 1}, {{0, 0}, 2}};
  for (const Case& c : kCases) {
    XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 2, 1);
    XImageTestFill(*pImage, {9, 9, 9, c.alphas[0], 9, 9, 9, c.alphas[1]});
    pImage->m_Flags = 0x81;  // other bits are kept
    pImage->AnalyseAlpha();
    EXPECT_EQ(pImage->GetAlphaKind(), c.uKind);
    // The kind is kept in the two flag bits of mask 6, and analysing must leave the rest of
    // m_Flags alone.
    EXPECT_EQ(pImage->m_Flags & ~6u, 0x81u);
  }
  // Kind 1 comes from the format here; the test sets no pixel values.
  XImageRef pA8 = xstest::MakeImage(XImage::kImageFormat_A8, 2, 2);
  pA8->AnalyseAlpha();
  EXPECT_EQ(pA8->GetAlphaKind(), 1u);

  // Indexed: the looked-up alphas decide; 4-bit images hold two per byte.
  XPalette* pPalette = xstest::New<XPalette>();
  // Sixteen entries of four bytes, alpha last. All are opaque until entry 5 is made transparent
  // below.
  uint8_t* pEntries = XMFImpl::Resize(&pPalette->m_Data, 16 * 4, 1, XMFImpl::kDiscard);
  const uint8_t kOpaque[4] = {1, 2, 3, 255};
  for (uint32_t i = 0; i < 16; ++i) std::memcpy(pEntries + i * 4, kOpaque, 4);
  pEntries[5 * 4 + 3] = 0;
  XImageRef pP4 = xstest::MakeImage(XImage::kImageFormat_P4, 2, 1);
  pP4->SetPalette(pPalette);
  XImageTestFill(*pP4, {0x15});  // indices 1 and 5
  pP4->AnalyseAlpha();
  EXPECT_EQ(pP4->GetAlphaKind(), 2u);
  // Both pixels now use entry 1. The transparent entry 5 is still in the palette but no pixel
  // refers to it, and the kind found before has to be cleared.
  XImageTestFill(*pP4, {0x11});
  pP4->AnalyseAlpha();
  EXPECT_EQ(pP4->GetAlphaKind(), 0u);

  // A palette of the wrong size is refused, not indexed.
  XImageRef pP8 = xstest::MakeImage(XImage::kImageFormat_P8, 2, 1);
  // An 8-bit image needs 256 entries, or 1024 bytes, and this palette has 64. Index 200 would look
  // for its alpha at byte 803.
  pP8->SetPalette(pPalette);
  XImageTestFill(*pP8, {200, 255});
  QebAssertCapture capture;
  pP8->AnalyseAlpha();
  EXPECT_EQ(pP8->GetAlphaKind(), 0u);
  EXPECT_TRUE(capture.HasExpression("uCount == uPaletteEntryCount * 4"));
  pPalette->Release();
}

TEST(XImageTest, InconsistentLayoutsAreNotRead) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 4, 4);
  XImageTestFill(*pImage, ImageBytes(64, 128));
  // At this width the level would need 400 x 4 x 4 = 6400 bytes, and 64 are there. The alphas of
  // 128 would give kind 1 if they were read, so kind 0 shows that they were not.
  pImage->m_Width = 400;  // the data no longer fits the size
  pImage->AnalyseAlpha();
  EXPECT_EQ(pImage->GetAlphaKind(), 0u);
  // The request is dropped as a whole: the width stays 400 and does not become 2.
  pImage->Rescale(2, 2);
  EXPECT_EQ(pImage->m_Width, 400);
  const float key[3] = {1, 1, 1};
  pImage->m_Format = XImage::kImageFormat_R8G8B8;
  pImage->ApplyColourKey(key);
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
}

TEST(XImageTest, AColourKeyMakesKeyedPixelsTransparent) {
  const float key[3] = {1.0f, 0.0f, 1.0f};  // 255, 0, 255
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 2, 1);
  XImageTestFill(*pImage, {1, 2, 3, 4, 5, 6});
  // No pixel matches, so the image keeps three bytes per pixel and gains no alpha channel.
  pImage->ApplyColourKey(key);
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(XImageTestBytes(*pImage), (ImageBytes{1, 2, 3, 4, 5, 6}));

  XImageTestFill(*pImage, {255, 0, 255, 4, 5, 6});
  // One match converts the whole image to four bytes per pixel. The keyed pixel becomes zero in
  // colour as well as alpha, the other gets alpha 255, and the alpha kind is set in the same call.
  pImage->ApplyColourKey(key);
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_A8R8G8B8);
  EXPECT_EQ(pImage->GetAlphaKind(), 2u);
  EXPECT_EQ(pImage->GetStride(0), 8u);
  EXPECT_EQ(XImageTestBytes(*pImage), (ImageBytes{0, 0, 0, 0, 4, 5, 6, 255}));

  // A fraction truncates to 0 before it is scaled.
  const float halfKey[3] = {0.5f, 0.5f, 0.5f};
  // Because of the truncation the key 0.5 means 0 and not 127, and so it matches black.
  XImageRef pBlack = xstest::MakeImage(XImage::kImageFormat_R8G8B8, 1, 1);
  XImageTestFill(*pBlack, {0, 0, 0});
  pBlack->ApplyColourKey(halfKey);
  EXPECT_EQ(XImageTestBytes(*pBlack), (ImageBytes{0, 0, 0, 0}));
}

TEST(XImageTest, RescaleResamplesOrHalvesByFormat) {
  XImageRef pRgba = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 8, 8, 4);
  ImageBytes pixels(pRgba->GetDataSize());
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : 100;
  XImageTestFill(*pRgba, pixels);
  pRgba->Rescale(4, 4);
  // Rescaling leaves a single level; the three smaller ones are not rebuilt.
  EXPECT_EQ(pRgba->m_MipLevels, 1);
  ASSERT_EQ(pRgba->GetDataSize(), 64u);
  // A constant plane stays near its value (Lanczos3 weights are not normalised).
  for (uint32_t i = 0; i < 64; i += 4) EXPECT_NEAR(pRgba->GetData()[i], 100, 3) << i;

  // Palette indices cannot be averaged, since the number between two indices names an unrelated
  // colour. Halving therefore keeps every second pixel of every second row: the new (x, y) is the
  // old (2x, 2y), whose index is 2x + 6y.
  XImageRef pP8 = xstest::MakeImage(XImage::kImageFormat_P8, 64, 64);
  ImageBytes indices(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) indices[y * 64 + x] = static_cast<uint8_t>(x + 3 * y);
  XImageTestFill(*pP8, indices);
  XPalette* pPalette = xstest::New<XPalette>();
  pP8->SetPalette(pPalette);
  // The image holds its own reference, so the palette outlives this release.
  pPalette->Release();
  QebAssertCapture capture;
  pP8->Rescale(32, 32);
  ASSERT_EQ(pP8->GetDataSize(), 32u * 32u);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      ASSERT_EQ(pP8->GetData()[y * 32 + x], static_cast<uint8_t>(2 * x + 6 * y)) << x << "," << y;
  // 32 to 24 is not a halving. The assertion is raised, yet the image still takes its new size.
  pP8->Rescale(24, 24);
  EXPECT_TRUE(capture.HasExpression("QebScaleImageP8 not implemented for this size texture and this size target"));
  EXPECT_EQ(XImageTestBytes(*pP8), ImageBytes(24 * 24, 0));  // zeroed, not unwritten

  XImageRef pDxt = xstest::MakeImage(XImage::kImageFormat_DXT1, 8, 8);
  XImageTestFill(*pDxt, ImageBytes(32, 7));
  // Compressed blocks are not resampled: the image shrinks from four blocks to one, which is
  // filled with zeros.
  pDxt->Rescale(4, 4);
  EXPECT_EQ(XImageTestBytes(*pDxt), ImageBytes(8, 0));

  XImageRef p565 = xstest::MakeImage(XImage::kImageFormat_R5G6B5, 2, 2);
  XImageTestFill(*p565, {0x1F, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0x00});  // blue 31, 31, 31, 0
  p565->Rescale(1, 1);
  EXPECT_EQ(XImageTestBytes(*p565), (ImageBytes{23, 0}));  // floor(93 / 4)
}

TEST(XImageTest, ImagesRoundTripThroughBothFileFormats) {
  XImageRef pImage = xstest::MakeImage(XImage::kImageFormat_P8, 3, 2);
  pImage->m_Name = "sky";
  // The fields get values other than their defaults, so one that was lost on the way would be seen
  // as a difference.
  pImage->m_Flags = 4;
  pImage->m_HintFlagsBitField = 0x55;
  pImage->m_Compression = kCompressionOpForceDXT5;
  pImage->m_Modifiable = 1;
  XImageTestFill(*pImage, {1, 2, 3, 4, 5, 6});
  XPalette* pPalette = xstest::New<XPalette>();
  pPalette->m_IndexSize = 8;
  pPalette->m_ApiHandle = 77;
  XMFImpl::Resize(&pPalette->m_Data, 4, 1, XMFImpl::kDiscard)[0] = 9;
  pImage->SetPalette(pPalette);
  pPalette->Release();
  pImage->m_uTextureName = 12;
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    const std::vector<uint8_t> file = xstest::WriteFile(eFormat, pImage.get());
    ASSERT_FALSE(file.empty());
    IXSerializable* pRead = xstest::ReadFile(eFormat, file);
    ASSERT_NE(pRead, nullptr);
    auto* pCopy = static_cast<XImage*>(XContainerFromUnknown(pRead));
    // The palette is a new object: references compare by identity.
    EXPECT_EQ(xstest::DifferingFields(pImage.get(), pCopy), std::vector<std::string>{"Palette"});
    EXPECT_EQ(pCopy->m_uTextureName, 0u);
    ASSERT_NE(pCopy->m_pPalette, nullptr);
    EXPECT_EQ(pCopy->m_pPalette->m_ApiHandle, 0u);  // never stored
    EXPECT_EQ(pCopy->m_pPalette->m_IndexSize, 8);
    // The reference returned by the read belongs to the test, and the copy is not to be used after
    // this.
    pRead->Release();
  }
}

}  // namespace
