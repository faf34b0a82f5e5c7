// A flow item of the program's own GUI data, as the program boots it: the
// application mounts the data folders (fonts included), the language file
// and the front end's GUI data load, the GUI boot step starts the core and
// the item is built from its description. The text is laid out with the
// UI font "Arial" (DejaVu Sans, 2048 units an em) at 32, so every word is
// its advances / 64 wide and 32 high, in a 200 x 100 flow; paragraphs are
// left-aligned with a line gap of 4, pages top-aligned with a paragraph
// gap of 8, spaces 4 to 12 (normally 6):
//   Hello Will mom{Para}Hi{Page}Hello
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/app/GameApp.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/app/GameGuiTestSupport.h"
#include "tests/game/gui/GuiFlowTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

class GameGuiFlowTest : public GameAppFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path data = test_support::DataFolder();
    const std::filesystem::path font = data / "UIData/ui_fonts/arial.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "the build's data folder has no UI font";
    PrepareRoot("gui_flow");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    const std::filesystem::path root = m_strRoot;
    std::filesystem::create_directories(root / "DataPC/Bundles");
    std::filesystem::create_directories(root / "DataPC/Language");
    std::filesystem::create_directories(root / "UIData/ui_fonts");
    for (const char* pszFile :
         {"DataPC/FrontEnd.gui", "DataPC/Language/AllTextEng.bin", "UIData/ui_fonts/arial.ttf"})
      std::filesystem::copy_file(data / pszFile, root / pszFile,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// "Hello" is 5191 / 64 = 81.109375, "Will" 58.3125, "mom" 81.921875 wide.
// "Hello Will mom" (233.34) does not fit 200: filling the first line with
// "Hello Will" (gap 54.6) is cheaper than "Hello" alone (gap 118.9), and
// "mom", last of its paragraph, costs no gap. Its single space stretches to
// the maximum 12. The next paragraph would start at 32 - 8 = 24, too low
// for a 32-high line, so "Hi" opens page 2; "{Page}" opens page 3.
TEST_F(GameGuiFlowTest, TheProgramsFlowItemIsLaidOutInLinesAndPages) {
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NO_FATAL_FAILURE(BootProgramGui());
  EXPECT_TRUE(Logged("Gui fonts: least form"));

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("FlowDemo")));
  Gui::FlowItem flow(item);
  ASSERT_TRUE(flow.IsValid());
  EXPECT_STREQ(flow->GetText().c_str(), "Hello Will mom{Para}Hi{Page}Hello");
  EXPECT_EQ(flow.GetPageCount(), 3);
  Gui::GetMainRoot().AddChild(flow.AsBaseItem());
  flow->Submit(0, Gui::Placement());
  ASSERT_EQ(flow.GetPage(), 0);
  EXPECT_EQ(flowtest::ShownWords(*flow.Get()), "Hello@0,68 Will@93.1094,68 mom@0,32");
  const char* const apszPages[] = {"Hi@0,68", "Hello@0,68"};
  for (int32_t i = 1; i <= 2; ++i) {
    flow.RequestPage(i);
    flow->Submit(0, Gui::Placement());
    ASSERT_EQ(flow.GetPage(), i);
    EXPECT_EQ(flowtest::ShownWords(*flow.Get()), apszPages[i - 1]) << i;
  }

  flow = Gui::FlowItem();
  item.Release();
  ReleaseGameGuiResources();
  EXPECT_FALSE(Gui::IsInited());
}

