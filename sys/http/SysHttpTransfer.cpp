/*
 * Runs HTTP exchanges as easy handles on one shared curl multi handle, which is made on first need
 * and destroyed when no transfer is left. Begin copies the request into members, configures an
 * easy handle and adds it to the multi. SysHttpPump then does the network work, during which
 * libcurl calls back into OnHeader and OnBody, and passes each finished result to OnDone. The
 * caller polls the flags and drains the buffer with ReadBody. The session state has no lock, which
 * is why everything stays on one thread.
 */
#include "sys/http/SysHttpTransfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstring>
#include <mutex>

namespace sys {

namespace SysHttpSession {

CURLM* s_pMulti = nullptr;
uint16_t s_uLoopbackOverride = 0;
// Transfers holding an added easy handle. A finished one still counts until Close, so the multi
// outlives its result.
uint32_t s_uLive = 0;

CURLM* Acquire() {
  // Global initialisation happens once per process, while the multi handle may come and go many
  // times.
  static std::once_flag s_global;
  std::call_once(s_global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!s_pMulti) s_pMulti = curl_multi_init();
  return s_pMulti;
}

// Begin's failure paths call this too, since Acquire may have just made a multi that nothing uses.
void ReleaseIfIdle() {
  if (s_uLive == 0 && s_pMulti) {
    curl_multi_cleanup(s_pMulti);
    s_pMulti = nullptr;
  }
}

// libcurl aborts the transfer when a callback returns a count other than the bytes it was given,
// so a 0 from OnHeader or OnBody ends it.
size_t HeaderCallback(char* pData, size_t uSize, size_t uCount, void* pUser) {
  return static_cast<SysHttpTransfer*>(pUser)->OnHeader(pData, uSize * uCount);
}

size_t BodyCallback(char* pData, size_t uSize, size_t uCount, void* pUser) {
  return static_cast<SysHttpTransfer*>(pUser)->OnBody(pData, uSize * uCount);
}

bool HasHeader(const std::vector<std::string>& lines, const char* pszName) {
  const size_t uLength = std::strlen(pszName);
  for (const std::string& line : lines)
    if (line.size() > uLength && line[uLength] == ':' && strncasecmp(line.c_str(), pszName, uLength) == 0)
      return true;
  return false;
}

}  // namespace SysHttpSession

SysHttpTransfer::~SysHttpTransfer() { Close(); }

bool SysHttpTransfer::Begin(const SysHttpRequestDesc& desc) {
  // An earlier exchange is dropped and its results cleared even if this Begin then returns false.
  Close();
  m_HeaderLines.clear();
  m_Body.clear();
  m_uBodyRead = 0;
  m_uBodyTotal = 0;
  m_iStatus = 0;
  m_bSent = m_bHeaders = m_bDone = m_bFailed = false;
  m_uMaxBody = desc.uMaxBodyBytes;
  if (desc.host.empty() || !desc.pszMethod || !*desc.pszMethod) return false;

  CURLM* pMulti = SysHttpSession::Acquire();
  if (!pMulti) return false;
  CURL* pEasy = curl_easy_init();
  if (!pEasy) {
    SysHttpSession::ReleaseIfIdle();
    return false;
  }

  const bool bIp6 = desc.host.find(':') != std::string::npos;
  m_Url = desc.bSecure ? "https://" : "http://";
  m_Url += bIp6 ? "[" + desc.host + "]" : desc.host;
  m_Url += ":" + std::to_string(desc.uPort);
  m_Url += desc.path.empty() ? std::string("/") : desc.path;
  m_Method = desc.pszMethod;
  m_UserAgent = desc.pszUserAgent ? desc.pszUserAgent : "";
  m_RequestBody.assign(static_cast<const char*>(desc.pBody ? desc.pBody : ""), desc.pBody ? desc.uBodyLength : 0);

  curl_easy_setopt(pEasy, CURLOPT_URL, m_Url.c_str());
  // SysHttpPump gets the object back through this pointer, so it must stay at the same address
  // while active.
  curl_easy_setopt(pEasy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(pEasy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(pEasy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(pEasy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(pEasy, CURLOPT_USERAGENT, m_UserAgent.c_str());
  curl_easy_setopt(pEasy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, &SysHttpSession::HeaderCallback);
  curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &SysHttpSession::BodyCallback);
  curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, this);

  // Time-outs: connecting (name resolution included) has its own limit, a
  // stalled receive ends the transfer, and the whole exchange is bounded by
  // the sum of all four.
  const long lConnect = static_cast<long>(desc.uResolveTimeoutMs) + static_cast<long>(desc.uConnectTimeoutMs);
  // With the default limits, connecting gets 60000 ms and the whole exchange 120000 ms.
  const long lTotal = lConnect + static_cast<long>(desc.uSendTimeoutMs) + static_cast<long>(desc.uReceiveTimeoutMs);
  if (lConnect > 0) curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS, lConnect);
  if (lTotal > 0) curl_easy_setopt(pEasy, CURLOPT_TIMEOUT_MS, lTotal);
  if (desc.uReceiveTimeoutMs > 0) {
    curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds, so 1500 ms becomes 2; rounding down would turn 500 ms into 0,
    // which disables the check.
    curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((desc.uReceiveTimeoutMs + 999) / 1000));
  }

  const bool bGet = m_Method == "GET";
  // A GET with a body takes the last branch instead, going out as post data with the method name
  // overridden.
  if (bGet && m_RequestBody.empty()) {
    curl_easy_setopt(pEasy, CURLOPT_HTTPGET, 1L);
  } else if (m_Method == "HEAD") {
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 1L);
  } else {
    // The body goes as it stands, with its length (0 for an empty one).
    curl_easy_setopt(pEasy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_RequestBody.size()));
    // The size must be set before this copy; otherwise libcurl measures the body with strlen and
    // cuts it at the first zero byte.
    curl_easy_setopt(pEasy, CURLOPT_COPYPOSTFIELDS, m_RequestBody.c_str());
    if (m_Method != "POST") curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
  }

  // Only the caller's headers: none of libcurl's own defaults that the
  // caller did not ask for.
  curl_slist* pList = nullptr;
  for (const std::string& line : desc.headerLines) pList = curl_slist_append(pList, line.c_str());
  // A name with nothing after the colon removes libcurl's own header. Without this one, a large
  // body could wait for a 100 response first.
  pList = curl_slist_append(pList, "Expect:");
  if (!SysHttpSession::HasHeader(desc.headerLines, "Accept")) pList = curl_slist_append(pList, "Accept:");
  if (!SysHttpSession::HasHeader(desc.headerLines, "Content-Type"))
    pList = curl_slist_append(pList, "Content-Type:");
  curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pList);

  curl_slist* pConnectTo = nullptr;
  if (SysHttpSession::s_uLoopbackOverride != 0) {
    const std::string entry = "::127.0.0.1:" + std::to_string(SysHttpSession::s_uLoopbackOverride);
    pConnectTo = curl_slist_append(nullptr, entry.c_str());
    curl_easy_setopt(pEasy, CURLOPT_CONNECT_TO, pConnectTo);
  }

  // Until the add succeeds, the handle and lists belong to this function and Close knows nothing
  // of them, so they are freed here.
  if (curl_multi_add_handle(pMulti, pEasy) != CURLM_OK) {
    curl_slist_free_all(pList);
    curl_slist_free_all(pConnectTo);
    curl_easy_cleanup(pEasy);
    SysHttpSession::ReleaseIfIdle();
    return false;
  }
  m_pEasy = pEasy;
  m_pHeaderList = pList;
  m_pConnectTo = pConnectTo;
  ++SysHttpSession::s_uLive;
  return true;
}

