// A team-name entry and two tabs as `zarns` runs them, in a window, with
// nobody at the keyboard: the normal start, whose main menu is a profile
// scene holding an entry over the game's team-name field and two tabs of
// one group, each with a page (a red and a green bar, one over the other).
// The second tab is marked as the group's first: when the scene starts its
// page alone shows, before any key. The front end's key script presses Enter at the start screen (the primary user's save is
// loaded), then Enter on the entry (it takes the keyboard), Shift+Z, e, d
// (typed through the system keyboard and the entry's key reader), Return
// (the name is committed to the field, which saves it), Down and Enter on
// the first tab (its page shows, the other's hides), X (the right shoulder,
// which takes the focus to the tab linked on the right of the selected
// one) and Enter, which selects the second tab. The log shows the second
// tab selected at the scene's start, the committed name reaching its field
// and the save written, then the two tab selections; the picture of a frame with the typed text and the caret is
// the golden picture tests/shell/golden/FrontEndTextEntryFrame004110.png.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/uicallbacks/nds_profile.h"
#include "tests/shell/FrontEndTestScene.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_text_entry_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

using shelltest::SceneItem;

constexpr uint32_t kPage = 7002, kBar = 7003, kTab = 7015, kEntry = 7022;
uint32_t Id(uint32_t uType, uint32_t uIndex) { return (uType << 16) | uIndex; }

// The entry (the scene's first focus, order 999) above the two tabs, and
// the tabs' pages below them: a menu holding a bar each.
std::string ProfileScene() {
  const char* const kWhite = R"("r": 1, "g": 1, "b": 1, "a": 1)";
  const char* const kRed = R"("r": 0.9, "g": 0.1, "b": 0.1, "a": 1)";
  const char* const kGreen = R"("r": 0.1, "g": 0.8, "b": 0.2, "a": 1)";
  const std::string strName =
      R"(, "focus": {"m_FocusOrder": 999, "m_FocusLinkDownID": )" + std::to_string(Id(kTab, 7)) +
      R"(}, "nds": {"m_NDSID": {"m_OffsetIndex": -1, "m_ParentSelection": -1,
      "m_DirtyActionGroup": -1, "m_HingeGet": -1, "m_HingeSet": -1, "m_DataParentID": 0, "m_FieldID": )" +
      std::to_string(Id(12002, NDSInterface_profile::kFieldProfileTeamName)) +
      R"(}}, "text_entry": {"m_uCharacterLimit": 20, "m_fTextOffset": 6})";
  const auto tab = [](uint32_t uPage, uint32_t uRight, bool bFirst) {
    return R"(, "focus": {"m_FocusOrder": 0, "m_FocusLinkRightID": )" + std::to_string(uRight) +
           R"(}, "PCListFrame": {"m_LockedCallbackID": 0, "m_bLockedState": true}, "TabButton": {"m_Title": "Tab",
      "m_TabButtonGroup": 3, "m_bUsesShoulderButtons": true, "m_bFirstTab": )" +
           (bFirst ? "true" : "false") + R"(, "m_TabMenuID": )" + std::to_string(uPage) + "}";
  };
  std::string s = R"({"scene": {"m_filename": "PQX_TestProfile.scn", "loopMax": 9, "list": {)";
  s += SceneItem(kEntry, 2, 0, "TXT_TeamName", 0, 250, 500, 60, kWhite, true, strName) + ",";
  s += SceneItem(kPage, 3, 0, "MNU_PageOne", 0, -150, 600, 200, kWhite, false, "") + ",";
  s += SceneItem(kBar, 4, Id(kPage, 3), "PageOne_Bar", 0, 0, 600, 200, kRed, false, "") + ",";
  s += SceneItem(kPage, 5, 0, "MNU_PageTwo", 0, -150, 600, 200, kWhite, false, "") + ",";
  s += SceneItem(kBar, 6, Id(kPage, 5), "PageTwo_Bar", 0, 0, 600, 200, kGreen, false, "") + ",";
  s += SceneItem(kTab, 7, 0, "TAB_One", -150, 80, 200, 50, kWhite, true, tab(Id(kPage, 3), Id(kTab, 8), false)) + ",";
  s += SceneItem(kTab, 8, 0, "TAB_Two", 150, 80, 200, 50, kWhite, true, tab(Id(kPage, 5), 0, true));
  s += R"(}}, "system": {"title": "ZEZuzodo Scene", "version": 1.0, "filename": "PQX_TestProfile.scn"}})";
  return s;
}

// Front-end ticks from 4000 (the menu shows at about tick 1650): Enter
// (28) on the entry; Left Shift (42) held over Z (44); e (18), d (32);
// Return (28); Down (208) and Enter on the first tab; X (45) and Enter.
std::string ProfileKeys() {
  std::string s = "# tick key state\n" ZARNS_START_SCREEN_KEYS;
  const auto change = [&](int iTick, int iKey, bool bDown) {
    s += std::to_string(4000 + iTick) + " " + std::to_string(iKey) + (bDown ? " down\n" : " up\n");
  };
  const auto tap = [&](int iTick, int iKey) {
    change(iTick, iKey, true);
    change(iTick + 3, iKey, false);
  };
  tap(0, 28);
  change(40, 42, true);
  tap(50, 44);
  change(60, 42, false);
  tap(70, 18);
  tap(90, 32);
  tap(200, 28);
  tap(260, 208);
  tap(300, 28);
  tap(360, 45);
  tap(400, 28);
  return s;
}

