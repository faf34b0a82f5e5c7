/*
 * Runs one web-service request as a chain of small steps: open, wait until sent, wait for headers,
 * wait for data, then alternate between arming a read and taking its bytes until the body is in.
 * Each Update runs one step, and the waiting steps share BeginWait, which polls the transfer and
 * handles cancel and failure in one place. PumpTransfers moves the transfers on between these
 * polls. With encryption on, body and answer pass through the manager's envelope operations.
 * Update returns 1 only after a Cancel, so a completed or failed request waits for its caller.
 */
#include "qeb/xnet/XHttpRequestWinHttp.h"

#include <json/json.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/XHttpJson.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpRequestWinHttpInfo = {"XHttpRequestWinHttp",
                                                       0,
                                                       sizeof(XHttpRequestWinHttp),
                                                       &CLSID_XHttpRequestWinHttp,
                                                       &g_XNetUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
QebClass XHttpRequestWinHttp::c_class(&s_XHttpRequestWinHttpInfo, &XHttpRequestWinHttp::c_class,
                                      &QebCreateTracked<XHttpRequestWinHttp>, kCategoryObject, nullptr);

namespace XHttpRequestWinHttpDetail {

// Counts request objects between constructor and destructor, whatever their transfers are doing.
uint32_t s_uLive = 0;

// Host and path of an absolute URL ("scheme://host[:port]/path?query"); the
// port is not kept. False when the URL has no scheme or the host is longer
// than 256 characters.
bool CrackUrl(const char* pszUrl, std::string& host, std::string& path) {
  host.clear();
  path.clear();
  if (!pszUrl) return false;
  const char* p = std::strstr(pszUrl, "://");
  if (!p) return false;
  p += 3;
  const char* pszEnd = p + std::strcspn(p, "/?#");
  std::string authority(p, static_cast<size_t>(pszEnd - p));
  // User details before the last "@" are dropped, so "user:pw@host" leaves "host". This must come
  // before the search for the port's colon, which would otherwise stop after "user".
  if (const size_t uAt = authority.rfind('@'); uAt != std::string::npos) authority.erase(0, uAt + 1);
  // An IPv6 address contains colons itself, so its brackets mark its ends: "[::1]:8080" gives
  // "::1".
  if (!authority.empty() && authority[0] == '[') {
    const size_t uClose = authority.find(']');
    if (uClose == std::string::npos) return false;
    host = authority.substr(1, uClose - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty() || host.size() > 256) {
    // Clearing the host lets a caller test it alone: Start ignores the result, and OpenStep fails
    // on an empty host.
    host.clear();
    return false;
  }
  path = pszEnd;
  return true;
}

// Turns a tree into JSON recursively. Each leaf becomes a string, so a value of 5 is sent as "5",
// and of two children with the same name the later one wins. A node "a" of value "1" with a child
// "b" of value "2" gives {"a": "1", "b": "2"}.
Json::Value ToJson(const QebScript::Datum* pNode) {
  // Stays null unless something is written below, as the first keyed write makes it an object.
  // ConvertJsonBody takes null as nothing to convert.
  Json::Value value(Json::nullValue);
  const char* pszName = pNode->GetNameText();
  const char* pszValue = pNode->GetValueText();
  if (pszName && *pszName && pszValue && *pszValue) value[pszName] = pszValue;
  const uint32_t uCount = pNode->GetChildCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pChild = pNode->GetChild(i);
    const char* pszChild = pChild->GetNameText() ? pChild->GetNameText() : "";
    if (pChild->GetChildCount() > 0)
      value[pszChild] = ToJson(pChild);
    else
      value[pszChild] = pChild->GetValueText() ? pChild->GetValueText() : "";
  }
  return value;
}

IXHttpManager* Manager() { return QebGetHttpManager(); }

}  // namespace XHttpRequestWinHttpDetail

XHttpRequestWinHttp::XHttpRequestWinHttp() { ++XHttpRequestWinHttpDetail::s_uLive; }

XHttpRequestWinHttp::~XHttpRequestWinHttp() {
  Close();
  --XHttpRequestWinHttpDetail::s_uLive;
}

void XHttpRequestWinHttp::PumpTransfers() { sys::SysHttpPump(); }