void SysHttpTransfer::Close() {
  if (!m_pEasy) return;
  auto* pEasy = static_cast<CURL*>(m_pEasy);
  // The handle leaves the multi before its cleanup, and the lists go last because libcurl refers
  // to them without copying.
  if (SysHttpSession::s_pMulti) curl_multi_remove_handle(SysHttpSession::s_pMulti, pEasy);
  curl_easy_cleanup(pEasy);
  curl_slist_free_all(static_cast<curl_slist*>(m_pHeaderList));
  curl_slist_free_all(static_cast<curl_slist*>(m_pConnectTo));
  m_pEasy = nullptr;
  m_pHeaderList = nullptr;
  m_pConnectTo = nullptr;
  --SysHttpSession::s_uLive;
  SysHttpSession::ReleaseIfIdle();
}

size_t SysHttpTransfer::OnHeader(const char* pData, size_t uSize) {
  m_bSent = true;
  std::string line(pData, uSize);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new response (after an interim one): its headers start afresh.
    m_HeaderLines.clear();
    m_bHeaders = false;
  }
  if (!line.empty()) {
    m_HeaderLines.push_back(std::move(line));
    return uSize;
  }
  // An empty line ends the header block, so the status is known by now.
  long lStatus = 0;
  curl_easy_getinfo(static_cast<CURL*>(m_pEasy), CURLINFO_RESPONSE_CODE, &lStatus);
  if (lStatus >= 100 && lStatus < 200) return uSize;  // interim: the final response follows
  m_iStatus = static_cast<int32_t>(lStatus);
  // Stays -1 when the response gives no length; OnBody then enforces the cap alone.
  curl_off_t announced = -1;
  curl_easy_getinfo(static_cast<CURL*>(m_pEasy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > static_cast<curl_off_t>(m_uMaxBody)) return 0;  // refused before any of it is buffered
  m_bHeaders = true;
  return uSize;
}

