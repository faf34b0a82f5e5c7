#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <memory>
#include <string>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadTexAtlas.h"
#include "tests/common/worldsystem/WSRM_ArchiveTestSupport.h"

namespace {

// An RGBA picture, rows from the top, with alpha 255 inside the given cell
// rectangle (cells of 20 pixels) and 0 elsewhere.
std::vector<uint8_t> Picture(uint32_t uWidth, uint32_t uHeight, uint32_t uCellLeft, uint32_t uCellTop,
                             uint32_t uCellRight, uint32_t uCellBottom) {
  std::vector<uint8_t> pixels(static_cast<size_t>(uWidth) * uHeight * 4, 0);
  for (uint32_t y = uCellTop * 20; y < uCellBottom * 20 && y < uHeight; ++y)
    for (uint32_t x = uCellLeft * 20; x < uCellRight * 20 && x < uWidth; ++x)
      pixels[(static_cast<size_t>(y) * uWidth + x) * 4 + 3] = 255;
  return pixels;
}

TEST(WSRMTextureTest, AnOpaquePictureGrowsRectanglesOutFromTheMiddle) {
  WSRM_Texture texture;
  const std::vector<uint8_t> pixels = Picture(160, 160, 0, 0, 8, 8);
  QebAssertCapture asserts;
  texture.BuildCollisionMask(pixels.data(), 160, 160, 1, 4);
  EXPECT_EQ(asserts.Count(), 0u);
  const auto& rects = texture.GetCollisionMasks();
  ASSERT_FALSE(rects.empty());
  // The first seed is the middle cell (4, 4): its run reaches column 1 on
  // the left and the edge on the right, and rows 3 and 2 below it.
  EXPECT_FLOAT_EQ(rects[0].fLeft, 20.0f);
  EXPECT_FLOAT_EQ(rects[0].fRight, 160.0f);
  EXPECT_FLOAT_EQ(rects[0].fTop, -80.0f);
  EXPECT_FLOAT_EQ(rects[0].fBottom, -140.0f);
  EXPECT_LE(rects.size(), 200u);
  for (const WSRM_CollisionRect& r : rects) {
    EXPECT_GE(r.fLeft, 0.0f);
    EXPECT_LE(r.fRight, 160.0f);
    EXPECT_LT(r.fLeft, r.fRight);
    EXPECT_LE(r.fTop, 0.0f);
    EXPECT_LT(r.fBottom, r.fTop);
  }
}

TEST(WSRMTextureTest, PicturesWithoutUsableLandGiveNoRectangles) {
  struct Case {
    uint32_t uWidth, uHeight, uBytesPerChannel;
    bool bFilled;
    bool bReported;
    const char* pszWhy;
  } const kCases[] = {
      {160, 160, 1, false, true, "clear everywhere: nothing to grow, reported"},
      {140, 400, 1, true, false, "under 8 cells wide"},
      {400, 159, 1, true, false, "under 8 cells high"},
      {160, 160, 2, true, true, "two bytes per channel are not handled"},
      {19, 400, 1, true, true, "no whole cell across"},
  };
  for (const Case& c : kCases) {
    WSRM_Texture texture;
    const std::vector<uint8_t> pixels =
        c.bFilled ? Picture(c.uWidth, c.uHeight, 0, 0, 100, 100) : Picture(c.uWidth, c.uHeight, 0, 0, 0, 0);
    QebAssertCapture asserts;
    texture.BuildCollisionMask(pixels.data(), c.uWidth, c.uHeight, c.uBytesPerChannel, 4);
    EXPECT_TRUE(texture.GetCollisionMasks().empty()) << c.pszWhy;
    EXPECT_EQ(asserts.Count() != 0, c.bReported) << c.pszWhy;
  }
}

TEST(WSRMTextureTest, OnlyAlphaCountsAndPixelsOfThreeBytesStayInsideTheBuffer) {
  // A 200 x 200 picture of three bytes per pixel: "alpha" is the next
  // pixel's red byte, and the last pixel's would lie past the picture: the
  // picture's own size is the limit (the sanitizer checks it).
  std::vector<uint8_t> pixels(200 * 200 * 3, 0);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 255;  // red everywhere
  WSRM_Texture texture;
  texture.BuildCollisionMask(pixels.data(), 200, 200, 1, 3);
  EXPECT_FALSE(texture.GetCollisionMasks().empty());
  // Colour without alpha is not land.
  std::vector<uint8_t> rgba = Picture(200, 200, 0, 0, 0, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  QebAssertCapture asserts;
  texture.BuildCollisionMask(rgba.data(), 200, 200, 1, 4);
  EXPECT_TRUE(texture.GetCollisionMasks().empty());
}

TEST(WSRMTextureTest, AFullyOpaquePictureGivesRectanglesOnTheCellLattice) {
  WSRM_Texture texture;
  std::vector<uint8_t> pixels(400 * 200 * 4, 255);
  QebAssertCapture asserts;
  texture.BuildCollisionMask(pixels.data(), 400, 200, 1, 4);
  EXPECT_EQ(asserts.Count(), 0u);
  ASSERT_GT(texture.GetCollisionMasksCount(), 0u);
  for (const WSRM_CollisionRect& r : texture.GetCollisionMasks()) {
    for (const float f : {r.fLeft, r.fTop, r.fRight, r.fBottom}) EXPECT_EQ(static_cast<int>(f) % 20, 0) << f;
    EXPECT_LE(r.fTop, 0.0f);
    EXPECT_LE(r.fBottom, 0.0f);
    EXPECT_LE(r.fRight, 400.0f);
  }
  // 39 pixels across make one column of cells (pixels 20 to 38 are not
  // sampled): too narrow for rectangles, and no report.
  std::vector<uint8_t> narrow(39 * 400 * 4, 255);
  WSRM_Texture thin;
  thin.BuildCollisionMask(narrow.data(), 39, 400, 1, 4);
  EXPECT_EQ(thin.GetCollisionMasksCount(), 0u);
  EXPECT_EQ(asserts.Count(), 0u);
}

class WSRMTextureArchiveTest : public wsrmtest::ArchiveFixture {};

}  // namespace

TEST_F(WSRMTextureArchiveTest, AnAtlasEntryGivesItsRectanglesAndMapsUVsIntoTheAtlas) {
  WSRM_Texture texture;
  texture.SetSize(64, 32);
  float u = 0.5f, v = 0.25f;
  texture.MapToAtlasUV(u, v);
  EXPECT_FLOAT_EQ(u, 0.5f);  // not in an atlas: unchanged
  EXPECT_FLOAT_EQ(v, 0.25f);
  EXPECT_FALSE(texture.IsAtlasReady());
  // A file not cut from an atlas keeps the whole image.
  texture.SetFromWadNode(Node("land/loose.png"));
  EXPECT_FALSE(texture.IsInAtlas());
  EXPECT_FLOAT_EQ(texture.GetSubRect().f[2], 64.0f);
  EXPECT_FLOAT_EQ(texture.GetUVRect().f[3], 1.0f);

  XWadNode* pNode = Node("land/rock.png");
  ASSERT_NE(pNode, nullptr);
  XWadTexAtlas* pAtlas = pNode->GetAtlasNode() ? pNode->GetAtlasNode()->GetAtlas() : nullptr;
  ASSERT_NE(pAtlas, nullptr);
  ASSERT_TRUE(pAtlas->Upload());
  texture.SetFromWadNode(pNode);
  EXPECT_TRUE(texture.IsInAtlas());
  EXPECT_EQ(texture.GetWadNode(), pNode);
  EXPECT_FALSE(texture.NeedsRawData());
  EXPECT_EQ(texture.GetTextureHandle(), 77u);
  EXPECT_FLOAT_EQ(texture.GetSubRect().f[0], 1024.0f);
  EXPECT_FLOAT_EQ(texture.GetSubRect().f[3], 128.0f);
  EXPECT_FLOAT_EQ(texture.GetUVRect().f[0], 0.25f);
  EXPECT_FLOAT_EQ(texture.GetUVRect().f[1], 0.25f);
  EXPECT_FLOAT_EQ(texture.GetUVRect().f[2], 0.3125f);
  EXPECT_FLOAT_EQ(texture.GetUVRect().f[3], 0.3125f);
  u = 0.5f;
  v = 1.0f;
  texture.MapToAtlasUV(u, v);
  EXPECT_FLOAT_EQ(u, 0.5f * 256.0f / 4096.0f + 1024.0f / 4096.0f);
  EXPECT_FLOAT_EQ(v, 128.0f / 4096.0f + 512.0f / 4096.0f);
  // Ready only with the archive's atlas option on and the atlas resident;
  // a point-sampled texture always is.
  EXPECT_FALSE(texture.IsAtlasReady());
  WSRM_Texture::SetAtlasOption(true);
  EXPECT_TRUE(texture.IsAtlasReady());
  ASSERT_TRUE(pAtlas->RemoveReference());  // the last user: the atlas texture goes
  EXPECT_FALSE(texture.IsAtlasReady());
  WSRM_Texture::SetAtlasOption(false);
  texture.SetPointSample(true);
  EXPECT_TRUE(texture.IsAtlasReady());
  QebAssertCapture asserts;
  texture.SetFromWadNode(nullptr);
  EXPECT_TRUE(asserts.HasExpression("pWadNode != NULL"));
}

// Files served by a mounted archive: a picture cut from an atlas takes the
// atlas (made resident) without reading bytes; any other file reads its
// bytes and keeps its node.
TEST_F(WSRMTextureArchiveTest, ATextureReadFromAMountedArchiveGetsItsNode) {
  Served served(m_pWad.Get(), "wsrmwad");

  XWadNode* pRock = Node("land/rock.png");
  XWadTexAtlas* pAtlas = pRock->GetAtlasNode()->GetAtlas();
  WSRM_Texture rock;
  rock.SetFilePath("wsrmwad:land/rock.png");
  EXPECT_TRUE(rock.LoadRawData());
  EXPECT_EQ(rock.GetWadNode(), pRock);
  EXPECT_TRUE(rock.IsInAtlas());
  EXPECT_EQ(rock.GetRawData(), nullptr);
  EXPECT_EQ(rock.GetTextureHandle(), 77u);
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, 1);
  EXPECT_FLOAT_EQ(rock.GetUVRect().f[2], 0.3125f);
  EXPECT_TRUE(rock.LoadRawData());  // known to be in the atlas: nothing more
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, 1);

  WSRM_Texture loose;
  loose.SetFilePath("wsrmwad:land/loose.png");
  EXPECT_TRUE(loose.LoadRawData());
  EXPECT_EQ(loose.GetWadNode(), Node("land/loose.png"));
  EXPECT_FALSE(loose.IsInAtlas());
  ASSERT_NE(loose.GetRawData(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loose.GetRawData()), loose.GetFileSize()), "loose bytes");

  // The resources' own reader hands the node out and makes its atlas
  // resident; a loose file has none.
  XWadNode* pOut = nullptr;
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pBytes(WSRM_Resource::ReadRawData("wsrmwad:land/loose.png", uSize, &pOut));
  EXPECT_EQ(pOut, Node("land/loose.png"));
  EXPECT_EQ(uSize, 11u);
  pBytes.reset(WSRM_Resource::ReadRawData("wsrmwad:land/rock.png", uSize, &pOut));
  EXPECT_EQ(pOut, pRock);
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, 2);

}

