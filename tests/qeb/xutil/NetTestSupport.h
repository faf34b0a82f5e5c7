// Loopback client helpers for the developer service tests. Every wait is
// bounded, so a faulty server fails a test instead of hanging it.
#pragma once

#include <string>

#include "sys/net/SysTcpSocket.h"

namespace nettest {

constexpr int kWaitMs = 5000;

// Reads until the server closes (or the time-out passes).
inline std::string ReadAll(sys::SysTcpSocket& s, int iTimeoutMs = kWaitMs) {
  std::string out;
  char buf[2048];
  for (;;) {
    size_t got = 0;
    if (s.Receive(buf, sizeof(buf), iTimeoutMs, &got) != sys::SysNetResult::kOk) break;
    out.append(buf, got);
  }
  return out;
}

// Reads until the text holds pszWanted (or the time-out passes).
inline std::string ReadUntil(sys::SysTcpSocket& s, const std::string& wanted, std::string* pSoFar = nullptr,
                             int iTimeoutMs = kWaitMs) {
  std::string local;
  std::string& out = pSoFar ? *pSoFar : local;
  char buf[2048];
  while (out.find(wanted) == std::string::npos) {
    size_t got = 0;
    if (s.Receive(buf, sizeof(buf), iTimeoutMs, &got) != sys::SysNetResult::kOk) break;
    out.append(buf, got);
  }
  return out;
}

}  // namespace nettest
