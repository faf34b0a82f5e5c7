// IPv4 address and port text from settings and peers ("10.0.0.2:8080").
//
// Only hosts written as numbers are tried (a name would ask the resolver).
// The checks: an accepted text writes back ("a.b.c.d:port") to a text that
// reads to the same address and port; a refused one leaves 0.0.0.0:0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XIp4Address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0 || uSize > 256) return 0;
  std::string strText(reinterpret_cast<const char*>(pData), uSize);
  strText.resize(std::strlen(strText.c_str()));
  if (strText.empty() || strText[0] < '0' || strText[0] > '9') return 0;
  static XIp4Address* s_pAddress = [] {
    XIp4Address* p = XIp4Address::Create();
    if (p) p->AddRef();
    return p;
  }();
  if (!s_pAddress) std::abort();
  s_pAddress->SetPort(1234);
  if (FAILED(s_pAddress->FromString(strText.c_str()))) {
    if (std::strcmp(s_pAddress->ToString(2), "0.0.0.0:0") != 0) std::abort();
    return 0;
  }
  const uint32_t uAddress = s_pAddress->GetAddress();
  const uint16_t uPort = s_pAddress->GetPort();
  // Without ':' the port stays as it was.
  if (strText.find(':') == std::string::npos && uPort != 1234) std::abort();
  const std::string strBack = s_pAddress->ToString(2);
  if (FAILED(s_pAddress->FromString(strBack.c_str()))) std::abort();
  if (s_pAddress->GetAddress() != uAddress || s_pAddress->GetPort() != uPort) std::abort();
  return 0;
}
