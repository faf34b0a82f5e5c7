// Parses configuration-file text as the program's command line and decodes
// the run mode, the configuration option and the display options from it.
//
// The display options ("/W:", "/H:", "/FS", "/WIN") are read twice, as the
// program reads them: by the shell for the display start-up asks for, and
// by the application's option parser. The checks: a size is never below 1
// (every reciprocal of the display's size stays finite) and never above
// what the shell accepts, and the full-screen byte is 0 or 1.
//
// The options that stop start-up: a "/SCREENSHOTTICKS:" value that parses
// is sorted, each tick once, from 1 to 100000000, at most the most ticks a
// run takes; one that does not parse is refused with its message (the
// program's exit 2) naming the argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_QEBSupport.h"

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > QtShell::kMaxConfigSize) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  XCmdLine cmdLine;
  cmdLine.Parse(strText.c_str());
  (void)QtShell_CmdLine::DecodeRunMode(cmdLine);

  // The shell's display, with and without a game window (of an empty size
  // too), with and without a saved window state, on a screen of a known
  // size or not.
  const bool bWindow = uSize % 2 == 0;
  const int32_t iSide = static_cast<int32_t>(uSize % 3) * 640;
  const int32_t iScreen = uSize % 11 < 5 ? 0 : 800;
  const XDisplaySettings display = QtShell_QEBSupport::ComputeDisplaySettings(
      cmdLine, bWindow, iSide, iSide / 2, uSize % 5 == 0, uSize % 7 == 0, iScreen, iScreen * 3 / 4);
  Check(display.iWidth >= 1 && display.iHeight >= 1);
  Check(!(bWindow && display.bFullscreen && iScreen > 0) || (display.iWidth == iScreen && display.iHeight == iScreen * 3 / 4));
  Check(display.iWidth <= 16384 || (bWindow && display.iWidth == iSide));
  Check(display.iHeight <= 16384 || (bWindow && display.iHeight == iSide / 2));
  Check(display.bFullscreen <= 1);

  // The application's option parser keeps a size that is not a whole
  // number above 0.
  static QebHelp::QebTaskAppBase* s_pApp = new QebHelp::QebTaskAppBase;
  s_pApp->ParseCommandLine(cmdLine);
  Check(s_pApp->GetWidth() >= 1 && s_pApp->GetHeight() >= 1);

  std::string strRefused;
  const bool bRefused = QtShell::FindRefusedArgument(cmdLine, strRefused);
  Check(!bRefused || strRefused.find("cannot be used") != std::string::npos);
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    if (std::strncmp(pszArg, "/SCREENSHOTTICKS:", 17) != 0) continue;
    std::vector<uint32_t> ticks;
    if (!QtShell::ParseTickList(pszArg + 17, ticks)) {
      // Refused, by this argument or by one before it.
      Check(bRefused);
      continue;
    }
    Check(!ticks.empty() && ticks.size() <= QtShell::kMaxScreenshotTicks);
    for (size_t t = 0; t < ticks.size(); ++t)
      Check(ticks[t] >= 1 && ticks[t] <= 100000000u && (t == 0 || ticks[t - 1] < ticks[t]));
  }

  if (char* pszValue = cmdLine.Extract("/CONFIG:")) {
    (void)QtShell::MissingConfigMessage(pszValue);
    std::free(pszValue);
  }
  return 0;
}
