// The customise-textures and mip-map actions: sizes by rounding mode and
// limits, the format mapping, the two console targets' steps and their
// marks, filter remapping, the colour key and full mip chains.
#include "qeb/xs/XCustomizeTexturesAction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCalculateMipMapsAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using F = XImage::ImageFormat;

// Holds one counted reference to an action for the length of a test. The constructor takes it and
// the destructor gives it back, so a test that leaves early through an ASSERT still releases its
// action.
template <class T>
struct ActionRef {
  ActionRef() {
    xstest::StartSceneLibrary();
    IXUnknown* pUnknown = T::c_class.CreateInstance();
    pUnknown->AddRef();
    // The cast goes down through IXAction, the same base the destructor releases through.
    p = static_cast<T*>(static_cast<IXAction*>(pUnknown));
  }
  ~ActionRef() { static_cast<IXAction*>(p)->Release(); }
  T* operator->() const { return p; }
  T* p;
};

// Gives the image a palette whose entry i is (i, 100, 200, 255). The first byte names the entry's
// old index, so a test can tell where an entry went, and the distinct 100 and 200 show which
// channels changed places. Indices are unique up to 256 entries.
XPalette* PaletteOf(XImage* pImage, uint32_t uEntries) {
  auto* pPalette = xstest::New<XPalette>();
  pPalette->m_Format = kPaletteFormat_R8G8B8A8;
  uint8_t* p = XMFImpl::Resize(&pPalette->m_Data, uEntries * 4, 1, XMFImpl::kDiscard);
  for (uint32_t i = 0; i < uEntries; ++i) {
    p[i * 4] = static_cast<uint8_t>(i);
    p[i * 4 + 1] = 100;
    p[i * 4 + 2] = 200;
    p[i * 4 + 3] = 255;
  }
  pImage->SetPalette(pPalette);
  // Only the image's reference is left after this, so the returned pointer is borrowed and may be
  // used only while the image keeps the palette.
  pPalette->Release();
  return pPalette;
}

TEST(XCustomizeTexturesActionTest, SizesFollowTheRoundingModeTheSquareFlagAndTheLimits) {
  struct Case {
    uint32_t uRounding, uFlags, w, h, outW, outH;
  };
  // Flag 2 asks for powers of two, flag 1 for a square with the longer side. Mode 0 gives the
  // lower limit, 1 rounds down, 2 to the nearest, 3 up and 4 gives the upper limit. In mode 2 a
  // tie goes down: 96 lies midway between 64 and 128 and becomes 64, while 97 becomes 128. Mode 3
  // would take 5000 to 8192, but the limit holds it at 4096. With flag 1 alone, 300x200 becomes
  // 300x300 with no rounding.
  const Case cases[] = {
      {2, 2, 96, 97, 64, 128}, {2, 2, 3, 300, 2, 256}, {2, 2, 300, 200, 256, 256}, {2, 3, 64, 256, 256, 256},
      {3, 2, 1, 65, 1, 128},   {3, 2, 64, 5000, 64, 4096}, {4, 2, 10, 10, 4096, 4096}, {0, 2, 10, 10, 1, 1},
      {1, 2, 127, 129, 64, 128}, {2, 0, 300, 200, 300, 200}, {2, 1, 300, 200, 300, 300},
  };
  ActionRef<XCustomizeTexturesAction> a;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.uRounding << " flags " << c.uFlags << " " << c.w << "x" << c.h);
    ASSERT_EQ(a->SetRounding(c.uRounding), S_OK);
    a->SetResizeFlags(c.uFlags);
    uint32_t w = c.w, h = c.h;
    a->TargetSize(w, h);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
  }
  // A mode above 4 is refused with a report and the old mode stays.
  QebAssertCapture capture;
  EXPECT_EQ(a->SetRounding(5), E_INVALIDARG);
  // The last case of the loop left mode 2 set, so the refused call must still read back as 2.
  // Adding a case at the end of the table may change this value.
  EXPECT_EQ(a->GetRounding(), 2u);
  EXPECT_TRUE(capture.HasExpression("uRounding <= 4"));
}

