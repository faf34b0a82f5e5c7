// A TCP connection with blocking, time-limited operations that raise
// XBlockingSocketException on failure. Used by the telnet console.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "sys/net/SysTcpSocket.h"

// Carries the name of the failed operation ("Receive timeout", "Send", ...).
class XBlockingSocketException : public std::runtime_error {
 public:
  explicit XBlockingSocketException(const std::string& sOperation) : std::runtime_error(sOperation) {}
};

class BlockingSocket {
 public:
  static constexpr size_t kReadBufferSize = 1024;

  BlockingSocket() = default;
  explicit BlockingSocket(sys::SysTcpSocket socket) : m_Socket(std::move(socket)) {}

  bool IsOpen() const { return m_Socket.IsOpen(); }
  sys::SysTcpSocket& Socket() { return m_Socket; }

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

  // Copies what the buffer holds, then receives until uSize bytes or a
  // receive delivers nothing; returns the total.
  size_t ReadResponse(char* pOut, size_t uSize, int iTimeoutSeconds);

  void Close();

 private:
  sys::SysNetResult WaitFor(bool bRead, int iTimeoutSeconds);

  sys::SysTcpSocket m_Socket;
  const std::atomic<bool>* m_pCancel = nullptr;
  char m_pReadBuf[kReadBufferSize] = {};
  size_t m_uReadCount = 0;
};
