/*
 * Exercises the debug text overlay from font set-up to finished lines, without drawing pixels: a
 * null argument to Flush still performs the layout. Text written through Printf, Write or a stream
 * collects in one buffer. Flush turns that buffer into parallel arrays of strings and positions,
 * which the tests read back as plain records. Build has to succeed before a flush can consume
 * text, so most tests call it first on a font image the fixture registers. The last test writes
 * from a second thread while the main thread flushes.
 */
#include "qeb/xsogl/XOglDebugText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DrawActionStart.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"

namespace {

struct Line {
  std::string strText;
  float x, y;
  // Compares the floats exactly, which works because the expected coordinates (12, -3.5, 7.25 and
  // the like) have exact binary forms.
  bool operator==(const Line&) const = default;
};

// GoogleTest finds this by argument lookup and prints readable lines when a vector comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << '"' << l.strText << "\" at (" << l.x << ", " << l.y << ")";
}

std::vector<Line> LinesOf(const XScreenText* pText) {
  std::vector<Line> lines;
  // A missing overlay text or string array counts as no lines, so callers can check for an empty
  // layout without testing pointers first.
  const uint32_t n = pText && pText->m_Text ? pText->m_Text->GetElementCount() : 0u;
  for (uint32_t i = 0; i < n; ++i) {
    const XString& s = reinterpret_cast<const XString*>(pText->m_Text->GetElements())[i];
    // Entry i of the position array belongs to string i. Only the string count is read, so the
    // position array must be at least as long.
    const XCoord2f& p = reinterpret_cast<const XCoord2f*>(pText->m_Position->GetElements())[i];
    lines.push_back({std::string(s.c_str(), s.GetLength()), p.x, p.y});
  }
  return lines;
}

// A font image of the size, held by the resource manager under the name.
void AddFontImage(const char* pszName, uint16_t uWidth, uint16_t uHeight) {
  XImage* pImage = XImage::Create();
  ASSERT_NE(pImage, nullptr);
  pImage->AddRef();
  // Size and format go in before AllocateLevels, which works out the pixel storage from them.
  pImage->m_Width = uWidth;
  pImage->m_Height = uHeight;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  ASSERT_EQ(XResourceManager::GetInstance()->AddImage(pszName, pImage), 0);
  pImage->Release();
}

class XOglDebugTextTest : public ::testing::Test {
 protected:
  // Runs before each test, so the same image name is registered repeatedly in one process, and
  // AddImage must return 0 each time.
  void SetUp() override {
    StartDrawActionOnce();
    AddFontImage("DebugTextTestFont", 256, 128);
  }
};

}  // namespace

TEST_F(XOglDebugTextTest, BuildCutsTheFontIntoSixteenPixelCellsFromTheTopRow) {
  XOglDebugText text;
  ASSERT_EQ(text.Build("DebugTextTestFont"), 0);
  XPsShape* pShape = text.GetShape();
  ASSERT_NE(pShape, nullptr);
  EXPECT_STREQ(pShape->GetName().c_str(), "Debug Text");
  EXPECT_EQ(pShape->m_pGeometry, static_cast<XContainer*>(text.GetScreenText()));
  XTexFont* pFont = text.GetFont();
  ASSERT_NE(pFont, nullptr);
  EXPECT_EQ(pShape->m_pShader, static_cast<XContainer*>(pFont));
  EXPECT_EQ(text.GetScreenText()->m_pFont, static_cast<XContainer*>(pFont));

  // 256 x 128 pixels: 16 x 8 cells, rows from the top of the image.
  ASSERT_EQ(pFont->m_CharCoords->GetElementCount(), 128u);
  ASSERT_EQ(pFont->m_CharSizes->GetElementCount(), 128u);
  const auto* pCoords = reinterpret_cast<const XCoord2f*>(pFont->m_CharCoords->GetElements());
  const auto* pSizes = reinterpret_cast<const XVector2f*>(pFont->m_CharSizes->GetElements());
  // Coordinates name a cell's lower left corner with v growing upwards. The top row of eight
  // starts at 1 - 1/8 = 0.875. Cell 16 is the first of the second row, at 0.75, and cell 127 is
  // column 15 of the bottom row, at 15/16 = 0.9375 and 0.
  EXPECT_EQ(pCoords[0], (XCoord2f{0.0f, 0.875f}));
  EXPECT_EQ(pCoords[1], (XCoord2f{0.0625f, 0.875f}));
  EXPECT_EQ(pCoords[16], (XCoord2f{0.0f, 0.75f}));
  EXPECT_EQ(pCoords[127], (XCoord2f{0.9375f, 0.0f}));
  EXPECT_FLOAT_EQ(pSizes[5].x, 0.0625f);
  EXPECT_FLOAT_EQ(pSizes[5].y, 0.125f);

  // One texture with the image, and the five render states.
  ASSERT_EQ(XSListCount(pFont->m_TextureStages), 1u);
  auto* pMap = dynamic_cast<XOglTextureMap*>(XSListEntry(pFont->m_TextureStages, 0));
  ASSERT_NE(pMap, nullptr);
  ASSERT_NE(pMap->m_Texture, nullptr);
  EXPECT_EQ(pMap->m_Texture->m_Width, 256);
  ASSERT_EQ(XSListCount(pFont->m_Attributes), 5u);
  // The attributes are looked up by index, so their order in the list is part of what is checked;
  // a different type at an index gives a null cast, caught by the assertion below.
  auto* pDepth = dynamic_cast<XDepthTest*>(XSListEntry(pFont->m_Attributes, 0));
  auto* pLighting = dynamic_cast<XLightingEnable*>(XSListEntry(pFont->m_Attributes, 1));
  auto* pAlpha = dynamic_cast<XAlphaTest*>(XSListEntry(pFont->m_Attributes, 2));
  auto* pBlend = dynamic_cast<XBlendModeGL*>(XSListEntry(pFont->m_Attributes, 3));
  auto* pCull = dynamic_cast<XCullFace*>(XSListEntry(pFont->m_Attributes, 4));
  ASSERT_TRUE(pDepth && pLighting && pAlpha && pBlend && pCull);
  // With Always, the overlay's fragments pass whatever depth the scene has left behind.
  EXPECT_EQ(pDepth->m_CompareFunction, kCompareFunctionAlways);
  EXPECT_EQ(pDepth->m_Enable, 1);
  EXPECT_EQ(pLighting->m_Enable, 0);
  EXPECT_EQ(pAlpha->m_CompareFunction, kCompareFunctionGreater);
  EXPECT_FLOAT_EQ(pAlpha->m_RefValue, 0.05f);
  EXPECT_EQ(pAlpha->m_Enable, 1);
  EXPECT_EQ(pBlend->m_SourceFactor, kBlendFactorSrcAlpha);
  EXPECT_EQ(pBlend->m_DestFactor, kBlendFactorOneMinusSrcAlpha);
  EXPECT_EQ(pCull->m_CullMode, kCullModeOff);
}