TEST(XCustomizeTexturesActionTest, DefaultsResizeImagesButNeverDxtOnes) {
  ActionRef<XCustomizeTexturesAction> a;
  XImageRef p = xstest::MakeImage(F::kImageFormat_R8G8B8, 300, 200);
  ASSERT_EQ(a->Apply(p.get()), S_OK);
  EXPECT_EQ(p->m_Width, 256);
  EXPECT_EQ(p->m_Height, 256);
  EXPECT_EQ(p->GetDataSize(), 256u * 256u * 3u);

  // DXT images: no resizing, conversion or mip levels.
  a->SetConvertFormats(true);
  // Conversion is switched on and DXT5 is mapped to another format on purpose: the unchanged image
  // then shows that DXT data is passed over, not merely that no mapping applied.
  a->SetFormatMapping(F::kImageFormat_DXT5, F::kImageFormat_A8R8G8B8);
  XImageRef d = xstest::MakeImage(F::kImageFormat_DXT5, 300, 200);
  const std::vector<uint8_t> before = xstest::ImageBytes(d.get());
  ASSERT_EQ(a->Apply(d.get()), S_OK);
  EXPECT_EQ(d->m_Width, 300);
  EXPECT_EQ(d->m_Format, F::kImageFormat_DXT5);
  EXPECT_EQ(xstest::ImageBytes(d.get()), before);
  ActionRef<XCalculateMipMapsAction> mips;
  // Passing over a DXT image counts as success here too: the result is S_OK and the image keeps
  // its single level.
  ASSERT_EQ(mips->Apply(d.get()), S_OK);
  EXPECT_EQ(d->m_MipLevels, 1);
}

TEST(XCustomizeTexturesActionTest, SupportedFormatsChooseTheFirstSupportedReplacement) {
  ActionRef<XCustomizeTexturesAction> a;
  const int32_t only[] = {F::kImageFormat_A8R8G8B8};
  ASSERT_EQ(a->SetSupportedFormats(only, 1), S_OK);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_R8G8B8), F::kImageFormat_A8R8G8B8);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_X8R8G8B8), F::kImageFormat_A8R8G8B8);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_A8R8G8B8), F::kImageFormat_A8R8G8B8);
  // kImageFormat_Count stands for "no replacement": none of the supported formats can take the
  // place of DXT3 or A8.
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_DXT3), XImage::kImageFormat_Count);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_A8), XImage::kImageFormat_Count);
  // Formats the table does not know keep their mapping.
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_NgcRGBA8), F::kImageFormat_NgcRGBA8);
  const int32_t console[] = {F::kImageFormat_NgcRGB5A3, F::kImageFormat_P8};
  // A new list rebuilds the mapping and does not add to it: A8R8G8B8, which mapped to itself a
  // moment ago, now goes to NgcRGB5A3.
  a->SetSupportedFormats(console, 2);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_A8R8G8B8), F::kImageFormat_NgcRGB5A3);
  EXPECT_EQ(a->GetFormatMapping(F::kImageFormat_P4), F::kImageFormat_P8);

  // Converting through the mapping; a mapping to "none" leaves the image.
  a->SetConvertFormats(true);
  a->SetResize(false);
  // The console list has overwritten the mapping, so the first list has to be set again before
  // converting.
  a->SetSupportedFormats(only, 1);
  XImageRef p = xstest::MakeImage(F::kImageFormat_R8G8B8, 4, 4);
  ASSERT_EQ(a->Apply(p.get()), S_OK);
  EXPECT_EQ(p->m_Format, F::kImageFormat_A8R8G8B8);
  XImageRef q = xstest::MakeImage(F::kImageFormat_A8, 4, 4);
  ASSERT_EQ(a->Apply(q.get()), S_OK);
  EXPECT_EQ(q->m_Format, F::kImageFormat_A8);
  QebAssertCapture capture;
  EXPECT_EQ(a->SetFormatMapping(41, 0), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("eFrom < kImageFormat_Count"));
}

