// The program as `zarns` runs it, on a flow that goes straight to a profile
// scene holding a team-name entry over the game's profile field, two tabs
// with their pages and a lobby chat box with its scroll bar. The accept and
// the tab's accept reach the items through the UI's own dispatcher; the
// typed keys take the road a real key takes (the system keyboard, the
// input source "Keyboard", the entry's key reader). The committed name
// reaches the game's field, which saves it and writes the save data. The
// chat box shows the current chat store: an offline store of scripted
// lines that the test makes current (a harness: no lobby exists to send
// any, and a front end held on its first scene has not made the chat
// service yet).
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_ChatStore.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/input/InputSystem.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/nds_profile.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/shell/FrontEndDrive.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Start -> Profile.
const char* const kProfileFlow = R"({"system": {"version": 1.0, "loopMax": 2}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Profile", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425544}}}},
      "1": {"m_id": 655425544, "m_Name": "Profile", "m_MenuFilename": "TestProfile.scn", "m_MusicName": "None"}}})";

std::string ProfileScene() {
  const auto item = [](uint32_t uType, uint32_t uIndex, const char* pszName, float fX, float fY, float fW,
                       float fH, const std::string& strBlocks) {
    char sz[512];
    std::snprintf(sz, sizeof(sz),
                  R"("%u": {"general": {"m_id": %u, "m_ParentID": 0, "m_Name": "%s",
                    "m_Rect": {"x": %g, "y": %g, "w": %g, "h": %g}, "m_Scale": {"x": 1, "y": 1, "z": 1}},
                    "flags": {"m_bActive": true, "m_bParentActive": true, "m_bFocusable": true, "m_bClickable": true})",
                  uIndex, (uType << 16) | uIndex, pszName, fX, fY, fW, fH);
    return std::string(sz) + strBlocks + "}";
  };
  const auto id = [](uint32_t uType, uint32_t uIndex) { return std::to_string((uType << 16) | uIndex); };
  const std::string strName =
      R"(, "nds": {"m_NDSID": {"m_FieldID": )" +
      std::to_string(XID(12002, NDSInterface_profile::kFieldProfileTeamName).ToU32()) + "}}";
  std::string s = R"({"scene": {"m_filename": "TestProfile.scn", "loopMax": 9, "list": {)";
  s += item(7022, 2, "TXT_TeamName", 960, 200, 400, 40, strName + R"(, "text_entry": {"m_uCharacterLimit": 20,
                    "m_fTextOffset": 6})") +
       ",";
  s += item(7002, 3, "MNU_PageOne", 700, 600, 400, 300, "") + ",";
  s += item(7002, 4, "MNU_PageTwo", 700, 600, 400, 300, "") + ",";
  s += item(7015, 5, "TAB_One", 600, 350, 180, 40,
            R"(, "TabButton": {"m_TabButtonGroup": 3, "m_TabMenuID": )" + id(7002, 3) + "}") +
       ",";
  s += item(7015, 6, "TAB_Two", 800, 350, 180, 40,
            R"(, "TabButton": {"m_TabButtonGroup": 3, "m_TabMenuID": )" + id(7002, 4) + "}") +
       ",";
  s += item(7023, 7, "CHT_Lobby", 1400, 600, 500, 200, R"(, "chat_box": {"m_nLineSpace": 2})") + ",";
  s += item(7017, 8, "SCR_Lobby", 1670, 600, 16, 200,
            R"(, "ScrollBar": {"m_ControlledItemID": )" + id(7023, 7) + "}");
  s += R"(}}, "system": {"title": "ZEZuzodo Scene", "version": 1.0, "filename": "TestProfile.scn"}})";
  return s;
}

// One key change a frame: down, then up at the next.
struct KeyStep {
  uint8_t uKey;
  bool bDown;
};
const KeyStep kTyping[] = {{sys::key::kLeftShift, true},
                           {0x2C, true},
                           {0x2C, false},
                           {sys::key::kLeftShift, false},
                           {0x12, true},
                           {0x12, false},
                           {0x20, true},
                           {0x20, false},
                           {0x1F, true},
                           {0x1F, false},
                           {sys::key::kBackspace, true},
                           {sys::key::kBackspace, false},
                           {0x1C, true},
                           {0x1C, false}};

struct ProfileWatch {
  std::vector<std::string> lines;
  int iStep = 0;
  int iWait = 0;
  size_t uKey = 0;
  uint32_t uSavesBefore = 0;
  float fEndBefore = 0.0f;
  bool bExitAsked = false;
};
ProfileWatch g_Watch;

