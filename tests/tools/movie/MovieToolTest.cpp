// The movie tool's sources and its title card: the card's frames are drawn
// from the face the build letters it in, land where the start screen
// expects them and come out the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/movie/MovieSource.h"
#include "tools/movie/SplashTitle.h"

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(MovieSourceTest, TheTitleCardsSourceReadsItsTextsAndNumbers) {
  MovieSource source;
  std::string strError;
  ASSERT_TRUE(
      source.Parse("# a comment\n\nPainter = \"Title\"\nTitle = \"ZARNS\"\n  Maker =  \"Made by us\"  \r\n"
                   "Width = 640\nHeight = 360\nRate = 30\nFrames = 90\nTone = 0\n",
                   "Splash.txt", &strError))
      << strError;
  EXPECT_EQ(source.m_ePainter, MovieSource::Painter::kTitle);
  EXPECT_EQ(source.m_strTitle, "ZARNS");
  EXPECT_EQ(source.m_strMaker, "Made by us");
  EXPECT_EQ(source.m_Settings.m_iWidth, 640);
  EXPECT_EQ(source.m_Settings.m_iHeight, 360);
  EXPECT_EQ(source.m_Settings.m_iRate, 30);
  EXPECT_EQ(source.m_Settings.m_iFrames, 90);
  EXPECT_EQ(source.m_Settings.m_fToneHz, 0.0f);
  // The test card's source, numbers only, reads as before.
  MovieSource card;
  ASSERT_TRUE(
      card.Parse("Width = 64\nHeight = 48\nRate = 10\nFrames = 10\nTone = 440\n", "T.txt", &strError));
  EXPECT_EQ(card.m_ePainter, MovieSource::Painter::kTestPattern);
  EXPECT_EQ(card.m_Settings.m_fToneHz, 440.0f);
}

TEST(MovieSourceTest, ABadLineIsRefusedWithItsNumberAndWhy) {
  struct Case {
    const char* pszText;
    const char* pszError;
  };
  const Case kCases[] = {
      {"Width 64\n", "S.txt:1: expected 'Key = value'"},
      {"Width = 64\nDepth = 3\n", "S.txt:2: unknown key 'Depth'"},
      {"Width = sixty\n", "S.txt:1: 'Width' takes a number"},
      {"Width = 64px\n", "S.txt:1: 'Width' takes a number"},
      {"Width = 1e300\n", "S.txt:1: 'Width' takes a number"},
      {"Width = nan\n", "S.txt:1: 'Width' takes a number"},
      {"Title = ZARNS\n", "S.txt:1: 'Title' takes a text in double quotes of at most 64 bytes"},
      {"Title = \"ZA\"RNS\"\n", "S.txt:1: 'Title' takes a text in double quotes of at most 64 bytes"},
      {"Title = \"\n", "S.txt:1: 'Title' takes a text in double quotes of at most 64 bytes"},
      {"Maker = \""
       "01234567890123456789012345678901234567890123456789012345678901234"
       "\"\n",
       "S.txt:1: 'Maker' takes a text in double quotes of at most 64 bytes"},
      {"Painter = \"Fireworks\"\n", "S.txt:1: unknown painter 'Fireworks'"},
      {"Painter = \"Title\"\nMaker = \"Us\"\n", "S.txt:0: the title card needs a 'Title'"},
  };
  for (const Case& c : kCases) {
    MovieSource source;
    std::string strError;
    EXPECT_FALSE(source.Parse(c.pszText, "S.txt", &strError)) << c.pszText;
    EXPECT_EQ(strError, c.pszError) << c.pszText;
  }
  MovieSource missing;
  std::string strError;
  EXPECT_FALSE(missing.Load("/nonexistent/Splash.txt", &strError));
  EXPECT_EQ(strError, "/nonexistent/Splash.txt: cannot be read");
}

class SplashTitleTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 180;
  static constexpr int32_t kFrames = 90;

  void SetUp() override {
    if (!std::filesystem::exists(kFace)) GTEST_SKIP() << "no DejaVu face here (fonts-dejavu-core)";
    std::string strError;
    ASSERT_TRUE(m_Title.Prepare(kFace, "ZARNS", "Made with the Qeb engine", kWidth, kHeight, &strError))
        << strError;
  }

  std::vector<uint8_t> Frame(int32_t iFrame) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0xAB);
    m_Title.Paint(iFrame, kFrames, pixels.data());
    return pixels;
  }

  // The box of the pixels of that colour (within 2 per channel, RGB).
  struct Box {
    int32_t iLeft = kWidth, iTop = kHeight, iRight = -1, iBottom = -1;
    int32_t iCount = 0;
  };
  static Box BoxOf(const std::vector<uint8_t>& pixels, const uint8_t (&rgb)[3]) {
    Box box;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint8_t* px = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        if (std::abs(px[2] - rgb[0]) > 2 || std::abs(px[1] - rgb[1]) > 2 || std::abs(px[0] - rgb[2]) > 2)
          continue;
        box.iLeft = std::min(box.iLeft, x);
        box.iRight = std::max(box.iRight, x);
        box.iTop = std::min(box.iTop, y);
        box.iBottom = std::max(box.iBottom, y);
        ++box.iCount;
      }
    return box;
  }
  // The box of the pixels that are not the backdrop.
  static Box InkBox(const std::vector<uint8_t>& pixels) {
    Box box;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint8_t* px = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        if (px[2] == SplashTitle::kBackdrop[0] && px[1] == SplashTitle::kBackdrop[1] &&
            px[0] == SplashTitle::kBackdrop[2])
          continue;
        box.iTop = std::min(box.iTop, y);
        box.iBottom = std::max(box.iBottom, y);
        ++box.iCount;
      }
    return box;
  }
  static bool AllBackdrop(const std::vector<uint8_t>& pixels) {
    return BoxOf(pixels, SplashTitle::kBackdrop).iCount == kWidth * kHeight;
  }

  SplashTitle m_Title;
};

