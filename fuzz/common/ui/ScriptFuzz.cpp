// Splits arbitrary bytes into UI text-script lines: every line is non-empty,
// at most the line limit long, and holds no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/ui/cVUZ_Script.h"
#include "common/ui/cVUZ_ScriptLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  cVUZ_Script script;
  script.Parse(pData, static_cast<uint32_t>(uSize));
  for (unsigned i = 0; i < script.GetLineCount(); ++i) {
    const cVUZ_String& text = script.GetLine(i)->GetText();
    const int iLength = text.GetLength();
    if (iLength <= 0 || iLength > static_cast<int>(cVUZ_Script::kMaxLineLength)) std::abort();
    if (std::strpbrk(text.c_str(), "\r\n")) std::abort();
  }
  return 0;
}
