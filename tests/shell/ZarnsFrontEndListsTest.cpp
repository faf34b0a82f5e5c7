// The front end's list, drop-down and selector as `zarns` runs them, in a
// window, with nobody at the keyboard: the normal start, whose main menu is
// an options scene holding a list of the saved teams, a drop-down of the
// schemes and a selector of the turn times, all three over the shipped
// fields of the lobby of a match on this machine. The front end's key
// script presses Enter at the start screen (the primary user's two saved
// teams are loaded), then Down and Enter on the list (the second team is
// committed to the team field), Right to the drop-down, Enter to open it,
// Down, and Enter to commit the second scheme, then Right to the selector
// and Right to step it from the turn time it shows (the one the chosen
// scheme gives, 30 s) to the next. Each choice reaches its
// field's data callback, as the log's lines of the list, drop-down and
// selector say; the picture of a frame with the drop-down open is the golden
// picture tests/shell/golden/FrontEndDropDownOpenFrame004250.png.
//
// In the local lobby itself (its scene with a drop-down of the schemes and
// a selector of the turn times added), the choices made after the lobby has
// set itself up are the match's: the match that starts has the seated
// players' teams, the scheme committed and the turn time stepped to.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "tests/shell/FrontEndTestScene.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The lobby fields of a match on this machine the items are bound to.
constexpr uint32_t kSavedTeamList = 0x142, kTeamName = 0x13F, kSchemeList = 0x141, kSchemeName = 0x140,
                   kTurnTimeList = 0x12A, kTurnTime = 0x12E;
uint32_t Field(uint32_t uIndex) { return (12002u << 16) | uIndex; }

constexpr uint32_t kMenu = 7002, kPoly = 7003, kSelector = 7010, kList = 7016, kDropDown = 7018;

using shelltest::SceneItem;

// The binding: the field and the data parent whose changes make the item
// ask its field again.
std::string Nds(uint32_t uField, uint32_t uDataParent = 0) {
  return R"(, "nds": {"m_NDSID": {"m_OffsetIndex": -1, "m_ParentSelection": -1, "m_DirtyActionGroup": -1,
      "m_HingeGet": -1, "m_HingeSet": -1, "m_DataParentID": )" +
         std::to_string(uDataParent) + R"(, "m_FieldID": )" + std::to_string(Field(uField)) + "}}";
}

// The focus block: the order (999: the scene's first focus) and the item
// that Right moves the focus to.
std::string Focus(int iOrder, uint32_t uRight) {
  return R"(, "focus": {"m_FocusOrder": )" + std::to_string(iOrder) + R"(, "m_FocusLinkRightID": )" +
         std::to_string(uRight) + "}";
}

// The list block: the row template, the focus template, the field a
// commit writes, and the rows' tints (the cursor's row lighter).
std::string ListBlock(uint32_t uLocalField) {
  const std::string strRow = std::to_string((kMenu << 16) | 2u),
                    strFocus = std::to_string((kPoly << 16) | 4u);
  return R"(, "PCListFrame": {"m_LockedCallbackID": 0, "m_bLockedState": true}, "List": {"m_TemplateID": )" +
         strRow + R"(, "m_FocusTemplateID": )" + strFocus +
         R"(, "m_SelectTemplateID": 0, "m_NDSLocalFieldID": )" + std::to_string(Field(uLocalField)) +
         R"(, "m_DefaultStateColour_r": 1, "m_DefaultStateColour_g": 1, "m_DefaultStateColour_b": 1,
      "m_DefaultStateColour_a": 1, "m_SelectedStateColour_r": 1, "m_SelectedStateColour_g": 1,
      "m_SelectedStateColour_b": 1, "m_SelectedStateColour_a": 1, "m_FocusedStateColour_r": 1,
      "m_FocusedStateColour_g": 0.5, "m_FocusedStateColour_b": 0.5, "m_FocusedStateColour_a": 1})";
}

