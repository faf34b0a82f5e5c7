// The platform's system pages in the program as `zarns` runs it, on the
// data folder's first match. Between frames, as the platform's own thread
// would, the test posts pages for the game into the matron's incoming pipe:
// a pause request, a translation request and a save request once the match
// has run a while, and the resume request once the pause has held the
// match clock for a while. The program's own pump must take them: the
// clock stands still while the pause is held and runs again after the
// resume, the translation is answered, the save request reaches the save
// manager through the program's own hooks, and the match still plays to a
// winner and the program exits 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/app/GameState.h"
#include "game/app/GuiTextLib.h"
#include "game/app/InGameTime.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/XtsString.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr uint64_t kSaveGamer = 0x5A5A0001ull;
constexpr const char* kTextKey = "FE.Options.Title";
// Frames between the pause taking hold and the resume request.
constexpr uint32_t kHeldFrames = 120;

struct PagesWatch {
  int iStage = 0;
  uint32_t uPausedFrame = 0;
  uint32_t uFramesHeld = 0;
  uint32_t uSavesBefore = 0;
  bool bSaved = false;
  std::string strResult;
  std::vector<QebPlatform::Docket> items;
};
PagesWatch g_Pages;

// Filled before it enters the pipe, as the platform fills its pages.
bool PostPage(const char* pszForm, const std::function<void(QebPlatform::Docket&)>& fill = {}) {
  QebPlatform::MatronImpl* pMatron = Platform::GetMatronRef().GetImpl();
  QebPlatform::SwitchImpl* pSwitch = pMatron != nullptr ? pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return false;
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = pSwitch->CreatePage(pszForm);
  if (!page) return false;
  QebPlatform::Docket docket(page.Get());
  if (fill) fill(docket);
  pSwitch->PostMain(page);
  return true;
}

uint32_t LogicalFrame() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
}

bool InMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsCurrentState(kGameState_InMatch);
}

// Between frames; never asks the program to quit.
bool PagesProbe() {
  PagesWatch& w = g_Pages;
  // The save manager's latest save wrote the requested gamer's data.
  if (w.iStage >= 1 && SaveGameMan::GetInstance()->GetLastWritten().count(kSaveGamer) != 0) w.bSaved = true;
  switch (w.iStage) {
    case 0: {
      if (!InMatch() || LogicalFrame() < 600) break;
      w.uSavesBefore = SaveGameMan::GetInstance()->GetSaveCount();
      QebPlatform::Docket item(Platform::GetMatronRef().CreateDocket("TranslationItem"));
      item.SetString("Ident", kTextKey);
      w.items.push_back(item);
      const bool bPosted =
          PostPage("PauseReq") && PostPage("TranslationReq",
                                           [&w](QebPlatform::Docket& page) {
                                             page.SetUint32("TranslationCode", 1);
                                             page.SetVector("Items", w.items);
                                           }) &&
          PostPage("QebPlatformSaveReq", [](QebPlatform::Docket& page) { page.SetUint64("GamerCode", kSaveGamer); });
      if (!bPosted) {
        w.strResult += "PAGE-NOT-POSTED ";
        w.iStage = 9;
        break;
      }
      w.iStage = 1;
      break;
    }
    case 1:
      if (!Platform::IsPausedForSystem()) break;
      w.uPausedFrame = LogicalFrame();
      w.iStage = 2;
      break;
    case 2:
      if (!InGameTime::IsPaused()) w.strResult += "PAUSE-LOST ";
      if (++w.uFramesHeld < kHeldFrames) break;
      if (LogicalFrame() != w.uPausedFrame)
        w.strResult += "CLOCK-RAN-WHILE-PAUSED[" + std::to_string(LogicalFrame() - w.uPausedFrame) + "] ";
      PostPage("UnPauseReq");
      w.iStage = 3;
      break;
    case 3:
      if (Platform::IsPausedForSystem()) break;
      w.iStage = 4;
      break;
    case 4:
      if (LogicalFrame() > w.uPausedFrame + 60) w.iStage = 5;
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunMatchWithPlatformPages() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&PagesProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("platformpages_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  PagesWatch& w = g_Pages;
  std::string& strResult = w.strResult;
  if (w.iStage < 1) strResult += "PAGES-NEVER-POSTED ";
  if (w.iStage >= 1 && w.iStage < 2) strResult += "PAUSE-NEVER-TAKEN ";
  if (w.iStage >= 3 && w.iStage < 4) strResult += "PAUSE-NEVER-DROPPED ";
  if (w.iStage >= 4 && w.iStage < 5) strResult += "CLOCK-NEVER-RAN-AGAIN ";
  if (w.iStage < 5) strResult += "STAGE[" + std::to_string(w.iStage) + "] ";
  // The translation was answered with the text library's text of the key.
  XtsString value;
  if (w.items.empty() || !w.items[0].GetString("Value", value) ||
      std::string(value.GetText()) != GuiTextLib::GetText(kTextKey).c_str())
    strResult += "TRANSLATION-NOT-ANSWERED ";
  // The save request went through the program's hook to the save manager.
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (pSaves->GetSaveCount() <= w.uSavesBefore) strResult += "NO-SAVE ";
  if (!w.bSaved) strResult += "SAVE-WITHOUT-THE-GAMER ";
  strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "PLATFORM-PAGES-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, TheProgramsPumpTakesThePlatformsPagesDuringAMatch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithPlatformPages(), ::testing::ExitedWithCode(0), "PLATFORM-PAGES-OK");
}

}  // namespace
