// Collision masks: the broad phase, the pixel and box tests, the one-bit
// picture, the masks service's table and its start-up stages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/world/BitmapCollisionMask.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"

namespace {

// A picture with every pixel of [x0, x1) x [y0, y1) set.
std::unique_ptr<BitmapImage1> CollisionMasksTestFilled(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                                                      int32_t y1) {
  auto p = std::make_unique<BitmapImage1>(w, h);
  p->FillRect(x0, y0, x1, y1, 0xFF);  // whole bytes are filled with the value
  return p;
}

TEST(CollisionMasksTest, TheBroadPhaseComparesTheSumOfTheTwoSizesAndPositionsTruncate) {
  auto pic = CollisionMasksTestFilled(64, 8, 0, 0, 64, 8);
  const BitmapCollisionMask a(0, 0, 20, 2, 10, 1, *pic);
  const BitmapCollisionMask b(0, 0, 20, 2, 10, 1, *pic);
  EXPECT_EQ(a.GetRadiusSq(), 40.0f);
  // 10 apart: 100 > 40 + 40, refused though the rectangles overlap.
  EXPECT_FALSE(a.Overlaps(0.0f, 0.0f, b, 10.0f, 0.0f, {}, {}));
  EXPECT_TRUE(a.Overlaps(0.0f, 0.0f, b, 8.0f, 0.0f, {}, {}));
  auto dot = CollisionMasksTestFilled(8, 8, 3, 3, 4, 4);
  const BitmapCollisionMask p(3, 3, 4, 4, 3, 3, *dot);
  const BitmapCollisionMask q(3, 3, 4, 4, 3, 3, *dot);
  EXPECT_EQ(p.GetWidth(), 1);
  EXPECT_TRUE(p.Overlaps(0.0f, 0.0f, q, 0.0f, 0.0f, {}, {}));
  EXPECT_FALSE(p.Overlaps(0.0f, 0.0f, q, 1.0f, 0.0f, {}, {}));
  // -0.5 and +0.5 both truncate to 0 for the precise test.
  EXPECT_TRUE(p.Overlaps(-0.5f, 0.0f, q, 0.5f, 0.0f, {}, {}));
  EXPECT_TRUE(p.Overlaps(0.0f, 0.4f, q, 0.0f, -0.4f, {}, {}));
}

TEST(CollisionMasksTest, PixelMasksMeetOnlyWhereTheirSetPixelsMeetAtAnyOffset) {
  // An L: a column and a row; its corner hole decides the tests.
  BitmapImage1 pic(80, 80);
  pic.FillRect(0, 0, 2, 40, 0xFF);
  pic.FillRect(0, 38, 40, 40, 0xFF);
  const BitmapCollisionMask l(0, 0, 40, 40, 0, 0, pic);
  const BitmapCollisionMask dot(0, 0, 1, 1, 0, 0, pic);
  for (int32_t dx = -3; dx < 45; ++dx)
    for (int32_t dy = -3; dy < 45; ++dy) {
      const bool bExpected = l.IsSolidAt(dx, dy);
      ASSERT_EQ(l.TestOverlap(0, 0, dot, dx, dy, {}, {}), bExpected) << dx << "," << dy;
      ASSERT_EQ(dot.TestOverlap(dx, dy, l, 0, 0, {}, {}), bExpected) << dx << "," << dy;
    }
}

TEST(CollisionMasksTest, BoxesAnswerByTheirRectanglesAndTheLandscapeByItsLandState) {
  BitmapImage1 pic(32, 32);
  const BoxCollisionMask a(0, 0, 10, 10, 5, 5, pic);  // an empty cut still is a box
  const BoxCollisionMask b(0, 0, 10, 10, 5, 5, pic);
  EXPECT_TRUE(a.TestOverlap(0, 0, b, 10, 0, {}, {}));  // edges touch
  EXPECT_FALSE(a.TestOverlap(0, 0, b, 11, 0, {}, {}));
  const LandscapeCollisionMask land;
  BitmapImage1 full(16, 16);
  full.FillRect(0, 0, 16, 16, 0xFF);
  const BitmapCollisionMask m(0, 0, 4, 4, 2, 2, full);
  // No land state: nothing is solid.
  EXPECT_FALSE(m.Overlaps(0.0f, 0.0f, land, 0.0f, 0.0f, {}, {}));
  LandscapeCollisionMask::LandState state;
  state.pfnIsSolid = [](float x, float y) { return x >= 100.0f && y <= -100.0f; };  // world y up
  state.pfnAnySolidIn = [](const CollisionRect& r) { return r.right >= 100.0f && r.bottom <= -100.0f; };
  LandscapeCollisionMask::SetLandState(state);
  EXPECT_TRUE(land.IsSolidAt(100, 100));
  EXPECT_FALSE(land.IsSolidAt(99, 100));
  EXPECT_TRUE(m.Overlaps(101.0f, 101.0f, land, 0.0f, 0.0f, {}, {}));
  EXPECT_TRUE(land.Overlaps(0.0f, 0.0f, m, 101.0f, 101.0f, {}, {}));
  EXPECT_FALSE(m.Overlaps(50.0f, 50.0f, land, 0.0f, 0.0f, {}, {}));
  EXPECT_TRUE(a.Overlaps(100.0f, 100.0f, land, 0.0f, 0.0f, {}, {}));
  LandscapeCollisionMask::SetLandState({});
}

// Over the world system's land the landscape's mask test reads the land
// state a row at a time; it answers exactly as the point test asked for
// each set byte (a land state of the same land that only has the point
// test), near the world's edges and far outside it too.
bool CollisionMasksTestPointOnly(float fWorldX, float fWorldY) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetCollisionManager().IsPixelSolid(static_cast<int32_t>(std::floor(fWorldX)),
                                                                         static_cast<int32_t>(std::floor(fWorldY))) != 0;
}

