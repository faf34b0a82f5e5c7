/*
 * Bakes small hand-made worlds into section bytes, loads them back through the world system and
 * checks what the loaded world answers. Tests paint a picture and set cells of the baker's grid;
 * WriteSection turns both into a byte vector and Load feeds such a vector to the singleton world.
 * Some tests alter the bytes in between to get old, reordered or refused sections. World points
 * run from (-4096, -2048) to (4095, 2047), so adding 4096 and 2048 gives the grid cell.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"

namespace {

using bakedtest::GetU32;
using bakedtest::PutU32;

// File-level because the report callback is a plain function pointer and carries no test state.
// Each entry is the level, a colon and the text.
std::vector<std::string> s_BakerTestReports;
void BakerTestCollectReport(int32_t iLevel, const char* pszText) {
  s_BakerTestReports.push_back(std::to_string(iLevel) + ":" + pszText);
}

// An empty layer record: marker, division version, division, grid part
// and data header.
constexpr size_t kBakerTestEmptyRecord = 8 + 20 + 88 + 16;

// Gives each test a newly initialised singleton in runtime mode. The singleton outlives the test
// body, so without TearDown the next test would inherit this one's world.
class WSBakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_BakerTestReports.clear();
    WS_SetReportCallback(&BakerTestCollectReport);
    m_pWorld = WS_System::GetInstance();
    ASSERT_TRUE(m_pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  }
  void TearDown() override {
    WS_System::DestroyInstance();
    WS_SetReportCallback(nullptr);
  }
  // Section 1 for the pictures (background, middle, foreground; null: empty)
  // over the baker's current grid, with the given building ids.
  std::vector<uint8_t> WriteSection(const uint8_t* pBg, const uint8_t* pMid, std::vector<uint8_t> buildingIds) {
    WS_Baker* pBaker = m_pWorld->GetBaker();
    // The serialiser takes only the pictures as arguments; the building list has to be in the
    // baker before the call.
    pBaker->GetBuildingIds() = std::move(buildingIds);
    const uint8_t* const apPictures[3] = {pBg, pMid, nullptr};
    bakedtest::Stream stream;
    EXPECT_TRUE(pBaker->SerialiseOutBakedWorld(stream.p, apPictures));
    return stream.Bytes();
  }
  bool Load(const std::vector<uint8_t>& bytes) {
    bakedtest::Stream in(bytes);
    return m_pWorld->SerialiseInBakedWorld(in.p);
  }
  WS_System* m_pWorld = nullptr;
};

TEST_F(WSBakerTest, ALoadedWorldAnswersItsLandStateAndBuildings) {
  WS_BakingStates& states = m_pWorld->GetBaker()->GetStates();
  bakedtest::Picture picture;
  picture.Fill(-100, -50, 100, 0, 255);
  // The 200 by 50 block of land has three parts: x < -90 is indestructible, x >= 90 belongs to
  // building 2, the rest is plain land.
  for (int32_t x = -100; x < 100; ++x)
    for (int32_t y = -50; y < 0; ++y) states.SetCell(x + 4096, y + 2048, true, x < -90, x >= 90 ? 2 : 0);
  // The grid's last cell, (8191, 4095), has a building but no land, so its painted pixel must not
  // raise the solid count above 10000.
  states.SetCell(4095 + 4096, 2047 + 2048, false, false, 1);
  picture.Fill(4095, 2047, 4096, 2048, 255);
  const std::vector<uint8_t> bytes = WriteSection(picture.pixels.data(), picture.pixels.data(), {1, 2});
  // The version and the record count fill the first 8 bytes. The first record starts at byte 8
  // with its marker and division version, its division at byte 16.
  EXPECT_EQ(GetU32(bytes, 0), 6u);
  EXPECT_EQ(GetU32(bytes, 4), 3u);
  EXPECT_EQ(GetU32(bytes, 8), 1u);
  EXPECT_EQ(GetU32(bytes, 12), 3u);
  EXPECT_EQ(GetU32(bytes, 16 + 12), 1u);  // the first record is the background's
  // The building list ends the section: a four-byte count, then one byte an id. Two ids put the
  // count 6 bytes before the end.
  EXPECT_EQ(GetU32(bytes, bytes.size() - 6), 2u);
  m_pWorld->ResetWorld();
  EXPECT_FALSE(m_pWorld->IsWorldReady());
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(m_pWorld->IsWorldReady());
  EXPECT_TRUE(m_pWorld->GetBaker()->IsStatusGood());
  const WS_CollisionManager& collision = m_pWorld->GetCollisionManager();
  EXPECT_EQ(collision.GetSolidPixelCount(), 200u * 50u);
  EXPECT_EQ(collision.IsPixelSolid(0, -1), 1u);
  EXPECT_EQ(collision.IsPixelSolid(0, 0), 0u);
  EXPECT_EQ(collision.IsPixelSolid(-101, -1), 0u);
  // Kind 1 answers 64 for an indestructible cell, kind 2 the building id. Column -95 is
  // indestructible, -85 is not.
  EXPECT_EQ(m_pWorld->QueryBakedState(-95, -10, 1), 64u);
  EXPECT_EQ(m_pWorld->QueryBakedState(-85, -10, 1), 0u);
  EXPECT_EQ(m_pWorld->QueryBakedState(95, -10, 2), 2u);
  EXPECT_EQ(m_pWorld->QueryBakedState(4095, 2047, 2), 1u);
  EXPECT_EQ(m_pWorld->QueryBakedState(4096, 0, 1), 0u);
  EXPECT_EQ(m_pWorld->GetBuildingManager().Add(0), 3);
  // Region queries over the grid.
  uint8_t uHasLand = 0;
  EXPECT_EQ(collision.SampleBakedRegion(-50, -25, 20, 20, 4, &uHasLand, nullptr), 0);
  EXPECT_EQ(uHasLand, 1);
  EXPECT_EQ(collision.SampleBakedRegion(-95, -25, 4, 4, 2, &uHasLand, nullptr), 1);
  EXPECT_TRUE(collision.IsIndestructibleInRect(-95, -25, 6, 6));
  EXPECT_FALSE(collision.IsIndestructibleInRect(0, -25, 6, 6));
  // Between worlds nothing is left.
  m_pWorld->ResetWorld();
  EXPECT_FALSE(m_pWorld->IsWorldReady());
  EXPECT_EQ(collision.IsPixelSolid(0, -1), 0u);
}

// Buildings of a loaded world that no building prefab explains (there is
// none here) are registered by the rectangles their cells cover, so that
// blasts are matched to them and a building nothing hit hides what is
// inside.
TEST_F(WSBakerTest, ALoadedWorldRegistersItsListedBuildingsByTheirCells) {
  WS_BakingStates& states = m_pWorld->GetBaker()->GetStates();
  for (int32_t x = 300; x < 360; ++x)
    for (int32_t y = -100; y < -40; ++y) states.SetCell(x + 4096, y + 2048, true, false, 3);
  // Building 6 has just two cells, at opposite corners of the grid, so the rectangle covering them
  // is the whole world, 8192 by 4096.
  states.SetCell(-4096 + 4096, -2048 + 2048, true, false, 6);
  states.SetCell(4095 + 4096, 2047 + 2048, false, false, 6);
  states.SetCell(0 + 4096, 0 + 2048, true, false, 4);  // cells of a building the list leaves out
  bakedtest::Picture picture;
  picture.Fill(300, -100, 360, -40, 255);
  picture.Fill(-4096, -2048, -4095, -2047, 255);
  picture.Fill(4095, 2047, 4096, 2048, 255);
  picture.Fill(0, 0, 1, 1, 255);
  // 5 is listed without cells, 3 twice.
  const std::vector<uint8_t> bytes = WriteSection(picture.pixels.data(), picture.pixels.data(), {3, 5, 6, 3});
  m_pWorld->ResetWorld();
  ASSERT_TRUE(Load(bytes));
  WS_DestructionManager& destruction = m_pWorld->GetDestructionManager();
  // 3 and 6 remain: 5 has no cells to give a rectangle, 4 is not listed, and the repeated 3
  // registers once.
  ASSERT_EQ(destruction.GetBuildingCount(), 2u);
  const WS_DMBuilding& house = destruction.GetBuilding(0);
  EXPECT_EQ(house.key, 3u);
  EXPECT_EQ(house.x0, 300.0f);
  // The top edge lies one past the highest row: the cells end at y = -41, which gives -40, and 60
  // down from there is the lowest row, -100.
  EXPECT_EQ(house.y0, -40.0f) << "the top edge";
  EXPECT_EQ(house.width, 60.0f);
  EXPECT_EQ(house.height, 60.0f);
  const WS_DMBuilding& corners = destruction.GetBuilding(1);
  EXPECT_EQ(corners.key, 6u);
  EXPECT_EQ(corners.x0, -4096.0f);
  EXPECT_EQ(corners.y0, 2048.0f);
  EXPECT_EQ(corners.width, 8192.0f);
  EXPECT_EQ(corners.height, 4096.0f);
  EXPECT_FALSE(destruction.IsBuildingDamagedAt(330.0f, -70.0f, 3)) << "nothing has hit the building";
  WS_DMExplosionBlast blast{};
  blast.x = 330.0f;
  blast.y = -70.0f;
  blast.size = 20.0f;
  blast.cutOut = 0.5f;
  EXPECT_TRUE(WS_DestructionManager::BlastHitsBuilding(blast, house));
  blast.x = 500.0f;
  EXPECT_FALSE(WS_DestructionManager::BlastHitsBuilding(blast, house));
  // A world without buildings registers none.
  states.Clear();
  const std::vector<uint8_t> empty = WriteSection(nullptr, picture.pixels.data(), {});
  m_pWorld->ResetWorld();
  ASSERT_TRUE(Load(empty));
  EXPECT_EQ(destruction.GetBuildingCount(), 0u);
}

TEST_F(WSBakerTest, QueriesReadTheGridCellsOfTheWorldsCorners) {
  WS_Baker* pBaker = m_pWorld->GetBaker();
  pBaker->GetStates().SetCell(0, 0, true, true, 0);
  pBaker->GetStates().SetCell(8191, 4095, false, false, 6);
  QebAssertCapture asserts;
  struct Case {
    int32_t x, y;
    uint32_t uKind, uExpected;
  };
  // The first cell belongs to no building, so kind 2 answers 0 there. Points one step outside the
  // grid answer 0, as do kinds 0 and 3.
  const Case cases[] = {{-4096, -2048, 1, 64}, {-4096, -2048, 2, 0}, {4095, 2047, 2, 6}, {4096, 0, 1, 0},
                        {0, -2049, 1, 0},      {-4096, -2048, 0, 0}, {-4096, -2048, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(pBaker->QueryState(c.x, c.y, c.uKind), c.uExpected) << c.x << "," << c.uKind;
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_TRUE(asserts.HasExpression("Not Implemented"));
  bool bLand = false;
  bool bBlocked = false;
  // Positions here are grid cells, not world points: (0, 0) is the corner cell set above. The
  // second call must also overwrite the true that the first left in bBlocked.
  pBaker->SampleRegion(0, 0, 0, 0, 1, &bLand, &bBlocked);
  EXPECT_TRUE(bBlocked);
  pBaker->SampleRegion(1, 1, 0, 0, 1, &bLand, &bBlocked);
  EXPECT_FALSE(bBlocked);
  EXPECT_FALSE(bLand);
}

TEST_F(WSBakerTest, RecordsInAnyOrderLoadIntoTheirOwnLayers) {
  WS_BakingStates& states = m_pWorld->GetBaker()->GetStates();
  bakedtest::Picture picture;
  picture.Fill(0, 0, 2, 2, 255);
  states.SetCell(4096, 2048, false, false, 4);
  // Background with one block, middle and foreground empty.
  const std::vector<uint8_t> bytes = WriteSection(picture.pixels.data(), nullptr, {});
  // Records lie back to back after the 8 header bytes. The background has one block of data behind
  // its 132 bytes of headers, so the middle starts at 8 + 132 + 16777216 = 16777356 and the
  // foreground 132 bytes later.
  const size_t uBgSize = kBakerTestEmptyRecord + 16777216u;
  const size_t uBg = 8;
  const size_t uMid = uBg + uBgSize;
  const size_t uFg = uMid + kBakerTestEmptyRecord;
  std::vector<uint8_t> reordered(bytes.begin(), bytes.begin() + 8);
  reordered.insert(reordered.end(), bytes.begin() + uFg, bytes.begin() + uFg + kBakerTestEmptyRecord);
  reordered.insert(reordered.end(), bytes.begin() + uBg, bytes.begin() + uBg + uBgSize);
  reordered.insert(reordered.end(), bytes.begin() + uMid, bytes.begin() + uMid + kBakerTestEmptyRecord);
  reordered.insert(reordered.end(), bytes.begin() + uFg + kBakerTestEmptyRecord, bytes.end());
  ASSERT_EQ(reordered.size(), bytes.size());
  // Without this, the building id 4 expected below could be left over from the baking.
  states.Clear();
  ASSERT_TRUE(Load(reordered));
  EXPECT_EQ(m_pWorld->GetBaker()->GetBakedLayer(1)->GetDataSize(), 16777216u);
  EXPECT_EQ(m_pWorld->GetBaker()->GetBakedLayer(2)->GetDataSize(), 0u);
  EXPECT_EQ(m_pWorld->QueryBakedState(0, 0, 2), 4u);
  // No land: the world is loaded but its land state is not ready.
  EXPECT_TRUE(m_pWorld->GetBaker()->IsBakedWorldReady());
  EXPECT_FALSE(m_pWorld->IsWorldReady());
}

TEST_F(WSBakerTest, AnOldVersionOrTooFewRecordsClearTheStatusButStillLoad) {
  bakedtest::Picture picture;
  picture.Fill(0, 0, 4, 4, 255);
  WS_BakingStates& states = m_pWorld->GetBaker()->GetStates();
  for (int32_t i = 0; i < 4; ++i) states.SetCell(4096 + i, 2048, true, false, 0);
  std::vector<uint8_t> bytes = WriteSection(nullptr, picture.pixels.data(), {});
  // Numbers are stored low byte first, so changing this byte alone turns version 6 into 5.
  bytes[0] = 5;
  {
    QebAssertCapture asserts;
    ASSERT_TRUE(Load(bytes));
    EXPECT_TRUE(asserts.HasExpression("m_bStatusGood"));
    EXPECT_FALSE(m_pWorld->GetBaker()->IsStatusGood());
    EXPECT_EQ(m_pWorld->GetCollisionManager().IsPixelSolid(3, 0), 1u);
  }
  // Two records (background, middle), then the building list.
  bytes[0] = 6;
  bytes[4] = 2;
  // The empty building list is just its four-byte count, so the foreground's record is the 132
  // bytes in front of the last 4.
  const size_t uFg = bytes.size() - 4 - kBakerTestEmptyRecord;
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(uFg),
              bytes.begin() + static_cast<std::ptrdiff_t>(uFg + kBakerTestEmptyRecord));
  QebAssertCapture asserts;
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(asserts.HasExpression("m_bStatusGood"));
  EXPECT_FALSE(m_pWorld->GetBaker()->IsStatusGood());
  EXPECT_TRUE(m_pWorld->IsWorldReady());
}

TEST_F(WSBakerTest, ABakedWorldIsReadOnlyWithABakerAndAnIdleGenerator) {
  std::vector<uint8_t> bytes = WriteSection(nullptr, nullptr, {});
  {
    QebAssertCapture asserts;
    // The load is refused while the generator unloads. One Update ends that state, and the same
    // bytes then load below.
    m_pWorld->GetRandomGenerator().UnloadTheme();  // the unloading state
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(asserts.HasExpression("!\"Unexpected WS_RandomGenerator state when doing SerialiseInBakedWorld!\""));
    m_pWorld->GetRandomGenerator().Update();
  }
  EXPECT_TRUE(Load(bytes));
  // A record for layer 7 cannot be placed: the section is refused.
  bytes[8 + 8 + 12] = 7;
  // The exact count below must cover this load only, so earlier reports are dropped.
  s_BakerTestReports.clear();
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(Load(bytes));
  }
  ASSERT_EQ(s_BakerTestReports.size(), 1u);
  EXPECT_EQ(s_BakerTestReports[0], "30:WS_System::SerialiseInBakedWorld --> Problem Loading Baked World");
  EXPECT_FALSE(m_pWorld->IsWorldReady());
  // A new instance that was not initialised has no baker and refuses too. The destroy invalidates
  // m_pWorld, so Load cannot be used from here on.
  WS_System::DestroyInstance();
  WS_System* pFresh = WS_System::GetInstance();
  QebAssertCapture asserts;
  bakedtest::Stream in(bytes);
  EXPECT_FALSE(pFresh->SerialiseInBakedWorld(in.p));
  EXPECT_TRUE(asserts.HasExpression("m_pWorldBaker"));
}

// The debug pictures of a loaded world: 32-bit BMPs in the user's debug
// folder (never where a folder part of the name points), red where the
// land is solid, the collidable pair with a grid line every 512 units.
TEST_F(WSBakerTest, TheLandStateDumpsAreBitmapsInTheUsersDebugFolder) {
  namespace fs = std::filesystem;
  const fs::path home = fs::absolute("ws_baker_dump_home");
  fs::remove_all(home);
  const char* pszOld = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. Afterwards pszOld only tells
  // whether the variable was set at all.
  const std::string strOld = pszOld ? pszOld : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  WS_BakingStates& states = m_pWorld->GetBaker()->GetStates();
  bakedtest::Picture picture;
  picture.Fill(-100, -50, 100, 0, 255);
  for (int32_t x = -100; x < 100; ++x)
    for (int32_t y = -50; y < 0; ++y) states.SetCell(x + 4096, y + 2048, true, false, 0);
  ASSERT_TRUE(Load(WriteSection(nullptr, picture.pixels.data(), {})));
  // A carved pixel shows in the solid test, not in the grid's land bit.
  uint8_t* pLand = m_pWorld->GetCollisionManager().GetLandState();
  // World (10, -10) is column 4106 of row 2038: bit 4106 % 8 = 2 of byte 513 in that row's 1024
  // bytes.
  const uint32_t c = 4096 + 10, r = 2048 - 10;
  pLand[c / 8 + r * 1024] = static_cast<uint8_t>(pLand[c / 8 + r * 1024] & ~(1u << (c % 8)));
  const WS_Baker* pBaker = m_pWorld->GetBaker();
  // The folder part of the name is dropped, so this writes World_INPUT_COLLISION.bmp into the
  // debug folder. A bare ".." is refused.
  EXPECT_TRUE(pBaker->DumpCollisionBitmap("../elsewhere/World"));
  EXPECT_TRUE(pBaker->DumpCollidableBitmaps("World"));
  EXPECT_FALSE(pBaker->DumpCollisionBitmap(".."));
  EXPECT_FALSE(fs::exists(home / "zarns" / "elsewhere"));
  const auto read = [&](const char* pszName) {
    const fs::path path = home / "zarns" / "Debug" / pszName;
    std::error_code error;
    std::vector<uint8_t> bytes(static_cast<size_t>(fs::file_size(path, error)));
    if (error) return std::vector<uint8_t>();
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  };
  const uint32_t kW = 8192, kH = 4096, kBytes = kW * kH * 4;
  // Pixels follow 54 header bytes, four bytes each with red third, hence the + 2. Rows are stored
  // bottom up, so y = -2048 comes first.
  const auto redAt = [&](const std::vector<uint8_t>& b, int32_t x, int32_t y) {
    return b[54 + (static_cast<size_t>(y + 2048) * kW + static_cast<size_t>(x + 4096)) * 4 + 2];
  };
  // The land's column x = 0 (50 pixels) lies on a grid line.
  constexpr uint32_t kLand = 200 * 50 - 50, kGrid = kW * 8 + kH * 16 - 8 * 16;
  struct Case {
    const char* pszName;
    uint32_t uRedExpected;  // outside the grid lines
    uint8_t uCarved;        // at the carved pixel
    uint32_t uOnLines;      // red on the grid lines
  };
  // The first two pictures follow the solid test and lack the carved pixel (9949); the last
  // follows the grid's land bit and keeps it (9950). The first draws no lines, so only the land's
  // own 50 pixels are red there.
  const Case cases[] = {{"World_INPUT_COLLISION.bmp", kLand - 1, 0, 50},
                        {"World_COLLIDABLE_NEW.bmp", kLand - 1, 0, kGrid},
                        {"World_COLLIDABLE_OLD.bmp", kLand, 254, kGrid}};
  for (const Case& k : cases) {
    const std::vector<uint8_t> b = read(k.pszName);
    ASSERT_EQ(b.size(), 54u + kBytes) << k.pszName;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(GetU32(b, 2), kBytes + 54);
    EXPECT_EQ(GetU32(b, 10), 54u);
    EXPECT_EQ(GetU32(b, 14), 40u);
    EXPECT_EQ(GetU32(b, 18), kW);
    EXPECT_EQ(GetU32(b, 22), kH);
    EXPECT_EQ(GetU32(b, 26), 1u | (32u << 16));
    EXPECT_EQ(GetU32(b, 30), 0u);
    EXPECT_EQ(GetU32(b, 38), 3780u);
    EXPECT_EQ(GetU32(b, 42), 3780u);
    EXPECT_EQ(redAt(b, 10, -10), k.uCarved) << k.pszName;
    EXPECT_EQ(redAt(b, -100, -50), 254) << k.pszName;
    EXPECT_EQ(redAt(b, -101, -50), 0) << k.pszName;
    // Row 700 + 2048 = 2748 is no grid row and there is no land here, so red can only come from
    // the column line.
    EXPECT_EQ(redAt(b, 512 - 4096, 700), k.uOnLines == kGrid ? 254 : 0) << k.pszName;  // column 512
    if (&k != &cases[0] && &k != &cases[2]) continue;  // the counts of two pictures suffice
    // One plain pass over the pixels (byte 2 of each), the grid lines apart.
    uint32_t uRed = 0, uGrid = 0, uOther = 0;
    const uint8_t* pPixel = b.data() + 54 + 2;
    for (uint32_t y = 0; y < kH; ++y) {
      const bool bRowLine = y % 512 == 0;
      for (uint32_t x = 0; x < kW; ++x, pPixel += 4) {
        const uint8_t v = *pPixel;
        uOther += v != 0 && v != 254;
        // Line pixels are told apart by position, not colour, so the same pass also fits the
        // picture without lines.
        if (bRowLine || x % 512 == 0) uGrid += v == 254;
        else uRed += v == 254;
      }
    }
    EXPECT_EQ(uOther, 0u) << k.pszName;
    EXPECT_EQ(uRed, k.uRedExpected) << k.pszName;
    EXPECT_EQ(uGrid, k.uOnLines) << k.pszName;
  }
  if (pszOld) setenv("XDG_DATA_HOME", strOld.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  fs::remove_all(home);
}

}  // namespace