uint32_t XHttpRequestWinHttp::GetLiveCount() { return XHttpRequestWinHttpDetail::s_uLive; }

HRESULT XHttpRequestWinHttp::Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) {
  // An object serves one request. The stored copy shares its tree nodes with the caller's info, so
  // changes made to them while sending show on both sides.
  QEB_ASSERT(m_pInfo == NULL && "m_RequestInfo == NULL");
  m_pInfo.reset(new (std::nothrow) XHttpRequestInfo(info));
  if (!m_pInfo) return E_FAIL;
  m_pCore = pCore;
  QebScript::Datum* pConfig = pCore ? pCore->GetConfig() : nullptr;
  bool bValue = false;
  // The configuration, not the URL's scheme, decides between port 443 and port 80. The lookup must
  // succeed and also yield true, so a missing entry means off.
  m_bSecure = pConfig && QebScript::ToBool(pConfig, "?UseSecureConnection", bValue) >= 0 && bValue;
  bValue = false;
  m_bEncrypt = !(info.Flags & kHttpFlag_NoAES) && pConfig &&
               QebScript::ToBool(pConfig, "?UseAESEncryption", bValue) >= 0 && bValue;
  // A URL that cannot be cracked leaves no host: the connection step fails.
  XHttpRequestWinHttpDetail::CrackUrl(m_pInfo->Url.c_str(), m_Host, m_Path);
  m_iState = kHttpState_Busy;
  m_pStep = &XHttpRequestWinHttp::OpenStep;
  return 0;
}

// Drops the transfer, the buffers and the request description but leaves status code, content type
// and state readable. If this happens before the first update, OpenStep finds no description and
// fails.
HRESULT XHttpRequestWinHttp::FreeRequest() {
  Close();
  m_Response.clear();
  m_Response.shrink_to_fit();
  m_pReadBuffer.reset();
  m_pInfo.reset();
  m_ResponseHeaders.Release();
  return 0;
}

int32_t XHttpRequestWinHttp::Update(int32_t) { return m_pStep ? (this->*m_pStep)() : 0; }

void XHttpRequestWinHttp::Close() { m_Transfer.Close(); }

void XHttpRequestWinHttp::Fail(const char*) {
  // The failure text names the step for a reader of this code; like the
  // transport's own error it is not kept.
  m_iState = kHttpState_Busy;
  // Failure takes one more update to show: the state reads busy until FailedStep has run.
  m_pStep = &XHttpRequestWinHttp::FailedStep;
}

int32_t XHttpRequestWinHttp::OpenStep() {
  QEB_ASSERT(m_pCore != 0 && "m_Core != 0");
  if (!m_pCore || !m_pInfo) {
    Fail("Failed to create the WinHttp session handle");
    return 0;
  }
  if (m_Host.empty()) {
    Fail("Failed to create the connection handle");
    return 0;
  }
  if (!OpenAndSend()) {
    Fail("Failed to open the request");
    return 0;
  }
  m_iStatusCode = 0;
  // The awaited event has to be set before the next waiting step runs, because PollNotification
  // answers for whatever this field names.
  m_eAwait = Await::kSent;
  m_pStep = &XHttpRequestWinHttp::WaitSentStep;
  return 0;
}

void XHttpRequestWinHttp::ReadTimeouts(sys::SysHttpRequestDesc& desc) const {
  QebScript::Datum* pConfig = m_pCore->GetConfig();
  // The values in force without a configuration, in milliseconds: one minute to connect and half a
  // minute each to send and to receive.
  uint32_t uDns = 0, uConnect = 60000, uSend = 30000, uReceive = 30000;
  if (pConfig) {
    QebScript::ToNumber(pConfig, "?Servers.DNSTimeout", uDns);
    QebScript::ToNumber(pConfig, "?Servers.ConnectionTimeout", uConnect);
    QebScript::ToNumber(pConfig, "?Servers.SendTimeout", uSend);
    QebScript::ToNumber(pConfig, "?Servers.ReceiveTimeout", uReceive);
  }
  desc.uResolveTimeoutMs = uDns;
  desc.uConnectTimeoutMs = uConnect;
  desc.uSendTimeoutMs = uSend;
  desc.uReceiveTimeoutMs = uReceive;
}