TEST(XCustomizeTexturesActionTest, PaletteMappingIsStoredWhileSupportedPaletteFormatsAreNotOffered) {
  ActionRef<XCustomizeTexturesAction> a;
  ASSERT_EQ(a->SetPaletteFormatMapping(kPaletteFormat_R8G8B8A8, kPaletteFormat_NgcRGB5A3), S_OK);
  EXPECT_EQ(a->GetPaletteFormatMapping(kPaletteFormat_R8G8B8A8), kPaletteFormat_NgcRGB5A3);
  const int32_t kFormats[] = {kPaletteFormat_R5G6B5};
  // Neither the supported-format offers nor their palette counterparts
  // change any mapping.
  EXPECT_EQ(a->SetSupportedPaletteFormats(kFormats, 1), E_NOTIMPL);
  EXPECT_EQ(a->GetSupportedPaletteFormats(), E_NOTIMPL);
  EXPECT_EQ(a->GetSupportedFormats(), E_NOTIMPL);
  EXPECT_EQ(a->GetPaletteFormatMapping(kPaletteFormat_R8G8B8A8), kPaletteFormat_NgcRGB5A3);
  // A palette format that was never mapped reads back as itself.
  EXPECT_EQ(a->GetPaletteFormatMapping(kPaletteFormat_R5G5B5), kPaletteFormat_R5G5B5);
  QebAssertCapture capture;
  EXPECT_EQ(a->SetPaletteFormatMapping(5, 0), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("eFrom < kPaletteFormat_Count"));
}

TEST(XCustomizeTexturesActionTest, TargetThreeHalvesAlphasAndReordersPalettesOnce) {
  ActionRef<XCustomizeTexturesAction> a;
  a->SetTarget(3);
  a->SetResize(false);
  XImageRef p = xstest::MakeImage(F::kImageFormat_A8R8G8B8, 3, 1);
  uint8_t* px = p->GetWritableData();
  // Alpha is byte 3 of each four-byte texel. The three values pin the rounding: scaling by 128/255
  // and truncating gives 128, 64 and 0. A plain shift would turn 255 into 127, and (a + 1) / 2
  // would turn 1 into 1.
  px[3] = 255;
  px[7] = 128;
  px[11] = 1;
  ASSERT_EQ(a->Apply(p.get()), S_OK);
  EXPECT_EQ(p->GetData()[3], 128);
  EXPECT_EQ(p->GetData()[7], 64);
  EXPECT_EQ(p->GetData()[11], 0);
  EXPECT_NE(p->m_Flags & 0x08, 0);
  // A second pass must leave the finished image alone; halving again would give 64.
  ASSERT_EQ(a->Apply(p.get()), S_OK);
  EXPECT_EQ(p->GetData()[3], 128);

  // Entry 8 moves to 16 (bits 3 and 4 exchanged), 24 stays, red and blue
  // change places and alpha halves.
  XImageRef q = xstest::MakeImage(F::kImageFormat_P8, 2, 2);
  XPalette* pPalette = PaletteOf(q.get(), 256);
  ASSERT_EQ(a->Apply(q.get()), S_OK);
  const uint8_t* e = pPalette->m_Data->GetElements();
  // With red and blue exchanged, the old index is now in byte 2. Index 8 is binary 01000 and 16 is
  // 10000, so they trade places; 24 is 11000 and maps to itself.
  EXPECT_EQ(e[16 * 4 + 2], 8);
  EXPECT_EQ(e[16 * 4 + 0], 200);
  EXPECT_EQ(e[16 * 4 + 3], 128);
  EXPECT_EQ(e[8 * 4 + 2], 16);
  EXPECT_EQ(e[24 * 4 + 2], 24);

  // A palette of 16 entries: entry 8's place would lie past it, so it stays.
  XImageRef r = xstest::MakeImage(F::kImageFormat_P4, 2, 2);
  XPalette* pShort = PaletteOf(r.get(), 16);
  ASSERT_EQ(a->Apply(r.get()), S_OK);
  EXPECT_EQ(pShort->m_Data->GetElementCount(), 64u);
  // Entry 8 would go to 16, one past the last index 15. It keeps its place, yet its red and blue
  // are still exchanged, which is why the index is read from byte 2.
  EXPECT_EQ(pShort->m_Data->GetElements()[8 * 4 + 2], 8);
}

