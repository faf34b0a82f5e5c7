#include "qeb/xutil/XEventLogPipeConnection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xutil/XUtilUnit.h"

static const QebClassInfo s_XEventLogPipeConnectionInfo = {"XEventLogPipeConnection",
                                                           0,
                                                           sizeof(XEventLogPipeConnection),
                                                           &CLSID_XEventLogPipeConnection,
                                                           &g_XUtilUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
QebClass XEventLogPipeConnection::c_class(&s_XEventLogPipeConnectionInfo, &XEventLogPipeConnection::c_class,
                                          &QebCreateTracked<XEventLogPipeConnection>, kCategoryObject,
                                          nullptr);

namespace {

constexpr int kConnectWaitMs = 20000;
constexpr int kPipeSendTimeoutMs = 2000;
constexpr uint32_t kPipeMaxNameLength = 255;
// A packet buffer never goes below room for a header and one small record,
// nor above what a 16-bit payload size and sane memory use allow.
constexpr uint32_t kMinBufferSize = 1024;
constexpr uint32_t kMaxBufferSize = 16u << 20;

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

int ReadSetting(const char* pszName, int iDefault) {
  int v = iDefault;
  QebConfigGetInt(pszName, &v);
  return v;
}

}  // namespace

XEventLogPipeConnection* XEventLogPipeConnection::Create() {
  IXUnknown* pUnknown = c_class.CreateInstance();
  return pUnknown ? static_cast<XEventLogPipeConnection*>(static_cast<IXEventLogPipeConnection*>(pUnknown))
                  : nullptr;
}

XEventLogPipeConnection::XEventLogPipeConnection() {
  SetLimits(static_cast<uint32_t>(ReadSetting("QEB.EventLog.Pipe.MaxSendInterval", 1000)),
            static_cast<uint32_t>(ReadSetting("QEB.EventLog.Pipe.MaxPacketSize", 100)),
            static_cast<uint32_t>(ReadSetting("QEB.EventLog.Pipe.BufferSize", 51200)));
}

XEventLogPipeConnection::~XEventLogPipeConnection() { Stop(); }

void XEventLogPipeConnection::SetLimits(uint32_t uMaxSendInterval, uint32_t uMaxPacketSize,
                                        uint32_t uBufferSize) {
  m_uMaxSendInterval = uMaxSendInterval;
  m_uMaxPacketSize = uMaxPacketSize;
  if (uBufferSize < kMinBufferSize) uBufferSize = kMinBufferSize;
  if (uBufferSize > kMaxBufferSize) uBufferSize = kMaxBufferSize;
  if (m_uUsed == kHeaderBytes) m_uBufferSize = uBufferSize;  // never shrink a packet being built
}

std::string XEventLogPipeConnection::PipePath(const char* pszName) {
  if (!pszName || !*pszName) return std::string();
  for (const char* p = pszName; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return std::string();
  }
  if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) return std::string();
  std::string dir;
  const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (pszRuntime && *pszRuntime == '/') {
    dir = pszRuntime;
  } else {
    dir = "/tmp/qeb-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      return std::string();
  }
  return dir + "/" + pszName;
}

HRESULT XEventLogPipeConnection::Start(const char* pszName, bool bWait) {
  if (m_Listener.IsOpen()) return E_FAIL;
  m_bWait = bWait;
  m_sPath = PipePath(pszName);
  if (m_sPath.empty() || !m_Listener.ListenLocal(m_sPath.c_str())) {
    m_sPath.clear();
    return 1;
  }
  m_uLastSend = QebGetTimeMs();
  m_Buffer.assign(m_uBufferSize, 0);
  m_uUsed = kHeaderBytes;
  m_uRecords = 0;
  m_uNamesSent = 0;
  XEventLog::SetCallback(this);
  return S_OK;
}

