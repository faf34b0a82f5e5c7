// The palette generator (median cut, nearest colour) and the action that
// palettises a graph's true-colour images with it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/QebPaletteGenerator.h"
#include "qeb/xsaux/XPalettizeImagesAction.h"

namespace {

// Generates a palette from packed pixels and returns its first n entries, four bytes each. The
// table is static, so it stays in memory for a passed generator that is searched afterwards, until
// the next call refills it.
std::vector<uint8_t> Palette(const std::vector<uint8_t>& pixels, uint8_t uBits, uint32_t n, bool bAlphaCut = false,
                             QebPaletteGenerator* pGenerator = nullptr) {
  static std::vector<uint8_t> s_Table;
  // The filler shows which slots the generator writes: a slot it left alone would come back as
  // 0xEE bytes, not as zeros.
  s_Table.assign(1024, 0xEE);
  QebPaletteGenerator local;
  QebPaletteGenerator& g = pGenerator != nullptr ? *pGenerator : local;
  // The pixel count follows from the byte count: 192 bytes at 24 bits make 192 * 8 / 24 = 64
  // pixels.
  g.Generate(pixels.data(), uBits, static_cast<uint32_t>(pixels.size() * 8 / uBits), n, s_Table.data(), false,
             bAlphaCut);
  return std::vector<uint8_t>(s_Table.begin(), s_Table.begin() + 4 * n);
}

std::vector<uint8_t> Repeat(std::initializer_list<uint8_t> pixel, size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) out.insert(out.end(), pixel);
  return out;
}

TEST(QebPaletteGeneratorTest, OneOpaqueColourTakesTheTopSlot) {
  const std::vector<uint8_t> palette = Palette(Repeat({10, 20, 30}, 64), 24, 16);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 4 * i, palette.begin() + 4 * i + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Slot 15 starts at byte 60. A 24-bit source has no alpha, and its entry gets 255.
  EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 60, palette.end()), (std::vector<uint8_t>{30, 20, 10, 255}))
      << "channels 0 and 2 exchanged";
}

