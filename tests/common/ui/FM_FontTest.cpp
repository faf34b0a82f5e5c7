#include "common/ui/FM_Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/FM_FontTable.h"
#include "common/ui/FM_Glyph.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/PrimitiveRecords.h"

namespace FM_FontTestCases {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Tga(uint16_t uWidth, uint16_t uHeight) {
  std::string s(18, '\0');
  s[2] = 2;  // uncompressed true colour
  s[12] = static_cast<char>(uWidth & 0xFF);
  s[13] = static_cast<char>(uWidth >> 8);
  s[14] = static_cast<char>(uHeight & 0xFF);
  s[15] = static_cast<char>(uHeight >> 8);
  s[16] = 32;
  s[17] = 0x28;
  s += std::string(static_cast<size_t>(uWidth) * uHeight * 4, '\x7f');
  return s;
}

// A UI root in a scratch folder with DejaVu Sans as "dejavusans.ttf", one
// special character (E00A) and a PNG line that must be skipped; a fresh
// font manager started on it.
class FMFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // Only the font alias is added: other tests of this program rely on an
    // alias table without the menu folder.
    ASSERT_TRUE(cVUZ_Paths::GetInstance()->AddAlias("[FONT]", "<FONT>", "/ui_fonts/"));
    m_strRoot = cVUZ_Paths::GetInstance()->GetRoot();
    std::filesystem::create_directories(m_Dir.Path("ui_fonts/extra_pc/icons"));
    std::filesystem::copy_file(kDejaVu, m_Dir.Path("ui_fonts/dejavusans.ttf"));
    m_Dir.Write("ui_fonts/specialchars_pc.txt", "icons/E00A_start.tga\r\nicons/E00B_stop.png\r\n");
    m_Dir.Write("ui_fonts/extra_pc/icons/E00A_start.tga", Tga(12, 8));
    cVUZ_Paths::GetInstance()->SetRoot((m_Dir.Path() + "/").c_str());
    FM_FontManager::DestroyInstance();
    m_pManager = FM_FontManager::GetInstance();
    ASSERT_TRUE(m_pManager->Initialise(2048.0f));
  }
  void TearDown() override {
    FM_FontManager::DestroyInstance();
    cVUZ_Paths::GetInstance()->SetRoot(m_strRoot.c_str());
  }
  vuztest::ScratchDir m_Dir{"fm_font", true};
  std::string m_strRoot;
  FM_FontManager* m_pManager = nullptr;
};

TEST_F(FMFontTest, FontsAreRegisteredOnceAndFoundByNameSizeAndId) {
  const XID first = m_pManager->AddFont("DejaVuSans", 20, 1000);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first.GetType(), 9007);
  EXPECT_EQ(first.GetIndex(), 1000);
  EXPECT_EQ(m_pManager->AddFont("DejaVuSans", 20, 1001).ToU32(), first.ToU32());  // nothing new
  EXPECT_EQ(m_pManager->GetFontCount(), 1u);
  FM_Font* pFont = m_pManager->GetFont(first);
  ASSERT_NE(pFont, nullptr);
  EXPECT_EQ(m_pManager->FindFont("DejaVuSans", 20), pFont);
  EXPECT_EQ(m_pManager->FindFont("DejaVuSans", 3), nullptr);
  EXPECT_EQ(m_pManager->FindFont("dejavusans", 20), nullptr);  // names compare exactly
  EXPECT_EQ(m_pManager->GetFont(XID(9007, 1500)), nullptr);
  // A face whose file is missing gives the null XID.
  vuztest::OutputCapture output;
  EXPECT_FALSE(m_pManager->AddFont("Arial", 20, 1002).IsValid());
  EXPECT_EQ(m_pManager->GetFont(XID(9007, 1002)), nullptr);
  EXPECT_FALSE(m_pManager->AddFont("DejaVuSans", 3, 0).IsValid());
  // The special font answers at index 1099 and its icon replaces U+E00A in
  // every font; the PNG line gave nothing.
  FM_Font* pSpecial = m_pManager->GetFont(XID(9007, FM_FontManager::kSpecialIndex));
  ASSERT_NE(pSpecial, nullptr);
  EXPECT_TRUE(pSpecial->IsSpecial());
  ASSERT_EQ(pSpecial->GetTable()->GetGlyphList().size(), 1u);
  FM_Glyph* pIcon = pSpecial->GetTable()->PeekGlyph(0xE00A);
  ASSERT_NE(pIcon, nullptr);
  EXPECT_EQ(pIcon->GetAdvance(), 12.0f);
  EXPECT_EQ(pIcon->GetBearingY(), 6.0f);
  EXPECT_EQ(pIcon->GetRenderKind(), FM_Glyph::kRenderKindImage);
  EXPECT_EQ(pFont->GetGlyphFor(0xE00A), pIcon);
  EXPECT_EQ(m_pManager->GetSpecialPageSize(), 64.0f);
  EXPECT_EQ(pIcon->GetTexture(), 0u);  // no GL here: no page texture
  // A font can also take the icons into its own table.
  ASSERT_TRUE(pFont->LoadSpecialCharacters());
  ASSERT_NE(pFont->GetTable()->PeekGlyph(0xE00A), nullptr);
  EXPECT_NE(pFont->GetTable()->PeekGlyph(0xE00A), pIcon);
  EXPECT_EQ(pFont->GetTable()->PeekGlyph(0xE00A)->GetAdvance(), 12.0f);
}