namespace {

// A collision file: 4 bytes not read, the count, 3 bytes not read, then
// left, top, right, bottom as floats per rectangle.
std::string CollisionFile(uint32_t uCount, uint32_t uRecords) {
  std::string bytes(8 + uRecords * 16, '\0');
  bytes[4] = static_cast<char>(uCount);
  for (uint32_t i = 0; i < uRecords; ++i) {
    const float afEdge[4] = {20.0f * i, -20.0f, 20.0f * i + 20.0f, -40.0f};
    std::memcpy(bytes.data() + 8 + i * 16, afEdge, sizeof(afEdge));
  }
  return bytes;
}

TEST(WSRMTextureTest, CollisionFilesLieBesideTheImageAndAreCutToWhatTheyHold) {
  wsrmtest::AliasFolder scratch("wsrmtco");
  WSRM_Texture texture;
  texture.SetFilePath("wsrmtco:/land\\rock.png");
  EXPECT_STREQ(texture.GetCollisionFileName().c_str(), "wsrmtco:/land/collision/rock.tco");
  scratch.Write("land/collision/rock.tco", CollisionFile(3, 5));
  ASSERT_TRUE(texture.LoadCollisionMasks());
  ASSERT_EQ(texture.GetCollisionMasksCount(), 3u);
  EXPECT_FLOAT_EQ(texture.GetCollisionMasks()[2].fLeft, 40.0f);
  EXPECT_FLOAT_EQ(texture.GetCollisionMasks()[2].fBottom, -40.0f);

  wsrmtest::Reports reports;
  struct Case {
    uint32_t uCount, uRecords, uRead;
  } const kCases[] = {{3, 2, 2}, {255, 255, 200}, {0, 4, 0}};
  for (const Case& c : kCases) {
    const std::string bytes = CollisionFile(c.uCount, c.uRecords);
    ASSERT_TRUE(texture.ReadCollisionMasks(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(texture.GetCollisionMasksCount(), c.uRead) << c.uCount << " of " << c.uRecords;
  }
  EXPECT_EQ(reports.Count("rectangles"), 2u);  // the two cut files
  WSRM_Texture missing;
  missing.SetFilePath("wsrmtco:/none.png");
  EXPECT_FALSE(missing.LoadCollisionMasks());
  EXPECT_EQ(reports.Count("Problem Reading File [wsrmtco:/collision/none.tco]"), 1u);
}

int s_iPrepares = 0;
int s_iReleases = 0;
void* PrepareAsset(WSRM_Resource* pResource) {
  ++s_iPrepares;
  return pResource->GetFilePath().Find("bad") >= 0 ? nullptr : pResource;
}
bool ReleaseAsset(WSRM_Resource*) {
  ++s_iReleases;
  return true;
}

class WSRMResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false)); }
  void TearDown() override { WSRM_System::DestroyInstance(); }
};

