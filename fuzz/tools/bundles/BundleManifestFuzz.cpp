// A bundle manifest is text from data/Bundles: any text, read as the
// string tables, as a bundle or as a shader library, must be built or
// refused with its manifest, line and reason, never read past or grown
// without end. The files a manifest names are answered by a reader that
// gives every path the same short text (a shader source; a picture, graph
// or model that does not parse).
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bundles/BootBundles.h"

namespace {

// String tables naming every word of the text that can be a callback, so
// that a bundle's callbacks resolve (at most 64 of them).
std::string FuzzStringTables(const std::string& strText) {
  std::string strTables = "bundle Fuzz\n";
  size_t uNames = 0;
  size_t i = 0;
  while (i < strText.size() && uNames < 64) {
    while (i < strText.size() && !std::isalnum(static_cast<unsigned char>(strText[i]))) ++i;
    const size_t uStart = i;
    while (i < strText.size() && (std::isalnum(static_cast<unsigned char>(strText[i])) || strText[i] == '_')) ++i;
    if (i > uStart) {
      strTables += "callback " + strText.substr(uStart, i - uStart) + "\n";
      ++uNames;
    }
  }
  return strTables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  const BootBundles::SourceReader read = [](const std::string&, std::string& rText) {
    rText = "void main() { gl_FragColor = vec4(1.0); }\n";
    return true;
  };
  const std::string strTables = FuzzStringTables(strText);
  std::vector<BootBundles::File> files;
  std::string strError;
  BootBundles::Build({{BootBundles::kStringTablesFile, strText}}, read, files, strError);
  BootBundles::Build({{BootBundles::kStringTablesFile, strTables}, {"Fuzz.bdl", strText}}, read, files, strError);
  BootBundles::Build({{BootBundles::kStringTablesFile, strTables}, {"Fuzz.qeb", strText}}, read, files, strError);
  return 0;
}