// The look-up by name and size and the update's flush read the fonts the
// list holds after every kind of change to it, as a scan of every id does.
TEST_F(FMFontTest, EveryChangeOfTheFontListIsSeenByTheLookUpAndTheUpdate) {
  auto scanned = [&](int32_t iPixelSize) -> FM_Font* {
    for (uint32_t i = 0; i <= FM_FontManager::kCapacity + 1; ++i)
      if (FM_Font* p = m_pManager->GetFont(XID(9007, static_cast<uint16_t>(i))))
        if (!p->IsSpecial() && p->GetPixelSize() == iPixelSize &&
            std::strcmp(p->GetName(), "DejaVuSans") == 0)
          return p;
    return nullptr;
  };
  XID small, large;
  // Each step and the id of the 20-pixel font after it (0: none, -1: the
  // one the ids hand out).
  struct Step {
    const char* pszWhat;
    std::function<void()> run;
    int32_t iSmall;
  } const kSteps[] = {
      {"none yet", [] {}, 0},
      {"added", [&] { small = m_pManager->AddFont("DejaVuSans", 20, 1003); }, 1003},
      {"a second added", [&] { large = m_pManager->AddFont("DejaVuSans", 24, 1000); }, 1003},
      {"the first removed", [&] { EXPECT_TRUE(m_pManager->RemoveFont(small)); }, 0},
      {"added again at the lowest free id", [&] { small = m_pManager->AddFont("DejaVuSans", 20, 0); }, -1},
      {"all destroyed", [&] { m_pManager->DestroyAllFonts(); }, 0},
      {"added after", [&] { small = m_pManager->AddFont("DejaVuSans", 20, 1010); }, 1010},
  };
  // Each step draws letters no font has drawn yet (Latin-1 codes, which
  // no font loads before it draws them).
  unsigned char cFresh = 0xC0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.pszWhat);
    step.run();
    for (const int32_t iSize : {20, 24})
      EXPECT_EQ(m_pManager->FindFont("DejaVuSans", iSize), scanned(iSize)) << iSize;
    FM_Font* pSmall = m_pManager->FindFont("DejaVuSans", 20);
    if (step.iSmall == 0)
      EXPECT_EQ(pSmall, nullptr);
    else
      ASSERT_TRUE(pSmall != nullptr && (step.iSmall < 0 || pSmall->GetXID().GetIndex() == step.iSmall));
    // A font given new glyphs has them flushed by the next update.
    if (pSmall != nullptr) {
      const char szText[3] = {static_cast<char>(cFresh), static_cast<char>(cFresh + 0x20), '\0'};
      ++cFresh;
      pSmall->GetTextWidth(szText, false);
      ASSERT_TRUE(pSmall->HasNewGlyphs());
      EXPECT_TRUE(m_pManager->Update());
      EXPECT_FALSE(pSmall->HasNewGlyphs());
    }
  }
  EXPECT_NE(m_pManager->GetSpecialFont(), nullptr);  // kept through every step
}

