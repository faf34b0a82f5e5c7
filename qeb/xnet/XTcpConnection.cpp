/*
 * Drives one TCP socket through the states closed, connecting, connected, closing and listening
 * without blocking, except in the destructor. Nothing runs in the background: a pending connect or
 * close moves on only when GetState is called, so an owner has to keep polling it. Received bytes
 * enter m_pBuffer through Pump, and Read, GetReadRegions, GetAvailable and IsMessageReady work
 * from that buffer after pumping. Sending bypasses the buffer and goes straight to the socket.
 */
#include "qeb/xnet/XTcpConnection.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/IXDataBuffer.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/base/SysClock.h"

static const QebClassInfo s_XTcpConnectionInfo = {
    "XTcpConnection", 0,      sizeof(XTcpConnection), &CLSID_XTcpConnection, &g_XNetUnit, 0, 0, 0,
    nullptr,          nullptr};
QebClass XTcpConnection::c_class(&s_XTcpConnectionInfo, &XTcpConnection::c_class,
                                 &QebCreateTracked<XTcpConnection>, kCategoryObject, nullptr);

namespace {

// Divides by the ticks in one millisecond, so a clock of 1000000 ticks a second is divided by
// 1000. Used for time differences only.
int64_t TcpNowMs() { return sys::ClockTicks() / (sys::kClockFrequency / 1000); }

void ReportFalse(int iLine) { QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, "false"); }

// Holds the name that Stat hands out. One buffer serves all connections of a thread, so the next
// Stat on that thread overwrites it.
thread_local char t_szStatName[32];

}  // namespace

// The pointer goes back through IXConnection, the base it was made under, before it becomes the
// class. The caller must add the first reference, as Accept does.
XTcpConnection* XTcpConnection::Create() {
  IXUnknown* pUnknown = c_class.CreateInstance();
  return pUnknown ? static_cast<XTcpConnection*>(static_cast<IXConnection*>(pUnknown)) : nullptr;
}

XTcpConnection::XTcpConnection() {
  // The buffer is made by class id when the root object manager knows the
  // class, else straight from its record.
  IXUnknown* pUnknown = nullptr;
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pUnknown = pQebmo->CreateObject(CLSID_XCircularBuffer);
  if (!pUnknown) pUnknown = XCircularBuffer::c_class.CreateInstance();
  if (pUnknown) {
    // A temporary reference keeps the new object alive during the query. On success the reference
    // from QueryInterface stays with m_pBuffer until the destructor; on failure the Release below
    // drops the object.
    pUnknown->AddRef();
    if (SysFailed(pUnknown->QueryInterface(IID_IXDataBuffer, reinterpret_cast<void**>(&m_pBuffer))))
      m_pBuffer = nullptr;
    pUnknown->Release();
  }
}

// Close turns a connected or connecting socket into a closing one and closes a listening one at
// once, so the loop only waits in the closing state. Each GetState call there discards incoming
// bytes until the peer's end is seen.
XTcpConnection::~XTcpConnection() {
  Close();
  // Give the peer a moment to see our end and close its own; a peer that
  // stays silent is cut off after kCloseWaitMs.
  const int64_t start = TcpNowMs();
  while (m_iState != kConnection_Closed && m_Socket.IsOpen()) {
    const int64_t left = kCloseWaitMs - (TcpNowMs() - start);
    if (left <= 0) break;
    if (GetState() == kConnection_Closed) break;
    // Sleeps in slices of at most 50 ms: with 4980 ms gone, only the remaining 20 ms are waited.
    m_Socket.WaitReadable(static_cast<int>(std::min<int64_t>(left, 50)));
  }
  CloseSocket();
  if (m_pAddress) m_pAddress->Release();
  if (m_pBuffer) m_pBuffer->Release();
}

void XTcpConnection::CloseSocket() {
  m_Socket.Close();
  m_iState = kConnection_Closed;
}

