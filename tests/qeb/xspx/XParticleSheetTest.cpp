// The particle sheet: its source text (the game's own and broken lines),
// the picture painted from it and the cell rectangles the sprites use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qeb/xspx/XParticleSheet.h"
#include "tests/support/SourceData.h"

namespace {

// The file is opened in binary so that carriage returns reach the parser as they stand. A file
// that cannot be opened gives an empty string and no error, so the tests check that they got
// something before they go on.
std::string ReadSource(const std::string& strRel) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strRel, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A refused sheet is reported without stopping the test, since gtest's fatal checks need a
// function that returns nothing. The caller then carries on with whatever cells were read.
std::vector<XParticleSheet::Cell> GameCells() {
  const std::string strText = ReadSource("Particles/ParticleSheet.txt");
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  EXPECT_TRUE(XParticleSheet::Parse(strText.data(), strText.size(), cells, strError)) << strError;
  return cells;
}

TEST(XParticleSheetTest, TheGameSheetNamesEveryPictureItsEmittersUse) {
  const std::vector<XParticleSheet::Cell> cells = GameCells();
  ASSERT_FALSE(cells.empty());
  std::vector<std::string> names, sets;
  for (const auto& cell : cells) {
    names.push_back(cell.strName);
    // A still counts as one frame. More than one frame marks a sprite set.
    if (cell.uFrames > 1) sets.push_back(cell.strName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"SmokePuff", "DustPuff", "FireBall", "SparkGlow", "Sparkle", "LightBeam",
                                             "Snowflake", "Debris", "WaterDrop", "Flame"}));
  EXPECT_EQ(sets, (std::vector<std::string>{"SmokePuff", "DustPuff", "FireBall", "Debris", "WaterDrop", "Flame"}));
  // The indices count cells in sheet order, as the name list above fixes it: 2 is FireBall and 7
  // is Debris.
  EXPECT_EQ(cells[2].eShape, XParticleSheet::Shape::kFire);
  EXPECT_EQ(cells[7].eShape, XParticleSheet::Shape::kChip);
}

// A field of an emitter definition's text, or the fallback when it has none.
std::string Field(const std::string& strXml, const std::string& strName, const std::string& strFallback = "") {
  // Takes the first element of that name whose content holds no further tag. The name goes into
  // the pattern unescaped, so it must be free of regex characters. An element that is present but
  // empty gives an empty string, not the fallback.
  const std::regex field("<" + strName + ">([^<]*)</" + strName + ">");
  std::smatch m;
  return std::regex_search(strXml, m, field) ? m[1].str() : strFallback;
}

