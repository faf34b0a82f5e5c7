// Reads arbitrary bytes as the special-characters list
// ("specialchars_pc.txt"): each line parses to a code or is skipped, and a
// line that is taken names a ".tga" file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cVUZ_Script.h"
#include "common/ui/cVUZ_ScriptLine.h"
#include "qeb/xbase/XLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
  }
  if (uSize > 1u << 20) return 0;
  cVUZ_Script script;
  script.Parse(pData, static_cast<uint32_t>(uSize));
  for (unsigned i = 0; i < script.GetLineCount(); ++i) {
    const std::string strLine = script.GetLine(i)->GetText().c_str();
    uint16_t uCode = 0;
    if (FM_FontManager::ParseSpecialLine(strLine, uCode) && strLine.find(".tga") == std::string::npos) std::abort();
  }
  return 0;
}
