// Script data files from outside: any bytes must parse to a tree or fail
// with a message, and a tree written back must read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"

namespace {
const bool s_bStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)s_bStarted;
  if (size > (1u << 20)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> root = QebScript::Datum::Parse("fuzz.txt", text, text + size);
  if (!root) return 0;
  const XString dumped = root->ToText();
  QebPtr<QebScript::Datum> again = QebScript::Datum::Parse("dumped.txt", dumped.c_str(), dumped.c_str() + dumped.GetLength());
  if (!again) std::abort();
  const XString redumped = again->ToText();
  if (redumped.GetLength() != dumped.GetLength() || std::memcmp(redumped.c_str(), dumped.c_str(), dumped.GetLength()))
    std::abort();
  return 0;
}
