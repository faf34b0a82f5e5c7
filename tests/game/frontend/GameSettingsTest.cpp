/*
 * Checks the display-mode list and the choosing of a mode in GameSettings against a stubbed screen
 * platform, on a render manager that really runs through EGL. A test fills g_GameSettingsModes,
 * which the stub lists as the driver's modes, then puts a mode in force with RunWith, then calls
 * GameSettings and reads back the list, the label, the application's request or the cache. The
 * last test needs none of this and clears the render manager's instance pointer instead.
 */
#include "game/frontend/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"

namespace {

// The modes the screen lists, in the driver's order.
std::vector<XDevMode> g_GameSettingsModes;

XDevMode GameSettingsMode(uint32_t w, uint32_t h, uint32_t uBits, uint32_t uHz) {
  XDevMode m;
  m.uPelsWidth = w;
  m.uPelsHeight = h;
  m.uBitsPerPel = uBits;
  m.uDisplayFrequency = uHz;
  return m;
}

// These lambdas capture nothing, so the modes they list sit at namespace scope. A mode change is
// reported successful without touching any display.
const XOglScreen::Platform kGameSettingsScreen = {
    [](void*, int32_t& w, int32_t& h) {
      w = 1920;
      h = 1080;
      return true;
    },
    [](void*) { return std::vector<XPixelFormatDescriptor>(); },
    [](int32_t iNumber, XDevMode* pOut) {
      // Numbers count from 0 here, while the entries the tests expect count from 1: entry 5 is
      // g_GameSettingsModes[4]. Past the end the answer is false and *pOut is left alone.
      if (iNumber < 0 || static_cast<size_t>(iNumber) >= g_GameSettingsModes.size()) return false;
      *pOut = g_GameSettingsModes[static_cast<size_t>(iNumber)];
      return true;
    },
    [](const XDevMode&) { return XOglScreen::ModeChange::kSuccessful; },
    [] { return true; }};

// A render manager on the host's game display (llvmpipe through EGL) whose
// screen lists g_GameSettingsModes.
class GameSettingsTest : public ::testing::Test {
 protected:
  // The stub platform goes in before the render manager starts, so a start that asks about the
  // screen gets the stub's answers. A skip returns before either step.
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    XOglScreen::SetPlatform(&kGameSettingsScreen);
    ASSERT_TRUE(m_Started.Start(m_pEgl.get(), strWhy)) << strWhy;
    m_pRm = m_Started.Get();
  }
  // GoogleTest runs this after a skip too, hence the null check on m_pEgl. The render manager
  // stops first because it was started on that context.
  void TearDown() override {
    m_Started.Stop();
    XOglScreen::SetPlatform(nullptr);
    g_GameSettingsModes.clear();
    if (m_pEgl) test_support::ReleaseEglTestContext(m_pEgl);
  }

  // Starts from the settings in force, so fields not set here keep their values. uPixelValueA
  // stays at 24 while uPixelValueB takes uBits, which lets a test tell which of the two the
  // selection compares.
  void RunWith(int32_t w, int32_t h, uint32_t uBits, uint32_t uHz) {
    XDisplaySettings settings = *m_pRm->GetCurrentSettings();
    settings.iWidth = w;
    settings.iHeight = h;
    settings.uPixelValueA = 24;
    settings.uPixelValueB = uBits;
    settings.uRefreshA = settings.uRefreshB = uHz;
    settings.bFullscreen = 1;
    settings.uVerticalSync = 0;
    m_pRm->ApplyDisplayMode(&settings);
  }

  // Declared before m_Started, so it is destroyed after it.
  std::unique_ptr<sys::GlEglContext> m_pEgl;
  test_support::GameDisplayRenderManager m_Started;
  XOpenGLRenderManager* m_pRm = nullptr;
};

