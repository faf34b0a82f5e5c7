// The main menu's own pages in the program as `zarns` runs it, walked with
// the keyboard from the normal start ("?UIMode" "NORMAL"), where Enter on
// the start screen signs the player in and the main menu comes up.
//
// The developer's debug page: the menu comes up without its "Debug" entry.
// Once the mode is the developer's the entry shows; four presses of Down
// from "Local Match" reach it and Enter opens the debug page. There Enter
// flips the camera's display information on and again off, two Downs and
// Enter lift the levels' lock, Down three times and Enter switch the network
// game override on, "Complete Level" is pressed with no match in play (which
// changes nothing), and "Back" returns to the main menu. The switches'
// states are read where they live (the game options, the match set-up).
//
// The news and how-to-play pages: each lists its service's entries (the
// default articles, the topics read at boot), a row each, and its Back,
// focused at first, returns to the menu.
//
// The leaderboards page: its view chooser lists the six views and its level
// chooser the four level boards of the list the main menu asked for; the
// first board is asked for with the first view at once, and, with no store
// service to read it, the page's status line says it cannot be read. The
// view picked with the keys is the service's and the page's, its board (the
// first board's monthly twin, around the player) is asked for at once, and
// Back returns. On a second visit both choosers' headers show the view and
// the level board picked on the first; the chooser with the focus shows it
// on a plate behind its header.
//
// The missions page: a list each of the mission table's training, campaign
// and challenge missions, every row with the mission's title and medal
// times (the training row also the player's own time).
//
// The profile and rewards pages, on a save of the player's: the profile
// page shows that player's own profile figures, the rewards page the reward
// categories and each list's rewards with the locked ones marked; Enter on
// a category marks its rewards looked at, Enter on a reward puts it on the
// team in use. On the same save the team editor's saved-team list marks
// the team in use with the star text.
//
// With the store service signed in, the profile page's avatar draws the
// player's own picture, which the page asked the platform for: the texture
// it draws is read back and holds the store's picture of that player.
//
// The workshop page, with a workshop in memory given to the program's
// user-content manager: a check finds the subscribed landscape out of date,
// Yes downloads and installs it, OK leaves; a second check finds nothing to
// do; a third, with a second item that cannot be installed, shows the error
// dialog, whose OK goes back to the page. Each dialog keeps the navigation
// while it stands.
//
// Each key goes through the system keyboard, as a person's does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_2DDropDown.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/HowToPlayTopics.h"
#include "game/input/InputSystem.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/Platform.h"
#include "game/netplay/UGCManager.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGame.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_Scene_Leaderboards.h"
#include "game/uicallbacks/UICB_Scene_SteamWorkshop.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "sys/store/SysStoreSocialWire.h"
#include "tests/game/netplay/UGCTestSupport.h"
#include "tests/shell/FrontEndDrive.h"
#include "tests/shell/PlayerProfileSave.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/support/StoreServiceProcess.h"
#include "tools/storeservice/StoreAvatarRole.h"

namespace {

namespace fs = std::filesystem;

struct DebugWatch {
  std::vector<std::string> lines;
  int iStep = 0;
  int iFrame = 0;  // frames of the current step
  int iKeys = 0;   // keys of the current step given
  bool bExitAsked = false;
};
DebugWatch g_Debug;

void DebugExit(const char* pszWhy = nullptr) {
  if (pszWhy != nullptr) g_Debug.lines.push_back(pszWhy);
  g_Debug.bExitAsked = true;
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
}

cVI2_2DScene* TopScene() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop ? pTop->GetScene() : nullptr;
}

cVI2_2DP* Find(const char* pszName) {
  cVI2_2DScene* pScene = TopScene();
  return pScene ? pScene->FindItemByName(pszName) : nullptr;
}

bool Option(const char* pszPath) {
  bool b = false;
  return GameOptions::GetBool(pszPath, b) >= 0 && b;
}

// The keys of a step, one change every ten frames (a press, then its
// release): true once all have been given and ten frames more have passed.
bool GiveKeys(const std::vector<uint8_t>& keys) {
  DebugWatch& w = g_Debug;
  ++w.iFrame;
  if (w.iFrame % 10 != 0) return false;
  const int iChange = w.iFrame / 10 - 1;
  if (iChange >= static_cast<int>(keys.size()) * 2) return true;
  sys::KeyboardSource::System().OnKey(keys[static_cast<size_t>(iChange / 2)], iChange % 2 == 0);
  return false;
}

void NextStep() {
  ++g_Debug.iStep;
  g_Debug.iFrame = 0;
}

// Waits (at most a while) for a condition, then goes on.
bool WaitFor(bool bMet, const char* pszWhat) {
  if (bMet) {
    NextStep();
    return true;
  }
  if (++g_Debug.iFrame > 6000) DebugExit((std::string("never came: ") + pszWhat).c_str());
  return false;
}

// Step 0 of each walk: the main menu, with the player signed in and the
// save read; until then Enter, down for a few frames, every second.
void SignIn() {
  DebugWatch& w = g_Debug;
  if (Find("BTN_LocalMatch") && SaveGameMan::GetInstance()->IsIdle() && SaveGameHelper::GetPrimaryGamer() != 0) {
    NextStep();
  } else if (InputSystem::FindSource("Keyboard")) {
    const int iPhase = w.iFrame % 60;
    if (iPhase == 30) sys::KeyboardSource::System().OnKey(sys::key::kReturn, true);
    if (iPhase == 36) sys::KeyboardSource::System().OnKey(sys::key::kReturn, false);
    if (++w.iFrame > 6000) DebugExit("the main menu never came up with a signed-in player");
  }
}

// Waits for the main menu again, then notes it.
bool BackOnTheMenu() {
  if (!WaitFor(Find("BTN_LocalMatch") != nullptr, "the main menu again")) return false;
  g_Debug.lines.push_back("back on the main menu");
  return true;
}

