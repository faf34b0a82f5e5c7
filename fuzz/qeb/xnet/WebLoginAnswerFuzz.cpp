// The web service's directory and login answers as the login reads them:
// the first byte chooses which, the rest is the answer's body. A read
// never fails on a body: it takes what it finds or nothing.
#include <cstddef>
#include <cstdint>

#include "qeb/xbase/XString.h"
#include "qeb/xnet/XHttpLoginQuorla.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  const char* pBody = reinterpret_cast<const char*>(pData + 1);
  const uint32_t uBody = static_cast<uint32_t>(uSize - 1);
  if (pData[0] & 1) {
    XString game, analytics;
    if (XHttpLoginQuorla::ReadDirectoryAnswer(pBody, uBody, game, analytics) && game.IsEmpty()) __builtin_trap();
  } else {
    XString token;
    int32_t iPlayerId = 0;
    XHttpLoginQuorla::ReadLoginAnswer(pBody, uBody, token, iPlayerId);
  }
  return 0;
}