// The page on show draws through engine text instances: the font "Arial"
// gives the resource manager a text resource of its name (built from the
// face), and its run holds one sprite per character of the page's words,
// each at its word's place, an em of 32, in the font's colour. A page
// change and the item's release give the instances back.
TEST_F(GameGuiFlowTest, ThePageOnShowIsDrawnThroughTextInstancesOfItsFont) {
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NO_FATAL_FAILURE(BootProgramGui());
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  const uint32_t uBefore = XTextDescriptor::GetNumAllocatedInstances();

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("FlowDemo")));
  Gui::FlowItem flow(item);
  ASSERT_TRUE(flow.IsValid());
  Gui::GetMainRoot().AddChild(flow.AsBaseItem());
  EXPECT_EQ(flow->Submit(0, Gui::Placement()), 1);  // one font run
  const Gui::FlowLeaf* pPage = flow->GetShownPage();
  ASSERT_NE(pPage, nullptr);
  ASSERT_NE(pPage->pFontRuns, nullptr);
  EXPECT_EQ(pPage->pFontRuns->pNext, nullptr);
  const auto* pFont = static_cast<const Gui::FlowFontAtom*>(pPage->pFontRuns->pAtom);
  EXPECT_STREQ(pFont->pszName, "Arial");
  auto* pText = static_cast<XTextInstance*>(pFont->pInstance);
  ASSERT_NE(pText, nullptr);
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), uBefore + 1);
  auto* pDescriptor = static_cast<XTextDescriptor*>(pGrm->FindDescriptor("Arial"));
  ASSERT_NE(pDescriptor, nullptr);
  EXPECT_EQ(pText->GetDescriptor(), pDescriptor);
  Gui::FontDescriptor* pFace = Gui::FontDescriptor::Find("Arial");
  ASSERT_NE(pFace, nullptr);
  // The resource measures as the face does.
  const std::string_view hello = "Hello";
  EXPECT_NEAR(pDescriptor->MeasureUtf8("Hello", nullptr),
              pFace->MeasureWidth(hello.data(), hello.data() + hello.size()), 1e-5f);

  // "Hello Will mom": 13 characters without the spaces.
  XMultiPageSpriteSet* pSet = pText->GetSpriteSet();
  ASSERT_EQ(XArrayCount<uint16_t>(pSet->m_FrameNumber), 12u);
  const uint16_t* pFrames = XArrayData<uint16_t>(pSet->m_FrameNumber);
  EXPECT_EQ(pFrames[0], pDescriptor->LookupGlyph('H'));
  EXPECT_EQ(pFrames[5], pDescriptor->LookupGlyph('W'));
  EXPECT_NE(pFrames[0], pFrames[5]);
  // Each cell is centred half an advance along the pen from its word's
  // place ("Will" at 93.1094, 68), at the em of 32.
  const XCoord3f* pPositions = XArrayData<XCoord3f>(pSet->m_Position);
  EXPECT_NEAR(pPositions[0].x, pFace->GetAdvance('H') * 32.0f * 0.5f, 1e-3f);
  EXPECT_NEAR(pPositions[5].x, 93.1094f + pFace->GetAdvance('W') * 32.0f * 0.5f, 1e-3f);
  // "mom" opens the second line, at (0, 32).
  EXPECT_NEAR(pPositions[9].x, pFace->GetAdvance('m') * 32.0f * 0.5f, 1e-3f);
  EXPECT_NEAR(pPositions[9].y - pPositions[0].y, 32.0f - 68.0f, 1e-3f);
  const XColor4ub* pColours = XArrayData<XColor4ub>(pSet->m_Color);
  ASSERT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 12u);
  EXPECT_EQ(pColours[0], (XColor4ub{255, 255, 255, 255}));
  // Each sprite spans its glyph's cell (half sizes of half an advance and
  // half a line), drawn from the picture FreeType drew of the glyph on the
  // resource's page.
  const XVector2f* pSizes = XArrayData<XVector2f>(pSet->m_Size);
  XPsMultiTexFont* pPages = pDescriptor->GetFont();
  ASSERT_NE(pPages, nullptr);
  EXPECT_NEAR(pSizes[0].x, pFace->GetAdvance('H') * 32.0f / 2.0f, 1e-3f);
  EXPECT_NEAR(pSizes[0].y, (pPages->m_Ascent - pPages->m_Descent) * 32.0f / 2.0f, 1e-3f);
  auto* pGlyphPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pPages->m_FontPages, pFrames[0] >> 8));
  ASSERT_NE(pGlyphPage, nullptr);
  ASSERT_EQ(XSListCount(pGlyphPage->m_Textures), 1u);
  auto* pReference = static_cast<XPsTextureReference*>(XSListEntry(pGlyphPage->m_Textures, 0));
  ASSERT_TRUE(pReference->m_TextureMap && pReference->m_TextureMap->m_Texture);
  XImage* pPicture = pReference->m_TextureMap->m_Texture;
  const XCoord2f cell = XArrayData<XCoord2f>(pGlyphPage->m_GlyphCoords)[pFrames[0] & 0xFF];
  const XVector2f extent = XArrayData<XVector2f>(pGlyphPage->m_GlyphSizes)[pFrames[0] & 0xFF];
  uint32_t uInked = 0;
  for (auto r = static_cast<uint32_t>(cell.y * pPicture->m_Height);
       r < static_cast<uint32_t>((cell.y + extent.y) * pPicture->m_Height); ++r)
    for (auto c = static_cast<uint32_t>(cell.x * pPicture->m_Width);
         c < static_cast<uint32_t>((cell.x + extent.x) * pPicture->m_Width); ++c)
      if (pPicture->GetWritableData()[(pPicture->m_Height - 1u - r) * pPicture->GetStride(0) + c] > 128) ++uInked;
  EXPECT_GT(uInked, 100u) << "the H's stems and bar";
  // Drawn in the mode's layers at the item's placement, carried to the
  // screen's units by the base mode.
  XMatrix43f matrix;
  ASSERT_GE(pText->GetNodeMatrix(matrix), 0);
  EXPECT_FLOAT_EQ(matrix.m11, Gui::GetMode().transform.At(0, 0));

  // Another page makes a new run; the old instance goes back to the pool.
  flow.RequestPage(1);
  flow->Submit(0, Gui::Placement());
  ASSERT_EQ(flow.GetPage(), 1);
  pPage = flow->GetShownPage();
  ASSERT_TRUE(pPage && pPage->pFontRuns);
  pText = static_cast<XTextInstance*>(static_cast<const Gui::FlowFontAtom*>(pPage->pFontRuns->pAtom)->pInstance);
  ASSERT_NE(pText, nullptr);
  EXPECT_EQ(XArrayCount<uint16_t>(pText->GetSpriteSet()->m_FrameNumber), 2u);  // "Hi"
  pGrm->FlushPendingFrees();
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), uBefore + 1);

  flow = Gui::FlowItem();
  item.Release();
  ReleaseGameGuiResources();
  pGrm->FlushPendingFrees();
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), uBefore);
}

}  // namespace
