// Requests of the development HTTP server: bytes from any local client.
//
// The checks: a request is either refused with a known status page or gives
// a URL that starts with '/', holds no "..", no backslash and no control
// character, and fits the URL bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qeb/xutil/XHttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  XHttpRequest request;
  const int32_t status = XHttpParseRequest(reinterpret_cast<const char*>(pData), uSize, &request);
  if (status >= 0) {
    if (XHttpStatusText(status) == nullptr) std::abort();
    return 0;
  }
  const std::string& url = request.sUrl;
  if (url.empty() || url[0] != '/' || url.size() > kHttpMaxUrlLength) std::abort();
  if (url.find("..") != std::string::npos || url.find('\\') != std::string::npos) std::abort();
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  if (request.iMethod != kHttpMethodGet && request.iMethod != kHttpMethodPost) std::abort();
  return 0;
}
