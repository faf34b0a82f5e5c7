// An HTTP request that never blocks its caller: each Update advances it by
// at most one step (send, wait for the send, the headers, the body size,
// each body chunk of at most 8,192 bytes), and callers poll its state.
// The transfer runs on libcurl's multi interface (sys/http), moved on once
// per frame by the core; the port is 443 or 80 by "UseSecureConnection",
// whatever the URL says. It applies the encrypted envelope to the whole
// body and the whole response when the configuration asks for it. Response
// bodies above 16 MiB fail the request before they are buffered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "sys/http/SysHttpTransfer.h"

inline constexpr GUID CLSID_XHttpRequestWinHttp = {
    0xDA554AA9, 0xFEFF, 0x47CC, {0x91, 0x5F, 0x28, 0x34, 0x71, 0xD2, 0x29, 0x00}};

class XHttpRequestWinHttp : public QebObject<IXHttpRequest, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XHttpRequestWinHttp)
  QEB_BEGIN_INTERFACE_MAP(XHttpRequestWinHttp)
  QEB_INTERFACE_ENTRY(IID_IXHttpRequest, IXHttpRequest)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpRequest)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kReadChunk = 8192;
  static constexpr uint32_t kMaxResponseBytes = 16u << 20;

  XHttpRequestWinHttp();
  ~XHttpRequestWinHttp() override;

  HRESULT Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) override;
  HRESULT FreeRequest() override;
  int32_t Update(int32_t iElapsedMs) override;
  int32_t GetState() override { return m_iState; }
  int32_t GetStatusCode() override { return m_iStatusCode; }
  const XString* GetContentType() override { return &m_ContentType; }
  uint32_t GetResponseSize() override { return static_cast<uint32_t>(m_Response.size()); }
  const uint8_t* GetResponseData() override {
    return m_Response.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_Response.data());
  }
  uint32_t GetBytesSent() override { return m_uBytesSent; }
  uint32_t GetBytesReceived() override { return m_uBytesReceived; }
  HRESULT Cancel() override {
    m_bCancel = true;
    return 0;
  }

  // The response headers (name → value), null before they came.
  QebScript::Datum* GetResponseHeaders() const { return m_ResponseHeaders.Get(); }
  // Moves every live transfer of the process on (the core calls it once
  // per frame).
  static void PumpTransfers();
  // Live request objects of this class.
  static uint32_t GetLiveCount();

 private:
  using Step = int32_t (XHttpRequestWinHttp::*)();
  // What the transport is awaited for, as the asynchronous notifications
  // of the send, the headers, the body size and one read.
  enum class Await : uint8_t { kSent, kHeaders, kData, kRead };

  int32_t OpenStep();
  int32_t WaitSentStep();
  int32_t WaitHeadersStep();
  int32_t WaitDataSizeStep();
  int32_t ReadStep();
  int32_t WaitReadStep();
  int32_t DoneStep();
  int32_t CancelStep();
  int32_t CancelledStep();
  int32_t FailedStep();

  bool OpenAndSend();
  bool AddHeaders(std::vector<std::string>& lines);
  void ConvertJsonBody();
  // 0 the awaited notification came, 1 still waiting, 2 the transport failed.
  int32_t PollNotification();
  // The common start of the waiting steps: true when the step goes on.
  bool BeginWait(const char* pszFailure);
  void Fail(const char* pszFailure);
  void Close();
  void ReadTimeouts(sys::SysHttpRequestDesc& desc) const;

  Step m_pStep = nullptr;
  std::unique_ptr<XHttpRequestInfo> m_pInfo;
  QebPtr<QebScript::Datum> m_ResponseHeaders;
  int32_t m_iStatusCode = 0;
  XString m_ContentType;
  std::string m_Response;
  std::string m_Host;
  std::string m_Path;
  std::unique_ptr<uint8_t[]> m_pReadBuffer;
  uint32_t m_uBytesRead = 0;
  uint32_t m_uBytesAvailable = 0;
  sys::SysHttpTransfer m_Transfer;
  IXHttpManagerCore* m_pCore = nullptr;  // not counted: the core outlives its requests
  int32_t m_iState = kHttpState_NotStarted;
  bool m_bSecure = false;
  bool m_bEncrypt = false;
  bool m_bCancel = false;
  Await m_eAwait = Await::kSent;
  uint32_t m_uBytesSent = 0;
  uint32_t m_uBytesReceived = 0;
};

// True when the absolute URL's host is this machine ("localhost", an
// address of 127.0.0.0/8 or "::1"), the only hosts that credentials may
// reach over plain HTTP.
bool XHttpIsLoopbackUrl(const char* pszUrl);
// Host and path (with its query) of an absolute URL; the port is not kept.
// False without a scheme or with a host over 256 characters.
bool XHttpCrackUrl(const char* pszUrl, std::string& host, std::string& path);