bool DriveDebug() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  switch (w.iStep) {
    case 0:
      SignIn();
      break;
    case 1: {
      // Some frames on the menu as the normal start has it, then the
      // developer's mode.
      if (++w.iFrame < 300) break;
      const cVI2_2DP* pEntry = Find("BTN_Debug");
      w.lines.push_back(std::string("normal start: debug entry ") + (pEntry == nullptr ? "missing"
                                                                     : pEntry->HasFlags(cVI2_2DP::kFlagActive)
                                                                         ? "shown"
                                                                         : "hidden"));
      GameOptions::SetText("UIMode", "DEVELOPER");
      NextStep();
      break;
    }
    case 2: {
      const cVI2_2DP* pEntry = Find("BTN_Debug");
      if (WaitFor(pEntry && pEntry->HasFlags(cVI2_2DP::kFlagActive), "the debug entry shown"))
        w.lines.push_back("developer's mode: debug entry shown");
      break;
    }
    case 3:
      if (GiveKeys({kDown, kDown, kDown, kDown, kReturn})) NextStep();
      break;
    case 4:
      if (w.iFrame == 0) {
        cVI2_2DScene* pScene = TopScene();
        const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
        w.lines.push_back(std::string("focus on entering: ") + (pFocus ? pFocus->GetName() : "none"));
      }
      if (WaitFor(Find("BTN_CameraDisplayInfo") != nullptr, "the debug page")) {
        w.lines.push_back(std::string("debug page: camera display info ") +
                          (Option("?CameraDisplayInfo") ? "on" : "off"));
      }
      break;
    case 5:  // Enter twice: on, then off again
    case 6:
      if (GiveKeys({kReturn})) {
        w.lines.push_back(std::string("after Enter: camera display info ") +
                          (Option("?CameraDisplayInfo") ? "on" : "off"));
        NextStep();
      }
      break;
    case 7:
      if (GiveKeys({kDown, kDown, kReturn})) {
        w.lines.push_back(std::string("after Enter: unlock levels ") +
                          (Option("?UnlockLevels") ? "on" : "off"));
        NextStep();
      }
      break;
    case 8:
      if (GiveKeys({kDown, kDown, kDown, kReturn})) {
        w.lines.push_back(std::string("after Enter: network game override ") +
                          (MatchSpec::GetForceNetworkGame() ? "on" : "off"));
        // Left on, it would make every later match a network one.
        MatchSpec::SetForceNetworkGame(false);
        NextStep();
      }
      break;
    case 9:
      // "Complete Level" with no match in play; then "Back".
      if (GiveKeys({kDown, kDown, kDown, kDown, kReturn, kDown, kReturn})) NextStep();
      break;
    case 10:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// Steps 0 and 1 of the walks from the main menu: the player signed in, then
// some frames on the menu. True once both are done.
bool Settled() {
  DebugWatch& w = g_Debug;
  if (w.iStep == 0) {
    SignIn();
    return false;
  }
  if (w.iStep == 1) {
    if (++w.iFrame >= 300) NextStep();
    return false;
  }
  return true;
}

// The elements a list of the top scene holds (-1 without the list, and, when
// bBuilt, before its rows are built).
int32_t Rows(const char* pszList, bool bBuilt) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  return pList != nullptr && (!bBuilt || pList->AreRowsBuilt()) ? pList->GetNDSDataMaxElements() : -1;
}

// What a text item shows: its text, or the text of the key it was given
// and has not drawn yet (the key is looked up as it is drawn).
std::string ShownText(const cVI2_2DTxt& text) {
  if (!text.HasFlags(cVI2_2DP::kFlagTokenResolved) && text.GetLocaliseToken().IsNotEmpty())
    return GuiTextLib::GetText(text.GetLocaliseToken().c_str()).c_str();
  return text.GetText().c_str();
}

// A row's copy of the template's item of that name (a copy is named
// "<name>[<index>] - Copy"), among the row's items and theirs; null when
// none.
const cVI2_2DP* RowItem(const cVI2_2DP* pParent, const char* pszItem) {
  for (const cVI2_2DP* p = pParent->GetFirstChild(); p != nullptr; p = p->GetNext()) {
    if (std::string(p->GetName()).rfind(std::string(pszItem) + "[", 0) == 0) return p;
    if (const cVI2_2DP* pBelow = RowItem(p, pszItem)) return pBelow;
  }
  return nullptr;
}

// The text a list's row shows in its copy of the template's item of that
// name, or what is missing.
std::string RowText(const char* pszList, uint32_t uRow, const char* pszItem) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  if (pList == nullptr || !pList->AreRowsBuilt()) return "no rows";
  if (uRow >= pList->GetRows().size() || pList->GetRows()[uRow] == nullptr) return "no row";
  const auto* pText = dynamic_cast<const cVI2_2DTxt*>(RowItem(pList->GetRows()[uRow], pszItem));
  return pText != nullptr ? ShownText(*pText) : "no item";
}

// The resource a row's picture item shows, 0 when it has none.
uint32_t RowPicture(const char* pszList, uint32_t uRow, const char* pszItem) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  if (pList == nullptr || !pList->AreRowsBuilt() || uRow >= pList->GetRows().size() || pList->GetRows()[uRow] == nullptr)
    return 0;
  const auto* pPicture = dynamic_cast<const cVI2_2DTex*>(RowItem(pList->GetRows()[uRow], pszItem));
  return pPicture != nullptr ? pPicture->GetResID() : 0;
}