TEST_F(FMFontTest, AFaceTheDataLacksDrawsWithTheFallbackFaceWhenOneIsSet) {
  vuztest::OutputCapture output;
  m_pManager->SetFallbackFaceFile(kDejaVu);
  const XID arial = m_pManager->AddFont("Arial", 20, 1002);
  ASSERT_TRUE(arial.IsValid());
  FM_Font* pArial = m_pManager->GetFont(arial);
  ASSERT_NE(pArial, nullptr);
  EXPECT_GT(pArial->GetTextWidth("Zarns", false), 0);
  // A fallback that cannot be read leaves the face missing, as without one.
  m_pManager->SetFallbackFaceFile("/nonexistent/fallback.ttf");
  EXPECT_FALSE(m_pManager->AddFont("Arial", 22, 1003).IsValid());
  m_pManager->SetFallbackFaceFile("");
  EXPECT_FALSE(m_pManager->AddFont("Arial", 24, 1004).IsValid());
  EXPECT_EQ(m_pManager->GetFontCount(), 1u);
}

TEST_F(FMFontTest, SpaceTakesTheMetricsOfLAndMissingCodesDrawTheWhiteRectangle) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 20, 1000));
  ASSERT_NE(pFont, nullptr);
  const FM_Glyph* pSpace = pFont->GetGlyphFor(u' ');
  const FM_Glyph* pL = pFont->GetGlyphFor(u'l');
  ASSERT_NE(pSpace, nullptr);
  ASSERT_NE(pL, nullptr);
  EXPECT_EQ(pSpace->GetWidth(), pL->GetWidth());
  EXPECT_EQ(pSpace->GetAdvance(), pL->GetAdvance());
  for (uint8_t b : pSpace->GetPixels()) ASSERT_EQ(b, 0);
  EXPECT_EQ(pFont->GetGlyphFor(0xE123)->GetGlyphIndex(), pFont->GetGlyphFor(0x25AF)->GetGlyphIndex());
  EXPECT_EQ(pFont->GetTable()->GetGlyphList().size() >= FM_FontTable::kNumDefaultCharacters, true);
}

// A cleared table holds no glyph by any road it got one (made on demand,
// a code the face lacks, adopted, taken from the icons), and starts again
// as a new one: its default characters made anew, nothing else. The leak
// check of this program finds any glyph a clear leaves behind.
TEST_F(FMFontTest, AClearedTableHoldsNoGlyphAndStartsAgainAsANewOne) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 20, 1000));
  ASSERT_NE(pFont, nullptr);
  FM_FontTable* pTable = pFont->GetTable();
  ASSERT_NE(pTable->GetGlyph(0x4E2D), nullptr);
  ASSERT_TRUE(pFont->LoadSpecialCharacters());
  ASSERT_NE(pTable->PeekGlyph(0xE00A), nullptr);
  auto pAdopted = std::make_unique<FM_Glyph>();
  ASSERT_TRUE(pAdopted->Initialise(pFont, u'A'));
  ASSERT_NE(pTable->AdoptGlyph(0xFFF0, std::move(pAdopted)), nullptr);
  const size_t uMade = pTable->GetGlyphList().size();
  ASSERT_GT(uMade, FM_FontTable::kNumDefaultCharacters);

  pTable->Clear();
  EXPECT_FALSE(pTable->IsInitialised());
  EXPECT_TRUE(pTable->GetGlyphList().empty());
  for (const uint16_t c :
       {uint16_t{u'A'}, uint16_t{0x4E2D}, uint16_t{0xE00A}, uint16_t{0xFFF0}, uint16_t{0x25AF}})
    EXPECT_EQ(pTable->PeekGlyph(c), nullptr) << c;
  // Cleared twice: nothing to sweep.
  pTable->Clear();
  EXPECT_TRUE(pTable->GetGlyphList().empty());

  ASSERT_TRUE(pTable->Initialise(pFont));
  EXPECT_EQ(pTable->GetGlyphList().size(), FM_FontTable::kNumDefaultCharacters);
  EXPECT_NE(pTable->PeekGlyph(u'A'), nullptr);
  EXPECT_EQ(pTable->PeekGlyph(0xFFF0), nullptr);
  EXPECT_NE(pTable->GetGlyph(0x4E2D), nullptr);
}

TEST_F(FMFontTest, WidthsTruncateEachAdvanceAndAlignmentMovesTheOrigin) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 20, 1000));
  ASSERT_NE(pFont, nullptr);
  pFont->GetGlyphFor(u'A')->SetAdvance(9.75f);
  EXPECT_EQ(pFont->GetTextWidth("A", false), 9);
  EXPECT_EQ(pFont->GetTextWidth("AA", true), 18);
  EXPECT_EQ(pFont->GetTextWidth(nullptr, true), 0);
  pFont->GetGlyphFor(u'x')->SetAdvance(10.0f);
  pFont->SetBox(0, 0, 100, 50);
  float fX = 0, fY = 0;
  struct Case {
    int32_t iAlignment;
    float fX;
  } const kCases[] = {{0, -50.0f}, {1, -20.0f}, {2, 10.0f}};
  for (const Case& c : kCases) {
    pFont->SetAlignment(c.iAlignment);
    pFont->GetTextOrigin(u"xxxx", fX, fY);
    EXPECT_EQ(fX, c.fX) << c.iAlignment;
    EXPECT_EQ(fY, -25.0f);
  }
}