TEST(XParticleSheetTest, EveryEmitterDrawsWithALibraryShaderAndStepsThroughItsSpriteSetOnceInItsLife) {
  const std::vector<XParticleSheet::Cell> cells = GameCells();
  const std::string strLibrary = ReadSource("Bundles/ParticleShaders.qeb.txt");
  std::set<std::string> shaders;
  // Only the first group, the shader's name, is used. The rest of the pattern demands four more
  // fields, each parted by a single space, so a line of another layout is passed over.
  const std::regex entry("particleshader (PS_\\S+) \\S+ \\S+ \\S+ (\\S+)");
  for (auto it = std::sregex_iterator(strLibrary.begin(), strLibrary.end(), entry); it != std::sregex_iterator(); ++it)
    shaders.insert((*it)[1].str());
  // There must be at least as many distinct shaders as pictures. This also stops the test when the
  // library could not be read and the set is empty.
  ASSERT_GE(shaders.size(), cells.size());
  size_t uEmitters = 0;
  for (const char* pszFolder : {"Particles/Emitters", "Particles/Level"})
    for (const auto& file : std::filesystem::directory_iterator(test_support::SourceDataFolder() + "/" + pszFolder)) {
      if (file.path().extension() != ".xml") continue;
      SCOPED_TRACE(file.path().filename().string());
      ++uEmitters;
      std::ifstream in(file.path(), std::ios::binary);
      const std::string strXml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string strTexture = Field(strXml, "TextureResource");
      // The library's name for the pair is built from both fields: a ShaderResource of Add with
      // the texture FireBall would look for PS_Add_FireBall.
      const std::string strShader = "PS_" + Field(strXml, "ShaderResource") + "_" + strTexture;
      // A pair the library lacks is drawn with its first picture.
      EXPECT_EQ(shaders.count(strShader), 1u) << strShader << " is no particle shader";
      const auto cell = std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.strName == strTexture; });
      // The check is fatal because the cell is dereferenced below. It ends the whole test, so
      // emitters later in the folder are not looked at in that run.
      ASSERT_NE(cell, cells.end()) << strTexture << " is no picture of the sheet";
      // A definition without NumFrames counts as 0 frames, which is right for a still and fails
      // the sprite set check further down.
      const int iFrames = std::stoi(Field(strXml, "NumFrames", "0"));
      if (cell->uFrames == 1) {
        EXPECT_LE(iFrames, 1) << "a still has no frames to step through";
        continue;
      }
      // A sprite set: its 16 frames, 4 a row, stepped through once from
      // birth to death (the frame at death is the rate times the
      // definition's energy, whatever energy a particle is born with), from
      // the first frame and reaching the last quarter, never wrapping round.
      EXPECT_EQ(iFrames, 16);
      EXPECT_EQ(Field(strXml, "PageFrameWidth", "1"), "4");
      EXPECT_EQ(Field(strXml, "RandomStartFrame", "false"), "false");
      // At 10 frames a second and an energy of 1.5 the particle dies on frame 15, the last one. At
      // an energy of 1.6 it would reach 16 and start again at frame 0, while anything below 12
      // would never show the bottom row.
      const double dAtDeath =
          std::stod(Field(strXml, "AnimationFrameRate", "0")) * std::stod(Field(strXml, "InitialEnergy", "0"));
      EXPECT_GE(dAtDeath, 12.0);
      EXPECT_LT(dAtDeath, 16.0);
    }
  // Without a count, folders holding no definitions would pass with nothing checked.
  EXPECT_GE(uEmitters, 16u);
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
      // A frame count: one, or a sprite set of sixteen.
      {"Smoke puff 0.5 0.2 16\nChip chip 0.3 0.6 1\nDrop drop 0.3 0 16\nFlame flame 0.4 0.5\n", ""},
      {"Smoke puff 0.5 0.2 8\n", "line 1: not"},
      {"Smoke puff 0.5 0.2 0\n", "line 1: not"},
      {"Smoke puff 0.5 0.2 16 extra\n", "line 1: not"},
      {"Smoke puff 0.5 0.2 016\n", "line 1: not"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszText);
    std::vector<XParticleSheet::Cell> cells;
    std::string strError;
    const bool bRead = XParticleSheet::Parse(c.pszText, std::string(c.pszText).size(), cells, strError);
    // The text is accepted exactly when the case expects no error.
    EXPECT_EQ(bRead, *c.pszError == '\0') << strError;
    if (!bRead) {
      // A search backwards from position 0 can match only at the start, so this tests for a prefix
      // and leaves the rest of the message free.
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
  // One character over the limit, with the rest of the line valid.
  const std::string strLong = std::string(64, 'N') + " glow 0.5 0\n";
  EXPECT_FALSE(XParticleSheet::Parse(strLong.data(), strLong.size(), cells, strError));
}

// A picture's pixel, its frame's left and top given.
struct CellPicture {
  std::vector<uint8_t> rgba;
  uint32_t uWidth = 0, uHeight = 0;
  // Four bytes a pixel, rows packed without padding, the top row first. The coordinates are those
  // of the whole picture and are not checked against its size.
  const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * uWidth + x) * 4]; }
};

CellPicture PaintOf(const XParticleSheet::Cell& cell) {
  CellPicture picture;
  XParticleSheet::PaintCell(cell, picture.rgba, picture.uWidth, picture.uHeight);
  return picture;
}