TEST(QebPaletteGeneratorTest, TheLargerBoxTakesTheTopSlotAndAlphaSplitsFirst) {
  std::vector<uint8_t> pixels = Repeat({0, 0, 0}, 48);
  const std::vector<uint8_t> white = Repeat({255, 255, 255}, 16);
  pixels.insert(pixels.end(), white.begin(), white.end());
  // Black has 48 pixels and white 16, so black's box goes to slot 1 and white's to slot 0.
  EXPECT_EQ(Palette(pixels, 24, 2), (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  // Colours alike but for alpha split on alpha.
  std::vector<uint8_t> alphas;
  for (uint8_t a : {0, 80, 160, 250}) {
    const std::vector<uint8_t> more = Repeat({50, 60, 70, a}, 8);
    alphas.insert(alphas.end(), more.begin(), more.end());
  }
  const std::vector<uint8_t> split = Palette(alphas, 32, 2);
  EXPECT_EQ(split[0], 70);
  EXPECT_EQ(split[4], 70);
  // The pixels differ in alpha alone, so two different entries can only come from a cut along
  // alpha.
  EXPECT_NE(split[3], split[7]);
}

TEST(QebPaletteGeneratorTest, TooManyColoursAreReducedAndScaledBack) {
  std::vector<uint8_t> pixels;
  for (uint32_t i = 0; i < 65536; ++i) pixels.insert(pixels.end(), {uint8_t(i), uint8_t(i >> 8), 0});
  const std::vector<uint8_t> palette = Palette(pixels, 24, 256);
  std::set<int> scaled;
  // Components reduced to seven bits come back as (v * 255 + 63) / 127 in whole numbers: 1 gives
  // 2, 64 gives 129 and 127 gives 255.
  for (int v = 0; v <= 127; ++v) scaled.insert((v * 255 + 63) / 127);
  for (uint8_t c : palette) EXPECT_TRUE(scaled.count(c)) << int(c) << " is no value of a 0-127 scale";
  EXPECT_EQ(palette[4 * 255 + 3], 255) << "opaque colours keep full alpha";
}

TEST(QebPaletteGeneratorTest, NearestColoursAreSearchedWithCrossedChannelsAndTheLowerSlotWinsTies) {
  QebPaletteGenerator generator;
  EXPECT_EQ(generator.FindNearest(1, 2, 3, 4), 0) << "no palette yet";
  std::vector<uint8_t> pixels = Repeat({0, 0, 0}, 8);
  const std::vector<uint8_t> blue = Repeat({0, 0, 100}, 8);
  pixels.insert(pixels.end(), blue.begin(), blue.end());
  const std::vector<uint8_t> palette = Palette(pixels, 24, 2, false, &generator);
  // Both colours have eight pixels, so the test looks up which slot holds blue instead of counting
  // on an order. Blue's 100 stands in byte 0 of its entry, because the table has channels 0 and 2
  // exchanged.
  const uint8_t uBlue = palette[0] == 100 ? 0 : 1;
  EXPECT_EQ(generator.FindNearest(0, 0, 100, 255), uBlue) << "the pixel's own bytes find its entry";
  // 50 lies equally far from 0 and from 100, so slot 0 wins whichever colour it holds.
  EXPECT_EQ(generator.FindNearest(0, 0, 50, 255), 0) << "equally near both: the lower slot";
  // With alpha cut, alpha 3 counts as the neutral cut colour.
  EXPECT_EQ(Palette(Repeat({10, 20, 30, 3}, 4), 32, 1, true), (std::vector<uint8_t>{128, 128, 128, 0}));
  // Without the cut the pixel keeps its alpha of 3, and only channels 0 and 2 change places.
  EXPECT_EQ(Palette(Repeat({10, 20, 30, 3}, 4), 32, 1, false), (std::vector<uint8_t>{30, 20, 10, 3}));
}

// An image (one reference) of the format and size, levels as asked, every
// pixel from the function of its index.
XImage* ImageOf(int32_t iFormat, uint16_t uWidth, uint16_t uHeight, uint16_t uLevels,
                const std::vector<uint8_t>& (*pfnPixel)(uint32_t)) {
  auxtest::StartTools();
  XImage* pImage = XImage::Create();
  // Format, size and level count go in first, because AllocateLevels sizes the pixel data from
  // them.
  pImage->m_Format = iFormat;
  pImage->m_Width = uWidth;
  pImage->m_Height = uHeight;
  pImage->m_MipLevels = uLevels;
  EXPECT_TRUE(pImage->AllocateLevels(true));
  uint8_t* p = pImage->GetWritableData();
  const uint32_t uStep = XImage::BitsPerPixel(iFormat) / 8;
  // The index runs on through all levels: a 4 x 4 image with two levels has pixels 0 to 15 in the
  // first and 16 to 19 in the second.
  for (uint32_t i = 0; i < pImage->GetDataSize() / uStep; ++i) std::memcpy(p + i * uStep, pfnPixel(i).data(), uStep);
  pImage->UpdateTransparency();
  return pImage;
}

// Alpha is either 0 or 255, with no value between, which makes the image alpha tested instead of
// blended. The vectors are static because the caller gets references to them.
const std::vector<uint8_t>& TestedPixel(uint32_t i) {
  static const std::vector<uint8_t> kSolid = {200, 10, 10, 255}, kHole = {0, 0, 0, 0};
  return i % 3 == 0 ? kHole : kSolid;
}

const std::vector<uint8_t>& ThreeColours(uint32_t i) {
  static const std::vector<uint8_t> kColours[3] = {{255, 0, 0}, {0, 200, 0}, {10, 20, 250}};
  return kColours[i % 3];
}

TEST(XPalettizeImagesActionTest, SmallAlphaTestedImagesStayWhenAskedAndOthersAreConverted) {
  struct Case {
    uint16_t uWidth;
    bool bKeepSmall;
    bool bConverted;
  };
  // Keeping applies only to small images: 128 x 128 stays when asked, but 256 x 128 is converted
  // all the same.
  for (const Case& c : {Case{128, true, false}, Case{128, false, true}, Case{256, true, true}}) {
    XImage* pImage = ImageOf(XImage::kImageFormat_A8R8G8B8, c.uWidth, 128, 1, &TestedPixel);
    ASSERT_EQ(pImage->GetAlphaKind(), XImage::kAlphaTested);
    auto* pAction = auxtest::NewAction<XPalettizeImagesAction>();
    pAction->SetKeepSmallTestedImages(c.bKeepSmall);
    pAction->Apply(pImage);
    EXPECT_EQ(pImage->m_Format == XImage::kImageFormat_P8, c.bConverted) << c.uWidth << " keep " << c.bKeepSmall;
    if (c.bConverted) {
      EXPECT_EQ(pImage->GetDataSize(), c.uWidth * 128u);
      EXPECT_EQ(pImage->GetAlphaKind(), XImage::kAlphaTested) << "the class is found again from the palette";
    }
    pAction->Release();
    pImage->Release();
  }
}

TEST(XPalettizeImagesActionTest, EveryLevelBecomesIndicesAndFewColoursStayExact) {
  XImage* pImage = ImageOf(XImage::kImageFormat_R8G8B8, 4, 4, 2, &ThreeColours);
  auto* pAction = auxtest::NewAction<XPalettizeImagesAction>();
  pAction->Apply(pImage);
  ASSERT_EQ(pImage->m_Format, XImage::kImageFormat_P8);
  ASSERT_EQ(pImage->GetDataSize(), 20u) << "16 + 4 pixels";
  ASSERT_NE(pImage->m_pPalette, nullptr);
  EXPECT_EQ(pImage->m_pPalette->m_Format, kPaletteFormat_R8G8B8A8);
  EXPECT_EQ(pImage->m_pPalette->m_IndexSize, 8);
  const std::vector<uint8_t> entries = auxtest::Read<uint8_t>(pImage->m_pPalette->m_Data);
  ASSERT_EQ(entries.size(), 1024u);
  const uint8_t* pIndex = pImage->GetData();
  for (uint32_t i = 0; i < 20; ++i) {
    // Goes from the pixel through its index to four bytes; an index of 2 means bytes 8 to 11.
    // Three colours fit easily into 256 entries, so none has to be averaged with another.
    const uint8_t* e = &entries[4 * pIndex[i]];
    EXPECT_EQ(std::vector<uint8_t>(e, e + 4), (std::vector<uint8_t>{ThreeColours(i)[0], ThreeColours(i)[1],
                                                                     ThreeColours(i)[2], 255}))
        << "pixel " << i << ": its entry is its colour, in the palette's red, green, blue order";
  }
  EXPECT_EQ(pAction->GetPalettizedImage()->m_Format, XImage::kImageFormat_P8);
  pAction->Release();
  pImage->Release();
}

TEST(XPalettizeImagesActionTest, TargetFiveLeavesAMultiTextureShadersSecondLayer) {
  for (uint32_t uTarget : {2u, 5u}) {
    auto* pShader = auxtest::New<XMultiTexShader>();
    XImage* apImages[2] = {};
    XTextureStage** appLayers[2] = {&pShader->m_Layer1, &pShader->m_Layer2};
    for (int i = 0; i < 2; ++i) {
      auto* pMap = auxtest::New<XTextureMap>();
      apImages[i] = ImageOf(XImage::kImageFormat_R8G8B8, 4, 4, 1, &ThreeColours);
      // ImageOf's reference stays with the test and this second one goes to the map, so the images
      // can still be read after the conversion and are released one by one at the end.
      apImages[i]->AddRef();
      pMap->m_Texture = apImages[i];
      *appLayers[i] = pMap;
    }
    auto* pAction = auxtest::NewAction<XPalettizeImagesAction>();
    pAction->SetTarget(uTarget);
    pAction->Apply(pShader);
    EXPECT_EQ(apImages[0]->m_Format, XImage::kImageFormat_P8) << uTarget;
    // Target 5 converts the first layer only and target 2 both, and the converted count follows
    // with 1 and 2.
    EXPECT_EQ(apImages[1]->m_Format == XImage::kImageFormat_P8, uTarget != 5) << uTarget;
    EXPECT_EQ(pAction->GetConvertedCount(), uTarget == 5 ? 1u : 2u);
    pAction->Release();
    for (XImage* p : apImages) p->Release();
    pShader->Release();
  }
}

}  // namespace
