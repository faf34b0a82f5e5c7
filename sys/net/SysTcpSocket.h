// A stream socket over POSIX sockets: TCP, or local (Unix-domain) for
// same-machine tools.
//
// Every wait has a time-out in milliseconds (0 = look without waiting,
// negative = wait without limit). Sends use MSG_NOSIGNAL, so a peer that
// closed its end can never raise SIGPIPE in this process. Listening sockets
// bind to the loopback address only unless the caller asks otherwise: the
// services built on this layer are developer aids without a login.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sys/net/SysNetAddress.h"

namespace sys {

enum class SysNetResult : int32_t {
  kOk = 0,
  kTimeout = 1,  // nothing happened within the time-out
  kClosed = 2,   // the peer closed its end (or the socket was closed)
  kError = 3,    // a socket error; the socket should be closed
};

class SysTcpSocket {
 public:
  SysTcpSocket() noexcept = default;
  ~SysTcpSocket();
  SysTcpSocket(SysTcpSocket&& other) noexcept;
  SysTcpSocket& operator=(SysTcpSocket&& other) noexcept;
  SysTcpSocket(const SysTcpSocket&) = delete;
  SysTcpSocket& operator=(const SysTcpSocket&) = delete;

  bool IsOpen() const noexcept { return m_iFd >= 0; }

  // Listens on 127.0.0.1 (or every address when bLoopbackOnly is false) and
  // the given port; port 0 picks a free one (see LocalPort).
  bool Listen(uint16_t uPort, int iBacklog, bool bLoopbackOnly = true) noexcept;

  // Listens on the given address and port (port 0 picks a free one). The
  // caller decides the address; developer services pass the loopback one.
  bool ListenOn(const SysNetAddress& address, int iBacklog) noexcept;

  // Starts connecting without waiting; the socket stays non-blocking.
  // kOk: connected at once; kTimeout: in progress (WaitWritable and
  // PendingError tell the outcome); kError: refused at once.
  SysNetResult StartConnect(const SysNetAddress& address) noexcept;
  // The socket's pending error (0 when none; -1 when it cannot be read).
  int PendingError() const noexcept;

  // One look without waiting: readable, writable, failed (error or hang-up
  // with nothing left to read is reported through bError).
  void PollNow(bool& bReadable, bool& bWritable, bool& bError) const noexcept;

  // The peer's / our own address and port; false when there is none.
  bool GetPeerAddress(SysNetAddress& rOut) const noexcept;
  bool GetLocalAddress(SysNetAddress& rOut) const noexcept;

  // Ends our sending (the peer sees the end of the stream).
  void ShutdownSend() noexcept;

  // Listens on a local (Unix-domain) stream socket at the path, readable and
  // writable by this user only; a stale socket file at the path is replaced.
  bool ListenLocal(const char* pszPath) noexcept;
  // Connects to a local stream socket, waiting up to iTimeoutMs.
  bool ConnectLocal(const char* pszPath, int iTimeoutMs) noexcept;

  // Takes one pending connection, waiting up to iTimeoutMs.
  SysNetResult Accept(SysTcpSocket& rOut, int iTimeoutMs) noexcept;

  // Connects to host (dotted IPv4 text) and port, waiting up to iTimeoutMs.
  bool Connect(const char* pszHost, uint16_t uPort, int iTimeoutMs) noexcept;

  // Waits until the socket is readable / writable.
  SysNetResult WaitReadable(int iTimeoutMs) const noexcept;
  SysNetResult WaitWritable(int iTimeoutMs) const noexcept;

  // Receives up to uSize bytes after waiting up to iTimeoutMs; *pReceived is
  // the count (kClosed when the peer closed its end).
  SysNetResult Receive(void* pBuffer, size_t uSize, int iTimeoutMs, size_t* pReceived) noexcept;

  // One send call (after waiting up to iTimeoutMs for room); *pSent is the count.
  SysNetResult Send(const void* pData, size_t uSize, int iTimeoutMs, size_t* pSent) noexcept;

  // Sends until every byte is out, waiting up to iTimeoutMs before each send.
  SysNetResult SendAll(const void* pData, size_t uSize, int iTimeoutMs) noexcept;

  // Copies up to uSize waiting bytes without taking them (never waits);
  // returns the count (0 when nothing waits or on error).
  size_t Peek(void* pBuffer, size_t uSize) const noexcept;

  // Bytes waiting to be read without blocking (0 on error).
  size_t BytesAvailable() const noexcept;

  // True when the peer has closed its end and nothing is left to read, or
  // the socket has failed.
  bool IsPeerClosed() const noexcept;

  // Port the socket is bound to (0 when not bound).
  uint16_t LocalPort() const noexcept;

  // Wakes another thread blocked on this socket (accept/receive), without
  // releasing the descriptor.
  void Shutdown() noexcept;

  void Close() noexcept;

  int Handle() const noexcept { return m_iFd; }

 private:
  int m_iFd = -1;
};

}  // namespace sys