// Of a frame (its left and top, its size): the pixels at least a little
// opaque, the greatest alpha, and the mean blue of the opaque ones.
struct FrameMeasure {
  uint32_t uCovered = 0;
  int iPeakAlpha = 0;
  double dMeanBlue = 0.0;
};
// The three figures use different thresholds: alpha above 16 counts as covered, while blue is
// averaged only above 128, so that faint rims do not sway the colour. The square must lie within
// the picture.
FrameMeasure Measure(const CellPicture& p, uint32_t x0, uint32_t y0, uint32_t uSize) {
  FrameMeasure m;
  double dBlue = 0.0;
  uint32_t uOpaque = 0;
  for (uint32_t y = y0; y < y0 + uSize; ++y)
    for (uint32_t x = x0; x < x0 + uSize; ++x) {
      const uint8_t* px = p.At(x, y);
      if (px[3] > 16) ++m.uCovered;
      m.iPeakAlpha = std::max<int>(m.iPeakAlpha, px[3]);
      if (px[3] > 128) {
        dBlue += px[2];
        ++uOpaque;
      }
    }
  // A frame with no opaque pixel measures 0 instead of dividing by zero.
  m.dMeanBlue = uOpaque != 0 ? dBlue / uOpaque : 0.0;
  return m;
}

TEST(XParticleSheetTest, EveryPictureIsSolidInsideClearAtItsEdgesAndTheSameBytesEachTime) {
  const std::vector<XParticleSheet::Cell> cells = GameCells();
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.strName);
    const CellPicture picture = PaintOf(cell);
    EXPECT_EQ(PaintOf(cell).rgba, picture.rgba) << "painted the same each time";
    const bool bSet = cell.uFrames > 1;
    // A set is a square grid of smaller frames, while a still is one frame as large as its cell.
    // This is why the column count also gives the height below.
    const uint32_t uFrame = bSet ? XParticleSheet::kFrameSize : XParticleSheet::kCellSize;
    const uint32_t uColumns = bSet ? XParticleSheet::kSetColumns : 1u;
    ASSERT_EQ(picture.uWidth, uColumns * uFrame);
    ASSERT_EQ(picture.uHeight, uColumns * uFrame);
    for (uint32_t k = 0; k < (bSet ? XParticleSheet::kSetFrames : 1u); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      // Frames run left to right and then down: with 4 columns, frame 6 stands in column 2 of row
      // 1.
      const uint32_t x0 = (k % uColumns) * uFrame, y0 = (k / uColumns) * uFrame;
      // The frame's outermost ring is clear: a frame drawn with linear
      // filtering takes nothing from the next.
      int iRing = 0;
      // One index walks all four sides at once, and the greatest alpha met on any of them is kept.
      for (uint32_t i = 0; i < uFrame; ++i)
        iRing = std::max({iRing, int{picture.At(x0 + i, y0)[3]}, int{picture.At(x0 + i, y0 + uFrame - 1)[3]},
                          int{picture.At(x0, y0 + i)[3]}, int{picture.At(x0 + uFrame - 1, y0 + i)[3]}});
      EXPECT_EQ(iRing, 0);
      // Only the first frame must be solid at its centre, because a set may thin or tear open as
      // it ages.
      if (k == 0) {
        EXPECT_GT(picture.At(x0 + uFrame / 2, y0 + uFrame / 2)[3], 128) << "solid inside";
      }
    }
  }
}

