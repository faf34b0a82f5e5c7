// The HUD over the first match as `zarns` draws it off screen (800 x 600,
// a 4:3 view). At tick 1000 the first turn's hot seat is on: the team
// panel at the bottom left holds both teams' cells (name, health bar and
// health in the team's colour), the turn timer shows the scheme's turn time
// in grey-blue above the round clock, the hot-seat prompt (in the colour of
// the team about to play) and its countdown stand in the middle and the
// commentary line at the top; at tick 1980 the turn's last seconds pulse
// the turn timer red. The pictures are tests/shell/golden/HudTick001000.png
// and HudTick001980.png; whatever they say, the colours are checked where
// the HUD puts them. The HUD reads the match and never
// writes it: the tick sums up to the last picture are the first match's
// pinned ones.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace hudpicture {

using shelltest::TickPictureName;
namespace fs = std::filesystem;

constexpr uint32_t kHotSeatTick = 1000;
constexpr uint32_t kPulseTick = 1980;

// A box of the picture, in pixels.
struct Box {
  unsigned x0, y0, x1, y1;
};
// Where the 4:3 view puts the HUD's parts (the UI's 1920 units across
// are 800 pixels): the team panel's two bottom cells, the turn timer's
// digits, the hot-seat panel.
constexpr Box kTeamCells = {0, 540, 260, 600};
constexpr Box kTurnTimer = {8, 28, 100, 66};
constexpr Box kHotSeat = {240, 200, 560, 300};

// Pixels of the box within 12 of the colour (red, green, blue).
size_t CountIn(const goldentest::Picture& picture, const Box& box, unsigned char r, unsigned char g, unsigned char b) {
  size_t uCount = 0;
  for (unsigned y = box.y0; y < box.y1 && y < picture.uHeight; ++y)
    for (unsigned x = box.x0; x < box.x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      const int dr = static_cast<int>(c >> 16) - r, dg = static_cast<int>((c >> 8) & 0xFF) - g,
                db = static_cast<int>(c & 0xFF) - b;
      uCount += (std::abs(dr) <= 12 && std::abs(dg) <= 12 && std::abs(db) <= 12) ? 1u : 0u;
    }
  return uCount;
}

// Strongly red pixels of the box (the low-time pulse's digits).
size_t CountRed(const goldentest::Picture& picture, const Box& box) {
  size_t uCount = 0;
  for (unsigned y = box.y0; y < box.y1 && y < picture.uHeight; ++y)
    for (unsigned x = box.x0; x < box.x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      uCount += ((c >> 16) > 200 && ((c >> 8) & 0xFF) < 120 && (c & 0xFF) < 120) ? 1u : 0u;
    }
  return uCount;
}

TEST(ZarnsHudPictureTest, TheHudShowsTheTeamsTimersHotSeatAndCommentaryAndPulsesTheLastSeconds) {
  zarnstest::ScratchData data("hud_picture");
  const shelltest::DrawnTicksRun run = shelltest::RunDrawnToTicks(data, {}, {"/AA:None"}, {kHotSeatTick, kPulseTick});
  ASSERT_FALSE(run.run.bHung) << run.run.strOutput;
  for (uint32_t uTick : {kHotSeatTick, kPulseTick})
    ASSERT_TRUE(fs::is_regular_file(run.pictures / TickPictureName(uTick))) << run.run.strOutput;
  shelltest::ExpectTheFirstMatchsTickSumsUpTo(run.tickSums, kPulseTick);

  goldentest::Picture hotSeat, pulse;
  ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kHotSeatTick), hotSeat));
  ASSERT_TRUE(goldentest::ReadPicture(run.pictures / TickPictureName(kPulseTick), pulse));
  ASSERT_EQ(hotSeat.uWidth, 800u);
  ASSERT_EQ(hotSeat.uHeight, 600u);
  // Both teams' cells: the bars and texts in the team's colour.
  for (const auto& colour : goldentest::kFirstMatchTeamColours)
    EXPECT_GT(CountIn(hotSeat, kTeamCells, colour[0], colour[1], colour[2]), 400u)
        << "no team cell in colour " << static_cast<int>(colour[0]) << "," << static_cast<int>(colour[1]) << ","
        << static_cast<int>(colour[2]);
  // The turn timer: the scheme's time in grey-blue between turns, the
  // clock's last seconds in red.
  EXPECT_GT(CountIn(hotSeat, kTurnTimer, 125, 157, 157), 40u);
  EXPECT_EQ(CountRed(hotSeat, kTurnTimer), 0u);
  EXPECT_GT(CountRed(pulse, kTurnTimer), 40u);
  // On its dark plate in the middle: the hot-seat prompt in the colour of
  // the team about to play (the first turn is team 1's, blue), the
  // countdown in white.
  const auto& red = goldentest::kFirstMatchTeamColours[0];
  const auto& blue = goldentest::kFirstMatchTeamColours[1];
  const size_t uBlue = CountIn(hotSeat, kHotSeat, blue[0], blue[1], blue[2]);
  EXPECT_GT(uBlue, 150u);
  // (The creatures' red plates behind the translucent plate come near red
  // at a few edge pixels.)
  EXPECT_LT(CountIn(hotSeat, kHotSeat, red[0], red[1], red[2]) * 10, uBlue);
  EXPECT_GT(CountIn(hotSeat, kHotSeat, 255, 255, 255), 30u);
  // In the turn the panel and its countdown are gone: at most the white of
  // a creature's eyes standing in the box is left (a pixel or two).
  EXPECT_LT(CountIn(pulse, kHotSeat, 255, 255, 255), 6u) << "the hot-seat panel is gone in the turn";

  // Per channel, and the share of pixels that may differ by more, as for
  // the first match's other pictures.
  constexpr int kChannelTolerance = 8;
  constexpr double kMostDifferingShare = 0.01;
  goldentest::ExpectGoldenPicture(run.pictures / TickPictureName(kHotSeatTick), "HudTick001000.png", "off screen",
                                  kChannelTolerance, kMostDifferingShare);
  goldentest::ExpectGoldenPicture(run.pictures / TickPictureName(kPulseTick), "HudTick001980.png", "off screen",
                                  kChannelTolerance, kMostDifferingShare);
}

}  // namespace hudpicture
