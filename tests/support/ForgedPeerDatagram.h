// A peer datagram as a forger would send it: the store's frame claiming to
// come from a user, without that pair's secret, from a port of its own.
#pragma once

#include <cstdint>

#include "sys/net/SysUdpSocket.h"
#include "sys/store/SysStoreWire.h"

namespace test_support {

// Sends one at 127.0.0.1:uPort; false when it could not be sent.
inline bool SendForgedPeerDatagram(uint16_t uPort, uint64_t uClaimedSender) {
  sys::SysUdpSocket forger;
  if (!forger.Open()) return false;
  uint8_t bytes[sys::kStorePeerHeaderSize + 8] = {};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(uClaimedSender >> (8 * i));
  bytes[8 + sys::kStorePeerSecretSize] = 1;
  sys::SysNetAddress to = sys::kSysLoopback;
  to.uPort = uPort;
  size_t uSent = 0;
  return forger.SendTo(bytes, sizeof bytes, to, 100, &uSent) == sys::SysNetResult::kOk && uSent == sizeof bytes;
}

}  // namespace test_support
