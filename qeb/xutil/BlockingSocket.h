// A socket with blocking, time-limited operations that raise
// XBlockingSocketException on failure: a TCP connection (or listener), or a
// datagram socket. Used by the telnet console.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "sys/net/SysNetAddress.h"
#include "sys/net/SysTcpSocket.h"
#include "sys/net/SysUdpSocket.h"

// Carries the name of the failed operation ("Receive timeout", "Send", ...).
class XBlockingSocketException : public std::runtime_error {
 public:
  explicit XBlockingSocketException(const std::string& sOperation) : std::runtime_error(sOperation) {}
};

class BlockingSocket {
 public:
  static constexpr size_t kReadBufferSize = 1024;
  enum SocketType { kStream = 1, kDatagram = 2 };

  BlockingSocket() = default;
  explicit BlockingSocket(sys::SysTcpSocket socket) : m_Socket(std::move(socket)), m_eType(kStream) {}

  bool IsOpen() const { return m_Socket.IsOpen() || m_Datagram.IsOpen() || m_eType != 0; }
  sys::SysTcpSocket& Socket() { return m_Socket; }

  // Makes a socket of the type ("m_hSocket == 0" is reported when one is
  // open already; "Create" when the system refuses).
  void Create(SocketType eType);
  // Binds to the address. A stream socket is bound when it starts to listen
  // (Listen then raises "Bind" for an address that cannot be bound).
  void Bind(const sys::SysNetAddress& address);
  // Listens with a backlog of 5 ("Listen", or "Bind" as above).
  void Listen();
  // Takes one connection into rConnect, which must be empty ("m_hSocket !=
  // 0", "sConnect.m_hSocket == 0" are reported otherwise). Waits until a
  // connection comes; false when the wait was cancelled or the listener
  // was shut down. "Accept" on failure.
  bool Accept(BlockingSocket& rConnect);
  // Connects a stream socket made by Create ("Connect"; waits up to 10 s).
  void Connect(const sys::SysNetAddress& address);

  // One datagram into pBuffer (cut to uSize), its sender in rFrom.
  size_t ReceiveDatagram(char* pBuffer, size_t uSize, sys::SysNetAddress& rFrom, int iTimeoutSeconds);
  // One datagram to the address; returns the count sent.
  size_t SendDatagram(const char* pData, size_t uSize, const sys::SysNetAddress& to, int iTimeoutSeconds);

  // The connected peer's address ("GetPeerName") and our own ("GetSockName").
  sys::SysNetAddress GetPeerName() const;
  sys::SysNetAddress GetSockName() const;
  // The first IPv4 address of a name, with the port ("GetHostByName").
  static sys::SysNetAddress GetHostByName(const char* pszName, uint16_t uPort);
  // The registered name of an address ("GetHostByAddr").
  static std::string GetHostByAddr(const sys::SysNetAddress& address);

  // An optional flag that, once set, ends any wait with "Receive timeout".
  void SetCancelFlag(const std::atomic<bool>* pCancel) { m_pCancel = pCancel; }

  // Receives up to uSize bytes, waiting up to iTimeoutSeconds for data;
  // returns the count (0 when the peer closed).
  size_t Receive(char* pBuffer, size_t uSize, int iTimeoutSeconds);
  // One send after waiting up to iTimeoutSeconds for room.
  size_t Send(const char* pData, size_t uSize, int iTimeoutSeconds);
  // Sends until every byte is out.
  void Write(const char* pData, size_t uSize, int iTimeoutSeconds);
  // The text followed by "\r\n" (10-second time-out).
  void WriteLine(const std::string& text);

  // Reads one line into pOut (cut to uSize - 1 bytes and terminated, without
  // its line ending), echoing received bytes back to the peer. A line may end
  // with "\r\n" or a bare "\n". Bytes after the line stay for the next call.
  // A line longer than the internal buffer is returned in pieces.
  size_t ReadLine(char* pOut, size_t uSize, int iTimeoutSeconds);
  // The line-taking step of ReadLine on a read buffer of rCount bytes (of
  // uCapacity): when it holds a line feed, or is full, the first line (or
  // the whole buffer) is copied to pOut as ReadLine does, removed from the
  // buffer, and its copied length stored in rCopied. False when the buffer
  // needs more bytes first.
  static bool TakeLine(char* pBuffer, size_t& rCount, size_t uCapacity, char* pOut, size_t uSize, size_t& rCopied);

  // Copies what the buffer holds, then receives until uSize bytes or a
  // receive delivers nothing; returns the total.
  size_t ReadResponse(char* pOut, size_t uSize, int iTimeoutSeconds);

  // Reports "m_hSocket != 0" when nothing is open.
  void Close();

 private:
  sys::SysNetResult WaitFor(bool bRead, int iTimeoutSeconds);

  sys::SysTcpSocket m_Socket;
  sys::SysUdpSocket m_Datagram;
  int m_eType = 0;  // 0 none, else the SocketType made
  bool m_bBound = false;
  sys::SysNetAddress m_BindAddress;
  const std::atomic<bool>* m_pCancel = nullptr;
  char m_pReadBuf[kReadBufferSize] = {};
  size_t m_uReadCount = 0;
};