TEST(XCustomizeTexturesActionTest, TargetNineSwizzlesBandsOfBlocksOnceOnAnyRowLength) {
  // A block is 16 bytes wide and 8 rows high. 32 and 2048 are whole numbers of blocks, while 40
  // leaves half a block at the end of each row.
  for (uint16_t uWidth : {uint16_t{32}, uint16_t{2048}, uint16_t{40}}) {
    SCOPED_TRACE(uWidth);
    ActionRef<XCustomizeTexturesAction> a;
    a->SetTarget(9);
    a->SetSwizzle(true);
    a->SetResize(false);
    // 9 rows: one whole band and a partial one.
    XImageRef p = xstest::MakeImage(F::kImageFormat_A8, uWidth, 9);
    uint8_t* px = p->GetWritableData();
    for (uint32_t y = 0; y < 9; ++y)
      for (uint32_t x = 0; x < uWidth; ++x) px[y * uWidth + x] = static_cast<uint8_t>(x * 3 + y * 17);
    const std::vector<uint8_t> before = xstest::ImageBytes(p.get());
    ASSERT_EQ(a->Apply(p.get()), S_OK);
    EXPECT_NE(p->m_Flags & 0x10, 0);
    const uint8_t* out = p->GetData();
    // Block 1's row 2 lies at 128 + 2 * 16.
    EXPECT_EQ(std::memcmp(out + 128 + 32, before.data() + 2 * uWidth + 16, 16), 0);
    // The partial band stays as it was.
    EXPECT_EQ(std::memcmp(out + 8 * uWidth, before.data() + 8 * uWidth, uWidth), 0);
    // The band keeps its bytes.
    std::vector<uint8_t> a0(before.begin(), before.begin() + 8 * uWidth), b0(out, out + 8 * uWidth);
    std::sort(a0.begin(), a0.end());
    std::sort(b0.begin(), b0.end());
    EXPECT_EQ(a0, b0);
    const std::vector<uint8_t> once = xstest::ImageBytes(p.get());
    ASSERT_EQ(a->Apply(p.get()), S_OK);
    EXPECT_EQ(xstest::ImageBytes(p.get()), once);
  }
  // A P8 image's palette becomes blue, green, red, alpha, once.
  ActionRef<XCustomizeTexturesAction> a;
  a->SetTarget(9);
  a->SetSwizzle(true);
  a->SetResize(false);
  XImageRef q = xstest::MakeImage(F::kImageFormat_P8, 16, 8);
  XPalette* pPalette = PaletteOf(q.get(), 256);
  ASSERT_EQ(a->Apply(q.get()), S_OK);
  // Applied twice on purpose: a second exchange of red and blue would restore the old order and
  // fail the checks below.
  ASSERT_EQ(a->Apply(q.get()), S_OK);
  EXPECT_EQ(pPalette->m_Data->GetElements()[5 * 4], 200);
  EXPECT_EQ(pPalette->m_Data->GetElements()[5 * 4 + 2], 5);
  // The palette step leaves its own mark, 0x40, apart from the 0x10 that the texel swizzle sets.
  EXPECT_NE(q->m_Flags & 0x40, 0);
}

