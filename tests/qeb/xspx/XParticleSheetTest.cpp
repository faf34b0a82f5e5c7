// The particle sheet: its source text (the game's own and broken lines),
// the picture painted from it and the cell rectangles the sprites use.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xspx/XParticleSheet.h"
#include "tests/support/SourceData.h"

namespace {

std::string ReadSource(const std::string& strRel) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strRel, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(XParticleSheetTest, TheGameSheetNamesEveryPictureItsEmittersUse) {
  const std::string strText = ReadSource("Particles/ParticleSheet.txt");
  ASSERT_FALSE(strText.empty());
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  ASSERT_TRUE(XParticleSheet::Parse(strText.data(), strText.size(), cells, strError)) << strError;
  std::vector<std::string> names;
  for (const auto& cell : cells) names.push_back(cell.strName);
  EXPECT_EQ(names, (std::vector<std::string>{"SmokePuff", "DustPuff", "FireBall", "SparkGlow", "Sparkle", "LightBeam",
                                             "Snowflake"}));
  EXPECT_EQ(cells[2].eShape, XParticleSheet::Shape::kFire);
}

TEST(XParticleSheetTest, ALineThatIsNoCellRefusesTheSheetNamingTheLine) {
  const struct {
    const char* pszText;
    const char* pszError;  // empty: accepted
  } kCases[] = {
      {"// a comment\r\n\r\n  Smoke puff 0.5 0.2\r\n", ""},
      {"Smoke puff 0.5 0.2\nSpark glow 1 0", ""},
      {"Smoke cloud 0.5 0.2\n", "line 1: not"},
      {"Smoke puff 1.5 0.2\n", "line 1: not"},
      {"\nSmoke puff 0.5\n", "line 2: not"},
      {"Smoke puff 0.5 0.2 extra\n", "line 1: not"},
      {"Smoke puff 0.5 -0\n", ""},
      {"Smoke puff nan 0.2\n", "line 1: not"},
      {"Smoke puff 0.5 0.2\nSmoke glow 0.5 0.2\n", "line 2: the name Smoke is given twice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszText);
    std::vector<XParticleSheet::Cell> cells;
    std::string strError;
    const bool bRead = XParticleSheet::Parse(c.pszText, std::string(c.pszText).size(), cells, strError);
    EXPECT_EQ(bRead, *c.pszError == '\0') << strError;
    if (!bRead) {
      EXPECT_EQ(strError.rfind(c.pszError, 0), 0u) << strError;
    }
  }
  // At most 16 cells, and no name longer than 63 characters.
  std::string strMany;
  for (int i = 0; i < 17; ++i) strMany += "Cell" + std::to_string(i) + " glow 0.5 0\n";
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  EXPECT_FALSE(XParticleSheet::Parse(strMany.data(), strMany.size(), cells, strError));
  EXPECT_NE(strError.find("line 17"), std::string::npos) << strError;
  const std::string strLong = std::string(64, 'N') + " glow 0.5 0\n";
  EXPECT_FALSE(XParticleSheet::Parse(strLong.data(), strLong.size(), cells, strError));
}

TEST(XParticleSheetTest, ThePictureHasACellPerLineSoftRoundShapesAndTheSameBytesEachTime) {
  const std::string strText = ReadSource("Particles/ParticleSheet.txt");
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  ASSERT_TRUE(XParticleSheet::Parse(strText.data(), strText.size(), cells, strError));
  std::vector<uint8_t> rgba, again;
  uint32_t uWidth = 0, uHeight = 0;
  XParticleSheet::Paint(cells, rgba, uWidth, uHeight);
  EXPECT_EQ(uWidth, 256u);
  EXPECT_EQ(uHeight, 128u) << "7 cells: two rows of four";
  XParticleSheet::Paint(cells, again, uWidth, uHeight);
  EXPECT_EQ(rgba, again);
  const auto alpha = [&](uint32_t uCell, uint32_t x, uint32_t y) {
    const uint32_t px = (uCell % 4) * 64 + x, py = (uCell / 4) * 64 + y;
    return rgba[(static_cast<size_t>(py) * uWidth + px) * 4 + 3];
  };
  for (uint32_t uCell = 0; uCell < 7; ++uCell) {
    SCOPED_TRACE(cells[uCell].strName);
    EXPECT_GT(alpha(uCell, 32, 32), 128) << "solid at the centre";
    for (uint32_t corner : {0u, 63u}) EXPECT_EQ(alpha(uCell, corner, corner), 0) << "clear in the corners";
  }
  // The smoke thins towards its edge; the eighth cell is empty.
  EXPECT_GT(alpha(0, 32, 32), alpha(0, 32, 56));
  EXPECT_EQ(alpha(7, 32, 32), 0);
  // The fire is white at its core and orange further out.
  const size_t uCore = (static_cast<size_t>(32) * uWidth + 2 * 64 + 32) * 4, uEdge = (static_cast<size_t>(32) * uWidth + 2 * 64 + 50) * 4;
  EXPECT_GT(rgba[uCore + 2], rgba[uEdge + 2]);
  EXPECT_EQ(rgba[uEdge + 0], 255);
}

TEST(XParticleSheetTest, ACellsRectangleIsItsColumnAndRowOfTheSheet) {
  float afUV[4];
  XParticleSheet::CellRect(6, 7, afUV);
  EXPECT_EQ(std::vector<float>(afUV, afUV + 4), (std::vector<float>{0.5f, 0.5f, 0.75f, 0.0f})) << "column 2, second row";
  XParticleSheet::CellRect(0, 1, afUV);
  EXPECT_EQ(std::vector<float>(afUV, afUV + 4), (std::vector<float>{0.0f, 1.0f, 0.25f, 0.0f}));
}

}  // namespace
