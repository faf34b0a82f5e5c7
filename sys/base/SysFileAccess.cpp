#include "sys/base/SysFileAccess.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace sys {

bool IsPathWritable(const char* pszPath) noexcept {
  if (!pszPath || !pszPath[0]) return false;
  return ::access(pszPath, W_OK) == 0;
}

bool ResolveInsideRoot(const char* pszRoot, const char* pszPath, std::string& strReal) {
  if (pszRoot == nullptr || pszPath == nullptr || pszRoot[0] == 0 || pszPath[0] == 0) return false;
  char szRoot[PATH_MAX];
  char szPath[PATH_MAX];
  if (::realpath(pszRoot, szRoot) == nullptr || ::realpath(pszPath, szPath) == nullptr) return false;
  const size_t uRoot = std::strlen(szRoot);
  // "/" holds everything; otherwise the path is the root or below it at a
  // component boundary ("/www" does not hold "/www2").
  const bool bInside = (uRoot == 1 && szRoot[0] == '/') || (std::strncmp(szPath, szRoot, uRoot) == 0 &&
                                                            (szPath[uRoot] == 0 || szPath[uRoot] == '/'));
  if (!bInside) return false;
  strReal = szPath;
  return true;
}

}  // namespace sys