bool XHttpRequestWinHttp::AddHeaders(std::vector<std::string>& lines) {
  QebScript::Datum* pHeaders = m_pInfo->Headers.Get();
  if (!pHeaders) return false;
  pHeaders->Insert("Api-Platform", "steam pc");
  // A user agent supplied by the caller stands; the core's is only the fallback.
  if (!pHeaders->FindChild("User-Agent")) pHeaders->Insert("User-Agent", m_pCore->GetUserAgent());
  if (m_bEncrypt) {
    // The encrypted body is base64 text, so a type the caller set for the clear body no longer
    // fits. It is overwritten in place, which avoids sending the header twice.
    if (QebScript::Datum* pType = pHeaders->FindChild("Content-type"))
      pType->SetValueText("text/plain");
    else
      pHeaders->Insert("Content-type", "text/plain");
  }
  size_t uTextLength = 0;
  const uint32_t uCount = pHeaders->GetChildCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pChild = pHeaders->GetChild(i);
    std::string line = pChild->GetNameText() ? pChild->GetNameText() : "";
    line += ": ";
    if (pChild->GetValueText()) line.append(pChild->GetValueText(), pChild->GetValueLength());
    // A header value cannot carry a line break: it would start another
    // header of the caller's choosing.
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    uTextLength += line.size() + (i > 0 ? 1 : 0);
    lines.push_back(std::move(line));
  }
  // Counts the lines as joined by one character each, plus a fixed 40: lines of 10 and 20
  // characters make 10 + 1 + 20 + 40 = 71. This is added before the transfer begins, so it also
  // counts when the start fails.
  m_uBytesSent += 40 + static_cast<uint32_t>(uTextLength);
  return true;
}

void XHttpRequestWinHttp::ConvertJsonBody() {
  QebScript::Datum* pBody = m_pInfo->Body.Get();
  if (!pBody) return;
  const Json::Value json = XHttpRequestWinHttpDetail::ToJson(pBody);
  // Without children or a named value there is nothing to convert, and the body keeps its text.
  if (json.isNull()) return;
  const std::string text = XHttpStyledJson(json);
  pBody->SetValueText(text.c_str(), static_cast<uint32_t>(text.size()));
}

bool XHttpRequestWinHttp::OpenAndSend() {
  QEB_ASSERT(!m_Transfer.IsActive() && "m_hRequest == 0");
  QEB_ASSERT(m_pInfo->RequestMethod.GetLength() < 16 && "m_RequestInfo->RequestMethod.GetLength() < 16");
  // The assertion states the rule, and this line enforces it in any build: 15 characters pass,
  // while 16 or an empty method are refused.
  if (m_pInfo->RequestMethod.GetLength() >= 16 || m_pInfo->RequestMethod.IsEmpty()) return false;

  sys::SysHttpRequestDesc desc;
  desc.pszMethod = m_pInfo->RequestMethod.c_str();
  desc.bSecure = m_bSecure;
  desc.host = m_Host;
  desc.uPort = m_bSecure ? 443 : 80;
  desc.path = m_Path;
  desc.pszUserAgent = m_pCore->GetUserAgent();
  desc.uMaxBodyBytes = kMaxResponseBytes;
  ReadTimeouts(desc);
  if (!AddHeaders(desc.headerLines)) return false;

  // The order matters: the JSON text is made first and then encrypted, so the service finds JSON
  // inside the envelope.
  if (m_pInfo->Flags & kHttpFlag_JsonBody) ConvertJsonBody();
  QebScript::Datum* pBody = m_pInfo->Body.Get();
  if (m_bEncrypt && pBody) {
    if (IXHttpManager* pManager = XHttpRequestWinHttpDetail::Manager()) {
      const char* pszBody = pBody->GetValueText();
      const std::string body = pszBody ? std::string(pszBody, pBody->GetValueLength()) : std::string();
      const std::string envelope = pManager->GetAESEncodedJSON(body);
      // The envelope replaces the text in the body node itself. As copies of the info share that
      // node, the caller's info then holds the envelope too.
      pBody->SetValueText(envelope.c_str(), static_cast<uint32_t>(envelope.size()));
    }
  }
  // Fetched only now, since both the conversion and the encryption may have replaced the node's
  // text.
  const char* pszBody = pBody ? pBody->GetValueText() : nullptr;
  const uint32_t uBodyLength = pszBody ? pBody->GetValueLength() : 0;
  desc.pBody = uBodyLength ? pszBody : nullptr;
  desc.uBodyLength = uBodyLength;
  if (!m_Transfer.Begin(desc)) return false;
  // Unlike the header bytes, the body counts only once the transfer has begun.
  m_uBytesSent += uBodyLength;
  return true;
}