TEST(XParticleSheetTest, ASpriteSetShowsItsShapeAgeingFireCoolsPuffsSwellAndThinChipsAreInkedAndLit) {
  const std::vector<XParticleSheet::Cell> cells = GameCells();
  // The name must be in the sheet, since the search result is dereferenced unchecked.
  const auto find = [&](const char* pszName) {
    return *std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.strName == pszName; });
  };
  constexpr uint32_t F = XParticleSheet::kFrameSize;
  // The last frame is number 15, in column 3 of row 3, so both offsets come to three frame sizes.
  const uint32_t uLast = (XParticleSheet::kSetFrames - 1) % 4 * F, vLast = (XParticleSheet::kSetFrames - 1) / 4 * F;
  {
    SCOPED_TRACE("the fireball: white hot at its core, orange further out, cooler and torn at the end");
    const CellPicture fire = PaintOf(find("FireBall"));
    const uint8_t* pCore = fire.At(F / 2, F / 2);
    const uint8_t* pEdge = fire.At(F / 2 + 7, F / 2);
    // Blue tells white from orange: both have full red, but orange has little blue. The mean blue
    // of a frame therefore serves as its heat in the comparison below.
    EXPECT_GT(pCore[2], pEdge[2] + 100);
    EXPECT_EQ(pEdge[0], 255);
    const FrameMeasure first = Measure(fire, 0, 0, F), last = Measure(fire, uLast, vLast, F);
    EXPECT_LT(last.dMeanBlue + 40.0, first.dMeanBlue);
    // Holes: clear pixels within its middle, which the first frame has none of.
    const auto holes = [&](uint32_t x0, uint32_t y0) {
      uint32_t uHoles = 0, uMiddle = 0;
      for (uint32_t y = 0; y < F; ++y)
        for (uint32_t x = 0; x < F; ++x) {
          // Distances are taken from pixel centres. In a frame of 32 pixels, column 16 lies half a
          // pixel right of the middle, and the disc that is searched has a radius of 6.4 pixels.
          const float dx = static_cast<float>(x) + 0.5f - F / 2.0f, dy = static_cast<float>(y) + 0.5f - F / 2.0f;
          if (dx * dx + dy * dy > (0.2f * F) * (0.2f * F)) continue;
          ++uMiddle;
          if (fire.At(x0 + x, y0 + y)[3] < 64) ++uHoles;
        }
      return static_cast<double>(uHoles) / uMiddle;
    };
    // An exact comparison is sound here, as zero divided by any positive count is exactly zero.
    EXPECT_EQ(holes(0, 0), 0.0);
    EXPECT_GT(holes(uLast, vLast), 0.2) << "torn apart";
  }
  {
    SCOPED_TRACE("the smoke: swells, thins, lit from the upper left");
    const CellPicture smoke = PaintOf(find("SmokePuff"));
    // The offset of one frame across and two down picks frame 9, a little past half of the smoke's
    // life.
    const FrameMeasure first = Measure(smoke, 0, 0, F), middle = Measure(smoke, F, 2 * F, F);
    EXPECT_GT(middle.uCovered, first.uCovered);
    EXPECT_LT(Measure(smoke, uLast, vLast, F).iPeakAlpha, first.iPeakAlpha);
    // Rows run downwards, so subtracting from both coordinates moves to the upper left. The red
    // byte serves as the brightness.
    EXPECT_GT(smoke.At(F / 2 - 5, F / 2 - 5)[0], smoke.At(F / 2 + 5, F / 2 + 5)[0]);
  }
  {
    SCOPED_TRACE("the chip: opaque, inked at its edge, brighter towards the light, turned from frame to frame");
    const CellPicture chip = PaintOf(find("Debris"));
    uint32_t uEdge = 0, uDarkEdge = 0;
    // The outermost ring is left out so that the four neighbours read below stay inside this
    // frame.
    for (uint32_t y = 1; y + 1 < F; ++y)
      for (uint32_t x = 1; x + 1 < F; ++x) {
        if (chip.At(x, y)[3] < 128) continue;
        // An opaque pixel lies on the border when at least one of its four direct neighbours is
        // not opaque.
        const bool bBorder = chip.At(x - 1, y)[3] < 128 || chip.At(x + 1, y)[3] < 128 || chip.At(x, y - 1)[3] < 128 ||
                             chip.At(x, y + 1)[3] < 128;
        if (!bBorder) continue;
        ++uEdge;
        if (chip.At(x, y)[0] < 40) ++uDarkEdge;
      }
    // If no border were found, the comparison of the two counts would hold as 0 equals 0.
    EXPECT_GT(uEdge, 20u);
    EXPECT_EQ(uDarkEdge, uEdge);
    EXPECT_GT(chip.At(F / 2 - 4, F / 2 - 4)[0], chip.At(F / 2 + 4, F / 2 + 4)[0]);
    EXPECT_NE(std::vector<uint8_t>(chip.At(0, 0), chip.At(0, F)), std::vector<uint8_t>(chip.At(F, 0), chip.At(F, F)));
  }
}