TEST(CollisionMasksTest, TheLandscapeAnswersOverTheWorldsLandAsItsPointTestDoesPixelByPixel) {
  WS_CollisionManager& land = WS_System::GetInstance()->GetCollisionManager();
  land.ResetLandState();
  land.FillGirder(0.0f, -200.0f, 1500.0f, 100.0f, 0.0f);  // ground, its top at world y = -100
  land.FillGirder(-4000.0f, 1900.0f, 200.0f, 300.0f, 0.0f);  // against the world's corner
  std::mt19937 random(20261218u);
  std::uniform_int_distribution<int32_t> column(-4096, 4095), row(-2048, 2047);
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t x = column(random), y = row(random);
    land.FillGirder(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.5f, 0.5f, 0.0f);
  }
  const LandscapeCollisionMask landscape;
  LandscapeCollisionMask::LandState pointOnly;
  pointOnly.pfnIsSolid = &CollisionMasksTestPointOnly;
  std::uniform_int_distribution<int32_t> size(1, 36), focus(0, 36), nearGround(-80, 80), nearEdge(-50, 50);
  uint32_t uHits = 0, uMisses = 0;
  for (int32_t t = 0; t < 3000; ++t) {
    const int32_t w = size(random), h = size(random);
    std::vector<uint8_t> mask(static_cast<size_t>(w * h));
    for (uint8_t& b : mask) b = (t % 2 == 0 || random() % 3 == 0) ? 1 : 0;
    // (dx, dy) is the mask's focus in legacy terms (y down).
    int32_t dx = column(random), dy = row(random);
    if (t % 4 == 1) dy = 100 + nearGround(random), dx = nearGround(random) * 10;
    if (t % 4 == 2) dx = -4096 + nearEdge(random), dy = -2047 + nearEdge(random);
    const int32_t fx = focus(random) % (w + 1), fy = focus(random) % (h + 1);
    LandscapeCollisionMask::InstallWorldSystemLandState();
    const bool bRead = landscape.TestRawMask(dx, dy, mask.data(), w, h, fx, fy);
    LandscapeCollisionMask::SetLandState(pointOnly);
    const bool bPointByPoint = landscape.TestRawMask(dx, dy, mask.data(), w, h, fx, fy);
    ASSERT_EQ(bRead, bPointByPoint) << dx << "," << dy << " " << w << "x" << h << " focus " << fx << "," << fy;
    (bRead ? uHits : uMisses) += 1;
  }
  EXPECT_GT(uHits, 500u);
  EXPECT_GT(uMisses, 500u);
  // Far out, where a float no longer holds every pixel, the point test's own
  // walk answers: no land there either way.
  const std::vector<uint8_t> full(16, 1);
  LandscapeCollisionMask::InstallWorldSystemLandState();
  for (int32_t d : {-2000000000, -16777216, 16777216, 2000000000}) {
    EXPECT_FALSE(landscape.TestRawMask(d, 150, full.data(), 4, 4, 2, 2)) << d;
    EXPECT_FALSE(landscape.TestRawMask(0, d, full.data(), 4, 4, 2, 2)) << d;
  }
  EXPECT_TRUE(landscape.TestRawMask(0, 150, full.data(), 4, 4, 2, 2));
  LandscapeCollisionMask::SetLandState({});
  land.ResetLandState();
}