// Answers 0 when the awaited event has come, 1 while it is pending and 2 when the transfer has
// failed or is gone. For data and reads, 0 with a count of 0 means that the body has ended.
int32_t XHttpRequestWinHttp::PollNotification() {
  if (m_Transfer.HasFailed() || !m_Transfer.IsActive()) return 2;
  switch (m_eAwait) {
    case Await::kSent:
      return m_Transfer.IsSent() ? 0 : 1;
    case Await::kHeaders:
      return m_Transfer.HasHeaders() ? 0 : 1;
    case Await::kData:
      m_uBytesAvailable = m_Transfer.GetAvailable();
      return m_uBytesAvailable > 0 || m_Transfer.IsDone() ? 0 : 1;
    case Await::kRead:
      // Polling is what performs the read here, so the bytes must be stored before the next poll
      // overwrites the buffer.
      m_uBytesRead = m_Transfer.ReadBody(m_pReadBuffer.get(), kReadChunk);
      return m_uBytesRead > 0 || m_Transfer.IsDone() ? 0 : 1;
  }
  return 1;
}

// True lets the calling step go on. On false it must return at once, because the next step may
// already have been changed to cancel or failure.
bool XHttpRequestWinHttp::BeginWait(const char* pszFailure) {
  m_iState = kHttpState_Busy;
  const int32_t iResult = PollNotification();
  if (iResult == 1) return false;
  // A cancel takes effect only when the poll no longer answers 1, so it waits while an event is
  // pending. It is tested before the failure, so a cancelled request whose transfer broke ends as
  // finished.
  if (m_bCancel) {
    Close();
    m_pStep = &XHttpRequestWinHttp::CancelStep;
    return false;
  }
  if (iResult == 2) {
    Fail(pszFailure);
    return false;
  }
  return true;
}

int32_t XHttpRequestWinHttp::WaitSentStep() {
  if (!BeginWait("API failed while opening the request")) return 0;
  m_eAwait = Await::kHeaders;
  m_pStep = &XHttpRequestWinHttp::WaitHeadersStep;
  return 0;
}

int32_t XHttpRequestWinHttp::WaitHeadersStep() {
  if (!BeginWait("API failed to receive the response (async)")) return 0;
  m_iStatusCode = m_Transfer.GetStatusCode();
  const std::vector<std::string>& lines = m_Transfer.GetHeaderLines();
  // The raw header block counts as the platform reports it: wide
  // characters, each line and the whole block ended by a zero.
  uint32_t uRawBytes = 2;
  // Lines of 15 and 20 characters make 2 + 2 * 16 + 2 * 21 = 76 bytes, to which the fixed 40 is
  // added below.
  for (const std::string& line : lines) uRawBytes += 2 * (static_cast<uint32_t>(line.size()) + 1);
  m_uBytesReceived += uRawBytes + 40;

  m_ResponseHeaders = new QebScript::Datum();
  m_ResponseHeaders->SetName("Response headers");
  for (const std::string& line : lines) {
    // Only lines with a colon followed by a space are kept, and the value starts two characters
    // after the colon. A line such as "X:1" is passed over.
    const size_t uSep = line.find(": ");
    if (uSep == std::string::npos) continue;  // the status line
    const std::string name = line.substr(0, uSep);
    m_ResponseHeaders->Insert(name.c_str(), line.c_str() + uSep + 2);
  }
  if (const QebScript::Datum* pType = m_ResponseHeaders->FindChild("Content-type"))
    m_ContentType = pType->GetValueText() ? pType->GetValueText() : "";
  m_eAwait = Await::kData;
  m_pStep = &XHttpRequestWinHttp::WaitDataSizeStep;
  return 0;
}

