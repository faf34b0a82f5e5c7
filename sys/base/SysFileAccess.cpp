#include "sys/base/SysFileAccess.h"

#include <unistd.h>

namespace sys {

bool IsPathWritable(const char* pszPath) noexcept {
  if (!pszPath || !pszPath[0]) return false;
  return ::access(pszPath, W_OK) == 0;
}

}  // namespace sys
