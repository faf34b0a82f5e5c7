// The event system's debug overlay as the program installs it: with
// "?ESDebug" on, each sequence's line becomes glyph quads of the front end's
// "Blitzkrieg NF" at 16 pixels on the layer of "UIPass:PPL_NEWGUI_1" (the
// program's scene script, no OpenGL), from the display's top-left corner
// inwards; DejaVu Sans stands in for the face. Without the face or the
// layer nothing is queued and nothing fails.
#include "game/app/GameEventDebugText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/support/PrimitiveRecords.h"
#include "tests/support/TestSceneScript.h"

namespace {

namespace fs = std::filesystem;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GameEventDebugTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_NE(test_support::InstallProgramSceneScript(m_Rm.Get(), 800, 600), nullptr);
    cVI2_2DSystem::GetInstance()->SetScreenSize(800.0f, 600.0f);
    m_Root = fs::temp_directory_path() / ("es_debug_text_" + std::to_string(::getpid()));
    fs::create_directories(m_Root / "ui_fonts");
    fs::copy_file(kDejaVu, m_Root / "ui_fonts" / "blitzkrieg nf.ttf", fs::copy_options::overwrite_existing);
    std::ofstream(m_Root / "ui_fonts" / "specialchars_pc.txt") << "icons/none.png\r\n";
    cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
    ASSERT_TRUE(pPaths->AddAlias("[FONT]", "<FONT>", "/ui_fonts/"));
    m_strOldRoot = pPaths->GetRoot();
    pPaths->SetRoot((m_Root.string() + "/").c_str());
    FM_FontManager::DestroyInstance();
    ASSERT_TRUE(FM_FontManager::GetInstance()->Initialise(2048.0f));
    ES_System::SetBoolOptionQuery([](const char* pszPath, bool& bOut) {
      bOut = std::string(pszPath) == "?ESDebug";
      return bOut;
    });
    ES_System::DestroyInstance();
    ASSERT_TRUE(ES_System::GetInstance()->Initialise());
    ES_System::GetInstance()->SetDebugTextTarget(GameEventDebugText::GetInstance());
    ES_System::GetInstance()->AddSequence("Intro");
    m_iLayer = m_Rm.Get()->FindDrawLayer(ES_DebugTextTarget::kRenderPass);
    ASSERT_GE(m_iLayer, 0);
  }
  void TearDown() override {
    ES_System::DestroyInstance();
    ES_System::SetBoolOptionQuery(nullptr);
    FM_FontManager::DestroyInstance();
    cVI2_2DSystem::DestroyInstance();
    if (!m_Root.empty()) {
      cVUZ_Paths::GetInstance()->SetRoot(m_strOldRoot.c_str());
      std::error_code error;
      fs::remove_all(m_Root, error);
    }
  }

  test_support::InstalledRenderManager m_Rm;
  fs::path m_Root;
  std::string m_strOldRoot;
  int32_t m_iLayer = -1;
};

TEST_F(GameEventDebugTextTest, EachSequenceLineIsDrawnInTheUIFontOnTheFirstUILayer) {
  const XID id = FM_FontManager::GetInstance()->AddFont(ES_DebugTextTarget::kFontName, ES_DebugTextTarget::kFontSize,
                                                        1001);
  ASSERT_TRUE(id.IsValid());
  FM_Font* pFont = FM_FontManager::GetInstance()->GetFont(id);
  // A box and an alignment left by another draw do not move the lines.
  pFont->SetBox(-100.0f, -10.0f, 100.0f, 10.0f);
  pFont->SetAlignment(1);
  ES_System::GetInstance()->RenderDebug();
  const auto records = m_Rm.Records(m_iLayer);
  // "Intro     -    " and "Idle": one quad for each glyph with ink.
  ASSERT_GE(records.size(), 7u);
  float fLeft = 1e9f, fTop = -1e9f;
  for (const XPrimitive& r : records) {
    EXPECT_EQ(r.uKind, XPrimitive::kFont);
    EXPECT_EQ(r.aafCornerColours[0][0], 1.0f);
    EXPECT_EQ(r.aafCornerColours[0][3], 1.0f);
    fLeft = std::min(fLeft, r.afMatrix[12]);
    fTop = std::max(fTop, r.afMatrix[13]);
  }
  // The lines start 50 pixels in from the top-left corner of 800 x 600.
  EXPECT_FLOAT_EQ(fLeft, -350.0f);
  EXPECT_FLOAT_EQ(fTop, 250.0f);
  // The sequence's state follows its name, past the name's width.
  float fStateX = -1e9f;
  for (const XPrimitive& r : records) fStateX = std::max(fStateX, r.afMatrix[12]);
  EXPECT_FLOAT_EQ(fStateX, -350.0f + GameEventDebugText::GetInstance()->GetTextWidth("Intro     -    ") + 20.0f);
}

TEST_F(GameEventDebugTextTest, WithoutTheFaceOrTheOptionNothingIsQueued) {
  // The face was never added: the lines are dropped.
  ES_System::GetInstance()->RenderDebug();
  EXPECT_TRUE(m_Rm.Records(m_iLayer).empty());
  EXPECT_EQ(GameEventDebugText::GetInstance()->GetTextWidth("Intro"), 0.0f);
  ASSERT_TRUE(FM_FontManager::GetInstance()
                  ->AddFont(ES_DebugTextTarget::kFontName, ES_DebugTextTarget::kFontSize, 1001)
                  .IsValid());
  ES_System::GetInstance()->SetDebugDisplay(false);
  ES_System::GetInstance()->RenderDebug();
  EXPECT_TRUE(m_Rm.Records(m_iLayer).empty());
}

}  // namespace