TEST(CollisionMasksTest, OneBitPicturesPadRowsToFourBytesAndBlitByMode) {
  EXPECT_EQ(BitmapImage::BytesPerLine(33, 1), 8);
  EXPECT_EQ(BitmapImage::BytesPerLine(32, 1), 4);
  EXPECT_EQ(BitmapImage::BytesPerLine(3, 8), 4);
  BitmapImage1 a(16, 4), b(16, 4);
  a.SetPixel(3, 1, 1);
  EXPECT_EQ(a.GetData()[4], 0x08);
  a.SetPixel(99, 1, 1);  // outside: nothing
  b.SetPixel(3, 1, 1);
  EXPECT_EQ(b.Blit(0, 0, 16, 4, a, 0, 0, 5), 1);
  b.Blit(0, 0, 16, 4, a, 0, 0, 4);
  EXPECT_EQ(b.GetPixel(3, 1), 0u);
  b.Blit(0, 0, 16, 4, a, 0, 0, 1 | (1u << 16));  // mirrored in x
  EXPECT_EQ(b.GetPixel(12, 1), 1u);
}

TEST(CollisionMasksTest, TheTableCutsTheFixedMasksAndNamedBoxesFromThePicture) {
  QebAssertCapture asserts;
  GameOptions::Create();
  GameOptions::SetFloat("CollisionMasks.TankBody.TopLeft.x", 10.0f);
  GameOptions::SetFloat("CollisionMasks.TankBody.TopLeft.y", 20.0f);
  GameOptions::SetFloat("CollisionMasks.TankBody.BottomRight.x", 15.0f);
  GameOptions::SetFloat("CollisionMasks.TankBody.BottomRight.y", 31.0f);
  // Reversed and outside the picture: clamped and reported.
  GameOptions::SetFloat("CollisionMasks.Helicopter.TopLeft.x", 2000.0f);
  GameOptions::SetFloat("CollisionMasks.Helicopter.TopLeft.y", 40.0f);
  GameOptions::SetFloat("CollisionMasks.Helicopter.BottomRight.x", 1990.0f);
  GameOptions::SetFloat("CollisionMasks.Helicopter.BottomRight.y", 30.0f);
  QebPtr<CollisionMasks> pMasks = new CollisionMasks;
  CollisionMasks::Picture picture;
  picture.iWidth = 1024;
  picture.iHeight = 64;
  picture.pixels.assign(1024 * 64, 0xFFFFFFFFu);
  pMasks->BuildMasks(CollisionMasks::MakeOneBitPicture(picture));
  const CollisionMask* pZarn = pMasks->GetMask(CollisionMask_Zarn);
  ASSERT_NE(pZarn, nullptr);
  EXPECT_EQ(pZarn->GetWidth(), 22);
  EXPECT_EQ(pZarn->GetHeight(), 36);
  EXPECT_EQ(pZarn->GetCentreX(), 10);
  EXPECT_EQ(pZarn->GetCentreY(), 20);
  EXPECT_EQ(pMasks->GetMask(CollisionMask_Landscape)->GetType(), CollisionMask::kType_Landscape);
  EXPECT_EQ(pMasks->GetMask(CollisionMask_SmallBox)->GetType(), CollisionMask::kType_Box);
  EXPECT_EQ(pMasks->GetMask(CollisionMask_None), nullptr);
  const CollisionMask* pTank = pMasks->GetMask(7);
  EXPECT_EQ(pTank->GetCentreX(), 2);  // (12, 25) in the picture
  EXPECT_EQ(pTank->GetCentreY(), 5);
  EXPECT_EQ(pTank->GetWidth(), 5);
  const auto* pHeli = static_cast<const BitmapCollisionMask*>(pMasks->GetMask(9));
  EXPECT_TRUE(pHeli->WasClamped());
  EXPECT_GE(pHeli->GetWidth(), 1);
  EXPECT_GE(pHeli->GetHeight(), 1);
  EXPECT_TRUE(asserts.HasExpression("0 && \"mask cut clamped to the picture\""));
  EXPECT_EQ(pMasks->GetMask(33), nullptr);
  EXPECT_TRUE(asserts.HasExpression("0 && \"invalid collision mask id\""));
  GameOptions::Release();
}

