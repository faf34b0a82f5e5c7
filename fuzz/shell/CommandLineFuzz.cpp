// Parses configuration-file text as the program's command line and decodes
// the run mode and the configuration option from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_CmdLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > QtShell::kMaxConfigSize) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  XCmdLine cmdLine;
  cmdLine.Parse(strText.c_str());
  (void)QtShell_CmdLine::DecodeRunMode(cmdLine);
  if (char* pszValue = cmdLine.Extract("/CONFIG:")) {
    (void)QtShell::MissingConfigMessage(pszValue);
    std::free(pszValue);
  }
  return 0;
}