// The main menu's News, then its How to Play: each page's list holds what
// its service has (the default articles, the topics read at boot), and its
// Back, focused at first, returns.
bool DriveNewsAndHelp() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  const auto listed = [](const char* pszList) { return Rows(pszList, true); };
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // Local Match, Options, Team Editor, Credits and, beside it, News.
      if (GiveKeys({kDown, kDown, kDown, kRight, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(listed("LST_News") >= 0, "the news page")) {
        const NewsMan* pNews = NewsMan::GetInstance();
        w.lines.push_back("news rows " + std::to_string(listed("LST_News")) + " of " +
                          std::to_string(pNews != nullptr ? pNews->GetArticleCount() : 0u) + " articles");
      }
      break;
    case 4:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 5:
      BackOnTheMenu();
      break;
    case 6:
      // From News, past the developer's Debug (hidden here), How to Play.
      if (GiveKeys({kDown, kReturn})) NextStep();
      break;
    case 7:
      if (WaitFor(listed("LST_HelpTopics") >= 0, "the how-to-play page")) {
        w.lines.push_back("topic rows " + std::to_string(listed("LST_HelpTopics")) + " of " +
                          std::to_string(HowToPlayTopics::GetTopicCount()) + " topics");
        // Each row: its title, the start of its text and its picture's
        // texture (the blank one for a topic that names none).
        for (uint32_t uRow = 0; uRow < static_cast<uint32_t>(std::max(listed("LST_HelpTopics"), 0)); ++uRow)
          w.lines.push_back("topic \"" + RowText("LST_HelpTopics", uRow, "TXT_HelpTopics") + "\" \"" +
                            RowText("LST_HelpTopics", uRow, "TXT_HelpTopicText").substr(0, 24) + "\" picture " +
                            std::to_string(XID::FromU32(RowPicture("LST_HelpTopics", uRow, "TEX_HelpTopicPicture")).GetIndex()));
      }
      break;
    case 8:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 9:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// The text item of the drop-down's header (its current entry), or null.
const cVI2_2DTxt* HeaderTextItem(const char* pszDropDown) {
  const auto* pDropDown = dynamic_cast<const cVI2_2DDropDown*>(Find(pszDropDown));
  const cVI2_2DP* pHeader = pDropDown != nullptr ? pDropDown->GetCurrentClone() : nullptr;
  for (const cVI2_2DP* p = pHeader != nullptr ? pHeader->GetFirstChild() : nullptr; p != nullptr; p = p->GetNext())
    if (const auto* pText = dynamic_cast<const cVI2_2DTxt*>(p)) return pText;
  return nullptr;
}

// The text the drop-down's header shows, or that there is none.
std::string HeaderText(const char* pszDropDown) {
  const cVI2_2DTxt* pText = HeaderTextItem(pszDropDown);
  return pText != nullptr ? pText->GetText().c_str() : "no header text";
}

// Which chooser's header shows the focus plate ("view", "level", both or
// neither).
std::string HeaderFocus() {
  const auto lit = [](const char* pszDropDown) {
    const auto* pDropDown = dynamic_cast<const cVI2_2DDropDown*>(Find(pszDropDown));
    const cVI2_2DP* pPlate = pDropDown != nullptr ? pDropDown->GetCurrentFocus() : nullptr;
    return pPlate != nullptr && pPlate->IsActiveWithParents();
  };
  const bool bView = lit("DD_Leaderboard"), bLevel = lit("DD_Level");
  return bView && bLevel ? "both" : bView ? "view" : bLevel ? "level" : "neither";
}

// The text key the drop-down's header shows (its current entry's title
// key, which only a drawn frame turns into its text), or that there is none.
std::string HeaderKey(const char* pszDropDown) {
  const cVI2_2DTxt* pText = HeaderTextItem(pszDropDown);
  if (pText == nullptr) return "no header text";
  return pText->GetLocaliseToken().c_str() ? pText->GetLocaliseToken().c_str() : "";
}

// A text item's text, or what is missing.
std::string TextOf(const char* pszItem) {
  const auto* pText = dynamic_cast<const cVI2_2DTxt*>(Find(pszItem));
  return pText != nullptr ? pText->GetText().c_str() : "no text item";
}

// The text a text entry holds, and that of a row's copy of a template's
// entry.
std::string EntryText(const cVI2_2DP* pItem) {
  const auto* pEntry = dynamic_cast<const cVI2_2DTextEntry*>(pItem);
  return pEntry != nullptr ? pEntry->GetText() : "no entry";
}
std::string RowEntryText(const char* pszList, uint32_t uRow, const char* pszItem) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  if (pList == nullptr || uRow >= pList->GetRows().size() || pList->GetRows()[uRow] == nullptr) return "no row";
  return EntryText(RowItem(pList->GetRows()[uRow], pszItem));
}

// The board and view the leaderboard service was last asked to read.
std::string Asked() {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  return pBoards == nullptr ? "nothing"
                            : "\"" + pBoards->GetRequestedBoard() + "\" \"" + pBoards->GetRequestedFilter() + "\"";
}

// The main menu's Leaderboards (above News): the two choosers' rows, a view
// picked with the keys (the fifth, around the player's own score, monthly),
// and Back.
bool DriveLeaderboards() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  const auto rows = [](const char* pszList) { return Rows(pszList, false); };
  const auto note = [&](const std::string& strLine) { w.lines.push_back(strLine); };
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // Local Match, Options, Team Editor, Credits, News beside it, and
      // above that Leaderboards.
      if (GiveKeys({kDown, kDown, kDown, kRight, kUp, kReturn})) NextStep();
      break;
    case 3:
      // The page, once it has placed its focus: past the connection check
      // that comes before it, that is a few frames after its rows.
      if (WaitFor(rows("DD_Leaderboard") > 0 && TopScene() != nullptr &&
                      TopScene()->GetFocusSystem().GetFocused() != nullptr,
                  "the leaderboards page")) {
        cVI2_2DScene* pScene = TopScene();
        const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
        note(std::string("focus on entering: ") + (pFocus ? pFocus->GetName() : "none"));
        note("view rows " + std::to_string(rows("DD_Leaderboard")) + ", level rows " +
             std::to_string(rows("DD_Level")) + ", view shown \"" + HeaderText("DD_Leaderboard") + "\"");
      }
      break;
    case 4:
      // The store service holds no scores: the read of the first board
      // is answered, and the page says what it shows.
      if (WaitFor(gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState == UICB_Scene_Leaderboards::kState_Shown ||
                      gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState == UICB_Scene_Leaderboards::kState_Error,
                  "the first board's answer"))
        note("asked for " + Asked() + ", state " + std::to_string(gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState) +
             ", status \"" + TextOf("TXT_Status") + "\"");
      break;
    case 5:
      // Open the view chooser, four rows down, pick.
      if (GiveKeys({kReturn, kDown, kDown, kDown, kDown, kReturn})) {
        const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
        const UICB_LeaderboardsScreenData& data = gUICB_LeaderboardsScreenCallback_DATA;
        note("view chosen " + std::to_string(pBoards ? pBoards->GetCurrentFilter() : -1) + ", the page's choice " +
             std::to_string(static_cast<int>(data.m_uLastFilterSelection & 0xFFFFu) - 1) + ", view shown \"" +
             HeaderText("DD_Leaderboard") + "\"");
        NextStep();
      }
      break;
    case 6:
      // The new view's board is asked for at once.
      if (WaitFor(Asked().find("MyScore") != std::string::npos, "the request of the view picked"))
        note("asked for " + Asked());
      break;
    case 7:
      // Past the entry list, Back.
      if (GiveKeys({kDown, kDown, kReturn})) NextStep();
      break;
    case 8:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// The main menu's Missions (beside Local Match): a list each of the mission
// table's training, campaign and challenge missions, each row with the
// mission's title and medal times, and Back, focused at first.
bool DriveMissions() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      if (GiveKeys({kLeft, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(Rows("LST_Training", true) >= 0 && Rows("LST_Campaign", true) >= 0 &&
                      Rows("LST_Challenge", true) >= 0,
                  "the missions page")) {
        cVI2_2DScene* pScene = TopScene();
        const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
        w.lines.push_back(std::string("focus on entering: ") + (pFocus ? pFocus->GetName() : "none"));
        for (const char* pszKind : {"Training", "Campaign", "Challenge"}) {
          const std::string strList = std::string("LST_") + pszKind;
          const std::string strPrefix = std::string("TXT_") + pszKind + "_";
          std::string strLine = std::string(pszKind) + " rows " + std::to_string(Rows(strList.c_str(), true)) + ":";
          for (const char* pszField : {"02", "36", "37", "38"})
            strLine += " \"" + RowText(strList.c_str(), 0, (strPrefix + pszField).c_str()) + "\"";
          if (std::string(pszKind) == "Training")
            strLine += " yours \"" + RowText(strList.c_str(), 0, (strPrefix + "34").c_str()) + "\"";
          w.lines.push_back(strLine);
        }
      }
      break;
    case 4:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 5:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// The leaderboards page twice: the fifth view and the second level board
// picked on the first visit are the service's current ones, and on the
// second visit the choosers' headers show them again (each chooser is
// filled afresh as the page opens).
bool DriveLeaderboardsTwice() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  const auto note = [&](const std::string& strLine) { w.lines.push_back(strLine); };
  const auto shown = [&note](const char* pszVisit) {
    const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
    note(std::string(pszVisit) + ": view " + std::to_string(pBoards ? pBoards->GetCurrentFilter() : -1) +
         ", shown \"" + HeaderText("DD_Leaderboard") + "\", board " +
         std::to_string(pBoards ? pBoards->GetCurrentBoard() : -1) + ", shown \"" + HeaderKey("DD_Level") +
         "\", focus plate " + HeaderFocus());
  };
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // Local Match, Options, Team Editor, Credits, News beside it, and
      // above that Leaderboards.
      if (GiveKeys({kDown, kDown, kDown, kRight, kUp, kReturn})) NextStep();
      break;
    case 7:
      // The menu comes back with the focus on Leaderboards.
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 3:
    case 8:
      // Past the connection check, once the page has placed its focus.
      if (WaitFor(Rows("DD_Leaderboard", false) > 0 && Rows("DD_Level", false) > 0 && TopScene() != nullptr &&
                      TopScene()->GetFocusSystem().GetFocused() != nullptr,
                  "the leaderboards page"))
        shown(w.iStep == 4 ? "first visit" : "second visit");
      break;
    case 4:
      // The fifth view, then beside it the second level board (the
      // training mission's).
      if (GiveKeys({kReturn, kDown, kDown, kDown, kDown, kReturn, kRight, kReturn, kDown, kReturn})) {
        shown("picked");
        NextStep();
      }
      break;
    case 5:
      if (GiveKeys({kDown, kDown, kReturn})) NextStep();
      break;
    case 6:
      BackOnTheMenu();
      break;
    case 9:
      DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// Whether the item of the top scene shows (it and every item above it
// active), or that it is missing.
std::string Shown(const char* pszItem) {
  const cVI2_2DP* pItem = Find(pszItem);
  if (pItem == nullptr) return "missing";
  return pItem->IsActiveWithParents() ? "shown" : "hidden";
}

std::string Focused() {
  cVI2_2DScene* pScene = TopScene();
  const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
  return pFocus ? pFocus->GetName() : "none";
}

// The workshop dialog as it shows: its title and body keys and the shown
// buttons' label keys.
std::string WorkshopDialog() {
  const auto key = [](const char* pszText) {
    const auto* pText = dynamic_cast<const cVI2_2DTxt*>(Find(pszText));
    return pText != nullptr ? std::string(pText->GetLocaliseToken().c_str() ? pText->GetLocaliseToken().c_str() : "")
                            : std::string("no text item");
  };
  std::string strLine = "dialog " + Shown("MNU_DownloadDialog") + ": " + key("TXT_Download_Title") + " " +
                        key("TXT_Download_Body");
  if (Shown("BTN_Download_Accept") == "shown") strLine += " [" + key("TXT_Download_Accept") + "]";
  if (Shown("BTN_Download_Cancel") == "shown") strLine += " [" + key("TXT_Download_Cancel") + "]";
  return strLine + ", focus " + Focused();
}

// The store's workshop, in memory, that the program's user-content manager
// is given for the walk: its answers come when the walk delivers them.
ugctest::MemoryWorkshop g_Workshop;

// The main menu's Workshop (below Missions): "Check for Updates" finds the
// one subscribed landscape out of date; Yes downloads it and OK leaves for
// the menu. A second check finds it up to date. A third, with a second
// subscribed item that does not download, shows the error dialog, whose OK
// goes back to the page; Back leaves.
bool DriveWorkshop() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  using workshop = UICB_Scene_SteamWorkshop::State;
  const auto note = [&](const std::string& strLine) { w.lines.push_back(strLine); };
  const auto state = [] { return gUICB_SteamWorkshop_DATA.m_iState; };
  // The store's answers are held back until a step lets them come.
  const auto answered = [&state](int32_t iState) {
    g_Workshop.Deliver();
    return state() == iState;
  };
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // One subscribed landscape, changed since it was last installed
      // (it never was).
      g_Workshop.Subscribed = {101};
      g_Workshop.Items[101].Tags = "Landscape";
      g_Workshop.Items[101].Title = "Hill";
      g_Workshop.Items[101].uUpdated = 1000;
      g_Workshop.Items[101].Package = std::vector<uint8_t>(16, 7);
      UGCManager::GetInstance().SetStore(&g_Workshop);
      NextStep();
      break;
    case 3:
    case 11:
    case 17:
      // Local Match, Options, and beside it Workshop.
      if (GiveKeys({kDown, kLeft, kReturn})) NextStep();
      break;
    case 4:
      if (WaitFor(Find("BTN_Refresh") != nullptr, "the workshop page"))
        note("workshop page, focus " + Focused() + ", dialog " + Shown("MNU_DownloadDialog") + ", error " +
             Shown("MNU_NetworkErrorDialog"));
      break;
    case 5:
      if (GiveKeys({kReturn})) {
        note(WorkshopDialog());
        NextStep();
      }
      break;
    case 6:
      if (WaitFor(answered(workshop::kState_WaitYesNo), "the updates available")) note(WorkshopDialog());
      break;
    case 7:
      // Yes.
      if (GiveKeys({kLeft, kReturn})) {
        note(WorkshopDialog());
        NextStep();
      }
      break;
    case 8:
      if (WaitFor(answered(workshop::kState_WaitComplete), "the downloads' end")) {
        const std::string strFile =
            UGCManager::GetInstance().ResolveFolder("root:/SubscribedLandscapes/") + "101.ugc";
        note(WorkshopDialog() + ", landscape " + (fs::is_regular_file(strFile) ? "installed" : "missing"));
      }
      break;
    case 9:
    case 15:
      // OK.
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 10:
    case 16:
    case 25:
      BackOnTheMenu();
      break;
    case 12:
      WaitFor(Find("BTN_Refresh") != nullptr, "the workshop page again");
      break;
    case 13:
    case 19:
      // Check for Updates.
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 14:
      if (WaitFor(answered(workshop::kState_WaitNone), "no updates")) note(WorkshopDialog());
      break;
    case 18:
      // A second subscribed item, whose package is cut short: it cannot be
      // installed.
      if (WaitFor(Find("BTN_Refresh") != nullptr, "the workshop page a third time")) {
        g_Workshop.Subscribed = {101, 102};
        g_Workshop.Items[102] = g_Workshop.Items[101];
        g_Workshop.Items[102].Package = {1, 2, 3};
      }
      break;
    case 20:
      WaitFor(answered(workshop::kState_WaitYesNo), "the second item's update");
      break;
    case 21:
      if (GiveKeys({kLeft, kReturn})) NextStep();
      break;
    case 22:
      // The error's OK takes the focus from the page as the dialog stands.
      if (WaitFor(answered(workshop::kState_ErrorShown) && Focused() == "BTN_ERROR_OK", "the error dialog"))
        note("error " + Shown("MNU_NetworkErrorDialog") + ", dialog " + Shown("MNU_DownloadDialog") + ", focus " +
             Focused());
      break;
    case 23:
      // The error's OK.
      if (GiveKeys({kReturn})) {
        note("error " + Shown("MNU_NetworkErrorDialog") + ", state " + std::to_string(state()) + ", focus " +
             Focused());
        NextStep();
      }
      break;
    case 24:
      // Back.
      if (GiveKeys({kDown, kReturn})) NextStep();
      break;
    case 26:
      UGCManager::GetInstance().SetStore(nullptr);
      DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// Whether a row's copy of the template's item shows (it and its parents
// active).
bool RowItemShown(const char* pszList, uint32_t uRow, const char* pszItem) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  if (pList == nullptr || uRow >= pList->GetRows().size() || pList->GetRows()[uRow] == nullptr) return false;
  const cVI2_2DP* pCopy = RowItem(pList->GetRows()[uRow], pszItem);
  return pCopy != nullptr && pCopy->IsActiveWithParents();
}

// A list's rows as they show: the text of the item named, with " (" the
// marker's text ")" where the row's marker item shows.
std::string ListShown(const char* pszList, const char* pszText, const char* pszMarker, const char* pszMarkerText) {
  const int32_t iRows = Rows(pszList, true);
  std::string strLine = std::to_string(iRows) + ":";
  for (int32_t i = 0; i < iRows; ++i) {
    strLine += " \"" + RowText(pszList, static_cast<uint32_t>(i), pszText) + "\"";
    if (pszMarker != nullptr && RowItemShown(pszList, static_cast<uint32_t>(i), pszMarker))
      strLine += std::string(" (") + pszMarkerText + ")";
  }
  return strLine;
}

// The row of the list that holds the focused item ("none" when the focus
// is outside the list).
std::string FocusedRowOf(const char* pszList) {
  const auto* pList = dynamic_cast<const cVI2_2DList*>(Find(pszList));
  cVI2_2DScene* pScene = TopScene();
  const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
  if (pList == nullptr || pFocus == nullptr) return "none";
  for (size_t i = 0; i < pList->GetRows().size(); ++i)
    if (const cVI2_2DP* pRow = pList->GetRows()[i]; pRow != nullptr && pFocus->IsDescendantOf(pRow))
      return std::to_string(i);
  return "none";
}

// The hat of the primary user's team in use ("no team" without one), and
// the hat its save holds ("no save" without one).
std::string TeamInUseHat() {
  const UserTeam* pTeam = UserTeamMan::GetInstance()->FindTeamForPeep(UserMan::GetPrimaryPeep());
  return pTeam != nullptr ? pTeam->GetHeadAttachment().c_str() : "no team";
}
std::string SavedTeamHat() {
  const QebPtr<QebScript::Datum> pMain = SaveGame::CloneMainData(SaveGameHelper::GetPrimaryGamer());
  SaveGame::Unlock();
  const QebScript::Datum* pList = pMain ? pMain->FindChild("UserTeamList") : nullptr;
  for (uint32_t i = 0; pList != nullptr && i < pList->GetChildCount(); ++i) {
    const QebScript::Datum* pTeam = pList->GetChild(i);
    const QebScript::Datum* pName = pTeam->FindChild("TeamName");
    const QebScript::Datum* pHat = pTeam->FindChild("HeadAttachmentGID");
    if (pName != nullptr && pName->GetValueText() != nullptr && std::string(pName->GetValueText()) == "Tin Hats")
      return pHat != nullptr && pHat->GetValueText() != nullptr ? pHat->GetValueText() : "none";
  }
  return "no save";
}

// The rewards page's categories and its six reward lists as they show.
void NoteRewards(const char* pszWhen) {
  std::vector<std::string>& lines = g_Debug.lines;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  lines.push_back(std::string(pszWhen) + ": categories " +
                  ListShown("LST_Categories", "TXT_CategoryName", "TXT_CategoryNew", "New") + ", hats not looked at " +
                  (pRewards != nullptr && pRewards->HasUnseenRewardInCategory(RewardsMan::kHat) ? "yes" : "no"));
  for (const char* pszList : {"Hats", "Gravestones", "SpeechBanks", "Fanfares", "VictoryDances", "Ranked"}) {
    const std::string strList = std::string("LST_") + pszList;
    lines.push_back(std::string(pszWhen) + ": " + pszList + " " +
                    ListShown(strList.c_str(), (std::string("TXT_") + pszList + "Name").c_str(),
                              (std::string("TXT_") + pszList + "Locked").c_str(), "Locked"));
  }
}

// The main menu's Profile (left of its title) and Rewards (right of it),
// on the player's save of tests/shell/PlayerProfileSave.h: the profile page
// shows the figures of the player's own profile, the rewards page the
// categories and the rewards of each list with their marks; Enter on the
// hats' category (which holds the unlocked top hat not yet looked at)
// takes its "New" away; each page's Back returns.
bool DriveProfileAndRewards() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  const auto note = [&](const std::string& strLine) { w.lines.push_back(strLine); };
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // Missions beside Local Match, and above it Profile.
      if (GiveKeys({kLeft, kUp, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(Rows("LST_Weapons", true) >= 0 && TextOf("TXT_Level") != " " && TextOf("TXT_TankTime") != "0" &&
                      TextOf("TXT_PlayerName") != " ",
                  "the profile page")) {
        note("profile page, focus " + Focused());
        note("player " + TextOf("TXT_PlayerName"));
        note("career: level " + TextOf("TXT_Level") + ", progress " + TextOf("TXT_Progress") + ", experience " +
             TextOf("TXT_Experience") + ", training " + TextOf("TXT_Training") + ", campaign " +
             TextOf("TXT_Campaign") + ", challenge " + TextOf("TXT_Challenge") + ", highest rank " +
             TextOf("TXT_HighestRank"));
        note("ranked: " + TextOf("TXT_RankedGames") + " games, " + TextOf("TXT_RankedWinRate") + " won, kill ratio " +
             TextOf("TXT_RankedKillRatio") + "; unranked: " + TextOf("TXT_UnrankedGames") + " games, " +
             TextOf("TXT_UnrankedWinRate") + " won, kill ratio " + TextOf("TXT_UnrankedKillRatio"));
        note("vehicles: tank " + TextOf("TXT_TankUses") + " " + TextOf("TXT_TankTime") + ", helicopter " +
             TextOf("TXT_HelicopterUses") + " " + TextOf("TXT_HelicopterTime") + ", mech " + TextOf("TXT_MechUses") +
             " " + TextOf("TXT_MechTime"));
        note("rank points " + TextOf("TXT_RankPoints"));
        note("most crafted weapons " + ListShown("LST_Weapons", "TXT_WeaponName", nullptr, nullptr));
      }
      break;
    case 4:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 5:
      if (BackOnTheMenu()) note("focus " + Focused());
      break;
    case 6:
      // Down to Missions, along the row to Online Match, up to Rewards.
      if (GiveKeys({kDown, kRight, kRight, kUp})) {
        note("focus " + Focused());
        NextStep();
      }
      break;
    case 7:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 8:
      if (WaitFor(Rows("LST_Categories", true) > 0 && RowText("LST_Categories", 0, "TXT_CategoryName") != " ",
                  "the rewards page")) {
        note("rewards page, focus " + Focused());
        NoteRewards("on entering");
      }
      break;
    case 9:
      // Left of Back to the fanfares, left again to the categories, up to
      // the first, Enter.
      if (GiveKeys({kLeft, kLeft, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp})) {
        note("focus on the categories' row " + FocusedRowOf("LST_Categories"));
        NextStep();
      }
      break;
    case 10:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 11:
      if (++w.iFrame >= 30) {
        NoteRewards("after Enter");
        note("the team in use wears \"" + TeamInUseHat() + "\"");
        NextStep();
      }
      break;
    case 12:
      // Beside the hats' category, the top hat: Enter puts it on.
      if (GiveKeys({kRight, kReturn})) NextStep();
      break;
    case 13:
      if (++w.iFrame >= 30) {
        note("after Enter on the top hat: the team in use wears \"" + TeamInUseHat() + "\", saved \"" +
             SavedTeamHat() + "\"");
        NextStep();
      }
      break;
    case 14:
      if (GiveKeys({kLeft})) NextStep();
      break;
    case 15:
      // Down the categories to Back.
      if (GiveKeys({kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kReturn})) NextStep();
      break;
    case 16:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// The RGBA pixels of a texture of the engine's context, read back through
// a framebuffer of the test's own (empty when they cannot be read); the
// engine's bindings are put back.
std::vector<uint8_t> TexturePixels(uint32_t uTexture, int32_t iWidth, int32_t iHeight) {
  constexpr uint32_t kFramebufferBinding = 0x8CA6;
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (gl == nullptr || !gl->SupportsFramebufferObjects() || uTexture == 0 || iWidth <= 0 || iHeight <= 0)
    return {};
  const int32_t iFramebufferBefore = gl->QueryInteger(kFramebufferBinding);
  const int32_t iAlignmentBefore = gl->QueryInteger(XGL_PACK_ALIGNMENT);
  uint32_t uFramebuffer = 0;
  gl->GenFramebuffers(1, &uFramebuffer);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
  gl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, uTexture, 0);
  std::vector<uint8_t> pixels;
  if (gl->CheckFramebufferStatus(uFramebuffer) == XGL_FRAMEBUFFER_COMPLETE) {
    pixels.resize(static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4u);
    gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
    gl->ReadPixels(0, 0, iWidth, iHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    gl->PixelStorei(XGL_PACK_ALIGNMENT, iAlignmentBefore);
  }
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iFramebufferBefore));
  gl->DeleteFramebuffers(1, &uFramebuffer);
  return pixels;
}

// The picture the profile page's avatar draws: its resource's name and
// size, and whether the texture it draws holds the store's picture of the
// signed-in player (the store service makes each user's picture from the
// user's id); "none" while it draws none.
std::string AvatarDrawn() {
  auto* pAvatar = dynamic_cast<cVI2_2DTex*>(Find("TEX_Avatar"));
  if (pAvatar == nullptr) return "no avatar item";
  const cRM_Texture* pTexture = pAvatar->GetTextureResource();
  if (pTexture == nullptr || pTexture->GetTextureName() == 0) return "none";
  const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  const uint64_t uCode = gamers.empty() ? 0 : gamers[0].GetCode();
  const std::vector<uint8_t> drawn =
      TexturePixels(pTexture->GetTextureName(), pTexture->GetWidth(), pTexture->GetHeight());
  const char* pszPixels = drawn.empty() ? "unread"
                          : drawn == tools::StoreAvatarRole::MakePicture(uCode, sys::kStoreAvatar_Medium)
                              ? "the store's picture of the player"
                              : "another picture";
  return std::string(pTexture->GetName() != nullptr ? pTexture->GetName() : "") + " " +
         std::to_string(pTexture->GetWidth()) + "x" + std::to_string(pTexture->GetHeight()) + ", pixels " +
         pszPixels;
}

// The main menu's Profile with the store service signed in: the page's
// avatar asks the platform for the player's picture and shows it once it
// has come; Back returns.
bool DriveProfileAvatar() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      if (GiveKeys({kLeft, kUp, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(Find("TEX_Avatar") != nullptr && TextOf("TXT_Level") != " ", "the profile page")) {
        const auto* pAvatar = dynamic_cast<const cVI2_2DTex*>(Find("TEX_Avatar"));
        w.lines.push_back(std::string("profile page, avatar ") +
                          (pAvatar != nullptr ? "a texture item" : "not a texture"));
      }
      break;
    case 4:
      // Until the platform's answer is in, the page draws no picture.
      if (WaitFor(AvatarDrawn().rfind("PlayerAvatar", 0) == 0, "the player's avatar drawn"))
        w.lines.push_back("avatar drawn " + AvatarDrawn());
      break;
    case 5:
      // Still the player's some frames later.
      if (++w.iFrame >= 30) {
        w.lines.push_back("30 frames later " + AvatarDrawn());
        NextStep();
      }
      break;
    case 6:
      if (GiveKeys({kReturn})) NextStep();
      break;
    case 7:
      if (BackOnTheMenu()) DebugExit();
      break;
    default:
      break;
  }
  return false;
}

// The editor's team name and the names in its creature rows, as shown.
std::string EditorShown() {
  std::string strLine = "editing \"" + EntryText(Find("TXE_TeamName")) + "\", rename \"" +
                        EntryText(Find("TXE_RenameTeam")) + "\", creatures";
  for (uint32_t i = 0; i < 8; ++i) {
    const std::string strName = RowEntryText("LST_Zarns", i, "TXE_ZarnName");
    if (strName != "no row" && !strName.empty()) strLine += " \"" + strName + "\"";
  }
  return strLine;
}

// The main menu's Team Editor on the player's save of
// tests/shell/PlayerProfileSave.h: the saved-team list marks the team the
// save has in use with the star text; the editor opens on a team, its name
// in the team's two name entries and its creatures' names in their rows.
bool DriveTeamEditorOnThePlayersSave() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      // Local Match, Options, Team Editor.
      if (GiveKeys({kDown, kDown, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(Rows("LST_SavedTeams", true) > 0 && RowText("LST_SavedTeams", 0, "TXT_SavedTeam") != " ",
                  "the team editor's saved teams")) {
        std::string strLine = "saved teams " + ListShown("LST_SavedTeams", "TXT_SavedTeam", nullptr, nullptr);
        w.lines.push_back(strLine);
        w.lines.push_back(EditorShown());
        DebugExit();
      }
      break;
    default:
      break;
  }
  return false;
}

// The editor opened on the save's team in use ("Tin Hats", four creatures
// named), then Right to the saved teams, Up to "Mud Larks" (one creature
// named) and Enter: a few frames after the editor shows that team's name,
// its creature rows show that team's creatures, not those of the team
// before.
bool DriveTeamEditorSwitchingTeams() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  if (!Settled()) return false;
  switch (w.iStep) {
    case 2:
      if (GiveKeys({kDown, kDown, kReturn})) NextStep();
      break;
    case 3:
      if (WaitFor(Rows("LST_SavedTeams", true) > 0 && RowEntryText("LST_Zarns", 3, "TXE_ZarnName") == "Shim",
                  "the team editor on the team in use"))
        w.lines.push_back(EditorShown());
      break;
    case 4:
      if (GiveKeys({kRight, kUp, kReturn})) NextStep();
      break;
    case 5:
      WaitFor(EntryText(Find("TXE_TeamName")) == "Mud Larks", "the editor on the team chosen");
      break;
    case 6:
      // Some frames for the rows to follow.
      if (++w.iFrame >= 30) {
        w.lines.push_back(EditorShown());
        DebugExit();
      }
      break;
    default:
      break;
  }
  return false;
}

// The program's normal start driven by the quit query given; its lines, and
// those of the log named, go to the file.
// With a store service (of the run's own, stopped before the run's exit),
// the pages behind a connection check are reached.
// The store's local user is named shelltest::kPlayerProfileName when asked.
[[noreturn]] void RunDrive(const char* pszOut, bool (*pfnDrive)(), const std::vector<std::string>& logged,
                           bool bWithStore = false, void (*pfnSeedUser)(const fs::path&) = nullptr,
                           bool bNamePlayer = false) {
  std::optional<test_support::StoreServiceProcess> service;
  if (bWithStore) {
    service.emplace();
    if (!service->IsReady()) {
      std::fprintf(stderr, "no store service: %s\nHOME-PAGES-RUN-FAILED\n", service->GetLog().c_str());
      service.reset();
      std::_Exit(1);
    }
    setenv("ZARNS_STORE_SOCKET", service->GetSocket().c_str(), 1);
  }
  g_Debug = DebugWatch{};
  QtShell_App::SetQuitQuery(pfnDrive);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_home_pages_run", "240", nullptr, strLog, [pfnSeedUser, bNamePlayer](const fs::path& root) {
        shelltest::StartNormallyWithKeys(root, "240", "# tick key state\n", true);
        if (bNamePlayer && !shelltest::NamePlayerProfileUser(root))
          std::fprintf(stderr, "the store settings of %s could not be named\n", root.c_str());
        if (pfnSeedUser != nullptr) pfnSeedUser(root.string() + "_user");
      });
  QtShell_App::SetQuitQuery(nullptr);
  for (const std::string& strLine : logged)
    if (strLog.find(strLine) != std::string::npos) g_Debug.lines.push_back("logged: " + strLine);
  shelltest::WriteRunLines(pszOut, g_Debug.lines, strLog);
  service.reset();
  std::fprintf(stderr, "HOME-PAGES-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellHomePagesTest, TheDevelopersMainMenuOpensTheDebugPageWhoseEntriesFlipTheirSwitches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "debug_menu_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveDebug, {"Flow scene 'Debug' entered"}), ::testing::ExitedWithCode(0),
              "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  const std::vector<std::string> expected = {"normal start: debug entry hidden",
                                             "developer's mode: debug entry shown",
                                             "focus on entering: BTN_CameraDisplayInfo",
                                             "debug page: camera display info off",
                                             "after Enter: camera display info on",
                                             "after Enter: camera display info off",
                                             "after Enter: unlock levels on",
                                             "after Enter: network game override on",
                                             "back on the main menu",
                                             "logged: Flow scene 'Debug' entered",
                                             "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheMainMenusNewsAndHowToPlayListTheirServicesEntriesAndComeBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "home_pages_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveNewsAndHelp, {"Flow scene 'News' entered", "Flow scene 'How To Play' entered"}),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // The shipped default articles and how-to-play topics, every one a row;
  // each topic's picture is its own (the UI art's 3160 to 3163; a topic
  // that named none would show the blank texture, 141).
  const std::vector<std::string> expected = {"news rows 2 of 2 articles",
                                             "back on the main menu",
                                             "topic rows 4 of 4 topics",
                                             "topic \"Moving\" \"Walk left and right, and\" picture 3160",
                                             "topic \"Aiming\" \"Raise or lower your aim,\" picture 3161",
                                             "topic \"Weapons\" \"Open the weapon panel to\" picture 3162",
                                             "topic \"Turns\" \"Each team takes one turn\" picture 3163",
                                             "back on the main menu",
                                             "logged: Flow scene 'News' entered",
                                             "logged: Flow scene 'How To Play' entered",
                                             "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheMainMenusLeaderboardsListTheirViewsAndTheViewPickedIsTheOneAskedFor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "leaderboards_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveLeaderboards, {"Flow scene 'Leaderboards' entered"}, true),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // Past the leaderboards' connection check, which the run's store service
  // passes: the four level boards of the store's list (the ranked board and
  // the three missions'), the first asked for with the first view and shown
  // empty; the fifth view picked asks for the first board's monthly twin
  // around the player.
  const std::vector<std::string> expected = {
      "focus on entering: DD_Leaderboard",
      "view rows 6, level rows 4, view shown \"Everyone\"",
      "asked for \"Ranked\" \"All\", state 5, status \" \"",
      "view chosen 4, the page's choice 4, view shown \"Around You This Month\"",
      "asked for \"RankedMonthly\" \"MyScore\"",
      "back on the main menu",
      "logged: Flow scene 'Leaderboards' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheMainMenusMissionsListTheMissionTablesMissionsWithTheirTitlesAndMedalTimes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "missions_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveMissions, {"Flow scene 'Missions' entered"}), ::testing::ExitedWithCode(0),
              "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // The shipped mission table: one mission of each kind, its title's text
  // and its gold, silver and bronze times; the fresh player has no
  // training time.
  const std::vector<std::string> expected = {
      "focus on entering: BTN_Back",
      "Training rows 1: \"Training 1\" \"01:00.00\" \"01:30.00\" \"02:00.00\" yours \"00:00.00\"",
      "Campaign rows 1: \"Campaign 1\" \"02:00.00\" \"03:00.00\" \"04:00.00\"",
      "Challenge rows 1: \"Challenge 1\" \"01:30.00\" \"02:00.00\" \"03:00.00\"",
      "back on the main menu",
      "logged: Flow scene 'Missions' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheMainMenusWorkshopBringsTheSubscribedItemsUpToDate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "workshop_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveWorkshop, {"Flow scene 'Workshop' entered"}), ::testing::ExitedWithCode(0),
              "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // Each layout as it stands (its title, body and shown buttons' keys),
  // the navigation within the dialog; the landscape installed; the second
  // check finds nothing to do; the third's item that cannot be installed
  // raises the error, whose OK goes back to the page.
  const std::vector<std::string> expected = {
      "workshop page, focus BTN_Refresh, dialog hidden, error hidden",
      "dialog shown: FE.Title.Updating FE.Body.Updating [Gui.Common.Cancel], focus BTN_Download_Cancel",
      "dialog shown: FE.Updates.Available.Title FE.Updates.Available.Body [Gui.Common.Yes] [Gui.Common.No], focus "
      "BTN_Download_Cancel",
      "dialog shown: FE.Downloading.Title FE.Downloading.Body [Gui.Common.Cancel], focus BTN_Download_Cancel",
      "dialog shown: FE.Downloading.Completed.Title FE.Downloading.Completed.Body [Gui.Common.Okay], focus "
      "BTN_Download_Cancel, landscape installed",
      "back on the main menu",
      "dialog shown: FE.No.Updates.Title FE.No.Updates.Body [Gui.Common.Okay], focus BTN_Download_Cancel",
      "back on the main menu",
      "error shown, dialog hidden, focus BTN_ERROR_OK",
      "error hidden, state 0, focus BTN_Refresh",
      "back on the main menu",
      "logged: Flow scene 'Workshop' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, OnASecondVisitTheLeaderboardsChoosersShowTheViewAndBoardPickedBeforeAndWhichHasTheFocus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "leaderboards_twice_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveLeaderboardsTwice, {}, true), ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // The level board's header names the training mission's board by the
  // mission's title key.
  // The focus plate stands behind the header of the chooser with the focus
  // alone: the view chooser's on entering, the level chooser's once the
  // keys have moved there.
  const std::vector<std::string> expected = {
      "first visit: view 0, shown \"Everyone\", board 0, shown \"**Ranked\", focus plate view",
      "picked: view 4, shown \"Around You This Month\", board 1, shown \"FE.Mission.Training1\", focus plate level",
      "back on the main menu",
      "second visit: view 4, shown \"Around You This Month\", board 1, shown \"FE.Mission.Training1\", focus plate "
      "view",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheMainMenusProfileAndRewardsShowThePlayersOwnFiguresAndRewards) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "profile_rewards_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveProfileAndRewards, {"Flow scene 'Profile' entered", "Flow scene 'Rewards' entered"},
                       false, &shelltest::WritePlayerProfileSave, true),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // The player's name as the store names them; the profile's figures as
  // the save gives them (the completions follow
  // the save's missions, of which none is done); the two weapons past the
  // three crafted show "-"; offline nobody reads the rank, so its points
  // show "-", not a busy text. The rewards' lists hold every reward, locked
  // ones too (the cross): the top hat is unlocked by the save and not yet
  // looked at, so the hats show "New" (as does the experience category, whose
  // first reward the save's level has unlocked); Enter on the hats marks it
  // looked at and takes their "New" away, and Enter on the top hat puts it on
  // the team in use, which is saved with it.
  const std::vector<std::string> expected = {
      "profile page, focus BTN_Back",
      std::string("player ") + shelltest::kPlayerProfileName,
      "career: level 2, progress 75%, experience 250/300, training 0.00%, campaign 0.00%, challenge 0.00%, "
      "highest rank 6",
      "ranked: 4 games, 75.00% won, kill ratio 3.50; unranked: 5 games, 100.00% won, kill ratio -",
      "vehicles: tank 4 01:02:05, helicopter 1 00:01:30, mech 0 00:00:00",
      "rank points -",
      "most crafted weapons 5: \"Bazooka\" \"Shotgun\" \"Homing Missile\" \"-\" \"-\"",
      "back on the main menu",
      "focus BTN_Profile",
      "focus BTN_Rewards",
      "rewards page, focus BTN_Back",
      "on entering: categories 9: \"Hats\" (New) \"Mouths\" \"Eyes\" \"Gravestones\" \"Victory Dances\" "
      "\"Fanfares\" \"Speech Banks\" \"Ranked\" \"Experience\", hats not looked at yes",
      "on entering: Hats 1: \"Top Hat\"",
      "on entering: Gravestones 1: \"Cross\" (Locked)",
      "on entering: SpeechBanks 0:",
      "on entering: Fanfares 1: \"Standard\"",
      "on entering: VictoryDances 1: \"Classic\"",
      "on entering: Ranked 0:",
      "focus on the categories' row 0",
      "after Enter: categories 9: \"Hats\" \"Mouths\" \"Eyes\" \"Gravestones\" \"Victory Dances\" \"Fanfares\" "
      "\"Speech Banks\" \"Ranked\" \"Experience\", hats not looked at no",
      "after Enter: Hats 1: \"Top Hat\"",
      "after Enter: Gravestones 1: \"Cross\" (Locked)",
      "after Enter: SpeechBanks 0:",
      "after Enter: Fanfares 1: \"Standard\"",
      "after Enter: VictoryDances 1: \"Classic\"",
      "after Enter: Ranked 0:",
      "the team in use wears \"\"",
      "after Enter on the top hat: the team in use wears \"TopHat\", saved \"TopHat\"",
      "back on the main menu",
      "logged: Flow scene 'Profile' entered",
      "logged: Flow scene 'Rewards' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

// With the store service, the profile page's avatar is the signed-in
// player's own picture from the platform (asked for by the page, not the
// blank or the default picture), drawn by the page's texture item.
TEST(QtShellHomePagesTest, WithTheStoreTheProfilePageShowsThePlayersOwnAvatar) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "profile_avatar_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveProfileAvatar, {"Flow scene 'Profile' entered"}, true,
                       &shelltest::WritePlayerProfileSave, true),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  const std::vector<std::string> expected = {
      "profile page, avatar a texture item",
      "avatar drawn PlayerAvatar0 64x64, pixels the store's picture of the player",
      "30 frames later PlayerAvatar0 64x64, pixels the store's picture of the player",
      "back on the main menu",
      "logged: Flow scene 'Profile' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, TheTeamEditorOfASecondRunStarsTheTeamTheSaveHasInUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "team_editor_star_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveTeamEditorOnThePlayersSave, {"Flow scene 'Team Editor' entered"}, false,
                       &shelltest::WritePlayerProfileSave),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  // The save's two teams in its order, the one in use with the star text;
  // the editor opens on that team.
  const std::vector<std::string> expected = {
      "saved teams 2: \"Mud Larks\" \"* Tin Hats\"",
      "editing \"Tin Hats\", rename \"Tin Hats\", creatures \"Bolt\" \"Cog\" \"Nib\" \"Shim\"",
      "logged: Flow scene 'Team Editor' entered", "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

TEST(QtShellHomePagesTest, ChoosingAnotherSavedTeamShowsItsOwnCreatureNames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "team_editor_switch_run.txt";
  EXPECT_EXIT(RunDrive(pszOut, &DriveTeamEditorSwitchingTeams, {"Flow scene 'Team Editor' entered"}, false,
                       &shelltest::WritePlayerProfileSave),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  const std::vector<std::string> expected = {
      "editing \"Tin Hats\", rename \"Tin Hats\", creatures \"Bolt\" \"Cog\" \"Nib\" \"Shim\"",
      "editing \"Mud Larks\", rename \"Mud Larks\", creatures \"Pip\"", "logged: Flow scene 'Team Editor' entered",
      "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

// The same save with no team in use: the editor opens on the first saved
// team, not on an empty team beside the two.
TEST(QtShellHomePagesTest, WithNoTeamInUseTheTeamEditorOpensOnTheFirstSavedTeam) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "team_editor_first_team_run.txt";
  const auto writeSave = [](const std::filesystem::path& user) {
    std::string strSave = shelltest::kPlayerProfileSave;
    const std::string strInUse = "LastActiveTeam = \"Tin Hats\"; ";
    const size_t uAt = strSave.find(strInUse);
    ASSERT_NE(uAt, std::string::npos);
    strSave.erase(uAt, strInUse.size());
    std::string strImage;
    shelltest::WriteSaveTextIn(user, strSave.c_str(), strImage);
  };
  EXPECT_EXIT(RunDrive(pszOut, &DriveTeamEditorOnThePlayersSave, {"Flow scene 'Team Editor' entered"}, false,
                       writeSave),
              ::testing::ExitedWithCode(0), "HOME-PAGES-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  const std::vector<std::string> expected = {"saved teams 2: \"Mud Larks\" \"Tin Hats\"",
                                             "editing \"Mud Larks\", rename \"Mud Larks\", creatures \"Pip\"",
                                             "logged: Flow scene 'Team Editor' entered", "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

}  // namespace