// The row template (a menu holding a blue bar), the focus highlight (a
// yellow frame), the drop-down's header template (a menu holding a green
// bar), the list on the left, the drop-down in the middle and the selector
// on the right (UI units from the middle of the screen, y up).
std::string OptionsScene(uint32_t uTeamList) {
  const char* const kBlue = R"("r": 0.2, "g": 0.4, "b": 0.9, "a": 1)";
  const char* const kYellow = R"("r": 1, "g": 0.85, "b": 0.1, "a": 0.6)";
  const char* const kGreen = R"("r": 0.1, "g": 0.7, "b": 0.3, "a": 1)";
  const char* const kWhite = R"("r": 1, "g": 1, "b": 1, "a": 1)";
  const char* const kDark = R"("r": 0.1, "g": 0.1, "b": 0.2, "a": 0.8)";
  const uint32_t uRow = (kMenu << 16) | 2u, uCurrent = (kMenu << 16) | 5u;
  const uint32_t uDropDown = (kDropDown << 16) | 8u, uSelector = (kSelector << 16) | 9u;
  std::string s = R"({"scene": {"m_filename": "PQX_TestOptions.scn", "loopMax": 10, "list": {)";
  s += SceneItem(kMenu, 2, 0, "ROW", 0, 400, 400, 60, kWhite, false, "") + ",";
  s += SceneItem(kPoly, 3, uRow, "ROW_Bar", 0, 0, 380, 50, kBlue, false, "") + ",";
  s += SceneItem(kPoly, 4, 0, "FOCUS", 0, 400, 400, 60, kYellow, false, "") + ",";
  s += SceneItem(kMenu, 5, 0, "CURRENT", 0, 400, 400, 60, kWhite, false, "") + ",";
  s += SceneItem(kPoly, 6, uCurrent, "CURRENT_Bar", 0, 0, 380, 50, kGreen, false, "") + ",";
  s += SceneItem(kList, 7, 0, "LST_Teams", -600, 100, 400, 240, kWhite, true,
            Focus(999, uDropDown) + Nds(uTeamList) + ListBlock(kTeamName)) +
       ",";
  s += SceneItem(kDropDown, 8, 0, "DRP_Scheme", 0, 100, 400, 300, kWhite, true,
            Focus(0, uSelector) + Nds(kSchemeList) + ListBlock(kSchemeName) +
                R"(, "DropDown": {"m_CurrentTemplateID": )" + std::to_string(uCurrent) +
                R"(, "m_CurrentFocusTemplateID": )" + std::to_string((kPoly << 16) | 4u) +
                R"(, "m_bCanPreview": false})") +
       ",";
  s += SceneItem(kSelector, 9, 0, "SEL_TurnTime", 600, 100, 400, 60, kDark, true,
            Focus(0, 0) + Nds(kTurnTimeList, uDropDown) +
                R"(, "PCListFrame": {"m_LockedCallbackID": 0, "m_bLockedState": true},
      "selbox": {"m_FontID": 0, "m_bForceUppercase": false, "m_bDataWrap": false, "m_bSSPageController": false,
      "m_Justifcation": 1, "m_FontYAdjust": 0, "m_TextColourR": 1, "m_TextColourG": 1, "m_TextColourB": 1,
      "m_TextColourA": 1, "m_LocalFieldID": )" +
                std::to_string(Field(kTurnTime)) + "}");
  s += R"(}}, "system": {"title": "ZEZuzodo Scene", "version": 1.0, "filename": "PQX_TestOptions.scn"}})";
  return s;
}

// Front-end ticks: taps (held for fewer ticks than the navigation's repeat
// delay) of Down (208), Enter (28) and Right (205), from the tick given.
std::string Keys(int iFrom) {
  std::string s = "# tick key state\n";
  const auto tap = [&](int iTick, int iKey) {
    s += std::to_string(iFrom + iTick) + " " + std::to_string(iKey) + " down\n" +
         std::to_string(iFrom + iTick + 3) + " " + std::to_string(iKey) + " up\n";
  };
  tap(0, 208);
  tap(60, 28);
  tap(100, 205);
  tap(140, 28);
  tap(180, 208);
  tap(300, 28);
  tap(340, 205);
  tap(380, 205);
  return s;
}