TEST(XParticleSheetTest, ThePreviewHoldsEveryPictureAtItsRectangle) {
  const std::vector<XParticleSheet::Cell> cells = GameCells();
  std::vector<uint8_t> rgba, again;
  uint32_t uWidth = 0, uHeight = 0;
  XParticleSheet::Paint(cells, rgba, uWidth, uHeight);
  EXPECT_EQ(uWidth, 256u);
  // In sheet order the shelves hold two sets, a set and two stills, two stills and a set, then two
  // sets. Each is 256 wide and 128 high, which makes 512.
  EXPECT_EQ(uHeight, 512u) << "sets of 128 pixels, stills of 64, on shelves 256 wide";
  XParticleSheet::Paint(cells, again, uWidth, uHeight);
  EXPECT_EQ(rgba, again);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(cells[i].strName);
    float afUV[4];
    XParticleSheet::CellRect(cells, i, afUV);
    const CellPicture picture = PaintOf(cells[i]);
    // The rectangle is left, top, right, bottom in texture coordinates, with v running upwards
    // from the bottom. A left edge of 0.5 becomes column 128, and a top of 0.75 becomes row 128
    // counted from above. Rounding absorbs the float error.
    const uint32_t x0 = static_cast<uint32_t>(std::lround(afUV[0] * uWidth));
    const uint32_t y0 = static_cast<uint32_t>(std::lround((1.0f - afUV[1]) * uHeight));
    EXPECT_EQ(static_cast<uint32_t>(std::lround((afUV[2] - afUV[0]) * uWidth)), picture.uWidth);
    EXPECT_EQ(static_cast<uint32_t>(std::lround((afUV[1] - afUV[3]) * uHeight)), picture.uHeight);
    // Every seventh row is compared over its full width, enough to show a picture that was placed
    // wrongly.
    for (uint32_t y = 0; y < picture.uHeight; y += 7)
      ASSERT_EQ(0, std::memcmp(&rgba[((static_cast<size_t>(y0) + y) * uWidth + x0) * 4], picture.At(0, y),
                               picture.uWidth * 4u))
          << "row " << y;
  }
}

TEST(XParticleSheetTest, ACellsRectangleIsItsPlaceOnTheShelves) {
  std::vector<XParticleSheet::Cell> stills(7);
  for (size_t i = 0; i < stills.size(); ++i) stills[i].strName = "Cell" + std::to_string(i);
  float afUV[4];
  XParticleSheet::CellRect(stills, 6, afUV);
  // Seven stills fill two rows of four places. The fractions are quarters and halves, which floats
  // hold exactly, so they can be compared for equality.
  EXPECT_EQ(std::vector<float>(afUV, afUV + 4), (std::vector<float>{0.5f, 0.5f, 0.75f, 0.0f})) << "column 2, second row";
  // The sheet keeps its full width even for one still, which therefore spans a quarter of it, but
  // is only as high as its shelves need.
  XParticleSheet::CellRect({stills[0]}, 0, afUV);
  EXPECT_EQ(std::vector<float>(afUV, afUV + 4), (std::vector<float>{0.0f, 1.0f, 0.25f, 0.0f}));
  // A sprite set takes two columns and two rows of stills; a still after
  // two sets starts the next shelf.
  std::vector<XParticleSheet::Cell> mixed(4);
  mixed[0].uFrames = mixed[1].uFrames = XParticleSheet::kSetFrames;
  // Thirds have no exact float value, hence the tolerance.
  const auto expectNear = [&](const std::vector<float>& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(afUV[i], expected[static_cast<size_t>(i)], 1e-6f) << i;
  };
  XParticleSheet::CellRect(mixed, 1, afUV);
  // The sheet is 128 + 64 = 192 pixels high here, so the sets' shelf ends 64 pixels above the
  // bottom, at a v of one third.
  expectNear({0.5f, 1.0f, 1.0f, 1.0f / 3.0f});
  XParticleSheet::CellRect(mixed, 3, afUV);
  expectNear({0.25f, 1.0f / 3.0f, 0.5f, 0.0f});
  // The index is one past the last cell. The array still holds the previous rectangle, so the
  // zeros must have been written by this call.
  XParticleSheet::CellRect(mixed, 4, afUV);
  EXPECT_EQ(std::vector<float>(afUV, afUV + 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f})) << "no such cell";
}

}  // namespace
