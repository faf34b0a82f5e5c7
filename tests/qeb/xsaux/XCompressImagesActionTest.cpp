// The compress-images action: which images it touches and what it reports,
// the formats and level counts of the results (decoded here to show what the
// encoder was handed), texture maps that never mip-map, and images built
// from numbered level files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCompressImagesAction.h"

namespace {

using Compress = XCompressImagesAction;

// A w x h image whose pixels are all the bytes given (3 or 4 of them).
XImage* Solid(const char* pszName, uint32_t w, uint32_t h, int32_t iFormat, std::vector<uint8_t> pixel) {
  auxtest::StartTools();
  XImage* p = XImage::Create();
  p->m_Name = pszName;
  p->m_Format = iFormat;
  // Format and size have to be in place before AllocateLevels, which makes the data for them. With
  // an empty pixel the data stays as AllocateLevels left it, for tests that do not look at the
  // colours.
  p->m_Width = static_cast<uint16_t>(w);
  p->m_Height = static_cast<uint16_t>(h);
  p->AllocateLevels(true);
  uint8_t* pData = p->GetWritableData();
  // Copies whole pixels while one still fits. The test for an empty pixel also keeps the loop from
  // standing still, since i would then grow by 0.
  for (uint32_t i = 0; pData && !pixel.empty() && i + pixel.size() <= p->GetDataSize();
       i += static_cast<uint32_t>(pixel.size()))
    std::memcpy(pData + i, pixel.data(), pixel.size());
  return p;
}

// The 16 alphas of a DXT5 block.
std::vector<uint32_t> Dxt5Alphas(const uint8_t* pBlock) {
  const uint32_t a0 = pBlock[0];
  const uint32_t a1 = pBlock[1];
  uint32_t palette[8] = {a0, a1};
  // Entries 2 to 7 are blended from the two end points. With a0 > a1 there are six blends in
  // sevenths: 70 and 0 give 60 for i = 1. Otherwise there are four in fifths (0 and 50 give 10 for
  // i = 1), and entries 6 and 7 are fixed at 0 and 255.
  for (uint32_t i = 1; i < 7; ++i)
    palette[i + 1] =
        a0 > a1 ? ((7 - i) * a0 + i * a1) / 7 : (i < 5 ? ((5 - i) * a0 + i * a1) / 5 : (i == 5 ? 0 : 255));
  // Sixteen 3-bit indices fill the six bytes after the end points, lowest bits first. Texel 5
  // takes bits 15 to 17 and so straddles two bytes, which is why the bytes are joined into one
  // number before shifting.
  uint64_t uBits = 0;
  for (int i = 0; i < 6; ++i) uBits |= uint64_t{pBlock[2 + i]} << (8 * i);
  std::vector<uint32_t> out;
  for (int i = 0; i < 16; ++i) out.push_back(palette[(uBits >> (3 * i)) & 7]);
  return out;
}

// Reads a 16-bit value stored low byte first, the way DXT blocks keep their 5-6-5 end colours.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

TEST(XCompressImagesActionTest, OnlyTrueColourImagesOfFourTexelsOrMoreAreCompressed) {
  struct Case {
    const char* pszWhat;
    uint32_t w, h;
    int32_t iFormat;
    int32_t iCompression;
    uint32_t uHints;
    HRESULT hr;
  };
  // Both answers are success codes. 0 is for an image that is to stay as it is, by its compression
  // setting, its hint bit or being DXT already; 1 (S_FALSE) is for one that does not qualify,
  // being too narrow or of another pixel format.
  const Case kCases[] = {
      {"too narrow", 3, 256, XImage::kImageFormat_A8R8G8B8, kCompressionOpUseBest, 0, 1},
      {"no compression wanted", 16, 16, XImage::kImageFormat_A8R8G8B8, kCompressionOpNone, 0, 0},
      {"hint bit 8", 16, 16, XImage::kImageFormat_A8R8G8B8, kCompressionOpUseBest, 8, 0},
      {"already DXT1", 16, 16, XImage::kImageFormat_DXT1, kCompressionOpUseBest, 0, 0},
      {"already DXT5", 16, 16, XImage::kImageFormat_DXT5, kCompressionOpUseBest, 0, 0},
      {"16-bit", 16, 16, XImage::kImageFormat_R5G6B5, kCompressionOpForceDXT1, 0, 1},
      {"alpha only", 16, 16, XImage::kImageFormat_A8, kCompressionOpUseBest, 0, 1},
  };
  for (const Case& c : kCases) {
    XImage* pImage = Solid("x", c.w, c.h, c.iFormat, {});
    pImage->m_Compression = c.iCompression;
    pImage->m_HintFlagsBitField = c.uHints;
    // The array's address is kept, so the check below also catches data replaced by an equal copy.
    QebArray* pBefore = pImage->m_Data;
    // A new action for each case, so that GetCompressedImage cannot show the result of an earlier
    // one.
    Compress* pAction = auxtest::NewAction<Compress>();
    EXPECT_EQ(pAction->CompressImage(pImage), c.hr) << c.pszWhat;
    EXPECT_EQ(pImage->GetFormat(), c.iFormat) << c.pszWhat;
    EXPECT_EQ(pImage->m_Data, pBefore) << c.pszWhat;
    EXPECT_EQ(pAction->GetCompressedImage(), nullptr) << c.pszWhat;
    pAction->Release();
    pImage->Release();
  }
}

TEST(XCompressImagesActionTest, ThirtyTwoBitImagesBecomeDxt5WithAFullMipChainUnlessMipLevelsAreOff) {
  for (const bool bMips : {true, false}) {
    XImage* pImage = Solid("wide", 256, 64, XImage::kImageFormat_A8R8G8B8, {10, 200, 30, 0x40});
    Compress* pAction = auxtest::NewAction<Compress>();
    pAction->SetGenerateMipMaps(bMips);
    ASSERT_EQ(pAction->CompressImage(pImage), S_OK);
    EXPECT_EQ(pImage->GetFormat(), XImage::kImageFormat_DXT5);
    // The longer side sets the length of the chain: 256, 128, 64, 32, 16, 8, 4, 2, 1 makes nine
    // levels, with the height held at 1 once it gets there.
    EXPECT_EQ(pImage->m_MipLevels, bMips ? 9u : 1u);
    EXPECT_EQ(pImage->m_Width, 256u);
    EXPECT_EQ(pImage->GetDataSize(), pImage->GetChainBytes());
    // Blocks by level are 1024, 256, 64, 16, 4, 2, 1, 1 and 1, as a level smaller than a block
    // still takes a whole one. That is 1369 blocks or 21904 bytes; level 0 alone is 1024 blocks or
    // 16384 bytes.
    EXPECT_EQ(pImage->GetDataSize(), bMips ? 21904u : 16384u);  // 16 bytes a block of 4 x 4
    EXPECT_EQ(pAction->GetCompressedImage()->m_Data, pImage->m_Data);
    // These are the alphas of the first block of level 0. The margin of 2 leaves room for the
    // encoder's rounding.
    for (uint32_t a : Dxt5Alphas(pImage->GetData())) EXPECT_NEAR(a, 0x40u, 2u);
    pAction->Release();
    pImage->Release();
  }
  // Without mip levels the encoder writes level 0 only: a source of several
  // levels keeps one.
  XImage* pChain = Solid("chain", 64, 64, XImage::kImageFormat_A8R8G8B8, {});
  pChain->m_MipLevels = 7;
  // Solid allocated before the level count was raised, so the data is made again for all seven
  // levels, 64 down to 1.
  pChain->AllocateLevels(true);
  Compress* pAction = auxtest::NewAction<Compress>();
  pAction->SetGenerateMipMaps(false);
  ASSERT_EQ(pAction->CompressImage(pChain), S_OK);
  EXPECT_EQ(pChain->m_MipLevels, 1u);
  EXPECT_EQ(pChain->GetDataSize(), pChain->GetChainBytes());
  pAction->Release();
  pChain->Release();
}

TEST(XCompressImagesActionTest, XrgbIsOpaqueDxt5AndRgbIsDxt1InItsOwnColours) {
  // The fourth byte of an X8 pixel is padding. It is set to 0x40 so that an encoder taking it for
  // alpha would fail the check for 255 below.
  XImage* pOpaque = Solid("x8", 8, 8, XImage::kImageFormat_X8R8G8B8, {0, 0, 255, 0x40});
  XImage* pRed = Solid("red", 8, 8, XImage::kImageFormat_R8G8B8, {255, 0, 0});
  Compress* pAction = auxtest::NewAction<Compress>();
  ASSERT_EQ(pAction->CompressImage(pOpaque), S_OK);
  EXPECT_EQ(pOpaque->GetFormat(), XImage::kImageFormat_DXT5);
  for (uint32_t a : Dxt5Alphas(pOpaque->GetData())) EXPECT_EQ(a, 255u);
  // A DXT5 block starts with 8 bytes of alpha, so its first end colour is at byte 8; in the DXT1
  // block below it is at byte 0.
  EXPECT_EQ(Word(pOpaque->GetData() + 8), 0x001Fu);  // pure blue in 5-6-5
  ASSERT_EQ(pAction->CompressImage(pRed), S_OK);
  EXPECT_EQ(pRed->GetFormat(), XImage::kImageFormat_DXT1);
  EXPECT_EQ(pRed->m_MipLevels, 4u);
  // The 8 x 8 level takes four blocks, and the 4 x 4, 2 x 2 and 1 x 1 levels one each: seven
  // blocks of 8 bytes.
  EXPECT_EQ(pRed->GetDataSize(), (4u + 1 + 1 + 1) * 8);
  EXPECT_EQ(Word(pRed->GetData()), 0xF800u);  // pure red in 5-6-5
  pAction->Release();
  pOpaque->Release();
  pRed->Release();
}

// The blocks of a 4 x 4 stone picture with a dark column, encoded at the
// quality.
std::vector<uint8_t> StoneBlocks(uint32_t uQuality) {
  XImage* pImage = Solid("stone", 4, 4, XImage::kImageFormat_A8R8G8B8, {190, 170, 140, 255});
  // A row is four pixels of 4 bytes, so y * 16 is the leftmost pixel of row y.
  for (uint32_t y = 0; y < 4; ++y) std::memcpy(pImage->GetWritableData() + y * 16, "\x78\x73\x69\xFF", 4);
  Compress* pAction = auxtest::NewAction<Compress>();
  pAction->SetQuality(uQuality);
  // Stays empty if the image was not encoded to DXT5. The caller tests for that, since two empty
  // results would otherwise compare as equal.
  std::vector<uint8_t> blocks;
  if (pAction->CompressImage(pImage) == S_OK && pImage->GetFormat() == XImage::kImageFormat_DXT5)
    blocks.assign(pImage->GetData(), pImage->GetData() + pImage->GetDataSize());
  pAction->Release();
  pImage->Release();
  return blocks;
}

TEST(XCompressImagesActionTest, TheFirstImageAProcessEncodesGetsTheBlocksOfEveryLaterOne) {
  // The encoder's colour fit gave a texel of this block another index the
  // first time the process ran it. Each quality above the fastest, in a
  // process of its own, so that its first encoding is the process's first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for the child, where a plain fork would
  // inherit whatever earlier encodings had left in the parent.
  for (const uint32_t uQuality : {2u, 3u, 4u}) {
    SCOPED_TRACE(uQuality);
    // The child runs the test body again up to this statement, so nothing outside the braces may
    // encode an image. To pass, it has to exit with 0 and also print "same".
    EXPECT_EXIT(
        {
          const std::vector<uint8_t> first = StoneBlocks(uQuality);
          const std::vector<uint8_t> second = StoneBlocks(uQuality);
          std::fprintf(stderr, first.empty() ? "not encoded\n" : first == second ? "same\n" : "differs\n");
          std::exit(!first.empty() && first == second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "same");
  }
}

// A shape whose simple shader shows the image through a texture map with
// the mip filter (the shape takes the image's reference).
XShape* Shown(XImage* pImage, int32_t iMipFilter) {
  auto* pMap = auxtest::New<XOglTextureMap>();
  pMap->m_Texture = pImage;
  pMap->m_MipFilter = iMipFilter;
  auto* pShader = auxtest::New<XSimpleShader>();
  // AppendInterface takes a reference of its own, so the map's creation reference is given back
  // after it. The plain assignments of image and shader hand theirs over instead, and those two
  // are not released here.
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
  pMap->Release();
  auto* pShape = auxtest::New<XShape>();
  pShape->m_pShader = pShader;
  return pShape;
}

TEST(XCompressImagesActionTest, AMapThatNeverMipMapsGetsOneLevelAndLaterImagesAFullChain) {
  XImage* pNever = Solid("never", 32, 32, XImage::kImageFormat_A8R8G8B8, {});
  XImage* pLater = Solid("later", 32, 32, XImage::kImageFormat_A8R8G8B8, {});
  XGroup* pRoot = auxtest::New<XGroup>();
  // The order matters: the map that never mip-maps comes first, so a setting left switched off by
  // it would show as a single level in the second image. With mip levels on, 32 x 32 has six.
  for (XShape* pShape : {Shown(pNever, kFilterModeNever), Shown(pLater, kFilterModeLinear)}) {
    auxtest::AddChild(pRoot, pShape);
    pShape->Release();
  }
  Compress* pAction = auxtest::NewAction<Compress>();
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  // The shapes own the images, so these checks have to come before the root is released.
  EXPECT_EQ(pNever->GetFormat(), XImage::kImageFormat_DXT5);
  EXPECT_EQ(pNever->m_MipLevels, 1u);
  EXPECT_EQ(pLater->GetFormat(), XImage::kImageFormat_DXT5);
  EXPECT_EQ(pLater->m_MipLevels, 6u);
  EXPECT_TRUE(pAction->MipMapsOn());
  pAction->Release();
  pRoot->Release();
}

TEST(XCompressImagesActionTest, LevelFileNamesSplitAtTheFirstLevelMarkAndTheLastDot) {
  struct Case {
    const char* pszFile;
    bool bSplit;
    const char* pszStem;
    const char* pszExtension;
  };
  // In "a_1.b_1.png" the stem ends at the first mark and the extension starts at the last dot, so
  // the "b_1" between them is lost. The percent signs have to come through as plain text, and
  // "rock_1" does not split because no dot follows the mark.
  const Case kCases[] = {
      {"data/rock_1.tga", true, "data/rock", ".tga"},
      {"a_1.b_1.png", true, "a", ".png"},
      {"%s_1.%n", true, "%s", ".%n"},
      {"data/rock.tga", false, "", ""},
      {"rock_1", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : kCases) {
    std::string strStem, strExtension;
    EXPECT_EQ(Compress::SplitLevelFileName(c.pszFile, strStem, strExtension), c.bSplit) << c.pszFile;
    if (!c.bSplit) continue;
    EXPECT_EQ(strStem, c.pszStem) << c.pszFile;
    EXPECT_EQ(strExtension, c.pszExtension) << c.pszFile;
  }
  // The key drops the directory, with either kind of slash, and lowers the case, so that names
  // written differently can be matched. A path ending in a slash has an empty key.
  EXPECT_EQ(Compress::ImageFileKey("Textures\\ROCK.tga"), "rock.tga");
  EXPECT_EQ(Compress::ImageFileKey("data/Sub/Rock.TGA"), "rock.tga");
  EXPECT_EQ(Compress::ImageFileKey("a/"), "");
}

// The numbered level files of "data/rock_1.tga" in the resource manager's
// cache: 16 x 16 down to 1 x 1, all red; the fixture holds them.
class LevelFiles {
 public:
  explicit LevelFiles(uint32_t uCount, uint32_t uWrongSizeAt = 0) {
    auxtest::StartTools();
    pManager = XResourceManager::GetInstance();
    for (uint32_t i = 0; i < uCount; ++i) {
      // uWrongSizeAt counts from 1 like the file names, and 0 spoils none. The sides run 16, 8, 4,
      // 2, 1; with uWrongSizeAt at 2 the second file is 3 x 3 where 8 x 8 is due.
      const uint32_t uSide = i + 1 == uWrongSizeAt ? 3 : std::max(1u, 16u >> i);
      const std::string strName = "data/rock_" + std::to_string(i + 1) + ".tga";
      XImage* p = Solid(strName.c_str(), uSide, uSide, XImage::kImageFormat_R8G8B8, {255, 0, 0});
      pManager->AddImage(strName.c_str(), p);
      held.push_back(p);
    }
  }
  ~LevelFiles() {
    for (XImage* p : held) p->Release();
    // Clears the cache for the next fixture, which adds its own images under the same names.
    pManager->Purge(true);
  }
  XResourceManager* pManager = nullptr;
  std::vector<XImage*> held;
};

TEST(XCompressImagesActionTest, TheNamedImageIsBuiltFromItsNumberedLevelFiles) {
  ASSERT_NE(XResourceManager::GetInstance(), nullptr);
  LevelFiles files(5);
  // Matches "data/rock_1.tga" in spite of its other directory and capitals: without the level mark
  // both come down to "rock.tga". Its own pixels are blue, so red in the result can only come from
  // the files.
  XImage* pRock = Solid("Textures\\ROCK.tga", 16, 16, XImage::kImageFormat_R8G8B8, {0, 0, 255});
  XImage* pGrass = Solid("grass.tga", 16, 16, XImage::kImageFormat_R8G8B8, {0, 0, 255});
  XGroup* pRoot = auxtest::New<XGroup>();
  for (XShape* pShape : {Shown(pRock, kFilterModeLinear), Shown(pGrass, kFilterModeLinear)}) {
    auxtest::AddChild(pRoot, pShape);
    pShape->Release();
  }
  Compress* pAction = auxtest::NewAction<Compress>();
  pAction->SetSourceFile("data/rock_1.tga");
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  // The rock's levels are the files' (red); the grass keeps its own blue.
  EXPECT_EQ(pRock->GetFormat(), XImage::kImageFormat_DXT1);
  EXPECT_EQ(pRock->m_MipLevels, 5u);
  EXPECT_STREQ(pRock->m_Name.c_str(), "data/rock_1.tga");  // every field of the first file's image
  EXPECT_EQ(Word(pRock->GetData()), 0xF800u);
  // Level 4 is the 1 x 1 end of the chain, so the smallest level is shown to come from the files
  // as well.
  EXPECT_EQ(Word(pRock->GetData() + pRock->GetOffset(4)), 0xF800u);
  EXPECT_EQ(pGrass->GetFormat(), XImage::kImageFormat_DXT1);
  EXPECT_EQ(Word(pGrass->GetData()), 0x001Fu);
  pAction->Release();
  pRoot->Release();
}

TEST(XCompressImagesActionTest, AMissingOrMisSizedLevelFileFailsAndTheImageFallsBackToItsOwnPixels) {
  ASSERT_NE(XResourceManager::GetInstance(), nullptr);
  // A 16 x 16 image needs five files. The first case stops after the third, the second has all
  // five with file 2 of the wrong size.
  for (const auto& [uCount, uWrongAt] : {std::pair{3u, 0u}, std::pair{5u, 2u}}) {
    LevelFiles files(uCount, uWrongAt);
    XImage* pRock = Solid("rock.tga", 16, 16, XImage::kImageFormat_R8G8B8, {0, 0, 255});
    QebArray* pBefore = pRock->m_Data;
    Compress* pAction = auxtest::NewAction<Compress>();
    // Called directly, the method reports the failure and leaves format and data array untouched,
    // which is what lets the caller still compress the image's own pixels.
    EXPECT_EQ(pAction->CompressImageFromFiles(pRock, "data/rock_1.tga"), E_FAIL);
    EXPECT_EQ(pRock->GetFormat(), XImage::kImageFormat_R8G8B8);
    EXPECT_EQ(pRock->m_Data, pBefore);
    // Through the graph it is compressed from its own pixels instead, and
    // the debug output says so.
    pAction->SetSourceFile("data/rock_1.tga");
    // The sink is a plain function pointer, so the lambda can capture nothing and writes to a
    // static. That outlives a round of the loop and is cleared for each case.
    static std::string s_strPrinted;
    s_strPrinted.clear();
    const QebDebugPrintfSink pfnBefore =
        QebSetDebugPrintfSink([](uint32_t, const char* pszText) { s_strPrinted += pszText; });
    EXPECT_EQ(pAction->CompressVisitedImage(pRock), S_OK);
    QebSetDebugPrintfSink(pfnBefore);
    EXPECT_NE(s_strPrinted.find("Substitute Compression Problem [rock.tga] --> Trying Normal Pipeline\n"),
              std::string::npos)
        << s_strPrinted;
    EXPECT_EQ(pRock->GetFormat(), XImage::kImageFormat_DXT1);
    // Blue is the image's own colour; the level files are red.
    EXPECT_EQ(Word(pRock->GetData()), 0x001Fu);
    pAction->Release();
    pRock->Release();
  }
}

TEST(XCompressImagesActionTest, ASourceFileWithoutALevelMarkFailsForEveryNamedImage) {
  XImage* pNamed = Solid("rock.tga", 16, 16, XImage::kImageFormat_R8G8B8, {});
  XImage* pUnnamed = Solid("", 16, 16, XImage::kImageFormat_R8G8B8, {});
  Compress* pAction = auxtest::NewAction<Compress>();
  pAction->SetSourceFile("data/rock.tga");
  // Unlike a missing level file, a source name that cannot be split brings no fallback: the named
  // image fails and keeps its format. An image without a name is compressed from its own pixels as
  // usual.
  EXPECT_EQ(pAction->CompressVisitedImage(pNamed), E_FAIL);
  EXPECT_EQ(pNamed->GetFormat(), XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(pAction->CompressVisitedImage(pUnnamed), S_OK);
  EXPECT_EQ(pUnnamed->GetFormat(), XImage::kImageFormat_DXT1);
  // Applied to the image, the action answers the failure; a texture map
  // above it answers 0 whatever its image answered.
  EXPECT_EQ(pAction->Apply(pNamed), E_FAIL);
  XGroup* pRoot = auxtest::New<XGroup>();
  // Shown hands the caller's reference to the shape, so another is taken to keep the image for the
  // Release at the end.
  pNamed->AddRef();
  XShape* pShape = Shown(pNamed, kFilterModeLinear);
  auxtest::AddChild(pRoot, pShape);
  pShape->Release();
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  EXPECT_EQ(pNamed->GetFormat(), XImage::kImageFormat_R8G8B8);
  pAction->Release();
  pRoot->Release();
  pNamed->Release();
  pUnnamed->Release();
}

}  // namespace