// The normal start (Enter at the start screen, which binds the keyboard
// to the UI and loads the primary user's save and saved teams), whose main
// menu is the options scene; its keys come well after the scene has shown
// (about tick 1650).
void PrepareOptions(ScratchData& data, const std::string& strConfig) {
  shelltest::PrepareNormalStart(data, (ZARNS_START_SCREEN_KEYS + Keys(4000)).c_str());
  shelltest::ShowAsMainMenu(data, "PQX_TestOptions.scn", OptionsScene(kSavedTeamList));
  data.Write("Default.cfg", strConfig + " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
}

// The bars of the rows, blue, in a box of the picture (the background's
// blue is far lighter in red and green).
size_t CountRowBlue(const goldentest::Picture& picture, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
  size_t uCount = 0;
  for (unsigned y = y0; y < y1 && y < picture.uHeight; ++y)
    for (unsigned x = x0; x < x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      const unsigned r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (b > 200 && r < 90 && g < 130) ++uCount;
    }
  return uCount;
}

TEST(ZarnsFrontEndListsTest, InAWindowKeysChooseATeamASchemeAndATurnTimeAndTheOpenDropDownShowsItsRows) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("front_end_lists_window", ScratchData::Copy::kHardLinks);
  PrepareOptions(data, "/RUNMODE:GAME_ONLY /QUITAFTER:900");
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "4100,4250,4500", "Frame004500.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  // Each choice reaches its field's data callback, in the order made: the
  // second of the two saved teams, the second of the three schemes, and
  // the turn time after the chosen scheme's 30 s (the scheme's choice
  // filled the lobby's turn times, which the selector then asked for again
  // and shows from the scheme's own). The picture shows the selector on the
  // first scheme's 45 s, as it opened.
  size_t uAt = run.strOutput.find("SaveGameMan: 2 saved teams of peep 1 loaded");
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  for (const std::string& strStep : {std::string("UICB_Scene_Home: entered"),
                                     "List 'LST_Teams' commits element 1 (13015, 2) to field " +
                                         std::to_string(kTeamName) + ", answered 1",
                                     "Drop-down 'DRP_Scheme' commits element 1 (13006, 2) to field " +
                                         std::to_string(kSchemeName) + ", answered 1",
                                     "Selector 'SEL_TurnTime' steps to element 3 (13029, 4) of field " +
                                         std::to_string(kTurnTime) + ", answered 1: \"45\"",
                                     std::string("as Frame004500.png")}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Problem "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  // Closed, the drop-down shows its header alone; open, its rows lie under
  // the header (its frame 240 units high, 100 pixels here), on the overlay.
  goldentest::Picture closed, open;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame004100.png", closed));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame004250.png", open));
  EXPECT_EQ(CountRowBlue(closed, 310, 222, 490, 320), 0u);
  EXPECT_GT(CountRowBlue(open, 310, 222, 490, 320), 4000u);
  // The list's two rows stand on the left in both.
  EXPECT_GT(CountRowBlue(closed, 60, 200, 240, 270), 4000u);
  goldentest::ExpectGoldenPicture(shots / "Frame004250.png", "FrontEndDropDownOpenFrame004250.png",
                                  "in_a_window", 3, 0.005);
}


// The local lobby's own scene with a drop-down of the schemes and a
// selector of the turn times added on its left, bound to the lobby's scheme
// and turn-time fields (the selector's list follows the drop-down's
// choice). "Add Computer" leads Left to the drop-down, the drop-down Left to
// the selector, and the selector Down to the start button.
std::string LobbyWithLists(const std::string& strShipped) {
  Json::CharReaderBuilder builder;
  Json::Value scene;
  std::string strErrors;
  std::istringstream in(strShipped);
  if (!Json::parseFromStream(builder, in, &scene, &strErrors)) return {};
  Json::Value& list = scene["scene"]["list"];
  const uint32_t uDropDown = (kDropDown << 16) | 72u, uSelector = (kSelector << 16) | 73u,
                 uStart = (kPoly << 16) | 17u, uCurrent = (kMenu << 16) | 70u, uRow = (kMenu << 16) | 68u;
  const char* const kBlue = R"("r": 0.2, "g": 0.4, "b": 0.9, "a": 1)";
  const char* const kGreen = R"("r": 0.1, "g": 0.7, "b": 0.3, "a": 1)";
  const char* const kWhite = R"("r": 1, "g": 1, "b": 1, "a": 1)";
  const char* const kDark = R"("r": 0.1, "g": 0.1, "b": 0.2, "a": 0.8)";
  const auto focus = [](const char* pszLink, uint32_t uTo) {
    return std::string(R"(, "focus": {"m_FocusOrder": 0, ")") + pszLink + "\": " + std::to_string(uTo) + "}";
  };
  // The lists sit under the lobby's active menu, as its buttons do: the
  // menu scopes the navigation.
  uint32_t uMaster = 0;
  for (const std::string& strKey : list.getMemberNames())
    if (list[strKey]["general"]["m_Name"].asString() == "MNU_Master")
      uMaster = list[strKey]["general"]["m_id"].asUInt();
  if (uMaster == 0) return {};
  std::string strItems = "{";
  strItems += SceneItem(kMenu, 68, 0, "ROW", 0, 400, 240, 60, kWhite, false, "") + ",";
  strItems += SceneItem(kPoly, 69, uRow, "ROW_Bar", 0, 0, 220, 50, kBlue, false, "") + ",";
  strItems += SceneItem(kMenu, 70, 0, "CURRENT", 0, 400, 240, 60, kWhite, false, "") + ",";
  strItems += SceneItem(kPoly, 71, uCurrent, "CURRENT_Bar", 0, 0, 220, 50, kGreen, false, "") + ",";
  strItems += SceneItem(kDropDown, 72, uMaster, "DRP_Scheme", -830, 200, 240, 300, kWhite, true,
                        focus("m_FocusLinkLeftID", uSelector) + Nds(kSchemeList) + ListBlock(kSchemeName) +
                            R"(, "DropDown": {"m_CurrentTemplateID": )" + std::to_string(uCurrent) +
                            R"(, "m_CurrentFocusTemplateID": 0, "m_bCanPreview": false})") +
              ",";
  strItems += SceneItem(kSelector, 73, uMaster, "SEL_TurnTime", -830, -200, 240, 60, kDark, true,
                        focus("m_FocusLinkDownID", uStart) + Nds(kTurnTimeList, uDropDown) +
                            R"(, "PCListFrame": {"m_LockedCallbackID": 0, "m_bLockedState": true},
      "selbox": {"m_FontID": 0, "m_bForceUppercase": false, "m_bDataWrap": false, "m_bSSPageController": false,
      "m_Justifcation": 1, "m_FontYAdjust": 0, "m_TextColourR": 1, "m_TextColourG": 1, "m_TextColourB": 1,
      "m_TextColourA": 1, "m_LocalFieldID": )" +
                            std::to_string(Field(kTurnTime)) + "}");
  strItems += "}";
  Json::Value items;
  std::istringstream itemsIn(strItems);
  if (!Json::parseFromStream(builder, itemsIn, &items, &strErrors)) return {};
  for (const std::string& strKey : items.getMemberNames()) list[strKey] = items[strKey];
  // The drop-down's rows are the row template's (the list block names the
  // lists test's template index).
  list["72"]["List"]["m_TemplateID"] = uRow;
  list["72"]["List"]["m_FocusTemplateID"] = 0;
  list["15"]["focus"]["m_FocusLinkLeftID"] = uDropDown;
  scene["scene"]["loopMax"] = 74;
  return Json::writeString(Json::StreamWriterBuilder(), scene);
}

