/*
 * Wraps a TCP stream and a datagram socket in blocking calls that report failure by throwing
 * XBlockingSocketException. Create picks the kind; a stream then goes through Bind, Listen and
 * Accept, or through Connect, before data can move. Long waits are cut into short slices so that
 * the cancel flag behind m_pCancel is noticed between them. ReadLine and ReadResponse share
 * m_pReadBuf and m_uReadCount, so bytes that arrive behind a line are kept for the next read.
 */
#include "qeb/xutil/BlockingSocket.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace {
// The longest single wait in the sliced loops, and so roughly how long a raised cancel flag can go
// unnoticed there.
constexpr int kSocketSliceMs = 100;
constexpr int kConnectTimeoutMs = 10000;

void Report(int iLine, const char* pszText) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszText);
}
}  // namespace

// For a stream only the type is recorded here; the underlying socket is opened later by Listen or
// Connect. A datagram socket is opened at once, and m_eType is set after that, so a failed open
// leaves the object uncreated.
void BlockingSocket::Create(SocketType eType) {
  if (m_eType != 0 || m_Socket.IsOpen() || m_Datagram.IsOpen()) {
    Report(__LINE__, "m_hSocket == 0");
    throw XBlockingSocketException("Create");
  }
  if (eType == kDatagram) {
    if (!m_Datagram.Open()) throw XBlockingSocketException("Create");
  } else if (eType != kStream) {
    throw XBlockingSocketException("Create");
  }
  m_eType = eType;
  m_bBound = false;
}

// A datagram socket is bound right away. A stream merely remembers the address, which Listen hands
// to ListenOn.
void BlockingSocket::Bind(const sys::SysNetAddress& address) {
  if (m_eType == kDatagram) {
    if (!m_Datagram.Bind(address)) throw XBlockingSocketException("Bind");
    return;
  }
  if (m_eType != kStream || m_Socket.IsOpen()) throw XBlockingSocketException("Bind");
  m_BindAddress = address;
  m_bBound = true;
}

void BlockingSocket::Listen() {
  if (m_eType != kStream || m_Socket.IsOpen()) throw XBlockingSocketException("Listen");
  if (!m_bBound) throw XBlockingSocketException("Listen");
  // Binding and listening happen in this one call, which is why its failure is reported as "Bind".
  if (!m_Socket.ListenOn(m_BindAddress, 5)) throw XBlockingSocketException("Bind");
}

// Waits without an overall time limit. False means the cancel flag was raised or the listening
// socket was closed; other failures throw. rConnect must not be open, and its cancel pointer is
// left as it was.
bool BlockingSocket::Accept(BlockingSocket& rConnect) {
  if (!m_Socket.IsOpen()) {
    Report(__LINE__, "m_hSocket != 0");
    throw XBlockingSocketException("Accept");
  }
  if (rConnect.IsOpen()) {
    Report(__LINE__, "sConnect.m_hSocket == 0");
    throw XBlockingSocketException("Accept");
  }
  for (;;) {
    if (m_pCancel && m_pCancel->load()) return false;
    sys::SysTcpSocket accepted;
    const sys::SysNetResult r = m_Socket.Accept(accepted, kSocketSliceMs);
    if (r == sys::SysNetResult::kTimeout) continue;
    if (r == sys::SysNetResult::kClosed) return false;
    if (r != sys::SysNetResult::kOk) throw XBlockingSocketException("Accept");
    rConnect.m_Socket = std::move(accepted);
    rConnect.m_eType = kStream;
    // Bytes left from an earlier use of rConnect must not be read as part of the new connection.
    rConnect.m_uReadCount = 0;
    return true;
  }
}

void BlockingSocket::Connect(const sys::SysNetAddress& address) {
  if (m_eType != kStream || m_Socket.IsOpen()) throw XBlockingSocketException("Connect");
  if (!m_Socket.Connect(sys::SysFormatIpv4(address.auOctets).c_str(), address.uPort, kConnectTimeoutMs))
    throw XBlockingSocketException("Connect");
}