TEST_F(WSRMResourceTest, NamesFollowTheKindAndTheTypesDisplayName) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  WSRM_Resource* pTexture = pSystem->CreateResource(XID(RM_TYPE_TEXTURE, 3).ToU32(), "/base/tex/a.png");
  ASSERT_NE(pTexture, nullptr);
  pTexture->SetName("Alpha");
  EXPECT_STREQ(pTexture->GetName(), "/base/tex/a.png");
  WSRM_Resource* pLand = pSystem->CreateResource(XID(RM_TYPE_PREFAB_LAND, 4).ToU32(), "/base/land/b.lnd");
  ASSERT_NE(pLand, nullptr);
  EXPECT_STREQ(pLand->GetName(), "/base/land/b.lnd");
  pLand->SetName("Bridge");
  EXPECT_STREQ(pLand->GetName(), "Bridge");
  WSRM_Prefab bare;
  bare.SetID(XID(RM_TYPE_PREFAB_BUILDING, 1));
  EXPECT_STREQ(bare.GetName(), "Building");
  EXPECT_EQ(bare.Clone(), nullptr);
  // Reset forgets what the list gave it.
  pLand->SetSourceID(XID(RM_TYPE_PREFAB_LAND, 9));
  pLand->SetDomain(1);
  pLand->Reset();
  EXPECT_STREQ(pLand->GetName(), "Land");
  EXPECT_EQ(pLand->GetSourceID().ToU32(), 0u);
  EXPECT_EQ(pLand->GetDomain(), 0);
  EXPECT_EQ(pLand->GetFilePathHash(), 0u);
}