cVI2_ChatStore g_OfflineChat;

void AddChat(int n) {
  for (int i = 0; i < n; ++i) {
    const int iLine = static_cast<int>(g_OfflineChat.GetCount());
    g_OfflineChat.Add(
        ("Player " + std::to_string(iLine % 3 + 1) + ": lobby line " + std::to_string(iLine)).c_str());
  }
}

// Whether the box shows the end of its lines (within float rounding of the
// slider's travel), and there is more than one box of them.
bool AtEnd(const cVI2_2DChatBox* pChat, cVI2_2DScrollBar* pBar) {
  cVI2_2DScrollBar::Measures m;
  pBar->GetControlled(&m);
  return m.uRange > 0 && std::fabs(pChat->GetScrollOffset() - static_cast<float>(m.uRange)) < 0.01f;
}

bool DriveProfile() {
  ProfileWatch& w = g_Watch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  cVI2_2DScene* pScene = pTop ? pTop->GetScene() : nullptr;
  auto* pEntry = pScene ? dynamic_cast<cVI2_2DTextEntry*>(pScene->FindItemByName("TXT_TeamName")) : nullptr;
  auto* pOne = pScene ? dynamic_cast<cVI2_2DTabButton*>(pScene->FindItemByName("TAB_One")) : nullptr;
  auto* pTwo = pScene ? dynamic_cast<cVI2_2DTabButton*>(pScene->FindItemByName("TAB_Two")) : nullptr;
  auto* pChat = pScene ? dynamic_cast<cVI2_2DChatBox*>(pScene->FindItemByName("CHT_Lobby")) : nullptr;
  auto* pBar = pScene ? dynamic_cast<cVI2_2DScrollBar*>(pScene->FindItemByName("SCR_Lobby")) : nullptr;
  if (w.bExitAsked) return false;
  if (!pEntry || !pOne || !pTwo || !pChat || !pBar) {
    // A scene that never shows all five items ends the run with what it has.
    if (pScene && ++w.iWait > 600) {
      w.lines.push_back(std::string("items: entry ") + (pEntry ? "yes" : "no") + ", tabs " +
                        (pOne ? "yes" : "no") + (pTwo ? " yes" : " no") + ", chat " + (pChat ? "yes" : "no") +
                        ", bar " + (pBar ? "yes" : "no"));
      w.bExitAsked = true;
      if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
    }
    return false;
  }
  const auto focus = [&](cVI2_2DP* pItem) {
    pScene->SetFocusItem(pItem);
    return cVI2_2DSystem::GetInstance()->GetNavigation().GetFocusedItem() == pItem;
  };
  switch (w.iStep) {
    case 0:
      g_OfflineChat.Clear();
      cVI2_ChatStore::SetCurrent(&g_OfflineChat);
      AddChat(30);
      ++w.iStep;
      break;
    case 1:
      // The bar's first draw links it to the box, whose next update
      // measures the lines and scrolls to the end.
      if (pChat->GetScrollBar() == pBar && pChat->GetMessageCountSeen() == 30) {
        w.lines.push_back(std::string("chat ") + (AtEnd(pChat, pBar) ? "at the end" : "not at the end"));
        w.fEndBefore = pChat->GetScrollOffset();
        AddChat(1);
        ++w.iStep;
      }
      break;
    case 2:
      if (pChat->GetMessageCountSeen() == 31) {
        w.lines.push_back(std::string("new line ") +
                          (pChat->GetScrollOffset() > w.fEndBefore && AtEnd(pChat, pBar) ? "kept in view"
                                                                                         : "not followed"));
        pChat->OnScrollAction7(false, 0.0f);
        AddChat(1);
        ++w.iStep;
      }
      break;
    case 3:
      if (pChat->GetMessageCountSeen() == 32) {
        w.lines.push_back(std::string("scrolled up chat ") +
                          (pChat->GetScrollOffset() == 0.0f ? "stays" : "moved"));
        ++w.iStep;
      }
      break;
    case 4:
      // The game's keyboard is up once the input translator has made its
      // source.
      // The signed-in gamer's save is loaded by then (a name typed during
      // the load would be replaced by what the load brings).
      if (InputSystem::FindSource("Keyboard") && SaveGameMan::GetInstance()->IsIdle() && focus(pEntry)) {
        w.uSavesBefore = SaveGameMan::GetInstance()->GetSaveCount();
        shelltest::PressNavigation(11);
        w.lines.push_back(std::string("entry ") + (pEntry->IsEditing() ? "editing" : "idle"));
        ++w.iStep;
      }
      break;
    case 5:
      if (w.uKey < std::size(kTyping)) {
        sys::KeyboardSource::System().OnKey(kTyping[w.uKey].uKey, kTyping[w.uKey].bDown);
        ++w.uKey;
      } else if (++w.iWait > 5) {
        w.iWait = 0;
        w.lines.push_back("entry shows " + pEntry->GetText() +
                          (pEntry->IsEditing() ? ", editing" : ", idle"));
        w.lines.push_back("saved team name " +
                          SaveGameHelper::GetTeamName(SaveGameHelper::GetPrimaryGamer()));
        // The commit asked the save manager for a save (which writes what
        // changed for the gamers it holds).
        w.lines.push_back(std::string("save asked ") +
                          (SaveGameMan::GetInstance()->GetSaveCount() > w.uSavesBefore ? "yes" : "no"));
        ++w.iStep;
      }
      break;
    case 6:
      if (focus(pTwo)) {
        shelltest::PressNavigation(11);
        ++w.iStep;
      }
      break;
    default: {
      cVI2_2DP* pPageOne = pScene->FindItemByName("MNU_PageOne");
      cVI2_2DP* pPageTwo = pScene->FindItemByName("MNU_PageTwo");
      if (++w.iWait >= 5) {
        w.lines.push_back(
            std::string("tab two ") +
            (pTwo->GetState() == cVI2_2DTabButton::kFocusedSelected ? "selected" : "not selected") +
            ", page one " + (pPageOne->GetFlags() & cVI2_2DP::kFlagActive ? "shown" : "hidden") +
            ", page two " + (pPageTwo->GetFlags() & cVI2_2DP::kFlagActive ? "shown" : "hidden"));
        w.bExitAsked = true;
        if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
      }
      break;
    }
  }
  return false;
}