TEST(CollisionMasksTest, TheLogicalUpdateAloneWaitsAtStageOneAndTheTableComesOnATick) {
  QebAssertCapture asserts;
  CollisionMasks::SetPictureLoader([](CollisionMasks::Picture& out) {
    out.iWidth = 1024;
    out.iHeight = 64;
    out.pixels.assign(1024 * 64, 1u);
    return true;
  });
  QebPtr<CollisionMasks> pMasks = new CollisionMasks;
  for (int i = 0; i < 5; ++i) pMasks->LogicalUpdate(0.0f);
  EXPECT_EQ(pMasks->GetStage(), 1);
  pMasks->GraphicalUpdate(0.0f);
  EXPECT_EQ(pMasks->GetStage(), 2);
  pMasks->GraphicalUpdate(0.0f);  // the graphical update alone stops at 2
  EXPECT_EQ(pMasks->GetStage(), 2);
  EXPECT_EQ(pMasks->GetMask(CollisionMask_Zarn), nullptr);
  pMasks->LogicalUpdate(0.0f);  // the picture is read and the table built on a tick
  EXPECT_EQ(pMasks->GetStage(), 3);
  EXPECT_NE(pMasks->GetMask(CollisionMask_Zarn), nullptr);
  pMasks->GraphicalUpdate(0.0f);
  EXPECT_EQ(pMasks->GetStage(), 4);
  CollisionMasks::SetPictureLoader(nullptr);
}

TEST(CollisionMasksTest, APictureWithTooFewPixelsOrABadSizeIsReported) {
  QebAssertCapture asserts;
  CollisionMasks::Picture picture;
  picture.iWidth = 4;
  picture.iHeight = 2;
  picture.pixels = {1, 0, 0, 0, 0};  // stored bottom row first, 3 pixels short
  auto p = CollisionMasks::MakeOneBitPicture(picture);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPixel(0, 1), 1u);
  EXPECT_EQ(p->GetPixel(0, 0), 0u);
  EXPECT_TRUE(asserts.HasExpression("uIndex<uCount"));
  picture.iWidth = 0;
  EXPECT_EQ(CollisionMasks::MakeOneBitPicture(picture), nullptr);
}

}  // namespace