TEST_F(FMFontTest, ABoxedLayoutWithoutDrawingSetsTheTextHeight) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 20, 1000));
  ASSERT_NE(pFont, nullptr);
  pFont->SetLineHeight(20.0f);
  pFont->SetBox(0, 0, 1000, 100);
  const float afWhite[4] = {1, 1, 1, 1};
  const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  pFont->DrawBoxedText(0, 0, afIdentity, "one\ntwo\nthree", afWhite, 2, true, false);
  EXPECT_EQ(pFont->GetTextHeight(), 66.0f);
  // Broken UTF-8 from a player still lays out and ends.
  pFont->DrawBoxedText(0, 0, afIdentity, std::string("\xff\xc3(\xe2\x82", 6), afWhite, 2, true, false);
  EXPECT_EQ(pFont->GetTextHeight(), 22.0f);
}

TEST_F(FMFontTest, GlyphQuadsTakeTheColourOfTheMarkersInForce) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 20, 1000));
  ASSERT_NE(pFont, nullptr);
  cVI2_2DSystem::DestroyInstance();
  cVI2_2DSystem::GetInstance();
  test_support::InstalledRenderManager rm;
  const auto quads = rm.Records(3);
  pFont->SetBox(0, 0, 1000, 100);
  const float afWhite[4] = {1, 1, 1, 1};
  const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<FM_ColourMarker> markers(2);
  markers[0] = FM_ColourMarker{{1, 0, 0, 1}, 5, false};
  markers[1] = FM_ColourMarker{{0, 0, 0, 0}, 9, true};
  pFont->DrawBoxedText(3, 7, afIdentity, "abcdefghijkl", afWhite, 0, true, markers, true);
  ASSERT_EQ(quads.size(), 12u);
  for (uint32_t k = 0; k < 12; ++k) {
    const XPrimitive* pQuad = &quads[k];
    const bool bRed = k >= 5 && k <= 8;
    EXPECT_EQ(pQuad->aafCornerColours[0][1], bRed ? 0.0f : 1.0f) << k;
    EXPECT_EQ(pQuad->uKind, FM_Glyph::kRenderKindFreeType);
    EXPECT_EQ(pQuad->uFlags, 0x4004u);
  }
  // Nothing is drawn when only the layout is asked for.
  rm.Primitives().ResetLayers();
  pFont->DrawBoxedText(3, 7, afIdentity, "abc", afWhite, 0, true, markers, false);
  EXPECT_TRUE(quads.empty());
  cVI2_2DSystem::DestroyInstance();
}

TEST_F(FMFontTest, APageThatOverflowsIsRebuiltAtDoubleSizeAtTheNextUpdate) {
  ASSERT_TRUE(m_pManager->AddFont("DejaVuSans", 400, 1000).IsValid());
  EXPECT_TRUE(m_pManager->IsPageDirty());
  EXPECT_EQ(m_pManager->GetMasterPageSize(), 2048.0f);
  EXPECT_TRUE(m_pManager->Update());
  EXPECT_EQ(m_pManager->GetMasterPageSize(), 4096.0f);
  EXPECT_FALSE(m_pManager->IsPageDirty());
  EXPECT_EQ(m_pManager->GetMasterTexture(), 0u);  // headless: no texture, the page is still laid out
  // The line height is the tallest glyph's.
  EXPECT_GT(m_pManager->GetFont(XID(9007, 1000))->GetLineHeight(), 300.0f);
  // An overflow at 4096 keeps 4096.
  ASSERT_TRUE(m_pManager->AddFont("DejaVuSans", 800, 1001).IsValid());
  QebAssertCapture asserts;
  EXPECT_TRUE(m_pManager->Update());
  EXPECT_TRUE(asserts.HasExpression("font page is too big"));
  EXPECT_EQ(m_pManager->GetMasterPageSize(), 4096.0f);
}

