/*
 * Wraps one stream socket, IPv4 or local by path, whose descriptor m_iFd owns; -1 means closed.
 * The opening calls work on a local descriptor and store it only on success, so a failure leaves
 * the object as it was. Timed waits go through SysNetPoll, after which Receive and Send transfer
 * with MSG_DONTWAIT, so they do not block beyond the wait even on a blocking descriptor.
 * StartConnect returns before the connection is settled; the caller then waits for writability and
 * asks PendingError how it went.
 */
#include "sys/net/SysTcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "sys/net/SysNetSocketUtil.h"

namespace sys {
namespace {

// Keeps the descriptor from leaking into programs this process starts with exec.
void SetCloseOnExec(int iFd) noexcept {
  int f = ::fcntl(iFd, F_GETFD);
  if (f >= 0) ::fcntl(iFd, F_SETFD, f | FD_CLOEXEC);
}

}  // namespace

SysTcpSocket::~SysTcpSocket() { Close(); }

// The source is left at -1, so its destructor does not close the descriptor that has moved.
SysTcpSocket::SysTcpSocket(SysTcpSocket&& other) noexcept : m_iFd(std::exchange(other.m_iFd, -1)) {}

SysTcpSocket& SysTcpSocket::operator=(SysTcpSocket&& other) noexcept {
  // Without this test a self-move would close the socket it is meant to keep.
  if (this != &other) {
    Close();
    m_iFd = std::exchange(other.m_iFd, -1);
  }
  return *this;
}

bool SysTcpSocket::Listen(uint16_t uPort, int iBacklog, bool bLoopbackOnly) noexcept {
  // An open object is refused, as overwriting m_iFd would leak its descriptor.
  if (m_iFd >= 0) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  SetCloseOnExec(fd);
  // SO_REUSEADDR lets a restarted listener bind its port while old connections still linger in
  // TIME_WAIT.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uPort);
  a.sin_addr.s_addr = htonl(bLoopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      ::listen(fd, iBacklog > 0 ? iBacklog : SOMAXCONN) != 0) {
    ::close(fd);
    return false;
  }
  m_iFd = fd;
  return true;
}

// Unlike Listen, binds to a given local address and makes the listener non-blocking, so accept
// cannot hang when a connection vanishes between the poll and the call.
bool SysTcpSocket::ListenOn(const SysNetAddress& address, int iBacklog) noexcept {
  if (m_iFd >= 0) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  SetCloseOnExec(fd);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a = SysNetToSockaddr(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      ::listen(fd, iBacklog > 0 ? iBacklog : SOMAXCONN) != 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  m_iFd = fd;
  return true;
}

SysNetResult SysTcpSocket::StartConnect(const SysNetAddress& address) noexcept {
  if (m_iFd >= 0) return SysNetResult::kError;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return SysNetResult::kError;
  SetCloseOnExec(fd);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  sockaddr_in a = SysNetToSockaddr(address);
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  } while (r != 0 && errno == EINTR);
  if (r != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return SysNetResult::kError;
  }
  m_iFd = fd;
  // kTimeout here means that the connection is still being made, not that it failed; the socket is
  // kept open for it.
  return r == 0 ? SysNetResult::kOk : SysNetResult::kTimeout;
}

// Returns the errno value of a failed connect or transfer, 0 for none and -1 when it cannot be
// asked. Reading SO_ERROR clears it, so a second call can return 0.
int SysTcpSocket::PendingError() const noexcept {
  if (m_iFd < 0) return -1;
  int err = 0;
  socklen_t len = sizeof(err);
  if (::getsockopt(m_iFd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -1;
  return err;
}

// Looks at the state without waiting. A closed or invalid descriptor sets only bError.
void SysTcpSocket::PollNow(bool& bReadable, bool& bWritable, bool& bError) const noexcept {
  bReadable = bWritable = bError = false;
  if (m_iFd < 0) {
    bError = true;
    return;
  }
  pollfd p{};
  p.fd = m_iFd;
  p.events = POLLIN | POLLOUT;
  int r;
  do {
    r = ::poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0 || (p.revents & POLLNVAL)) {
    bError = true;
    return;
  }
  bReadable = (p.revents & POLLIN) != 0;
  bWritable = (p.revents & POLLOUT) != 0;
  bError = (p.revents & POLLERR) != 0;
}

bool SysTcpSocket::GetPeerAddress(SysNetAddress& rOut) const noexcept {
  if (m_iFd < 0) return false;
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  // The family test refuses local sockets, whose addresses have no octets or port.
  if (::getpeername(m_iFd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
    return false;
  SysNetFromSockaddr(a, rOut);
  return true;
}

bool SysTcpSocket::GetLocalAddress(SysNetAddress& rOut) const noexcept {
  if (m_iFd < 0) return false;
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (::getsockname(m_iFd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
    return false;
  SysNetFromSockaddr(a, rOut);
  return true;
}

// Tells the peer that no more data will come, while this side can still receive.
void SysTcpSocket::ShutdownSend() noexcept {
  if (m_iFd >= 0) ::shutdown(m_iFd, SHUT_WR);
}

namespace {
bool LocalAddress(const char* pszPath, sockaddr_un& a) noexcept {
  if (!pszPath) return false;
  size_t n = std::strlen(pszPath);
  // Equal length is refused too, because the terminator copied below needs the last byte of
  // sun_path.
  if (n == 0 || n >= sizeof(a.sun_path)) return false;
  std::memset(&a, 0, sizeof(a));
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, pszPath, n + 1);
  return true;
}
}  // namespace

bool SysTcpSocket::ListenLocal(const char* pszPath) noexcept {
  sockaddr_un a;
  if (m_iFd >= 0 || !LocalAddress(pszPath, a)) return false;
  struct stat st {};
  if (::lstat(pszPath, &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return false;  // never remove anything but a stale socket
    ::unlink(pszPath);
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  SetCloseOnExec(fd);
  // The mask makes bind create the socket file with no access for group or others. It belongs to
  // the whole process, so it is put back straight after the bind.
  mode_t old = ::umask(077);
  int r = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  ::umask(old);
  if (r != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return false;
  }
  m_iFd = fd;
  return true;
}

bool SysTcpSocket::ConnectLocal(const char* pszPath, int iTimeoutMs) noexcept {
  sockaddr_un a;
  if (m_iFd >= 0 || !LocalAddress(pszPath, a)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  SetCloseOnExec(fd);
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  if (r != 0 && errno != EINPROGRESS && errno != EAGAIN) {
    ::close(fd);
    return false;
  }
  if (r != 0 && SysNetPoll(fd, POLLOUT, POLLHUP, iTimeoutMs) != SysNetResult::kOk) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, flags);
  m_iFd = fd;
  return true;
}

// rOut must be closed on entry and receives the new connection. POLLHUP counts as ready so that a
// listener that was shut down reaches accept, which then fails with EINVAL and gives kClosed.
SysNetResult SysTcpSocket::Accept(SysTcpSocket& rOut, int iTimeoutMs) noexcept {
  if (m_iFd < 0 || rOut.m_iFd >= 0) return SysNetResult::kError;
  SysNetResult w = SysNetPoll(m_iFd, POLLIN, POLLHUP, iTimeoutMs);
  if (w != SysNetResult::kOk) return w;
  for (;;) {
    int fd = ::accept(m_iFd, nullptr, nullptr);
    if (fd >= 0) {
      SetCloseOnExec(fd);
      rOut.m_iFd = fd;
      return SysNetResult::kOk;
    }
    if (errno == EINTR) continue;
    // The waiting connection was gone before it could be taken. The listener is still good, so
    // this reads as a timeout and the caller can simply accept again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return SysNetResult::kTimeout;
    return errno == EINVAL || errno == EBADF ? SysNetResult::kClosed : SysNetResult::kError;
  }
}

bool SysTcpSocket::Connect(const char* pszHost, uint16_t uPort, int iTimeoutMs) noexcept {
  if (m_iFd >= 0 || !pszHost) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uPort);
  // Takes dotted text only; a host name has to go through SysResolveHostName first.
  if (::inet_pton(AF_INET, pszHost, &a.sin_addr) != 1) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  SetCloseOnExec(fd);
  // The socket is non-blocking only while connecting, so that iTimeoutMs can limit the wait; the
  // saved flags are restored on success.
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  if (r != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return false;
  }
  if (r != 0) {
    if (SysNetPoll(fd, POLLOUT, POLLHUP, iTimeoutMs) != SysNetResult::kOk) {
      ::close(fd);
      return false;
    }
    // A refused connection also makes the socket ready, so SO_ERROR decides whether it really came
    // up.
    int err = 0;
    socklen_t len = sizeof(err);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      ::close(fd);
      return false;
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  m_iFd = fd;
  return true;
}

SysNetResult SysTcpSocket::WaitReadable(int iTimeoutMs) const noexcept {
  return SysNetPoll(m_iFd, POLLIN, POLLHUP, iTimeoutMs);
}

SysNetResult SysTcpSocket::WaitWritable(int iTimeoutMs) const noexcept {
  return SysNetPoll(m_iFd, POLLOUT, POLLHUP, iTimeoutMs);
}

SysNetResult SysTcpSocket::Receive(void* pBuffer, size_t uSize, int iTimeoutMs, size_t* pReceived) noexcept {
  if (pReceived) *pReceived = 0;
  SysNetResult w = SysNetPoll(m_iFd, POLLIN, POLLHUP, iTimeoutMs);
  if (w != SysNetResult::kOk) return w;
  // Must be answered before recv, which returns 0 for an empty buffer and would make the peer look
  // closed.
  if (uSize == 0) return SysNetResult::kOk;
  for (;;) {
    ssize_t n = ::recv(m_iFd, pBuffer, uSize, MSG_DONTWAIT);
    if (n > 0) {
      if (pReceived) *pReceived = static_cast<size_t>(n);
      return SysNetResult::kOk;
    }
    // No bytes for a non-empty buffer means that the peer has ended its side in an orderly way.
    if (n == 0) return SysNetResult::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SysNetResult::kTimeout;
    return errno == ECONNRESET ? SysNetResult::kClosed : SysNetResult::kError;
  }
}

SysNetResult SysTcpSocket::Send(const void* pData, size_t uSize, int iTimeoutMs, size_t* pSent) noexcept {
  if (pSent) *pSent = 0;
  SysNetResult w = SysNetPoll(m_iFd, POLLOUT, POLLHUP, iTimeoutMs);
  if (w != SysNetResult::kOk) return w;
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE would by
    // default end the process.
    ssize_t n = ::send(m_iFd, pData, uSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      // May be less than uSize when the send buffer is nearly full; SendAll loops for the rest.
      if (pSent) *pSent = static_cast<size_t>(n);
      return SysNetResult::kOk;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SysNetResult::kTimeout;
    return (errno == EPIPE || errno == ECONNRESET) ? SysNetResult::kClosed : SysNetResult::kError;
  }
}

// The time limit applies to each Send, not to the whole, so a slow peer can stretch the call well
// beyond iTimeoutMs. After a failure part of the data may already be sent, and how much is not
// reported.
SysNetResult SysTcpSocket::SendAll(const void* pData, size_t uSize, int iTimeoutMs) noexcept {
  const char* p = static_cast<const char*>(pData);
  while (uSize > 0) {
    size_t sent = 0;
    SysNetResult r = Send(p, uSize, iTimeoutMs, &sent);
    if (r != SysNetResult::kOk) return r;
    p += sent;
    uSize -= sent;
  }
  return SysNetResult::kOk;
}

// Leaves the bytes in place for the next Receive. 0 can mean no data, a closed peer or an error;
// IsPeerClosed helps to tell them apart.
size_t SysTcpSocket::Peek(void* pBuffer, size_t uSize) const noexcept {
  if (m_iFd < 0 || uSize == 0) return 0;
  ssize_t n = ::recv(m_iFd, pBuffer, uSize, MSG_PEEK | MSG_DONTWAIT);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t SysTcpSocket::BytesAvailable() const noexcept {
  if (m_iFd < 0) return 0;
  int n = 0;
  if (::ioctl(m_iFd, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

bool SysTcpSocket::IsPeerClosed() const noexcept {
  if (m_iFd < 0) return true;
  SysNetResult w = SysNetPoll(m_iFd, POLLIN, POLLHUP, 0);
  if (w == SysNetResult::kTimeout) return false;
  if (w != SysNetResult::kOk) return true;
  // An ended connection is readable too, so one byte is peeked: 0 means the end. Unread data hides
  // the end, so the answer stays false until that data has been received.
  char c;
  ssize_t n = ::recv(m_iFd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return false;
  if (n == 0) return true;
  return !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Tells which port the system chose after Listen was given port 0.
uint16_t SysTcpSocket::LocalPort() const noexcept {
  if (m_iFd < 0) return 0;
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (::getsockname(m_iFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

// Ends both directions but keeps the descriptor, so a wait on this socket wakes up while m_iFd
// stays valid until Close.
void SysTcpSocket::Shutdown() noexcept {
  if (m_iFd >= 0) ::shutdown(m_iFd, SHUT_RDWR);
}

void SysTcpSocket::Close() noexcept {
  if (m_iFd >= 0) {
    ::close(m_iFd);
    // Makes a repeated Close, such as the destructor's, do nothing instead of closing a number
    // that may by then belong to another file.
    m_iFd = -1;
  }
}

}  // namespace sys
