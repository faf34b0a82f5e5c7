// A file of a scratch folder of the fuzz process's own, for targets that
// read their input as the program reads it: from a file on disk.
#pragma once

#include <unistd.h>

#include <string>

namespace fuzzsupport {

// "<scratch folder>/<pszLeaf>", the folder made once per process.
inline std::string ScratchFile(const char* pszLeaf) {
  static const std::string s_strFolder = [] {
    char szTemplate[] = "/tmp/zarns_fuzz_XXXXXX";
    const char* pszDir = ::mkdtemp(szTemplate);
    return std::string(pszDir ? pszDir : "/tmp");
  }();
  return s_strFolder + "/" + pszLeaf;
}

}  // namespace fuzzsupport
