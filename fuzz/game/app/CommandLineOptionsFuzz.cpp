// The game's command-line options from the command line and option files:
// any text split into arguments the way the program splits it.
//
// The checks: at most the two graphics defines, each once; the shadow
// quality and the region stay in their ranges; "/CONFIG" names are handed to
// the reader whatever they hold; and the option tree takes every value
// without a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/app/GameCommandLineOptions.h"
#include "game/app/GameOptions.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/XString.h"

namespace {

void OptionsFuzzCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

uint32_t g_uConfigFiles = 0;
void OptionsFuzzConfig(const char*) { ++g_uConfigFiles; }
void OptionsFuzzEngine(const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 64 * 1024) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  GameOptions::Create();
  XCmdLine cmdLine;
  cmdLine.Parse(strText.c_str());
  GameCommandLineOptions options;
  options.SetEngineHandler(&OptionsFuzzEngine);
  options.SetConfigReader(&OptionsFuzzConfig);
  g_uConfigFiles = 0;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) options.ParseArgument(cmdLine.GetArg(i).c_str());
  OptionsFuzzCheck(g_uConfigFiles <= cmdLine.GetArgCount());
  const auto& defines = options.GetShaderDefines();
  OptionsFuzzCheck(defines.size() <= 2);
  if (defines.size() == 2)
    OptionsFuzzCheck(defines[0].substr(0, defines[0].find('=')) != defines[1].substr(0, defines[1].find('=')));
  OptionsFuzzCheck(options.GetGraphics().m_ShadowQuality >= 0 && options.GetGraphics().m_ShadowQuality <= 4);
  OptionsFuzzCheck(options.GetRegion() >= 0 && options.GetRegion() <= 3);
  GameOptions::Release();
  return 0;
}