TEST(XCustomizeTexturesActionTest, StagesTakeRemappedFiltersAndTheAnisotropy) {
  ActionRef<XCustomizeTexturesAction> a;
  auto* pMap = xstest::New<XTextureMap>();
  pMap->m_MagFilter = kFilterModeNearest;
  pMap->m_MinFilter = kFilterModeNone;
  pMap->m_MipFilter = kFilterModeLinear;
  a->SetRemapFilters(true);
  a->SetMagFilterMapping(kFilterModeNearest, kFilterModeLinear);
  a->SetMinFilterMapping(kFilterModeNone, kFilterModeLinear);
  a->SetMipFilterMapping(kFilterModeLinear, kFilterModeNearest);
  a->SetOverrideAnisotropy(true);
  {
    QebAssertCapture capture;
    // Unlike SetRounding, this setter reports the low value but still stores it, so 0.5 reaches
    // the texture map below.
    a->SetMaxAnisotropy(0.5f);
    EXPECT_TRUE(capture.HasExpression("fMaxAnisotropy >= 1.0f"));
  }
  ASSERT_EQ(a->Apply(pMap), S_OK);
  EXPECT_EQ(pMap->m_MagFilter, kFilterModeLinear);
  EXPECT_EQ(pMap->m_MinFilter, kFilterModeLinear);
  EXPECT_EQ(pMap->m_MipFilter, kFilterModeNearest);
  EXPECT_FLOAT_EQ(pMap->m_MaxAnisotropy, 0.5f);
  // A filter value outside the tables is reported and kept.
  pMap->m_MagFilter = 77;
  // A fresh capture, opened after the earlier one has gone out of scope, so the count covers only
  // the reports from here on.
  QebAssertCapture capture;
  ASSERT_EQ(a->Apply(pMap), S_OK);
  EXPECT_EQ(pMap->m_MagFilter, 77);
  EXPECT_GT(capture.Count(), 0u);
  EXPECT_EQ(a->SetMagFilterMapping(5, 0), E_INVALIDARG);
  pMap->Release();
}

TEST(XCustomizeTexturesActionTest, TheColourKeyIsGivenInByteUnits) {
  ActionRef<XCustomizeTexturesAction> a;
  a->SetResize(false);
  a->SetColourKeyEnabled(true);
  // The key is compared on the 0 to 255 scale. The first pixel (255, 0, 255) matches and gets
  // alpha 0; the second, (10, 20, 30), does not and gets 255.
  const float key[4] = {255.0f, 0.0f, 255.0f, 0.0f};
  a->SetColourKey(key);
  XImageRef p = xstest::MakeImage(F::kImageFormat_R8G8B8, 2, 1);
  uint8_t* px = p->GetWritableData();
  const uint8_t pixels[6] = {255, 0, 255, 10, 20, 30};
  std::memcpy(px, pixels, 6);
  ASSERT_EQ(a->Apply(p.get()), S_OK);
  // Keying needs an alpha channel, so the R8G8B8 image becomes A8R8G8B8 although format conversion
  // was not switched on.
  ASSERT_EQ(p->m_Format, F::kImageFormat_A8R8G8B8);
  EXPECT_EQ(p->GetData()[3], 0);
  EXPECT_EQ(p->GetData()[7], 255);
}