size_t BlockingSocket::ReceiveDatagram(char* pBuffer, size_t uSize, sys::SysNetAddress& rFrom,
                                       int iTimeoutSeconds) {
  if (!m_Datagram.IsOpen()) throw XBlockingSocketException("ReceiveDatagram");
  // Widened before multiplying: 3,000,000 seconds give 3,000,000,000 ms, which a 32-bit int cannot
  // hold.
  long long remaining = static_cast<long long>(iTimeoutSeconds) * 1000;
  for (;;) {
    // A cancel reaches the caller as the same exception text as a timeout.
    if (m_pCancel && m_pCancel->load()) throw XBlockingSocketException("Receive timeout");
    // The clamp to 0 turns a zero or negative timeout into one poll without waiting.
    const int slice = static_cast<int>(std::min<long long>(std::max<long long>(remaining, 0), kSocketSliceMs));
    size_t got = 0;
    const sys::SysNetResult r = m_Datagram.ReceiveFrom(pBuffer, uSize, &rFrom, slice, &got);
    if (r == sys::SysNetResult::kOk) return got;
    if (r != sys::SysNetResult::kTimeout) throw XBlockingSocketException("ReceiveDatagram");
    remaining -= slice;
    if (remaining <= 0) throw XBlockingSocketException("Receive timeout");
  }
}

// Makes a single attempt with the whole timeout, so unlike ReceiveDatagram it does not look at the
// cancel flag.
size_t BlockingSocket::SendDatagram(const char* pData, size_t uSize, const sys::SysNetAddress& to,
                                    int iTimeoutSeconds) {
  if (!m_Datagram.IsOpen()) throw XBlockingSocketException("SendDatagram");
  size_t sent = 0;
  const sys::SysNetResult r = m_Datagram.SendTo(pData, uSize, to, iTimeoutSeconds * 1000, &sent);
  if (r == sys::SysNetResult::kTimeout) throw XBlockingSocketException("Send timeout");
  if (r != sys::SysNetResult::kOk) throw XBlockingSocketException("SendDatagram");
  return sent;
}

sys::SysNetAddress BlockingSocket::GetPeerName() const {
  sys::SysNetAddress a;
  if (!m_Socket.GetPeerAddress(a)) throw XBlockingSocketException("GetPeerName");
  return a;
}

sys::SysNetAddress BlockingSocket::GetSockName() const {
  sys::SysNetAddress a;
  const bool bOk = m_Datagram.IsOpen() ? m_Datagram.GetLocalAddress(a) : m_Socket.GetLocalAddress(a);
  if (!bOk) throw XBlockingSocketException("GetSockName");
  return a;
}

sys::SysNetAddress BlockingSocket::GetHostByName(const char* pszName, uint16_t uPort) {
  sys::SysNetAddress a;
  if (!sys::SysResolveHostName(pszName, a.auOctets)) throw XBlockingSocketException("GetHostByName");
  a.uPort = uPort;
  return a;
}

std::string BlockingSocket::GetHostByAddr(const sys::SysNetAddress& address) {
  std::string name;
  if (!sys::SysResolveHostAddress(address.auOctets, name)) throw XBlockingSocketException("GetHostByAddr");
  return name;
}

// Waits until the stream is readable or writable, and returns kTimeout for a cancel as well as for
// time running out. With 1 second, remaining falls from 1000 in steps of 100, giving ten waits;
// with 0 there is one poll.
sys::SysNetResult BlockingSocket::WaitFor(bool bRead, int iTimeoutSeconds) {
  long long remaining = static_cast<long long>(iTimeoutSeconds) * 1000;
  for (;;) {
    if (m_pCancel && m_pCancel->load()) return sys::SysNetResult::kTimeout;
    int slice = static_cast<int>(std::min<long long>(remaining, kSocketSliceMs));
    sys::SysNetResult r = bRead ? m_Socket.WaitReadable(slice) : m_Socket.WaitWritable(slice);
    if (r != sys::SysNetResult::kTimeout) return r;
    remaining -= slice;
    if (remaining <= 0) return sys::SysNetResult::kTimeout;
  }
}

