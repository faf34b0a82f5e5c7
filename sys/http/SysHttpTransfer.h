// One HTTP exchange over libcurl's multi interface.
//
// Begin never blocks: it hands the transfer to the process-wide session,
// and SysHttpPump (one call per frame, never blocking) moves every live
// transfer on. All callbacks run inside SysHttpPump on the caller's thread;
// transfers and the pump belong to one thread. The session exists while a
// transfer does. The response body is buffered up to the cap given to Begin
// (a larger body, announced or received, fails the transfer before it is
// buffered). Redirects are not followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sys {

struct SysHttpRequestDesc {
  const char* pszMethod = "GET";
  bool bSecure = false;                 // https, else http
  std::string host;                     // host name or address (no port)
  uint16_t uPort = 80;
  std::string path;                     // path and query; "/" when empty
  std::vector<std::string> headerLines;  // "Name: value"
  const void* pBody = nullptr;           // copied by Begin
  uint32_t uBodyLength = 0;
  const char* pszUserAgent = "";
  uint32_t uResolveTimeoutMs = 0;  // 0: no limit of its own
  uint32_t uConnectTimeoutMs = 60000;
  uint32_t uSendTimeoutMs = 30000;
  uint32_t uReceiveTimeoutMs = 30000;
  uint32_t uMaxBodyBytes = 16u << 20;
};

class SysHttpTransfer {
 public:
  SysHttpTransfer() = default;
  ~SysHttpTransfer();
  SysHttpTransfer(const SysHttpTransfer&) = delete;
  SysHttpTransfer& operator=(const SysHttpTransfer&) = delete;

  // False when the transfer cannot be set up (nothing started).
  bool Begin(const SysHttpRequestDesc& desc);
  // Stops the transfer; the session goes with its last transfer.
  void Close();
  bool IsActive() const { return m_pEasy != nullptr; }

  bool HasFailed() const { return m_bFailed; }
  // The request went out (the first response bytes came, or the end).
  bool IsSent() const { return m_bSent || m_bDone; }
  // The final response's header block is complete.
  bool HasHeaders() const { return m_bHeaders; }
  // The body has arrived whole.
  bool IsDone() const { return m_bDone; }
  int32_t GetStatusCode() const { return m_iStatus; }
  // The final response's header lines, status line first, without line ends.
  const std::vector<std::string>& GetHeaderLines() const { return m_HeaderLines; }
  // Body bytes received and not yet taken.
  uint32_t GetAvailable() const { return static_cast<uint32_t>(m_Body.size() - m_uBodyRead); }
  // Takes up to uSize body bytes; the count taken.
  uint32_t ReadBody(void* pBuffer, uint32_t uSize);

  // libcurl's callbacks (internal).
  size_t OnHeader(const char* pData, size_t uSize);
  size_t OnBody(const char* pData, size_t uSize);
  void OnDone(bool bOk);

 private:
  void* m_pEasy = nullptr;
  void* m_pHeaderList = nullptr;
  void* m_pConnectTo = nullptr;
  std::string m_Url;
  std::string m_RequestBody;
  std::string m_Method;
  std::string m_UserAgent;
  std::vector<std::string> m_HeaderLines;
  std::string m_Body;
  size_t m_uBodyRead = 0;
  size_t m_uBodyTotal = 0;
  uint32_t m_uMaxBody = 0;
  int32_t m_iStatus = 0;
  bool m_bSent = false;
  bool m_bHeaders = false;
  bool m_bDone = false;
  bool m_bFailed = false;
};

// Tests only: every transfer begun afterwards connects to 127.0.0.1 at this
// port whatever its host and port (the request itself names them
// unchanged); 0 turns it off.
void SysHttpSetLoopbackOverride(uint16_t uPort);

// Moves every live transfer on without blocking. Cheap when nothing is live.
void SysHttpPump();
// Live transfers in the session.
uint32_t SysHttpLiveTransfers();

}  // namespace sys
