// Helpers shared by the socket classes of this folder (not for other
// modules): waiting on one descriptor and converting IPv4 addresses.
#pragma once

#include <netinet/in.h>

#include "sys/net/SysNetAddress.h"
#include "sys/net/SysTcpSocket.h"

namespace sys {

// Waits up to iTimeoutMs (negative: for ever) until one of nEvents, an error
// or one of nAlsoReady is reported on the descriptor. kClosed for a closed or
// invalid descriptor, kTimeout when nothing came, kError when poll failed.
SysNetResult SysNetPoll(int iFd, short nEvents, short nAlsoReady, int iTimeoutMs) noexcept;

sockaddr_in SysNetToSockaddr(const SysNetAddress& address) noexcept;
void SysNetFromSockaddr(const sockaddr_in& a, SysNetAddress& rOut) noexcept;

}  // namespace sys