TEST_F(XOglDebugTextTest, WithoutItsFontImageNothingIsMadeAndNothingIsLaidOut) {
  XOglDebugText text;
  EXPECT_EQ(text.Build("NoSuchDebugFont"), E_FAIL);
  EXPECT_EQ(text.Build(nullptr), E_FAIL);
  EXPECT_EQ(text.GetShape(), nullptr);
  text.Printf("kept %d\n", 1);
  EXPECT_EQ(text.Flush(nullptr), 0);
  // The flush is counted although nothing could be laid out. The failed Build calls added nothing
  // to the count.
  EXPECT_EQ(text.GetFlushCount(), 1u);
  // "kept 1" and its line feed are 7 bytes; without a font the flush leaves them in the buffer.
  EXPECT_EQ(text.GetBufferedBytes(), 7u);
}

// Each case writes through the overlay, then one flush lays it out.
TEST_F(XOglDebugTextTest, LayoutPlacesFreeLinesAndPositionedBlocks) {
  struct Case {
    const char* pszName;
    float fBaseX, fBaseY;
    // A plain function pointer is enough since the lambdas capture nothing and receive the overlay
    // as an argument.
    void (*pfnWrite)(XOglDebugText&);
    std::vector<Line> expected;
  };
  // The cases rely on the default line height of 12: from a base of 20, the second free line lands
  // at 32. Block positions are absolute, so the base does not shift them.
  const Case cases[] = {
      {"free lines go down by the line height", 10, 20, [](XOglDebugText& t) { t.Printf("a\nb"); },
       {{"a", 10, 20}, {"b", 10, 32}}},
      {"an empty line does not move down", 0, 0, [](XOglDebugText& t) { t.Printf("a\n\nb\n"); },
       {{"a", 0, 0}, {"b", 0, 12}}},
      {"a leading line feed is skipped", 0, 0, [](XOglDebugText& t) { t.Printf("\nfirst"); }, {{"first", 0, 0}}},
      {"free text after a block goes on below the free text, not the block", 0, 0,
       [](XOglDebugText& t) {
         t.Printf("a\n");
         t.BeginBlock(100, 50);
         t.Printf("p\nq");
         t.EndBlock();
         // The free position stood at 12 after "a" and the block left it alone, so "f" lands there
         // and not below "q".
         t.Printf("f");
       },
       {{"a", 0, 0}, {"p", 100, 50}, {"q", 100, 62}, {"f", 0, 12}}},
      {"a block right at the start", 5, 5,
       [](XOglDebugText& t) {
         t.BeginBlock(-3.5f, 7.25f);
         t.Printf("x");
         t.EndBlock();
         t.Printf("y");
       },
       {{"x", -3.5f, 7.25f}, {"y", 5, 5}}},
      {"0x40 before any other byte stays in the text", 0, 0, [](XOglDebugText& t) { t.Printf("a@b@:c@"); },
       {{"a@b@:c@", 0, 0}}},
      {"a line of nothing printable is kept but does not move down", 0, 0,
       [](XOglDebugText& t) { t.Printf("\t\nb"); }, {{"\t", 0, 0}, {"b", 0, 0}}},
      {"a NUL ends a line like a line feed", 0, 0,
       [](XOglDebugText& t) {
         const char ab[] = {'a', 0, 'b'};
         // The explicit length carries the zero byte into the buffer; as a Printf format the text
         // would end at it.
         t.Write(ab, 3);
       },
       {{"a", 0, 0}, {"b", 0, 12}}},
      {"a block start cut short ends the text", 0, 0,
       [](XOglDebugText& t) {
         const uint8_t cut[] = {'a', 0, 0x40, 0x40, 1, 2, 3};
         t.Write(cut, sizeof(cut));
       },
       {{"a", 0, 0}}},
  };
  for (const Case& c : cases) {
    // A fresh overlay for each case keeps text, position and layout from carrying over.
    XOglDebugText text;
    ASSERT_EQ(text.Build("DebugTextTestFont"), 0);
    text.SetPosition(c.fBaseX, c.fBaseY);
    c.pfnWrite(text);
    EXPECT_EQ(text.Flush(nullptr), 0) << c.pszName;
    EXPECT_EQ(LinesOf(text.GetScreenText()), c.expected) << c.pszName;
    EXPECT_EQ(text.GetBufferedBytes(), 0u) << c.pszName;
  }
}

