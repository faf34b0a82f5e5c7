// The configuration file read from the data folder and merged with the
// process arguments, as the program's entry does it.
//
// The input's first line is the arguments (split at blanks), the rest the
// text of "Default.cfg" in a scratch data folder. The checks: the file is
// read whole or refused (never a partial text; a control byte refuses it);
// without "/CONFIG:" the command line is the file's text, a line break and
// the arguments; with it, every other argument is reported as unused; the
// notes and the checks of
// sizes, time limits and screenshot tick lists never fail, and a tick list
// that parses is sorted and bounded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_CmdLine.h"

namespace {

void ConfigFuzzCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

const std::string& ScratchRoot() {
  static const std::string s_strRoot = [] {
    char szTemplate[] = "/tmp/zarns_fuzz_config_XXXXXX";
    const char* pszDir = ::mkdtemp(szTemplate);
    return std::string(pszDir ? pszDir : "/tmp");
  }();
  return s_strRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 2 * QtShell::kMaxConfigSize) return 0;
  const std::string strInput(reinterpret_cast<const char*>(pData), uSize);
  const size_t uBreak = strInput.find('\n');
  const std::string strArgs = uBreak == std::string::npos ? strInput : strInput.substr(0, uBreak);
  const std::string strFile = uBreak == std::string::npos ? std::string() : strInput.substr(uBreak + 1);
  ::setenv("ZARNS_DATA_ROOT", ScratchRoot().c_str(), 1);
  std::ofstream(ScratchRoot() + "/Default.cfg", std::ios::binary | std::ios::trunc) << strFile;

  // The arguments, split at blanks (NULs end an argument as they would in
  // a real argument vector).
  std::vector<std::string> args = {"zarns"};
  std::string strArg;
  for (char c : strArgs) {
    if (c == ' ' || c == '\0') {
      if (!strArg.empty()) args.push_back(strArg);
      strArg.clear();
    } else {
      strArg += c;
    }
  }
  if (!strArg.empty()) args.push_back(strArg);
  std::vector<const char*> argv;
  for (const std::string& s : args) argv.push_back(s.c_str());

  QtShell::CommandLineBuild build;
  const bool bOk = QtShell::BuildCommandLineText(static_cast<int>(argv.size()), argv.data(), build);
  std::string strJoined;
  for (size_t i = 1; i < args.size(); ++i) strJoined += args[i] + " ";
  strJoined += "\n";
  if (strJoined.find("/CONFIG:") == std::string::npos) {
    ConfigFuzzCheck(build.strFile == "Default.cfg");
    // The scratch file is always there: it is refused only when it is
    // larger than the cap or holds a control byte (it is then no text of
    // options).
    bool bText = true;
    for (unsigned char c : strFile) bText = bText && !((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F);
    ConfigFuzzCheck(bOk == (strFile.size() <= QtShell::kMaxConfigSize && bText));
    if (bOk) ConfigFuzzCheck(build.strText == strFile + "\n" + strJoined);
  } else if (bOk) {
    ConfigFuzzCheck(build.strText.size() <= QtShell::kMaxConfigSize);
  }
  if (!bOk) {
    ConfigFuzzCheck(build.strText.empty() && build.eError != sys::DataFileError::kNone);
    ConfigFuzzCheck(!QtShell::ConfigErrorMessage(build).empty());
    return 0;
  }
  XCmdLine cmdLine;
  cmdLine.Parse(build.strText.c_str());
  (void)QtShell_CmdLine::DecodeRunMode(cmdLine);
  std::vector<std::string> notes;
  QtShell::CheckArguments(cmdLine, notes);
  for (const std::string& strNote : notes) ConfigFuzzCheck(strNote.find("is ignored") != std::string::npos);
  std::string strRefused;
  if (QtShell::FindRefusedArgument(cmdLine, strRefused))
    ConfigFuzzCheck(strRefused.find("cannot be used") != std::string::npos);
  // A tick list that parses is sorted, each tick once, within its bounds.
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    std::vector<uint32_t> ticks;
    if (std::strncmp(pszArg, "/SCREENSHOTTICKS:", 17) != 0 || !QtShell::ParseTickList(pszArg + 17, ticks)) continue;
    ConfigFuzzCheck(!ticks.empty() && ticks.size() <= QtShell::kMaxScreenshotTicks);
    for (size_t t = 0; t < ticks.size(); ++t)
      ConfigFuzzCheck(ticks[t] >= 1 && ticks[t] <= 100000000u && (t == 0 || ticks[t - 1] < ticks[t]));
  }
  return 0;
}