// The levels below the page keep a thin stroke visible where text is drawn
// smaller than its glyphs, and never blend two glyphs: every texel a level
// takes into a glyph's box comes from that glyph or from the empty gap.
TEST_F(FMFontTest, ThePagesLevelsKeepThinStrokesAndNeverReachIntoANeighbour) {
  FM_Font* pFont = m_pManager->GetFont(m_pManager->AddFont("DejaVuSans", 16, 1000));
  ASSERT_NE(pFont, nullptr);
  bool bTooSmall = true;
  const float fSize = 256.0f;  // small enough that the default characters pack tightly
  const std::vector<uint8_t> page = m_pManager->BuildMasterPageImage(fSize, bTooSmall);
  ASSERT_FALSE(bTooSmall);
  const int32_t iSize = static_cast<int32_t>(fSize);
  const std::vector<std::vector<uint8_t>> levels = FM_FontManager::BuildPageLevels(page.data(), iSize, 1);
  ASSERT_EQ(levels.size(), static_cast<size_t>(FM_FontManager::kPageMipLevels));
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_EQ(levels[i].size(), static_cast<size_t>(iSize >> (i + 1)) * static_cast<size_t>(iSize >> (i + 1)));

  struct Box {
    int32_t x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (const FM_Glyph* pGlyph : pFont->GetTable()->GetGlyphList()) {
    if (pGlyph == nullptr || pGlyph->GetWidth() <= 0.0f) continue;
    const float* r = pGlyph->GetTexRect();
    const int32_t x0 = static_cast<int32_t>(r[0] * fSize + 0.5f), y0 = static_cast<int32_t>(r[1] * fSize + 0.5f);
    boxes.push_back({x0, y0, x0 + static_cast<int32_t>(pGlyph->GetWidth()),
                     y0 + static_cast<int32_t>(pGlyph->GetHeight())});
  }
  ASSERT_GT(boxes.size(), 60u);
  auto owner = [&](int32_t x, int32_t y) {
    for (size_t i = 0; i < boxes.size(); ++i)
      if (x >= boxes[i].x0 && x < boxes[i].x1 && y >= boxes[i].y0 && y < boxes[i].y1) return static_cast<int>(i);
    return -1;
  };
  // On the deepest level, a texel touching a glyph's box is made of level-0
  // texels that are the glyph's own or blank.
  const int32_t iStep = 1 << FM_FontManager::kPageMipLevels;
  for (size_t b = 0; b < boxes.size(); ++b) {
    const Box& box = boxes[b];
    for (int32_t y = (box.y0 / iStep) * iStep; y < (box.y1 + iStep - 1) / iStep * iStep && y < iSize; ++y)
      for (int32_t x = (box.x0 / iStep) * iStep; x < (box.x1 + iStep - 1) / iStep * iStep && x < iSize; ++x) {
        if (page[static_cast<size_t>(y) * iSize + x] == 0) continue;
        ASSERT_EQ(owner(x, y), static_cast<int>(b)) << "texel " << x << "," << y << " of another glyph";
      }
  }
  // A lowercase "l" (a stroke under two texels wide) still reads on both
  // levels: its strongest texel keeps about a third of full cover or more
  // where one sample between the texels of the page alone could read none.
  const FM_Glyph* pL = pFont->GetGlyphFor(u'l');
  ASSERT_NE(pL, nullptr);
  const float* r = pL->GetTexRect();
  const int32_t lx0 = static_cast<int32_t>(r[0] * fSize + 0.5f), ly0 = static_cast<int32_t>(r[1] * fSize + 0.5f);
  for (size_t i = 0; i < levels.size(); ++i) {
    const int32_t iShift = static_cast<int32_t>(i + 1), iSide = iSize >> iShift;
    uint8_t uMost = 0;
    for (int32_t y = ly0 >> iShift; y <= (ly0 + static_cast<int32_t>(pL->GetHeight())) >> iShift; ++y)
      for (int32_t x = lx0 >> iShift; x <= (lx0 + static_cast<int32_t>(pL->GetWidth())) >> iShift; ++x)
        uMost = std::max(uMost, levels[i][static_cast<size_t>(y) * iSide + x]);
    EXPECT_GE(uMost, 80) << "level " << i + 1;
  }
  // Pages that cannot be halved, and bad arguments, have no levels.
  const uint8_t one[4] = {255, 255, 255, 255};
  EXPECT_EQ(FM_FontManager::BuildPageLevels(one, 1, 1).size(), 0u);
  EXPECT_EQ(FM_FontManager::BuildPageLevels(one, 2, 1).size(), 1u);
  EXPECT_EQ(FM_FontManager::BuildPageLevels(one, 2, 3).size(), 0u);
  EXPECT_EQ(FM_FontManager::BuildPageLevels(nullptr, 64, 1).size(), 0u);
}

// Layouts with every character 10 pixels wide.
std::vector<std::u16string> Lines(const std::u16string& strText, float fBox) {
  std::vector<std::u16string> out;
  for (const FM_LayoutLine& l : FM_Font::BreakLines(strText, [](char16_t) { return 10; }, fBox))
    out.push_back(strText.substr(l.uStart, l.uEnd - l.uStart) + (l.bSplit ? u"-" : u""));
  return out;
}

TEST(FMFontLayoutTest, WordsBreakBeforeTheLastWordAndLongWordsSplitWithAHyphen) {
  struct Case {
    std::u16string strText;
    float fBox;
    std::vector<std::u16string> lines;
  } const kCases[] = {
      {u"xx aaa bbb", 75, {u"xx ", u"aaa bbb"}},
      {u"aaa b", 35, {u"aaa-", u" b"}},
      {u"ab\ncd", 1000, {u"ab", u"\ncd"}},
      {u"a\n\nb", 1000, {u"a", u"\n", u"\nb"}},
      // The first split keeps all that fitted; later ones move the last
      // character that fitted to the next line.
      {u"abcdefgh", 35, {u"abc-", u"de-", u"fgh"}},
      {u"", 100, {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(Lines(c.strText, c.fBox), c.lines) << c.fBox;
}

TEST(FMFontLayoutTest, EveryLayoutEndsAndStaysWithinItsLimits) {
  // A box narrower than any character: a character never makes an empty
  // line, so the layout moves on.
  EXPECT_EQ(Lines(u"abc", 0), (std::vector<std::u16string>{u"a-", u"bc"}));
  EXPECT_EQ(Lines(u"a b", 5), (std::vector<std::u16string>{u"a-", u" b"}));
  // Past 100 lines the rest stays on the 100th.
  QebAssertCapture asserts;
  std::u16string strMany;
  for (int i = 0; i < 300; ++i) strMany += u"word ";
  const auto many = FM_Font::BreakLines(strMany, [](char16_t) { return 10; }, 60);
  EXPECT_EQ(many.size(), FM_Font::kMaxLines);
  EXPECT_EQ(many.back().uEnd, strMany.size());
  EXPECT_TRUE(asserts.HasExpression("lines<MAX_LINES"));
  std::u16string strLfs(500, u'\n');
  EXPECT_EQ(FM_Font::BreakLines(strLfs, [](char16_t) { return 10; }, 60).size(), FM_Font::kMaxLines);
  // A line longer than a draw holds is continued.
  const std::u16string strLong(10000, u'x');
  const auto longLines = FM_Font::BreakLines(strLong, [](char16_t) { return 0; }, 60);
  ASSERT_EQ(longLines.size(), 3u);
  EXPECT_EQ(longLines[0].uEnd - longLines[0].uStart, FM_Font::kMaxLineChars);
  EXPECT_EQ(longLines[2].uEnd, 10000u);
}

TEST(FMFontLayoutTest, Utf8IsDecodedLenientlyIntoUtf16) {
  struct Case {
    std::string strIn;
    std::u16string strOut;
  } const kCases[] = {
      {"abc", u"abc"},
      {"\xc2\xa3", u"\u00a3"},
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},
      {"\xff", u"\xfffd"},
      {"\xc3(", u"\xfffd("},
      {"\xe2\x82", u"\xfffd\xfffd"},
      {"\xed\xa0\x80", u"\xfffd\xfffd\xfffd"},  // an encoded surrogate
      {"\xc0\xaf", u"\xfffd\xfffd"},            // an overlong form
  };
  for (const Case& c : kCases) {
    std::u16string strOut;
    FM_Font::ToWide(c.strIn.c_str(), true, strOut);
    EXPECT_EQ(strOut, c.strOut) << c.strIn;
  }
  std::u16string strBytes;
  EXPECT_EQ(FM_Font::ToWide("\xe9t\xe9", false, strBytes), 3u);
  EXPECT_EQ(strBytes, u"\u00e9t\u00e9");
  EXPECT_EQ(FM_Font::ToWide(nullptr, true, strBytes), 0u);
}

}  // namespace FM_FontTestCases
