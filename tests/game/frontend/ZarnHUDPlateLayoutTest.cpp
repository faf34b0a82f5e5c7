// The name plates' layout: plates of creatures standing close together are
// moved apart upwards (the lowest, or the current creature's, keeps its
// place), downwards where up would leave the screen, and all stay on it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDPlateLayout.h"

namespace {

using Plate = ZarnHUDPlateLayout::Plate;

Plate MakePlate(float fX, float fBottom, float fWidth, int32_t iKey, bool bFirst = false) {
  Plate plate;
  plate.fX = fX;
  plate.fBottom = fBottom;
  plate.fWidth = fWidth;
  plate.fHeight = 52.0f;  // a name line over a health line
  plate.iKey = iKey;
  plate.bFirst = bFirst;
  return plate;
}

// Whether two shifted plates come closer than the gap (less a rounding's
// worth: a shift is a difference of screen positions).
bool Meet(const Plate& a, const Plate& b) {
  const float fGap = ZarnHUDPlateLayout::kGap - 1e-3f;
  const float ax = a.fX + a.fDx, bx = b.fX + b.fDx, ay = a.fBottom + a.fDy, by = b.fBottom + b.fDy;
  return ax - a.fWidth / 2.0f < bx + b.fWidth / 2.0f + fGap && bx - b.fWidth / 2.0f < ax + a.fWidth / 2.0f + fGap &&
         ay < by + b.fHeight + fGap && by < ay + a.fHeight + fGap;
}

// No two plates closer than the gap, every plate inside the screen less
// its margin, and each moved only where it had to be.
void ExpectReadable(const std::vector<Plate>& plates, float fWidth, float fHeight) {
  const float fHalfW = fWidth / 2.0f - ZarnHUDPlateLayout::kMargin;
  const float fHalfH = fHeight / 2.0f - ZarnHUDPlateLayout::kMargin;
  for (size_t i = 0; i < plates.size(); ++i) {
    const Plate& p = plates[i];
    EXPECT_GE(p.fX + p.fDx - p.fWidth / 2.0f, -fHalfW - 1e-3f) << "plate " << p.iKey;
    EXPECT_LE(p.fX + p.fDx + p.fWidth / 2.0f, fHalfW + 1e-3f) << "plate " << p.iKey;
    EXPECT_GE(p.fBottom + p.fDy, -fHalfH - 1e-3f) << "plate " << p.iKey;
    EXPECT_LE(p.fBottom + p.fDy + p.fHeight, fHalfH + 1e-3f) << "plate " << p.iKey;
    for (size_t j = i + 1; j < plates.size(); ++j)
      EXPECT_FALSE(Meet(p, plates[j])) << "plates " << p.iKey << " and " << plates[j].iKey;
  }
}

}  // namespace

TEST(ZarnHUDPlateLayoutTest, TwoPlatesSideBySideAreStackedTheLowerKeyingItsPlace) {
  // Side by side at one height: equal heights keep the creature order, so
  // plate 3 stays and plate 7 goes just above it, straight up.
  std::vector<Plate> plates = {MakePlate(30.0f, 40.0f, 100.0f, 7), MakePlate(0.0f, 40.0f, 100.0f, 3)};
  ZarnHUDPlateLayout layout;
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_EQ(plates[1].fDx, 0.0f);
  EXPECT_EQ(plates[1].fDy, 0.0f);
  EXPECT_EQ(plates[0].fDx, 0.0f);
  EXPECT_FLOAT_EQ(plates[0].fDy, 52.0f + ZarnHUDPlateLayout::kGap);
  ExpectReadable(plates, 800.0f, 600.0f);

  // A lower plate keeps its place whatever its index; the current
  // creature's keeps it even over a lower one.
  plates = {MakePlate(0.0f, 60.0f, 100.0f, 1), MakePlate(20.0f, 30.0f, 100.0f, 9)};
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_EQ(plates[1].fDy, 0.0f);
  EXPECT_FLOAT_EQ(plates[0].fBottom + plates[0].fDy, 30.0f + 52.0f + ZarnHUDPlateLayout::kGap);
  plates = {MakePlate(0.0f, 60.0f, 100.0f, 1, true), MakePlate(20.0f, 30.0f, 100.0f, 9)};
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_EQ(plates[0].fDy, 0.0f);
  EXPECT_FLOAT_EQ(plates[1].fBottom + plates[1].fDy, 60.0f + 52.0f + ZarnHUDPlateLayout::kGap);
  ExpectReadable(plates, 800.0f, 600.0f);
}