[[noreturn]] void RunProfile(const char* pszOut) {
  g_Watch = ProfileWatch{};
  QtShell_App::SetQuitQuery(&DriveProfile);
  std::string strLog;
  const std::string strScene = ProfileScene();
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_front_end_text_entry", "120", kProfileFlow, strLog,
      [&strScene](const std::filesystem::path& root) {
        std::ofstream(root / "UIData" / "menus" / "TestProfile.scn") << strScene;
        shelltest::KeepTheFrontEndUp(root, "120");
      });
  QtShell_App::SetQuitQuery(nullptr);
  cVI2_ChatStore::SetCurrent(nullptr);
  const size_t uAt = strLog.find("Profile: the team name is now");
  shelltest::WriteRunLines(pszOut, g_Watch.lines, strLog,
                           uAt == std::string::npos ? std::string("no profile line")
                                                    : strLog.substr(uAt, strLog.find('\n', uAt) - uAt));
  std::fprintf(stderr, "FRONT-END-TEXT-ENTRY-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFrontEndTextEntryTest, ATypedTeamNameReachesTheProfileAndTheLobbyChatFollowsItsNewestLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "front_end_text_entry.txt";
  EXPECT_EXIT(RunProfile(pszOut), ::testing::ExitedWithCode(0), "FRONT-END-TEXT-ENTRY-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  EXPECT_TRUE(shelltest::HasLine(lines, "NO UNKNOWN NODE")) << strAll;
  // The box's first update over the store scrolls to the end, a new line
  // is followed there, and a box scrolled up stays where it is.
  EXPECT_TRUE(shelltest::HasLine(lines, "chat at the end")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "new line kept in view")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "scrolled up chat stays")) << strAll;
  // Accept opens the entry; Shift+Z, e, d, s, Backspace and Return type
  // and commit "Zed", which the profile field saves and writes.
  EXPECT_TRUE(shelltest::HasLine(lines, "entry editing")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "entry shows Zed, idle")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "saved team name Zed")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "save asked yes")) << strAll;
  EXPECT_NE(strAll.find("Profile: the team name is now \"Zed\""), std::string::npos) << strAll;
  // Accept on the second tab shows its page and hides the first's.
  EXPECT_TRUE(shelltest::HasLine(lines, "tab two selected, page one hidden, page two shown")) << strAll;
}

}  // namespace
