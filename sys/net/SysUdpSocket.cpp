#include "sys/net/SysUdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "sys/net/SysNetSocketUtil.h"

namespace sys {

SysUdpSocket::~SysUdpSocket() { Close(); }

SysUdpSocket::SysUdpSocket(SysUdpSocket&& other) noexcept : m_iFd(std::exchange(other.m_iFd, -1)) {}

SysUdpSocket& SysUdpSocket::operator=(SysUdpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    m_iFd = std::exchange(other.m_iFd, -1);
  }
  return *this;
}

bool SysUdpSocket::Open() noexcept {
  if (m_iFd >= 0) return false;
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  m_iFd = fd;
  return true;
}

bool SysUdpSocket::Bind(const SysNetAddress& address) noexcept {
  if (m_iFd < 0) return false;
  sockaddr_in a = SysNetToSockaddr(address);
  return ::bind(m_iFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
}

SysNetResult SysUdpSocket::SendTo(const void* pData, size_t uSize, const SysNetAddress& to, int iTimeoutMs,
                                  size_t* pSent) noexcept {
  if (pSent) *pSent = 0;
  SysNetResult w = SysNetPoll(m_iFd, POLLOUT, 0, iTimeoutMs);
  if (w != SysNetResult::kOk) return w;
  sockaddr_in a = SysNetToSockaddr(to);
  for (;;) {
    ssize_t n = ::sendto(m_iFd, pData, uSize, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a),
                         sizeof(a));
    if (n >= 0) {
      if (pSent) *pSent = static_cast<size_t>(n);
      return SysNetResult::kOk;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SysNetResult::kTimeout;
    return SysNetResult::kError;
  }
}

SysNetResult SysUdpSocket::ReceiveFrom(void* pBuffer, size_t uSize, SysNetAddress* pFrom, int iTimeoutMs,
                                       size_t* pReceived) noexcept {
  if (pReceived) *pReceived = 0;
  SysNetResult w = SysNetPoll(m_iFd, POLLIN, 0, iTimeoutMs);
  if (w != SysNetResult::kOk) return w;
  for (;;) {
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    ssize_t n = ::recvfrom(m_iFd, pBuffer, uSize, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
    if (n >= 0) {
      if (pReceived) *pReceived = static_cast<size_t>(n);
      if (pFrom) {
        std::memcpy(pFrom->auOctets, &a.sin_addr.s_addr, 4);
        pFrom->uPort = ntohs(a.sin_port);
      }
      return SysNetResult::kOk;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SysNetResult::kTimeout;
    return SysNetResult::kError;
  }
}

bool SysUdpSocket::GetLocalAddress(SysNetAddress& rOut) const noexcept {
  if (m_iFd < 0) return false;
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (::getsockname(m_iFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return false;
  SysNetFromSockaddr(a, rOut);
  return true;
}

void SysUdpSocket::Close() noexcept {
  if (m_iFd >= 0) {
    ::close(m_iFd);
    m_iFd = -1;
  }
}

}  // namespace sys