TEST(XCustomizeTexturesActionTest, MipChainsReachOneTexelOnTheLongerSide) {
  ActionRef<XCalculateMipMapsAction> mips;
  XImageRef p = xstest::MakeImage(F::kImageFormat_A8R8G8B8, 256, 64);
  uint8_t* px = p->GetWritableData();
  for (uint32_t i = 0; i < 256u * 64u; ++i) {
    // Columns alternate, so each 2 x 2 box holds two texels of 100 and two of 200, averaging 150.
    // Its alphas average about 127, which an alpha-tested image must turn into 0 or 255; here it
    // becomes 255.
    const bool bOdd = (i % 256) % 2 == 1;
    px[i * 4] = bOdd ? 200 : 100;
    px[i * 4 + 1] = 7;
    px[i * 4 + 2] = 9;
    px[i * 4 + 3] = bOdd ? 255 : 0;
  }
  ASSERT_EQ(mips->Apply(p.get()), S_OK);
  // The longer side sets the count: 256, 128, 64, 32, 16, 8, 4, 2, 1 makes 9 levels. The shorter
  // side reaches 1 earlier and stays there, so level 8 is a single texel of 4 bytes.
  ASSERT_EQ(p->m_MipLevels, 9);
  EXPECT_EQ(p->GetAlphaKind(), XImage::kAlphaTested);
  // Level 0 is kept; level 1 averages the 2 x 2 boxes; an alpha-tested image
  // keeps 0 and 255 alphas.
  EXPECT_EQ(p->GetData()[4], 200);
  const uint8_t* l1 = p->GetData() + p->GetOffset(1);
  EXPECT_EQ(l1[0], 150);
  EXPECT_EQ(l1[3], 255);
  EXPECT_EQ(p->GetStride(8), 4u);
  EXPECT_EQ(p->GetDataSize(), p->GetChainBytes());

  // Again: nothing changes, unless recalculation is asked for.
  std::memset(p->GetWritableData() + p->GetOffset(1), 0, 4);
  ASSERT_EQ(mips->Apply(p.get()), S_OK);
  EXPECT_EQ(p->GetData()[p->GetOffset(1)], 0);
  mips->SetRecalculate(true);
  ASSERT_EQ(mips->Apply(p.get()), S_OK);
  EXPECT_EQ(p->GetData()[p->GetOffset(1)], 150);

  // Through the customise action: texture maps that mip-map get chains.
  ActionRef<XCustomizeTexturesAction> a;
  a->SetMipMapTextureMaps(true);
  auto* pMap = xstest::New<XTextureMap>();
  XImageRef q = xstest::MakeImage(F::kImageFormat_R8G8B8, 8, 8);
  pMap->m_Texture = q.get();
  // m_Texture is assigned directly, so this adds the reference the map holds, separate from the
  // one q releases.
  q->AddRef();
  ASSERT_EQ(a->Apply(pMap), S_OK);
  EXPECT_NE(a->GetMipMapAction(), nullptr);
  EXPECT_EQ(q->m_MipLevels, 4);
  pMap->m_MipFilter = kFilterModeNever;
  // The image is put back to one level first, since the chain from the previous Apply would
  // otherwise still be there. The count is set before AllocateLevels is called. The 1 afterwards
  // shows that kFilterModeNever asks for no chain.
  q->m_MipLevels = 1;
  q->AllocateLevels(true);
  ASSERT_EQ(a->Apply(pMap), S_OK);
  EXPECT_EQ(q->m_MipLevels, 1);
  pMap->Release();
}

TEST(XCustomizeTexturesActionTest, MipChainsRefuseLevelsTheirDataDoNotCover) {
  ActionRef<XCalculateMipMapsAction> mips;
  XImageRef p = xstest::MakeImage(F::kImageFormat_A8R8G8B8, 64, 64);
  // Level 0 of a 64x64 image with 4 bytes per texel needs 16384 bytes. With only 100 present, the
  // action must succeed without adding levels or touching the data size.
  XMFImpl::Resize(&p->m_Data, 100, 1, 0);
  ASSERT_EQ(mips->Apply(p.get()), S_OK);
  EXPECT_EQ(p->m_MipLevels, 1);
  EXPECT_EQ(p->GetDataSize(), 100u);
  // The extreme shape: the width is already 1 while the height halves, rounding down, from 65535
  // through 32767 to 1. As 65535 is 2^16 - 1, that makes 16 levels.
  XImageRef q = xstest::MakeImage(F::kImageFormat_P8, 1, 65535);
  ASSERT_EQ(mips->Apply(q.get()), S_OK);
  EXPECT_EQ(q->m_MipLevels, 16);
}

}  // namespace