HRESULT XEventLogPipeConnection::Stop() {
  if (!m_Listener.IsOpen()) return 1;
  if (m_uRecords > 0) SendPacket();
  m_Client.Close();
  m_Listener.Close();
  ::unlink(m_sPath.c_str());
  if (XEventLog::GetCallback() == this) XEventLog::SetCallback(nullptr);
  return S_OK;
}

bool XEventLogPipeConnection::TryConnect() {
  if (m_Client.IsOpen()) {
    if (!m_Client.IsPeerClosed()) return true;
    m_Client.Close();  // the viewer left; a new one starts with names again
  }
  if (!m_Listener.IsOpen()) return false;
  if (m_Listener.Accept(m_Client, m_bWait ? kConnectWaitMs : 0) != sys::SysNetResult::kOk) return false;
  m_uUsed = kHeaderBytes;
  m_uRecords = 0;
  m_uNamesSent = 0;
  m_uLastSend = QebGetTimeMs();
  return true;
}

bool XEventLogPipeConnection::Fits(uint32_t uBytes) const { return m_uUsed + uBytes < m_uBufferSize; }

void XEventLogPipeConnection::Append(const void* pData, uint32_t uSize) {
  if (uSize) std::memcpy(m_Buffer.data() + m_uUsed, pData, uSize);
  m_uUsed += uSize;
}

void XEventLogPipeConnection::SendIfDue() {
  const uint64_t now = QebGetTimeMs();
  if (now - m_uLastSend > m_uMaxSendInterval || m_uRecords >= m_uMaxPacketSize ||
      m_uUsed + 512 >= m_uBufferSize)
    SendPacket();
}

void XEventLogPipeConnection::SendPacket() {
  PutU32(m_Buffer.data(), m_uUsed - 4);
  PutU32(m_Buffer.data() + 4, m_uRecords);
  m_uLastSend = QebGetTimeMs();
  // The write completes (or fails) before the buffer is filled again.
  if (m_Client.IsOpen() &&
      m_Client.SendAll(m_Buffer.data(), m_uUsed, kPipeSendTimeoutMs) != sys::SysNetResult::kOk)
    m_Client.Close();
  m_uRecords = 0;
  m_uUsed = kHeaderBytes;
}

void XEventLogPipeConnection::OnEvent(uint16_t uToken, const void* pData, uint32_t uLength) {
  if (uToken == XEventLog::kClosingToken) {  // the log is closing: hand over what is pending
    if (m_uRecords > 0) SendPacket();
    return;
  }
  if (!TryConnect()) return;
  // Only registered events are sent, and a payload must fit its 16-bit
  // size and the buffer; anything else is dropped, and the packet already
  // built goes out first so it is never held back.
  if (!pData) uLength = 0;
  if (uToken >= XEventLog::GetEventCount() || uLength > 0xFFFF) return;
  if (!Fits(uLength + 8)) {
    if (m_uRecords > 0) SendPacket();
    if (!Fits(uLength + 8)) return;
  }
  while (uToken >= m_uNamesSent) {
    const char* pszName = XEventLog::GetEventName(static_cast<uint16_t>(m_uNamesSent));
    size_t length = pszName ? std::strlen(pszName) : 0;
    if (length > kPipeMaxNameLength) length = kPipeMaxNameLength;  // names are cut to their one-byte length
    uint8_t head[3];
    PutU16(head, kNameRecordId);
    head[2] = static_cast<uint8_t>(length);
    if (!Fits(static_cast<uint32_t>(3 + length))) SendPacket();
    Append(head, 3);
    Append(pszName, static_cast<uint32_t>(length));
    ++m_uRecords;
    ++m_uNamesSent;
    SendIfDue();
  }
  if (!Fits(uLength + 4)) SendPacket();
  uint8_t head[4];
  PutU16(head, uToken);
  PutU16(head + 2, uLength);
  Append(head, 4);
  Append(pData, uLength);
  ++m_uRecords;
  SendIfDue();
}
