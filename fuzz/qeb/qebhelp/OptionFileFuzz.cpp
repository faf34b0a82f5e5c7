// Option files and command lines: text from outside the program.
//
// The input is read as an option file (its lines remembered, normalised and
// split into arguments) and, its first byte deciding, as a command line from
// which an option value is extracted. The checks: normalisation never grows
// the text, no argument of a split is empty, extraction only ever shortens
// an argument, and the written form of the remembered lines reads back to
// the same lines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/qebhelp/QebConfigFile.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/XString.h"

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

std::vector<std::string> Args(const XCmdLine& cmd) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < cmd.GetArgCount(); ++i) out.emplace_back(cmd.GetArg(i).c_str());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > QebConfigFile::kMaxFileSize) return 0;
  // The text as the reader sees it: up to the first NUL, two NULs after.
  std::string strText(reinterpret_cast<const char*>(pData), uSize);
  strText.resize(std::strlen(strText.c_str()));

  QebConfigFile file;
  file.Load("fuzz.cfg", strText.c_str());
  Check(file.GetNumUsedLines() <= QebConfigFile::kMaxConfigLines - 1);

  std::vector<char> buffer(strText.begin(), strText.end());
  buffer.push_back(0);
  buffer.push_back(0);
  QebConfigFile::Normalise(buffer.data());
  Check(std::strlen(buffer.data()) <= strText.size());

  XCmdLine cmd;
  cmd.Parse(buffer.data());
  for (const std::string& rArg : Args(cmd)) Check(!rArg.empty());

  // Extraction with a prefix taken from the input itself.
  XCmdLine raw;
  raw.Parse(strText.c_str());
  const std::vector<std::string> before = Args(raw);
  const std::string strPrefix = strText.substr(0, uSize % 5);
  if (char* pszValue = raw.Extract(strPrefix.c_str())) {
    const std::vector<std::string> after = Args(raw);
    Check(after.size() == before.size());
    size_t uChanged = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i]) {
        ++uChanged;
        Check(after[i].size() + strPrefix.size() + std::strlen(pszValue) == before[i].size());
      }
    }
    Check(uChanged <= 1 || strPrefix.empty());
    std::free(pszValue);
  }

  // Writing the lines and reading them back keeps them.
  const XString strWritten = file.FormatFile();
  QebConfigFile again;
  again.Load("fuzz.cfg", strWritten.c_str());
  Check(again.GetNumUsedLines() == file.GetNumUsedLines());
  Check(again.GetLines().size() == file.GetLines().size());
  for (size_t i = 0; i < file.GetLines().size(); ++i) {
    const QebConfigFile::Line& a = file.GetLines()[i];
    const QebConfigFile::Line& b = again.GetLines()[i];
    Check(a.strKey == b.strKey && a.strValue == b.strValue && a.bDisabled == b.bDisabled);
  }

  // Changing a line of the input and writing again never fails.
  if (!file.GetLines().empty() && !file.GetLines()[0].IsVerbatim()) {
    file.SetValue(file.GetLines()[0].strKey.c_str(), "v");
    file.Disable(file.GetLines()[0].strKey.c_str());
    (void)file.FormatFile();
  }
  return 0;
}