// Takes one portion from the socket: with 300 bytes free in the buffer it asks for 300, with 5000
// free for 1024.
void XTcpConnection::Pump() {
  if (!m_pBuffer || !m_Socket.IsOpen()) return;
  const uint32_t room = std::min(m_pBuffer->GetFreeSize(), kPumpBytes);
  // Must return here: a receive of zero bytes could come back as kOk with nothing got, which below
  // counts as the peer's close.
  if (room == 0) return;
  uint8_t scratch[kPumpBytes];
  size_t got = 0;
  const sys::SysNetResult r = m_Socket.Receive(scratch, room, 0, &got);
  if (r == sys::SysNetResult::kTimeout) return;
  if (r == sys::SysNetResult::kOk && got > 0) {
    // Fits whole, because room was limited to the free size; the written count is therefore not
    // asked for.
    m_pBuffer->Write(scratch, static_cast<uint32_t>(got), nullptr);
    return;
  }
  // The peer closed (or the socket failed): end our side and wait for it.
  m_Socket.ShutdownSend();
  m_iState = kConnection_Closing;
}

// Pumps once, so a large request can come back short although more is on its way: from an empty
// buffer, a Read of 2000 gets at most 1024 bytes and S_FALSE.
HRESULT XTcpConnection::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (puRead) *puRead = 0;
  if (m_iState != kConnection_Connected || !m_pBuffer) return E_FAIL;
  Pump();
  uint32_t got = 0;
  m_pBuffer->Read(pBuffer, uSize, &got, true);
  if (puRead) *puRead = got;
  return got == uSize ? S_OK : S_FALSE;
}

// S_OK doesn't mean that everything went out. If the socket takes 1200 of 3000 bytes the result is
// still S_OK with *puWritten 1200, and the caller must send the rest again; a full socket gives
// S_OK with 0.
HRESULT XTcpConnection::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  if (m_iState != kConnection_Connected) return E_FAIL;
  size_t sent = 0;
  const sys::SysNetResult r = m_Socket.Send(pData, uSize, 0, &sent);
  if (r == sys::SysNetResult::kClosed || r == sys::SysNetResult::kError) {
    Close();
    return E_FAIL;
  }
  if (puWritten) *puWritten = static_cast<uint32_t>(sent);
  return S_OK;
}

HRESULT XTcpConnection::Seek(int32_t, uint32_t, uint32_t* puPrevious) {
  if (puPrevious) *puPrevious = 0;
  return E_NOTIMPL;
}

HRESULT XTcpConnection::SetSize(uint32_t) { return E_NOTIMPL; }

// Doesn't pump, so the size covers only bytes already buffered. The name is cut to 31 characters
// and terminated by hand, since strncpy leaves a full buffer unterminated.
HRESULT XTcpConnection::Stat(XStreamStats* pStats) {
  if (m_iState != kConnection_Connected || !pStats) return E_FAIL;
  pStats->uSize = m_pBuffer ? m_pBuffer->GetUsedSize() : 0;
  std::strncpy(t_szStatName, m_pAddress ? m_pAddress->ToString(2) : "", sizeof(t_szStatName) - 1);
  t_szStatName[sizeof(t_szStatName) - 1] = '\0';
  pStats->pszName = t_szStatName;
  pStats->uKind = 2;
  return S_OK;
}

// Checks the class before the cast, then stores a private copy, so later changes to the caller's
// object don't reach the connection. rArgument is the caller's object without an added reference.
// On failure the previous m_pAddress stays.
bool XTcpConnection::SetOwnAddress(IXNetAddress* pAddress, XIp4Address*& rArgument) {
  rArgument = nullptr;
  if (!pAddress || !pAddress->GetClass() || !pAddress->GetClass()->IsKindOf(&XIp4Address::c_class)) {
    ReportFalse(__LINE__);
    return false;
  }
  rArgument = static_cast<XIp4Address*>(pAddress);
  XIp4Address* pOwn = XIp4Address::Create();
  if (!pOwn) return false;
  pOwn->AddRef();
  pOwn->SetOctets(rArgument->GetOctets()[0], rArgument->GetOctets()[1], rArgument->GetOctets()[2],
                  rArgument->GetOctets()[3]);
  pOwn->SetPort(rArgument->GetPort());
  if (m_pAddress) m_pAddress->Release();
  m_pAddress = pOwn;
  return true;
}