int32_t XHttpRequestWinHttp::WaitDataSizeStep() {
  if (!BeginWait("API failed to receive the body data size")) return 0;
  // No bytes after a successful wait means that the transfer ended without a body, so reading and
  // decoding are skipped.
  if (m_uBytesAvailable < 1) {
    m_pStep = &XHttpRequestWinHttp::DoneStep;
    return 0;
  }
  // One buffer of kReadChunk bytes serves all reads; WaitReadStep appends its content to the
  // response each time.
  m_pReadBuffer.reset(new (std::nothrow) uint8_t[kReadChunk]);
  QEB_ASSERT(m_pReadBuffer != NULL && "m_ReadBuffer != NULL");
  if (!m_pReadBuffer) {
    Fail("Call to ReadData failed");
    return 0;
  }
  m_Response.clear();
  m_pStep = &XHttpRequestWinHttp::ReadStep;
  return 0;
}

// Arms one read, so every chunk costs at least two updates. A body of three chunks takes six, plus
// two for the empty read that marks the end.
int32_t XHttpRequestWinHttp::ReadStep() {
  m_uBytesRead = 0;
  m_eAwait = Await::kRead;
  m_pStep = &XHttpRequestWinHttp::WaitReadStep;
  return 0;
}

int32_t XHttpRequestWinHttp::WaitReadStep() {
  if (!BeginWait("API failed to read the body data")) return 0;
  if (m_uBytesRead >= 1) {
    m_Response.append(reinterpret_cast<const char*>(m_pReadBuffer.get()), m_uBytesRead);
    m_pStep = &XHttpRequestWinHttp::ReadStep;
    return 0;
  }
  // Reached only when a read brings nothing and the transfer is done. The envelope can be opened
  // only as a whole, so decoding waits until here.
  if (m_bEncrypt) {
    if (IXHttpManager* pManager = XHttpRequestWinHttpDetail::Manager()) m_Response = pManager->GetAESDecodedJSON(m_Response);
  }
  // Counted after decoding: with encryption on, the total reflects the clear text and not the
  // bytes on the wire.
  m_uBytesReceived += static_cast<uint32_t>(m_Response.size());
  m_pStep = &XHttpRequestWinHttp::DoneStep;
  return 0;
}

int32_t XHttpRequestWinHttp::DoneStep() {
  m_iState = kHttpState_Completed;
  // The state returns to busy within the same call, so after a cancel the request no longer reads
  // as completed.
  if (m_bCancel) {
    m_iState = kHttpState_Busy;
    Close();
    m_pStep = &XHttpRequestWinHttp::CancelStep;
  }
  return 0;
}

int32_t XHttpRequestWinHttp::CancelStep() {
  m_iState = kHttpState_Busy;
  m_pStep = &XHttpRequestWinHttp::CancelledStep;
  return 0;
}

// The step stays selected, so each later update returns 1 again.
int32_t XHttpRequestWinHttp::CancelledStep() {
  m_iState = kHttpState_Finished;
  return 1;
}

int32_t XHttpRequestWinHttp::FailedStep() {
  m_iState = kHttpState_Failed;
  if (!m_bCancel) return 0;
  // The caller is done with a failed request: its transfer and buffers go
  // and the manager may drop it; it still reads as failed.
  FreeRequest();
  // With no step left, later updates return 0: a failed request gives its 1 just once.
  m_pStep = nullptr;
  return 1;
}

bool XHttpCrackUrl(const char* pszUrl, std::string& host, std::string& path) {
  return XHttpRequestWinHttpDetail::CrackUrl(pszUrl, host, path);
}

bool XHttpIsLoopbackUrl(const char* pszUrl) {
  std::string host, path;
  if (!XHttpRequestWinHttpDetail::CrackUrl(pszUrl, host, path)) return false;
  // Host names ignore case, so "LocalHost" has to match as well.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // CrackUrl has already taken the brackets off "[::1]". Other names are not looked up, even if
  // they lead to this machine.
  if (host == "localhost" || host == "::1") return true;
  // A dotted IPv4 address whose first number is 127.
  unsigned a = 0, b = 0, c = 0, d = 0;
  char extra = 0;
  // Exactly four conversions are wanted, and the trailing %c catches leftovers:
  // "127.0.0.1.example" yields five and "127.1" only two, so neither passes.
  return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) == 4 && a == 127 && b < 256 &&
         c < 256 && d < 256;
}
