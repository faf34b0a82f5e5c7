// Option files that name further option files ("/CONFIG:"), read through
// the engine's storage as the program reads them.
//
// The input holds up to four files, separated by the byte 0x01, written to
// a scratch folder as 0.cfg to 3.cfg; "/CONFIG:<digit>" in them names one
// of those (any other name is a file that is not there). Reading starts at
// 0.cfg. The checks: a chain ends (a file that names itself, directly or
// through others, chains deeper than the limit and files past the count
// limit are refused), so the options handed on are never more than the
// words of the files times the number of files read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qeb/qebhelp/QebConfigFile.h"
#include "qeb/qebhelp/QebTaskAppBase.h"

namespace {

std::string g_strChainRoot;
uint32_t g_uChainOptions = 0;

class ChainFuzzApp : public QebHelp::QebTaskAppBase {
 public:
  HRESULT ParseOption(const char* pszKey, const char* pszValue) override {
    ++g_uChainOptions;
    if (std::string(pszKey) == "/CONFIG") {
      const std::string strValue = pszValue ? pszValue : "";
      const std::string strPath = (strValue.size() == 1 && strValue[0] >= '0' && strValue[0] <= '3')
                                      ? g_strChainRoot + "/" + strValue + ".cfg"
                                      : g_strChainRoot + "/missing.cfg";
      return ParseConfigFile(strPath.c_str());
    }
    return QebTaskAppBase::ParseOption(pszKey, pszValue);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4 * QebConfigFile::kMaxFileSize) return 0;
  static ChainFuzzApp* s_pApp = [] {
    char szTemplate[] = "/tmp/zarns_fuzz_chain_XXXXXX";
    const char* pszDir = ::mkdtemp(szTemplate);
    g_strChainRoot = pszDir ? pszDir : "/tmp";
    return new ChainFuzzApp;
  }();
  const std::string strInput(reinterpret_cast<const char*>(pData), uSize);
  size_t uStart = 0;
  size_t uTotalBytes = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t uEnd = strInput.find('\x01', uStart);
    const std::string strFile =
        uStart > strInput.size() ? std::string()
                                 : strInput.substr(uStart, uEnd == std::string::npos ? std::string::npos : uEnd - uStart);
    uTotalBytes += strFile.size();
    std::ofstream(g_strChainRoot + "/" + std::to_string(i) + ".cfg", std::ios::binary | std::ios::trunc) << strFile;
    uStart = uEnd == std::string::npos ? strInput.size() + 1 : uEnd + 1;
  }
  g_uChainOptions = 0;
  (void)s_pApp->ParseConfigFile((g_strChainRoot + "/0.cfg").c_str());
  // Every option comes from a word of some file, and at most the limit of
  // files is read.
  const uint64_t uBound = (uTotalBytes + 1) * (QebHelp::QebTaskAppBase::kMaxConfigFilesPerRead + 1);
  if (g_uChainOptions > uBound) std::abort();
  return 0;
}