namespace {

// The game's own picture "Masks", the source its bundle is built from.
std::vector<uint8_t> CollisionMasksTestDataPicture() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  if (pszSource == nullptr) return {};
  std::ifstream in(std::string(pszSource) + "/data/Textures/Masks.png", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture as the bundle tool decodes it into the resource's image.
bool CollisionMasksTestDecode(const std::vector<uint8_t>& bytes, CollisionMasks::Picture& out) {
  XImageRef pImage(XImage::Create());
  return !bytes.empty() &&
         SUCCEEDED(ReadPNGFromMemory(pImage.get(), bytes.data(), static_cast<uint32_t>(bytes.size()))) &&
         CollisionMasks::PictureFromImage(pImage.get(), out);
}

TEST(CollisionMasksTest, TheGamesPictureGivesARoundedCreatureAndEveryNamedBoxFromTheGameOptions) {
  const std::vector<uint8_t> bytes = CollisionMasksTestDataPicture();
  ASSERT_FALSE(bytes.empty());
  CollisionMasks::Picture picture;
  ASSERT_TRUE(CollisionMasksTestDecode(bytes, picture));
  auto pPicture = CollisionMasks::MakeOneBitPicture(picture);
  ASSERT_NE(pPicture, nullptr);
  // The creature's cut [24, 46) x [18, 54): solid in its middle and along
  // its feet's centre, clear in its rounded corners and outside the cut.
  EXPECT_EQ(pPicture->GetPixel(34, 38), 1u);
  EXPECT_EQ(pPicture->GetPixel(34, 53), 1u);
  EXPECT_EQ(pPicture->GetPixel(34, 18), 1u);
  for (const auto& corner : {std::pair{24, 18}, std::pair{45, 18}, std::pair{24, 53}, std::pair{45, 53}})
    EXPECT_EQ(pPicture->GetPixel(corner.first, corner.second), 0u) << corner.first << "," << corner.second;
  EXPECT_EQ(pPicture->GetPixel(23, 38), 0u);
  EXPECT_EQ(pPicture->GetPixel(46, 38), 0u);

  // The game options name every box, inside the picture; none is clamped.
  QebAssertCapture asserts;
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  GameOptions::Create();
  ASSERT_TRUE(GameOptions::Load((std::string(pszSource) + "/data/Scripts/GameOptions.txt").c_str()));
  QebPtr<CollisionMasks> pMasks = new CollisionMasks;
  pMasks->BuildMasks(std::move(pPicture));
  for (int32_t id = 1; id < CollisionMasks::kMaskCount; ++id) EXPECT_NE(pMasks->GetMask(id), nullptr) << id;
  for (const QebAssertRecord& r : asserts.Records()) ADD_FAILURE() << r.strReport;
  GameOptions::Release();
}

TEST(CollisionMasksTest, OnlyAThirtyTwoBitImageWithPixelsGivesAPictureAndAShortOneIsCutToItsBytes) {
  CollisionMasks::Picture picture;
  EXPECT_FALSE(CollisionMasks::PictureFromImage(nullptr, picture));
  XImageRef pImage(XImage::Create());
  EXPECT_FALSE(CollisionMasks::PictureFromImage(pImage.get(), picture));  // no pixels
  pImage->m_Width = 3;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  EXPECT_FALSE(CollisionMasks::PictureFromImage(pImage.get(), picture));
  EXPECT_EQ(picture.iWidth, 0);

  XImageRef pArgb(XImage::Create());
  pArgb->m_Width = 3;
  pArgb->m_Height = 2;
  pArgb->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pArgb->AllocateLevels(true));
  uint8_t* pData = pArgb->GetWritableData();
  ASSERT_NE(pData, nullptr);
  for (uint32_t i = 0; i < pArgb->GetDataSize(); ++i) pData[i] = 0;
  // Only the alpha byte of the second pixel and the red byte of the last.
  pData[4 * 1 + 3] = 0x80;
  pData[4 * 5 + 2] = 0x01;
  ASSERT_TRUE(CollisionMasks::PictureFromImage(pArgb.get(), picture));
  EXPECT_EQ(picture.iWidth, 3);
  EXPECT_EQ(picture.iHeight, 2);
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0, 0x80000000u, 0, 0, 0, 0x00010000u}));
}

TEST(CollisionMasksTest, TheResourceLoaderWithoutAResourceManagerReportsAndGivesNoPicture) {
  CollisionMasks::Picture picture;
  EXPECT_FALSE(CollisionMasks::LoadPictureFromResources(picture));
  EXPECT_TRUE(picture.pixels.empty());
}

}  // namespace