// S_OK means only that the attempt has started. Poll GetState until it returns connected, or
// closed if the attempt failed; Read and Write fail until then.
HRESULT XTcpConnection::Connect(IXNetAddress* pAddress) {
  if (m_iState != kConnection_Closed) return E_FAIL;
  XIp4Address* pArgument = nullptr;
  if (!SetOwnAddress(pAddress, pArgument)) return E_POINTER;
  m_Socket.Close();
  sys::SysNetAddress to;
  std::memcpy(to.auOctets, pArgument->GetOctets(), 4);
  to.uPort = pArgument->GetPort();
  const sys::SysNetResult r = m_Socket.StartConnect(to);
  if (r == sys::SysNetResult::kError) {
    CloseSocket();
    return E_FAIL;
  }
  m_iState = kConnection_Connecting;
  return S_OK;
}

// Ends only the sending side, so the peer can still finish; GetState later completes the step to
// closed. A listening socket has no peer to wait for. Closing twice returns E_FAIL and changes
// nothing.
HRESULT XTcpConnection::Close() {
  switch (m_iState) {
    case kConnection_Connected:
    case kConnection_Connecting:
      m_Socket.ShutdownSend();
      m_iState = kConnection_Closing;
      return S_OK;
    case kConnection_Listening:
      CloseSocket();
      return S_OK;
    default:
      return E_FAIL;
  }
}

void XTcpConnection::CloseNow() { CloseSocket(); }

// The stored address keeps the port that was asked for. After listening on port 0, GetAddress
// still says 0 and GetLocalPort gives the real one.
HRESULT XTcpConnection::Listen(IXNetAddress* pAddress) {
  if (m_iState != kConnection_Closed) return E_FAIL;
  XIp4Address* pArgument = nullptr;
  if (!SetOwnAddress(pAddress, pArgument)) return E_POINTER;
  m_Socket.Close();
  sys::SysNetAddress at;
  std::memcpy(at.auOctets, pArgument->GetOctets(), 4);
  at.uPort = pArgument->GetPort();
  if (!m_Socket.ListenOn(at, 5)) {
    CloseSocket();
    return E_FAIL;
  }
  m_iState = kConnection_Listening;
  return S_OK;
}

// Never waits: E_FAIL also means that no peer is waiting yet, so callers poll. The listener keeps
// its own socket and can accept again.
HRESULT XTcpConnection::Accept(IXConnection** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!ppOut) return E_POINTER;
  if (GetState() != kConnection_Listening) return E_FAIL;
  sys::SysTcpSocket accepted;
  if (m_Socket.Accept(accepted, 0) != sys::SysNetResult::kOk) return E_FAIL;
  XTcpConnection* pConnection = Create();
  if (!pConnection) return E_FAIL;
  // This reference passes to the caller through *ppOut.
  pConnection->AddRef();
  pConnection->m_Socket = std::move(accepted);
  sys::SysNetAddress peer;
  XIp4Address* pPeer = XIp4Address::Create();
  if (pPeer) {
    pPeer->AddRef();
    if (pConnection->m_Socket.GetPeerAddress(peer)) {
      pPeer->SetOctets(peer.auOctets[0], peer.auOctets[1], peer.auOctets[2], peer.auOctets[3]);
      pPeer->SetPort(peer.uPort);
    }
    pConnection->m_pAddress = pPeer;
  }
  pConnection->m_iState = kConnection_Connected;
  *ppOut = pConnection;
  return S_OK;
}