TEST(ZarnHUDPlateLayoutTest, PlatesKeepClearOfAFixedBoxThatNeverMoves) {
  // The turn arrow over the current creature's plate, another creature's
  // plate beside it: that plate goes above the arrow, and the current one
  // stays under the arrow it touches.
  Plate arrow = MakePlate(0.0f, 50.0f, 42.0f, -1);
  arrow.fHeight = 65.0f;
  arrow.bFixed = true;
  std::vector<Plate> plates = {MakePlate(40.0f, 0.0f, 100.0f, 4), MakePlate(0.0f, 0.0f, 100.0f, 2, true), arrow};
  ZarnHUDPlateLayout layout;
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_EQ(plates[1].fDy, 0.0f);
  EXPECT_EQ(plates[2].fDx, 0.0f);
  EXPECT_EQ(plates[2].fDy, 0.0f);
  EXPECT_FLOAT_EQ(plates[0].fBottom + plates[0].fDy, 50.0f + 65.0f + ZarnHUDPlateLayout::kGap);
  EXPECT_FALSE(Meet(plates[0], plates[2]));
  EXPECT_FALSE(Meet(plates[0], plates[1]));
}

TEST(ZarnHUDPlateLayoutTest, PlatesThatDoNotMeetStayWhereTheyAre) {
  // Apart across (a gap's width more than touching), apart up and down, and
  // on a screen without a size.
  const float fApart = 100.0f + ZarnHUDPlateLayout::kGap + 0.5f;
  std::vector<Plate> plates = {MakePlate(-200.0f, 0.0f, 100.0f, 0), MakePlate(-200.0f + fApart, 0.0f, 100.0f, 1),
                               MakePlate(-200.0f, 60.0f, 100.0f, 2)};
  ZarnHUDPlateLayout layout;
  layout.Arrange(plates, 800.0f, 600.0f);
  for (const Plate& p : plates) {
    EXPECT_EQ(p.fDx, 0.0f) << p.iKey;
    EXPECT_EQ(p.fDy, 0.0f) << p.iKey;
  }
  plates = {MakePlate(0.0f, 0.0f, 100.0f, 0), MakePlate(0.0f, 0.0f, 100.0f, 1)};
  layout.Arrange(plates, 0.0f, 0.0f);
  EXPECT_EQ(plates[1].fDy, 0.0f);
}

TEST(ZarnHUDPlateLayoutTest, PlatesAreKeptOnTheScreen) {
  struct Case {
    const char* pszWhat;
    float fX, fBottom;
    float fWantX, fWantBottom;
  };
  // 800 x 600: x from -396 to 396, y from -296 to 296 inside the margin.
  const Case kCases[] = {
      {"past the right edge", 380.0f, 0.0f, 346.0f, 0.0f},
      {"past the left edge", -420.0f, 0.0f, -346.0f, 0.0f},
      {"over the top", 0.0f, 280.0f, 0.0f, 244.0f},
      {"under the bottom", 0.0f, -350.0f, 0.0f, -296.0f},
      {"in a corner", 500.0f, 500.0f, 346.0f, 244.0f},
  };
  ZarnHUDPlateLayout layout;
  for (const Case& c : kCases) {
    std::vector<Plate> plates = {MakePlate(c.fX, c.fBottom, 100.0f, 0)};
    layout.Arrange(plates, 800.0f, 600.0f);
    EXPECT_FLOAT_EQ(plates[0].fX + plates[0].fDx, c.fWantX) << c.pszWhat;
    EXPECT_FLOAT_EQ(plates[0].fBottom + plates[0].fDy, c.fWantBottom) << c.pszWhat;
  }
  // A plate wider than the screen keeps its left end on it.
  std::vector<Plate> plates = {MakePlate(0.0f, 0.0f, 900.0f, 0)};
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_FLOAT_EQ(plates[0].fX + plates[0].fDx - 450.0f, -396.0f);
}

TEST(ZarnHUDPlateLayoutTest, AStackThatWouldLeaveTheTopGoesUnderTheOthers) {
  // Two plates near the top edge: the second has no room above the first,
  // so it goes under it.
  std::vector<Plate> plates = {MakePlate(0.0f, 230.0f, 120.0f, 0), MakePlate(40.0f, 230.0f, 120.0f, 1)};
  ZarnHUDPlateLayout layout;
  layout.Arrange(plates, 800.0f, 600.0f);
  EXPECT_EQ(plates[0].fDy, 0.0f);
  EXPECT_FLOAT_EQ(plates[1].fBottom + plates[1].fDy, 230.0f - ZarnHUDPlateLayout::kGap - 52.0f);
  ExpectReadable(plates, 800.0f, 600.0f);
}