TEST_F(SplashTitleTest, TheCardStartsAndEndsOnTheStartScreensBackdropAndHoldsStillBetween) {
  // Opaque frames, starting and ending on the navy: the clip gives way to
  // the start screen without a flash.
  const std::vector<uint8_t> first = Frame(0), last = Frame(kFrames - 1);
  EXPECT_TRUE(AllBackdrop(first));
  EXPECT_TRUE(AllBackdrop(last));
  for (size_t u = 3; u < first.size(); u += 4) ASSERT_EQ(first[u], 255);
  // The middle of the clip holds one picture (so a frame pictured there
  // does not depend on the exact frame the player shows).
  const std::vector<uint8_t> hold = Frame(45);
  EXPECT_EQ(Frame(38), hold);
  EXPECT_EQ(Frame(70), hold);
  EXPECT_FALSE(AllBackdrop(hold));
  // The name is on its way in and fainter early on, and fading late.
  EXPECT_NE(Frame(9), hold);
  EXPECT_NE(Frame(80), hold);
  // The same frame twice is the same picture.
  EXPECT_EQ(Frame(9), Frame(9));
}

TEST_F(SplashTitleTest, TheNameIsGoldAboveTheRuleAndTheMakersLineIsWhiteBelowBothCentred) {
  const std::vector<uint8_t> hold = Frame(45);
  const Box gold = BoxOf(hold, SplashTitle::kGold);
  const Box white = BoxOf(hold, SplashTitle::kWhite);
  ASSERT_GT(gold.iCount, 500);
  ASSERT_GT(white.iCount, 50);
  // Gold: the name in the upper half and the rule at 60 % of the height.
  EXPECT_LT(gold.iTop, kHeight * 40 / 100);
  EXPECT_GE(gold.iBottom, kHeight * 60 / 100);
  EXPECT_LE(gold.iBottom, kHeight * 60 / 100 + 3);
  // White below the rule.
  EXPECT_GT(white.iTop, kHeight * 60 / 100);
  EXPECT_LT(white.iBottom, kHeight);
  // Both centred to within a pixel or two, inside nine tenths of the width.
  EXPECT_NEAR(gold.iLeft + gold.iRight, kWidth - 1, 3);
  EXPECT_NEAR(white.iLeft + white.iRight, kWidth - 1, 3);
  EXPECT_GE(gold.iLeft, kWidth / 20 - 1);
  // Early on the name is still dropping into its place, faint: its ink
  // stands higher than in the hold, and none of it is full gold yet.
  const std::vector<uint8_t> early = Frame(6);
  EXPECT_LT(InkBox(early).iTop, InkBox(hold).iTop - 5);
  EXPECT_EQ(BoxOf(early, SplashTitle::kGold).iCount, 0);
}

TEST_F(SplashTitleTest, ALineTooWideForTheFrameIsLetteredSmallerToFit) {
  SplashTitle wide;
  std::string strError;
  ASSERT_TRUE(wide.Prepare(kFace, "ZARNS ZARNS ZARNS ZARNS", "", kWidth, kHeight, &strError)) << strError;
  EXPECT_LE(wide.GetTitleMask().iWidth, kWidth * 9 / 10);
  EXPECT_GT(wide.GetTitleMask().iWidth, kWidth / 2);
  EXPECT_LT(wide.GetTitleMask().iHeight, m_Title.GetTitleMask().iHeight);
  // Without a maker's line there is no rule either: only the name's gold.
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  wide.Paint(45, kFrames, pixels.data());
  EXPECT_LT(BoxOf(pixels, SplashTitle::kGold).iBottom, kHeight * 60 / 100);
  EXPECT_EQ(wide.GetMakerMask().iWidth, 0);
}

TEST_F(SplashTitleTest, AFaceThatCannotBeReadAnEmptyTitleOrATinyFrameIsRefused) {
  SplashTitle title;
  std::string strError;
  EXPECT_FALSE(title.Prepare("/nonexistent/face.ttf", "ZARNS", "", kWidth, kHeight, &strError));
  EXPECT_EQ(strError, "/nonexistent/face.ttf: not a font face that can be read");
  EXPECT_FALSE(title.Prepare(kFace, "", "Us", kWidth, kHeight, &strError));
  EXPECT_EQ(strError, "the title card needs a title");
  EXPECT_FALSE(title.Prepare(kFace, "ZARNS", "", 8, 8, &strError));
  EXPECT_EQ(strError, "the title card needs frames of at least 16 x 16 pixels");
  // A text that is not UTF-8 is lettered with '?' instead of failing.
  EXPECT_TRUE(title.Prepare(kFace, "Z\xff\xfe", "", kWidth, kHeight, &strError)) << strError;
  EXPECT_GT(title.GetTitleMask().iWidth, 0);
}

}  // namespace