// More than a getter: it polls the socket and carries out the state changes that are due.
int32_t XTcpConnection::GetState() {
  bool bReadable = false, bWritable = false, bError = false;
  switch (m_iState) {
    case kConnection_Connected:
      m_Socket.PollNow(bReadable, bWritable, bError);
      if (!bWritable || bError) {
        CloseSocket();
        return m_iState;
      }
      // Pump can find the peer's end and set the state to closing, so the state is read after it.
      if (bReadable) Pump();
      return m_iState;
    case kConnection_Connecting:
      m_Socket.PollNow(bReadable, bWritable, bError);
      // A refused connection shows as writable with an error here.
      if (bError || (bWritable && m_Socket.PendingError() != 0)) {
        CloseSocket();
        return m_iState;
      }
      if (bWritable) m_iState = kConnection_Connected;
      return m_iState;
    // Bytes that still arrive are thrown away, up to 1024 a call, because the peer's end can only
    // be seen behind them. A receive with neither data nor a timeout is that end.
    case kConnection_Closing: {
      m_Socket.PollNow(bReadable, bWritable, bError);
      if (bReadable) {
        uint8_t scratch[kPumpBytes];
        size_t got = 0;
        const sys::SysNetResult r = m_Socket.Receive(scratch, sizeof(scratch), 0, &got);
        if (r == sys::SysNetResult::kOk && got > 0) return m_iState;
        if (r == sys::SysNetResult::kTimeout) return m_iState;
        CloseSocket();
        return m_iState;
      }
      if (bError) CloseSocket();
      return m_iState;
    }
    case kConnection_Listening:
    case kConnection_Closed:
      return m_iState;
    default:
      ReportFalse(__LINE__);
      return m_iState;
  }
}

// Gives direct access to the buffered bytes, in two pieces when they wrap round the end of the
// circular buffer. They stay buffered until Skip consumes them.
HRESULT XTcpConnection::GetReadRegions(const void** ppFirst, uint32_t* puFirstSize, const void** ppSecond,
                                       uint32_t* puSecondSize) {
  if (m_iState != kConnection_Connected || !m_pBuffer) return E_FAIL;
  Pump();
  return m_pBuffer->GetReadRegions(ppFirst, puFirstSize, ppSecond, puSecondSize);
}

// Has no state check, so bytes obtained from GetReadRegions can still be consumed if its Pump
// moved the connection to closing.
HRESULT XTcpConnection::Skip(uint32_t uSize, uint32_t* puSkipped) {
  if (puSkipped) *puSkipped = 0;
  if (!m_pBuffer) return E_FAIL;
  return m_pBuffer->Consume(uSize, puSkipped);
}

uint32_t XTcpConnection::GetAvailable() {
  if (m_iState != kConnection_Connected || !m_pBuffer) return 0;
  Pump();
  return m_pBuffer->GetUsedSize();
}

// Looks for a message led by a 4-byte length, lowest byte first, that doesn't count itself: 2C 01
// 00 00 means 300, so 304 bytes must be buffered. While not connected *puLength is left untouched.
bool XTcpConnection::IsMessageReady(uint32_t* puLength) {
  if (m_iState != kConnection_Connected || !m_pBuffer) return false;
  if (GetAvailable() < 4) {
    if (puLength) *puLength = 0;
    return false;
  }
  Pump();
  uint8_t prefix[4] = {0, 0, 0, 0};
  uint32_t uReadBytes = 0;
  // The false leaves the prefix in the buffer, so the reader of the message has to take it too.
  m_pBuffer->Read(prefix, 4, &uReadBytes, false);
  QEB_ASSERT(uReadBytes == sizeof(uint32_t));
  const uint32_t uLength = static_cast<uint32_t>(prefix[0]) | (static_cast<uint32_t>(prefix[1]) << 8) |
                           (static_cast<uint32_t>(prefix[2]) << 16) |
                           (static_cast<uint32_t>(prefix[3]) << 24);
  if (puLength) *puLength = uLength;
  // Added in 64 bits, because a length of 0xFFFFFFFF plus 4 would wrap to 3 and look ready.
  return static_cast<uint64_t>(GetAvailable()) >= static_cast<uint64_t>(uLength) + 4;
}