// In the lobby, which opens with the keyboard's user seated: Down and Enter
// seat a computer player; Left reaches the drop-down, Enter opens it, Down and Enter commit
// the second scheme; Left reaches the selector, which shows that scheme's
// turn time (30 s), Right steps it to the next (45 s), Down reaches the start button and Enter starts the match.
// The menu comes after the boot's threaded preload, which the fixed-step
// frames wait for only so long: on a machine loaded enough to outlast that
// wait the menu comes thousands of frames later. The keys count from the
// frame the lobby is shown, not from the start, so that none of them lands
// in another scene.
constexpr const char* kLobbyKeys =
    ZARNS_TO_THE_LOCAL_LOBBY_KEYS
    "ui 390 208 down\nui 393 208 up\nui 490 28 down\nui 500 28 up\n"
    "ui 590 203 down\nui 593 203 up\n"
    "ui 690 28 down\nui 693 28 up\nui 790 208 down\nui 793 208 up\nui 890 28 down\nui 893 28 up\n"
    "ui 990 203 down\nui 993 203 up\nui 1090 205 down\nui 1093 205 up\n"
    "ui 1190 208 down\nui 1193 208 up\nui 1290 28 down\nui 1300 28 up\n";

TEST(ZarnsFrontEndListsTest, InTheLobbyTheChosenSchemeAndTurnTimeAreTheMatchsWithTheSeatedTeams) {
  ScratchData data("front_end_lists_lobby");
  shelltest::PrepareLocalMatchStart(data, kLobbyKeys);
  // The lobby grows the farm's landscape, whose land holds the match.
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const std::string strLobby = LobbyWithLists(data.Read("UIData/menus/PQX_LocalLobby.scn"));
  ASSERT_FALSE(strLobby.empty());
  data.Write("UIData/menus/PQX_LocalLobby.scn", strLobby);
  // The limit is a quiet machine's: the wait stretches it by the load.
  const RunResult run = data.RunUntil({}, {}, 360.0, [](const std::string& strOutput) {
    return strOutput.find("BaseRoundLogic: round running") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  size_t uAt = 0;
  std::string strTurnTime;
  for (const std::string& strStep :
       {std::string("UICB_Scene_LocalLobby: entered with 1 players"), std::string("CPU2 seated in slot 1"),
        "Drop-down 'DRP_Scheme' commits element 1 (13006, 2) to field " + std::to_string(kSchemeName) + ", answered 1",
        // The field writes the turn time as the selector's step queries it.
        std::string("NDS_LobbyOptions: option 10 entry 3 (\"45\") written into the scheme"),
        std::string("Selector 'SEL_TurnTime' steps to element 3 (13029, 4) of field ") + std::to_string(kTurnTime) +
            ", answered 1: \"45\"",
        std::string("the match starts with 2 players, lobby type 5"),
        // The second scheme of the list, and the turn time stepped to.
        std::string("UICB_Scene_LocalLobby: the match is the lobby's: teams \"The Invaders\" (4), \"Mud Larks\" (4), "
                    "scheme \"Intermediate\", turn time 45 s"),
        std::string("BaseMatchLogic: match starts"), std::string("BaseRoundLogic: round running")}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}

}  // namespace
