// The telnet console's line reader: bytes arrive in pieces of any size and
// lines are taken out of the connection's read buffer as the console takes
// them.
//
// The input's bytes are fed in pieces whose sizes come from the data. The
// checks: the buffer never holds more than its capacity; a line never holds
// a line feed and is never longer than the caller's room; and every byte fed
// is either taken out with a line (its ending or a cut included) or still
// buffered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/xutil/BlockingSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 2) return 0;
  constexpr size_t kCapacity = BlockingSocket::kReadBufferSize;
  char aBuffer[kCapacity];
  size_t uCount = 0;
  const size_t uRoom = 1 + pData[0] % 200;  // the caller's line size, the console's is 256
  char aLine[256];
  size_t uFed = 0, uOut = 0;
  size_t i = 1;
  while (i < uSize) {
    size_t uPiece = 1 + pData[i] % 97;
    ++i;
    if (uPiece > uSize - i) uPiece = uSize - i;
    if (uPiece > kCapacity - uCount) uPiece = kCapacity - uCount;
    std::memcpy(aBuffer + uCount, pData + i, uPiece);
    uCount += uPiece;
    uFed += uPiece;
    i += uPiece;
    size_t uCopied = 0;
    size_t uBefore = uCount;
    while (BlockingSocket::TakeLine(aBuffer, uCount, kCapacity, aLine, uRoom, uCopied)) {
      if (uCount >= uBefore) std::abort();  // every line takes at least its ending
      if (uCopied > uRoom - 1 || aLine[uCopied] != '\0') std::abort();
      if (std::memchr(aLine, '\n', uCopied) != nullptr) std::abort();
      uOut += uBefore - uCount;  // consumed bytes, the line ending included
      uBefore = uCount;
    }
    if (uCount > kCapacity) std::abort();
    if (uOut + uCount != uFed) std::abort();
  }
  return 0;
}
