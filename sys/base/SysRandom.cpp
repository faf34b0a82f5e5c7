/*
 * Calls getrandom until the buffer is full, since a signal can interrupt a call or leave it short;
 * size 0 succeeds at once.
 */
#include "sys/base/SysRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace sys {

bool FillRandomBytes(void* pBuffer, size_t nSize) noexcept {
  unsigned char* p = static_cast<unsigned char*>(pBuffer);
  while (nSize > 0) {
    const ssize_t n = ::getrandom(p, nSize, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    nSize -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace sys