TEST_F(WSRMResourceTest, ATextureCountsItsPreparesAndReleasesItsAssetWithTheLast) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  auto* pTexture =
      dynamic_cast<WSRM_Texture*>(pSystem->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "/base/t/a.png"));
  ASSERT_NE(pTexture, nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pTexture->Prepare(), nullptr);  // no callback yet
    EXPECT_TRUE(asserts.HasExpression("func"));
    pTexture->Release();
  }
  pSystem->RegisterCallbacks(RM_TYPE_TEXTURE, &PrepareAsset, &ReleaseAsset, nullptr, false);
  s_iPrepares = s_iReleases = 0;
  EXPECT_EQ(pTexture->Prepare(), pTexture);
  EXPECT_EQ(pTexture->Prepare(), pTexture);
  EXPECT_EQ(s_iPrepares, 1);
  pTexture->SetTextureHandle(5);  // what the application's callback sets
  EXPECT_TRUE(pTexture->Release());
  EXPECT_EQ(pTexture->GetAsset(), pTexture);
  EXPECT_EQ(s_iReleases, 0);
  EXPECT_TRUE(pTexture->Release());
  EXPECT_EQ(pTexture->GetAsset(), nullptr);
  EXPECT_EQ(pTexture->GetTextureHandle(), 0u);
  EXPECT_EQ(s_iReleases, 1);

  wsrmtest::Reports reports;
  auto* pBad =
      dynamic_cast<WSRM_Texture*>(pSystem->CreateResource(XID(RM_TYPE_TEXTURE, 2).ToU32(), "/base/t/bad.png"));
  ASSERT_NE(pBad, nullptr);
  EXPECT_EQ(pBad->Prepare(), nullptr);
  EXPECT_EQ(reports.Count("Cannot Prepare Asset [/base/t/bad.png]"), 1u);
}

