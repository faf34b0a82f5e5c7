// A datagram (UDP) socket over POSIX sockets, with poll time-outs in
// milliseconds (0 = look without waiting, negative = wait without limit).
// Sends use MSG_NOSIGNAL. Datagrams longer than the caller's buffer are cut
// to it (the rest is dropped by the system, as for any datagram socket).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sys/net/SysNetAddress.h"
#include "sys/net/SysTcpSocket.h"

namespace sys {

class SysUdpSocket {
 public:
  SysUdpSocket() noexcept = default;
  ~SysUdpSocket();
  SysUdpSocket(SysUdpSocket&& other) noexcept;
  SysUdpSocket& operator=(SysUdpSocket&& other) noexcept;
  SysUdpSocket(const SysUdpSocket&) = delete;
  SysUdpSocket& operator=(const SysUdpSocket&) = delete;

  bool IsOpen() const noexcept { return m_iFd >= 0; }

  // Makes the socket (unbound). False when one is open already.
  bool Open() noexcept;
  // Binds to the address and port (port 0 picks a free one).
  bool Bind(const SysNetAddress& address) noexcept;

  // Sends one datagram after waiting up to iTimeoutMs for room.
  SysNetResult SendTo(const void* pData, size_t uSize, const SysNetAddress& to, int iTimeoutMs,
                      size_t* pSent) noexcept;
  // Receives one datagram (cut to uSize) after waiting up to iTimeoutMs;
  // *pFrom is its sender.
  SysNetResult ReceiveFrom(void* pBuffer, size_t uSize, SysNetAddress* pFrom, int iTimeoutMs,
                           size_t* pReceived) noexcept;

  bool GetLocalAddress(SysNetAddress& rOut) const noexcept;
  void Close() noexcept;

 private:
  int m_iFd = -1;
};

}  // namespace sys