// Returns 0 when the peer has closed, or when nothing could be read although the wait succeeded;
// time running out in the wait throws instead.
size_t BlockingSocket::Receive(char* pBuffer, size_t uSize, int iTimeoutSeconds) {
  sys::SysNetResult w = WaitFor(true, iTimeoutSeconds);
  if (w == sys::SysNetResult::kTimeout) throw XBlockingSocketException("Receive timeout");
  if (w == sys::SysNetResult::kError) throw XBlockingSocketException("Receive");
  size_t got = 0;
  // WaitFor has already done the waiting, so this call gets a timeout of 0. A kClosed from the
  // wait also falls through to here.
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

// Send may take only part of the data, so the rest is offered again: of 1000 bytes with 600 taken,
// the next pass sends 400. The timeout starts anew for each Send and does not bound the whole
// write.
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

// Moves one line out of pBuffer without its ending and closes the gap. With "GET\r\nX" (rCount 6),
// consumed is 5, lineLength drops from 4 to 3, "GET" is copied and "X" stays with rCount 1. False
// means that no full line is there yet or that the arguments are unusable.
bool BlockingSocket::TakeLine(char* pBuffer, size_t& rCount, size_t uCapacity, char* pOut, size_t uSize,
                              size_t& rCopied) {
  rCopied = 0;
  if (!pBuffer || !pOut || uSize == 0 || rCount > uCapacity) return false;
  char* pLf = static_cast<char*>(std::memchr(pBuffer, '\n', rCount));
  if (!pLf && rCount < uCapacity) return false;
  // A full buffer without a line feed hands out its bytes as one piece.
  const size_t consumed = pLf ? static_cast<size_t>(pLf - pBuffer) + 1 : rCount;
  size_t lineLength = pLf ? static_cast<size_t>(pLf - pBuffer) : rCount;
  if (pLf && lineLength > 0 && pBuffer[lineLength - 1] == '\r') --lineLength;
  // One byte is kept for the terminating zero. A longer line is cut, and its tail is lost because
  // consumed covers the whole line.
  const size_t copied = std::min(lineLength, uSize - 1);
  std::memcpy(pOut, pBuffer, copied);
  pOut[copied] = '\0';
  // The ranges may overlap, which memmove allows and memcpy does not.
  std::memmove(pBuffer, pBuffer + consumed, rCount - consumed);
  rCount -= consumed;
  rCopied = copied;
  return true;
}

size_t BlockingSocket::ReadLine(char* pOut, size_t uSize, int iTimeoutSeconds) {
  if (!pOut || uSize == 0) return 0;
  size_t copied = 0;
  while (!TakeLine(m_pReadBuf, m_uReadCount, kReadBufferSize, pOut, uSize, copied)) {
    // New bytes go behind those already held. There is room for at least one, since TakeLine
    // empties a full buffer even without a line feed.
    size_t got = Receive(m_pReadBuf + m_uReadCount, kReadBufferSize - m_uReadCount, iTimeoutSeconds);
    if (got == 0) throw XBlockingSocketException("ReadHeaderLine");
    try {
      // The bytes just received are sent back to the peer, before they are counted as held.
      Write(m_pReadBuf + m_uReadCount, got, iTimeoutSeconds);
    } catch (const XBlockingSocketException& e) {
      throw XBlockingSocketException(std::string("ReadHeaderLine::write: ") + e.what());
    }
    m_uReadCount += got;
  }
  return copied;
}

// Reads until uSize bytes are there or Receive returns 0, and adds no terminating zero. Bytes left
// over by ReadLine come first: with 300 held and uSize 1000, those are copied and up to 700 more
// are received. A timeout throws, even after part of the data has arrived.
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

// Closing an unopened object is reported, yet the reset still runs. Afterwards Create can be
// called again, and a listening stream needs a new Bind because m_bBound is cleared.
void BlockingSocket::Close() {
  if (!IsOpen()) Report(__LINE__, "m_hSocket != 0");
  m_Socket.Close();
  m_Datagram.Close();
  m_eType = 0;
  m_bBound = false;
  m_uReadCount = 0;
}
