// An HTTP request over the store's HTTP interface: the store layer's HTTP
// role, which sends over sys/http (libcurl) as the store would. Registered
// and made by class id; nothing in the program creates one. GET and POST
// only (any other method fails at the first update); the info's
// "Parameters" go as GET query or POST form parameters, its body as the raw
// body with no content type, its "Headers" as header values. The answer is
// read whole once it is in: status code, "Content-type", body.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "sys/http/SysHttpTransfer.h"

inline constexpr GUID CLSID_XHttpRequestSteam = {
    0x3DB0F1D6, 0x8561, 0x422E, {0xA7, 0x60, 0xA5, 0xD5, 0x3A, 0xDC, 0x96, 0x17}};

class XHttpRequestSteam : public QebObject<IXHttpRequest, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XHttpRequestSteam)
  QEB_BEGIN_INTERFACE_MAP(XHttpRequestSteam)
  QEB_INTERFACE_ENTRY(IID_IXHttpRequest, IXHttpRequest)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpRequest)
  QEB_END_INTERFACE_MAP()

 public:
  XHttpRequestSteam() = default;
  ~XHttpRequestSteam() override = default;

  HRESULT Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) override;
  HRESULT FreeRequest() override;
  int32_t Update(int32_t) override { return m_pStep ? (this->*m_pStep)() : 0; }
  int32_t GetState() override { return m_iState; }
  int32_t GetStatusCode() override { return m_iStatusCode; }
  const XString* GetContentType() override { return &m_ContentType; }
  uint32_t GetResponseSize() override { return static_cast<uint32_t>(m_Response.size()); }
  const uint8_t* GetResponseData() override {
    return m_Response.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_Response.data());
  }
  uint32_t GetBytesSent() override { return 0; }
  uint32_t GetBytesReceived() override { return 0; }
  HRESULT Cancel() override {
    m_bCancel = true;
    return 0;
  }

 private:
  using Step = int32_t (XHttpRequestSteam::*)();
  int32_t SendStep();
  int32_t WaitStep();
  int32_t DoneStep();
  int32_t CancelStep();
  int32_t CancelledStep();
  int32_t FailedStep();
  bool CreateAndSend();
  // The store request's end at a cancel: the transfer goes, next Cancel.
  void CancelTransfer();

  Step m_pStep = nullptr;
  XHttpRequestInfo m_Info;
  int32_t m_iStatusCode = 0;
  XString m_ContentType;
  std::string m_Response;
  IXHttpManagerCore* m_pCore = nullptr;
  sys::SysHttpTransfer m_Transfer;
  int32_t m_iState = kHttpState_NotStarted;
  bool m_bCancel = false;
};