TEST_F(WSRMResourceTest, RawDataComesThroughTheStorageAndAMissingFileStillAnswersTrue) {
  wsrmtest::AliasFolder scratch("wsrmraw");
  scratch.Write("huts/hut.bld", "{\"prefab\": {}}");
  WSRM_System* pSystem = WSRM_System::GetInstance();
  WSRM_Manager& prefabs = pSystem->GetManager(RM_TYPE_PREFAB);
  prefabs.SetLoadRawFirst(true);
  WSRM_Resource* pHut = pSystem->CreateResource(XID(RM_TYPE_PREFAB_BUILDING, 1).ToU32(), "wsrmraw:/huts/hut.bld");
  WSRM_Resource* pGone = pSystem->CreateResource(XID(RM_TYPE_PREFAB_BUILDING, 2).ToU32(), "wsrmraw:/huts/gone.bld");
  ASSERT_TRUE(pHut && pGone);
  // Without a prepare callback, preparing the table still loads the bytes.
  EXPECT_TRUE(pSystem->PrepareAll(RM_TYPE_PREFAB));
  ASSERT_NE(pHut->GetRawData(), nullptr);
  EXPECT_EQ(pHut->GetFileSize(), 14u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pHut->GetRawData()), 14), "{\"prefab\": {}}");
  EXPECT_EQ(pGone->GetRawData(), nullptr);
  EXPECT_TRUE(pGone->LoadRawData());
  EXPECT_EQ(pGone->GetFileSize(), 0u);
  WSRM_Prefab empty;
  EXPECT_FALSE(empty.LoadRawData());  // no path
  // A resource prepared for mode 2 loads its bytes first; other modes do nothing.
  pHut->FreeRawData();
  EXPECT_TRUE(pHut->PrepareForMode(1));
  EXPECT_EQ(pHut->GetRawData(), nullptr);
  EXPECT_TRUE(pHut->PrepareForMode(2));
  EXPECT_NE(pHut->GetRawData(), nullptr);
  EXPECT_STREQ(WSRM_Resource::DomainToString(1), "UGC_Public");
  QebAssertCapture asserts;
  EXPECT_STREQ(WSRM_Resource::DomainToString(2), "DEV_Private");
  EXPECT_TRUE(asserts.HasExpression("domain < WSRM_ResourceDomain::kNumDomains"));
  // Any domain outside the two is named as domain 0, the same text each time.
  EXPECT_EQ(WSRM_Resource::DomainToString(5), WSRM_Resource::DomainToString(0));
  EXPECT_EQ(WSRM_Resource::DomainToString(-1), WSRM_Resource::DomainToString(0));
  EXPECT_EQ(WSRM_Resource::StringToDomain(WSRM_Resource::DomainToString(1)), 1);
}

}  // namespace