TEST_F(XOglDebugTextTest, AFlushSpendsTheTextAndClearEmptiesBoth) {
  XOglDebugText text;
  ASSERT_EQ(text.Build("DebugTextTestFont"), 0);
  // A successful Build already counts as one flush, so the explicit flushes below start from 1.
  EXPECT_EQ(text.GetFlushCount(), 1u);
  // The writer's stream appends to the same buffer.
  XTextStream writer(text.GetStream());
  writer << "fps " << 60 << "\n";
  text.Flush(nullptr);
  EXPECT_EQ(LinesOf(text.GetScreenText()), (std::vector<Line>{{"fps 60", 0, 0}}));
  EXPECT_EQ(text.GetFlushCount(), 2u);
  // Nothing new: the next layout has no lines.
  text.Flush(nullptr);
  EXPECT_TRUE(LinesOf(text.GetScreenText()).empty());
  EXPECT_EQ(text.GetFlushCount(), 3u);
  // The size goes with the line height and scale.
  text.SetLineHeight(20);
  text.SetScale(1.5f);
  text.Printf("big");
  text.Flush(nullptr);
  ASSERT_EQ(text.GetScreenText()->m_FontSize->GetElementCount(), 1u);
  // Line height 20 times scale 1.5 gives 30.
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(text.GetScreenText()->m_FontSize->GetElements())[0], 30u);

  text.Printf("gone");
  text.Clear();
  EXPECT_EQ(text.GetBufferedBytes(), 0u);
  // The earlier layout still held "big", so an empty result shows that Clear drops laid out lines
  // as well as buffered text.
  EXPECT_TRUE(LinesOf(text.GetScreenText()).empty());
  // A Printf longer than its buffer is cut, never overrun.
  text.Printf("%s", std::string(5000, 'x').c_str());
  // One byte of the formatting buffer goes to the terminating zero, which is not written to the
  // overlay.
  EXPECT_EQ(text.GetBufferedBytes(), XOglDebugText::kPrintfBufferSize - 1);
}

// Blocks written on another thread never meet a layout half-way: every line
// laid out is a whole block line at its block's place or a whole free line,
// and none is lost.
TEST_F(XOglDebugTextTest, BlocksFromAnotherThreadAreLaidOutWholeAndNoneIsLost) {
  XOglDebugText text;
  ASSERT_EQ(text.Build("DebugTextTestFont"), 0);
  constexpr int kWrites = 2000;
  std::atomic<bool> bDone{false};
  std::thread writer([&] {
    for (int i = 0; i < kWrites; ++i) {
      text.BeginBlock(300.0f, 40.0f);
      // The line is split over two calls on purpose: a flush falling between them would show "blo"
      // alone unless the open block holds the layout back.
      text.Printf("blo");
      text.Printf("ck\n");
      text.EndBlock();
      XTextStream stream(text.GetStream());
      stream << "free line\n";
    }
    bDone = true;
  });
  int iBlocks = 0, iFree = 0;
  // Must run exactly once after each flush. Every flush replaces the previous layout, so a skipped
  // call would lose lines and a repeated one would count them twice.
  auto count = [&] {
    for (const Line& l : LinesOf(text.GetScreenText())) {
      if (l.strText == "block") {
        ++iBlocks;
        EXPECT_EQ(l.x, 300.0f);
        EXPECT_EQ(l.y, 40.0f);
      } else {
        ++iFree;
        ASSERT_EQ(l.strText, "free line");
        // Only x is checked, because y depends on how many free lines happened to gather before
        // that flush.
        EXPECT_EQ(l.x, 0.0f);
      }
    }
  };
  while (!bDone) {
    text.Flush(nullptr);
    count();
  }
  // The writer may add text after the loop's last flush and before it sets the flag. Joining first
  // and flushing once more collects that remainder, so both totals can be compared with kWrites
  // exactly.
  writer.join();
  text.Flush(nullptr);
  count();
  EXPECT_EQ(iBlocks, kWrites);
  EXPECT_EQ(iFree, kWrites);
}
