// The program as `zarns` runs it: the boot loads the language file and the
// front end's GUI data from the data folder (files built from
// data/Gui/GuiSource.txt) and says so on the engine's log; shutdown releases
// both libraries, and the GUI's teardown leaves no core and no item
// factory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "game/app/GuiTextLib.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiTypeLib.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// The boot is all this test looks at: the run quits a second of frames
// after both libraries are in, instead of playing on into the match.
bool GuiBootLoaded() {
  static unsigned s_uFramesSinceLoaded = 0;
  if (!Gui::DataLib::IsLoaded() || !GuiTextLib::HasText("Space")) return false;
  return ++s_uFramesSinceLoaded > 60;
}

// In its own process (the engine starts once per process). The engine's
// log goes to the standard error stream: it is caught in a file.
void GuiBootRunAndCheck() {
  const char* pszCatch = "guiboot_stderr.txt";
  std::fflush(stderr);
  const int iSaved = dup(2);
  std::FILE* pCatch = std::fopen(pszCatch, "w");
  if (pCatch == nullptr || iSaved < 0) std::_Exit(3);
  dup2(fileno(pCatch), 2);
  std::string strLog;
  QtShell_App::SetQuitQuery(&GuiBootLoaded);
  const int iExit = shelltest::RunProgramOnDataCopy("guiboot_data", "10", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::fflush(stderr);
  dup2(iSaved, 2);
  std::fclose(pCatch);
  std::ifstream in(pszCatch, std::ios::binary);
  const std::string strEngineLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string strResult;
  if (strEngineLog.find("Text library: bootData:/Language/AllText") == std::string::npos ||
      strEngineLog.find(", 871 texts") == std::string::npos)
    strResult += "NO-LANGUAGE ";
  if (strEngineLog.find("GUI data: bootData:/FrontEnd.gui, 28 descriptions") == std::string::npos)
    strResult += "NO-GUI-DATA ";
  if (strEngineLog.find("refused") != std::string::npos) strResult += "REFUSED ";
  // Shutdown released both libraries.
  if (Gui::DataLib::IsLoaded() || GuiTextLib::HasText("Space")) strResult += "NOT-RELEASED ";
  // The GUI's teardown left no item factory and no core.
  if (Gui::TypeLibCount() != 0 || Gui::IsInited()) strResult += "GUI-NOT-TORN-DOWN ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "GUI-BOOT-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellGuiBootTest, TheBootLoadsTheLanguageAndTheFrontEndGuiData) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GuiBootRunAndCheck(), ::testing::ExitedWithCode(0), "GUI-BOOT-OK");
}

}  // namespace