TEST(ZarnHUDPlateLayoutTest, ACrowdOfPlatesEndsWithNoneCoveringAnother) {
  // Creatures in a huddle, in a row along the ground and at the screen's
  // edges, at the first match's 800 x 600 and at 1280 x 720.
  struct Crowd {
    const char* pszWhat;
    std::vector<Plate> plates;
    float fWidth, fHeight;
  };
  std::vector<Crowd> crowds;
  {
    Crowd huddle{"a huddle of eight", {}, 800.0f, 600.0f};
    for (int32_t i = 0; i < 8; ++i) huddle.plates.push_back(MakePlate(-20.0f + 6.0f * i, -80.0f + (i % 3), 110.0f, i));
    crowds.push_back(huddle);
  }
  {
    // The after-turn picture: three teams' plates between x -300 and -100.
    Crowd row{"a row along the ground", {}, 800.0f, 600.0f};
    const float kX[] = {-370.0f, -272.0f, -230.0f, -190.0f, -110.0f, 100.0f, 230.0f, 380.0f};
    for (int32_t i = 0; i < 8; ++i) row.plates.push_back(MakePlate(kX[i], 10.0f, 104.0f, i, i == 2));
    crowds.push_back(row);
  }
  {
    Crowd wide{"sixteen at both edges", {}, 1280.0f, 720.0f};
    for (int32_t i = 0; i < 16; ++i)
      wide.plates.push_back(MakePlate((i % 2 ? 1.0f : -1.0f) * (600.0f + 5.0f * i), -100.0f + 7.0f * i, 96.0f, i));
    crowds.push_back(wide);
  }
  {
    // Heights no float holds exactly, a hair apart: each step up must end
    // clear of the plate it passed.
    Crowd odd{"at heights a hair apart", {}, 800.0f, 600.0f};
    for (int32_t i = 0; i < 6; ++i)
      odd.plates.push_back(MakePlate(0.1f * static_cast<float>(i), -123.456f + 0.0001f * static_cast<float>(i), 77.7f, i));
    crowds.push_back(odd);
  }
  ZarnHUDPlateLayout layout;
  for (Crowd& c : crowds) {
    SCOPED_TRACE(c.pszWhat);
    layout.Arrange(c.plates, c.fWidth, c.fHeight);
    ExpectReadable(c.plates, c.fWidth, c.fHeight);
    // Nothing moves sideways but to stay on the screen.
    for (const Plate& p : c.plates) {
      if (p.fDx != 0.0f) {
        EXPECT_GT(std::abs(p.fX) + p.fWidth / 2.0f, c.fWidth / 2.0f - ZarnHUDPlateLayout::kMargin);
      }
    }
  }
}

TEST(ZarnHUDPlateLayoutTest, APlateWithNoPlaceOnTheScreenMovesNeitherItselfNorAnother) {
  // A creature's point behind the camera gives no finite screen point.
  std::vector<Plate> plates = {MakePlate(std::nanf(""), 0.0f, 100.0f, 0), MakePlate(0.0f, 0.0f, 100.0f, 1),
                               MakePlate(INFINITY, 0.0f, 100.0f, 2)};
  ZarnHUDPlateLayout layout;
  layout.Arrange(plates, 800.0f, 600.0f);
  for (const Plate& p : plates) {
    EXPECT_EQ(p.fDx, 0.0f) << p.iKey;
    EXPECT_EQ(p.fDy, 0.0f) << p.iKey;
  }
}

TEST(ZarnHUDPlateLayoutTest, APanelsSpanHoldsTheLinesItsModeDraws) {
  // At rest, the lines hang from 85 above the creature: the health line's
  // box under the name's, the team line over it in mode 0.
  constexpr float H = 26.0f;
  struct Case {
    uint32_t uMode;
    float fBottom, fTop;
  };
  const Case kCases[] = {{0, 85.0f - H, 85.0f + 2.0f * H}, {1, 85.0f - H, 85.0f + H}, {2, 85.0f - H, 85.0f}};
  for (const Case& c : kCases) {
    ZarnHUDPanel panel;
    panel.SetDisplayMode(c.uMode);
    float fBottom = 0.0f, fTop = 0.0f;
    panel.GetPlateSpan(fBottom, fTop);
    EXPECT_FLOAT_EQ(fBottom, c.fBottom) << "mode " << c.uMode;
    EXPECT_FLOAT_EQ(fTop, c.fTop) << "mode " << c.uMode;
  }
}