TEST_F(GameSettingsTest, TheListOffersDeepModesOfDesktopSizeAndSelectsTheOneInForce) {
  g_GameSettingsModes = {
      GameSettingsMode(1920, 1080, 32, 60),  // entry 1
      GameSettingsMode(1920, 1080, 16, 60),  // 16 bits: left out
      GameSettingsMode(800, 600, 32, 60),    // narrow and low: left out
      GameSettingsMode(1024, 600, 32, 60),   // wide enough: entry 4
      GameSettingsMode(800, 768, 32, 75),    // high enough: entry 5
      GameSettingsMode(1920, 1080, 32, 59),  // entry 6
  };
  RunWith(1920, 1080, 32, 59);
  GameSettings::DisplayModeList list;
  ASSERT_TRUE(GameSettings::ListDisplayModes(list));
  // Modes left out still use up their number, hence the gap from 1 to 4.
  EXPECT_EQ(list.entries, (std::vector<uint32_t>{1, 4, 5, 6}));
  // An index into entries, not an entry number: entries[3] is 6, the 59 Hz mode. Entry 1 differs
  // from it by refresh rate alone.
  EXPECT_EQ(list.iSelected, 3);
  // The selection follows the bits and refresh maxima, not the minima.
  RunWith(1920, 1080, 24, 59);
  ASSERT_TRUE(GameSettings::ListDisplayModes(list));
  // No listed mode has 24 bits, so nothing is selected although the list itself is unchanged.
  EXPECT_EQ(list.iSelected, -1);

  // Entry 2 is missing from the list above yet still has a label; 0 and 7 fall outside the six
  // modes and leave the label empty.
  const struct {
    uint32_t uEntry;
    bool bKnown;
    const char* pszLabel;
  } kLabels[] = {{1, true, "1920x1080 60Hz"}, {5, true, "800x768 75Hz"}, {2, true, "1920x1080 60Hz"},
                 {0, false, ""},              {7, false, ""}};
  for (const auto& c : kLabels) {
    std::string strLabel;
    EXPECT_EQ(GameSettings::SelectDisplayMode(c.uEntry, false, &strLabel), c.bKnown) << c.uEntry;
    EXPECT_EQ(strLabel, c.pszLabel) << c.uEntry;
  }
}

TEST_F(GameSettingsTest, ChoosingAnotherModeKeepsThePreviousAndAsksTheApplication) {
  g_GameSettingsModes = {GameSettingsMode(1920, 1080, 32, 60), GameSettingsMode(1280, 1024, 32, 75)};
  RunWith(1920, 1080, 32, 60);
  // Drops a cache left by an earlier test, so the previous settings read below come from a new
  // one.
  NUI_Cache::Destroy();
  NUI_Cache* pCache = NUI_Cache::Create();
  ASSERT_NE(pCache, nullptr);
  {
    // The inner scope ends the application before the last call, which has to find none.
    GameApp app;
    // The mode in force: nothing is asked, nothing kept.
    EXPECT_TRUE(GameSettings::SelectDisplayMode(1, true, nullptr));
    EXPECT_FALSE(app.IsDisplayModeRequested());
    EXPECT_EQ(pCache->GetPreviousDisplaySettings().iWidth, XDisplaySettings().iWidth);

    std::string strLabel;
    EXPECT_TRUE(GameSettings::SelectDisplayMode(2, true, &strLabel));
    EXPECT_EQ(strLabel, "1280x1024 75Hz");
    EXPECT_TRUE(app.IsDisplayModeRequested());
    EXPECT_EQ(app.GetWidth(), 1280);
    EXPECT_EQ(app.GetHeight(), 1024);
    EXPECT_EQ(app.GetRefreshA(), 75);
    // The full-screen byte and the swap interval stay as they are.
    EXPECT_TRUE(app.IsFullscreen());
    EXPECT_EQ(app.GetVerticalSync(), 0u);
    // What is kept is the mode in force before the choice, 1920 wide at 60 Hz, not the 1280 just
    // asked for.
    EXPECT_EQ(pCache->GetPreviousDisplaySettings().iWidth, 1920);
    EXPECT_EQ(pCache->GetPreviousDisplaySettings().uRefreshB, 60u);
  }
  NUI_Cache::Destroy();
  // No application: reported, nothing asked.
  QebAssertCapture asserts;
  // Still true: the result tells that entry 2 exists, not that a change was requested.
  EXPECT_TRUE(GameSettings::SelectDisplayMode(2, true, nullptr));
  EXPECT_TRUE(asserts.HasExpression("pGameApp != NULL"));
}

// Without a render manager there is nothing to list or choose.
TEST(GameSettingsNoRendererTest, WithoutARenderManagerNothingIsListed) {
  // The pointer is shared by the whole process and put back at the end. The checks in between are
  // EXPECT_ ones, which carry on after a failure; an ASSERT_ would return early and leave it null
  // for later tests.
  XOpenGLRenderManager* pSaved = XOpenGLRenderManager::c_pTheInstance;
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  QebAssertCapture asserts;
  GameSettings::DisplayModeList list;
  // A leftover entry, to show that a failed listing empties the list.
  list.entries = {9};
  EXPECT_FALSE(GameSettings::ListDisplayModes(list));
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.iSelected, -1);
  EXPECT_FALSE(GameSettings::SelectDisplayMode(1, true, nullptr));
  EXPECT_TRUE(asserts.HasExpression("pRenderManager && \"renderManager\""));
  XOpenGLRenderManager::c_pTheInstance = pSaved;
}

}  // namespace