size_t SysHttpTransfer::OnBody(const char* pData, size_t uSize) {
  m_bSent = true;
  m_bHeaders = true;
  // The running total includes bytes already read, so draining makes no new room: with a cap of
  // 100 and 90 received, a chunk of 20 is refused.
  if (m_Body.size() - m_uBodyRead + uSize > m_uMaxBody || m_uBodyTotal + uSize > m_uMaxBody) return 0;
  m_uBodyTotal += uSize;
  m_Body.append(pData, uSize);
  return uSize;
}

// Done is set on failure as well, so success means done without HasFailed.
void SysHttpTransfer::OnDone(bool bOk) {
  m_bDone = true;
  m_bSent = true;
  if (!bOk) m_bFailed = true;
  if (bOk) m_bHeaders = true;
  if (bOk && m_iStatus == 0) {
    long lStatus = 0;
    curl_easy_getinfo(static_cast<CURL*>(m_pEasy), CURLINFO_RESPONSE_CODE, &lStatus);
    m_iStatus = static_cast<int32_t>(lStatus);
  }
}

// Partial reads only advance the offset; storage is reset once drained. With 10 bytes buffered,
// reading 4 leaves 6, and a following request for 8 returns 6.
uint32_t SysHttpTransfer::ReadBody(void* pBuffer, uint32_t uSize) {
  const uint32_t uTake = GetAvailable() < uSize ? GetAvailable() : uSize;
  if (uTake == 0) return 0;
  std::memcpy(pBuffer, m_Body.data() + m_uBodyRead, uTake);
  m_uBodyRead += uTake;
  if (m_uBodyRead == m_Body.size()) {
    m_Body.clear();
    m_uBodyRead = 0;
  }
  return uTake;
}

void SysHttpPump() {
  CURLM* pMulti = SysHttpSession::s_pMulti;
  if (!pMulti || SysHttpSession::s_uLive == 0) return;
  // Nothing to do unless a socket is ready or libcurl's own timer is due:
  // one poll of the sockets is cheaper than walking every transfer.
  long lDueMs = -1;
  curl_multi_timeout(pMulti, &lDueMs);
  if (lDueMs != 0) {
    int iReady = 0;
    if (curl_multi_wait(pMulti, nullptr, 0, 0, &iReady) == CURLM_OK && iReady == 0) {
      // Asked again because the timer may have come due during the poll.
      curl_multi_timeout(pMulti, &lDueMs);
      if (lDueMs != 0) return;
    }
  }
  int iRunning = 0;
  curl_multi_perform(pMulti, &iRunning);
  int iLeft = 0;
  // Finished handles stay in the multi here; Close removes them.
  while (CURLMsg* pMsg = curl_multi_info_read(pMulti, &iLeft)) {
    if (pMsg->msg != CURLMSG_DONE) continue;
    void* pPrivate = nullptr;
    curl_easy_getinfo(pMsg->easy_handle, CURLINFO_PRIVATE, &pPrivate);
    if (pPrivate) static_cast<SysHttpTransfer*>(pPrivate)->OnDone(pMsg->data.result == CURLE_OK);
  }
}

void SysHttpSetLoopbackOverride(uint16_t uPort) { SysHttpSession::s_uLoopbackOverride = uPort; }

uint32_t SysHttpLiveTransfers() { return SysHttpSession::s_uLive; }

}  // namespace sys
