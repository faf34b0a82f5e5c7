/*
 * Waits on one descriptor with poll and turns the outcome into a SysNetResult, and converts
 * addresses, swapping only the port's byte order.
 */
#include "sys/net/SysNetSocketUtil.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

namespace sys {

SysNetResult SysNetPoll(int iFd, short nEvents, short nAlsoReady, int iTimeoutMs) noexcept {
  if (iFd < 0) return SysNetResult::kClosed;
  pollfd p{};
  p.fd = iFd;
  p.events = nEvents;
  for (;;) {
    int r = ::poll(&p, 1, iTimeoutMs < 0 ? -1 : iTimeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return SysNetResult::kError;
    if (r == 0) return SysNetResult::kTimeout;
    if (p.revents & POLLNVAL) return SysNetResult::kClosed;
    // poll can report POLLERR and POLLHUP unasked. An error counts as ready so that the caller's
    // next call fetches it; a hang-up counts only if nAlsoReady names it, otherwise the result is
    // kTimeout.
    if (p.revents & (nEvents | nAlsoReady | POLLERR)) return SysNetResult::kOk;
    return SysNetResult::kTimeout;
  }
}

sockaddr_in SysNetToSockaddr(const SysNetAddress& address) noexcept {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(address.uPort);
  std::memcpy(&a.sin_addr.s_addr, address.auOctets, 4);
  return a;
}

void SysNetFromSockaddr(const sockaddr_in& a, SysNetAddress& rOut) noexcept {
  std::memcpy(rOut.auOctets, &a.sin_addr.s_addr, 4);
  rOut.uPort = ntohs(a.sin_port);
}

}  // namespace sys
