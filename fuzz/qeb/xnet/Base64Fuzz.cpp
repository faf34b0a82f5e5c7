// Base64 text from outside: decoding never produces more than three bytes
// for four characters, and what it produces encodes and decodes back to
// itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xnet/QebBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string decoded = QebBase64Decode(reinterpret_cast<const char*>(pData), uSize);
  if (decoded.size() > uSize / 4 * 3 + 2) std::abort();
  if (QebBase64Decode(QebBase64Encode(decoded)) != decoded) std::abort();
  return 0;
}
