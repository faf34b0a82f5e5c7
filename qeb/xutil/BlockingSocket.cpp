#include "qeb/xutil/BlockingSocket.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kSliceMs = 100;
}

sys::SysNetResult BlockingSocket::WaitFor(bool bRead, int iTimeoutSeconds) {
  long long remaining = static_cast<long long>(iTimeoutSeconds) * 1000;
  for (;;) {
    if (m_pCancel && m_pCancel->load()) return sys::SysNetResult::kTimeout;
    int slice = static_cast<int>(std::min<long long>(remaining, kSliceMs));
    sys::SysNetResult r = bRead ? m_Socket.WaitReadable(slice) : m_Socket.WaitWritable(slice);
    if (r != sys::SysNetResult::kTimeout) return r;
    remaining -= slice;
    if (remaining <= 0) return sys::SysNetResult::kTimeout;
  }
}

size_t BlockingSocket::Receive(char* pBuffer, size_t uSize, int iTimeoutSeconds) {
  sys::SysNetResult w = WaitFor(true, iTimeoutSeconds);
  if (w == sys::SysNetResult::kTimeout) throw XBlockingSocketException("Receive timeout");
  if (w == sys::SysNetResult::kError) throw XBlockingSocketException("Receive");
  size_t got = 0;
  sys::SysNetResult r = m_Socket.Receive(pBuffer, uSize, 0, &got);
  if (r == sys::SysNetResult::kClosed) return 0;
  if (r == sys::SysNetResult::kTimeout) return 0;
  if (r != sys::SysNetResult::kOk) throw XBlockingSocketException("Receive");
  return got;
}

size_t BlockingSocket::Send(const char* pData, size_t uSize, int iTimeoutSeconds) {
  sys::SysNetResult w = WaitFor(false, iTimeoutSeconds);
  if (w == sys::SysNetResult::kTimeout) throw XBlockingSocketException("Send timeout");
  if (w != sys::SysNetResult::kOk) throw XBlockingSocketException("Send");
  size_t sent = 0;
  sys::SysNetResult r = m_Socket.Send(pData, uSize, 0, &sent);
  if (r == sys::SysNetResult::kTimeout) return 0;
  if (r != sys::SysNetResult::kOk) throw XBlockingSocketException("Send");
  return sent;
}

void BlockingSocket::Write(const char* pData, size_t uSize, int iTimeoutSeconds) {
  while (uSize > 0) {
    size_t sent = Send(pData, uSize, iTimeoutSeconds);
    pData += sent;
    uSize -= sent;
  }
}

void BlockingSocket::WriteLine(const std::string& text) {
  std::string line = text + "\r\n";
  Write(line.data(), line.size(), 10);
}

size_t BlockingSocket::ReadLine(char* pOut, size_t uSize, int iTimeoutSeconds) {
  if (!pOut || uSize == 0) return 0;
  char* pLf = static_cast<char*>(std::memchr(m_pReadBuf, '\n', m_uReadCount));
  while (!pLf && m_uReadCount < kReadBufferSize) {
    size_t got = Receive(m_pReadBuf + m_uReadCount, kReadBufferSize - m_uReadCount, iTimeoutSeconds);
    if (got == 0) throw XBlockingSocketException("ReadHeaderLine");
    try {
      Write(m_pReadBuf + m_uReadCount, got, iTimeoutSeconds);
    } catch (const XBlockingSocketException& e) {
      throw XBlockingSocketException(std::string("ReadHeaderLine::write: ") + e.what());
    }
    m_uReadCount += got;
    pLf = static_cast<char*>(std::memchr(m_pReadBuf, '\n', m_uReadCount));
  }
  // A full buffer without a line feed hands out its bytes as one piece.
  size_t consumed = pLf ? static_cast<size_t>(pLf - m_pReadBuf) + 1 : m_uReadCount;
  size_t lineLength = pLf ? static_cast<size_t>(pLf - m_pReadBuf) : m_uReadCount;
  if (pLf && lineLength > 0 && m_pReadBuf[lineLength - 1] == '\r') --lineLength;
  size_t copied = std::min(lineLength, uSize - 1);
  std::memcpy(pOut, m_pReadBuf, copied);
  pOut[copied] = '\0';
  std::memmove(m_pReadBuf, m_pReadBuf + consumed, m_uReadCount - consumed);
  m_uReadCount -= consumed;
  return copied;
}

size_t BlockingSocket::ReadResponse(char* pOut, size_t uSize, int iTimeoutSeconds) {
  size_t total = std::min(m_uReadCount, uSize);
  std::memcpy(pOut, m_pReadBuf, total);
  std::memmove(m_pReadBuf, m_pReadBuf + total, m_uReadCount - total);
  m_uReadCount -= total;
  while (total < uSize) {
    size_t got = Receive(pOut + total, std::min(uSize - total, kReadBufferSize), iTimeoutSeconds);
    if (got == 0) break;
    total += got;
  }
  return total;
}

void BlockingSocket::Close() {
  m_Socket.Close();
  m_uReadCount = 0;
}