void PrepareProfile(ScratchData& data) {
  shelltest::PrepareNormalStart(data, ProfileKeys().c_str());
  shelltest::ShowAsMainMenu(data, "PQX_TestProfile.scn", ProfileScene());
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
}

// Pixels of a box of the picture that are of a colour: near white (the
// typed text and the caret), strong red or strong green (the pages' bars).
enum class Hue { kWhite, kRed, kGreen };
size_t Count(const goldentest::Picture& picture, Hue eHue, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
  size_t uCount = 0;
  for (unsigned y = y0; y < y1 && y < picture.uHeight; ++y)
    for (unsigned x = x0; x < x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      const unsigned r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (eHue == Hue::kWhite ? r > 200 && g > 200 && b > 200
                              : eHue == Hue::kRed ? r > 180 && g < 80 && b < 80 : g > 160 && r < 80 && b < 100)
        ++uCount;
    }
  return uCount;
}

TEST(ZarnsFrontEndTextEntryTest, InAWindowKeysTypeATeamNameThatReachesTheSaveAndTheShoulderTakesTheNextTab) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("front_end_text_entry_window", ScratchData::Copy::kHardLinks);
  PrepareProfile(data);
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "3990,4110,4340,4500", "Frame004500.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  // The scene opens on its second tab, before any key; the name typed
  // reaches the field, whose save is written; then the first tab is
  // selected, and after the shoulder the second.
  const std::string strSecond = "Tab 'TAB_Two' of group 3 selected, page 'MNU_PageTwo' shown";
  const size_t uStart = run.strOutput.find(strSecond);
  size_t uAt = run.strOutput.find("Key script: key 28 down at tick 4000");
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  ASSERT_NE(uStart, std::string::npos) << run.strOutput;
  // The start screen's Return is the first key.
  EXPECT_LT(run.strOutput.find("Key script: key 28 down at tick "), uStart) << run.strOutput;
  EXPECT_LT(uStart, uAt) << run.strOutput;
  for (const std::string& strStep :
       {std::string("Profile: the team name is now \"Zed\""), std::string(": MainData is saved"),
        std::string("Tab 'TAB_One' of group 3 selected, page 'MNU_PageOne' shown"),
        std::string("Key script: key 45 down at tick"),
        std::string("Tab 'TAB_Two' of group 3 selected, page 'MNU_PageTwo' shown"),
        std::string("as Frame004500.png")}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find(strSecond, uStart + 1), run.strOutput.rfind(strSecond)) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Tab 'TAB_One'"), run.strOutput.rfind("Tab 'TAB_One'")) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Problem "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  // Before the keys the entry shows nothing typed; with the name typed its
  // box holds the text and the caret. The second page alone shows from the
  // start; then the first alone, and after the switch the second alone.
  goldentest::Picture before, typed, first, switched;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame003990.png", before));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame004110.png", typed));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame004340.png", first));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame004500.png", switched));
  // A box of UI units (from the middle, y up) in pixels: the front end's
  // 1920 units span the picture's width.
  const float fScale = static_cast<float>(typed.uWidth) / 1920.0f;
  const auto box = [&](float fX, float fY, float fW, float fH) {
    return std::array<unsigned, 4>{static_cast<unsigned>(typed.uWidth / 2.0f + (fX - fW / 2) * fScale),
                                   static_cast<unsigned>(typed.uHeight / 2.0f - (fY + fH / 2) * fScale),
                                   static_cast<unsigned>(typed.uWidth / 2.0f + (fX + fW / 2) * fScale),
                                   static_cast<unsigned>(typed.uHeight / 2.0f - (fY - fH / 2) * fScale)};
  };
  const auto count = [](const goldentest::Picture& picture, Hue eHue, const std::array<unsigned, 4>& b) {
    return Count(picture, eHue, b[0], b[1], b[2], b[3]);
  };
  // The entry's box; the pages' (inside their edges).
  const std::array<unsigned, 4> entry = box(0, 250, 500, 60), page = box(0, -150, 560, 160);
  EXPECT_EQ(count(before, Hue::kWhite, entry), 0u);
  EXPECT_GT(count(before, Hue::kGreen, page), 2000u);
  EXPECT_EQ(count(before, Hue::kRed, page), 0u);
  EXPECT_GT(count(typed, Hue::kWhite, entry), 20u);
  EXPECT_GT(count(first, Hue::kRed, page), 2000u);
  EXPECT_EQ(count(first, Hue::kGreen, page), 0u);
  EXPECT_GT(count(switched, Hue::kGreen, page), 2000u);
  EXPECT_EQ(count(switched, Hue::kRed, page), 0u);
  goldentest::ExpectGoldenPicture(shots / "Frame004110.png", "FrontEndTextEntryFrame004110.png", "in_a_window", 3,
                                  0.005);
}

}  // namespace
}  // namespace zarns_text_entry_test
