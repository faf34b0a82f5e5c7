// Program texts of the shader folder as the land and water passes read
// them: the file's bytes through the folder's reader, then the checks of a
// program text. A text is taken whole or refused with a line; what is
// taken is exactly the file, never a part of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/worldsystem/WS_ShaderProgram.h"

namespace {

std::string g_strFile;

bool ShaderSourceFuzzReader(const char*, std::string& rText) {
  rText = g_strFile;
  return !rText.empty();
}

void ShaderSourceCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_strFile.assign(reinterpret_cast<const char*>(data), size);
  WS_ShaderProgram::SetSourceReader(&ShaderSourceFuzzReader);
  std::string strText;
  const bool bTaken = WS_ShaderProgram::LoadSource("Root.System.Fuzz.Frag", strText);
  const std::string strWhy = WS_ShaderProgram::CheckSource(g_strFile);
  ShaderSourceCheck(bTaken == (strWhy.empty() && g_strFile.size() < (1u << 20)));
  ShaderSourceCheck(bTaken ? strText == g_strFile : strText.empty());
  // No device is current here: a text is never refused for not compiling.
  ShaderSourceCheck(WS_ShaderProgram::CompilesOnDevice(false, g_strFile, "Root.System.Fuzz.Frag"));
  WS_ShaderProgram::SetSourceReader(nullptr);
  return 0;
}
